#include "ui/kit/classic/space.h"

#include "ui/kit/space.h"

namespace tln::ui {

namespace {

struct ClassicSpace {
    float sx = 1.0f, sy = 1.0f;
    ImVec2 origin{0.0f, 0.0f};
};

ClassicSpace space;

// The GUI library truncates places to int (text, items), so a page's huge or
// broken coordinate is held to a million pixels either way: far off any
// screen, and never past what an int holds.
float on_reachable_screen(float v)
{
    constexpr float reach = 1.0e6f;
    return v >= -reach ? (v <= reach ? v : reach) : -reach;
}

} // namespace

void set_classic_space()
{
    const Rect a = area();
    space.sx = a.width * 0.0009765625f;
    space.sy = a.height / 768.0f;
    space.origin = ImVec2(a.x, a.y);
}

ImVec2 classic_to_screen(float x, float y)
{
    return ImVec2(on_reachable_screen(x * space.sx + space.origin.x),
                  on_reachable_screen(y * space.sy + space.origin.y));
}

float classic_scaled_x(float length) { return length * space.sx; }
float classic_scaled_y(float length) { return length * space.sy; }
ImVec2 classic_scale() { return ImVec2(space.sx, space.sy); }
ImVec2 classic_origin() { return space.origin; }

bool begin_classic_page(const char* window_name)
{
    set_classic_space();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
        ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    return ImGui::Begin(window_name, nullptr, flags);
}

void end_classic_page()
{
    ImGui::End();
    ImGui::PopStyleVar(3);
}

} // namespace tln::ui
