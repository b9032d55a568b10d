// The client settings: every choice the player makes and what the client
// remembers between runs, with its defaults, its fixed tables (key actions,
// touch controls, weapon classes), the presets and display names the Options
// window offers, and "settings.cfg" read and written whole.
//
// Plain data: readers take fields directly, and the functions beside the
// record are pure over constant tables, except load and save, which touch the
// file at path(). Main thread only; the path is process-wide, set once at
// start. Depends on eng (configuration text, files, log, key names).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The finishing passes' block, "fidelity_shade" to "fidelity_render_scale":
// each field is the key without its "fidelity_" prefix. The looks compare and
// fill it as a unit. The frame pipeline reads it, so the renderer holds it.
#include "Game/Render/fidelity.h"

namespace eng::ini {
struct Document;
struct Section;
} // namespace eng::ini

namespace tln {

constexpr int key_action_count = 37;
constexpr int touch_control_count = 12;
constexpr int weapon_class_count = 8;
constexpr int macro_count = 10;
// "favourites" and "recent" hold no more ids than this when read.
constexpr size_t id_list_limit = 64;
// The development service's self-test account (settings key "autotest_password").
inline constexpr const char* default_autotest_password = "TlnDryrunok#4";

struct Crosshair {
    bool lines = true;
    bool top_line = true; // off: three lines, a T
    float length = 9.0f;  // pixels, as the next four
    float thickness = 2.0f;
    float gap = 3.0f;
    bool dot = false;
    float dot_size = 1.8f;
    bool ring = false;
    float ring_radius = 4.0f;
    bool outline = true;       // a dark edge behind every piece
    bool follow_spread = true; // the gap widens with the weapon's spread
    int red = 120;
    int green = 255;
    int blue = 90;
    int alpha = 230;

    // The preset whose shape this is, or -1 for the player's own.
    int preset_of() const;
    bool operator==(const Crosshair&) const = default;
};

// How the weapon in the player's hands is framed, per weapon class.
struct ViewFraming {
    float arm_length = 45.0f; // centimetres, as the next two
    float gun_below_eye = 9.0f;
    float gun_right_of_eye = 14.0f;
    float yaw = 0.0f; // radians, as pitch
    float pitch = 0.0f;
    bool own_framing = true; // the weapon's own framing from the data instead
    bool operator==(const ViewFraming&) const = default;
};

// A touch control's centre as fractions of the screen, or -1, -1 for its
// built-in place.
struct TouchPlace {
    float x = -1.0f;
    float y = -1.0f;
    float scale = 1.0f;
    bool operator==(const TouchPlace&) const = default;
};

struct SavedServer {
    std::string name;    // what the list shows
    std::string address; // what the client connects to
    bool operator==(const SavedServer&) const = default;
};

struct KeyAction {
    std::string_view key;          // after "bind_" and "pad_"
    std::string_view corvane_name; // Corvane's own name of the action
    std::string_view label;        // what the binding screen shows
    int default_key;               // key code, 0 none
    uint32_t default_pad;          // pad button bit, 0 none
};

struct AspectPreset {
    std::string_view name; // as in "settings.cfg"
    std::string_view label;
    int ratio_width; // 0 and 0: no filter
    int ratio_height;
};

struct CrosshairPreset {
    std::string_view name;
    bool lines;
    bool top_line;
    float length;
    float thickness;
    float gap;
    bool dot;
    float dot_size;
    bool ring;
};

struct CrosshairColour {
    std::string_view name;
    int red;
    int green;
    int blue;
};

struct Settings {
    // [SECTION] Display and frame
    int renderer = 0; // 0 auto, 1 dx12, 2 dx11, 3 opengl; drawing is OpenGL ES whatever it holds
    bool display = false; // false a window, true the whole screen ("borderless")
    int width = 1600;
    int height = 900;
    int full_width = 0; // 0 and 0: the screen's own size
    int full_height = 0;
    int aspect = 0;  // index of aspect_preset
    int scaling = 0; // 0 stretch, 1 bars
    bool vsync = false;
    int max_fps = 144;
    float brightness = 1.0f;
    float fov = 80.0f; // degrees
    int antialiasing = 1;
    int texture_filter = 8;

    // [SECTION] Effects and gameplay
    bool bullet_marks = true;
    bool spent_cases = true;
    bool blood = true;
    bool impact_dust = true;
    bool step_effects = true;
    int shadows = 2; // 0 off, 1 feet, 2 sun
    bool sharp_ui = true;
    bool hide_weapon = false;
    bool auto_switch = true;
    bool always_run = true;
    bool scope_hold = false;
    float scope_speed = 1.0f;
    bool show_netgraph = false;
    bool damage_numbers = false;

    // [SECTION] Finishing passes
    bool fidelity = false;
    bool fidelity_found = false; // the Options window's fidelity page is uncovered
    FidelityStyle fidelity_style;

    // [SECTION] Mouse, sound, chat, screen and crosshair
    float sensitivity = 1.0f;
    bool invert_mouse = false;
    float master_volume = 1.0f;
    float effects_volume = 1.0f;
    float music_volume = 0.7f;
    float ui_volume = 1.0f;
    bool lobby_music = true;
    bool global_chat = true;
    bool room_invites = true;
    int radio_voice = 0; // 0 english, 1 german, 2 korean, 3 spanish
    bool show_fps = true;
    Crosshair crosshair;

    // [SECTION] Bindings and controller
    std::array<int, key_action_count> keys{}; // "bind_" + action key
    bool pad = true;
    std::array<uint32_t, key_action_count> pad_buttons{}; // "pad_" + action key
    float pad_look = 1.0f;
    float pad_look_vertical = 0.75f;
    bool pad_invert = false;
    bool pad_curve = true; // true smooth, false linear
    float pad_dead_move = 0.0f;
    float pad_dead_look = 0.0f;
    bool pad_swap_sticks = false;
    bool pad_vibration = true;
    bool touch_controls = true;
    float touch_size = 1.0f;
    float touch_look = 1.0f;
    float touch_opacity = 0.55f;
    bool touch_left_fire = true;
    std::array<TouchPlace, touch_control_count> touch_layout{};

    // [SECTION] Weapon view
    std::array<ViewFraming, weapon_class_count> view_framings{}; // "view_" + class name
    float viewmodel_fov = 56.0f;

    // [SECTION] Account, chat macros, servers and folders
    bool remember = true;
    std::string account;
    std::array<std::string, macro_count> macros; // macros[d] is "macro_d", said with Alt and d
    std::vector<SavedServer> servers;
    std::string last_server;
    std::string quas; // overrides the central service's built-in address
    int download_ask_mb = 5;
    int cache_mb = 512;
    std::vector<uint64_t> favourites;
    std::vector<uint64_t> recent; // newest first
    std::string data;             // the Corvane data folder when "--data" is not given
    // The self-test's account password when "--pass" is not given. Written
    // back only when the file changed it, so the default never lands on disk.
    std::string autotest_password = default_autotest_password;

    Settings();
    bool operator==(const Settings&) const = default;

    // [SECTION] Tables
    static void default_keys(std::array<int, key_action_count>& keys);
    static void default_pad_buttons(std::array<uint32_t, key_action_count>& buttons);
    static void default_view_framing(std::array<ViewFraming, weapon_class_count>& framings);
    // The index is clamped to 0-36.
    static const KeyAction& key_action(int index);
    // Taken unsigned: 11 and above, and negatives, give row 11.
    static std::string_view touch_control_key(int index);
    static std::string_view touch_control_label(int index);
    // "rifle" for anything outside 0-7.
    static std::string_view weapon_class_name(int index);

    // [SECTION] Presets and display names (no index ever fails)
    static const AspectPreset& aspect_preset(int index);
    static int detect_aspect(int width, int height);
    static std::string_view crosshair_preset_name(int index);
    static void apply_crosshair_preset(Crosshair& out, int index, const Crosshair& base);
    static const CrosshairColour& crosshair_colour(int index);
    static std::string_view style_name(int index);
    static void apply_style(FidelityStyle& style, int index);
    // 0-3 for the look the block matches, its exposure, dither, smooth edges
    // and render scale aside; -1 for none.
    static int style_of(const FidelityStyle& style);
    static std::string_view renderer_name(int value);
    static std::string_view renderer_label(int value);
    static std::string_view language_name(int value);
    static std::string_view language_label(int value);
    static std::string_view language_code(int value);
    static std::string_view shadow_name(int value);

    // [SECTION] The file
    // Reads path() over settings; what cannot be read keeps its value.
    static void load(Settings& settings);
    // Writes the whole record atomically; false leaves the old file as it was
    // and logs nothing (the caller says what failed).
    static bool save(const Settings& settings);
    // The text load reads and save writes, without the file.
    static void load_text(Settings& settings, std::string_view text);
    static std::string save_text(const Settings& settings);
    static void read_id_list(const eng::ini::Section& section, std::string_view key,
                             std::vector<uint64_t>& list);
    static void write_id_list(eng::ini::Document& document, std::string_view key,
                              const std::vector<uint64_t>& list);
    static void set_path(const std::string& path);
    // The path set, else "settings.cfg" in the program's own folder.
    static std::string path();
};

} // namespace tln
