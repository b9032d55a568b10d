/*
 * Runs the lists, tile grid, track bar and buttons of the classic pages, each of which tests its
 * hit areas and paints itself on each call. The scrolled ones share one path: fetch the scroll
 * kept for the id, find the entry under the mouse, apply the wheel, clamp, draw the visible part
 * inside a clip, then pass the scroll to the scroll column, whose arrows may change it for the
 * next frame. Selections stay with the caller, who passes the current one in and gets the clicked
 * index or -1 back.
 */
#include "ui/kit/classic/lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/widgets.h"

namespace tln::ui {

namespace {

struct PickerState {
    // Counted in rows, not units. The wheel can leave a fraction, which drawing and hit testing
    // both reduce to a whole row.
    float scroll = 0;
    // Starts at -2 because -1 already stands for no selection; the first real selection then
    // always differs and is scrolled into view.
    int last_selected = -2;
};

// Per id, for the whole run.
std::map<int, PickerState> pickers;
// Lists and tile grids have separate maps, so one of each may use the same id without sharing a
// scroll.
std::map<int, float> list_scrolls;
std::map<int, float> tile_scrolls;

constexpr uint32_t backing = 0xA5000000;
constexpr uint32_t frame_grey = 0xFF4E5050;

// A value that is not a number fails the first comparison and becomes low, so it cannot stay in a
// stored scroll.
float clamped(float v, float low, float high) { return v > low ? (v < high ? v : high) : low; }

ImDrawList* window_list() { return ImGui::GetWindowDrawList(); }

void backed_and_framed(float left, float top, float right, float bottom)
{
    classic_fill(backing, left, top, right, bottom);
    classic_frame(window_list(), frame_grey, left, top, right, bottom);
}

// May push the scroll out of its range; the callers clamp it straight afterwards. Turning the
// wheel up is positive and moves towards the first row.
bool wheel_over(bool hovered, float* scroll, float rows_a_notch)
{
    const float w = mouse_wheel();
    if (!hovered || w == 0) return false;
    *scroll -= rows_a_notch * w;
    return true;
}

// The hovered row of a scrolled column of rows, or -1.
int row_under_mouse(float scroll, float rows_top, float row_height, int count)
{
    // The two parts are made whole separately because the drawing also starts at a whole row.
    // Adding the fractions first could name the row below the one shown.
    const int row = whole_count(scroll) + whole_count((classic_mouse().y - rows_top) / row_height);
    return row >= 0 && row < count ? row : -1;
}

void highlight(bool selected, bool hovered, float left, float top, float right, float bottom)
{
    if (selected)
        classic_sprite("list_selected_1", 0, 1, 0xFFFFFFFF, left, top, right, bottom);
    else if (hovered)
        classic_fill(0x10FFFFFF, left, top, right, bottom);
}

} // namespace

// Returns -1 or 1 for a clicked arrow and 0 otherwise. It holds no position, so the caller applies
// the step and decides what happens at either end.
int classic_arrow_selector(int id, std::string_view text, bool enabled, float left, float top,
                           float right, float bottom)
{
    classic_sprite("bg_gray_1", 0, 1, 0xFFFFFFFF, left, top, right, bottom);
    const float cy = (top + bottom) * 0.5f;
    struct Arrow {
        const char* label;
        const char* sprite;
        int step;
        float left, right;
    };
    const Arrow arrows[2] = {{"##left", "m_left_1", -1, left + 1, left + 14},
                             {"##right", "m_right_1", 1, right - 14, right - 1}};
    int result = 0;
    for (const Arrow& arrow : arrows) {
        bool hovered = false, held = false;
        // Both arrows get the same id; their labels tell them apart.
        const bool clicked =
            classic_hit_button(arrow.label, id, &hovered, &held, arrow.left, cy - 8, arrow.right,
                               cy + 8);
        // The sprite's frames are 0 at rest, 1 hovered and 2 held. A disabled arrow still takes
        // the hit but stays at 0 and yields no step.
        int state = 0;
        if (enabled) {
            if (clicked) result = arrow.step;
            state = hovered ? (held ? 2 : 1) : 0;
        }
        classic_sprite(arrow.sprite, state, 3, enabled ? 0xFFFFFFFF : 0x46FFFFFF, arrow.left,
                       cy - 8, arrow.right, cy + 8);
    }
    draw_classic_text(window_list(), text, enabled ? 0xFFFFFFFF : 0xFF929696, 1, true, left + 13,
                      top, right - 13, bottom, 12.0f, true, false);
    if (result != 0) play_click();
    return result;
}

// Returns true only if this call changed the value. A value already outside low to high is left
// alone until the player moves it; only the knob is held to the track.
bool classic_trackbar(int id, float* value, const char* format, bool enabled, float left,
                      float top, float right, float bottom, float low, float high)
{
    if (!value) return false;
    const float end = format ? right - 46 : right;
    // The inset is half the knob's width of 10, so the knob stays inside the bar at both ends.
    const float track_left = left + 5, track_right = end - 5;
    const float cy = (top + bottom) * 0.5f;
    const float entry = *value;
    if (!enabled) ImGui::BeginDisabled();
    bool hovered = false, active = false;
    classic_hit_button("##track", id, &hovered, &active, left, top, end, bottom);
    // Asks about the item submitted last, so it must directly follow the track's hit button. The
    // click therefore sounds on the press, not on release.
    if (ImGui::IsItemActivated()) play_click();
    if (!enabled) ImGui::EndDisabled();
    // Dragging takes the pointer's place on the track: with a track from 5 to 105 and a range of 0
    // to 200, a pointer at 30 gives t = 0.25 and the value 50. Without a drag, one wheel notch
    // moves a twentieth of the range, here 10.
    if (active && track_right > track_left) {
        const float t =
            clamped((classic_mouse().x - track_left) / (track_right - track_left), 0.0f, 1.0f);
        *value = low + (high - low) * t;
    } else if (enabled && hovered && mouse_wheel() != 0) {
        *value = clamped(*value + (high - low) * mouse_wheel() / 20.0f, std::min(low, high),
                         std::max(low, high));
    }
    // An empty range puts the knob at the left end instead of dividing by zero.
    const float f = high > low ? clamped((*value - low) / (high - low), 0.0f, 1.0f) : 0.0f;
    const float knob = track_left + (track_right - track_left) * f;
    classic_fill(0xFF050606, track_left, cy - 2, track_right, cy + 2);
    classic_fill(enabled ? 0xFF3AAC96 : 0xFF565A5A, track_left, cy - 2, knob, cy + 2);
    classic_frame(window_list(), frame_grey, track_left - 1, cy - 3, track_right + 1, cy + 3);
    const uint32_t tint = !enabled ? 0x6EFFFFFF : (hovered || active) ? 0xFFFFFFFF : 0xFFDCE1E1;
    classic_sprite("trackbar", 0, 1, tint, knob - 5, cy - 8.5f, knob + 5, cy + 8.5f);
    if (format) {
        // Longer output is cut to 31 characters. The format must take exactly one floating-point
        // argument.
        char printed[32];
        std::snprintf(printed, sizeof printed, format, double(*value));
        draw_classic_text(window_list(), printed, enabled ? 0xFFC8CECE : 0xFF7A8080, 2, true,
                          right - 46, top, right, bottom, 12.0f, true, false);
    }
    return *value != entry;
}

// double_clicked is only ever set to true here, so the caller must clear it before the call.
int classic_picker(int id, const std::string* texts, int count, int selected, bool* double_clicked,
                   float left, float top, float right, float bottom)
{
    constexpr float row_height = 18;
    if (!texts) count = 0;
    count = std::max(count, 0);
    backed_and_framed(left, top, right, bottom);
    PickerState& state = pickers[id];
    const float list_right = right - 19;
    // The 2 units are the frame's edges: a picker 182 high shows 180 / 18 = 10 rows.
    const int visible = std::max(whole_count((bottom - top - 2) / row_height), 1);
    const int max_scroll = std::max(count - visible, 0);
    // Scrolls only when the selection has changed. Doing so on each frame would pull the list back
    // whenever the player turned the wheel.
    if (selected != state.last_selected) {
        // With 10 visible rows at scroll 0, selecting row 14 gives 14 - 10 + 1 = 5, so it appears
        // as the last row. A selection already in view moves nothing.
        if (selected >= 0) {
            if (float(selected) < state.scroll)
                state.scroll = float(selected);
            else if (float(selected) >= state.scroll + float(visible))
                state.scroll = float(selected - visible + 1);
        }
        state.last_selected = selected;
    }
    bool hovered = false;
    const bool clicked =
        classic_hit_button("##pick", id, &hovered, nullptr, left, top + 1, list_right, bottom - 1);
    int row = -1;
    if (hovered) {
        // Taken before the wheel, so a click goes to the row that was under the pointer when last
        // drawn.
        row = row_under_mouse(state.scroll, top + 1, row_height, count);
        wheel_over(true, &state.scroll, 3);
    }
    state.scroll = clamped(state.scroll, 0.0f, float(max_scroll));
    int result = -1;
    if (clicked && row >= 0) {
        // Recording the pick keeps the list still when the caller passes it back as the selection.
        // If the caller keeps the old one, the next call sees a change and brings that into view.
        state.last_selected = row;
        play_click();
        result = row;
    }
    if (double_clicked && row >= 0 && ImGui::IsMouseDoubleClicked(0)) *double_clicked = true;
    push_classic_clip(left + 1, top + 1, list_right, bottom - 1);
    const int first = whole_count(state.scroll);
    for (int i = first; i < count && i <= first + visible; ++i) {
        const float y = top + 1 + row_height * float(i - first);
        highlight(i == selected, i == row, left + 1, y, list_right, y + row_height);
        draw_classic_text(window_list(), texts[i], i == selected ? 0xFFFFFFFF : 0xFFC8CECE, 0, true,
                          left + 4, y, list_right - 2, y + row_height, 12.0f, true, false);
    }
    pop_clip();
    classic_scroll_column(id, &state.scroll, max_scroll, visible, count, right - 19, top, right,
                          bottom);
    return result;
}

// Paints the frame and highlights and leaves the contents to draw_row, which gets the row's index,
// its rectangle and whether it is hovered and selected. The caller's drawing is clipped to the
// list.
int classic_list(int id, int count, int selected, const RowDrawer& draw_row, float left, float top,
                 float right, float bottom, float row_height)
{
    count = std::max(count, 0);
    backed_and_framed(left, top, right, bottom);
    float& scroll = list_scrolls[id];
    // Rows of no height (or of no number) would be endless.
    if (!(row_height > 0)) return -1;
    const float list_right = right - 19;
    const int visible = std::max(whole_count((bottom - top - 2) / row_height), 1);
    const int max_scroll = std::max(count - visible, 0);
    // Rows may carry buttons of their own. They are submitted before the
    // rows' own hit item, so a row's button keeps the mouse over itself and
    // the rows take the rest. Letting the rows' item be overlapped instead
    // would lose the click that lands in the same frame as the pointer: the
    // GUI counts an overlapped item hovered only from the frame after.
    const bool over = classic_hit_may_hover("##rows", id, left, top + 1, list_right, bottom - 1);
    int row = -1;
    if (over) {
        row = row_under_mouse(scroll, top + 1, row_height, count);
        wheel_over(true, &scroll, 3);
    }
    // Must come before the rows are drawn, since a shorter list than last time could otherwise
    // start past its end.
    scroll = clamped(scroll, 0.0f, float(max_scroll));
    push_classic_clip(left + 1, top + 1, list_right, bottom - 1);
    const int first = whole_count(scroll);
    for (int i = first; i < count && i <= first + visible; ++i) {
        const float y = top + 1 + row_height * float(i - first);
        highlight(i == selected, i == row, left + 1, y, list_right, y + row_height);
        // The highlight is already down, so the caller's contents lie on top of it. Without a
        // drawer only highlights appear.
        if (draw_row) draw_row(i, left + 1, y, list_right, y + row_height, i == row, i == selected);
    }
    pop_clip();
    const bool clicked =
        classic_hit_button("##rows", id, nullptr, nullptr, left, top + 1, list_right, bottom - 1);
    int result = -1;
    if (clicked && row >= 0) {
        play_click();
        result = row;
    }
    classic_scroll_column(id, &scroll, max_scroll, visible, count, right - 19, top, right, bottom);
    return result;
}

// Tiles fill each row from left to right, and the scroll counts rows of tiles, not tiles.
int classic_tiles(int id, int count, int selected, const TileDrawer& draw_tile, float left,
                  float top, float right, float bottom, float tile_size)
{
    count = std::max(count, 0);
    backed_and_framed(left, top, right, bottom);
    float& scroll = tile_scrolls[id];
    if (!(tile_size > 0)) return -1;
    // Each tile is followed by a gap of 4 units, matching the margin before the first.
    const float pitch = tile_size + 4;
    const float inner = (right - 19) - left;
    // With 204 units inside and tiles of 46, the pitch is 50 and (204 - 4) / 50 gives 4 columns.
    // Ten tiles then need 10 / 4 = 2 full rows and one more for the rest.
    const int columns = std::max(whole_count((inner - 4) / pitch), 1);
    const int rows = count / columns + (count % columns != 0 ? 1 : 0);
    const int visible_rows = std::max(whole_count((bottom - top - 4) / pitch), 1);
    const int max_scroll = std::max(rows - visible_rows, 0);
    bool hovered = false;
    const bool clicked = classic_hit_button("##tiles", id, &hovered, nullptr, left, top + 1,
                                            left + inner, bottom - 1);
    int tile = -1;
    if (hovered) {
        const ImVec2 mouse = classic_mouse();
        // Measured from the first tile's corner. With a pitch of 50 and tiles of 46, dx = 60
        // leaves 10 and hits the second column, while dx = 47 falls in a gap and hits nothing.
        const float dx = mouse.x - (left + 4), dy = mouse.y - (top + 4);
        // The margin before the first column and row is a gap as well.
        if (dx >= 0 && dy >= 0 && std::fmod(dx, pitch) < tile_size &&
            std::fmod(dy, pitch) < tile_size) {
            const int column = whole_count(dx / pitch);
            const long index = (long(whole_count(scroll)) + whole_count(dy / pitch)) * columns + column;
            // Space left over at the right can work out as one column too many; without this test
            // it would pick the first tile of the next row.
            if (column < columns && index < count) tile = int(index);
        }
        wheel_over(true, &scroll, 1);
    }
    scroll = clamped(scroll, 0.0f, float(max_scroll));
    int result = -1;
    if (clicked && tile >= 0) {
        play_click();
        result = tile;
    }
    push_classic_clip(left + 1, top + 1, right - 19, bottom - 1);
    const int first_row = whole_count(scroll);
    // Takes in one extra row for the part showing at the bottom, but stops at the last tile.
    const long end = std::min(long(count), (long(first_row) + visible_rows + 1) * columns);
    for (long i = long(first_row) * columns; i < end; ++i) {
        const float x = left + 4 + float(i % columns) * pitch;
        const float y = top + 4 + float(i / columns - first_row) * pitch;
        const float x1 = x + tile_size, y1 = y + tile_size;
        // The order matters: backing, then the caller's picture, then the frame, so the picture
        // cannot cover the mark of a selected or hovered tile.
        classic_fill(0xFF252828, x, y, x1, y1);
        if (draw_tile) draw_tile(int(i), x, y, x1, y1);
        if (i == selected) {
            classic_frame(window_list(), 0xFF50E4CA, x - 1, y - 1, x1 + 1, y1 + 1);
            classic_frame(window_list(), 0xFF50E4CA, x, y, x1, y1);
        } else if (i == tile) {
            classic_frame(window_list(), 0xC8E8ECEC, x - 1, y - 1, x1 + 1, y1 + 1);
        }
    }
    pop_clip();
    // Its own id scope: the grid's column must not share the caller's next id.
    classic_scroll_column(int(unsigned(id) + 50000u), &scroll, max_scroll, visible_rows, rows,
                          right - 19, top, right, bottom);
    return result;
}

// Steps the scroll by one row per arrow click. The thumb only shows the position and takes no
// input. With a null scroll the column and its arrows are still drawn.
void classic_scroll_column(int id, float* scroll, int largest, int visible, int count, float left,
                           float top, float right, float bottom)
{
    classic_fill(0xC80C0E0E, left, top, right, bottom);
    bool up_hovered = false, down_hovered = false;
    const bool up = classic_hit_button("##up", id, &up_hovered, nullptr, left, top, right, top + 20);
    const bool down = classic_hit_button("##down", id, &down_hovered, nullptr, left, bottom - 20,
                                         right, bottom);
    // Applied before the thumb is placed, so the thumb moves at once while the caller's rows,
    // drawn earlier, follow on the next frame.
    if (scroll && up) *scroll = std::max(*scroll - 1, 0.0f);
    if (scroll && down) *scroll = std::min(*scroll + 1, float(largest));
    classic_sprite("scroll_up_button_1", up_hovered ? 1 : 0, 2, 0xFFFFFFFF, left, top, right,
                   top + 20);
    classic_sprite("scroll_down_button_1", down_hovered ? 1 : 0, 2, 0xFFFFFFFF, left, bottom - 20,
                   right, bottom);
    // No thumb when everything fits; this also keeps zero out of the two divisions below.
    if (!scroll || count <= 0 || largest <= 0) return;
    const float track = (bottom - 22) - (top + 22);
    // With a track of 200, 10 of 40 rows visible and largest 30, the thumb is 50 long. At scroll
    // 15 it lies 75 below the track's start, and at 30 its end meets the track's end. Very long
    // lists keep a thumb of 12.
    const float length = std::max(float(visible) * track / float(count), 12.0f);
    const float thumb = top + 22 + (*scroll / float(largest)) * (track - length);
    classic_fill(0xFF565C5C, left + 5, thumb, right - 5, thumb + length);
}

bool classic_tab_text(int id, std::string_view text, bool selected, float left, float top,
                      float right, float bottom)
{
    bool hovered = false;
    const bool clicked =
        classic_hit_button("##tabtext", id, &hovered, nullptr, left, top, right, bottom);
    draw_classic_tab(window_list(), text, selected, hovered, left, top, right, bottom);
    // A click on the tab already selected makes no sound, yet is still returned as a click.
    if (clicked && !selected) play_click();
    return clicked;
}

bool classic_text_button(int id, std::string_view text, bool enabled, const char* hint,
                         float left, float top, float right, float bottom)
{
    bool hovered = false, held = false;
    const bool clicked = classic_hit_button("##text", id, &hovered, &held, left, top, right, bottom);
    // The top edge drops by one unit while the button is held under the pointer, which makes it
    // look pressed.
    const float face_top = hovered && held ? top + 1 : top;
    draw_classic_tab(window_list(), text, false, enabled && hovered, left, face_top, right, bottom);
    if (!enabled) classic_fill(0x82000000, left, top, right, bottom);
    // Sent for a disabled button as well, so its hint can still be read.
    if (hovered) status_text(hint);
    if (!(clicked && enabled)) return false;
    play_click();
    return true;
}

// The new clip is intersected with the current one, so a list cannot paint outside its window.
// Each call needs a pop_clip while the same window is current.
void push_classic_clip(float left, float top, float right, float bottom)
{
    window_list()->PushClipRect(classic_to_screen(left, top), classic_to_screen(right, bottom),
                                true);
}

void pop_clip() { window_list()->PopClipRect(); }

// Screen pixels to classic units: with origin (100, 50) and scale 2, a pointer at (300, 150)
// becomes (100, 50).
ImVec2 classic_mouse()
{
    const ImVec2 m = ImGui::GetIO().MousePos;
    const ImVec2 o = classic_origin(), s = classic_scale();
    return ImVec2((m.x - o.x) / s.x, (m.y - o.y) / s.y);
}

// The same value goes to each caller within a frame, so a widget must check that it is hovered
// before using it.
float mouse_wheel() { return ImGui::GetIO().MouseWheel; }

} // namespace tln::ui
