// The sharp interface's text: letter-spaced lines with a dark outline round
// every glyph, labels of one or two lines centred in a button with an
// optional icon in front, shrinking (down to a floor) when they do not fit,
// and icons with a drop shadow.
//
// Everything is in screen pixels: the caller has applied its scale. Texts
// are UTF-8 measured character by character; a cut sequence at the end is
// drawn with the bytes that are there. Glyphs right of the draw list's clip
// rectangle are not drawn, so a long text costs what is visible. Main thread
// only, inside a GUI frame.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tln::ui {

struct SpacedWidth {
    float width = 0.0f; // the advances plus the spacing between characters
    int gaps = 0;       // characters - 1 (0 for an empty text)
};

// The byte length of the character at text[i]: a lead byte 0xC0-0xDF starts
// 2 bytes, 0xE0-0xEF 3, 0xF0-0xF7 4, anything else 1; cut at the end.
size_t utf8_char_length(std::string_view text, size_t i);

// A null font means the sharp interface's face.
SpacedWidth spaced_width(ImFont* font, std::string_view text, float size);

// The outline's distance from the glyph, in pixels, and its colour for a
// text colour (black, at most alpha 150).
int spaced_outline_distance(float size);
uint32_t spaced_outline_colour(uint32_t colour);

// (x, y) is the top left of the first character, floored to whole pixels.
void draw_spaced_text(ImDrawList* list, ImFont* font, std::string_view text, uint32_t colour,
                      float size, float x, float y);

// The line's left end sits at `centre`, vertically centred on it; returns the
// line's width.
float draw_spaced_line(ImDrawList* list, std::string_view text, ImVec2 centre, uint32_t colour,
                       float size);

// One line, or two split at the first line feed, each centred on the point;
// a `max_width` above 0 shrinks the size (down to 60 %) until the wider line
// fits.
void draw_spaced_fit(ImDrawList* list, std::string_view text, ImVec2 centre, uint32_t colour,
                     float size, float max_width);

// A button's label centred in p0..p1; `icon` -1 draws none. The size is
// base size x scale x 1.33 (x 0.95 for two lines), shrunk down to 62 % when
// the text does not fit.
void draw_sharp_label(ImDrawList* list, ImVec2 p0, ImVec2 p1, std::string_view text, int icon,
                      float scale, float base_size, uint32_t colour);

// A built-in icon over its shadow, a black copy moved right and down.
void draw_shadowed_icon(ImDrawList* list, int icon, ImVec2 centre, uint32_t colour, float size);

} // namespace tln::ui
