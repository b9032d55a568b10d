// The game's one window on an X11 display (XWayland on Wayland). libX11 is
// loaded at run time, so the program starts, and fails with a readable box,
// on a machine without it. The window drains the X11 queue once a frame into
// its keyboard and mouse state and into the GUI library's input queue, turns
// the mouse into a relative device while the game captures it, switches the
// desktop's fullscreen state and offers the sizes the options list. It is
// also the GUI library's platform backend.
//
// Main thread only; no locks. The graphics device draws through `display`
// and `native_window`. In test mode the window is shown but takes no key,
// button or motion input, never grabs or warps the pointer, starts
// unfocused and never goes fullscreen by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "eng/input/input.h"

enum ImGuiKey : int;

namespace eng {

struct WindowDesc {
    std::u32string title;
    int32_t width = 0, height = 0;
    int32_t fullscreen = 0; // 1 asks for the desktop's fullscreen state
    bool test_mode = false;
};

// One finger on the screen, in window pixels.
struct TouchPoint {
    int32_t id = 0;
    float x = 0, y = 0;
    bool went_down = false; // this frame
};

// How far system bars and rounded corners reach in from each edge, pixels.
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct X11State;

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Neither is ever called on X11: the surface lives as long as the
    // window, and focus reaches the game through `focused` and the GUI.
    std::function<void(void* native_window)> on_surface;
    std::function<void(bool focused)> on_focus;

    unsigned long native_window = 0;
    int32_t width = 0, height = 0;
    bool focused = true;
    bool minimised = false;
    bool resized = false;
    bool close_requested = false;
    bool mouse_captured = false;
    bool cursor_visible = true;
    bool test_mode = false;
    int32_t fullscreen = 0;
    input::Input input;
    // X11 reports no touches and no insets: the list stays empty and the
    // insets zero unless a test feeds them, and the pump leaves both alone.
    std::vector<TouchPoint> touches;
    SafeInsets insets;
    bool gui_installed = false;
    void* display = nullptr; // the X11 Display
    X11State* x11 = nullptr;

    bool create(const WindowDesc& desc);
    // False without a window or once the window manager asked to close it.
    bool pump_events();
    bool take_resized();
    void set_fullscreen(int32_t mode, int32_t w, int32_t h);
    std::pair<int32_t, int32_t> desktop_size() const;
    std::pair<int32_t, int32_t> usable_size() const;
    std::vector<std::pair<int32_t, int32_t>> resolutions() const;
    bool pointer_position(float& x, float& y) const;
    void warp_pointer(float x, float y);
    void set_mouse_captured(bool captured);
    void set_cursor_visible(bool visible);
    void hide();
    void close();
    void set_title(const std::u32string& title);

    bool gui_init();
    void gui_shutdown();
    void gui_new_frame();

private:
    void apply_pointer_state();
    void handle_key(void* event, bool down);
    double last_gui_time_ = -1;
};

// The GUI library's key for a virtual-key code; ImGuiKey_None for none.
ImGuiKey gui_key_of_vk(int vk);
// The virtual-key code of an X11 key symbol; 0 for none.
int vk_of_keysym(unsigned long keysym);

// On-screen keyboard hooks for text fields; X11 has none. The take calls
// leave `out` untouched when there is nothing; `press_enter`, when given, is
// set to whether the keyboard asks for Enter after its submitted text.
bool text_input_supported();
void text_input_begin();
void text_input_end();
bool text_input_take_edit(std::string& out);
bool text_input_take_submit(std::string& out, bool* press_enter = nullptr);

// An on-screen keyboard standing in for the platform's, so that the text
// fields' bridge to it can be driven where X11 has none. Every member must
// be set; null restores the platform's own.
struct TextInputHooks {
    bool (*supported)();
    void (*begin)();
    void (*end)();
    bool (*take_edit)(std::string& out);
    bool (*take_submit)(std::string& out, bool& press_enter);
};
void set_text_input_hooks(const TextInputHooks* hooks);

} // namespace eng
