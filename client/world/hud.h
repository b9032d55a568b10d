// What the HUD's helpers share with their tests: the cells of a digit text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

namespace tln {

struct WeaponInfo;

// The name a weapon's HUD pictures are filed under: its code, lower-cased
// (weapon rows carry no HUD picture name of their own).
std::string hud_picture_name(const WeaponInfo& weapon);

// The round clock "%d:%02d" of the seconds left rounded up, 0 below zero
// or for a value that is not a number.
std::string round_clock_text(float time_left);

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
