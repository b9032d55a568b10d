// The drawing vocabulary of the classic pages: texts in classic rectangles
// with Corvane's small drop shadow, wrapped and sideways-scrolling texts,
// player names in their name colours with a glow ring, the classic text-tab
// face, atlas sprites (the sharp redraw first), pictures and fills placed by
// classic rectangles, an invisible hit area, and the status-line sink that
// takes the widgets' hover help.
//
// Rectangles are left, top, right, bottom in classic units; colours packed
// 0xAABBGGRR. Main thread only, inside a GUI window. Only the sink pointer
// is kept.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/kit/sheets.h"

namespace tln::ui {

// Whether `vertices` more fit in the list's current command: with 16-bit
// indices and a renderer that cannot offset them, a list holds 65,536. Pages
// from packs may hold any number of nodes; what does not fit is not drawn.
bool draw_list_has_room(const ImDrawList* list, size_t vertices);
// Texts are drawn up to this many bytes.
inline constexpr size_t classic_text_limit = 4096;

// Black at two thirds of the colour's alpha.
uint32_t classic_shadow(uint32_t colour);

// Alignment 0 left, 1 centre, 2 right (others left). The text is placed at
// the top of the rectangle with `top`, else centred vertically; drawn at
// max(size x sy, 6) pixels.
void draw_classic_text(ImDrawList* list, std::string_view text, uint32_t colour, int alignment,
                       bool bold, float left, float top, float right, float bottom, float size,
                       bool clip, bool top_aligned);
// On the current window, clipped, centred vertically.
void classic_text(std::string_view text, uint32_t colour, int alignment, bool bold, float left,
                  float top, float right, float bottom, float size);
// The text as it fits between `left` and `right` (their two-unit pads kept)
// at `size`: whole when it fits, else its longest start followed by "...".
// Characters are never split.
std::string classic_text_cut(std::string_view text, bool bold, float left, float right, float size);
// The text's drawn width at `size`, in classic units (0 before the fonts
// are loaded).
float classic_text_width(std::string_view text, bool bold, float size);
// Word-wrapped in the rectangle, lines below it cut.
void classic_text_fit(std::string_view text, uint32_t colour, float left, float top, float right,
                      float bottom, float size);
// Enters at the right edge, moves left at 60 classic units a second on the
// UI clock and comes round again once it has left the rectangle.
void draw_flow_text(ImDrawList* list, std::string_view text, uint32_t colour, float left,
                    float top, float right, float bottom);

// Name colours 1..8; anything else the light grey of no name colour.
uint32_t name_colour(int index);
// At a screen position in pixels: with a name colour, a glow ring of eight
// copies, the shadow and the text in the name colour at the given alpha;
// else the shadow and the text in the given colour.
void draw_name(ImDrawList* list, ImFont* font, std::string_view text, int colour_index,
               uint32_t colour, float font_size, ImVec2 position);
void classic_text_colour(std::string_view text, int colour_index, int alignment, float left,
                         float top, float right, float bottom, float size);

void draw_classic_tab(ImDrawList* list, std::string_view text, bool selected, bool hovered,
                      float left, float top, float right, float bottom);

// Frame k of n of the sprite over the rectangle, tinted; nothing without the
// sheet set or the sprite.
void draw_classic_sprite(ImDrawList* list, std::string_view name, int k, int n, uint32_t tint,
                         float left, float top, float right, float bottom);
void classic_sprite(std::string_view name, int k, int n, uint32_t tint, float left, float top,
                    float right, float bottom);
// One frame over the whole page, behind every window.
void classic_backdrop_sprite(std::string_view name);
// The whole picture; with keep_aspect fitted inside, centred.
void classic_image(const Picture& picture, uint32_t tint, bool keep_aspect, float left, float top,
                   float right, float bottom);
void classic_fill(uint32_t colour, float left, float top, float right, float bottom);
// A one-pixel frame on the pixel grid just inside the rectangle's edges.
void classic_frame(ImDrawList* list, uint32_t colour, float left, float top, float right,
                   float bottom);

// An invisible button over the rectangle (at least 1 x 1 pixel) in the ID
// scope of `id`; true when clicked.
bool classic_hit_button(const char* label, int id, bool* hovered, bool* held, float left,
                        float top, float right, float bottom);
bool classic_region(int id, bool* hovered, float left, float top, float right, float bottom);
// Whether a hit button of this label in the ID scope of `id`, submitted
// later this frame, can have the mouse: what the GUI asks of a hovered item,
// short of what items submitted in between (buttons drawn over it) claim.
// For a control whose face shows its hover before the buttons on it are
// drawn, and whose own hit button comes after them so they keep the mouse
// over themselves and a click landing with the pointer is not lost.
bool classic_hit_may_hover(const char* label, int id, float left, float top, float right,
                           float bottom);

// The caller keeps the string alive while it is installed; null removes it.
void set_status_sink(std::string* sink);
// Into the sink, else as a tooltip; an empty text does nothing.
void status_text(const char* text);

// The two sprite names whose art goes by another name in the atlas.
std::string_view resolve_sprite_name(std::string_view name);

} // namespace tln::ui
