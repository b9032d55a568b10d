// The gamepad as a menu driver (cursor, clicks, Escape, scrolling) and its
// rumble, and the display: the window's mode and size from the settings,
// and the sizes the Options window offers. Main thread only.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "client/app.h"
#include "client/world/world.h"

namespace tln {

namespace {

constexpr uint32_t pad_start = 0x10;
constexpr uint32_t pad_a = 0x1000;
constexpr uint32_t pad_b = 0x2000;
constexpr uint32_t pad_x = 0x4000;
constexpr int key_escape = 0x1B;

// pad_keys: which pad button last held which key or mouse button.
constexpr int held_start = 0, held_b = 1, held_left = 2, held_right = 3;

// Order and repeats don't matter here: display_modes filters, deduplicates and sorts whatever it
// is offered.
constexpr std::pair<int32_t, int32_t> built_in_sizes[] = {
    {800, 600},   {1024, 768},  {1152, 864},  {1280, 960},  {1400, 1050}, {1600, 1200},
    {1920, 1440}, {1280, 1024}, {1280, 800},  {1440, 900},  {1680, 1050}, {1920, 1200},
    {2560, 1600}, {2880, 1800}, {1280, 720},  {1366, 768},  {1600, 900},  {1920, 1080},
    {2560, 1440}, {3840, 2160}, {2560, 1080}, {3440, 1440}, {3840, 1600},
};

ImGuiIO* gui_io()
{
    return ImGui::GetCurrentContext() ? &ImGui::GetIO() : nullptr;
}

} // namespace

// [SECTION] Gamepads

void App::set_pad_test_state(const eng::input::PadState* state)
{
    pads.set_test_state(state);
}

void App::update_input()
{
    pads.update();
    // Losing focus makes the pad inactive, which also releases held keys and stops the rumble
    // below; a test state works without focus.
    pad_active = settings.pad && pads.connected && (window.focused || pads.test_on);
    const bool in_control = world && screen == Screen::match && world->ready() &&
                            world->input_live && !world->menu_open;
    const bool capturing = ui->pad_capture >= 0;
    ImGuiIO* io = gui_io();

    // Sends an event on a change of state alone. The slot remembers what was sent, so when a
    // condition such as focus turns false mid-press, the release still goes out and no key stays
    // stuck.
    auto escape = [&](int slot, bool down) {
        if (down == pad_keys[slot]) return;
        pad_keys[slot] = down;
        window.input.set_key(key_escape, down);
        if (io) io->AddKeyEvent(ImGuiKey_Escape, down);
    };
    auto button = [&](int slot, int index, bool down) {
        if (down == pad_keys[slot]) return;
        pad_keys[slot] = down;
        window.input.set_mouse_button(index, down);
        if (io) io->AddMouseButtonEvent(index, down);
    };

    // Start works during play too, unlike B and A, which act while the pad drives a menu.
    escape(held_start, pad_active && !capturing && (pads.buttons & pad_start));
    const bool driving = pad_active && !in_control && !capturing;
    escape(held_b, driving && (pads.buttons & pad_b));
    button(held_left, 0, driving && (pads.buttons & pad_a));

    if (driving) {
        button(held_right, 1, pads.buttons & pad_x);
        const float magnitude = std::hypot(pads.left_x, pads.left_y);
        if (magnitude > 0.01f) {
            const float w = float(window.width), h = float(window.height);
            // Pixels for this frame, scaled to window height. At 900 high, full tilt and dt 0.016
            // it is 24. The tilt multiplies again below, so half tilt moves a quarter as far: 12 *
            // 0.5 = 6.
            const float step = h / 900.0f * 1500.0f * std::min(magnitude, 1.0f) * dt;
            float x = pad_cursor_x, y = pad_cursor_y;
            if (test_mode) {
                if (x < 0.0f) {
                    x = w * 0.5f;
                    y = h * 0.5f;
                }
            } else {
                // The pointer is compared with the floored cursor, so the fraction survives: a
                // cursor at 100.7 read back as 100 stays 100.7, and slow stick movement adds up. A
                // negative x means no position yet.
                float px = 0.0f, py = 0.0f;
                // A mouse moved by the player re-anchors the cursor.
                if (window.pointer_position(px, py) &&
                    (x < 0.0f || std::fabs(px - std::floor(x)) > 1.5f ||
                     std::fabs(py - std::floor(y)) > 1.5f)) {
                    x = px;
                    y = py;
                } else if (x < 0.0f) {
                    x = w * 0.5f;
                    y = h * 0.5f;
                }
            }
            // The inner max keeps the upper bound from falling below zero in a window of no size,
            // which std::clamp does not allow.
            x = std::clamp(x + pads.left_x * step, 0.0f, std::max(w - 1.0f, 0.0f));
            y = std::clamp(y - pads.left_y * step, 0.0f, std::max(h - 1.0f, 0.0f));
            pad_cursor_x = x;
            pad_cursor_y = y;
            if (test_mode) {
                if (io) io->AddMousePosEvent(x, y);
            } else {
                window.warp_pointer(x, y);
            }
        }
        if (std::fabs(pads.right_y) > 0.01f && io)
            io->AddMouseWheelEvent(0.0f, pads.right_y * 14.0f * dt);
    } else {
        // Releases a right button still held when driving stops; the left one is released by its
        // own condition above.
        button(held_right, 1, false);
    }

    const float strength = pad_active && settings.pad_vibration && rumble_until > frame_time
                               ? rumble_strength
                               : 0.0f;
    if (strength != rumble_sent) {
        pads.set_rumble(0.6f * strength, strength);
        rumble_sent = strength;
    }
}

void App::rumble(float strength, float seconds)
{
    if (!pad_active || !settings.pad_vibration) return;
    strength = std::clamp(strength, 0.0f, 1.0f);
    // NaN passes through std::clamp unchanged, and comparing it with itself is what detects it.
    if (!(strength == strength)) strength = 0.0f; // NaN
    const float running = rumble_until > frame_time ? rumble_strength : 0.0f;
    // Overlapping rumbles merge, with strength and end time each taking the larger value. With 0.3
    // running for 2 more seconds, a call of 0.8 for 0.5 s gives 0.8 for the full 2 s.
    rumble_strength = std::max(strength, running);
    if (seconds == seconds) rumble_until = std::max(rumble_until, frame_time + double(seconds));
}

// [SECTION] Display

void App::apply_display()
{
    device->vsync = settings.vsync;
    if (test_mode) return;
    const int32_t mode = settings.display ? 1 : 0;
    int32_t w = settings.width, h = settings.height;
    auto [usable_w, usable_h] = window.usable_size();
    // A usable area below 640x480 is not applied as a cap, so the settings' size stands.
    if (usable_w >= 640 && usable_h >= 480) {
        w = std::min(w, usable_w);
        h = std::min(h, usable_h);
    }
    // Size differences matter in windowed mode alone; in fullscreen a change of mode is what
    // triggers the call.
    if (window.fullscreen != mode || (mode == 0 && (window.width != w || window.height != h)))
        window.set_fullscreen(mode, w, h);
}

std::vector<std::pair<int32_t, int32_t>> App::display_modes(bool fullscreen, int aspect)
{
    const auto limit = fullscreen ? window.desktop_size() : window.usable_size();
    std::vector<std::pair<int32_t, int32_t>> out;
    // The single gate for every source of sizes: at least 800x600, within the limit, of the wanted
    // aspect (zero or less accepts any), and not already listed.
    auto offer = [&](std::pair<int32_t, int32_t> size) {
        if (size.first < 800 || size.second < 600) return;
        if (size.first > limit.first || size.second > limit.second) return;
        if (aspect > 0 && Settings::detect_aspect(size.first, size.second) != aspect) return;
        if (std::find(out.begin(), out.end(), size) == out.end()) out.push_back(size);
    };
    for (auto size : built_in_sizes)
        offer(size);
    for (auto size : window.resolutions())
        offer(size);
    if (fullscreen) offer(window.desktop_size());
    // Pairs sort by width, then height.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace tln
