// The games-tab scenario: the staff panel's Games tab switches three game
// types and the killhouse off and saves; the Make Room window and the mode
// selector then keep away from them; and everything is switched on again,
// so the server is left playing every game type and map.
#include <algorithm>
#include <bit>
#include <string>

#include "autotest/stages.h"
#include "client/app.h"
#include "client/ui_state.h"
#include "game/rules/channels.h"
#include "game/rules/modes.h"
#include "ui/staff/panel.h"

namespace tln::autotest {

namespace {

// Horror Mode, Horror Mode 2 and Pirate Mode.
constexpr uint16_t modes_switched_off = 0x0C40;
constexpr const char* map_switched_off = "killhouse";
constexpr uint8_t pirate_mode = 11, occupy = 9;
// Bit n stands for mode n, so this has the lowest mode_count bits set; 12 modes would give 0x0FFF.
constexpr uint16_t every_mode = (1u << mode_count) - 1;

const char* failed(bool missed) { return missed ? "  <-- FAILED" : ""; }

// Packs the session's two lists into a GamesConfig, so that the server's side can be asked with
// the same map_enabled as the panel's working copy.
GamesConfig server_games(const Session& session)
{
    GamesConfig games;
    games.modes_off = session.modes_off;
    games.maps_off = session.maps_off;
    return games;
}

void open_the_tab(Step& s)
{
    App& app = s.app;
    UiState& ui = *app.ui;
    if (s.entered) {
        ui.staff_open = true;
        ui.staff_tab = staff_tab_games;
        ui.staff_games_loaded = false;
    }
    if (!s.waited(1.2)) return;
    const bool offered = app.session.games_flag != 0;
    report("games: the tab is %s", offered ? "offered" : "not offered  <-- FAILED");
    take_screenshot(app, "G1_games_tab");
    GamesConfig& working = ui.staff_games;
    working.modes_off = modes_switched_off;
    // The mode mask is overwritten whole, but the map list is added to, so the name goes in only
    // when it is not there yet and never twice.
    if (working.map_enabled(map_switched_off)) working.maps_off.push_back(map_switched_off);
    advance(app, 1501);
}

void save_it(Step& s)
{
    App& app = s.app;
    if (!s.waited(0.8)) return;
    take_screenshot(app, "G2_games_changed");
    // Sends the working copy as edited in stage 1500. It is left unchanged afterwards because
    // stage 1502 compares the server's answer with it.
    app.session.edit_games(app.ui->staff_games);
    advance(app, 1502);
}

void read_it_back(Step& s)
{
    App& app = s.app;
    UiState& ui = *app.ui;
    if (!s.waited(1.5)) return;
    const GamesConfig server = server_games(app.session);
    // The mask drops bits beyond the known modes before counting, so a stray high bit cannot lower
    // the number. 0x0C40 has three bits set, giving mode_count - 3.
    const int played = mode_count - std::popcount(unsigned(server.modes_off & every_mode));
    const bool held =
        server.modes_off == ui.staff_games.modes_off && !server.map_enabled(map_switched_off);
    check(held, "games: the server plays %d game types, %zu map(s) off", played,
          server.maps_off.size());
    take_screenshot(app, "G3_games_saved");
    ui.staff_open = false;
    ui.make_room = proto::RoomSettings{};
    // Opens the window on a mode that has just been switched off. Stage 1503 passes only if the
    // window has moved to another mode by itself.
    ui.make_room.mode = pirate_mode;
    ui.make_room.map = "pirate";
    ui.make_room_open = true;
    advance(app, 1503);
}

void make_a_room(Step& s)
{
    App& app = s.app;
    UiState& ui = *app.ui;
    if (!s.waited(1.2)) return;
    const GamesConfig server = server_games(app.session);
    const int mode = ui.make_room.mode;
    // The bound keeps the shift within the 16-bit mask. With 0x0C40, mode 11 shifts to 1 and
    // counts as off, while mode 9 shifts to 6, whose lowest bit is 0.
    const bool mode_off = mode < 16 && (server.modes_off >> mode & 1) != 0;
    const std::vector<std::string> maps = app.maps_for_mode(mode, false);
    const bool listed = std::find(maps.begin(), maps.end(), map_switched_off) != maps.end();
    report("games: Make Room opened on %s%s; the killhouse %s", mode_info(mode).name,
           failed(mode_off), listed ? "is listed  <-- FAILED" : "is not listed");
    take_screenshot(app, "G4_make_room");
    proto::RoomSettings stepped;
    stepped.mode = occupy;
    // Modes 10 and 11 are both off, so one step up from 9 must pass over them and come round to 0,
    // which the report below expects.
    stepped.step_mode(1, app.session.allowed_modes());
    report("games: after Occupy the selector goes to %s%s", mode_info(stepped.mode).name,
           failed(stepped.mode != 0));
    ui.make_room_open = false;
    // An empty config has nothing switched off. It is sent whatever the reports above said, so a
    // failed check does not keep the games from being restored.
    app.session.edit_games(GamesConfig{});
    advance(app, 1504);
}

void all_back_on(Step& s)
{
    App& app = s.app;
    if (!s.waited(1.5)) return;
    const Session& session = app.session;
    check(session.modes_off == 0 && session.maps_off.empty(),
          "games: back to every game type and map");
    finish(app);
}

} // namespace

StageCode games_stage(int32_t stage)
{
    switch (stage) {
    case 1500: return open_the_tab;
    case 1501: return save_it;
    case 1502: return read_it_back;
    case 1503: return make_a_room;
    case 1504: return all_back_on;
    default: return nullptr;
    }
}

} // namespace tln::autotest
