// Notifications: posting, ageing and the stacked windows.
//
// Each entry's fade and stack position are motion-engine slots under keys
// derived from its id, so the windows need no state of their own; the
// slots go with the entry.
#include "gui/notifications.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/motion.h"

namespace TlnGui {
namespace {

// Sizes both the entry array and the list of drawn windows, and is the ceiling SetMaxNotifications
// clamps to, so one frame's windows fit in Drawn.
constexpr int max_entries = 64;

// Entries stand in posting order, oldest at index 0; closing, eviction and stacking rely on that
// order. `limit` counts live entries, so `count` may exceed it while older ones fade out.
// `last_frame` is the GUI frame last rendered.
struct State {
    Notification entries[max_entries];
    int count = 0;
    int limit = 8;
    int next_id = 1;
    int corner = 0;
    int last_frame = -1;
};

// Process-wide and without a lock, like the motion engine the entries lean on, so posting and
// rendering belong on the GUI thread.
State state;

// The windows drawn this frame, newest first. They go above every other
// window, a modal too, only once the frame ends: a click on a window's empty
// space brings that window to the front as the frame ends, after the
// notifications were drawn. Their order only, never the focus: a modal
// keeps the keyboard.
struct Drawn {
    ImGuiContext* context = nullptr;
    int frame = -1;
    int count = 0;
    ImGuiID windows[max_entries] = {};
};

Drawn drawn;

// Runs as the EndFramePost hook. The context and frame must both match, because
// RenderNotifications returns early when there is nothing to draw and then leaves the list of an
// earlier frame behind.
void raise_drawn(ImGuiContext* context, ImGuiContextHook*)
{
    if (drawn.context != context || drawn.frame != context->FrameCount) return;
    // Oldest first, so that the newest ends in front.
    for (int i = drawn.count; i-- > 0;)
        if (ImGuiWindow* window = ImGui::FindWindowByID(drawn.windows[i]))
            ImGui::BringWindowToDisplayFront(window);
}

// True for the modal's fading dim and for the draw lists of closing windows' copies, the two kinds
// that lift_over_fades moves notifications above.
bool is_fade(const ImGuiContext& g, const ImDrawList* list)
{
    if (list == g.MotionDimDrawList) return true;
    for (const ImGuiWindowSnapshot& snap : g.ClosingWindowSnapshots)
        for (const ImDrawList* copy : snap.DrawLists)
            if (copy == list) return true;
    return false;
}

// Matches by draw list, looking the windows up by id again, so a window that no longer exists is
// skipped.
bool is_drawn(const ImDrawList* list)
{
    for (int i = 0; i < drawn.count; ++i)
        if (const ImGuiWindow* window = ImGui::FindWindowByID(drawn.windows[i]))
            if (window->DrawList == list) return true;
    return false;
}

// The library adds a closed window's fading copy and its modal's fading dim
// after every window of the frame, so for their 0.15 s they would cover the
// notifications that stood above that modal. The frame's lists are put back
// in order with the notifications right after the last fade, in their own
// order; the rest keep theirs.
void lift_over_fades(ImGuiContext* context, ImGuiContextHook*)
{
    ImGuiContext& g = *context;
    if (drawn.context != context || drawn.frame != g.FrameCount || drawn.count == 0) return;
    // The lists of the main viewport are the ones reordered, at the RenderPost hook, once the
    // frame's draw data has been built.
    if (g.Viewports.Size == 0) return;
    ImVector<ImDrawList*>& lists = g.Viewports[0]->DrawDataP.CmdLists;
    int last_fade = -1;
    for (int i = 0; i < lists.Size; ++i)
        if (is_fade(g, lists[i])) last_fade = i;
    if (last_fade < 0) return;
    ImDrawList* mine[max_entries];
    int mine_count = 0;
    // With no notification under the last fade the order is already right, and the frame's lists
    // stay untouched.
    bool below = false;
    for (int i = 0; i < last_fade; ++i)
        if (is_drawn(lists[i])) below = true;
    if (!below) return;
    // A copy is needed because the loops at the end write into `lists` itself. Each list goes
    // either to `mine` or to `others`, so the rewrite fills exactly the old number of places.
    ImVector<ImDrawList*> others;
    others.reserve(lists.Size);
    for (ImDrawList* list : lists) {
        if (is_drawn(list) && mine_count < max_entries)
            mine[mine_count++] = list;
        else
            others.push_back(list);
    }
    // Where the last fade now stands among the others.
    int insert_at = 0;
    // Taking the notifications out shifts the fades down, so the place is searched anew. For lists
    // A, N, M, dim, copy with N a notification, `others` is A, M, dim, copy, `insert_at` is 4 and
    // the result is A, M, dim, copy, N.
    for (int i = 0; i < others.Size; ++i)
        if (is_fade(g, others[i])) insert_at = i + 1;
    int out = 0;
    for (int i = 0; i < insert_at; ++i) lists[out++] = others[i];
    for (int i = 0; i < mine_count; ++i) lists[out++] = mine[i];
    for (int i = insert_at; i < others.Size; ++i) lists[out++] = others[i];
}

// Once in each context that draws notifications.
void hook_raise(ImGuiContext& g)
{
    // The raise hook stands for the pair: both are added together, so finding one means both are
    // there. Without this test a further pair would be added on each rendered frame.
    for (const ImGuiContextHook& hook : g.Hooks)
        if (hook.Callback == raise_drawn) return;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_EndFramePost;
    hook.Callback = raise_drawn;
    ImGui::AddContextHook(&g, &hook);
    ImGuiContextHook lift;
    lift.Type = ImGuiContextHookType_RenderPost;
    lift.Callback = lift_over_fades;
    ImGui::AddContextHook(&g, &lift);
}

// Id 0 matches nothing. The pointer is into the entry array and holds until the next removal
// shifts the entries, so use it at once and do not store it.
Notification* find(int id)
{
    if (id == 0) return nullptr;
    for (int i = 0; i < state.count; ++i)
        if (state.entries[i].id == id) return &state.entries[i];
    return nullptr;
}

// An entry that is not live stays in the array while it fades out; RenderNotifications removes it
// when its alpha reaches 0.
bool live(const Notification& n)
{
    return !n.closing && n.elapsed < n.duration;
}

// Shifts the later entries down to keep the oldest-first order. Index `index` then holds the next
// entry, and references to this or later places show a different notification. Free the entry's
// slots first, while its id can still be read.
void remove_at(int index)
{
    for (int i = index; i + 1 < state.count; ++i) state.entries[i] = state.entries[i + 1];
    --state.count;
}

// The multiplier is odd, so distinct ids give distinct 32-bit products and no two entries share a
// fade slot. The constant mixed in differs from the one in offset_key, so the two keys of one id
// differ as well.
ImGuiID alpha_key(int id)
{
    return static_cast<ImGuiID>(id) * 2654435761u ^ 0x4E4F5401u;
}

ImGuiID offset_key(int id)
{
    return static_cast<ImGuiID>(id) * 2654435761u ^ 0x4E4F5402u;
}

// The entry's fade and stack position go with it.
void drop_slots(int id)
{
    ResetTween(alpha_key(id));
    ResetTween(offset_key(id));
}

// The colours carry zero alpha bits so that the fade can be OR-ed in at the end: alpha 0.5 gives
// 127. A kind outside the four takes the style's disabled text colour instead.
ImU32 kind_colour(NotificationKind kind, float alpha)
{
    ImU32 rgb;
    switch (kind) {
    case NotificationInfo: rgb = IM_COL32(0x42, 0x85, 0xF4, 0); break;
    case NotificationSuccess: rgb = IM_COL32(0x34, 0xA8, 0x53, 0); break;
    case NotificationWarning: rgb = IM_COL32(0xFB, 0xBC, 0x04, 0); break;
    case NotificationError: rgb = IM_COL32(0xEA, 0x43, 0x35, 0); break;
    default: {
        ImVec4 disabled = ImGui::GetStyle().Colors[ImGuiCol_TextDisabled];
        disabled.w = alpha;
        return ImGui::ColorConvertFloat4ToU32(disabled);
    }
    }
    float a = alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f; // NaN too
    // Truncated, as every float channel of the layer becomes a byte.
    return rgb | static_cast<ImU32>(a * 255.0f) << IM_COL32_A_SHIFT;
}

// The fade of an entry toward its shown state.
float fade(const Notification& n, bool shown)
{
    TweenSpec spec;
    spec.duration = shown ? 0.18f : 0.26f;
    spec.easing = EasingCubicOut;
    spec.has_start = true;
    spec.start[0] = 0.0f;
    return TweenBool(alpha_key(n.id), shown, spec);
}

// `c` is the centre and `z` the side of the icon's square. `at` maps offsets in units of the
// radius to pixels, y downward. At z = 16.25 the radius is 7.15 and the stroke 1.95; the floor of
// 1.2 keeps strokes visible at small font sizes.
void draw_icon(ImDrawList* list, NotificationKind kind, ImVec2 c, float z, ImU32 colour)
{
    float r = 0.44f * z;
    float t = std::fmax(0.12f * z, 1.2f);
    auto at = [&](float x, float y) { return ImVec2(c.x + x * r, c.y + y * r); };
    switch (kind) {
    case NotificationInfo:
        list->AddCircle(c, r, colour, 0, t);
        list->AddLine(at(0, -0.05f), at(0, 0.5f), colour, t);
        list->AddCircleFilled(at(0, -0.42f), 0.7f * t, colour);
        break;
    case NotificationSuccess: {
        list->AddCircle(c, r, colour, 0, t);
        const ImVec2 tick[3] = {at(-0.45f, 0.02f), at(-0.12f, 0.35f), at(0.48f, -0.32f)};
        list->AddPolyline(tick, 3, colour, ImDrawFlags_None, t);
        break;
    }
    case NotificationWarning:
        list->AddTriangle(ImVec2(c.x, c.y - r), ImVec2(c.x + 1.05f * r, c.y + 0.85f * r),
                          ImVec2(c.x - 1.05f * r, c.y + 0.85f * r), colour, t);
        list->AddLine(at(0, -0.35f), at(0, 0.25f), colour, t);
        list->AddCircleFilled(at(0, 0.55f), 0.7f * t, colour);
        break;
    case NotificationError:
        list->AddCircle(c, r, colour, 0, t);
        list->AddLine(at(-0.38f, -0.38f), at(0.38f, 0.38f), colour, t);
        list->AddLine(at(0.38f, -0.38f), at(-0.38f, 0.38f), colour, t);
        break;
    default: break;
    }
}

// Shared end of all the posting functions. The text is cut to the size of the entry's buffer.
// `args` is used up by the formatting, so a caller must not read from it again, and va_end stays
// with whoever started it.
int post(NotificationKind kind, const char* fmt, va_list args, float duration_ms)
{
    int id = state.next_id++;
    if (state.next_id == 0) state.next_id = 1;
    Notification entry;
    entry.id = id;
    entry.kind = kind;
    vsnprintf(entry.text, sizeof entry.text, fmt, args);
    entry.duration = duration_ms > 0.0f ? duration_ms : 3000.0f; // NaN too
    int alive = 0;
    for (int i = 0; i < state.count; ++i) alive += live(state.entries[i]) ? 1 : 0;
    // Makes room before the new entry is added, closing the oldest live ones first. With a limit
    // of 8 and 8 live entries one is marked closing, 7 remain and the new one makes 8 again. The
    // closed ones still fade out on screen.
    for (int i = 0; i < state.count && alive >= state.limit; ++i)
        if (live(state.entries[i])) {
            state.entries[i].closing = true;
            --alive;
        }
    // Entries that are fading out also take places, so the array can be full although the limit is
    // kept. The oldest then goes at once, without a fade, and its slots with it.
    if (state.count == max_entries) {
        drop_slots(state.entries[0].id);
        remove_at(0);
    }
    state.entries[state.count++] = entry;
    return id;
}

} // namespace

int NotifyV(NotificationKind kind, const char* fmt, va_list args, float duration_ms)
{
    return post(kind, fmt, args, duration_ms);
}

int Notify(NotificationKind kind, float duration_ms, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int id = post(kind, fmt, args, duration_ms);
    va_end(args);
    return id;
}

// Makes three functions per kind: a plain one and a `V` one that last 3000 ms, and a `For` one
// that takes the time first. A variadic function cannot pass its arguments on to another, hence
// the va_list handed to post.
#define TLN_NOTIFY_KIND(Name, kind)                                                               \
    int Notify##Name(const char* fmt, ...)                                                        \
    {                                                                                             \
        va_list args;                                                                             \
        va_start(args, fmt);                                                                      \
        int id = post(kind, fmt, args, 3000.0f);                                                  \
        va_end(args);                                                                             \
        return id;                                                                                \
    }                                                                                             \
    int Notify##Name##For(float duration_ms, const char* fmt, ...)                                \
    {                                                                                             \
        va_list args;                                                                             \
        va_start(args, fmt);                                                                      \
        int id = post(kind, fmt, args, duration_ms);                                              \
        va_end(args);                                                                             \
        return id;                                                                                \
    }                                                                                             \
    int Notify##Name##V(const char* fmt, va_list args)                                            \
    {                                                                                             \
        return post(kind, fmt, args, 3000.0f);                                                    \
    }

TLN_NOTIFY_KIND(Info, NotificationInfo)
TLN_NOTIFY_KIND(Success, NotificationSuccess)
TLN_NOTIFY_KIND(Warning, NotificationWarning)
TLN_NOTIFY_KIND(Error, NotificationError)
#undef TLN_NOTIFY_KIND

void DismissNotification(int id)
{
    // Marks the entry; it leaves the array once RenderNotifications has faded it out. An unknown
    // or already removed id is ignored.
    if (Notification* n = find(id)) n->closing = true;
}

// Returns `value` as given, even when the id is gone. A negative value or NaN shows no bar and a
// value above 1 draws a full one. Progress does not hold the entry open: it still ends by its
// duration.
float SetNotificationProgress(int id, float value)
{
    if (Notification* n = find(id)) n->progress = value;
    return value;
}

void ClearNotifications()
{
    // The slots go first, as their keys come from the ids. Nothing fades here, and `next_id` runs
    // on, so an old id does not at once name a new entry.
    for (int i = 0; i < state.count; ++i) drop_slots(state.entries[i].id);
    state.count = 0;
}

void SetNotificationCorner(int corner)
{
    // Stored unchecked and read when rendering: 1 is bottom left, 2 top right, 3 top left, and any
    // other value bottom right.
    state.corner = corner;
}

void SetMaxNotifications(int count)
{
    // Takes effect at the next post; lowering the limit closes nothing by itself.
    state.limit = count < 1 ? 1 : (count > max_entries ? max_entries : count);
}

int GetNotificationCount()
{
    // Includes the entries that are still fading out.
    return state.count;
}

// Index 0 is the oldest. The pointer is into the live array, so a later removal can make it show
// another entry.
const Notification* GetNotification(int index)
{
    return index >= 0 && index < state.count ? &state.entries[index] : nullptr;
}

// Ages the entries in a first pass and draws them in a second, so the stack is laid out from
// entries that remain. It must run inside a GUI frame.
void RenderNotifications()
{
    if (!ImGui::GetCurrentContext()) return;
    int frame = ImGui::GetFrameCount();
    // A second call in the same frame would age the entries twice. An empty call does not record
    // the frame, so something posted later in that frame can still be drawn by another call.
    if (frame == state.last_frame || state.count == 0) return;
    state.last_frame = frame;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    hook_raise(g);
    drawn.context = &g;
    drawn.frame = frame;
    drawn.count = 0;

    // Layout sizes are written for a 13-pixel font and scale with it: at 26 pixels S is 2 and the
    // margin 40.
    const float S = ImGui::GetFontSize() / 13.0f;
    const float margin = 20.0f * S;
    const ImGuiViewport* view = ImGui::GetMainViewport();
    const ImVec2 work_min = view->WorkPos;
    const ImVec2 work_max(view->WorkPos.x + view->WorkSize.x, view->WorkPos.y + view->WorkSize.y);
    int corner = state.corner >= 1 && state.corner <= 3 ? state.corner : 0;
    bool left = corner == 1 || corner == 3;
    bool top = corner == 2 || corner == 3;
    ImVec2 anchor(left ? work_min.x + margin : work_max.x - margin,
                  top ? work_min.y + margin : work_max.y - margin);
    // The pivot pins the window's own corner to the anchor, so a window at the bottom right grows
    // up and to the left as its text gets longer.
    ImVec2 pivot(left ? 0.0f : 1.0f, top ? 0.0f : 1.0f);

    // Ageing, oldest first; faded-out entries go with their slots.
    float step_ms = ImGui::GetIO().DeltaTime * 1000.0f;
    // The negated test also turns a NaN frame time into 0, which would otherwise stay in `elapsed`
    // for good.
    if (!(step_ms > 0.0f)) step_ms = 0.0f;
    for (int i = 0; i < state.count;) {
        Notification& n = state.entries[i];
        // `hovered` was set when the window was last drawn. The pointer holds back ageing but not
        // a closing entry, nor the fade of one whose time has already run out.
        if (!(n.hovered && !n.closing)) n.elapsed += step_ms;
        bool shown = live(n);
        float a = fade(n, shown);
        // Alpha alone is not enough to remove an entry, since a new one starts at 0 too.
        if (a <= 0.0f && !shown) {
            drop_slots(n.id);
            remove_at(i);
            // The next entry has moved into index i, so i must not advance.
            continue;
        }
        ++i;
    }

    // A modal takes the mouse from every window outside it, these too, so a
    // notification over it would leave whatever lies under it dead. While
    // one is open they let the mouse through to it and end by their time.
    const bool through = ImGui::GetTopMostPopupModal() != nullptr;

    ImGuiStyle& style = ImGui::GetStyle();
    float stack = 0.0f;
    // Newest first, so the newest sits at the corner and `stack` gathers the height that older
    // ones must clear.
    for (int i = state.count - 1; i >= 0; --i) {
        Notification& n = state.entries[i];
        float a = fade(n, live(n));
        SpringSpec spring;
        spring.stiffness = 380.0f;
        spring.damping = 34.0f;
        spring.mass = 1.0f;
        spring.rest_threshold = 0.001f;
        // The spring has no start of its own, so a new entry appears in its place at once, while
        // those already shown glide when the stack under them changes.
        float offset = SpringFloat(offset_key(n.id), spring, stack);
        // Windows slide in from the nearer side edge: at S = 1 and alpha 0.5 they are still 14
        // pixels off. With motion off they stay in place, though reduced motion keeps a shortened
        // fade.
        float slide = IsMotionOff() ? 0.0f : (1.0f - a) * 28.0f * S * (left ? -1.0f : 1.0f);
        ImVec2 pos(anchor.x + slide, anchor.y + (top ? offset : -offset));

        ImGui::SetNextWindowPos(pos, ImGuiCond_Always, pivot);
        ImGui::SetNextWindowBgAlpha(0.94f);
        ImGui::SetNextWindowSizeConstraints(ImVec2(260.0f * S, 0.0f), ImVec2(400.0f * S, FLT_MAX));
        // The style's own alpha is multiplied, not replaced. It is read afresh for each window,
        // which is right because the pops at the end of the loop have restored it.
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, style.Alpha * a);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f * S);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
        // The wide side padding leaves room for the icon. At a 13-pixel font the icon spans 13 to
        // 29.25 pixels from the left and the text starts at 38.25.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                            ImVec2(22.0f * S + 1.25f * ImGui::GetFontSize(), 9.0f * S));
        char name[32];
        // The id in the name gives each entry a window of its own, which keeps its measured size
        // while its place in the array changes.
        snprintf(name, sizeof name, "##notify_%d", n.id);
        const ImGuiWindowFlags flags =
            ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
            ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
            ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
            ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
            ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus | ImGuiWindowFlags_NoDocking |
            (through ? ImGuiWindowFlags_NoMouseInputs : 0);
        const bool open = ImGui::Begin(name, nullptr, flags);
        if (drawn.count < max_entries) drawn.windows[drawn.count++] = ImGui::GetCurrentWindow()->ID;
        if (open) {
            ImDrawList* list = ImGui::GetWindowDrawList();
            ImVec2 P = ImGui::GetWindowPos();
            ImVec2 W = ImGui::GetWindowSize();
            ImU32 c = kind_colour(n.kind, a);
            // Measured for the stacking below, and kept in the entry for frames in which Begin
            // returns false.
            n.height = W.y;
            // The flag keeps the hover, and with it the pause in ageing, while a mouse button is
            // held on an item such as the close button.
            n.hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);

            list->AddRectFilled(P, ImVec2(P.x + 4.0f * S, P.y + W.y), c, 6.0f * S,
                                ImDrawFlags_RoundCornersLeft);
            if (n.kind >= NotificationInfo && n.kind <= NotificationError) {
                float z = 1.25f * ImGui::GetFontSize();
                draw_icon(list, n.kind, ImVec2(P.x + 13.0f * S + z / 2, P.y + 8.0f * S + z / 2), z,
                          c);
            }

            // The close button, the cursor and the content's extent put back
            // so that it neither moves the text nor widens the window.
            ImGuiWindow* window = ImGui::GetCurrentWindow();
            ImVec2 cursor = ImGui::GetCursorPos();
            ImVec2 content_max = window->DC.CursorMaxPos;
            float side = 14.0f * S;
            ImVec2 box_min(P.x + W.x - 5.0f * S - side, P.y + 5.0f * S);
            ImVec2 box_max(box_min.x + side, box_min.y + side);
            ImGui::SetCursorScreenPos(box_min);
            ImGui::PushID(n.id);
            // The alpha of this frame is already fixed, so the fade-out starts with the next one;
            // the countdown line below disappears at once.
            if (ImGui::InvisibleButton("##close", ImVec2(side, side))) n.closing = true;
            bool over_close = ImGui::IsItemHovered();
            ImGui::PopID();
            if (over_close)
                list->AddRectFilled(box_min, box_max, ImGui::GetColorU32(ImGuiCol_ButtonHovered),
                                    3.0f * S);
            // GetColorU32 includes the pushed style alpha, so the cross fades with the window;
            // colours from kind_colour get the fade through their argument.
            ImU32 cross = ImGui::GetColorU32(over_close ? ImGuiCol_Text : ImGuiCol_TextDisabled);
            float inset = 3.5f * S;
            list->AddLine(ImVec2(box_min.x + inset, box_min.y + inset),
                          ImVec2(box_max.x - inset, box_max.y - inset), cross, 1.5f * S);
            list->AddLine(ImVec2(box_max.x - inset, box_min.y + inset),
                          ImVec2(box_min.x + inset, box_max.y - inset), cross, 1.5f * S);
            ImGui::SetCursorPos(cursor);
            // Left in, the button would count as content 5 pixels from the right edge. At a
            // 13-pixel font the padding of 38.25 would then widen the window by 33.25 pixels a
            // frame until it reached its maximum.
            window->DC.CursorMaxPos = content_max;

            // Wrapped short of the close button at the widest the window may
            // grow: wrapping at its present width would hold it at its
            // narrowest for good.
            ImGui::PushTextWrapPos(400.0f * S - 28.0f * S);
            // Drawn unformatted, since the text was formatted when posted and a percent sign in it
            // must not be read again.
            ImGui::TextUnformatted(n.text);
            ImGui::PopTextWrapPos();

            if (n.progress >= 0.0f) {
                float fill = n.progress > 1.0f ? 1.0f : n.progress;
                ImVec2 bar_min = ImGui::GetCursorScreenPos();
                float width = ImGui::GetContentRegionAvail().x;
                ImVec2 bar_max(bar_min.x + width, bar_min.y + 4.0f * S);
                list->AddRectFilled(bar_min, bar_max, ImGui::GetColorU32(ImGuiCol_FrameBg),
                                    2.0f * S);
                if (fill > 0.0f)
                    list->AddRectFilled(bar_min, ImVec2(bar_min.x + width * fill, bar_max.y), c,
                                        2.0f * S);
                // Shapes added to the draw list take no space in the layout; the dummy item
                // reserves the bar's height so that the window grows around it.
                ImGui::Dummy(ImVec2(width, 4.0f * S));
            }

            if (!n.closing && n.duration > 0.0f) {
                // The share of time left, as the length of the line at the bottom edge: 750 of
                // 3000 ms gone leaves 0.75. In a 300-pixel window at S = 1 the line then runs from
                // 7 to 222.25.
                float remaining = 1.0f - n.elapsed / n.duration;
                remaining = remaining < 0.0f ? 0.0f : (remaining > 1.0f ? 1.0f : remaining);
                float y = P.y + W.y - 1.5f * S;
                float x0 = P.x + 7.0f * S;
                float x1 = x0 + (P.x + W.x - 6.0f * S - x0) * remaining;
                list->AddLine(ImVec2(x0, y), ImVec2(x1, y),
                              kind_colour(n.kind, a * (n.hovered ? 0.8f : 0.45f)), 2.0f * S);
                // The line shrinks without a motion slot, so the engine has to be told that
                // something is moving. Under the pointer time stands still and so does the line.
                if (!n.hovered) MarkAnimating();
            }
        }
        // End and the four pops run whether or not Begin returned true, matching the Begin and the
        // four pushes above.
        ImGui::End();
        ImGui::PopStyleVar(4);

        // Until a window has been measured, two text lines stand in for its height.
        float height = n.height > 0.0f ? n.height : 2.0f * ImGui::GetTextLineHeightWithSpacing();
        // The space an entry takes follows its fade, so the gap opens and closes smoothly instead
        // of jumping when the entry is removed. Fully shown at S = 1, a window 50 pixels high
        // moves the next one by 56.
        stack += (height + 6.0f * S) * Ease(EasingQuadOut, a);
    }
}

} // namespace TlnGui
