// The main walk from the boot screen to the started match: the boot and
// server screens, signing in (creating the account the first time), the
// code name, the server's packs, the channel and the scenario choice in the
// lobby, and joining a listed room instead of making one.
#include <cstring>

#include "autotest/stages.h"
#include "autotest/walk/start_walk.h"
#include "client/app.h"
#include "game/service/tickets.h"
#include "ui/kit/modals.h"
#include "ui/menus/windows.h"

namespace tln::autotest {

namespace walk {

namespace {

// The App's two once-flags of the walk: they act once per process.
bool& code_name_sent(App& app) { return app.autotest_switches[1]; }
bool& role_posted(App& app) { return app.autotest_switches[2]; }

// The service's Game Master role, which the staff stages need.
constexpr int game_master_role = 2;

} // namespace

WalkOnce& walk_once()
{
    static WalkOnce once;
    return once;
}

std::string account_name(const App& app)
{
    return app.options.user.empty() ? "autotest" : app.options.user;
}

std::string code_name(const App& app)
{
    return app.options.user.empty() ? "Autotest" : app.options.user;
}

std::string password(const App& app)
{
    return app.options.pass.empty() ? app.settings.autotest_password : app.options.pass;
}

std::string room_map(const App& app)
{
    return app.options.map.empty() ? "crossroad" : app.options.map;
}

void boot(Step& s)
{
    App& app = s.app;
    // The boot page hands over to the servers page in the frame in which
    // it drew itself last, before this step: that frame's picture is still
    // the boot page's. On a slow machine the loading can end within one
    // frame, and that frame is the only one past the first third.
    const bool handed_over = app.screen == Screen::servers && app.screen_entered == app.frame_time;
    if (!handed_over &&
        (app.screen != Screen::boot || app.loading_progress.load() <= 0.3f || !s.waited(0.4)))
        return;
    take_screenshot(app, "01_boot");
    next_stage(app);
}

void servers(Step& s)
{
    if (s.app.screen != Screen::servers || !s.waited(1.2)) return;
    take_screenshot(s.app, "02_servers");
    next_stage(s.app);
}

void fill_sign_in(Step& s)
{
    App& app = s.app;
    UiState& u = *app.ui;
    u.typed_user = account_name(app);
    u.typed_password = password(app);
    u.typed_password_again = u.typed_password;
    u.signin_open = true;
    u.create_account = true;
    ui::open_modal("Sign in");
    next_stage(app);
}

void send_sign_in(Step& s)
{
    if (!s.waited(0.8)) return;
    take_screenshot(s.app, "03_sign_in");
    s.app.sign_in(true);
    next_stage(s.app);
}

void sign_in_and_join(Step& s)
{
    App& app = s.app;
    UiState& u = *app.ui;
    Session& session = app.session;

    // The account exists from an earlier run: sign in to it instead.
    if (!u.signin_status.empty()) {
        if (u.signin_status.find("taken") != std::string::npos) {
            u.signin_status.clear();
            u.create_account = false;
            app.sign_in(false);
        } else {
            error("signing in failed: %s  <-- FAILED", u.signin_status.c_str());
            u.signin_status.clear();
        }
    }

    if (app.screen == Screen::codename && s.waited(1.0) && !code_name_sent(app)) {
        take_screenshot(app, "04_code_name");
        session.set_code_name(code_name(app), 0);
        code_name_sent(app) = true;
    }

    if (!session.signed_in || session.quas.token.empty() || app.screen != Screen::servers ||
        u.joining || session.state == Session::joined || !s.waited(0.5))
        return;
    // Only a development service on this machine takes the role from the
    // client itself; a remote one never hears of it.
    if (is_local_address(session.quas.base()) && !role_posted(app)) {
        role_posted(app) = true;
        eng::json::Value body(eng::json::Kind::object);
        body["username"] = u.typed_user;
        body["role"] = game_master_role;
        session.quas.post("/v1/dev/role", body, nullptr, quas_timeout);
        restart_clock(app);
        return;
    }
    if (!app.options.server.empty()) {
        app.join_server(ServerEntry::from_saved({"Test server", app.options.server}), "");
        next_stage(app);
        return;
    }
    const std::vector<ServerEntry> list = app.server_list();
    if (list.empty()) {
        error("no server to join (this game hosts none: name one with --server)  <-- FAILED");
        finish(app);
        return;
    }
    app.join_server(list.front(), "");
    next_stage(app);
}

void enter_channel(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    if (session.download && session.download->asking && !session.download->entries.empty()) {
        take_screenshot(app, "04b_packs_asked");
        report("the server's packs: %zu, %llu bytes to download",
               session.download->entries.size(),
               static_cast<unsigned long long>(session.download->missing_bytes));
        session.accept_packs();
        restart_clock(app);
        return;
    }
    if (session.join_phase == Session::phase_downloading ||
        session.join_phase == Session::phase_mounting) {
        restart_clock(app);
        return;
    }
    if (app.screen != Screen::channels || !s.waited(1.2)) return;
    take_screenshot(app, "05_channels");
    session.enter_channel(10);
    next_stage(app);
}

void choose_path(Step& s)
{
    App& app = s.app;
    if (app.screen != Screen::lobby || !s.waited(1.2)) return;
    const LaunchOptions& o = app.options;
    // The first flag given decides; the order is the scenarios' own.
    const struct {
        bool given;
        int32_t stage;
    } scenarios[] = {
        {o.join, 40},      {o.modes, 500},  {o.movement, 700}, {o.killmarks, 950},
        {o.social, 900},   {o.shop, 1000},  {o.knife, 1300},   {o.throws, 1400},
        {o.games, 1500},   {o.cannon, 1200}, {o.wear, 1100},
    };
    for (const auto& scenario : scenarios) {
        if (scenario.given) {
            advance(app, scenario.stage);
            return;
        }
    }
    take_screenshot(app, "06_lobby");
    if (o.pad_test) {
        advance(app, 200);
        return;
    }
    open_options(app, 0, 0);
    advance(app, 30);
}

void join_listed_room(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    if (app.screen != Screen::lobby || session.rooms.empty() || !s.waited(0.5)) return;
    // The map is ordered by number: its first room is the lowest.
    session.join_room(session.rooms.begin()->first, "", 0);
    next_stage(app);
}

void take_seat(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    if (app.screen != Screen::room || !s.waited(1.0) || !session.room) return;
    take_screenshot(app, "08_room_joined");
    for (const proto::SeatInfo& seat : session.room->seats) {
        if (seat.id != uint32_t(session.own_id)) continue;
        uint8_t team = seat.team;
        if (app.options.watch && team <= 1) team = uint8_t(1 - team);
        session.choose_team(team);
    }
    session.set_ready(true);
    advance(app, 11);
}

} // namespace walk

StageCode walk_start_stage(int32_t stage)
{
    using namespace walk;
    switch (stage) {
    case 0: return boot;
    case 1: return servers;
    case 2: return fill_sign_in;
    case 3: return send_sign_in;
    case 4: return sign_in_and_join;
    case 5: return enter_channel;
    case 6: return choose_path;
    case 7: return make_room;
    case 8: return room_shown;
    case 9: return shop_shown;
    case 10: return start_match;
    case 20: return character_shop;
    case 21: return room_soldier;
    case 22: return inventory_weapons;
    case 23: return inventory_characters;
    case 24: return item_shop;
    case 25: return buy_days;
    case 26: return inventory_items;
    case 27: return use_colour;
    case 28: return charshop_torso;
    case 29: return parts_worn;
    case 30: return options_tour;
    case 31: return credits_opened;
    case 32: return credits_names;
    case 33: return credits_end;
    case 34: return clan_form;
    case 35: return clan_found;
    case 36: return clan_shown;
    case 37: return clan_left;
    case 38: return make_room_form;
    case 40: return join_listed_room;
    case 41: return take_seat;
    default: return nullptr;
    }
}

} // namespace tln::autotest
