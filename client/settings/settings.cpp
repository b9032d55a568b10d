// The settings record's defaults and its fixed tables: the key actions with
// their default key and pad button, the touch controls and the weapon classes.
#include "client/settings/settings.h"

#include <algorithm>

#include "eng/input/names.h"

namespace tln {

namespace {

using namespace eng::input;

constexpr int key_space = 32;
constexpr int key_tab = 9;
constexpr int key_lshift = 160;
constexpr int key_lctrl = 162;
// Doesn't fit in a byte, so key codes have to be kept in something wider, as the int arrays do.
constexpr int key_mouse2 = 257;
constexpr int key_end = 35;
constexpr int key_left = 37;
constexpr int key_up = 38;
constexpr int key_right = 39;
constexpr int key_down = 40;

// A row's position is the action's identity: Settings::keys and pad_buttons use the same index.
// Letters and digits use their character value as key code, so 'W' is 87. Defaults may be shared:
// 'F' serves last_weapon and drop_weapon, and pad_x serves reload and use, so a key doesn't
// identify a single action. With fewer rows than key_action_count the rest would silently be
// empty; more wouldn't compile.
constexpr KeyAction key_actions[key_action_count] = {
    {"go", "GO", "Forward", 'W', 0},
    {"back", "BACK", "Back", 'S', 0},
    {"strafe_left", "STRAFT_LEFT", "Left", 'A', 0},
    {"strafe_right", "STRAFT_RIGHT", "Right", 'D', 0},
    {"jump", "JUMP", "Jump", key_space, pad_a},
    {"knee", "KNEE", "Crouch", key_lshift, pad_b},
    {"walk", "WALK", "Walk", key_lctrl, pad_ls},
    {"shoot", "SHOOT", "Fire", key_mouse1, pad_rt},
    {"zoom", "ZOOM_VIEW", "Scope", key_mouse2, pad_lt},
    {"reload", "RELOAD", "Reload", 'R', pad_x},
    {"last_weapon", "LAST_USED_WEAPON", "Last weapon", 'F', pad_rb},
    {"weapon_1", "WEAPON_1", "Primary", '1', 0},
    {"weapon_2", "WEAPON_2", "Sidearm", '2', 0},
    {"weapon_3", "WEAPON_3", "Melee", '3', pad_rs},
    {"weapon_4", "WEAPON_4", "Throwing", '4', pad_lb},
    {"camera", "CAMERA_MODE", "3rd person (room allowing)", 'Q', pad_dpad_down},
    {"scores", "SCORE_VIEW", "Scores", key_tab, pad_back},
    {"radio_command", "RADIOMESSAGE_COMMAND", "Radio: command", 'Z', pad_dpad_left},
    {"radio_general", "RADIOMESSAGE_GENERAL", "Radio: general", 'X', pad_dpad_up},
    {"radio_reply", "RADIOMESSAGE_REPLY", "Radio: reply", 'C', pad_dpad_right},
    {"next_weapon", "NEXT_WEAPON", "Next weapon", 0, pad_y},
    {"prev_weapon", "PREV_WEAPON", "Previous weapon", 0, 0},
    {"use", "USE", "Use (plant, defuse, open)", 'E', pad_x},
    {"spray", "SPRAY", "Spray", 'T', 0},
    {"drop_weapon", "WEAPON_DROP", "Drop the weapon (hold)", 'F', 0},
    {"pick_up", "ACQUIRE_WEAPON", "Pick up a weapon", 'G', 0},
    {"objective", "OBJECTIVE", "The mission (hold)", 'O', 0},
    {"hide_hud", "HIDE_HUD", "Hide the HUD", 'H', 0},
    {"blood", "BLOOD", "Blood on / off", 'B', 0},
    {"center_view", "CENTER_VIEW", "Level the view", key_end, 0},
    {"turn_left", "ROTATE_LEFT", "Turn left", key_left, 0},
    {"turn_right", "ROTATE_RIGHT", "Turn right", key_right, 0},
    {"look_up", "LOOK_UP", "Look up", key_up, 0},
    {"look_down", "LOOK_DOWN", "Look down", key_down, 0},
    {"item_1", "ITEM_1", "Horror item 1", '5', 0},
    {"item_2", "ITEM_2", "Horror item 2", '6', 0},
    {"item_3", "ITEM_3", "Horror item 3", '7', 0},
};

struct TouchControl {
    std::string_view key;
    std::string_view label;
};

// The last row, "stick", is also what an index out of range gives, so a row added at the end
// changes that fallback.
constexpr TouchControl touch_control_rows[touch_control_count] = {
    {"fire", "Fire"},     {"left_fire", "Second Fire"},
    {"aim", "Aim"},       {"jump", "Jump"},
    {"crouch", "Crouch"}, {"reload", "Reload"},
    {"swap", "Swap"},     {"use", "Use"},
    {"menu", "Menu"},     {"chat", "Chat"},
    {"score", "Score"},   {"stick", "The stick"},
};

struct WeaponClass {
    std::string_view name;
    float arm_length;
    float gun_below_eye;
    float gun_right_of_eye;
};

// Row order is the class index used by view_framings. "rifle" has to stay first, because
// weapon_class_name falls back to row 0.
constexpr WeaponClass weapon_classes[weapon_class_count] = {
    {"rifle", 45, 9, 14},      {"smg", 45, 9, 14},     {"sniper", 45, 9, 14},
    {"machinegun", 45, 9, 14}, {"shotgun", 45, 9, 14}, {"pistol", 45, 12, 10},
    {"knife", 90, 12, 6},      {"grenade", 45, 9, 14},
};

// An index taken unsigned, so that negatives land past the end as well.
size_t unsigned_row(int index, size_t last)
{
    // -1 becomes 4294967295 as unsigned, and the minimum then brings it down to last. A signed
    // clamp would have given row 0 instead.
    return std::min(static_cast<size_t>(static_cast<unsigned>(index)), last);
}

} // namespace

// The member initialisers have run by now, but they leave both binding arrays at 0, meaning
// unbound, and give each weapon class the same framing. The tables supply the values that differ
// per row, such as the knife's arm length of 90 instead of 45.
Settings::Settings()
{
    default_keys(keys);
    default_pad_buttons(pad_buttons);
    default_view_framing(view_framings);
}

// Static and working on a bare array, so bindings can be put back to their defaults without
// touching the rest of a Settings record.
void Settings::default_keys(std::array<int, key_action_count>& out)
{
    for (int i = 0; i < key_action_count; ++i)
        out[i] = key_actions[i].default_key;
}

void Settings::default_pad_buttons(std::array<uint32_t, key_action_count>& out)
{
    for (int i = 0; i < key_action_count; ++i)
        out[i] = key_actions[i].default_pad;
}

void Settings::default_view_framing(std::array<ViewFraming, weapon_class_count>& framings)
{
    for (int i = 0; i < weapon_class_count; ++i) {
        const WeaponClass& c = weapon_classes[i];
        // Only the three distances come from the class table; yaw and pitch start at zero and
        // own_framing at true. Each entry is replaced whole, so earlier adjustments are lost.
        framings[i] =
            ViewFraming{c.arm_length, c.gun_below_eye, c.gun_right_of_eye, 0.0f, 0.0f, true};
    }
}

const KeyAction& Settings::key_action(int index)
{
    // -5 gives the first action, "go", and 40 the last, "item_3". The reference points into a
    // constant table and stays valid for the whole run.
    return key_actions[std::clamp(index, 0, key_action_count - 1)];
}

std::string_view Settings::touch_control_key(int index)
{
    return touch_control_rows[unsigned_row(index, touch_control_count - 1)].key;
}

std::string_view Settings::touch_control_label(int index)
{
    // Uses the same row choice as touch_control_key, so key and label belong together even for an
    // index out of range.
    return touch_control_rows[unsigned_row(index, touch_control_count - 1)].label;
}

std::string_view Settings::weapon_class_name(int index)
{
    // The cast lets one comparison catch both ends, as negatives turn into huge values. Unlike the
    // touch controls, a bad index gives the first row, not the last.
    if (static_cast<unsigned>(index) >= weapon_class_count) return weapon_classes[0].name;
    return weapon_classes[index].name;
}

} // namespace tln
