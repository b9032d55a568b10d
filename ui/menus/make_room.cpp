// The settings are edited in place in the menu state, so the next room
// starts from the last one; nothing reaches the server before Confirm.
#include "ui/menus/make_room.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/art.h"
#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/maps.h"
#include "game/rules/modes.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/modals.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/text_field.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr uint32_t label_colour = 0xffc8cece;
constexpr uint32_t grey_label = 0xff7a8080;
constexpr uint32_t mission_colour = 0xff50e4ca;
constexpr uint32_t body_colour = 0xffe2e6e6;
// Red 0x60, green 0x76, blue 0xb2: as a tint it holds back red the most, so a daylight picture
// turns dark and bluish.
constexpr uint32_t moonlight = 0xffb27660;
constexpr float text_size = 12;

// These two entries stand for no single map, so they are passed over as a default choice and have
// no mission of their own.
bool is_random_choice(const std::string& map) { return map == "allrandom" || map == "hotrandom"; }

// To be called after each change of map. The time of day follows the map, night for a horror map,
// until the player picks one himself.
void follow_map(UiState& u)
{
    if (!u.daytime_picked) u.make_room.night = is_horror_map(u.make_room.map) ? 1 : 0;
}

void label(std::string_view text, float top, float bottom, uint32_t colour = label_colour)
{
    ui::classic_text(text, colour, 0, false, 489, top, 578, bottom, text_size);
}

// The lowest allowed mode, when the room's mode is not among them.
void keep_mode_allowed(proto::RoomSettings& room, uint16_t allowed)
{
    // Bit n of `allowed` stands for mode n, and 0 sets no limit. With 0x12, bits 1 and 4, mode 4
    // stays while mode 3 becomes mode 1.
    if (allowed == 0 || (allowed >> room.mode) & 1) return;
    int lowest = 0;
    while (lowest < 16 && !((allowed >> lowest) & 1)) ++lowest;
    room.mode = uint8_t(lowest);
    // The sniper rule, goal and time belonged to the old mode, so they start afresh with the new
    // one.
    room.no_sniper = 0;
    const ModeInfo& info = mode_info(room.mode);
    room.goal = info.goal_default;
    room.time_limit = info.time_default;
    // Two equal sides need an even number: 7 becomes 8.
    if (info.teams && (room.max_players & 1)) ++room.max_players;
}

// Blocks of wrapped text from the top of the panel, 3 units apart.
struct MissionStack {
    // In classic units, just inside the panel that make_room_modal draws from 440 to 592.
    float top = 446;
    void add(std::string_view text, uint32_t colour)
    {
        // An empty text adds no gap, and a block that would start at 588 or lower is dropped.
        if (text.empty() || top >= 588) return;
        // CalcTextSizeA is given a terminated string here, which a string_view does not promise.
        const std::string copy(text);
        // Measured as classic_text_fit draws it (the bold classic font, 2
        // units in from the left and 1 down, wrapped 4 units inside its
        // rectangle), so its rectangle starts 2 units left of the text.
        const float pixels = std::max(text_size * ui::classic_scale().y, 6.0f);
        // 324 is the width of the rectangle below, 821 - 493 = 328, less the 4 units. If the two
        // drift apart, the text wraps differently from what was measured and the next block lands
        // wrong.
        const ImVec2 size =
            ui::font_classic_bold()->CalcTextSizeA(pixels, 1e9f, ui::classic_scaled_x(324), copy.c_str());
        ui::classic_text_fit(copy, colour, 493, top - 1, 821, 588, text_size);
        // The height is in pixels and is turned back into units: 30 pixels at 1.5 pixels a unit
        // are 20 units, so the top moves from 446 to 469. The lower bound prevents a division by
        // zero.
        top += size.y / std::max(ui::classic_scaled_y(1), 1e-3f) + 3;
    }
};

// Mode 0 is explained by what each side has to do, every other mode by its name and description.
void draw_mission(App& app, const proto::RoomSettings& room, const PackMapEntry* pack)
{
    MissionStack stack;
    if (room.mode != 0) {
        stack.add(mode_info(room.mode).name ? mode_info(room.mode).name : "", mission_colour);
        const char* description = mode_description(room.mode);
        stack.add(description ? description : "", body_colour);
        return;
    }
    std::string attack, defend;
    // A pack's attack text decides for both sides: when it is there, the defend text is taken from
    // the pack too.
    if (pack && !pack->attack.empty()) {
        attack = pack->attack;
        defend = pack->defend;
    } else {
        // A random choice has no map to ask for a flag, so it takes the texts of kind 0.
        const int kind = is_random_choice(room.map) ? 0 : app.map_flag(room.map);
        // The texts may be null, which a std::string must not be built from.
        attack = mission_attack_text(kind) ? mission_attack_text(kind) : "";
        defend = mission_defend_text(kind) ? mission_defend_text(kind) : "";
    }
    stack.add("Attack", 0xff5a6eec);
    stack.add(attack, body_colour);
    stack.add("Defend", 0xffff966e);
    stack.add(defend, body_colour);
}

} // namespace

// Draws the whole form and applies each change to the kept settings at once. The order matters:
// the mode is made valid first because it decides the map list, the map comes next because it
// decides the time of day, and the remaining rows read the mode again after it may have changed.
void make_room_modal(App& app)
{
    UiState& u = *app.ui;
    if (!u.make_room_open) return;
    if (!ui::begin_classic_modal("Make Room", "NEW ROOM", &u.make_room_open, 187, 112, 837, 652)) return;
    proto::RoomSettings& room = u.make_room;

    // Repeated each frame, so a change in the allowed modes is caught while the modal is open.
    keep_mode_allowed(room, app.session.allowed_modes());

    // The map.
    const std::vector<std::string> maps = app.maps_for_mode(room.mode, false);
    int picked = -1;
    for (size_t i = 0; i < maps.size(); ++i)
        if (maps[i] == room.map) picked = int(i);
    if (picked < 0 && !maps.empty()) {
        // The kept map is not offered for this mode. The first entry that is not a random choice
        // replaces it; if all are random, the last one stands.
        picked = int(maps.size()) - 1;
        for (size_t i = 0; i < maps.size(); ++i)
            if (!is_random_choice(maps[i])) {
                picked = int(i);
                break;
            }
        room.map = maps[size_t(picked)];
        follow_map(u);
    }
    // Runs in step with `maps`, so one index serves both.
    std::vector<std::string> titles;
    titles.reserve(maps.size());
    for (const std::string& m : maps) titles.push_back(app.map_title(m));

    ui::classic_label("MAP", 199, 134, 469);
    ui::classic_panel(199, 154, 469, 334);
    const bool horror = !maps.empty() && is_horror_map(room.map);
    if (!maps.empty()) {
        const ui::Picture picture = ui::jpg_image(app.sheets, room.map, "");
        // Only a map made for daylight is tinted at night; a horror map's picture is left as it
        // is.
        const uint32_t tint = room.night == 1 && !horror ? moonlight : 0xffffffff;
        ui::classic_image(picture, tint, false, 201, 156, 467, 332);
        ui::classic_text(time_of_day_name(room.night), room.night == 1 ? 0xffffbeaa : 0xff82deff, 2, true, 203,
                         312, 465, 330, text_size);
    }
    const int step = ui::classic_arrow_selector(1, picked >= 0 ? titles[size_t(picked)] : "-", maps.size() >= 2,
                                                199, 340, 469, 359);
    int choice = -1;
    // Wraps round at both ends: with 5 maps, a step of -1 from index 0 gives (0 - 1 + 5) % 5 = 4.
    if (step != 0 && !maps.empty()) choice = (picked + step + int(maps.size())) % int(maps.size());
    const PackMapEntry* pack = room.map.empty() ? nullptr : app.find_pack_map(room.map);
    if (pack && !pack->mission.empty()) {
        ui::classic_text("Mission :", label_colour, 0, false, 199, 362, 280, 380, text_size);
        ui::classic_text(pack->mission, mission_colour, 0, false, 262, 362, 469, 380, text_size);
    }
    bool double_clicked = false;
    const int listed = ui::classic_picker(2, titles.data(), int(titles.size()), picked, &double_clicked, 199, 384,
                                          469, 592);
    // A click in the list wins over an arrow step in the same frame.
    if (listed >= 0) choice = listed;
    // Choosing the current map again changes nothing.
    if (choice >= 0 && choice != picked) {
        room.map = maps[size_t(choice)];
        follow_map(u);
    }

    // The room.
    ui::classic_label("ROOM", 489, 134, 825);
    label("Room name", 154, 173);
    // True when Enter is pressed in the name field, which confirms the form further down.
    const bool enter = ui::classic_edit(3, room.name, 30, "a name for the room", false, true, 578, 154, 825, 173,
                                        0xaa000000, 0xffffffff);
    const bool staff = app.session.profile.role >= 2;
    label("Password", 178, 197, staff ? label_colour : grey_label);
    // Cleared every frame for players who are not staff, so a kept password never goes out with
    // their room.
    if (!staff) room.password.clear();
    ui::classic_edit(4, room.password, 16, staff ? "none: an open room" : "staff only", true, staff, 578, 178, 825,
                     197, 0xaa000000, 0xffffffff);
    if (!staff) {
        const ImVec2 mouse = ui::classic_mouse();
        // The same rectangle as the password field above; the two have to be moved together.
        if (mouse.x >= 578 && mouse.x < 825 && mouse.y >= 178 && mouse.y < 197)
            ui::status_text("Only staff can lock a room with a password.");
    }

    // The game.
    ui::classic_label("GAME", 489, 208, 825);
    const ModeInfo* info = &mode_info(room.mode);
    label("Game type", 228, 247);
    if (const int d = ui::classic_arrow_selector(5, mode_title(room.mode, room.no_sniper, room.clan_match), true,
                                                 578, 228, 825, 247))
        room.step_mode(d, app.session.allowed_modes());
    // Taken again because step_mode may have changed the mode, and the rows below read goal,
    // rounds and teams from it.
    info = &mode_info(room.mode);
    // A highest goal of 0 means the mode has no goal to set: the arrows are disabled and the
    // general label is used.
    const bool has_goal = info->goal_max != 0;
    label(has_goal && info->goal_label && *info->goal_label ? info->goal_label : "Win condition", 252, 271);
    if (const int d = ui::classic_arrow_selector(6, win_condition_text(*info, room.goal), has_goal, 578, 252, 825, 271)) {
        const int goal_step = info->goal_step ? info->goal_step : 1;
        // Clamped as an int before it goes back into a byte, where 250 + 10 would wrap to 4. A
        // step of 0 in the table counts as 1.
        room.goal = uint8_t(std::clamp(int(room.goal) + d * goal_step, int(info->goal_min), int(info->goal_max)));
    }
    label(info->rounds ? "Round time" : "Time", 276, 295);
    if (const int d = ui::classic_arrow_selector(7, eng::format("%u MIN", unsigned(room.time_limit)), true, 578,
                                                 276, 825, 295))
        room.time_limit = uint8_t(std::clamp(int(room.time_limit) + d, 1, 30));
    label("Players", 300, 319);
    const std::string players = info->teams ? eng::format("%u vs %u", room.max_players / 2u, room.max_players / 2u)
                                            : eng::format("%u players", unsigned(room.max_players));
    // Team modes move by two, so an even number stays even: 8 becomes 10 and reads "5 vs 5".
    if (const int d = ui::classic_arrow_selector(8, players, true, 578, 300, 825, 319))
        room.max_players = uint8_t(std::clamp(int(room.max_players) + d * (info->teams ? 2 : 1), 2, 16));

    label("Time of day", 326, 344);
    if (ui::classic_radio(9, "Day", room.night == 0, true,
                          horror ? "Daylight over the map's night" : "The map as it was made: daylight", 582, 326)) {
        room.night = 0;
        // From here on follow_map leaves the time of day alone, even when the map changes.
        u.daytime_picked = true;
    }
    if (ui::classic_radio(10, "Night", room.night == 1, true,
                          horror ? "The map as it was made: night" : "Moonlight", 666, 326)) {
        room.night = 1;
        u.daytime_picked = true;
    }

    // The options.
    ui::classic_label("OPTIONS", 489, 352, 825);
    // The settings hold bytes while the checkbox works on a bool, so the value goes through a
    // local and is written back as 0 or 1 only when the box was clicked.
    auto option = [](int id, const char* text, uint8_t& field, bool enabled, const char* help, float x, float y) {
        bool value = field != 0;
        if (ui::classic_checkbox(id, text, value, enabled, help, x, y)) field = value ? 1 : 0;
    };
    option(20, "3rd person view (Q)", room.third_person, true, "Q switches to a camera behind your soldier", 495,
           372);
    option(21, "Join in progress", room.join_in_progress, true, "Others may join once the game has started", 662,
           372);
    option(22, "Observer seats", room.observers, true, "Spectators may watch from the observer seats", 495, 394);
    // Needs two sides, so it can only be set in a team mode.
    option(23, "Balance the teams", room.balance_teams, info->teams != 0, "New arrivals join the smaller side", 662,
           394);

    ui::classic_label("MISSION", 489, 420, 825);
    ui::classic_panel(489, 440, 825, 592);
    draw_mission(app, room, pack);

    // Holds for the button and for Enter alike; without a map there is nothing to make.
    const bool can_make = !maps.empty() && !room.map.empty();
    const bool confirm =
        ui::classic_kit_button(30, "confirm_1", can_make, "Make the room", 3, 434, 602, 507, 643) ||
        (enter && can_make);
    if (confirm) {
        // Only settings that normalise accepts are sent; the modal closes in either case.
        if (room.normalise()) app.session.create_room(room);
        u.make_room_open = false;
        ui::close_current_modal();
    } else if (ui::classic_kit_button(31, "cancel_1", true, nullptr, 3, 517, 602, 590, 643)) {
        u.make_room_open = false;
        ui::close_current_modal();
    }
    ui::end_classic_modal();
}

// The flag in the menu state says whether the modal is wanted, and the popup follows it. Each way
// out has to clear the flag, or the popup would be opened again in the next frame.
void room_password_modal(App& app)
{
    UiState& u = *app.ui;
    if (!u.room_password_open) return;
    const char* id = "Room password";
    if (!ImGui::IsPopupOpen(id)) ui::open_modal(id);
    bool open = true;
    // False when the popup is not showing, so the flag is dropped with it.
    if (!ui::message_box(id, "ROOM PASSWORD", &open, 420, 220)) {
        u.room_password_open = false;
        return;
    }
    ImGui::TextUnformatted("This room is locked.");
    const bool entered =
        ui::input_text("##rpw", "password", u.room_password, true, ImGuiInputTextFlags_EnterReturnsTrue, 388);
    ImGui::Dummy(ImVec2(1.0f, ui::scaled(10)));
    if (ui::text_button("Join", 1, true, 180, 42) || entered) {
        // Joins the room number stored by enter_room; the password is cleared only after it has
        // been handed over.
        app.session.join_room(u.password_room, u.room_password, 0);
        u.room_password_open = false;
        u.room_password.clear();
        ImGui::CloseCurrentPopup();
        // An early return still has to end the popup that message_box began.
        ui::end_popup();
        return;
    }
    ImGui::SameLine();
    if (ui::text_button("Cancel", 0, true, 180, 42)) {
        u.room_password_open = false;
        ImGui::CloseCurrentPopup();
    }
    ui::end_popup();
    // `open` turns false when the box is closed by its own control rather than by a button here.
    if (!open) u.room_password_open = false;
}

} // namespace tln
