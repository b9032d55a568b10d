// The main walk's tours from the lobby: the Options window's pages and
// tabs, the credits, the clan window (founding the fixture clan, or
// leaving it when an earlier run left the account in it), and the Make
// Room window filled for the room the walk makes.
#include <cfloat>

#include <imgui.h>

#include "autotest/walk/start_walk.h"
#include "client/app.h"
#include "game/rules/maps.h"
#include "game/service/self_test_fixture.h"
#include "ui/kit/classic/space.h"
#include "ui/menus/boot.h"

namespace tln::autotest::walk {

namespace {

struct TourRow {
    const char* shot;
    int page;
    int tab;
    bool pointer;
    float x, y; // the classic page point the pointer rests on
};

constexpr TourRow tour_rows[] = {
    {"06b_options_display", 0, 0, false, 0, 0},
    {"06b2_options_graphics", 0, 1, true, 250, 315},
    {"06b3_options_sound", 0, 2, false, 0, 0},
    {"06b4_options_game", 0, 3, true, 250, 320},
    {"06b5_options_crosshair", 0, 4, false, 0, 0},
    {"06c_options_controls", 1, 0, false, 0, 0},
    {"06c2_options_controller", 1, 1, false, 0, 0},
    {"06d_options_radio", 1, 2, false, 0, 0},
    {"06e_options_macro", 2, 0, false, 0, 0},
};
constexpr int tour_row_count = int(std::size(tour_rows));

// The clan the walk founds: its mark, name and text.
ClanMark fixture_mark() { return ClanMark{7, 4, 20, {}}; }
constexpr const char* fixture_clan_text = "Scrims on Fridays.";

bool in_clan(const Session& session) { return session.clan && session.clan->member; }

} // namespace

void options_tour(Step& s)
{
    App& app = s.app;
    UiState& u = *app.ui;
    int& tour_row = walk_once().tour_row;
    if (tour_row < tour_row_count) {
        const TourRow& row = tour_rows[tour_row];
        // Two tabs show what their rows do under the pointer; elsewhere no
        // pointer hovers anything.
        const ImVec2 at = row.pointer ? ui::classic_to_screen(row.x, row.y)
                                      : ImVec2(-FLT_MAX, -FLT_MAX);
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
    }
    if (!s.waited(0.7)) return;
    if (tour_row < tour_row_count) take_screenshot(app, tour_rows[tour_row].shot);
    ++tour_row;
    if (tour_row >= tour_row_count) {
        u.credits_open = true;
        u.credits_opened = app.frame_time;
        u.credits_offset = 0.0f;
        u.credits_manual = false;
        advance(app, 31);
        return;
    }
    const TourRow& next = tour_rows[tour_row];
    u.options_page = next.page;
    (next.page == 0 ? u.options_system_tab : u.options_controls_tab) = next.tab;
    u.touch_arrange_open = false;
    u.touch_drag = -1;
    restart_clock(app);
}

void credits_opened(Step& s)
{
    if (!s.waited(0.8)) return;
    UiState& u = *s.app.ui;
    take_screenshot(s.app, "06h_credits");
    report("the credits name %d who donated and %d beta testers",
           count_credits_names("DONATED DURING DEVELOPMENT"), count_credits_names("BETA TESTERS"));
    u.credits_offset = 470.0f;
    u.credits_manual = true;
    next_stage(s.app);
}

void credits_names(Step& s)
{
    if (!s.waited(0.5)) return;
    take_screenshot(s.app, "06i_credits_names");
    s.app.ui->credits_offset = 1000000.0f;
    next_stage(s.app);
}

void credits_end(Step& s)
{
    if (!s.waited(0.5)) return;
    UiState& u = *s.app.ui;
    take_screenshot(s.app, "06j_credits_end");
    u.credits_open = false;
    u.options_page = 0;
    u.options_system_tab = 1; // the GRAPHICS tab, where the taps are counted
    u.options_clicks = 0;
    advance(s.app, 203);
}

void clan_form(Step& s)
{
    if (!s.waited(0.5)) return;
    UiState& u = *s.app.ui;
    u.clans_open = true;
    u.clans_tab = 4; // Found a clan
    u.found_mark = fixture_mark();
    u.found_name_text = fixture_clan;
    u.found_notice_text = fixture_clan_text;
    s.app.session.request_clan();
    next_stage(s.app);
}

void clan_found(Step& s)
{
    Session& session = s.app.session;
    if (!s.waited(1.2) || !session.clan) return;
    take_screenshot(s.app, "06f_clan_found");
    if (in_clan(session))
        session.clan_leave();
    else
        session.clan_create(fixture_clan, fixture_clan_text, fixture_mark());
    next_stage(s.app);
}

void clan_shown(Step& s)
{
    if (s.waited(1.0) && in_clan(s.app.session)) {
        take_screenshot(s.app, "06g_clan");
        advance(s.app, 300);
        return;
    }
    // Left, or refused: the extras need the clan, so they are passed by.
    if (s.waited(4.0)) next_stage(s.app);
}

void clan_left(Step& s)
{
    if (!s.waited(0.3)) return;
    if (in_clan(s.app.session)) s.app.session.clan_leave();
    s.app.ui->clans_open = false;
    next_stage(s.app);
}

void make_room_form(Step& s)
{
    if (!s.waited(0.5)) return;
    App& app = s.app;
    UiState& u = *app.ui;
    const std::string map = room_map(app);
    const std::string& daytime = app.options.daytime;
    u.make_room.name = "Autotest room";
    u.make_room.map = map;
    if (daytime == "night")
        u.make_room.night = 1;
    else if (daytime == "day")
        u.make_room.night = 0;
    else
        u.make_room.night = is_horror_map(map) ? 1 : 0;
    u.daytime_picked = !daytime.empty();
    u.make_room_open = true;
    advance(app, 7);
}

} // namespace tln::autotest::walk
