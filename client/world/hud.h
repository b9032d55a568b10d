// What the HUD's helpers share with their tests: the cells of a digit text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <imgui.h>

namespace tln {

// One character of a digit text: its cell centre (UI units) and what fills
// it: 0 nothing, 1 a digit picture, 2 the slash picture.
struct HudDigitCell {
    float centre = 0;
    uint8_t glyph = 0;
    char character = 0;
};

// The cell advance is 0.56 x size; alignment 0 left, 1 centre, 2 right of x.
std::vector<HudDigitCell> hud_digit_cells(const char* text, size_t length, int alignment, float x,
                                          float size);
// A short number text in the digit pictures; a character without its
// picture is written in the condensed font instead.
void draw_hud_digits(ImDrawList* list, const char* text, size_t length, uint32_t colour,
                     int alignment, float x, float y, float size);

} // namespace tln
