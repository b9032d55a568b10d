// The keyboard and mouse state of one window for one frame. The names of the
// codes are in names.h.
//
// Key codes are one number space: 0 no key, 1-255 Windows virtual-key codes
// (the window maps X11 key symbols onto them), 256-260 mouse buttons 1-5.
// Codes above 260 may stand in a binding but never read as pressed.
//
// Main thread only. The window's event pump writes, the frame reads, and
// end_frame starts the next frame; nothing here reads a clock or allocates.
#pragma once

#include <cstdint>

#include "eng/input/names.h"

namespace eng::input {

constexpr int mouse_button_code = key_mouse1; // buttons 2-5 follow
constexpr int mouse_button_count = 5;
constexpr int last_key_code = key_mouse5;

struct Input {
    uint8_t keys[256] = {};
    uint8_t previous_keys[256] = {};
    uint8_t buttons[mouse_button_count] = {};
    uint8_t previous_buttons[mouse_button_count] = {};
    // Set on an up-to-down change inside the frame, so that a press and
    // release between two frames is still seen.
    uint8_t went_down[last_key_code + 1] = {};
    float wheel = 0;                  // +1 per step away from the user
    float motion_x = 0, motion_y = 0; // relative pixels, y downward

    void set_key(int code, bool down);
    void set_mouse_button(int index, bool down);
    // Keys held when the focus went read as released on the next frame.
    void release_all();
    void end_frame();
    // Lowest newly pressed code, keyboard first, then mouse buttons; 0 none.
    int first_pressed() const;
    bool any_activity() const;
};

} // namespace eng::input
