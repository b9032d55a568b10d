// The match world's reading of the window's key and mouse-button states by
// one code: 1-255 a key, 256-260 a mouse button, anything else never down.
#pragma once

#include "eng/input/input.h"
#include "eng/input/names.h"

namespace tln {

inline bool key_down(const eng::input::Input& in, int code)
{
    if (code >= 1 && code <= 255) return in.keys[code] != 0;
    if (code >= eng::input::key_mouse1 && code <= eng::input::key_mouse5)
        return in.buttons[code - eng::input::key_mouse1] != 0;
    return false;
}

// Down now and not last frame, or flagged as gone down inside the frame.
inline bool key_went_down(const eng::input::Input& in, int code)
{
    if (code >= 1 && code <= 255) return (in.keys[code] && !in.previous_keys[code]) || in.went_down[code];
    if (code >= eng::input::key_mouse1 && code <= eng::input::key_mouse5) {
        const int b = code - eng::input::key_mouse1;
        return (in.buttons[b] && !in.previous_buttons[b]) || in.went_down[code];
    }
    return false;
}

} // namespace tln
