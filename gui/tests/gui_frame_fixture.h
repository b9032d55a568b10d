// GUI frames without a renderer for the widget tests: a fresh context with
// the default font, a 600 x 400 window at (0, 0) without decoration, a
// fixed 10 ms frame taken from the GUI (no override left by another test),
// the motion settings and busy style reset and the library's hooks
// installed (they run the motion update each new frame).
// What a widget draws is read back from the window's draw list.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "gui/hooks/library.h"
#include "gui/motion.h"
#include "gui/spinners.h"

namespace guitest {

struct Drawn {
    std::vector<ImDrawVert> v;

    // The vertices of a colour (alpha aside) with at least `min_alpha`.
    std::vector<ImDrawVert> of(ImU32 colour, int min_alpha = 1) const
    {
        std::vector<ImDrawVert> out;
        for (const ImDrawVert& d : v)
            if ((d.col & ~IM_COL32_A_MASK) == (colour & ~IM_COL32_A_MASK) &&
                int(d.col >> IM_COL32_A_SHIFT) >= min_alpha)
                out.push_back(d);
        return out;
    }
    std::vector<ImDrawVert> of(ImGuiCol which) const { return of(ImGui::GetColorU32(which)); }
    int max_alpha() const // -1 when nothing was drawn
    {
        int a = -1;
        for (const ImDrawVert& d : v) a = std::max(a, int(d.col >> IM_COL32_A_SHIFT));
        return a;
    }
    float width() const
    {
        float lo = INFINITY, hi = -INFINITY;
        for (const ImDrawVert& d : v) {
            lo = std::fmin(lo, d.pos.x);
            hi = std::fmax(hi, d.pos.x);
        }
        return hi - lo;
    }
    float max_x(ImU32 colour) const
    {
        float x = -1e9f;
        for (const ImDrawVert& d : of(colour)) x = std::fmax(x, d.pos.x);
        return x;
    }
    bool finite() const
    {
        for (const ImDrawVert& d : v)
            if (!std::isfinite(d.pos.x) || !std::isfinite(d.pos.y)) return false;
        return true;
    }
};

class GuiFrame : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    ImVec2 origin; // the window's first cursor position

    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 0.01f;
        io.Fonts->AddFontDefault();
        TlnGui::ShutdownMotion();
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        *TlnGui::GetBusyStyle() = TlnGui::BusyStyle{};
        TlnGui::InstallLibraryHooks();
    }
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        *TlnGui::GetBusyStyle() = TlnGui::BusyStyle{};
        TlnGui::RemoveLibraryHooks();
        TlnGui::ShutdownMotion();
        ImGui::DestroyContext(context);
    }

    // One frame; `body` runs inside the window.
    void frame(const std::function<void()>& body)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoDecoration);
        origin = ImGui::GetCursorScreenPos();
        body();
        ImGui::End();
        ImGui::Render();
    }
    // Frames with an empty window, to move the animation clock on.
    void idle(int frames)
    {
        for (int i = 0; i < frames; ++i) frame([] {});
    }
    // What `draw` appends to the window's draw list.
    static Drawn drawn(const std::function<void()>& draw)
    {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int from = list->VtxBuffer.Size;
        draw();
        return Drawn{std::vector<ImDrawVert>(list->VtxBuffer.Data + from, list->VtxBuffer.Data + list->VtxBuffer.Size)};
    }
    // Runs `body` for `frames` frames; what it drew on the last.
    Drawn over(int frames, const std::function<void()>& body)
    {
        Drawn d;
        for (int i = 0; i < frames; ++i) frame([&] { d = drawn(body); });
        return d;
    }
};

} // namespace guitest
