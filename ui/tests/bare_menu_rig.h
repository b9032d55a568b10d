// Menu pages and modals through the GUI library without any backend, on a
// bare application object. Buttons are found by sweeping the mouse over a
// window until the GUI reports the button hovered, then clicked.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "client/app.h"
#include "gui/notifications.h"
#include "ui/kit/space.h"
#include "ui/kit/timers.h"

namespace menutest {

struct BareMenuRig : testing::Test {
    ImGuiContext* context = nullptr;
    tln::App app;
    double clock = 10.0;

    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        tln::ui::set_area({0, 0, 1280, 720}, 1280, 720);
        TlnGui::ClearNotifications();
        app.frame_time = clock;
    }
    void TearDown() override
    {
        TlnGui::ClearNotifications();
        ImGui::DestroyContext(context);
    }

    void frame(const std::function<void()>& draw)
    {
        clock += 1.0 / 60.0;
        app.frame_time = clock;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }
    void settle(const std::function<void()>& draw)
    {
        for (int i = 0; i < 30; ++i) frame(draw);
    }
    bool shown(const char* id) { return ImGui::IsPopupOpen(id, ImGuiPopupFlags_AnyPopupId) && open_window(id); }
    ImGuiWindow* open_window(const char* id)
    {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->Active && std::string_view(w->Name).find(id) != std::string_view::npos)
                return w;
        return nullptr;
    }
    // Moves the mouse over the window until `label` is hovered, then clicks;
    // false when the button is not there or disabled.
    bool click(const char* id, const char* label, const std::function<void()>& draw)
    {
        ImGuiWindow* w = open_window(id);
        if (!w) return false;
        const ImGuiID target = ImHashStr(label, 0, w->ID);
        const ImRect r = w->Rect();
        ImGuiIO& io = ImGui::GetIO();
        for (float y = r.Min.y + 2; y < r.Max.y; y += 6) {
            for (float x = r.Min.x + 2; x < r.Max.x; x += 12) {
                io.AddMousePosEvent(x, y);
                frame(draw);
                if (ImGui::GetCurrentContext()->HoveredId == target) {
                    // A disabled button is hovered too, but takes no click.
                    if (ImGui::GetCurrentContext()->HoveredIdIsDisabled) return false;
                    io.AddMouseButtonEvent(0, true);
                    frame(draw);
                    io.AddMouseButtonEvent(0, false);
                    frame(draw);
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace menutest
