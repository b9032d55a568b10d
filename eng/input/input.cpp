/*
 * Keeps the held state of keys and mouse buttons and answers which code went down in the current
 * frame. The setters mark an up-to-down change in went_down, first_pressed and any_activity read
 * it, and end_frame wipes the marks, so queries must run before end_frame.
 */
#include "eng/input/input.h"

#include <cstring>

namespace eng::input {

namespace {

bool newly_pressed(const Input& in, int code)
{
    if (in.went_down[code]) return true;
    if (code < mouse_button_code) return in.keys[code] && !in.previous_keys[code];
    // Mouse codes index the button arrays from zero: 258 gives b = 2.
    int b = code - mouse_button_code;
    return in.buttons[b] && !in.previous_buttons[b];
}

} // namespace

void Input::set_key(int code, bool down)
{
    if (code < 0 || code >= 256) return;
    // A repeated down for a held key leaves no mark.
    if (down && !keys[code]) went_down[code] = 1;
    keys[code] = down ? 1 : 0;
}

void Input::set_mouse_button(int index, bool down)
{
    if (index < 0 || index >= mouse_button_count) return;
    if (down && !buttons[index]) went_down[mouse_button_code + index] = 1;
    buttons[index] = down ? 1 : 0;
}

void Input::release_all()
{
    // went_down stays, so a press from earlier in this frame still counts.
    std::memset(keys, 0, sizeof keys);
    std::memset(buttons, 0, sizeof buttons);
}

void Input::end_frame()
{
    std::memcpy(previous_keys, keys, sizeof keys);
    std::memcpy(previous_buttons, buttons, sizeof buttons);
    wheel = 0;
    motion_x = 0;
    motion_y = 0;
    std::memset(went_down, 0, sizeof went_down);
}

int Input::first_pressed() const
{
    // Code 0 is "no key" and never counts.
    for (int code = 1; code <= last_key_code; ++code)
        if (newly_pressed(*this, code)) return code;
    return 0;
}

bool Input::any_activity() const
{
    return first_pressed() != 0 || motion_x != 0 || motion_y != 0 || wheel != 0;
}

} // namespace eng::input
