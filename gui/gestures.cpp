// Gesture widgets: pull to refresh, swipe rows, long presses and the
// zoom-and-pan canvas.
//
// Index
//   [SECTION] Shared
//   [SECTION] Pull to refresh
//   [SECTION] Swipe rows
//   [SECTION] Long press
//   [SECTION] Zoom and pan canvas
//
// Per-widget memory sits in the window's state map under the widget's id
// XOR a tag, so it goes with the window; a swipe row draws its content into
// channel 1 of its own splitter so the revealed colour can go under it in
// channel 0 once the row's height is known.
#include "gui/gestures.h"

#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "gui/draw/icons/icons.h"
#include "gui/motion.h"

namespace TlnGui {

// [SECTION] Shared
namespace {

constexpr ImGuiID tag_height = 0x48474854; // HGHT
constexpr ImGuiID tag_state = 0x53544154;  // STAT
constexpr ImGuiID tag_offset = 0x4F464653; // OFFS
constexpr ImGuiID tag_previous = 0x50524556; // PREV
constexpr ImGuiID tag_row_height = 0x524F5748; // ROWH
constexpr ImGuiID tag_long = 0x4C4F4E47;   // LONG
constexpr int max_open = 8;
constexpr float pi = 3.14159265358979f;

bool finite(float v)
{
    return std::isfinite(v);
}

ImGuiStorage* storage()
{
    return ImGui::GetStateStorage();
}

float drag_limit()
{
    return 2.0f * ImGui::GetIO().MouseDragThreshold;
}

void arc(ImDrawList* list, ImVec2 centre, float radius, float from, float length, ImU32 colour)
{
    list->PathArcTo(centre, radius, from, from + length, 24);
    list->PathStroke(colour, ImDrawFlags_None, 2.5f);
}

} // namespace

ImVec2 GetWindowOverscroll()
{
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g || !g->CurrentWindow) return ImVec2(0.0f, 0.0f);
    return g->CurrentWindow->OverscrollOffset;
}

// [SECTION] Pull to refresh

bool PullToRefresh(const char* str_id, bool* refreshing, float threshold)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID id = ImGui::GetID(str_id ? str_id : "");
    if (!(threshold > 0.0f) || !finite(threshold)) threshold = std::floor(4.0f * ImGui::GetFontSize());
    bool local = false;
    bool* busy = refreshing ? refreshing : &local;

    const float overscroll = window->OverscrollOffset.y;
    const float pull = -overscroll;
    const bool down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    ImGuiStorage* map = storage();
    // Arms once the pull reaches the threshold with the button down, and remembers it. While held
    // it disarms only under half the threshold: at 64 px it arms at 64, survives 40 and drops at
    // 31. On release an armed pull counts whatever is left of it, since the overscroll may already
    // be springing back.
    bool armed = ((pull >= threshold && down) || map->GetBool(id)) && (pull >= 0.5f * threshold || !down);
    bool triggered = false;
    if (!down && armed) {
        *busy = true;
        triggered = true;
        armed = false;
    }
    map->SetBool(id, armed);

    ImDrawList* list = window->DrawList;
    const float radius = std::floor(0.6f * ImGui::GetFontSize());
    const float middle = window->Pos.x + 0.5f * window->Size.x;
    if (overscroll < -1.0f) {
        const float f = ImClamp(pull / threshold, 0.0f, 1.0f);
        const ImVec2 centre(middle, window->DC.CursorPos.y + 0.5f * overscroll);
        const ImU32 colour = armed ? ImGui::GetColorU32(ImGuiCol_CheckMark)
                                   : ImGui::GetColorU32(ImGuiCol_TextDisabled, f);
        // The arc turns and grows with the pull: at half the threshold it starts at angle 0 and
        // spans 162 degrees, at the full threshold it starts at the top and spans 324.
        arc(list, centre, radius, (1.0f - f) * pi - 0.5f * pi, 1.8f * pi * f, colour);
        MarkAnimating();
    }

    const float full = std::floor(0.75f * threshold);
    const float target = *busy ? full : 0.0f;
    const ImGuiID tween = id ^ tag_row_height;
    const float previous = map->GetFloat(id ^ tag_previous, 0.0f);
    const float duration = MotionDuration(false, 0.2f);
    float height;
    // A change of the busy flag restarts the tween from the old target. Storing the new one makes
    // this branch run once per change; the frames after it keep asking for the same target.
    if (target != previous) {
        ResetTween(tween);
        height = TweenFloatFromTo(tween, EasingCubicOut, target, previous, duration);
        map->SetFloat(id ^ tag_previous, target);
    } else {
        height = TweenFloatFromTo(tween, EasingCubicOut, target, target, duration);
    }
    if (height > 0.5f) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(ImMax(1.0f, ImGui::GetContentRegionAvail().x), height));
        const ImVec2 centre(middle, at.y + 0.5f * height);
        const float start = 2.0f * pi * LoopPhase(false, 0.8f, 0.0f);
        arc(list, centre, radius, start, 4.3982296f, ImGui::GetColorU32(ImGuiCol_Text, ImClamp(height / full, 0.0f, 1.0f)));
    }
    return triggered;
}

// [SECTION] Swipe rows
namespace {

enum SwipeState { Idle = 0, Candidate = 1, Swiping = 2 };

// What the begin works out and the end needs. The actions are copied, but their labels are still
// the caller's pointers, so the text has to live until EndSwipeRow.
struct Row {
    ImGuiID id;
    ImVec2 pos;
    float width;
    float offset;
    int first_vertex;
    ImDrawList* list;
    SwipeAction left, right;
    bool has_left, has_right;
    int result;
};

// depth counts the begins past the eighth too, so that the end of each can tell it has no slot
// here. The splitters stay between frames, so their buffers are reused.
struct Rows {
    Row open[max_open];
    ImDrawListSplitter splitters[max_open];
    int depth = 0;
};

Rows rows;

ImU32 action_colour(const SwipeAction& a, ImU32 fallback)
{
    return a.colour ? a.colour : fallback;
}

// The action's icon and label on the revealed side, when there is room.
void draw_action(ImDrawList* list, const SwipeAction& a, bool left_side, const ImVec2& min, const ImVec2& max,
                 float revealed)
{
    const float font = ImGui::GetFontSize();
    const ImVec2 label = ImGui::CalcTextSize(a.label);
    const float icon = a.icon >= 0 ? font + 6.0f : 0.0f;
    if (!(revealed > 16.0f + label.x + icon)) return;
    const float y = 0.5f * (min.y + max.y);
    const float x = left_side ? min.x + 12.0f : max.x - 12.0f - label.x - icon;
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    if (a.icon >= 0) AddIcon(list, a.icon, ImVec2(x + 0.5f * font, y), white, font, 0.0f);
    list->AddText(ImVec2(x + icon, y - 0.5f * label.y), white, a.label);
}

} // namespace

// Runs the whole gesture on the mouse state before the content is drawn: a press in the row makes
// it a candidate, sideways movement makes it a swipe, and the release settles the result that
// EndSwipeRow hands back. State and offset pass to the next frame through the window's map.
void BeginSwipeRow(const char* str_id, const SwipeAction* left, const SwipeAction* right)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID id = ImGui::GetID(str_id ? str_id : "");
    ImGuiStorage* map = storage();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float width = ImMax(ImGui::GetContentRegionAvail().x, 1.0f);
    // The content is not measured until the row ends, so the hit box uses the height of the frame
    // before, and a plain frame height the first time.
    const float height = map->GetFloat(id ^ tag_height, ImGui::GetFrameHeight());
    // Pushed before the depth check, as EndSwipeRow pops it for rows without a slot as well.
    ImGui::PushClipRect(ImVec2(pos.x, -FLT_MAX), ImVec2(pos.x + width, FLT_MAX), true);
    const int at = rows.depth++;
    if (at >= max_open) return;

    const bool has_left = left && left->label;
    const bool has_right = right && right->label;
    const ImGuiIO& io = ImGui::GetIO();
    int state = map->GetInt(id ^ tag_state, Idle);
    float offset = map->GetFloat(id ^ tag_offset, 0.0f);
    if (!finite(offset)) offset = 0.0f;
    int result = 0;

    const ImRect rect(pos, ImVec2(pos.x + width, pos.y + height));
    // A press on a widget inside the row counts too, hence the flag that lets the window be
    // hovered while an item is active.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && rect.Contains(io.MousePos) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        state = Candidate;
    const bool held = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    const float dx = io.MousePos.x - io.MouseClickedPos[0].x;
    const float dy = io.MousePos.y - io.MouseClickedPos[0].y;
    if (state == Candidate) {
        if (!held) {
            // With a drag threshold of 6 px the limit is 12: a move of 20 across and 10 down
            // becomes a swipe, while 20 across and 18 down misses the 1.2 ratio and goes back to
            // idle, leaving it to vertical scrolling.
            state = Idle;
        } else if (std::fabs(dx) > drag_limit() && std::fabs(dx) > 1.2f * std::fabs(dy)) {
            state = Swiping;
            // Lets go of a button or other item pressed inside the row, which would otherwise be
            // clicked when the swipe ends over it.
            ImGui::ClearActiveID();
        } else if (std::fabs(dy) > drag_limit()) {
            state = Idle;
        }
    }
    if (state == Swiping) {
        if (held) {
            offset = dx;
            if ((offset > 0.0f && !has_left) || (offset < 0.0f && !has_right)) offset *= 0.2f;
            offset = finite(offset) ? ImClamp(offset, -width, width) : 0.0f;
            MarkAnimating();
        } else {
            // The offset is still that of the last held frame. On a 300 px row it has to pass 120
            // px; the result exists in this frame only, and the row starts sliding back in the
            // same call.
            if (offset > 0.4f * width && has_left) result = 1;
            if (offset < -0.4f * width && has_right) result = 2;
            state = Idle;
        }
    }
    if (state != Swiping && offset != 0.0f) {
        // Leaves a thousandth of the offset after 0.3 s whatever the frame rate; a 0.03 s step
        // about halves it. The half-pixel cut below ends the slide, which the power alone would
        // drag out.
        offset = IsMotionOff() ? 0.0f : offset * std::pow(0.001f, GetMotionDeltaTime() / 0.3f);
        if (std::fabs(offset) < 0.5f) offset = 0.0f;
        MarkAnimating();
    }
    map->SetInt(id ^ tag_state, state);
    map->SetFloat(id ^ tag_offset, offset);

    Row& row = rows.open[at];
    row.id = id;
    row.pos = pos;
    row.width = width;
    row.offset = offset;
    row.list = window->DrawList;
    row.left = has_left ? *left : SwipeAction{};
    row.right = has_right ? *right : SwipeAction{};
    row.has_left = has_left;
    row.has_right = has_right;
    row.result = result;
    rows.splitters[at].Split(row.list, 2);
    rows.splitters[at].SetCurrentChannel(row.list, 1);
    // The splitter parts commands and indices but not vertices, so every vertex from here on
    // belongs to the row's content.
    row.first_vertex = row.list->VtxBuffer.Size;
    ImGui::BeginGroup();
}

int EndSwipeRow()
{
    if (rows.depth <= 0) return 0;
    const int at = --rows.depth;
    if (at >= max_open) {
        ImGui::PopClipRect();
        return 0;
    }
    Row& row = rows.open[at];
    ImGui::EndGroup();
    const float height = ImGui::GetItemRectSize().y;
    ImGui::GetStateStorage()->SetFloat(row.id ^ tag_height, height);
    ImDrawList* list = row.list;
    const float shift = std::floor(row.offset + 0.5f);
    // Shifts the drawn vertices only; the widgets' hit boxes stay where they were laid out. The
    // coloured side is added after this loop, or it would be shifted too.
    if (shift != 0.0f)
        for (int i = row.first_vertex; i < list->VtxBuffer.Size; ++i) list->VtxBuffer[i].pos.x += shift;
    rows.splitters[at].SetCurrentChannel(list, 0);
    const ImVec2 min = row.pos, max(row.pos.x + row.width, row.pos.y + height);
    if (shift > 0.0f && row.has_left) {
        list->AddRectFilled(min, ImVec2(min.x + shift, max.y), action_colour(row.left, IM_COL32(0x38, 0x96, 0x5A, 255)));
        draw_action(list, row.left, true, min, max, shift);
    } else if (shift < 0.0f && row.has_right) {
        list->AddRectFilled(ImVec2(max.x + shift, min.y), max, action_colour(row.right, IM_COL32(0xCD, 0x3C, 0x3C, 255)));
        draw_action(list, row.right, false, min, max, -shift);
    }
    rows.splitters[at].Merge(list);
    ImGui::PopClipRect();
    return row.result;
}

// [SECTION] Long press

bool IsItemLongPressed(float seconds)
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID fired = g.LastItemData.ID ^ tag_long;
    ImGuiStorage* map = storage();
    if (!ImGui::IsItemActive() || !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        map->SetBool(fired, false);
        return false;
    }
    if (map->GetBool(fired)) return false;
    const float limit = drag_limit();
    // The greatest distance since the press is tested, so moving away and back does not count as
    // holding still. Both sides are squared.
    if (g.IO.MouseDragMaxDistanceSqr[0] > limit * limit) return false;
    if (g.IO.MouseDownDuration[0] >= seconds) {
        map->SetBool(fired, true);
        // The item stops being active, so the release does not click it, and the next call clears
        // the fired flag for the next press.
        ImGui::ClearActiveID();
        return true;
    }
    MarkAnimating();
    return false;
}

bool BeginPopupContextLongPress(const char* str_id)
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID id = str_id ? ImGui::GetID(str_id) : g.LastItemData.ID;
    // Opens the very id that BeginPopupContextItem looks for below: the one made from str_id, or
    // else the item's own.
    if (id != 0 && IsItemLongPressed(0.5f)) ImGui::OpenPopupEx(id, ImGuiPopupFlags_None);
    // The library's flags 0 would be the left button, which every press
    // releases; the right button is the context click.
    return ImGui::BeginPopupContextItem(str_id, ImGuiPopupFlags_MouseButtonRight);
}

// [SECTION] Zoom and pan canvas
namespace {

struct OpenCanvas {
    ImVec2 cursor;      // after the canvas's button
    ImVec2 bottom_left; // of its rectangle
};

struct Inertia {
    ImGuiID id;
    ImVec2 velocity;
};

struct Canvases {
    OpenCanvas open[max_open];
    int depth = 0;
    ImGuiContext* context = nullptr;
    std::vector<Inertia> inertia;
    float zoom_factor = 1.0f;
    ImVec2 zoom_pivot{0.0f, 0.0f};
    bool zoom_pending = false;
};

Canvases canvases;

Inertia& inertia_of(ImGuiID id)
{
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (canvases.context != g) {
        canvases.inertia.clear();
        canvases.context = g;
    }
    for (Inertia& i : canvases.inertia)
        if (i.id == id) return i;
    // Callers must not hold the returned reference across another call, since a new id can move
    // the vector's storage.
    canvases.inertia.push_back(Inertia{id, ImVec2(0.0f, 0.0f)});
    return canvases.inertia.back();
}

float canvas_side(float asked, float room)
{
    if (asked > 0.0f && finite(asked)) return asked;
    return room > 50.0f ? room : 50.0f;
}

// Zooms about a screen point so that the canvas point under it stays.
void zoom_about(CanvasState& s, ImVec2 point, float zoom)
{
    // The canvas point under the pointer is pan + d / zoom, and pan takes up the difference. With
    // d = 200 and pan 0, going from zoom 1 to 2 sets pan to 100, and 100 + 200 / 2 is still 200.
    // It needs origin to be this frame's.
    const ImVec2 d(point.x - s.origin.x, point.y - s.origin.y);
    s.pan.x += d.x / s.zoom - d.x / zoom;
    s.pan.y += d.y / s.zoom - d.y / zoom;
    s.zoom = zoom;
}

void grid(ImDrawList* list, const ImRect& r, const CanvasState& s)
{
    // Lines are 32 canvas units apart, widened fourfold while closer than 12 px: at zoom 0.25 the
    // 8 px step becomes 32.
    float step = 32.0f * s.zoom;
    if (!(step > 0.0f) || !finite(step)) return;
    while (step < 12.0f) step *= 4.0f;
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Border, 0.6f);
    float first_x = std::fmod(-s.pan.x * s.zoom, step);
    float first_y = std::fmod(-s.pan.y * s.zoom, step);
    if (!finite(first_x) || !finite(first_y)) return;
    if (first_x < 0.0f) first_x += step;
    if (first_y < 0.0f) first_y += step;
    // AddLine itself moves its ends by half a pixel, onto the pixel's middle.
    for (float x = r.Min.x + first_x; x < r.Max.x; x += step) {
        const float px = std::floor(x);
        list->AddLine(ImVec2(px, r.Min.y), ImVec2(px, r.Max.y), colour, 1.0f);
    }
    for (float y = r.Min.y + first_y; y < r.Max.y; y += step) {
        const float py = std::floor(y);
        list->AddLine(ImVec2(r.Min.x, py), ImVec2(r.Max.x, py), colour, 1.0f);
    }
}

} // namespace

bool BeginZoomPanCanvas(const char* str_id, CanvasState* state, bool show_grid, ImVec2 size, ImVec2 zoom_min,
                        ImVec2 zoom_max)
{
    static CanvasState spare;
    CanvasState& s = state ? *state : spare;
    const ImVec2 room = ImGui::GetContentRegionAvail();
    size = ImVec2(canvas_side(size.x, room.x), canvas_side(size.y, room.y));
    // A lower limit that is not positive would let zoom reach 0, which the pan and zoom steps
    // divide by.
    const float lo = zoom_min.x > 0.0f && finite(zoom_min.x) ? zoom_min.x : 1e-3f;
    const float hi = zoom_max.x >= lo && finite(zoom_max.x) ? zoom_max.x : ImMax(lo, 1e3f);
    if (!(s.zoom > 0.0f) || !finite(s.zoom)) s.zoom = 1.0f;
    s.zoom = ImClamp(s.zoom, lo, hi);
    if (!finite(s.pan.x)) s.pan.x = 0.0f;
    if (!finite(s.pan.y)) s.pan.y = 0.0f;

    ImGui::PushID(str_id ? str_id : "");
    ImGui::InvisibleButton("##canvas", size,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle | ImGuiButtonFlags_AllowOverlap);
    const ImGuiID id = ImGui::GetItemID();
    const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const bool visible = ImGui::IsItemVisible();
    s.origin = rect.Min;
    const ImGuiIO& io = ImGui::GetIO();
    const float dt = io.DeltaTime > 0.0f ? io.DeltaTime : 1.0f / 60.0f;

    Inertia& in = inertia_of(id);
    if (ImGui::IsItemActive()) {
        const ImVec2 delta = io.MouseDelta;
        if (delta.x != 0.0f || delta.y != 0.0f) {
            s.pan.x -= delta.x / s.zoom;
            s.pan.y -= delta.y / s.zoom;
            // Blends the velocity, in canvas units per second, over about 0.05 s, so one jerky
            // frame does not set the speed of the coasting; a frame of 1/60 s takes 28 percent of
            // the new value.
            const float k = 1.0f - std::exp(-dt / 0.05f);
            in.velocity.x += (-delta.x / dt / s.zoom - in.velocity.x) * k;
            in.velocity.y += (-delta.y / dt / s.zoom - in.velocity.y) * k;
        } else {
            // A pointer held still before the release leaves nothing to coast on.
            in.velocity = ImVec2(0.0f, 0.0f);
        }
    } else if (in.velocity.x != 0.0f || in.velocity.y != 0.0f) {
        s.pan.x += in.velocity.x * dt;
        s.pan.y += in.velocity.y * dt;
        const float keep = std::exp(-dt * GetMotionSettings()->scroll_deceleration);
        in.velocity.x *= keep;
        in.velocity.y *= keep;
        const float v2 = in.velocity.x * in.velocity.x + in.velocity.y * in.velocity.y;
        // Written as a negated comparison so that a NaN speed stops the coasting as well.
        if (IsMotionOff() || !(v2 >= 1.0f)) in.velocity = ImVec2(0.0f, 0.0f);
        MarkAnimating();
    }

    if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) {
        // Claims the wheel for the canvas, so the window around it does not scroll at the same
        // time.
        ImGui::SetItemKeyOwner(ImGuiKey_MouseWheelY);
        const float zoom = ImClamp(s.zoom * std::pow(1.15f, io.MouseWheel), lo, hi);
        if (finite(zoom)) zoom_about(s, io.MousePos, zoom);
    }
    if (canvases.zoom_pending && rect.Contains(canvases.zoom_pivot)) {
        const float zoom = ImClamp(s.zoom * canvases.zoom_factor, lo, hi);
        if (finite(zoom)) zoom_about(s, canvases.zoom_pivot, zoom);
        canvases.zoom_factor = 1.0f;
        canvases.zoom_pending = false;
    }

    ImDrawList* list = ImGui::GetWindowDrawList();
    ImGui::PushClipRect(rect.Min, rect.Max, true);
    list->AddRectFilled(rect.Min, rect.Max, ImGui::GetColorU32(ImGuiCol_FrameBg));
    if (show_grid) grid(list, rect, s);

    const int at = canvases.depth++;
    if (at < max_open) canvases.open[at] = OpenCanvas{ImGui::GetCursorScreenPos(), ImVec2(rect.Min.x, rect.Max.y)};
    return visible;
}

void EndZoomPanCanvas()
{
    if (canvases.depth <= 0) return;
    const int at = --canvases.depth;
    ImGui::PopClipRect();
    if (at < max_open) {
        const OpenCanvas& c = canvases.open[at];
        const ImVec2 now = ImGui::GetCursorScreenPos();
        // If the content moved the cursor, layout goes on from the canvas's bottom left, whatever
        // was placed inside. The empty item is needed because the library wants an item submitted
        // after a cursor move before it extends the window.
        if (now.x != c.cursor.x || now.y != c.cursor.y) {
            ImGui::SetCursorScreenPos(c.bottom_left);
            ImGui::Dummy(ImVec2(0.0f, 0.0f));
        }
    }
    ImGui::PopID();
}

void RequestCanvasZoom(float factor, ImVec2 pivot)
{
    if (!(factor > 0.0f) || !finite(factor)) return;
    // Requests before the next drawing multiply, 2 and then 1.5 making 3, but only the last pivot
    // is kept.
    canvases.zoom_factor *= factor;
    canvases.zoom_pivot = pivot;
    canvases.zoom_pending = true;
}

} // namespace TlnGui
