// The room page: the player's own soldier on the left (force, the turning
// picture, weapons with their wear and mending, the force's bonuses, a
// short ID card) and the room on the right (the two player lists, the map
// and the settings the host may change, the mission, start or ready, invite,
// kick, the recording switch, the inventory, the chat box and the way out).
// Every action is a request; the page draws the server's room state, never a
// copy of its own. Main thread only, inside the application's frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/proto/room_settings.h"

namespace tln {

class App;
struct Session;
struct ForceInfo;

// The built-in forces the player may choose, in table order: the free ones
// and those owned.
std::vector<uint8_t> choosable_forces(const Session& session);
// The previous (direction < 0) or next force of the list with wrap-around;
// from a force not in it, the right arrow gives the second and the left one
// the last. `current` for an empty list.
uint8_t step_force(const std::vector<uint8_t>& forces, uint8_t current, int direction);

// One of the force's bonus lines as the page writes it.
struct ForceBonus {
    const char* label;
    std::string value;
    bool above_zero;
};
std::vector<ForceBonus> force_bonuses(const ForceInfo& force);

// The start button's face and what a click does.
struct StartButton {
    enum Action { start, ready, unready };
    const char* sprite;
    const char* help;
    bool enabled;
    bool pressed;
    Action action;
};
// From the session's room state; meaningful only while it holds one.
StartButton start_button(const Session& session);

// A wear bar and its mend button for the weapon of a loadout slot
// (0xFFFF: none).
struct WearView {
    float fraction;
    uint32_t tint;
    std::string help;
    bool may_mend;
};
WearView wear_view(const Session& session, uint16_t weapon, bool playing);

// The settings a click on a host's control sends: the map stepped through
// the mode's list with wrap-around (a map not in it gives the first), and
// the mode stepped through the allowed ones; when the new mode's maps do not
// hold the room's map, it becomes their first real map (not a random
// choice), else their last.
proto::RoomSettings step_room_map(const proto::RoomSettings& room,
                                  const std::vector<std::string>& maps, int direction);
proto::RoomSettings step_room_mode(const proto::RoomSettings& room, uint16_t allowed,
                                   const std::function<std::vector<std::string>(int)>& maps_for_mode,
                                   int direction);

// The waiting room screen.
void room_page(App& app);

} // namespace tln
