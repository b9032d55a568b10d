// The emblem maker: a classic modal over the menu screens that edits the
// menu state's working mark and, on Confirm, sends it to the clan or hands
// its layers to the founding form.
//
// [SECTION] Editing rules: sizing, turning, colour codes, history
// [SECTION] Canvas: drawing, handles, picking and dragging
// [SECTION] Palette and layer list
// [SECTION] Properties and colour
// [SECTION] The modal
#include "ui/social/clans/emblem_maker.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "client/app.h"
#include "eng/text.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/emblems.h"
#include "ui/kit/toasts.h"
#include "ui/kit/widgets.h"
#include "ui/social/emblems.h"

namespace tln {

namespace {

constexpr uint32_t grey = 0xff7a8080;      // #80807A
constexpr uint32_t label_lit = 0xffc8cece; // #CECEC8
constexpr uint32_t row_text = 0xffe2e6e6;  // #E6E6E2
constexpr uint32_t canvas_fill = 0xff1f2222;
constexpr uint32_t canvas_check = 0xff262a2a;
constexpr uint32_t centre_lines = 0x1affffff;
constexpr uint32_t handle_accent = 0xdc50e4ca; // #CAE450 at 220
constexpr uint32_t swatch_accent = 0xff50e4ca;
// A signed copy of the limit, so that it compares with the int layer counts below without sign
// conversions.
constexpr int max_layers = int(clan_mark_max_layers);
// Shapes 0 to 29 fill the first palette page and the numbers from 30 on the second, so this has to
// agree with the page size of 30 used in palette().
constexpr int pictures_first = 30;
constexpr uint8_t snowflake = 24;

// Written as red, green, blue, unlike the draw colours above; they go through packed() before they
// are drawn and through set_rgb() as they are.
constexpr uint32_t swatches[16] = {0xFFFFFF, 0xC8C8C4, 0x787874, 0x141412, 0xDC2824, 0x801616,
                                   0xEC9226, 0xE0C46E, 0xF4E250, 0xCAE450, 0x3CA03C, 0x288278,
                                   0x5AC8EC, 0x3264D2, 0x1A2C60, 0x8C46BE};

uint32_t packed(uint32_t rgb, uint32_t alpha)
{
    // Swaps red and blue and puts alpha on top: 0xDC2824 with alpha 255 becomes 0xff2428dc.
    return (alpha << 24) | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
}

uint32_t rgb_of(const EmblemLayer& l) { return uint32_t(l.red) << 16 | uint32_t(l.green) << 8 | l.blue; }

void set_rgb(EmblemLayer& l, uint32_t rgb)
{
    l.red = uint8_t(rgb >> 16);
    l.green = uint8_t(rgb >> 8);
    l.blue = uint8_t(rgb);
}

// The nearest whole number, halves away from zero, held to low..high; no
// number gives low.
int whole(double v, int low, int high)
{
    // Only NaN differs from itself. std::clamp would let it through, and turning it into an int is
    // undefined.
    if (!(v == v)) return low;
    // Held to the range while still a double, so a huge value is cut to the limit before the
    // conversion to int: 2.5 gives 3, and 260.2 with a high of 250 gives 250.
    return int(std::clamp(std::round(v), double(low), double(high)));
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// [SECTION] Editing rules: sizing, turning, colour codes, history

} // namespace

void size_emblem_layer(EmblemLayer& layer, float mx, float my, bool keep_shape)
{
    // Turns the pointer's offset from the centre back into the layer's own axes and doubles it,
    // since the centre stays put and both sides grow. With the centre at 100,100 and the pointer
    // at 130,120, an unturned layer becomes 60 by 40, and one turned 90 degrees 40 by 60.
    const double t = layer.turn * std::numbers::pi / 180.0;
    const double dx = mx - layer.across, dy = my - layer.down;
    double w = 2.0 * std::fabs(std::cos(t) * dx + std::sin(t) * dy);
    double h = 2.0 * std::fabs(std::cos(t) * dy - std::sin(t) * dx);
    if (keep_shape && layer.height > 0) {
        // The side that asks for more wins and the other follows the present ratio. A layer of 100
        // by 50 has ratio 2; a pointer asking for 60 by 40 gives 1.5, so the width is raised to 80
        // and the result is 80 by 40.
        const double r = double(layer.width) / double(layer.height);
        if (w / std::max(h, 1.0) > r)
            h = w / r;
        else
            w = h * r;
    }
    // The upper limit of 250 keeps the size inside a byte, and the lower one of 2 leaves something
    // to pick up again.
    layer.width = uint8_t(whole(w, 2, 250));
    layer.height = uint8_t(whole(h, 2, 250));
}

void turn_emblem_layer(EmblemLayer& layer, float mx, float my, bool snap)
{
    // atan2 gives 0 to the right while a turn of 0 points up, hence the added 90: straight above
    // is -90 + 90 = 0, and straight left is 180 + 90 = 270.
    double a = degrees(std::atan2(double(my) - layer.down, double(mx) - layer.across)) + 90.0;
    // Snaps to steps of 15 degrees: 52 goes to 45, 53 to 60.
    if (snap) a = std::round(a / 15.0) * 15.0;
    if (!(a == a)) return;
    // The remainder keeps its sign, so a pointer up and to the left, at -45, is brought to 315;
    // the stored turn stays within 0 to 359.
    const int turn = int(std::round(a)) % 360;
    layer.turn = uint16_t(turn < 0 ? turn + 360 : turn);
}

bool parse_colour_code(std::string_view text, uint32_t& rgb)
{
    // Takes six hex digits in either case, with or without a leading #. The caller's rgb is
    // written only on success, so a half-typed code leaves it as it was.
    text = eng::trim(text);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        // Each digit moves the earlier ones up by four bits, so ff8000 ends as 0xff8000 with red
        // on top.
        value = value << 4 | uint32_t(digit);
    }
    rgb = value;
    return true;
}

bool emblem_undo(UiState& u)
{
    // The present layers go to the other stack before they are replaced, so the two stacks and the
    // working mark between them lose nothing. The selection is not part of the history;
    // emblem_modal brings it back into range afterwards.
    if (u.emblem_undo.empty()) return false;
    u.emblem_redo.push_back(u.emblem_work.layers);
    u.emblem_work.layers = std::move(u.emblem_undo.back());
    u.emblem_undo.pop_back();
    return true;
}

bool emblem_redo(UiState& u)
{
    if (u.emblem_redo.empty()) return false;
    u.emblem_undo.push_back(u.emblem_work.layers);
    u.emblem_work.layers = std::move(u.emblem_redo.back());
    u.emblem_redo.pop_back();
    return true;
}

void record_emblem_change(UiState& u, const std::vector<EmblemLayer>& before)
{
    // One step for a whole drag: the first changed frame stores the layers from before it, and
    // later frames stop here until emblem_modal clears the flag once the mouse button is up.
    if (u.emblem_recorded) return;
    u.emblem_undo.push_back(before);
    // Drops the oldest steps and keeps the newest emblem_history_steps; one entry too many means
    // exactly one is erased, from the front.
    if (u.emblem_undo.size() > emblem_history_steps)
        u.emblem_undo.erase(u.emblem_undo.begin(),
                            u.emblem_undo.end() - ptrdiff_t(emblem_history_steps));
    // A new change starts a new line of history, so what was undone before can no longer be put
    // back.
    u.emblem_redo.clear();
    u.emblem_recorded = true;
}

namespace {

// The selected layer, or null.
EmblemLayer* selected_layer(UiState& u)
{
    const int i = u.emblem_selected;
    if (i < 0 || i >= int(u.emblem_work.layers.size())) return nullptr;
    // Points into the layer vector, so it is good only until layers are added, removed or
    // replaced; fetch it again after such a change.
    return &u.emblem_work.layers[size_t(i)];
}

void remove_selected(UiState& u)
{
    std::vector<EmblemLayer>& layers = u.emblem_work.layers;
    if (!selected_layer(u)) return;
    layers.erase(layers.begin() + u.emblem_selected);
    // The index stays, so the layer that was above moves into the selection. Taking off the top
    // one of three selects index 1, and taking off the last one left gives -1, no selection.
    u.emblem_selected = std::min(u.emblem_selected, int(layers.size()) - 1);
}

// Keys act only while no text field has the keyboard and nothing is being
// dragged; true when one moved through the history.
bool keys(UiState& u)
{
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput || u.emblem_drag != 0) return false;
    bool history = false;
    // The false turns off key repeat, so holding Ctrl+Z takes back a single step. Shift turns the
    // same key into redo.
    if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_Z, false))
        history = io.KeyShift ? emblem_redo(u) : emblem_undo(u);
    else if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_Y, false))
        history = emblem_redo(u);
    if (!selected_layer(u)) return history;
    if (ImGui::IsKeyPressed(ImGuiKey_Delete, false)) {
        remove_selected(u);
        if (!selected_layer(u)) return history;
    }
    // Fetched only now, because both the history and Delete above can change the vector it points
    // into.
    EmblemLayer& l = *selected_layer(u);
    const int step = io.KeyShift ? 5 : 1;
    // Worked in int and then clamped: 3 - 5 stops at 0, where plain byte arithmetic would wrap to
    // 254 and throw the layer across the canvas.
    const auto nudge = [&](uint8_t& v, int by) { v = uint8_t(std::clamp(int(v) + by, 0, 200)); };
    // Arrows do repeat while held, unlike the keys above.
    if (ImGui::IsKeyPressed(ImGuiKey_LeftArrow, true)) nudge(l.across, -step);
    if (ImGui::IsKeyPressed(ImGuiKey_RightArrow, true)) nudge(l.across, step);
    if (ImGui::IsKeyPressed(ImGuiKey_UpArrow, true)) nudge(l.down, -step);
    if (ImGui::IsKeyPressed(ImGuiKey_DownArrow, true)) nudge(l.down, step);
    return history;
}

// [SECTION] Canvas: drawing, handles, picking and dragging

struct Canvas {
    ImVec2 min, max;
    ImVec2 at(ImVec2 p) const // emblem units to screen pixels
    {
        // The canvas is 200 emblem units on each side whatever its size in pixels: 50 units on a
        // canvas 300 pixels wide is 75 pixels in from the left.
        return ImVec2(min.x + p.x / 200.0f * (max.x - min.x), min.y + p.y / 200.0f * (max.y - min.y));
    }
};

struct Handles {
    // Kept in emblem units, the ones canvas_input() converts the mouse to, so the reach of a
    // handle scales with the canvas.
    ImVec2 corners[4];
    ImVec2 top, ring; // emblem units
};

Handles handles_of(const EmblemLayer& l)
{
    Handles h;
    // Goes round the box corner by corner, so that the outline drawn through the four points does
    // not cross itself.
    const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) h.corners[i] = ui::to_canvas(l, cu[i], cv[i]);
    h.top = ui::to_canvas(l, 0, -1);
    // Carries the line from the centre to the top edge 16 units further, whatever the turn: a top
    // at 55 over a centre at 100 puts the ring at 39. The floor of 1 on the length avoids dividing
    // by zero on a very flat layer.
    const float ox = h.top.x - l.across, oy = h.top.y - l.down;
    const float d = std::max(std::sqrt(ox * ox + oy * oy), 1.0f);
    h.ring = ImVec2(h.top.x + 16.0f * ox / d, h.top.y + 16.0f * oy / d);
    return h;
}

float distance(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The canvas on its panel, the working emblem and the selected layer's
// handles.
Canvas draw_canvas(UiState& u)
{
    const ImVec2 scale = ui::classic_scale();
    // Makes the canvas square in pixels when the window is stretched unevenly. With scales of 1.5
    // across and 1.2 down it is 240 units wide and starts at 170, centred in the 300 units set
    // aside for it.
    const float w = 300.0f * scale.y / std::max(scale.x, 0.01f);
    const float left = 140.0f + (300.0f - w) / 2.0f;
    ui::classic_panel(left - 1, 147, left + w + 1, 449);
    const Canvas c{ui::classic_to_screen(left, 148), ui::classic_to_screen(left + w, 448)};
    u.emblem_canvas_min[0] = c.min.x;
    u.emblem_canvas_min[1] = c.min.y;
    u.emblem_canvas_max[0] = c.max.x;
    u.emblem_canvas_max[1] = c.max.y;

    ImDrawList* list = ImGui::GetWindowDrawList();
    // Skips the drawing but still returns the rectangle, so the caller can go on handling input.
    if (!ui::draw_list_has_room(list, 16 * 16 * 4 + 64)) return c;
    list->AddRectFilled(c.min, c.max, canvas_fill);
    const float cell_w = (c.max.x - c.min.x) / 16.0f, cell_h = (c.max.y - c.min.y) / 16.0f;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            if ((row + col) % 2 == 0)
                list->AddRectFilled(ImVec2(c.min.x + col * cell_w, c.min.y + row * cell_h),
                                    ImVec2(c.min.x + (col + 1) * cell_w, c.min.y + (row + 1) * cell_h),
                                    canvas_check);
    const ImVec2 mid((c.min.x + c.max.x) / 2.0f, (c.min.y + c.max.y) / 2.0f);
    list->AddLine(ImVec2(mid.x, c.min.y), ImVec2(mid.x, c.max.y), centre_lines, 1.0f);
    list->AddLine(ImVec2(c.min.x, mid.y), ImVec2(c.max.x, mid.y), centre_lines, 1.0f);
    ui::draw_emblem(list, u.emblem_work, c.min, c.max, 1.0f);

    // The handles come after the emblem, so they stay visible over the shapes.
    const EmblemLayer* l = selected_layer(u);
    if (!l || !ui::draw_list_has_room(list, 256)) return c;
    const Handles h = handles_of(*l);
    ImVec2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = c.at(h.corners[i]);
    list->AddPolyline(corners, 4, handle_accent, ImDrawFlags_Closed, 1.0f);
    for (const ImVec2& p : corners)
        list->AddRectFilled(ImVec2(p.x - 4, p.y - 4), ImVec2(p.x + 4, p.y + 4), handle_accent);
    const ImVec2 ring = c.at(h.ring);
    list->AddLine(c.at(h.top), ring, handle_accent, 1.0f);
    // Filled with the canvas colour first, to hide the end of the line inside the ring.
    list->AddCircleFilled(ring, 5.0f, canvas_fill, 16);
    list->AddCircle(ring, 5.0f, handle_accent, 16, 1.5f);
    return c;
}

// Clicks, drags and the wheel on the canvas.
void canvas_input(UiState& u, const Canvas& c)
{
    const ImGuiIO& io = ImGui::GetIO();
    // At least one pixel on each side, because the mouse position is divided by it.
    const ImVec2 size(std::max(c.max.x - c.min.x, 1.0f), std::max(c.max.y - c.min.y, 1.0f));
    const ImVec2 m((io.MousePos.x - c.min.x) / size.x * 200.0f,
                   (io.MousePos.y - c.min.y) / size.y * 200.0f);
    // Reaches 14 units past the edge, so that handles hanging over it can be caught. It guards the
    // start of a drag and the wheel; a drag under way goes on outside the canvas.
    const bool over = m.x >= -14 && m.x <= 214 && m.y >= -14 && m.y <= 214 &&
                      ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered();
    std::vector<EmblemLayer>& layers = u.emblem_work.layers;

    // emblem_drag is 0 for nothing, 1 for moving, 2 for sizing and 3 for turning. The selected
    // layer's handles are tried before the shapes, so a handle works even where another shape lies
    // over it.
    if (over && u.emblem_drag == 0 && ImGui::IsMouseClicked(0)) {
        const EmblemLayer* l = selected_layer(u);
        bool grabbed = false;
        if (l) {
            const Handles h = handles_of(*l);
            if (distance(m, h.ring) <= 8.0f) {
                u.emblem_drag = 3;
                grabbed = true;
            } else if (std::any_of(std::begin(h.corners), std::end(h.corners),
                                   [&](ImVec2 p) { return distance(m, p) <= 7.0f; })) {
                u.emblem_drag = 2;
                grabbed = true;
            }
        }
        if (!grabbed) {
            // A click that hits no box leaves nothing selected.
            u.emblem_selected = -1;
            // From the end of the vector down, as later layers lie on top and the topmost one
            // under the mouse should win.
            for (int i = int(layers.size()) - 1; i >= 0; --i) {
                const EmblemLayer& hit = layers[size_t(i)];
                // In the layer's own axes its box runs from -1 to 1, so one test serves turned and
                // sized layers alike. It is the box that is hit, not the outline of the shape.
                const ImVec2 p = ui::from_canvas(hit, m.x, m.y);
                if (p.x >= -1 && p.x <= 1 && p.y >= -1 && p.y <= 1) {
                    u.emblem_selected = i;
                    u.emblem_drag = 1;
                    // Remembers where the shape was taken hold of, so that it does not jump its
                    // centre to the mouse: grabbed at 90 with the centre at 100 stores 10, and
                    // moving to 95 puts the centre at 105.
                    u.emblem_grab[0] = float(hit.across) - m.x;
                    u.emblem_grab[1] = float(hit.down) - m.y;
                    break;
                }
            }
        }
    }

    // Looked up again, since the click above may have chosen another layer or none.
    EmblemLayer* l = selected_layer(u);
    if (!ImGui::IsMouseDown(0) || !l) {
        u.emblem_drag = 0;
    } else if (u.emblem_drag == 1) {
        l->across = uint8_t(whole(u.emblem_grab[0] + m.x, 0, 200));
        l->down = uint8_t(whole(u.emblem_grab[1] + m.y, 0, 200));
    } else if (u.emblem_drag == 2) {
        size_emblem_layer(*l, m.x, m.y, io.KeyShift);
    } else if (u.emblem_drag == 3) {
        turn_emblem_layer(*l, m.x, m.y, io.KeyShift);
    }

    if (over && u.emblem_drag == 0 && l && io.MouseWheel != 0.0f) {
        // Five degrees for a full notch of the wheel; fractions of a degree are dropped.
        const int notches = int(std::trunc(io.MouseWheel * 5.0f));
        // Wraps in both directions before the value becomes unsigned: a turn of 2 less 5 gives
        // 357. The second remainder covers wheel jumps that the added 720 does not make up for.
        l->turn = uint16_t(((notches + int(l->turn) + 720) % 360 + 360) % 360);
    }
}

// [SECTION] Palette and layer list

void palette(UiState& u)
{
    if (ui::classic_tab_text(518, "Shapes", u.emblem_page == 0, 456, 124, 560, 144)) u.emblem_page = 0;
    if (ui::classic_tab_text(519, "Pictures", u.emblem_page == 1, 564, 124, 670, 144)) u.emblem_page = 1;
    const int page = u.emblem_page == 1 ? 1 : 0;
    const ImVec2 mouse = ui::classic_mouse();
    const bool window_hovered = ImGui::IsWindowHovered();
    const int clicked = ui::classic_tiles(
        520 + 1000 * page, 30, -1,
        [&](int i, float l, float t, float r, float b) {
            // A stand-alone layer at the centre of the 200 units and 150 wide, so the sample fills
            // three quarters of the tile's shorter side.
            EmblemLayer tile;
            tile.shape = uint8_t(i + 30 * page);
            tile.across = 100;
            tile.down = 100;
            tile.width = 150;
            tile.height = 150;
            set_rgb(tile, 0xD6D6D0);
            const ImVec2 centre = ui::classic_to_screen((l + r) / 2, (t + b) / 2);
            const float half = std::min(ui::classic_scaled_x(r - l), ui::classic_scaled_y(b - t)) / 2;
            ui::draw_emblem_layer(ImGui::GetWindowDrawList(), tile, centre, half, 1.0f);
            // The right and bottom edges are left out, so two tiles that share an edge do not both
            // claim the mouse.
            if (window_hovered && mouse.x >= l && mouse.x < r && mouse.y >= t && mouse.y < b)
                ui::status_text(emblem_shape_name(tile.shape));
        },
        456, 148, 670, 382, 34);
    ui::classic_text("A click adds it to the emblem; point at one for its name.", grey, 0, false,
                     456, 386, 670, 401, 10.0f);
    if (clicked < 0 || clicked >= 30) return;
    std::vector<EmblemLayer>& layers = u.emblem_work.layers;
    if (int(layers.size()) >= max_layers) {
        ui::toast(ui::ToastInfo, "An emblem holds %d shapes: take one off to add another.",
                  max_layers);
        return;
    }
    EmblemLayer added;
    added.shape = uint8_t(clicked + 30 * page);
    added.across = 100;
    added.down = 100;
    added.width = 90;
    added.height = 90;
    set_rgb(added, 0xFFFFFF);
    // A new shape takes the selected one's colour, or white without one. The selected layer has to
    // be read before push_back, which may move the vector's contents.
    if (const EmblemLayer* l = selected_layer(u)) set_rgb(added, rgb_of(*l));
    layers.push_back(added);
    u.emblem_selected = int(layers.size()) - 1;
}

void layer_row(const EmblemLayer& layer, float x0, float y0, float x1, float y1)
{
    EmblemLayer icon = layer;
    icon.across = 100;
    icon.down = 100;
    icon.opacity = 255;
    // Scales the longer side to 170 of the 200 units and the other in proportion: 250 by 50
    // becomes 170 by 34. Turn, colour and flags stay as on the emblem, while full opacity keeps
    // faint layers readable.
    const int larger = std::max<int>({layer.width, layer.height, 1});
    icon.width = uint8_t(std::max(int(layer.width) * 170 / larger, 1));
    icon.height = uint8_t(std::max(int(layer.height) * 170 / larger, 1));
    const float mid = (y0 + y1) / 2;
    ui::draw_emblem_layer(ImGui::GetWindowDrawList(), icon, ui::classic_to_screen(x0 + 13, mid),
                          ui::classic_scaled_y(9), 1.0f);
    ui::classic_text(emblem_shape_name(layer.shape), row_text, 0, true, x0 + 30, y0, x1 - 4, y1,
                     12.0f);
}

void layer_list(UiState& u)
{
    std::vector<EmblemLayer>& layers = u.emblem_work.layers;
    const int count = int(layers.size());
    ui::classic_label(eng::format("ON THE EMBLEM  (%zu of %d)", layers.size(), max_layers), 686,
                      126, 884);
    // The list reads from the top layer down while the vector runs from the bottom up: with five
    // layers, index 4 is row 0. The same sum turns a clicked row back into an index.
    const int shown = u.emblem_selected >= 0 ? count - 1 - u.emblem_selected : -1;
    const int clicked = ui::classic_list(
        529, count, shown,
        [&](int r, float x0, float y0, float x1, float y1, bool, bool) {
            layer_row(layers[size_t(count - 1 - r)], x0, y0, x1, y1);
        },
        686, 148, 884, 354, 22);
    if (clicked >= 0 && clicked < count) u.emblem_selected = count - 1 - clicked;

    // Read after the list's click, so the buttons below act on the row just chosen. Their
    // conditions are repeated next to the button results, so the indices are in range whatever a
    // disabled button returns.
    const int s = selected_layer(u) ? u.emblem_selected : -1;
    const bool has = s >= 0;
    if (ui::classic_text_button(530, "Raise", has && s < count - 1, "Over the shape above it", 686,
                                360, 733.25f, 382) &&
        has && s < count - 1) {
        std::swap(layers[size_t(s)], layers[size_t(s + 1)]);
        u.emblem_selected = s + 1;
    }
    if (ui::classic_text_button(531, "Lower", has && s > 0, "Under the shape below it", 736.25f,
                                360, 783.5f, 382) &&
        has && s > 0) {
        std::swap(layers[size_t(s)], layers[size_t(s - 1)]);
        u.emblem_selected = s - 1;
    }
    const bool may_copy = has && count < max_layers;
    if (ui::classic_text_button(532, "Copy", may_copy, "Another of it, a little to the side",
                                786.5f, 360, 833.75f, 382) &&
        may_copy) {
        EmblemLayer copy = layers[size_t(s)];
        // Stops at 200, the edge of the canvas, so a copy of a shape in the far corner lies right
        // on top of it.
        copy.across = uint8_t(std::min(copy.across + 10, 200));
        copy.down = uint8_t(std::min(copy.down + 10, 200));
        // Goes in directly above its original, not at the top of the emblem.
        layers.insert(layers.begin() + s + 1, copy);
        u.emblem_selected = s + 1;
    }
    if (ui::classic_text_button(533, "Remove", has, "Take the shape off the emblem (Delete)",
                                836.75f, 360, 884, 382) &&
        has)
        remove_selected(u);
}

// [SECTION] Properties and colour

// A slider row of the properties: the selected layer's value, or the shown
// default without one.
bool property(int id, const char* label, bool lit, float top, float* value, const char* format,
              float low, float high)
{
    ui::classic_text(label, lit ? label_lit : grey, 0, true, 456, top, 516, top + 18, 12.0f);
    // The final test matters: callers write through the selected layer when this returns true, and
    // lit implies that there is one.
    return ui::classic_trackbar(id, value, format, lit, 518, top, 670, top + 18, low, high) && lit;
}

void properties(UiState& u)
{
    EmblemLayer* l = selected_layer(u);
    const bool has = l != nullptr;
    const std::string title =
        has ? eng::format("THE %s", eng::to_upper(emblem_shape_name(l->shape)).c_str())
            : std::string("NO SHAPE IN HAND");
    ui::classic_label(title, 456, 410, 884);

    // The sliders work on float copies, and a byte is written back only when its slider reports a
    // change. Without a layer the copies hold values just for show.
    float across = has ? l->across : 100, down = has ? l->down : 100;
    float width = has ? l->width : 100, height = has ? l->height : 100;
    float turn = has ? l->turn : 0;
    if (property(540, "Across", has, 432, &across, "%.0f", 0, 200)) l->across = uint8_t(whole(across, 0, 200));
    if (property(541, "Down", has, 454, &down, "%.0f", 0, 200)) l->down = uint8_t(whole(down, 0, 200));
    if (property(542, "Width", has, 476, &width, "%.0f", 2, 250)) l->width = uint8_t(whole(width, 2, 250));
    if (property(543, "Height", has, 498, &height, "%.0f", 2, 250)) l->height = uint8_t(whole(height, 2, 250));
    // A value that rounds up to 360 is stored as 0, so the turn stays below 360.
    if (property(544, "Turn", has, 520, &turn, "%.0f deg", 0, 359))
        l->turn = uint16_t(whole(turn, 0, 360) % 360);

    bool outline = has && (l->flags & emblem_flag_outline);
    bool mirrored = has && (l->flags & emblem_flag_mirrored);
    if (ui::classic_checkbox(545, "Outline only", outline, has, "Its edge alone, not filled in",
                             456, 544) &&
        has)
        l->flags = uint8_t((l->flags & ~emblem_flag_outline) | (outline ? emblem_flag_outline : 0));
    if (ui::classic_checkbox(546, "Mirrored", mirrored, has, "Flipped left to right", 566, 544) &&
        has)
        l->flags = uint8_t((l->flags & ~emblem_flag_mirrored) | (mirrored ? emblem_flag_mirrored : 0));

    // The weight can be set where a line is drawn: on outlined shapes, on the snowflake and on the
    // pictures, even without the outline flag.
    const bool lined = has && ((l->flags & emblem_flag_outline) || l->shape == snowflake ||
                               (l->shape >= pictures_first && l->shape < emblem_shape_count));
    float weight = has ? float(emblem_outline_weight(l->flags)) : 0;
    if (property(547, "Weight", lined, 566, &weight, "%.0f", 0, 7))
        l->flags = uint8_t((l->flags & ~0x0e) | (whole(weight, 0, 7) << 1));
    float opacity = has ? l->opacity : 255;
    // Starts at 16, so the slider cannot make a shape vanish while it still counts towards the
    // limit.
    if (property(548, "Opacity", has, 588, &opacity, "%.0f", 16, 255))
        l->opacity = uint8_t(whole(opacity, 16, 255));
}

void swatch_cells(UiState& u)
{
    EmblemLayer* l = selected_layer(u);
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (int i = 0; i < 16; ++i) {
        // Two rows of eight: swatch 10 is column 2 of the second row, at 736, 454.
        const float x = 686.0f + 25.0f * float(i % 8), y = 432.0f + 22.0f * float(i / 8);
        bool hovered = false;
        if (!l) ImGui::BeginDisabled();
        const bool clicked = ui::classic_hit_button("##swatch", 560 + i, &hovered, nullptr, x, y,
                                                    x + 21, y + 18);
        if (!l) ImGui::EndDisabled();
        const ImVec2 a = ui::classic_to_screen(x, y), b = ui::classic_to_screen(x + 21, y + 18);
        list->AddRectFilled(a, b, packed(swatches[i], l ? 255 : 90));
        const bool same = l && rgb_of(*l) == swatches[i];
        const uint32_t frame = same ? 0xffffffff : (hovered && l) ? swatch_accent : 0xff000000;
        list->AddRect(a, b, frame, 0.0f, 0, same ? 2.0f : 1.0f);
        if (clicked && l) {
            set_rgb(*l, swatches[i]);
            ui::play_click();
        }
    }
}

void colour_controls(UiState& u)
{
    EmblemLayer* l = selected_layer(u);
    const uint32_t current = l ? rgb_of(*l) : 0xFFFFFF;
    const ImGuiStyle& style = ImGui::GetStyle();
    // The picker's width is in pixels because part of it comes from ImGui's style. It is divided
    // by the scale to find where the sample and code field begin: 136 pixels at scale 1 puts x0 at
    // 832.
    const float picker_px =
        ui::classic_scaled_x(112) + ImGui::GetFrameHeight() + style.ItemInnerSpacing.x;
    const float scale_x = std::max(ui::classic_scale().x, 0.0001f);
    const float x0 = 686.0f + picker_px / scale_x + 10.0f;

    float colour[3] = {float(current >> 16 & 0xff) / 255.0f, float(current >> 8 & 0xff) / 255.0f,
                       float(current & 0xff) / 255.0f};
    ImGui::SetCursorScreenPos(ui::classic_to_screen(686, 482));
    ImGui::SetNextItemWidth(picker_px);
    if (!l) ImGui::BeginDisabled();
    const ImGuiColorEditFlags flags = ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_PickerHueBar |
                                      ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel |
                                      ImGuiColorEditFlags_NoTooltip |
                                      ImGuiColorEditFlags_NoSidePreview |
                                      ImGuiColorEditFlags_NoDragDrop;
    const bool picked = ImGui::ColorEdit3("##picker", colour, flags);
    if (!l) ImGui::EndDisabled();
    if (picked && l) {
        l->red = uint8_t(whole(colour[0] * 255.0, 0, 255));
        l->green = uint8_t(whole(colour[1] * 255.0, 0, 255));
        l->blue = uint8_t(whole(colour[2] * 255.0, 0, 255));
    }

    // Read again after the picker, so the sample and the code show a colour picked in this very
    // frame.
    const uint32_t now_rgb = l ? rgb_of(*l) : 0xFFFFFF;
    ui::classic_fill(packed(now_rgb, 255), x0, 482, 884, 522);
    ui::classic_frame(ImGui::GetWindowDrawList(), 0xff000000, x0, 482, 884, 522);

    // emblem_code_rgb is the colour the text stands for. The text is rewritten only when the
    // layer's colour has moved away from it, or when it is empty, so a half-typed code is left
    // alone.
    if (now_rgb != u.emblem_code_rgb || u.emblem_code_text.empty()) {
        // Room for the #, six digits and the closing zero.
        char code[8];
        std::snprintf(code, sizeof code, "#%06X", unsigned(now_rgb));
        u.emblem_code_text = code;
        u.emblem_code_rgb = now_rgb;
    }
    ui::classic_text("Colour code", label_lit, 0, true, x0, 530, 884, 546, 11.0f);
    ui::classic_edit(549, u.emblem_code_text, 7, "#RRGGBB", false, l != nullptr, x0, 548, 884, 567,
                     0xff1c2020, row_text);
    uint32_t typed = 0;
    // Something like ff80 does not parse, so the layer keeps its colour while the code is being
    // typed.
    if (l && parse_colour_code(u.emblem_code_text, typed) && typed != now_rgb) {
        set_rgb(*l, typed);
        // Marks the text as matching the new colour; otherwise the next frame would rewrite what
        // was typed, such as lower-case digits, in the standard form.
        u.emblem_code_rgb = typed;
    }
}

// [SECTION] The modal

void close_maker(UiState& u)
{
    // Leaves the working mark and the history as they are; stopping the drag keeps it from
    // carrying over to the next time the maker opens.
    u.emblem_open = false;
    u.emblem_drag = 0;
}

} // namespace

void emblem_modal(App& app)
{
    UiState& u = *app.ui;
    if (!u.emblem_open || !ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    if (!ui::begin_classic_modal("Emblem", "EMBLEM MAKER", &u.emblem_open, 122, 92, 902, 676)) {
        close_maker(u);
        return;
    }
    if (!u.emblem_open) { // the close box or Escape: as Cancel
        close_maker(u);
        ui::end_classic_modal();
        return;
    }
    // The layers before this frame's input. The tools below edit the working mark directly, and
    // comparing with this copy at the end is how a change is noticed for undo.
    const std::vector<EmblemLayer> start = u.emblem_work.layers;
    u.emblem_selected = std::clamp(u.emblem_selected, -1, int(start.size()) - 1);
    // Set when undo or redo moved the layers, so that the difference from the start is not
    // recorded as a new change.
    bool history = keys(u);

    ui::classic_label("EMBLEM", 140, 126, 440);
    const Canvas canvas = draw_canvas(u);
    canvas_input(u, canvas);
    ui::classic_text("Drag a shape to move it, a corner to size it, the ring to turn it.", grey, 0,
                     false, 140, 452, 440, 467, 10.0f);
    ui::classic_text("Arrows nudge it, Delete takes it off, Ctrl+Z undoes.", grey, 0, false, 140,
                     465, 440, 480, 10.0f);

    ui::classic_text("As it is worn", label_lit, 0, true, 140, 510, 222, 528, 12.0f);
    // Squares of 64, 32 and 16 units, all centred on the same height of 522.
    const float previews[3][4] = {{234, 490, 298, 554}, {314, 506, 346, 538}, {362, 514, 378, 530}};
    for (const auto& p : previews) {
        ui::classic_panel(p[0] - 2, p[1] - 2, p[2] + 2, p[3] + 2);
        draw_emblem(app, u.emblem_work, p[0], p[1], p[2], p[3]);
    }

    palette(u);
    layer_list(u);
    properties(u);
    swatch_cells(u);
    colour_controls(u);

    std::vector<EmblemLayer>& layers = u.emblem_work.layers;
    if (ui::classic_text_button(534, "Start over", !layers.empty(), "Take every shape off", 140,
                                634, 232, 658) &&
        !layers.empty()) {
        layers.clear();
        u.emblem_selected = -1;
    }
    if (ui::classic_text_button(535, "Surprise me", true, "An emblem to start from", 238, 634,
                                334, 658)) {
        const uint32_t seed = frame_seed(app.frame_time) ^ uint32_t(layers.size() * 7919u);
        // Replaces the whole emblem; the comparison below records it like other edits, so Undo
        // brings the former shapes back.
        layers = random_starter_emblem(seed).layers;
        u.emblem_selected = int(layers.size()) - 1;
    }
    const bool may_undo = !u.emblem_undo.empty(), may_redo = !u.emblem_redo.empty();
    // In this button and the next the history call stands before the ||, because after it a true
    // history would skip the call.
    if (ui::classic_text_button(536, "Undo", may_undo, "Take the last change back (Ctrl+Z)", 340,
                                634, 412, 658) &&
        may_undo)
        history = emblem_undo(u) || history;
    if (ui::classic_text_button(537, "Redo", may_redo, "Put it back again (Ctrl+Y)", 418, 634, 490,
                                658) &&
        may_redo)
        history = emblem_redo(u) || history;
    if (layers.empty())
        ui::classic_text("With no shapes, the clan wears its Corvane mark.", grey, 0, false, 500,
                         634, 712, 658, 11.0f);

    // Recording a step that came from undo or redo would clear the redo stack that undo has just
    // filled.
    if (layers != start && !history) record_emblem_change(u, start);
    // Comes after the recording, so the frame in which a drag ends still belongs to its step. With
    // the button up the flag is cleared each frame, which makes every arrow nudge a step of its
    // own.
    if (!ImGui::IsMouseDown(0)) u.emblem_recorded = false;
    // Undo, redo and a new emblem can leave fewer layers than the selection points at; with none
    // left this gives -1.
    u.emblem_selected = std::clamp(u.emblem_selected, -1, int(layers.size()) - 1);

    if (ui::classic_kit_button(538, "confirm_1", true, nullptr, 3, 732, 626, 805, 667)) {
        // Runs before the mark is handed on, so the clan and the founding form both get the
        // normalised layers.
        u.emblem_work.normalise();
        if (u.emblem_for_clan)
            app.session.clan_mark(u.emblem_work);
        else
            u.found_mark.layers = u.emblem_work.layers;
        close_maker(u);
        ui::close_current_modal();
    } else if (ui::classic_kit_button(539, "cancel_1", true, nullptr, 3, 815, 626, 888, 667)) {
        close_maker(u);
        ui::close_current_modal();
    }
    ui::end_classic_modal();
}

} // namespace tln
