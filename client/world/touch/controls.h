// On-screen controls for playing a match on a touch screen: eleven round
// buttons and a floating movement stick, laid out from the window's corners
// and edges or from the places the player saved, turned each frame into the
// held and pressed states that keys give, a movement vector and a look
// delta. Positions and sizes are window pixels. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "client/settings/settings.h"

struct ImDrawList;

namespace eng {
class Window;
struct SafeInsets;
} // namespace eng

namespace tln {

// The controls by index, as the settings name them.
namespace touch {
inline constexpr int fire = 0, left_fire = 1, aim = 2, jump = 3, crouch = 4, reload = 5, swap = 6,
                     use = 7, menu = 8, chat = 9, score = 10, stick = 11;
// Stands for "menu or chat" in held and pressed; no row of the key table.
inline constexpr int menu_or_chat = 37;
} // namespace touch

struct TouchButton {
    float x = 0, y = 0, radius = 0;
    uint8_t shown = 0;
};
using TouchLayout = std::array<TouchButton, touch_control_count>;

// The window size and the insets the controls keep clear of.
struct TouchScreen {
    float width = 0, height = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
};
TouchScreen touch_screen(const eng::Window& window);

// Fills the layout and gives the scale; control 2 shows when either flag is
// set, control 1 with "touch_left_fire".
float touch_layout(TouchLayout& layout, const TouchScreen& screen, const Settings& settings, bool aim_shown,
                   bool force_shown);

// Packed colours, red in the low byte.
struct TouchColours {
    uint32_t idle = 0, stick_idle = 0, lit = 0, ring = 0, face = 0, faint = 0;
};
TouchColours touch_colours(float opacity);
void draw_touch_button(ImDrawList* list, const TouchButton& control, std::string_view face, bool lit,
                       bool is_fire, const TouchColours& colours, float scale);

// The face of control 0..10; empty for the stick and past the end.
std::string_view touch_face(int index);

// The layout editor's size steps: a tenth down or up, held to 0.5..2.
float touch_smaller(float factor);
float touch_bigger(float factor);
// One frame of the layout editor inside its modal, over a window of that
// size: `selected` is the chosen control (held to 0..11, changed by a
// grab). Writes straight into the settings; true when the page closes.
bool touch_layout_editor(Settings& settings, float width, float height, int& selected);

struct TouchControls {
    struct Tracked {
        int32_t kind = 0; // 0 stick, 1 look, 2 button
        int32_t id = 0;
        int32_t button = -1;
        float last[2] = {0, 0};
        float stick_centre[2] = {0, 0};
    };
    // What the frame's update is told about the match.
    struct Flags {
        bool input_allowed = false; // no in-match menu, chat or blocking window
        bool alive = false;
        bool can_aim = false;        // the held weapon has a scope
        bool keys_or_pad_used = false; // a key other than Escape, or a pad button, went down
    };

    TouchLayout layout{};
    std::array<uint8_t, touch_control_count> down{};
    std::array<uint8_t, touch_control_count> went_down{};
    std::array<uint8_t, touch_control_count> toggled{};
    std::vector<Tracked> tracked;
    uint8_t in_use = 0;
    uint8_t moving = 0, walking = 0;
    float move[2] = {0, 0}; // forward, right; each -1..1
    float look[2] = {0, 0}; // yaw, pitch degrees of this frame
    uint8_t menu_pressed = 0, chat_pressed = 0;
    float stick_centre[2] = {0, 0}, knob[2] = {0, 0};
    uint8_t stick_active = 0;
    float scale = 1;

    TouchControls() = default;

    void update(const eng::Window& window, const Settings& settings, const Flags& flags);
    // By game action of the key table (and touch::menu_or_chat): held is
    // down or toggled, pressed went down this frame.
    bool held(int action) const;
    bool pressed(int action) const;
    // Drops every touch, releases the buttons and the stick and stops the
    // soldier; the toggles go too when asked.
    void reset(bool clear_toggles);
    // The first shown control 0..10 within 1.15 times its radius, else -1.
    int hit_test(float x, float y) const;
    // The stick's side of the window below its line; where a new touch may
    // take the stick.
    bool in_stick_zone(float x, float y, float width, float height) const;
    // Only while in use.
    void draw(ImDrawList* list, const Settings& settings) const;
};

} // namespace tln
