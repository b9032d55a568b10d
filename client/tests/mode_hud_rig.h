// A GUI frame for the mode HUD's drawings without a window: a 1600 x 900
// letterboxed UI space over a display of that size, the GUI's default font
// in every font slot, and the vertices one drawing adds to a draw list.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "eng/gui/gui_host.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace modetest {

struct HudFrame {
    ImGuiContext* context = nullptr;
    eng::GuiHost no_fonts; // the kit's slots fall back to the GUI's font

    HudFrame()
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = {1600, 900};
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        tln::ui::set_scale_mode(0);
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
        tln::ui::set_fonts(no_fonts);
    }
    ~HudFrame() { ImGui::DestroyContext(context); }
    HudFrame(const HudFrame&) = delete;
    HudFrame& operator=(const HudFrame&) = delete;

    // The vertices `draw` adds to the background list (or the foreground
    // list) in one frame.
    std::vector<ImDrawVert> drawn(const std::function<void()>& draw, bool foreground = false)
    {
        ImGui::NewFrame();
        ImDrawList* list = foreground ? ImGui::GetForegroundDrawList() : ImGui::GetBackgroundDrawList();
        const int before = list->VtxBuffer.Size;
        draw();
        std::vector<ImDrawVert> out(list->VtxBuffer.begin() + before, list->VtxBuffer.end());
        ImGui::EndFrame();
        return out;
    }
};

inline bool has_colour(const std::vector<ImDrawVert>& vertices, uint32_t colour)
{
    return std::any_of(vertices.begin(), vertices.end(),
                       [&](const ImDrawVert& v) { return v.col == colour; });
}

// The bounds of the vertices of that colour: left, top, right, bottom;
// all zero when none has it.
inline ImVec4 colour_bounds(const std::vector<ImDrawVert>& vertices, uint32_t colour)
{
    ImVec4 b{1e9f, 1e9f, -1e9f, -1e9f};
    bool any = false;
    for (const ImDrawVert& v : vertices)
        if (v.col == colour) {
            any = true;
            b.x = std::min(b.x, v.pos.x), b.y = std::min(b.y, v.pos.y);
            b.z = std::max(b.z, v.pos.x), b.w = std::max(b.w, v.pos.y);
        }
    return any ? b : ImVec4{0, 0, 0, 0};
}

} // namespace modetest
