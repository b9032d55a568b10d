// The settings of one room and the rules that step its mode and make it
// valid. The game server runs normalise() on every record it receives before
// using it; the room screens step the mode.
//
// A plain value type; no shared state. Its wire form lives with the other
// shared message records.
#pragma once

#include <cstdint>
#include <string>

namespace tln::proto {

struct RoomSettings {
    std::string name = "Let's play!";
    std::string password;
    uint8_t mode = 0;
    std::string map = "missile";
    uint8_t max_players = 16;
    uint8_t goal = 5;
    uint8_t time_limit = 3;  // minutes
    uint8_t third_person = 0;
    uint8_t observers = 1;
    uint8_t join_in_progress = 1;
    uint8_t balance_teams = 1;
    uint8_t night = 0;
    uint8_t bots = 0;
    uint8_t bot_level = 1;
    uint8_t no_sniper = 0;
    uint8_t clan_match = 0;
    std::string clan_names[2];

    // Steps forward (direction > 0) or back (< 0) through the modes whose bit
    // is set in `allowed`, visiting the no-sniper variants of modes 0..2.
    void step_mode(int direction, uint16_t allowed);
    // False only when the map name is empty after cleaning; the caller then
    // refuses the settings.
    bool normalise();
    bool operator==(const RoomSettings&) const = default;
};

constexpr size_t room_name_max = 32;
constexpr size_t room_password_max = 16;
constexpr size_t room_map_max = 32;
constexpr size_t clan_name_max = 24;

} // namespace tln::proto
