// The touch controls: their layout from the window's corners or the saved
// places, the frame's touches turned into buttons, a floating stick and
// look turns, and their drawing over the HUD.
#include "client/world/touch/controls.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "eng/window/window.h"
#include "ui/kit/text.h"

namespace tln {
namespace {

// Turns the window's touch points into game input in one pass a frame: update rebuilds the layout,
// drops lifted fingers, claims new ones, then derives look, movement and knob from the tracked
// list. Each finger keeps the role it got on landing until it lifts or reset clears the list, so
// sliding off a button does not release it. The query and draw methods only read what the last
// update left, so update has to come first in a frame. The layout, colour and button drawing
// functions hold no state and also serve the layout editor.
enum Kind : int32_t { stick_touch = 0, look_touch = 1, button_touch = 2 };

// The radius is in pixels for a window 1080 high, with the player's size settings at 1.
struct ControlRow {
    const char* face;
    float base_radius;
};

// Row order must match the touch:: indices. The stick comes last, so loops that stop at
// touch::stick visit the buttons alone.
constexpr ControlRow rows[touch_control_count] = {
    {"FIRE", 100},  {"FIRE", 62},  {"AIM", 58},  {"JUMP", 60},  {"CROUCH", 55}, {"RELOAD", 55},
    {"SWAP", 52},   {"USE", 48},   {"MENU", 36}, {"CHAT", 36},  {"SCORE", 36},  {"", 120},
};

// The default centre of a control for the scale and the screen.
void default_place(int index, const TouchScreen& screen, float s, float& x, float& y)
{
    const float w = screen.width, right = screen.width - screen.right, bottom = screen.height - screen.bottom;
    const float left = screen.left, top = screen.top;
    switch (index) {
    case touch::fire: x = right - 215 * s, y = bottom - 300 * s; break;
    case touch::left_fire: x = left + 230 * s, y = bottom - 520 * s; break;
    case touch::aim: x = right - 400 * s, y = bottom - 165 * s; break;
    case touch::jump: x = right - 95 * s, y = bottom - 470 * s; break;
    case touch::crouch: x = right - 85 * s, y = bottom - 120 * s; break;
    case touch::reload: x = right - 420 * s, y = bottom - 340 * s; break;
    case touch::swap: x = right - 290 * s, y = bottom - 520 * s; break;
    case touch::use: x = right - 470 * s, y = bottom - 520 * s; break;
    // The top three hang from the middle of the full width, side insets ignored: at width 1920 and
    // s = 1 they sit at x 640, 1370 and 1280.
    case touch::menu: x = w / 2 - 320 * s, y = top + 48 * s; break;
    case touch::chat: x = w / 2 + 410 * s, y = top + 48 * s; break;
    case touch::score: x = w / 2 + 320 * s, y = top + 48 * s; break;
    default: x = left + 260 * s, y = bottom - 250 * s; break;
    }
}

// Clamped into [low, high], or low when the window is too small for both.
float keep_within(float v, float low, float high) { return std::max(low, std::min(v, high)); }

uint32_t colour(int r, int g, int b, float alpha)
{
    // Clamped before the cast so that alpha fits its one byte; the fraction is dropped, so 37.5
    // becomes 37.
    const int a = int(std::clamp(alpha, 0.0f, 255.0f));
    return IM_COL32(r, g, b, a);
}

} // namespace

std::string_view touch_face(int index)
{
    return index >= 0 && index < touch_control_count ? rows[index].face : "";
}

TouchScreen touch_screen(const eng::Window& window)
{
    return {float(window.width),  float(window.height), window.insets.left,
            window.insets.top,    window.insets.right,  window.insets.bottom};
}

float touch_layout(TouchLayout& layout, const TouchScreen& screen, const Settings& settings, bool aim_shown,
                   bool force_shown)
{
    // Only the height sets the scale: 540 pixels at touch_size 1 give 0.5. The floor of 1 keeps a
    // window of no height from giving a zero scale.
    const float s = std::max(screen.height, 1.0f) / 1080.0f * settings.touch_size;
    const float w = std::max(screen.width, 1.0f), h = std::max(screen.height, 1.0f);
    for (int i = 0; i < touch_control_count; ++i) {
        const TouchPlace& saved = settings.touch_layout[size_t(i)];
        TouchButton& b = layout[size_t(i)];
        // Saved places are fractions of the window, so they follow a resize, and the insets don't
        // move them. One negative coordinate is enough to bring back the default for both.
        if (saved.x >= 0 && saved.y >= 0)
            b.x = saved.x * w, b.y = saved.y * h;
        else
            default_place(i, screen, s, b.x, b.y);
        // The control's own scale changes its radius but not its place: a base of 58 at s = 0.5
        // and scale 1.5 gives 43.5.
        b.radius = rows[i].base_radius * s * std::clamp(saved.scale, 0.5f, 2.0f);
        b.shown = 1;
    }
    // These two can be hidden. They still get a place and a radius, so whoever reads the layout
    // must test shown.
    layout[touch::left_fire].shown = settings.touch_left_fire ? 1 : 0;
    layout[touch::aim].shown = aim_shown || force_shown ? 1 : 0;
    return s;
}

TouchColours touch_colours(float opacity)
{
    // The floor keeps the controls visible at an opacity of 0. The values below follow the field
    // order of TouchColours.
    const float o = std::clamp(opacity, 0.2f, 1.0f);
    return {colour(12, 12, 10, 150 * o),   colour(12, 12, 10, 75 * o),    colour(170, 220, 70, 190 * o),
            colour(221, 219, 207, 210 * o), colour(240, 238, 228, 255 * o), colour(221, 219, 207, 70 * o)};
}

void draw_touch_button(ImDrawList* list, const TouchButton& control, std::string_view face, bool lit,
                       bool is_fire, const TouchColours& colours, float scale)
{
    const ImVec2 centre{control.x, control.y};
    const float r = control.radius;
    list->AddCircleFilled(centre, r, lit ? colours.lit : colours.idle, 40);
    list->AddCircle(centre, r, colours.ring, 40, (is_fire ? 3.0f : 2.0f) * scale);
    if (face.empty()) return;
    ImFont* font = ui::font_bold();
    // The label follows the radius within limits: at scale 1 a radius of 100 on a fire button
    // gives 30, while 36 on another gives 11.52, raised to 12.
    const float size = is_fire ? std::min(0.3f * r, 40 * scale) : std::clamp(0.32f * r, 12 * scale, 26 * scale);
    const char* begin = face.data();
    const char* end = begin + face.size();
    const ImVec2 measured = font ? font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end) : ImVec2{0, 0};
    list->AddText(font, size, {centre.x - measured.x * 0.5f, centre.y - measured.y * 0.5f},
                  lit ? IM_COL32(10, 12, 6, 255) : colours.face, begin, end);
}

// [SECTION] The frame

void TouchControls::reset(bool clear_toggles)
{
    // A finger still on the glass is forgotten too, and does nothing until it lands again, because
    // update claims only points that went down this frame.
    tracked.clear();
    down.fill(0);
    stick_active = 0;
    stick_centre[0] = knob[0] = layout[touch::stick].x;
    stick_centre[1] = knob[1] = layout[touch::stick].y;
    moving = walking = 0;
    move[0] = move[1] = 0;
    if (clear_toggles) toggled.fill(0);
}

int TouchControls::hit_test(float x, float y) const
{
    // Where buttons overlap, the lowest index wins; the layout editor searches from the other end.
    for (int i = 0; i < touch::stick; ++i) {
        const TouchButton& b = layout[size_t(i)];
        if (!b.shown) continue;
        const float reach = 1.15f * b.radius;
        const float dx = x - b.x, dy = y - b.y;
        if (dx * dx + dy * dy <= reach * reach) return i;
    }
    return -1;
}

bool TouchControls::in_stick_zone(float x, float y, float width, float height) const
{
    const TouchButton& s = layout[touch::stick];
    // The side follows the stick's own place, so a stick moved to the right half takes its touches
    // there. The middle tenth of the width belongs to neither side.
    const bool left_side = s.x < width / 2;
    if (left_side ? !(x < 0.45f * width) : !(x > 0.55f * width)) return false;
    // The higher of two lines counts. At height 1080 a stick at y 830 with radius 120 gives 650
    // against 302.4, so touches below 302.4 qualify.
    return y > std::min(s.y - 1.5f * s.radius, 0.28f * height);
}

void TouchControls::update(const eng::Window& window, const Settings& settings, const Flags& flags)
{
    // 1. The layout for this window.
    const TouchScreen screen = touch_screen(window);
    scale = touch_layout(layout, screen, settings, flags.can_aim, false);
    const TouchButton& stick = layout[touch::stick];
    // An idle stick follows the layout through a resize; a held one stays where its finger put it.
    if (!stick_active) {
        stick_centre[0] = knob[0] = stick.x;
        stick_centre[1] = knob[1] = stick.y;
    }

    // 2. The frame's one-shot values.
    went_down.fill(0);
    // Cleared ahead of the early returns below, so a frame that stops there leaves no old press or
    // turn behind.
    look[0] = look[1] = 0;
    menu_pressed = chat_pressed = 0;
    // Crouch doesn't outlast death; the score toggle does.
    if (!flags.alive) toggled[touch::crouch] = 0;

    // 3. Off: nothing is left held or toggled.
    if (!settings.touch_controls) {
        reset(true);
        in_use = 0;
        return;
    }
    // 4. The keyboard or a pad took over.
    if (in_use && flags.keys_or_pad_used) {
        // There is no return here: a finger landing in this same frame can bring the controls back
        // into use below.
        reset(true);
        in_use = 0;
    }
    // 5. The match takes no input: let go, keep the toggles.
    if (!flags.input_allowed) {
        // in_use is kept, so the controls go on being drawn while input is blocked.
        reset(false);
        return;
    }

    // 6. Lifted fingers.
    const std::vector<eng::TouchPoint>& touches = window.touches;
    const auto present = [&](int32_t id) {
        return std::any_of(touches.begin(), touches.end(), [id](const eng::TouchPoint& t) { return t.id == id; });
    };
    // Runs before new fingers are claimed, so a stick released this frame can be taken by another
    // finger at once.
    std::erase_if(tracked, [&](const Tracked& t) {
        if (present(t.id)) return false;
        if (t.kind == button_touch && t.button >= 0) down[size_t(t.button)] = 0;
        return true;
    });

    // 7. New fingers: a button, else the stick, else a look.
    const float w = std::max(screen.width, 1.0f), h = std::max(screen.height, 1.0f);
    for (const eng::TouchPoint& p : touches) {
        if (!p.went_down) continue;
        if (std::any_of(tracked.begin(), tracked.end(), [&](const Tracked& t) { return t.id == p.id; })) continue;
        in_use = 1;
        Tracked t;
        t.id = p.id;
        t.last[0] = p.x, t.last[1] = p.y;
        const int button = hit_test(p.x, p.y);
        // One finger at a time has the stick; a second one landing in its zone turns the view
        // instead.
        const bool stick_held =
            std::any_of(tracked.begin(), tracked.end(), [](const Tracked& k) { return k.kind == stick_touch; });
        if (button >= 0) {
            t.kind = button_touch;
            t.button = button;
            down[size_t(button)] = went_down[size_t(button)] = 1;
            // Flips on landing. The first tap sets the toggle, which holds after the lift; the
            // second clears it, yet held stays true until that finger lifts.
            if (button == touch::crouch || button == touch::score) toggled[size_t(button)] ^= 1;
            if (button == touch::menu) menu_pressed = 1;
            if (button == touch::chat) chat_pressed = 1;
        } else if (!stick_held && in_stick_zone(p.x, p.y, w, h)) {
            t.kind = stick_touch;
            // Keeps the whole circle inside the window with a small gap. With margin 132, a touch
            // at x 50 centres the stick at 132, so it already pushes left by 82.
            const float margin = 12 * scale + stick.radius;
            t.stick_centre[0] = keep_within(p.x, margin, w - margin);
            t.stick_centre[1] = keep_within(p.y, margin, h - margin);
        } else {
            t.kind = look_touch;
        }
        tracked.push_back(t);
    }

    // 8, 9. Looks, and the finger on the fire button, turn the view.
    for (Tracked& t : tracked) {
        const auto found =
            std::find_if(touches.begin(), touches.end(), [&](const eng::TouchPoint& p) { return p.id == t.id; });
        if (found == touches.end()) continue;
        // The right fire button's finger also aims, while the left one's does not. A new finger
        // adds nothing yet, as its last position is its landing point.
        if (t.kind == look_touch || (t.kind == button_touch && t.button == touch::fire)) {
            look[0] += found->x - t.last[0];
            look[1] += found->y - t.last[1];
        }
        // Updated for every kind of touch, since the stick step below reads its finger's position
        // from here.
        t.last[0] = found->x, t.last[1] = found->y;
    }
    // Dividing by the height makes a turn independent of resolution: a drag of the full height is
    // 140.4 degrees times touch_look.
    const float degrees = 140.4f / h * settings.touch_look;
    look[0] *= degrees;
    look[1] *= degrees;

    // 10. The stick.
    moving = walking = 0;
    move[0] = move[1] = 0;
    stick_active = 0;
    for (const Tracked& t : tracked) {
        if (t.kind != stick_touch) continue;
        stick_active = 1;
        stick_centre[0] = t.stick_centre[0], stick_centre[1] = t.stick_centre[1];
        const float ox = t.last[0] - t.stick_centre[0], oy = t.last[1] - t.stick_centre[1];
        const float d = std::sqrt(ox * ox + oy * oy);
        // Holds the knob on the rim: with radius 120 and the finger 240 away, reach is 0.5 and the
        // knob stops at 120. A distance of zero skips the division.
        const float reach = d > 0 ? std::min(stick.radius, d) / d : 0.0f;
        knob[0] = stick_centre[0] + ox * reach;
        knob[1] = stick_centre[1] + oy * reach;
        const float r = std::max(stick.radius, 1.0f);
        // For a radius of 120 nothing moves up to 14.4 pixels, and it walks below 72. The
        // direction has length 1 at any distance, so only walking tells the pace. Past this test d
        // is above zero, so the divisions hold.
        if (d / r > 0.12f) {
            moving = 1;
            walking = d / r < 0.6f ? 1 : 0;
            move[0] = -oy / d; // up the screen is forward
            move[1] = ox / d;
        }
        break;
    }
    // Once the finger has lifted, the stick goes back to its layout place in the same frame.
    if (!stick_active) {
        stick_centre[0] = knob[0] = stick.x;
        stick_centre[1] = knob[1] = stick.y;
    }
}

// [SECTION] Queries

namespace {

// The control of a game action of the key table, -1 for none; the two
// shared ones give their second control through `second`.
int control_of(int action, int& second)
{
    second = -1;
    switch (action) {
    case 4: return touch::jump;
    case 5: return touch::crouch;
    case 7: second = touch::left_fire; return touch::fire;
    case 8: return touch::aim;
    case 9: return touch::reload;
    case 16: return touch::score;
    case 20: return touch::swap;
    case 22: return touch::use;
    case touch::menu_or_chat: second = touch::chat; return touch::menu;
    default: return -1;
    }
}

} // namespace

bool TouchControls::held(int action) const
{
    int second = -1;
    const int first = control_of(action, second);
    // The index test covers both actions without a control and those without a second one.
    const auto is_held = [this](int i) { return i >= 0 && (down[size_t(i)] || toggled[size_t(i)]); };
    return is_held(first) || is_held(second);
}

bool TouchControls::pressed(int action) const
{
    int second = -1;
    const int first = control_of(action, second);
    // Toggles are left out, so the tap that ends a crouch counts as pressed just like the one that
    // began it.
    const auto went = [this](int i) { return i >= 0 && went_down[size_t(i)] != 0; };
    return went(first) || went(second);
}

// [SECTION] Drawing

void TouchControls::draw(ImDrawList* list, const Settings& settings) const
{
    if (!in_use || !list) return;
    const TouchColours c = touch_colours(settings.touch_opacity);
    const float r = layout[touch::stick].radius;
    const ImVec2 centre{stick_centre[0], stick_centre[1]};
    list->AddCircleFilled(centre, r, stick_active ? c.idle : c.stick_idle, 48);
    list->AddCircle(centre, r, c.ring, 48, 2.5f * scale);
    list->AddCircle(centre, 0.6f * r, c.faint, 40, 1.5f * scale);
    // Faint at rest, lit at a run, and the ring's colour for walking or for a finger inside the
    // dead zone.
    const uint32_t knob_colour = !stick_active ? c.faint : moving && !walking ? c.lit : c.ring;
    list->AddCircleFilled({knob[0], knob[1]}, 0.42f * r, knob_colour, 32);

    // Drawn after the stick, so a button that overlaps it stays on top.
    for (int i = 0; i < touch::stick; ++i) {
        const TouchButton& b = layout[size_t(i)];
        if (!b.shown) continue;
        draw_touch_button(list, b, rows[i].face, down[size_t(i)] || toggled[size_t(i)], i == touch::fire, c, scale);
    }
}

} // namespace tln
