// A GUI context for the benchmarks, without a renderer: the given display
// size, frame time 1/60 s and the GUI host's system fonts, the atlas's
// texture requests left unserved.
#pragma once

#include <imgui.h>

#include "eng/gui/gui_host.h"

struct HeadlessGui {
    ImGuiContext* context = nullptr;
    eng::GuiHost host;

    HeadlessGui(float width, float height)
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        host.load_fonts(eng::system_font_index());
    }
    ~HeadlessGui() { ImGui::DestroyContext(context); }
    HeadlessGui(const HeadlessGui&) = delete;
    HeadlessGui& operator=(const HeadlessGui&) = delete;
};
