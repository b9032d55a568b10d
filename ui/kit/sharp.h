// The sharp interface: with the option on, 148 known lobby sprites are
// redrawn from vector shapes and crisp letter-spaced text at screen
// resolution, in one of 21 styles, instead of stretching Corvane's 1024 x 768
// bitmaps. A classic widget asks `draw_sharp_sprite` first and draws the
// bitmap only when it answers false. It also holds the sharp face of the
// classic text tabs.
//
// Coordinates are screen pixels; `scale` is pixels per classic unit. Colours
// are packed 0xAABBGGRR. The flag is set by the application every frame.
// Main thread only; the name index is built once, on first use.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace tln::ui {

void set_sharp_interface(bool on);
bool sharp_interface();

// One redrawn sprite. A label's line feed splits it into two lines.
struct SharpRow {
    const char* name;
    int style;              // 0..20
    const char* label;      // "" draws no text
    const char* alt_label;  // nullptr for none
    int icon;               // built-in icon id, -1 for none
    uint32_t accent;        // 0 for none
};

std::span<const SharpRow> sharp_rows();
// The row of an exact (case-sensitive) sprite name, or nullptr.
const SharpRow* find_sharp_row(std::string_view name);

// True when it drew the sprite (the caller then skips the bitmap); false for
// a missing list, the flag off, a name outside the table or a style outside
// 0..20. The tint's alpha is how opaque the widget is; only the slider thumb
// takes its colour too. The frame is clamped to the sprite's frames.
bool draw_sharp_sprite(ImDrawList* list, std::string_view name, int frame, int frame_count,
                       ImVec2 p0, ImVec2 p1, uint32_t tint, float scale);

// A vertical gradient over the floored rect, framed inside by `line_width`;
// every colour takes the alpha 255 x clamp(alpha, 0, 1).
void draw_sharp_box(ImDrawList* list, uint32_t top, uint32_t bottom, uint32_t frame, ImVec2 p0,
                    ImVec2 p1, float line_width, float alpha);

// A classic text tab or text button in the sharp look.
void draw_sharp_tab(ImDrawList* list, ImVec2 p0, ImVec2 p1, std::string_view text, bool selected,
                    float scale, bool hovered, bool pressed);

} // namespace tln::ui
