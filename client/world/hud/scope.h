// The scope overlay's art: a scope picture turned into what the HUD draws
// over the match while the local soldier aims through a scope. An opaque
// picture becomes a see-through mask; the lens opening is measured so the
// picture can be enlarged until the opening covers 94 % of the height.
//
// Pure functions over decoded pixels; the match world keeps one ScopeArt
// per picture name and uploads the pixels itself (client/world/hud/scope.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "eng/image.h"
#include "ui/kit/sheets.h"

namespace tln {

struct ScopeArt {
    ui::Picture texture;   // empty when the art could not be read
    bool edge = false;     // the middle row is opaque at both ends
    bool dot = false;      // a red-dot sight: the name begins with "dot_"
    float lens_width = 1;  // the lens opening as a fraction of the picture;
    float lens_height = 1; // 1 x 1 when no opening was found
};

// The share of the lens opening the picture height is fitted to.
inline constexpr float scope_lens_cover = 0.94f;

// Masks a fully opaque picture in place (alpha 255 - (3 R + 6 G + B) / 10,
// colour black) and measures its edge flag and lens opening into `art`.
void shape_scope_art(eng::Image& picture, ScopeArt& art);
// Decodes the bytes and shapes them; false, with `art` holding no flags and
// a 1 x 1 lens, when they are no picture or the picture is empty.
bool prepare_scope_art(const uint8_t* bytes, size_t size, std::string_view name, eng::Image& pixels,
                       ScopeArt& art);
// How much the picture is enlarged over the area height: at least 1, and
// never above 0.94 / 0.05 however narrow the opening.
float scope_scale(float lens_width);

} // namespace tln
