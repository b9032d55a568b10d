// The player's crosshair from the settings' crosshair record, for the match
// HUD and the Options preview alike. It keeps no state between calls.
#pragma once

#include <cstdint>

struct ImDrawList;

namespace tln {

struct Crosshair;

namespace ui {

// The record's colour packed with red in the lowest byte, and its dark
// edge: black at 170/255 of that alpha. Channels are clamped to 0..255.
uint32_t crosshair_colour(const Crosshair& crosshair);
uint32_t crosshair_edge_colour(const Crosshair& crosshair);

// Centred on pixel point (x, y): arms as whole-pixel rectangles, then the
// ring, then the dot. `spread` widens the gap only when the record follows
// the spread; `gap_factor` widens the left and right gaps alone, to keep the
// crosshair round on a stretched picture. Sizes that are not finite or not
// sensible are clamped here, whatever the record holds.
void draw_crosshair(ImDrawList* list, float x, float y, const Crosshair& crosshair, float scale, float spread,
                    float gap_factor);

} // namespace ui
} // namespace tln
