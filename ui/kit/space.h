// The UI space: the one logical coordinate space, in UI units, in which every
// widget of the kit, every menu screen and the match HUD place things; pixels
// only at the moment of drawing. It holds the picture area the application
// hands over each frame, the two scale modes (a letterboxed 1600 x 900 space,
// or one that grows to fill the area), the UI scale and origin, and the kit's
// fixed palette with its team colours and the packing into the GUI library's
// 32-bit colours.
//
// Free functions over module-level state, zero until the first `set_area`;
// main thread only. Draws nothing, reads no clock.
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>

namespace tln::ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;

    // 0xAABBGGRR after multiplying alpha by `alpha`; each channel clamped to
    // 0..1, times 255, truncated.
    uint32_t packed(float alpha = 1.0f) const;
};

enum : int {
    ScaleLetterbox = 0, // exactly 1600 x 900, centred with whole-pixel margins
    ScaleFill = 1,      // at least 1100 x 900, filling the area
};

// Called every frame before any screen draws. An area below 1 pixel wide or
// high (or not a number) becomes the whole display.
void set_area(const Rect& rect, float display_width, float display_height);
void set_display_size(float display_width, float display_height);
// Any mode but ScaleFill is the letterbox.
void set_scale_mode(int mode);
int scale_mode();

Rect area();
// Of the whole drawable surface, in pixels, as last given to `set_area`.
ImVec2 display_size();
float width();  // of the UI space, in UI units
float height(); // of the UI space, in UI units
float scale();  // pixels per UI unit
ImVec2 origin(); // the pixel of UI point (0, 0)

ImVec2 to_screen(float x, float y);
float scaled(float length);
// Area height / 900, at least 0.5.
float text_scale();

const std::array<Colour, 21>& palette();
// 0 red, 1 blue, anything else the grey of no team.
Colour team_colour(int team);

} // namespace tln::ui

namespace tln {

ImVec2 lerp2(ImVec2 a, ImVec2 b, float t);

} // namespace tln
