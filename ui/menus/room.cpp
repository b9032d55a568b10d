// The room page. Nothing here is kept: every frame starts again from the
// session's room state and the menu state, so what shows is what the
// server last said. A host's change is made on a copy of the room's settings
// and sent whole; the page goes on drawing the old settings until the server
// answers with the new ones.
#include "ui/menus/room.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"
#include "game/rules/ranks.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/emblems.h"
#include "ui/kit/images.h"
#include "ui/kit/status.h"
#include "ui/kit/toasts.h"
#include "ui/menus/chat_box.h"
#include "ui/menus/furniture.h"
#include "ui/menus/room_lists.h"
#include "ui/menus/soldier_menu.h"
#include "ui/social/id_card.h"
#include "ui/social/shop_helpers.h"

namespace tln {

namespace {

constexpr uint32_t white = 0xffffffff;
constexpr uint32_t text_colour = 0xffe8ecec;
constexpr uint32_t label_colour = 0xffc2c8c8;
constexpr uint32_t bonus_colour = 0xff48d060;
constexpr uint32_t worn_out = 0xff4050ec;
constexpr uint32_t wearing_thin = 0xff30a0ec;
constexpr uint16_t no_weapon = Loadout::empty;
constexpr int own_card_region = 9930;

// Edges in the classic page's own units, not screen pixels.
struct Rect {
    float l, t, r, b;
};

// Indexed by loadout slot, so the order here must stay that of slots 0 to 2.
constexpr Rect weapon_rects[3] = {
    {182, 124, 314, 174}, // primary
    {182, 223, 314, 273}, // secondary
    {182, 322, 314, 364}, // melee
};
constexpr Rect throwing_rect = {182, 372, 314, 414};

// Null for an empty slot, without a lookup. The callers test for null before drawing or reading
// the weapon.
const WeaponInfo* known_weapon(uint16_t id)
{
    return id == no_weapon ? nullptr : weapon_by_id(id);
}

void text(std::string_view t, uint32_t colour, int align, float l, float tp, float r, float b,
          float size)
{
    ui::classic_text(t, colour, align, false, l, tp, r, b, size);
}

void draw_soldier(App& app, uint8_t force)
{
    if (!app.model_stage || !force_by_id(force)) return;
    const std::vector<uint16_t> parts = worn_parts(app.session, force);
    // The soldier sways between -10 and 10 around the front, one full swing taking about 10.5
    // seconds.
    const float turn = float(10.0 * std::sin(0.6 * app.frame_time));
    const ui::Picture p =
        stage_picture(app.model_stage->soldier_picture(force, parts.data(), parts.size(), turn));
    // With no picture to draw, the function returns before the clip is pushed, so push and pop
    // stay paired.
    if (!p.id) return;
    // The picture starts at -52, left of the page's edge, so the clip cuts it to the soldier's
    // frame.
    ui::push_classic_clip(6, 113, 321, 599);
    ui::classic_image(p, white, true, -52, 116, 262, 596);
    ui::pop_clip();
}

void draw_weapons(App& app, const Loadout& loadout)
{
    for (int slot = 0; slot < 3; ++slot)
        if (const WeaponInfo* w = known_weapon(loadout.weapons[size_t(slot)])) {
            const Rect& r = weapon_rects[slot];
            ui::classic_image(load_weapon_category_art(app, *w), white, true, r.l, r.t, r.r, r.b);
        }
    // Slots 3 to 5 share one strip. Empty slots are left out, so the remaining weapons close up
    // without gaps.
    std::vector<const WeaponInfo*> throwing;
    for (size_t slot = 3; slot < 6; ++slot)
        if (const WeaponInfo* w = known_weapon(loadout.weapons[slot])) throwing.push_back(w);
    // The strip is 132 units wide: two weapons get 66 each, three get 44. Counting at least 1
    // avoids a division by zero when none is carried.
    const float width = (throwing_rect.r - throwing_rect.l) / float(std::max<size_t>(throwing.size(), 1));
    for (size_t i = 0; i < throwing.size(); ++i) {
        const float l = throwing_rect.l + width * float(i);
        ui::classic_image(load_weapon_category_art(app, *throwing[i]), white, true, l,
                          throwing_rect.t, l + width, throwing_rect.b);
    }
}

void draw_bonuses(const ForceInfo* force)
{
    if (!force) return;
    const std::vector<ForceBonus> lines = force_bonuses(*force);
    for (size_t k = 0; k < lines.size(); ++k) {
        // Each line is 20 units below the last, starting at 438. Label and value share the height,
        // with the value set to the right.
        const float y = 438 + 20 * float(k);
        text(lines[k].label, label_colour, 0, 182, y, 316, y + 18, 11);
        text(lines[k].value, lines[k].above_zero ? bonus_colour : label_colour, 2, 182, y, 312,
             y + 18, 11);
    }
}

void draw_id_card(App& app, const ui::PageHolder& page)
{
    Session& s = app.session;
    const proto::Profile& p = s.profile;
    const int rank = rank_for_xp(p.xp);
    ui::node_image(page, 52, ui::class_icon(app.sheets, rank), true);
    const std::string& name = own_code_name(s);
    text(name, 0xff5edde0, 0, 160, 608, 318, 626, 12);
    bool hovered = false;
    if (ui::classic_region(own_card_region, &hovered, 100, 604, 318, 628)) open_id_card(app, name);
    if (hovered) ui::status_text("Your ID card");
    if (p.clan.empty()) {
        text("Clan : -", text_colour, 0, 85, 626, 318, 644, 12);
    } else {
        // The name ends at 296 instead of 318 to leave room for the clan's emblem, which starts at
        // 298.
        text("Clan : " + p.clan, text_colour, 0, 85, 626, 296, 644, 12);
        ui::draw_emblem(ImGui::GetWindowDrawList(), p.mark, ui::classic_to_screen(298, 627),
                        ui::classic_to_screen(314, 643), 1.0f);
    }
    text(eng::format("Win : %u  Lose : %u", p.wins, p.losses), text_colour, 0, 85, 644, 205, 662, 12);
    // Zero deaths count as one, so 7 kills without a death read 7.00 and nothing is divided by
    // zero.
    text(eng::format("K/D : %.2f", double(p.kills) / double(std::max<uint32_t>(p.deaths, 1))),
         text_colour, 0, 85, 662, 205, 680, 12);
    text(rank_name(rank), label_colour, 0, 205, 644, 318, 662, 12);
    text(eng::format("SP : %u", p.sp), 0xff6ec4e0, 0, 205, 662, 318, 680, 12);
    text("SP recharge :", text_colour, 0, 85, 680, 160, 698, 12);
    // The charge is capped at 100 before scaling, which keeps the bar between 0 and 1.
    ui::node_valuebar(page, 60, white, float(std::min<uint8_t>(p.sp_charge, 100)) / 100.0f);
}

void draw_mission(App& app, const ui::PageHolder& page, const proto::RoomSettings& room,
                  const proto::SeatInfo* me)
{
    std::string mission;
    // Modes other than 0 have one text for both sides. Mode 0 has a text per side, taken from the
    // map's pack entry when there is one and otherwise chosen by the map's flag.
    if (room.mode != 0) {
        if (const char* d = mode_description(room.mode)) mission = d;
    } else {
        // Only team 1 defends. A player without a seat is shown the attackers' text.
        const bool defending = me && me->team == 1;
        const PackMapEntry* pack = room.map.empty() ? nullptr : app.find_pack_map(room.map);
        if (pack) {
            mission = defending ? pack->defend : pack->attack;
        } else {
            const int kind = app.map_flag(room.map);
            const char* t = defending ? mission_defend_text(kind) : mission_attack_text(kind);
            // A null text leaves the mission empty, since a std::string must not be assigned from
            // null.
            if (t) mission = t;
        }
    }
    ui::node_text_fit(page, 27, mission, 0xffff9660);
}

// The host's controls; true when `next` differs from the room's settings and
// is to be sent.
bool host_controls(App& app, const ui::PageHolder& page, const proto::RoomSettings& room,
                   bool host_idle, proto::RoomSettings& next)
{
    Session& s = app.session;
    const std::vector<std::string> maps = app.maps_for_mode(room.mode, false);
    ui::node_image(page, 40, ui::jpg_image(app.sheets, room.map, ""), false);
    ui::node_text(page, 70, app.map_title(room.map), text_colour, 0, false);
    // `next` comes in as a copy of the room's settings. The controls read what they show from
    // `room` and write changes to `next`, so the screen keeps the old values until the server
    // answers.
    if (const int d = ui::node_horizbar(page, 41, "", host_idle && !maps.empty()))
        next = step_room_map(next, maps, d);

    if (ui::classic_arrow_selector(9001, time_of_day_name(room.night), host_idle, 690, 458, 795, 477))
        next.night = next.night ? 0 : 1;

    draw_mission(app, page, room, s.my_room_member());

    // Steps from `next` instead of `room`, so a change already made in this frame is carried
    // along.
    if (const int d = ui::node_horizbar(page, 45, mode_title(room.mode, room.no_sniper, room.clan_match),
                                        host_idle))
        next = step_room_mode(next, s.allowed_modes(),
                              [&app](int mode) { return app.maps_for_mode(mode, false); }, d);

    const ModeInfo& info = mode_info(room.mode);
    // A goal_max of 0 marks a mode whose goal cannot be changed, so its arrows are off.
    if (const int d = ui::node_horizbar(page, 46, win_condition_text(info, room.goal),
                                        host_idle && info.goal_max != 0)) {
        // A goal_step of 0 counts as 1. With a goal of 95, a step of 10 and a maximum of 100, one
        // step up is held to 100.
        const int step = info.goal_step ? info.goal_step : 1;
        next.goal = uint8_t(std::clamp(int(room.goal) + d * step, int(info.goal_min), int(info.goal_max)));
    }
    // Added as int and clamped before the cast, so a step down from 1 stays at 1.
    if (const int d = ui::node_horizbar(page, 47, eng::format("%u MIN", unsigned(room.time_limit)), host_idle))
        next.time_limit = uint8_t(std::clamp(int(room.time_limit) + d, 1, 30));
    if (ui::node_horizbar(page, 48, room.third_person ? "3rd Person ON" : "3rd Person OFF", host_idle))
        next.third_person = room.third_person ? 0 : 1;
    if (ui::node_horizbar(page, 75, room.join_in_progress ? "Free Join ON" : "Free Join OFF", host_idle))
        next.join_in_progress = room.join_in_progress ? 0 : 1;
    // Comparing the whole settings means that a step which changes nothing, such as one up from 30
    // minutes, is not sent.
    return !(next == room);
}

void recording_switch(App& app, const ui::PageHolder& page)
{
    UiState& u = *app.ui;
    const char* pc = ui::this_pc_label();
    const std::string help = u.keep_recordings
                                 ? eng::format("Recording: each match you finish is kept on %s (Replay)", pc)
                                 : eng::format("Keep each match you finish on %s", pc);
    if (!ui::node_button(page, 66, true, nullptr, help.c_str(), u.keep_recordings)) return;
    // The message is chosen from the value before the flip, so it describes the state the press
    // leads to.
    if (u.keep_recordings)
        ui::toast(ui::ToastInfo, "Matches are no longer kept on %s by themselves.", pc);
    else
        ui::toast(ui::ToastInfo, "Each match you finish is kept on %s, under Replay.", pc);
    u.keep_recordings = !u.keep_recordings;
}

// The picked id is remembered in the menu state and may belong to someone who has since left, so
// it is looked up in the seats before a kick is offered.
bool in_room(const proto::RoomState& room, uint32_t id)
{
    return std::any_of(room.seats.begin(), room.seats.end(),
                       [id](const proto::SeatInfo& seat) { return seat.id == id; });
}

} // namespace

std::vector<uint8_t> choosable_forces(const Session& session)
{
    std::vector<uint8_t> out;
    // Free forces and owned ones are taken in the order of forces(), and that is the order
    // step_force walks through.
    for (const ForceInfo& f : forces())
        if (f.price == 0 || session.owns_force(f.id)) out.push_back(f.id);
    return out;
}

uint8_t step_force(const std::vector<uint8_t>& list, uint8_t current, int direction)
{
    if (list.empty() || direction == 0) return current;
    const int n = int(list.size());
    const auto at = std::find(list.begin(), list.end(), current);
    // A force outside the list is treated as if it stood at the first place: forward gives the
    // second entry, or the only one, and backward gives the last.
    if (at == list.end()) return direction > 0 ? list[size_t(std::min(1, n - 1))] : list.back();
    const int i = int(at - list.begin());
    // Adding n keeps the remainder from being negative. From place 0 of 3, a step back is (0 - 1 +
    // 3) % 3 = 2.
    return list[size_t((i + (direction > 0 ? 1 : -1) + n) % n)];
}

std::vector<ForceBonus> force_bonuses(const ForceInfo& f)
{
    // A pack force may be slower than the rest: it shows its minus, not "+-".
    const float speed = (f.speed - 1.0f) * 10.0f;
    // Leaves the label null, so the three lines made with it must get their labels below before
    // they are returned.
    auto percent = [](float fraction) {
        return ForceBonus{nullptr, eng::format("+%.0f%%", double(fraction) * 100.0), fraction > 0};
    };
    std::vector<ForceBonus> lines = {
        {"Moving speed", eng::format(speed < 0 ? "%.1f" : "+%.1f", double(speed)), speed > 0},
        percent(f.upper_defense),
        percent(f.lower_defense),
        percent(f.avoid_headshot),
    };
    // Labels are matched by position and must follow the order of the list above.
    lines[1].label = "Upper defense";
    lines[2].label = "Legs defense";
    lines[3].label = "Avoid headshot";
    return lines;
}

StartButton start_button(const Session& s)
{
    // The cases are tried in order: no room, a match in progress, the host, and then everyone
    // else. A host whose room is playing therefore gets the join button, not the start button.
    if (!s.room) return {"start_1", "", false, false, StartButton::start};
    const proto::RoomState& room = *s.room;
    if (room.playing)
        return {"start_1", "Join the game in progress", room.settings.join_in_progress != 0, false,
                StartButton::start};
    const proto::SeatInfo* me = s.my_room_member();
    if (me && me->host) {
        const bool all_ready =
            std::all_of(room.seats.begin(), room.seats.end(), [](const proto::SeatInfo& seat) {
                // The host and seats on team 3 are not waited for. Another seat must have ready
                // equal to 1.
                return seat.host || seat.team == 3 || seat.ready == 1;
            });
        // The button stays enabled when someone is not ready; only its help text differs.
        return {"start_1", all_ready ? "Start the game" : "Everyone must be READY", true, false,
                StartButton::start};
    }
    // A player without a seat counts as not ready, so the button offers Ready.
    const bool ready = me && me->ready == 1;
    return {"ready_1", ready ? "Not ready" : "Ready", true, ready,
            ready ? StartButton::unready : StartButton::ready};
}

WearView wear_view(const Session& s, uint16_t weapon, bool playing)
{
    const WeaponInfo* w = known_weapon(weapon);
    if (!w) return {1.0f, white, "This weapon never wears", false};
    const uint8_t c = s.weapon_condition(weapon);
    // The colour follows the condition: 0 is worn out, 1 to 20 is wearing thin, and 21 or more is
    // plain. A condition of 45 fills 0.45 of the bar.
    WearView v{float(c) / 100.0f, c == 0 ? worn_out : c < 21 ? wearing_thin : white, {}, false};
    // Tested before the condition, so a weapon that cannot be sold is never offered for mending,
    // whatever its condition says.
    if (!weapon_is_sellable(*w)) {
        v.help = "This weapon never wears";
    } else if (c < 100) {
        v.help = eng::format("%u%% left: mend it for SP %s", unsigned(c),
                             eng::group_thousands(s.repair_price(weapon)).c_str());
        // Mending is possible only below 100 and while no match is running. During a match the
        // price is still shown.
        v.may_mend = !playing;
    } else {
        v.help = "It needs no mending";
    }
    return v;
}

proto::RoomSettings step_room_map(const proto::RoomSettings& room, const std::vector<std::string>& maps,
                                  int direction)
{
    proto::RoomSettings next = room;
    if (maps.empty() || direction == 0) return next;
    const auto at = std::find(maps.begin(), maps.end(), room.map);
    // A map missing from the list goes to the first entry, whichever way the step went.
    if (at == maps.end()) {
        next.map = maps.front();
        return next;
    }
    const int n = int(maps.size());
    // Wraps at both ends: with four maps, a step forward from the last gives (3 + 1 + 4) % 4 = 0.
    next.map = maps[size_t((int(at - maps.begin()) + (direction > 0 ? 1 : -1) + n) % n)];
    return next;
}

proto::RoomSettings step_room_mode(const proto::RoomSettings& room, uint16_t allowed,
                                   const std::function<std::vector<std::string>(int)>& maps_for_mode,
                                   int direction)
{
    proto::RoomSettings next = room;
    next.step_mode(direction, allowed);
    // If the step ended on the same mode, the map must stay as it is too.
    if (next.mode == room.mode) return next;
    const std::vector<std::string> maps = maps_for_mode(next.mode);
    // The map is kept when the new mode also has it, or when that mode lists no maps to choose
    // from.
    if (maps.empty() || std::find(maps.begin(), maps.end(), next.map) != maps.end()) return next;
    // The last entry is the fallback, replaced by the first map that is not one of the two random
    // choices. A list of just "allrandom" and "hotrandom" gives "hotrandom".
    next.map = maps.back();
    for (const std::string& m : maps)
        if (m != "allrandom" && m != "hotrandom") {
            next.map = m;
            break;
        }
    return next;
}

void room_page(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    page_layout(app, "PageServer");
    page_layout(app, "Page1");
    page_layout(app, "Page2");
    const ui::PageHolder& page = page_layout(app, "Page3");
    Session& s = app.session;
    // The session may lose its room while the page is open, so this is tested on each frame before
    // the room is read.
    if (!s.room) {
        app.go(Screen::lobby);
        return;
    }
    UiState& u = *app.ui;
    const proto::RoomState& room = *s.room;
    const proto::SeatInfo* me = s.my_room_member();
    const bool playing = room.playing != 0;
    // The host may change settings or kick only between matches. Each control that depends on this
    // is still drawn, but disabled.
    const bool host_idle = me && me->host && !playing;

    if (ui::begin_classic_page("##page_room")) {
        ui::classic_backdrop_sprite("default_bottom");
        // Left out of the general drawing. Node 26 is the start button, which is drawn below with
        // a sprite and help that depend on the room.
        static constexpr int32_t drawn_here[] = {26, 59};
        ui::draw_page(page, drawn_here);

        // The player's own soldier.
        const uint8_t force = me ? me->force : s.profile.force;
        const ForceInfo* shown = force_by_id(force);
        const std::vector<uint8_t> choosable = choosable_forces(s);
        // The arrows need a second force to go to. The step is sent with the present loadout, so
        // only the force changes.
        if (const int d = ui::node_horizbar(page, 42, shown ? shown->name : "?",
                                            choosable.size() > 1 && !playing))
            s.set_loadout(step_force(choosable, force, d), s.profile.loadout);
        ui::node_horizbar(page, 43, "Type-A", false);
        draw_soldier(app, force);
        const Loadout loadout = s.profile.loadout;
        draw_weapons(app, loadout);
        // Only slots 0 and 1 have a wear bar and a mend button: nodes 61 and 63 for the first, 62
        // and 64 for the second.
        for (int slot = 0; slot < 2; ++slot) {
            const uint16_t weapon = loadout.weapons[size_t(slot)];
            const WearView wear = wear_view(s, weapon, playing);
            ui::node_valuebar(page, 61 + slot, wear.tint, wear.fraction);
            if (ui::node_button(page, 63 + slot, wear.may_mend, nullptr, wear.help.c_str()))
                s.repair_weapon(weapon);
        }
        draw_bonuses(shown);
        draw_id_card(app, page);

        // The room's buttons.
        const StartButton start = start_button(s);
        if (ui::node_button(page, 26, start.enabled, start.sprite, start.help, start.pressed)) {
            if (start.action == StartButton::start)
                s.start_game();
            else
                s.set_ready(start.action == StartButton::ready ? 1 : 0);
        }
        if (ui::node_button(page, 16, true, nullptr, "Invite a soldier to the room")) {
            u.room_invite_open = true;
            u.invite_selected.clear();
        }
        const uint32_t picked = u.picked_soldier;
        // The pick must be somebody else who still has a seat. An id of 0 means no one is picked.
        const bool may_kick =
            host_idle && picked != 0 && picked != uint32_t(s.own_id) && in_room(room, picked);
        if (ui::node_button(page, 44, may_kick, nullptr, "Kick the soldier picked"))
            s.kick_from_room(picked);
        recording_switch(app, page);
        if (ui::node_button(page, 69, !playing, nullptr, "Inventory")) {
            u.shop_kind = 2;
            // Set before going to the shop, so that its way back leads to this room.
            u.back_screen = Screen::room;
            app.go(Screen::shop);
        }

        // The room itself.
        const bool team_mode = mode_info(room.settings.mode).teams != 0;
        // In a team mode the two lists take teams 0 and 1. Otherwise both are given 2 and are told
        // apart by the 0 and 8 passed after it.
        room_player_list(app, room, page, 50, team_mode ? 0 : 2, 0, team_mode, !playing);
        room_player_list(app, room, page, 51, team_mode ? 1 : 2, 8, team_mode, !playing);
        proto::RoomSettings next = room.settings;
        // `next` gathers what the controls changed in this frame and is sent as one set of
        // settings, not one message per control.
        if (host_controls(app, page, room.settings, host_idle, next)) s.change_room(next);

        draw_chat_box(app, page, 11, 13, 14, true);
        if (ui::node_button(page, 2, true, nullptr, "Leave the room")) s.leave_room();
        ui::node_text(page, 65, eng::format("%03u  %s", unsigned(room.room), room.settings.name.c_str()),
                      text_colour, 0, false);
        text(eng::format("%s  Room : %u", s.channel_name.c_str(), unsigned(room.room)), 0xff58c47e, 1, 0,
             748, 258, 768, 11);
        soldier_menu(app);
    }
    ui::end_classic_page();
    // Run after the page is closed. The room has no common bar, so it passes page_none.
    page_command(app, page_none);
}

} // namespace tln
