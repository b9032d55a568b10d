// The touch controls' layout editor, one frame of it inside the Options
// window's arrange modal: drag a control to place it, pick one to make it
// smaller or bigger, put one or all back. It writes straight into the
// settings record; saving is the Options window's.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "client/world/touch/controls.h"
#include "eng/text.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln {
namespace {

// The control being dragged between frames, -1 for none, and its centre's
// offset from the pointer.
int dragged = -1;
float drag_offset[2] = {0, 0};

constexpr uint32_t gold = IM_COL32(236, 214, 132, 255);
constexpr float button_w = 96, button_h = 34, button_gap = 8;

// A UI point from a window pixel.
ImVec2 ui_point(float x, float y)
{
    const ImVec2 o = ui::origin();
    const float s = std::max(ui::scale(), 1e-6f);
    return {(x - o.x) / s, (y - o.y) / s};
}

} // namespace

float touch_smaller(float factor) { return std::max(std::round((factor - 0.1f) * 10) / 10, 0.5f); }
float touch_bigger(float factor) { return std::min(std::round((factor + 0.1f) * 10) / 10, 2.0f); }

bool touch_layout_editor(Settings& settings, float width, float height, int& selected)
{
    selected = std::clamp(selected, 0, touch_control_count - 1);
    const float w = std::max(width, 1.0f), h = std::max(height, 1.0f);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect({0, 0}, {w, h}, false);

    // 1. The dimmed window with its thirds.
    list->AddRectFilled({0, 0}, {w, h}, IM_COL32(0, 0, 0, 110));
    const uint32_t guide = IM_COL32(221, 219, 207, 30);
    for (int k = 1; k <= 2; ++k) {
        list->AddLine({w * float(k) / 3, 0}, {w * float(k) / 3, h}, guide, 1);
        list->AddLine({0, h * float(k) / 3}, {w, h * float(k) / 3}, guide, 1);
    }

    // 2, 3. The row of buttons in the middle, its heading and its hint.
    const ImVec2 middle = ui_point(w / 2, h / 2);
    const float row_w = 5 * button_w + 4 * button_gap;
    const float row_left = middle.x - row_w / 2, row_top = middle.y - button_h / 2;
    TouchPlace& place = settings.touch_layout[size_t(selected)];
    ImFont* bold = ui::font_bold();
    const std::string heading = eng::format("%s: %d%%", std::string(Settings::touch_control_label(selected)).c_str(),
                                            int(std::lround(place.scale * 100)));
    const float heading_h = ui::measure_text(bold, heading, 15).y / std::max(ui::scale(), 1e-6f);
    ui::draw_text(list, bold, gold, heading, ui::AlignCentre, 15, middle.x, row_top - button_gap - heading_h, true);
    ui::draw_text(list, bold, IM_COL32(221, 219, 207, 220),
                  "Drag a control to move it. Pick one, then make it smaller or bigger.", ui::AlignCentre, 12,
                  middle.x, row_top + button_h + 10, true);
    const char* labels[5] = {"Smaller", "Bigger", "Reset", "Reset all", "Done"};
    bool done = false;
    for (int i = 0; i < 5; ++i) {
        ImGui::SetCursorScreenPos(ui::to_screen(row_left + float(i) * (button_w + button_gap), row_top));
        if (!ui::text_button(labels[i], 0, true, button_w, button_h)) continue;
        switch (i) {
        case 0: place.scale = touch_smaller(place.scale); break;
        case 1: place.scale = touch_bigger(place.scale); break;
        case 2: place = TouchPlace{}; break;
        case 3: settings.touch_layout.fill(TouchPlace{}); break;
        default: done = true; break;
        }
    }
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) done = true;

    // 4. Dragging, from the topmost control under the pointer.
    TouchLayout layout;
    const TouchScreen screen{w, h, 0, 0, 0, 0};
    touch_layout(layout, screen, settings, true, true);
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsAnyItemHovered()) {
        for (int i = touch_control_count - 1; i >= 0; --i) {
            const TouchButton& b = layout[size_t(i)];
            const float dx = pointer.x - b.x, dy = pointer.y - b.y, reach = 1.1f * b.radius;
            if (!b.shown || dx * dx + dy * dy > reach * reach) continue;
            selected = dragged = i;
            drag_offset[0] = b.x - pointer.x;
            drag_offset[1] = b.y - pointer.y;
            break;
        }
    }
    if (dragged >= 0 && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        const float r = layout[size_t(dragged)].radius;
        TouchPlace& moved = settings.touch_layout[size_t(dragged)];
        moved.x = std::max(r, std::min(pointer.x + drag_offset[0], w - r)) / w;
        moved.y = std::max(r, std::min(pointer.y + drag_offset[1], h - r)) / h;
    } else {
        dragged = -1;
    }

    // 5. The controls as in play, the stick idle and named, the chosen one
    // lit and ringed.
    const float s = touch_layout(layout, screen, settings, true, true);
    const TouchColours c = touch_colours(std::max(settings.touch_opacity, 0.8f));
    const TouchButton& stick = layout[touch::stick];
    const ImVec2 centre{stick.x, stick.y};
    list->AddCircleFilled(centre, stick.radius, c.stick_idle, 48);
    list->AddCircle(centre, stick.radius, c.ring, 48, 2.5f * s);
    list->AddCircle(centre, 0.6f * stick.radius, c.faint, 40, 1.5f * s);
    list->AddCircleFilled(centre, 0.42f * stick.radius, c.faint, 32);
    if (bold) {
        const float size = 16 * s;
        const ImVec2 measured = bold->CalcTextSizeA(size, FLT_MAX, 0.0f, "STICK");
        list->AddText(bold, size, {stick.x - measured.x / 2, stick.y + 0.55f * stick.radius}, c.face, "STICK");
    }
    for (int i = 0; i < touch::stick; ++i)
        if (layout[size_t(i)].shown)
            draw_touch_button(list, layout[size_t(i)], touch_face(i), i == selected, i == touch::fire, c, s);
    const TouchButton& chosen = layout[size_t(selected)];
    if (chosen.shown) list->AddCircle({chosen.x, chosen.y}, chosen.radius + 5 * s, gold, 48, 3 * s);

    list->PopClipRect();
    if (done) dragged = -1;
    return done;
}

} // namespace tln
