// The controls page of the Options window: the binding rows and the capture
// of a key or pad button for them, the live view of the pad, and what the
// touch section counts. The tabs themselves are declared with the window
// (options.h). Main thread only; the drawing ones inside a GUI frame.
#pragma once

#include <cstdint>
#include <string>

namespace eng::input {
struct Input;
struct Pads;
} // namespace eng::input

namespace tln {

class App;
struct Settings;

// How long after the click that starts a capture nothing is taken, and how
// long a pad capture waits for a button.
constexpr double capture_guard_seconds = 0.2;
constexpr double pad_capture_seconds = 6.0;

// A key code a binding can hold and a press can give: 1 to 260 without the
// side-less Shift, Ctrl and Alt (16 to 18).
bool bindable_key(int code);
// What a key plate shows for a bound code: its name, or "-" for none and
// for a code no key can press.
std::string key_plate_text(int code);

// One frame of a running key capture for `action` of the working copy.
// False once the capture has ended (a key taken, Escape or Backspace).
bool key_capture_step(Settings& edit, int action, const eng::input::Input& input, double now,
                      double started);
// One frame of a running pad capture; false once it has ended.
bool pad_capture_step(Settings& edit, int action, const eng::input::Input& input,
                      const eng::input::Pads& pads, double now, double started);

// The pad's status line and its colour.
const char* pad_status_text(const eng::input::Pads& pads);
// The labels of the held buttons below the trigger bits, in bit order and
// two blanks apart; empty when none is held.
std::string held_buttons_text(uint32_t buttons, int layout);

// The touch section's count: "%d moved or sized", or "As they come".
std::string touch_moved_text(const Settings& edit);

// One bindable key row (label and plate, its click and its capture).
void key_binding_row(App& app, int action, float x, float y, float right);
// A stick's picture centred at x, from y 518 to 552.
void draw_stick(float centre, float x, float y, bool connected);

// The window arranging the touch controls.
void touch_arrange_modal(App& app);

} // namespace tln
