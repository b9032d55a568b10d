// Draws one frame of the standard widgets (a few frames in, with the pointer
// resting on a button) and prints every draw list of it as text: commands,
// vertices and indices. Built twice, on the unchanged library and on the
// patched one with the motion hooks installed and the duration scale at 0;
// a test compares the two outputs.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>

#ifdef TLN_DRAW_DUMP_PATCHED
#include "gui/hooks/library.h"
#include "gui/motion.h"
#endif

namespace {

bool check_a = true, check_b = false;
int radio = 1;
float slider = 0.25f, drag = 3.0f;
int combo = 1;
bool selected_row = true;

void widgets()
{
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(420, 560));
    bool open = true;
    ImGui::Begin("Widgets", &open);
    ImGui::Text("Standard widgets");
    ImGui::Button("Hovered button");
    ImGui::SameLine();
    ImGui::Button("Plain button");
    ImGui::ArrowButton("##left", ImGuiDir_Left);
    ImGui::SameLine();
    ImGui::SmallButton("small");
    ImGui::Checkbox("Checked", &check_a);
    ImGui::Checkbox("Unchecked", &check_b);
    ImGui::RadioButton("One", &radio, 0);
    ImGui::SameLine();
    ImGui::RadioButton("Two", &radio, 1);
    ImGui::SliderFloat("Slider", &slider, 0.0f, 1.0f);
    ImGui::DragFloat("Drag", &drag);
    const char* items[] = {"Alpha", "Beta", "Gamma"};
    ImGui::Combo("Combo", &combo, items, 3);
    if (ImGui::TreeNodeEx("Open node", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::BulletText("Leaf");
        if (ImGui::TreeNode("Closed node")) ImGui::TreePop();
        ImGui::TreePop();
    }
    ImGui::CollapsingHeader("Header", ImGuiTreeNodeFlags_DefaultOpen);
    ImGui::Selectable("Selected row", &selected_row);
    ImGui::Selectable("Other row");
    if (ImGui::BeginTabBar("Tabs")) {
        if (ImGui::BeginTabItem("First")) {
            ImGui::Text("First tab");
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Second")) ImGui::EndTabItem();
        ImGui::EndTabBar();
    }
    ImGui::BeginChild("List", ImVec2(0, 120), ImGuiChildFlags_Borders);
    for (int i = 0; i < 40; ++i) ImGui::Text("Line %d", i);
    ImGui::EndChild();
    ImGui::End();
}

void dump(const ImDrawData* dd)
{
    std::printf("lists %d vtx %d idx %d\n", dd->CmdListsCount, dd->TotalVtxCount, dd->TotalIdxCount);
    for (const ImDrawList* list : dd->CmdLists) {
        std::printf("list %s cmds %d vtx %d idx %d\n", list->_OwnerName ? list->_OwnerName : "?",
                    list->CmdBuffer.Size, list->VtxBuffer.Size, list->IdxBuffer.Size);
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            std::printf("cmd %.3f %.3f %.3f %.3f elems %u idx %u vtx %u\n", cmd.ClipRect.x, cmd.ClipRect.y,
                        cmd.ClipRect.z, cmd.ClipRect.w, cmd.ElemCount, cmd.IdxOffset, cmd.VtxOffset);
        for (const ImDrawVert& v : list->VtxBuffer)
            std::printf("v %.4f %.4f %.5f %.5f %08X\n", v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col);
        for (int i = 0; i < list->IdxBuffer.Size; ++i)
            std::printf("%u%c", (unsigned)list->IdxBuffer[i], (i % 24 == 23) ? '\n' : ' ');
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
    ImGui::StyleColorsDark();
#ifdef TLN_DRAW_DUMP_PATCHED
    // The added colours stand for what the unchanged library draws there.
    ImGuiStyle& style = ImGui::GetStyle();
    style.Colors[ImGuiCol_CheckboxSelectedBg] = style.Colors[ImGuiCol_FrameBg];
    style.Colors[ImGuiCol_DragDropTargetBg] = ImVec4(0, 0, 0, 0);
    style.Colors[ImGuiCol_UnsavedMarker] = style.Colors[ImGuiCol_Text];
    TlnGui::InstallLibraryHooks();
    // A scale given on the command line shows that the comparison can fail.
    TlnGui::GetMotionSettings()->duration_scale = argc > 1 ? (float)std::atof(argv[1]) : 0.0f;
#endif
#ifndef TLN_DRAW_DUMP_PATCHED
    (void)argc;
    (void)argv;
#endif
    // The pointer rests on the first button from the second frame on.
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 1) io.AddMousePosEvent(40.0f, 62.0f);
        ImGui::NewFrame();
        widgets();
        ImGui::Render();
    }
    dump(ImGui::GetDrawData());
    ImGui::DestroyContext();
    return 0;
}
