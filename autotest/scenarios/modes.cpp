// The game modes scenario: one room and match per mode row. Each row makes
// its room from the lobby, starts the match, stands at the row's map item
// once the match has settled, photographs the match and the scores, logs
// what the game type's mode state publishes, and leaves for the lobby; the
// two horror rows also meet an undead (and row 5 plays the undead choice,
// the Hunter's skills and a death).
#include "autotest/scenarios/modes.h"

#include "autotest/stages.h"
#include "client/app.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/maps.h"
#include "game/rules/modes.h"

namespace tln::autotest {

const std::array<ModeCase, 10> mode_cases = {{
    {0, "missile", "tb_blast", 0, 4},
    {0, "nervegas", "tb_takeback", 2, 4},
    {4, "crossroad", "ctc", no_probe, 4},
    {5, "train", "captain", no_probe, 4},
    {6, "nervegashorror", "horror", no_probe, 24},
    {10, "villagehorror", "horror2", 7, 3},
    {8, "satellite", "slayer", no_probe, 4},
    {9, "silo", "occupy", 4, 4},
    {11, "pirateship", "pirate", 5, 6},
    {3, "basecamp", "sniper", no_probe, 4},
}};

namespace {

constexpr uint8_t hunter = 6; // the undead kind row 5 picks
// Team Slayer and Sniper Mode publish no mode state of their own.
constexpr int quiet_rows[] = {6, 9};

struct Scenario {
    int step = 0;
    double since = 0;
    bool from_the_undead = false; // the meeting seen from the undead's side
} state;

bool has_undead_class(const GameWorld::ModePlayer* entry)
{
    return entry && (entry->role == 2 || entry->role == 3);
}

const GameWorld::ModePlayer* own_entry(const GameWorld& world) { return world.find_player(world.own_id); }

void go_to(App& app, int step)
{
    state.step = step;
    state.since = app.frame_time;
}

// The meeting of a horror row: the self-test's soldier before an undead. When
// the server's first infection fell on him and no other undead is shown, no
// other may turn before the row's time is up (he attacks nobody): he then
// meets the other side, a human, as the undead he is.
bool meet(GameWorld& world)
{
    if (world.nearest_enemy()) {
        state.from_the_undead = false;
        return true;
    }
    state.from_the_undead = has_undead_class(own_entry(world)) && world.nearest_enemy(false);
    return state.from_the_undead;
}

void preview(GameWorld& world, uint8_t kind, bool flag)
{
    world.test_undead_class = kind;
    world.test_choice_panel = flag;
}

void mode_row(Step& s)
{
    App& app = s.app;
    const int row = (app.autotest_step - modes_first_stage) / 10;
    const ModeCase& c = mode_cases[size_t(row)];
    if (s.entered) go_to(app, 0);
    const double t = app.frame_time - state.since;
    const std::string base = eng::format("M%d_%s", row, c.label);
    GameWorld* world = app.world.get();

    switch (state.step) {
    case 0:
        if (app.screen == Screen::lobby && t > 0.8) {
            app.session.create_room(mode_room(c));
            go_to(app, 1);
        }
        break;
    case 1:
        if (app.screen == Screen::room && t > 1.2) {
            take_screenshot(app, base + "_room");
            app.session.start_game();
            go_to(app, 2);
        }
        break;
    case 2:
        if (app.screen == Screen::match && world && world->ready() && t > c.settle) {
            float pitch = 0;
            if (c.probe != no_probe && !world->autotest_probe_item(c.probe, pitch))
                error("modes: %s: nothing of that kind to stand at  <-- FAILED", c.label);
            go_to(app, 3);
        } else if (t > 90) {
            error("modes: %s: the match never began  <-- FAILED", c.label);
            go_to(app, 5);
        }
        break;
    case 3:
        if (world && t > 0.8) {
            take_screenshot(app, base + "_match");
            report("%s", mode_state_line(row, *world).c_str());
            world->test_show_scores = true;
            go_to(app, 4);
        }
        break;
    case 4:
        if (world && t > 0.5) {
            take_screenshot(app, base + "_scores");
            world->test_show_scores = false;
            if (row == 5) {
                if (!has_undead_class(own_entry(*world))) preview(*world, hunter, true);
                go_to(app, 8);
            } else if (row == 4) {
                go_to(app, 9);
            } else {
                app.leave_match();
                go_to(app, 5);
            }
        }
        break;
    case 5:
        if (back_to_lobby(app, t)) go_to(app, 6);
        break;
    case 6:
        if (app.screen == Screen::lobby && t > 1) advance(app, modes_first_stage + 10 * (row + 1));
        break;
    case 7:
        if (world && t > 0.7) {
            // Only the stand in front of him matters, not whether one was found.
            world->nearest_enemy(!state.from_the_undead);
            go_to(app, 10);
        }
        break;
    case 8:
        if (world && t > 0.5) {
            take_screenshot(app, base + "_select");
            if (has_undead_class(own_entry(*world)))
                world->choose_undead(hunter);
            else
                preview(*world, hunter, false);
            go_to(app, 12);
        }
        break;
    case 9:
        if (world && meet(*world)) {
            if (state.from_the_undead)
                report("modes: %s: you are the only undead: you meet a soldier of the other side",
                       c.label);
            go_to(app, 7);
        } else if (t > 30) {
            error("modes: %s: no undead came into sight  <-- FAILED", c.label);
            go_to(app, 7);
        }
        break;
    case 10:
        if (world && t > 0.15) {
            take_screenshot(app, base + "_undead");
            if (row == 5) {
                preview(*world, hunter, false);
                world->autotest_sample_kill();
                go_to(app, 11);
            } else {
                app.leave_match();
                go_to(app, 5);
            }
        }
        break;
    case 11:
        if (world && t > 0.8) {
            take_screenshot(app, base + "_death");
            preview(*world, 0, true);
            app.leave_match();
            go_to(app, 5);
        }
        break;
    case 12:
        if (world && t > 0.5 && world->alive) {
            take_screenshot(app, base + "_skills");
            preview(*world, 0, true);
            go_to(app, 9);
        } else if (world && t > 20) {
            error("modes: %s: never came in as a Hunter  <-- FAILED", c.label);
            preview(*world, 0, true);
            go_to(app, 9);
        }
        break;
    default:
        break;
    }
}

void modes_end(Step& s) { finish(s.app); }

} // namespace

proto::RoomSettings scenario_room(std::string name, int mode, const char* map)
{
    proto::RoomSettings r;
    r.name = std::move(name);
    r.password.clear();
    r.mode = uint8_t(mode);
    r.map = map;
    r.max_players = 16;
    r.third_person = 0;
    r.observers = r.join_in_progress = r.balance_teams = 1;
    r.night = is_horror_map(map) ? 1 : 0;
    r.no_sniper = r.clan_match = 0;
    return r;
}

bool back_to_lobby(App& app, double step_clock)
{
    if (app.screen == Screen::room && step_clock > 1) {
        app.session.leave_room();
        return true;
    }
    if (step_clock > 15) {
        app.go(Screen::lobby);
        return true;
    }
    return false;
}

proto::RoomSettings mode_room(const ModeCase& row)
{
    const ModeInfo& info = mode_info(row.mode);
    proto::RoomSettings r = scenario_room(std::string("Autotest ") + info.name, row.mode, row.map);
    r.goal = info.goal_default;
    r.time_limit = info.time_default;
    r.bots = 7;
    r.bot_level = 0;
    return r;
}

std::string mode_state_line(int row, const GameWorld& world)
{
    const ModeCase& c = mode_cases[size_t(row)];
    const GameWorld::ModePlayer* own = own_entry(world);
    std::string role = "a soldier";
    if (has_undead_class(own))
        role = horror_class_info(own->horror_class).name;
    else if (own && own->role == 1)
        role = "a captain";
    bool quiet = false;
    for (int r : quiet_rows) quiet = quiet || r == row;
    const bool silent = world.objectives.empty() && world.mode_players.empty();
    return eng::format("modes: %s on %s: %zu objectives, %zu roles, phase %u; you are %s%s",
                       mode_info(c.mode).name, c.map, world.objectives.size(), world.mode_players.size(),
                       unsigned(world.hosts_turned), role.c_str(),
                       silent && !quiet ? "  <-- FAILED (the game type said nothing)" : "");
}

int modes_step() { return state.step; }

StageCode modes_stage(int32_t stage)
{
    if (stage == modes_end_stage) return modes_end;
    if (stage >= modes_first_stage && stage < modes_end_stage && stage % 10 == 0) return mode_row;
    return nullptr;
}

} // namespace tln::autotest
