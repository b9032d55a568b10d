// The Games tab: which game types and maps the joined server plays, edited
// on a working copy loaded on every visit and sent whole.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "client/app.h"
#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/channels.h"
#include "game/rules/modes.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace tln {

// Joins the maps known here with those the server has switched off, so that a switched-off map
// unknown here is still listed and can be switched on again. Names are compared without case:
// known "a", "b" and off "B", "c" give "a", "b", "c".
std::vector<std::string> games_map_names(std::vector<std::string> known,
                                         const std::vector<std::string>& maps_off)
{
    for (const std::string& off : maps_off) {
        const bool listed = std::any_of(known.begin(), known.end(), [&](const std::string& name) {
            return eng::equals_nocase(name, off);
        });
        if (!listed) known.push_back(off);
    }
    return known;
}

// Compares the two lists of switched-off maps as sets. Switching a map on and off again moves it
// to the end, so "a", "b" becomes "b", "a", which is no change. With equal sizes it is enough to
// look for a name the server still plays, as long as no list repeats a name.
bool games_changed(const GamesConfig& working, const GamesConfig& server)
{
    if (working.modes_off != server.modes_off) return true;
    if (working.maps_off.size() != server.maps_off.size()) return true;
    // Untouched, the copy holds the server's names in its order.
    if (working.maps_off == server.maps_off) return false;
    return std::any_of(working.maps_off.begin(), working.maps_off.end(),
                       [&](const std::string& name) { return server.map_enabled(name); });
}

// Turns one map over. At games_maps_max a further map cannot be switched off and the click does
// nothing; switching on always works and removes the name in any mix of case.
void switch_map(GamesConfig& working, const std::string& name)
{
    if (working.map_enabled(name)) {
        if (working.maps_off.size() < games_maps_max) working.maps_off.push_back(name);
        return;
    }
    std::erase_if(working.maps_off,
                  [&](const std::string& off) { return eng::equals_nocase(off, name); });
}

namespace {

int modes_on(uint16_t modes_off)
{
    // Each set bit is a type switched off, and only the low twelve bits count. 0x0005 means two
    // types fewer than mode_count.
    return mode_count - std::popcount(unsigned(modes_off & 0x0FFF));
}

void draw_types(GamesConfig& g)
{
    char text[64];
    const int on = modes_on(g.modes_off);
    std::snprintf(text, sizeof text, "GAME TYPES  %d of %d played", on, mode_count);
    ui::classic_label(text, 108, 158, 392);
    for (int i = 0; i < mode_count; ++i) {
        bool played = (g.modes_off >> i & 1) == 0;
        // The last type still played has its box locked, so the boxes cannot bring the count to
        // zero.
        const bool only = played && on == 1;
        // A click turns played over, and the bit gets the opposite: unticking type 3 when all are
        // played gives 0x0008.
        if (ui::classic_checkbox(13500 + i, mode_info(i).name, played, !only,
                                 only ? "A server plays at least one game type" : nullptr, 112,
                                 184 + 24.0f * float(i)))
            g.modes_off = uint16_t(played ? g.modes_off & ~(1u << i) : g.modes_off | 1u << i);
    }
    if (ui::classic_text_button(13520, "All on", g.modes_off != 0, nullptr, 108, 480, 228, 504))
        g.modes_off = 0;
    draw_wrapped_text("Switched off: no room is made with it, changed to it or started with it. A "
                      "room that already has it picks another before it starts.",
                      staff::grey, 4, 108, 516, 392);
    draw_wrapped_text("A map switched off is never chosen or drawn at random; a room that had it "
                      "draws another when it starts.",
                      staff::grey, 4, 108, 592, 392);
}

} // namespace

// Drawn at the panel's tab area, (108, 158, 916, 674).
void games_tab(App& app, float, float, float, float)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    if (s.games_flag == 0) {
        ui::classic_text("This server's Game Masters choose what it plays.", staff::grey, 1, false,
                         108, 238, 916, 258, 12);
        return;
    }
    // What the session holds now, gathered afresh on each frame as the measure for changes and the
    // source for Revert.
    GamesConfig server;
    server.modes_off = s.modes_off;
    server.maps_off = s.maps_off;
    GamesConfig& g = u.staff_games;
    // Runs once until the flag is cleared, so edits last from frame to frame. The names are fixed
    // at the same moment: a map that is switched on stays in the list although it has left
    // maps_off.
    if (!u.staff_games_loaded) {
        g = server;
        u.staff_games_names = games_map_names(app.room_map_names(), g.maps_off);
        u.staff_games_loaded = true;
    }
    draw_types(g);

    const std::vector<std::string>& names = u.staff_games_names;
    const size_t played = size_t(std::count_if(
        names.begin(), names.end(), [&](const std::string& n) { return g.map_enabled(n); }));
    char text[64];
    std::snprintf(text, sizeof text, "MAPS  %zu of %zu played", played, names.size());
    ui::classic_label(text, 408, 158, 916);
    ui::classic_text("Find", staff::grey, 0, false, 408, 182, 452, 200, 12);
    ui::classic_edit(13521, u.staff_games_filter, int(map_name_max), "a map's name or id", false,
                     true, 452, 180, 786, 202, staff::field_back, staff::light);
    if (ui::classic_text_button(13522, "All on", !g.maps_off.empty(), nullptr, 792, 179, 916, 203))
        g.maps_off.clear();

    const std::string filter = eng::to_lower(trim_blanks(u.staff_games_filter));
    // Holds places in names, not names. A row therefore goes through shown first and then through
    // names, both when drawn and when clicked.
    std::vector<int> shown;
    shown.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (filter.empty() || eng::to_lower(names[i]).find(filter) != std::string::npos ||
            eng::to_lower(app.map_title(names[i])).find(filter) != std::string::npos)
            shown.push_back(int(i));
    }
    // Nothing is ever shown as selected, because a click switches the map at once.
    const int clicked = ui::classic_list(
        13523, int(shown.size()), -1,
        [&](int row, float x0, float y0, float x1, float y1, bool hovered, bool) {
            const std::string& name = names[size_t(shown[size_t(row)])];
            const bool on = g.map_enabled(name);
            ui::classic_text(one_line(app.map_title(name)), on ? staff::light : staff::grey, 0,
                             false, x0 + 8, y0 + 4, x0 + 260, y1, 12);
            ui::classic_text(one_line(name), staff::grey, 0, false, x0 + 264, y0 + 5, x1 - 70, y1,
                             11);
            ui::classic_text(on ? "ON" : "OFF", on ? staff::good : staff::danger, 2, false, x1 - 66,
                             y0 + 4, x1 - 8, y1, 12);
            if (hovered) ui::status_text(on ? "Click: switch it off" : "Click: switch it on");
        },
        408, 210, 916, 634, 26);
    if (clicked >= 0 && size_t(clicked) < shown.size())
        switch_map(g, names[size_t(shown[size_t(clicked)])]);
    if (shown.empty())
        ui::classic_text(names.empty() ? "No maps read." : "No map by that name.", staff::grey, 1,
                         false, 408, 248, 916, 268, 12);

    // Worked out after the types and the list, so a click in this frame already counts for both
    // buttons.
    const bool changed = games_changed(g, server);
    // Saving asks again for at least one type, in case the copy came from the server with none.
    // The whole copy is sent, and the note below stays until the session's values match it.
    if (ui::classic_text_button(13524, "Save", modes_on(g.modes_off) >= 1 && changed,
                                "Everyone on this server sees the change at once", 806, 642, 916,
                                668))
        s.edit_games(g);
    if (ui::classic_text_button(13525, "Revert", changed, nullptr, 696, 642, 800, 668)) g = server;
    if (changed)
        ui::classic_text("Not saved yet.", staff::attention, 0, false, 408, 646, 686, 666, 12);
}

} // namespace tln
