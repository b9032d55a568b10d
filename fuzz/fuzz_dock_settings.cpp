// The GUI settings text with its "DockNode" records: read, applied, laid out
// for a frame and written back. Parent links from the text must never make a
// cycle, a third child or a node of its own ancestry.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_DockingEnable;
    io.DisplaySize = ImVec2(640, 480);
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
    // A size of 0 means a zero-terminated text to the reader.
    if (size > 0) ImGui::LoadIniSettingsFromMemory(reinterpret_cast<const char*>(data), size);

    for (const ImGuiStoragePair& p : ctx->DockContext.Nodes.Data) {
        const ImGuiDockNode* n = static_cast<const ImGuiDockNode*>(p.val_p);
        if (n->ID == 0 || n->ID != p.key) abort();
        size_t depth = 0;
        for (const ImGuiDockNode* up = n->ParentNode; up; up = up->ParentNode)
            if (up == n || ++depth > (size_t)ctx->DockContext.Nodes.Data.Size) abort();
        if (n->ParentNode && n->ParentNode->ChildNodes[0] != n && n->ParentNode->ChildNodes[1] != n) abort();
    }
    // One frame that lays out the first root as a dock space, then the sweep.
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        ImGui::Begin("Host");
        for (const ImGuiStoragePair& p : ctx->DockContext.Nodes.Data)
            if (static_cast<const ImGuiDockNode*>(p.val_p)->ParentNode == nullptr) {
                TlnGui::DockSpace(p.key);
                break;
            }
        ImGui::End();
        ImGui::Render();
    }
    size_t written = 0;
    ImGui::SaveIniSettingsToMemory(&written);
    ImGui::DestroyContext(ctx);
    return 0;
}
