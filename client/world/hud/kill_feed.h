// What the kill feed and the centre kill effect share with their tests: the
// choice of the centre code and the two vector primitives. The drawing
// itself is the match world's (GameWorld::draw_kill_feed, draw_kill_effect).
#pragma once

#include <cstddef>
#include <cstdint>

struct ImDrawList;

namespace tln {

struct KillImage;

// The texture of the image shown `t` seconds in: with fade state 7 and more
// than one texture a new one every 0.1 s, back to the first past the last.
size_t kill_image_frame(const KillImage& image, float t);

// The centre code of a kill by the local player with those flags in that
// mode; `local_out` says his mode entry is out of play. "" shows nothing.
const char* centre_kill_code(uint8_t mode, uint16_t flags, bool local_out);

// Centred on UI point (x, y): black-font text with an eight-copy outline,
// leaning right by 0.22 of its height about its middle line.
void draw_slanted_title(ImDrawList* list, const char* text, size_t length, float x, float y, float size,
                        float alpha);
// A brick block with an amber burst, centred on UI point (x, y).
void draw_wall_shot_icon(ImDrawList* list, float x, float y, float size, float alpha);

} // namespace tln
