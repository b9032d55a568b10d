// Interface description texts from outside: parsed from an exact-size copy
// (so any read past the bytes is caught), then, when valid, drawn for one
// frame with a binding of each kind, so attribute values the library would
// refuse (huge or NaN slider ranges) are caught as well as deep nesting.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/vui.h"

namespace {

ImGuiContext* make_context()
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 0.01f;
    io.Fonts->AddFontDefault();
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every window name a run makes stays in the context: a fresh one now
    // and then keeps the memory flat.
    static ImGuiContext* context = nullptr;
    static int runs = 0;
    if (!context || ++runs % 2000 == 0) {
        if (context) ImGui::DestroyContext(context);
        context = make_context();
    }
    char* text = static_cast<char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(text, data, size);
    TlnGui::VuiDocumentHandle doc;
    const char* error = nullptr;
    const bool ok = TlnGui::ParseVui(text, size, &doc, &error);
    std::free(text);
    if (ok != (error == nullptr) || ok != TlnGui::IsVuiDocumentValid(&doc)) std::abort();
    if (error && std::strlen(error) >= 160) std::abort();
    if (!ok) return 0;

    static bool flag = false;
    static float level = 0.5f;
    static int count = 3;
    TlnGui::VuiContext vui;
    for (const char* name : {"a", "b", "c"}) {
        vui.bindings.push_back({name, TlnGui::VuiBindBool, &flag});
        vui.bindings.push_back({name, TlnGui::VuiBindFloat, &level});
        vui.bindings.push_back({name, TlnGui::VuiBindInt, &count});
    }
    ImGui::NewFrame();
    TlnGui::RenderVui(&doc, &vui);
    ImGui::Render();
    return 0;
}
