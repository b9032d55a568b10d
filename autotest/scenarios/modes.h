// The game-modes and movement scenarios of the self-test: their case
// tables, the room each row makes, the texts of their log lines, and the
// step each scenario is in (for the tests; the stages keep it themselves).
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "autotest/aids.h"
#include "game/proto/room_settings.h"

namespace tln {

class App;
struct GameWorld;

namespace autotest {

// [SECTION] Shared by both scenarios

// The room both make: the name, mode and map, an empty password, 16
// players, third person off, observers, joining late and team balance on,
// no clan room; the caller sets the goal, time, night and bots.
proto::RoomSettings scenario_room(std::string name, int mode, const char* map);
// A row's way back to the lobby: leaves the room once it has shown for
// 1 s, or after 15 s on any screen goes to the lobby. True once done.
bool back_to_lobby(App& app, double step_clock);

// [SECTION] Game modes (stages 500, 510 ... 590; 600 ends the run)

inline constexpr uint8_t no_probe = 12; // a row that stands at no map item

struct ModeCase {
    int mode;          // row of mode_info
    const char* map;
    const char* label; // the screenshots' "M<row>_<label>"
    uint8_t probe;     // the mode objective kind to stand at, or no_probe
    double settle;     // seconds in the match before the row looks
};
extern const std::array<ModeCase, 10> mode_cases;

inline constexpr int32_t modes_first_stage = 500;
inline constexpr int32_t modes_end_stage = 600;

proto::RoomSettings mode_room(const ModeCase& row);
// "<mode> on <map>: N objectives, N roles, phase N; you are <role>", with
// a failure mark when the game type published nothing and the row's type
// is one that must.
std::string mode_state_line(int row, const GameWorld& world);
int modes_step();

// [SECTION] Movement (stages 700 ... 730; 740 ends the run)

struct MovementCase {
    const char* map;
    const char* label; // the screenshots' "V<row>_<label>"
    Spot spot;
    bool ladder, snow, bot; // none set: the stairs
};
extern const std::array<MovementCase, 4> movement_cases;

inline constexpr int32_t movement_first_stage = 700;
inline constexpr int32_t movement_end_stage = 740;

proto::RoomSettings movement_room(const MovementCase& row);
// Per shot: degrees off the aim, degrees off the crosshair.
using ShotRecords = std::vector<std::pair<float, float>>;
std::string magazine_line(const char* weapon, const ShotRecords& records);
std::string single_shots_line(const ShotRecords& records);
// The footstep checks, with their own failure marks.
std::string own_footsteps_line(int crouched, int walking, int running);
std::string bot_footsteps_line(int crouch_walking, int running);
int movement_step();

} // namespace autotest
} // namespace tln
