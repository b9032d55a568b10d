// The GUI host: binds Dear ImGui to the window (its platform backend) and
// to the graphics device (its renderer backend), loads the interface fonts
// from the system's font folders by preference lists, turns the player's UI
// scale into the style's sizes, and frames the GUI: a new frame followed by
// the GUI layer's per-frame hooks, and a render after the hooks that layer
// draws last with (eng/gui/gui_layer_hooks.h).
//
// Main thread only. The application creates it after the window and the
// device and shuts it down before the device. It writes no file: the GUI
// library's ini and log files are off.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct ImDrawData;
struct ImFont;
struct ImGuiStyle;

namespace eng {

class Window;
class Device;

// Fills a freshly reset style with the game's look.
using GuiStyleFn = void (*)(ImGuiStyle& style);
// Reworks the finished draw data before the device draws it.
using GuiDrawDataFn = int (*)(ImDrawData* data);

// A font file's name ("DejaVuSans.ttf") to its full path.
using FontIndex = std::map<std::string, std::string>;

struct GuiHost {
    Window* window = nullptr;
    Device* device = nullptr;
    GuiStyleFn style_fn = nullptr;
    GuiDrawDataFn draw_data_fn = nullptr; // none: drawn as the library made it
    ImFont* font_regular = nullptr;
    ImFont* font_bold = nullptr;
    ImFont* font_condensed = nullptr; // bold condensed
    ImFont* font_mono = nullptr;
    ImFont* font_black = nullptr;
    ImFont* font_ui = nullptr;
    ImFont* font_ui_bold = nullptr;
    ImFont* font_ui_bold_alt = nullptr; // always font_ui_bold
    float ui_scale = 0.0f;              // what the style was last built for
    float top_inset = 0.0f;             // pixels the application's bar takes; set every frame
    bool installed = false;

    GuiHost() = default;
    GuiHost(const GuiHost&) = delete;
    GuiHost& operator=(const GuiHost&) = delete;

    // False when a backend did not start; the GUI context then stays.
    bool create(Window* window, Device* device, GuiStyleFn style_fn);
    void new_frame(float requested_scale);
    void render();
    void shutdown();
    bool wants_text_input() const;
    bool wants_mouse() const;

    // The first of the named files the system font index holds that loads,
    // at `size` pixels; null when none does.
    ImFont* load_font(const char* const* names, size_t count, float size);

    // The parts of create, new_frame and render that need neither backend.
    // Loads the seven preference lists from `index` and applies the
    // fallbacks; the context must exist.
    void load_fonts(const FontIndex& index);
    ImFont* load_font_from(const FontIndex& index, const char* const* names, size_t count,
                           float size);
    // Rebuilds the style when the scale step changed; true when it did.
    bool apply_scale(float requested_scale);
    // Moves the main viewport's work area below the application's bar.
    void apply_top_inset();
};

// The UI scale of a request: at least 0.5, at most 4, in steps of 1/40.
float gui_scale_step(float requested);

// Built once, on first use, from "/usr/share/fonts", "/usr/local/share/fonts",
// "$HOME/.local/share/fonts" and "$HOME/.fonts".
const FontIndex& system_font_index();

// The index of the given folders, earlier folders winning; folders deeper
// than 4 below each are not entered, unreadable ones are skipped.
FontIndex build_font_index(const std::vector<std::string>& folders);

} // namespace eng
