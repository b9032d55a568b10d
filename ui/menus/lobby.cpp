// Rooms and soldiers come from the game server as they stand this frame:
// names, hosts, clans and maps are drawn as text and never become widget
// ids; a mode past the table's last row reads as that row. The page keeps
// only the picked room, the side tab and the search text; everything else
// is rebuilt each frame.
#include "ui/menus/lobby.h"

#include <imgui.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "client/app.h"
#include "eng/text.h"
#include "game/rules/maps.h"
#include "game/rules/modes.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/toasts.h"
#include "ui/menus/chat_box.h"
#include "ui/menus/furniture.h"
#include "ui/menus/make_room.h"
#include "ui/menus/soldier_menu.h"
#include "ui/social/friend_panel.h"
#include "ui/social/id_card.h"

namespace tln {

namespace {

constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t soft = 0xffc2c8c8;
constexpr uint32_t light = 0xffe8ecec;
// Packed as alpha, blue, green, red from the high byte down: here blue 0x48, green 0xd0, red 0x60.
constexpr uint32_t green = 0xff48d060;
constexpr uint32_t orange = 0xff2692ec;
constexpr uint32_t own_colour = 0xff5edde0;
constexpr int last_mode = 11;

// The values are the tab indices that node_tabs takes and returns. lobby_page also relies on their
// order: everything below tab_details shows the soldier list.
enum LobbyTab { tab_all = 0, tab_in_lobby = 1, tab_details = 2, tab_friends = 3 };

// To be applied before mode_info or mode_title, as the mode is a byte from the server: 11 stays
// 11, 200 becomes 11.
int table_mode(uint8_t mode) { return std::min<int>(mode, last_mode); }

ui::ListCell cell(std::string text, uint32_t colour, int align = 1, bool bold = false)
{
    ui::ListCell c;
    c.text = std::move(text);
    c.colour = colour;
    c.align = align;
    c.bold = bold;
    return c;
}

// A clan match is titled by its two sides; an empty second name means that no opponent is set,
// which reads "any clan".
std::string room_title(const proto::RoomSummary& r)
{
    if (!r.clan_match) return r.name;
    return r.clan_names[0] + " vs " + (r.clan_names[1].empty() ? "any clan" : r.clan_names[1]);
}

// 0 and 1 have their own words; every other value counts as a running game.
const char* room_status(uint8_t playing)
{
    return playing == 0 ? "WAITING" : playing == 1 ? "LOADING" : "GAMING";
}

// The cells must keep the order and number of the column titles in lobby_page. A room that is no
// longer waiting has all its cells in grey, so the ones still waiting stand out.
ui::ListRow room_row(uint16_t number, const proto::RoomSummary& r)
{
    const bool waiting = r.playing == 0;
    const uint32_t plain = waiting ? soft : grey, bright = waiting ? light : grey;
    ui::ListRow row;
    row.id = number;
    row.cells.reserve(8);
    row.cells.push_back(cell(std::to_string(number), plain));
    row.cells.push_back(
        cell(eng::to_upper(mode_title(table_mode(r.mode), r.no_sniper != 0, r.clan_match != 0)), plain));
    row.cells.push_back(cell(room_title(r), bright, 1, true));
    row.cells.push_back(cell(r.host, bright, 0));
    row.cells.push_back(cell(eng::format("%u/%u", unsigned(r.players), unsigned(r.max_players)), bright));
    row.cells.push_back(cell(r.locked ? "Locked" : "Open", plain));
    row.cells.push_back(cell(room_status(r.playing), plain));
    // Green or orange only while the room waits; after that the grey of the row wins over the
    // switch's own colour.
    row.cells.push_back(cell(r.join_in_progress ? "On" : "Off",
                             !waiting ? grey : r.join_in_progress ? green : orange));
    return row;
}

// The picked room: a number below 1 is looked up as 0, one past the
// protocol's numbers finds none.
const proto::RoomSummary* picked_room(const Session& s, int selected)
{
    const int number = std::max(selected, 0);
    // Tested before the cast, which would wrap: 65537 would find room 1.
    if (number > 0xffff) return nullptr;
    auto it = s.rooms.find(uint16_t(number));
    return it == s.rooms.end() ? nullptr : &it->second;
}

// Builds one row for each soldier and, in step with it, a list of pointers to the records, so that
// a clicked row leads back to its soldier. A right click opens the soldier menu, a double click
// starts a whisper.
void soldiers_panel(App& app, const ui::PageHolder& page, bool lobby_only)
{
    Session& s = app.session;
    UiState& u = *app.ui;
    // Rows carry their index here: soldier ids use all 32 bits.
    static std::vector<ui::ListRow> rows;
    // Points into s.lobby_users, so the entries hold only for this call; both lists are static
    // just to keep their memory, and are cleared before use.
    static std::vector<const proto::LobbyUser*> listed;
    rows.clear();
    listed.clear();
    for (const auto& [id, soldier] : s.lobby_users) {
        // Room 0 stands for the lobby itself.
        if (lobby_only && soldier.room != 0) continue;
        // An own id of 0 means none is known, so it must not match anyone.
        const bool own = s.own_id != 0 && id == uint32_t(s.own_id);
        ui::ListRow& row = rows.emplace_back();
        // Taken before the push below, so the id is the index this soldier gets in `listed`.
        row.id = int(listed.size());
        listed.push_back(&soldier);
        row.cells.reserve(3);
        // A name colour the soldier carries comes first, even for the player himself; the own
        // colour marks him only when he has none.
        const uint32_t name_colour = soldier.name_colour != 0 ? ui::name_colour(soldier.name_colour)
                                     : own                    ? own_colour
                                                              : light;
        row.cells.push_back(cell(soldier.name, name_colour, 0, true));
        ui::ListCell& level = row.cells.emplace_back();
        level.picture = ui::class_icon(app.sheets, rank_for_xp(soldier.xp));
        level.align = 1;
        row.cells.push_back(
            cell(soldier.room != 0 ? eng::format("Room %u", unsigned(soldier.room)) : "Lobby", soft));
    }
    static const std::string titles[] = {"Codename", "Level", "Location"};
    const ui::ListClick click = ui::node_listbox(page, 14, rows.data(), int(rows.size()), -1, titles, 3);
    // A negative id means no row was clicked; the upper check keeps the index inside `listed`.
    if (click.row_id < 0 || size_t(click.row_id) >= listed.size()) return;
    // A copy, so the calls below do not depend on the record staying where it is in the session's
    // map.
    const proto::LobbyUser soldier = *listed[size_t(click.row_id)];
    if (click.right_clicked) open_soldier_menu(app, soldier.id, soldier.name, soldier.clan);
    const bool own = s.own_id != 0 && soldier.id == uint32_t(s.own_id);
    // The player cannot whisper to himself.
    if (click.double_clicked && !own) start_whisper(u, soldier.name);
}

// Fills the side panel for the picked room. With no room, either unpicked or gone from the
// server's list, only the empty list at node 54 is drawn.
void details_panel(App& app, const ui::PageHolder& page, const proto::RoomSummary* room)
{
    static const std::string titles[] = {"Codename", "Level", "Kill/Death"};
    if (!room) {
        ui::node_listbox(page, 54, nullptr, 0, -1, titles, 3);
        return;
    }
    const ModeInfo& info = mode_info(table_mode(room->mode));
    ui::node_image(page, 42, ui::jpg_image(app.sheets, room->map, ""), false);
    ui::node_text(page, 44, info.name ? info.name : "", light, 1, false);
    ui::node_text(page, 45, eng::format("%u / %u", unsigned(room->players), unsigned(room->max_players)),
                  light, 1, false);
    ui::node_text(page, 46, app.map_title(room->map) + (room->night == 1 ? " (Night)" : ""), light, 1,
                  false);
    // Loading counts as a game here: the room can no longer be prepared.
    ui::node_text(page, 47, room->playing == 0 ? "WAITING" : "GAMING", room->playing == 0 ? green : orange,
                  1, false);
    // Team modes use the two lists at nodes 57 and 58, one for each side; the others share the
    // single list at node 54.
    if (info.teams) {
        ui::node_listbox(page, 57, nullptr, 0, -1, titles, 3);
        ui::node_listbox(page, 58, nullptr, 0, -1, titles, 3);
    } else {
        ui::node_listbox(page, 54, nullptr, 0, -1, titles, 3);
    }
}

void flip_invitations(App& app)
{
    Settings& settings = app.settings;
    // Flipped before anything else, so the saved file, the session and the toast all get the new
    // value.
    settings.room_invites = !settings.room_invites;
    app.save_settings();
    app.session.set_invites(settings.room_invites);
    ui::toast(ui::ToastInfo, "%s",
              settings.room_invites ? "Other soldiers may invite you to their rooms."
                                    : "Invitations to rooms are blocked.");
}

} // namespace

// One string handed out by reference: lobby_page lets the edit field write straight into it.
std::string& lobby_search_text()
{
    static std::string text;
    return text;
}

void lobby_room_rows(const std::map<uint16_t, proto::RoomSummary>& rooms, std::string_view search,
                     std::vector<ui::ListRow>& out)
{
    out.clear();
    const std::string wanted = eng::to_lower(search);
    for (const auto& [number, room] : rooms) {
        // An empty search lists every room. "12" lists room 12 and any room with 12 in its name,
        // but not room 112 for its number alone, because the number has to match as a whole.
        if (!wanted.empty() && eng::to_lower(room.name).find(wanted) == std::string::npos &&
            std::to_string(number) != search)
            continue;
        out.push_back(room_row(number, room));
    }
}

void prepare_new_room(App& app)
{
    Session& s = app.session;
    UiState& u = *app.ui;
    proto::RoomSettings& room = u.make_room;
    room.name = own_code_name(s) + "'s room";
    room.password.clear();
    // The last entry of the channel's number decides.
    bool clan_war = false;
    for (const proto::ChannelInfo& c : s.channels)
        if (c.id == s.channel) clan_war = c.kind == 3;
    room.clan_match = clan_war ? 1 : 0;
    if (clan_war) {
        // A Clan War room can only be of mode 0 or 1. Any other kept mode falls back to 0 and
        // takes that mode's goal and time, since the old values belonged to another mode.
        if (room.mode != 0 && room.mode != 1) {
            room.mode = 0;
            room.goal = mode_info(0).goal_default;
            room.time_limit = mode_info(0).time_default;
        }
        // Replaces the player's name set above.
        room.name = s.profile.clan + " at home";
    }
    room.night = is_horror_map(room.map) ? 1 : 0;
    // Cleared so that picking another map in the modal sets the time of day again, until the
    // player chooses one himself.
    u.daytime_picked = false;
    // lobby_page tests this flag after its buttons, so the modal opens in the same frame.
    u.make_room_open = true;
}

void enter_room(App& app, const proto::RoomSummary& room)
{
    UiState& u = *app.ui;
    // Nothing is sent for a locked room yet: the number is kept for room_password_modal, which
    // joins once the password is entered.
    if (room.locked) {
        // The password modal opens its popup in its own scope, this frame.
        u.room_password_open = true;
        u.password_room = room.number;
        return;
    }
    app.session.join_room(room.number, "", 0);
}

void lobby_page(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    UiState& u = *app.ui;
    Session& s = app.session;
    page_layout(app, "PageServer");
    page_layout(app, "Page1");
    const ui::PageHolder& page = page_layout(app, "Page2");
    page_layout(app, "Page3");

    // Kept until the page has been ended, so that page_command acts outside it; page_none if the
    // page is not drawn.
    int command = page_none;
    if (ui::begin_classic_page("##page_lobby")) {
        command = draw_common_bar(app, -1);
        static constexpr int32_t without_details[] = {43};
        ui::draw_page(page, u.lobby_tab == tab_details ? std::span<const int32_t>()
                                                       : std::span<const int32_t>(without_details));

        std::string& search = lobby_search_text();
        static std::vector<ui::ListRow> rows;
        // Uses the search text as it stood at the start of the frame; what is typed into the field
        // further down filters the rows from the next frame.
        lobby_room_rows(s.rooms, search, rows);
        static const std::string titles[] = {"No.",     "Type",   "Room name", "Host",
                                             "Players", "Remark", "Status",    "Free Join"};
        const ui::ListClick click =
            ui::node_listbox(page, 2, rows.data(), int(rows.size()), u.room_selected, titles, 8);
        if (click.row_id >= 0) {
            // A row's id is its room number, looked up again to reach the record.
            auto it = s.rooms.find(uint16_t(click.row_id));
            if (it != s.rooms.end()) {
                // Copied, so that entering does not rest on a reference into the session's map.
                const proto::RoomSummary room = it->second;
                if (click.clicked) {
                    // One click picks the room and turns the side panel to its details; a double
                    // click enters it as well.
                    u.room_selected = click.row_id;
                    u.lobby_tab = tab_details;
                }
                if (click.double_clicked) enter_room(app, room);
            }
        }

        if (rows.empty())
            ui::classic_text("No rooms yet. Make one, and the others will find you here.", grey, 1, false,
                             40, 230, 658, 260, 12);
        if (ui::node_button(page, 20, true, nullptr, "Make a room")) prepare_new_room(app);
        // Looked up after the list's clicks, so a room picked in this frame already enables the
        // button, and a room that has vanished disables it.
        const proto::RoomSummary* picked = picked_room(s, u.room_selected);
        if (ui::node_button(page, 19, picked != nullptr, nullptr, "Enter the room") && picked) {
            const proto::RoomSummary room = *picked;
            enter_room(app, room);
        }
        if (ui::node_button(page, 28, true, nullptr, "Quick join")) s.quick_join();
        // The switch is given the inverse of the setting: it is on when invitations are blocked.
        // The music switch below works the same way.
        if (ui::node_toggle_tabs(page, 40, !app.settings.room_invites)) flip_invitations(app);
        if (ui::node_toggle_tabs(page, 41, !app.settings.lobby_music)) {
            app.settings.lobby_music = !app.settings.lobby_music;
            app.save_settings();
        }
        ui::node_edit(page, 21, search, nullptr, false);
        // The list is already filtered as the text changes, so the button only picks the first
        // row, the match with the lowest number.
        if (ui::node_button(page, 22, true, nullptr, "Search rooms") && !rows.empty())
            u.room_selected = rows.front().id;
        // Negative when no tab was clicked, which leaves the current one open.
        const int tab = ui::node_tabs(page, 11, u.lobby_tab);
        if (tab >= 0) u.lobby_tab = tab;

        if (u.lobby_tab < tab_details)
            soldiers_panel(app, page, u.lobby_tab == tab_in_lobby);
        else if (u.lobby_tab == tab_details)
            details_panel(app, page, picked_room(s, u.room_selected));
        else
            friend_panel(app, page, 59);

        draw_chat_box(app, page, 25, 27, 32, false);
        if (ui::node_button(page, 24, true, nullptr, "Back to the channels")) {
            // The channel is left before the screen changes.
            s.leave_channel();
            app.go(Screen::channels);
        }
        draw_status_line(app, s.channel_name);
        // Comes after the soldier list, which may have opened the menu in this frame.
        soldier_menu(app);
    }
    // Called even when begin_classic_page returned false.
    ui::end_classic_page();
    page_command(app, command);
    // The modals come after the page has ended, and after every button that can set their flags.
    if (u.make_room_open) make_room_modal(app);
    if (u.room_password_open) room_password_modal(app);
}

} // namespace tln
