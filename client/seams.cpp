// The seams' empty bodies, by subsystem. A seam does nothing: no session,
// no pack, no page exists yet. The work that builds a
// subsystem deletes its section here.
#include "client/seams.h"

#include "client/app.h"
#include "client/world/world.h"

namespace tln {

// [SECTION] Match world
void GameWorld::load_effect_art() {}
void GameWorld::grenade_effect(eng::Vec3, uint16_t) {}
void GameWorld::show_mode_effect(const std::string&, int32_t) {}
void GameWorld::use_spray() {}
void GameWorld::footstep_effect(eng::Vec3, uint8_t, bool) {}
void GameWorld::spectator_input() {}
void GameWorld::show_kill_effect(uint16_t) {}
void GameWorld::add_blood_mark(eng::Vec3, eng::Vec3, bool) {}
void GameWorld::add_bullet_mark(eng::Vec3, eng::Vec3) {}
void GameWorld::eject_case(eng::Vec3, const eng::Vec3[3], eng::Vec3, uint16_t) {}
void GameWorld::update_effects(float, double) {}
void GameWorld::update_spectator(float) {}
void GameWorld::draw_ground_shadows(bool, double) {}
void GameWorld::draw_grenades() {}
void GameWorld::draw_effects() {}
void GameWorld::draw_cannon() {}
void build_radar_floorplan(GameWorld&, const cv::Map&) {}

// [SECTION] Menu screens
ui::Picture load_weapon_category_art(App&, const WeaponInfo&)
{
    return {};
}

// [SECTION] Menu pages
void keep_recording(App&) {}

// [SECTION] Self-test
void autotest::run(App&) {}

} // namespace tln
