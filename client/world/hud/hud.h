// What the HUD's helpers share with their tests: the cells of a digit text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// One drawn line of the mission panel's text at its y (UI units).
struct MissionLine {
    std::string text;
    float y = 0;
};
// The text wrapped at 524 units in the regular font at 15, lines 20 apart
// from `first_y`; no paragraph starts once the next line would lie below
// `paragraph_limit`, and no line is kept below `bottom`.
std::vector<MissionLine> mission_lines(std::string_view text, float first_y, float paragraph_limit,
                                       float bottom);
// "label: goal" when the mode has a win-condition label, then the round
// minutes, " a round" in modes played by rounds.
std::string mission_footer(int mode, unsigned goal, unsigned minutes);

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
