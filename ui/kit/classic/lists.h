// The interactive controls the menu screens place on a classic page: an
// arrow selector, a trackbar with its printed value, a picker of texts, a
// list whose rows the caller draws, a grid of tiles whose faces the caller
// draws, the scroll column the three share, a text tab and a text button;
// and the small helpers they use (clip, mouse, wheel).
//
// Rectangles are left, top, right, bottom in classic units; colours packed
// 0xAABBGGRR. Each control pushes its caller's id around its hit items, so
// two controls on one page need different ids. The picker, the list and
// the tile grid keep their scroll per id for the whole run (an id reused
// for another list inherits the position). Main thread only, inside the
// page window.
#pragma once

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>

namespace tln::ui {

// (row, left, top, right, bottom, hovered, selected), classic units.
using RowDrawer = std::function<void(int, float, float, float, float, bool, bool)>;
// (index, left, top, right, bottom), classic units.
using TileDrawer = std::function<void(int, float, float, float, float)>;

// -1 for the left arrow, +1 for the right one, else 0.
int classic_arrow_selector(int id, std::string_view text, bool enabled, float left, float top,
                           float right, float bottom);
// Dragged along the track or stepped a twentieth of the range by the wheel;
// with a format the value is printed in the last 46 units. True when the
// value changed.
bool classic_trackbar(int id, float* value, const char* format, bool enabled, float left,
                      float top, float right, float bottom, float low, float high);
// Rows 18 high; a change of the caller's selection scrolls it into view
// once. The row clicked, else -1; a double click sets the flag.
int classic_picker(int id, const std::string* texts, int count, int selected, bool* double_clicked,
                   float left, float top, float right, float bottom);
int classic_list(int id, int count, int selected, const RowDrawer& draw_row, float left, float top,
                 float right, float bottom, float row_height);
// Square tiles with 4-unit gaps; the wheel moves a tile row a notch.
int classic_tiles(int id, int count, int selected, const TileDrawer& draw_tile, float left,
                  float top, float right, float bottom, float tile_size);
// Buttons step the scroll by one; the thumb shows `visible` of `count`.
void classic_scroll_column(int id, float* scroll, int largest, int visible, int count, float left,
                           float top, float right, float bottom);
// True when clicked, selected or not; only a change sounds.
bool classic_tab_text(int id, std::string_view text, bool selected, float left, float top,
                      float right, float bottom);
bool classic_text_button(int id, std::string_view text, bool enabled, const char* hint,
                         float left, float top, float right, float bottom);

// Intersected with the current clip of the window's list.
void push_classic_clip(float left, float top, float right, float bottom);
void pop_clip();
ImVec2 classic_mouse();
float mouse_wheel();

// The whole part of a count of rows or columns. Rectangles come from pages,
// so a quotient may be huge or no number: held where an int holds it, 0 for
// no number.
inline int whole_count(float v)
{
    if (!(v == v)) return 0;
    return int(v < -1.0e9f ? -1.0e9f : (v > 1.0e9f ? 1.0e9f : v));
}

} // namespace tln::ui
