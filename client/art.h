// The menu art and text helpers the pages share with the match HUD: a
// weapon's lobby picture, a game mode's description, the time left on a
// rented ware and a spray's picture. Main thread only; nothing kept beyond
// the UI image cache; a missing picture is the empty picture.
#pragma once

#include <cstdint>
#include <string>

namespace tln {

class App;
struct WeaponInfo;
struct SprayInfo;
struct ModeInfo;
struct StagePicture;
namespace ui {
struct Picture;
}

// The first of "cv_a_" + category + "_" + code + "_lb.tga"/"_lb.bmp" that
// the lobby library holds, categories in their fixed order; a pack weapon
// borrows the built-in one it is like.
ui::Picture load_weapon_category_art(App& app, const WeaponInfo& weapon);

// Kept for the program's life; null for mode 0 and above 11.
const char* mode_description(uint8_t mode);

// 0xFFFFFFFF is for good.
std::string time_left_text(uint32_t seconds);

ui::Picture spray_picture(App& app, const SprayInfo& spray);

// A picture of the model stage as the GUI draws it; empty until drawn.
ui::Picture stage_picture(const StagePicture& stage);

// A room's win condition: "%u WIN" for modes won by rounds, the goal and
// its label in capitals otherwise, "-" for a mode without a goal.
std::string win_condition_text(const ModeInfo& mode, uint8_t goal);

} // namespace tln
