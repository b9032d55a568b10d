// The seams' empty bodies, by subsystem. A seam does nothing: no session,
// no pack, no page exists yet. The work that builds a
// subsystem deletes its section here.
#include "client/seams.h"

#include "client/app.h"
#include "client/world/world.h"
#include "game/pack/registry.h"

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

// [SECTION] Application parts built later: session events, packs and
// recordings.
void App::handle_session_events() {}
void App::unmount_packs()
{
    pack_unmount_requested = false;
}
bool App::mount_packs(const std::vector<std::string>& files, const eng::json::Value&,
                      const std::string&, std::string* error)
{
    // A server without packs, or the session leaving one: nothing to mount,
    // and what is mounted goes at the next frame.
    if (files.empty()) {
        if (!packs_folder.empty() || !pack::registry_empty()) pack_unmount_requested = true;
        return true;
    }
    if (error) *error = "Content packs cannot be mounted yet.";
    return false;
}
void App::step_replay() {}

// [SECTION] Self-test
void autotest::run(App&) {}

} // namespace tln
