/*
 * Draws one of the room's two player lists and turns the mouse over its rows into a pick, a
 * soldier menu or a team change. room_player_list finds the list's rectangle on the page and opens
 * a child window, in which draw_list paints the map picture, the header and then the rows from top
 * to bottom. The seats are looked up again on each draw, so no member data is kept between frames.
 * The picked soldier lives in app.ui, shared by both lists, so picking in one replaces the pick in
 * the other.
 */
#include "ui/menus/room_lists.h"

#include <imgui.h>

#include <algorithm>

#include "client/app.h"
#include "eng/text.h"
#include "game/proto/records.h"
#include "game/rules/forces.h"
#include "game/rules/modes.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/menus/soldier_menu.h"
#include "ui/social/emblems.h"

namespace tln {

namespace {

// Ties in with the seat offset: eight rows from offset 8 reach places 8 to 15, so another row
// count needs another offset from the caller.
constexpr int rows = 8;
constexpr float header = 22;
constexpr uint32_t title_colour = 0xffe8ecec;
constexpr uint32_t hover_fill = 0x10ffffff;

// Colours read alpha, blue, green, red from the top byte down: 0x786e78ff has red at ff and alpha
// at 78, which is 120 of 255, so the map picture stays a faint backdrop.
uint32_t map_tint(uint8_t team)
{
    return team == 0 ? 0x786e78ff : team == 1 ? 0x78ff9678 : 0x78aaaaaa;
}

const char* team_bar(uint8_t team)
{
    return team == 0 ? "teambar_red_1" : team == 1 ? "teambar_blue_1" : "teambar_black_1";
}

// The numbers are the ready values of a seat. Null means that no state is drawn, so the caller
// must test the result.
const char* state_sprite(uint8_t state)
{
    switch (state) {
    case 1: return "state_ready_1";
    case 2: return "state_inven_1";
    case 3: return "state_load_1";
    case 4: return "state_play_1";
    default: return nullptr; // not ready, or a state the lists do not know
    }
}

// The member sitting in the row; when two claim it, the last one.
const proto::SeatInfo* seat_of(const proto::RoomState& room, uint8_t team, int seat)
{
    const proto::SeatInfo* found = nullptr;
    // The loop has no early exit, which is what lets the last claimant win; null is left for an
    // empty place.
    for (const proto::SeatInfo& s : room.seats)
        if (s.team == team && s.place == seat) found = &s;
    return found;
}

// Names come from the server: control bytes are not drawn.
std::string shown(const std::string& text, size_t max)
{
    return eng::clean_text(text, max);
}

// The column edges are repeated as plain offsets in draw_member and must move together: the flag
// at 8 to 44 is centred in the 52 wide first column, and the names stop at 248 where the clan
// column begins.
void draw_header(float l, float t, float r)
{
    ui::classic_fill(0xeb202222, l, t, r, t + header);
    const struct {
        const char* title;
        float from, to;
    } columns[] = {{"Nation", l, l + 52}, {"Level", l + 52, l + 98}, {"Codename", l + 98, l + 248},
                   {"Clan name", l + 248, r}};
    for (const auto& c : columns) ui::classic_text(c.title, title_colour, 1, false, c.from, t, c.to, t + header, 12);
}

// The team indexes clan_names directly, so the caller must let only 0 and 1 through. It runs
// before the rows, so members are painted over the text.
void draw_side_clan(const proto::RoomSettings& settings, uint8_t team, float l, float r, float b)
{
    const std::string name = shown(settings.clan_names[team], proto::clan_name_max);
    if (name.empty())
        ui::classic_text("Waiting for a clan", 0x46ffffff, 2, false, l, b - 44, r - 10, b - 6, 14);
    else
        ui::classic_text(name, team == 0 ? 0x96a0aaff : 0x96ffbeaa, 2, false, l, b - 44, r - 10,
                         b - 6, 24);
}

void draw_member(App& app, const proto::SeatInfo& s, bool hovered, float l, float y0, float r,
                 float y1)
{
    const float m = (y0 + y1) / 2;
    // The bar straddles the row's lower edge and reaches 7 units past it, so it is drawn first and
    // the next row's contents land on top.
    ui::classic_sprite(team_bar(s.team), 0, 1, 0xbeffffff, l, y1 - 7, r, y1 + 7);
    // The picked mark wins over the hover fill; the two are never drawn together.
    if (app.ui->picked_soldier == s.id)
        ui::classic_sprite("list_selected_1", 0, 1, 0xffffffff, l, y0 + 2, r, y1 - 2);
    else if (hovered)
        ui::classic_fill(hover_fill, l, y0, r, y1);
    ui::classic_sprite(nation_flag_sprite(s.force), 0, 1, 0xffffffff, l + 8, m - 10, l + 44, m + 10);
    // A host shows no ready state, only the captain mark below.
    if (!s.host)
        if (const char* state = state_sprite(s.ready))
            ui::classic_sprite(state, 0, 1, 0xffffffff, l + 1, m - 10, l + 51, m + 11);
    ui::classic_image(ui::class_icon(app.sheets, rank_for_xp(s.xp)), 0xffffffff, false, l + 66,
                      m - 9, l + 84, m + 9);
    float name_left = l + 98;
    if (s.host) {
        ui::classic_sprite("mark_captain", 0, 1, 0xffffffff, l + 100, m - 13, l + 115, m + 12);
        // The mark ends at 115, so the name moves from 98 to 116.
        name_left += 18;
    }
    const std::string name = shown(s.name, proto::code_name_max);
    // A name colour from the server comes first; the colour for the player's own row is used only
    // when there is none.
    if (s.name_colour != 0)
        ui::classic_text_colour(name, s.name_colour, 0, name_left, y0, l + 248, y1, 12);
    else
        ui::classic_text(name, s.id == uint32_t(app.session.own_id) ? 0xff5edde0 : 0xffe8ecec, 0,
                         false, name_left, y0, l + 248, y1, 12);
    const std::string clan = shown(s.clan, proto::clan_name_max);
    if (!clan.empty()) {
        draw_emblem(app, s.mark, l + 252, m - 8, l + 268, m + 8);
        ui::classic_text(clan, s.clan_colour != 0 ? ui::name_colour(s.clan_colour) : 0xffc2c8c8, 0,
                         false, l + 270, y0, r - 4, y1, 12);
    }
    if (hovered) ui::status_text(eng::format("%s  -  %u ms", name.c_str(), unsigned(s.ping)).c_str());
}

void draw_list(App& app, const proto::RoomState& room, int node, uint8_t team, int seat_offset,
               bool team_mode, bool may_act, float l, float t, float r, float b)
{
    ui::classic_fill(0xaa000000, l, t, r, b);
    ui::classic_image(ui::jpg_image(app.sheets, room.settings.map, ""), map_tint(team), false, l, t, r, b);
    draw_header(l, t, r);
    if (team_mode && room.settings.clan_match && team < 2) draw_side_clan(room.settings, team, l, r, b);

    const float h = (b - t - header) / rows;
    // Written as a negated test so that a NaN height also leaves. For t 107 and b 449 the height
    // is (449 - 107 - 22) / 8 = 40.
    if (!(h > 0)) return;
    const proto::SeatInfo* me = app.session.my_room_member();
    // Without a seat of one's own there is nothing to move, so me may be null here and empty rows
    // then stay inert.
    const bool may_move = team_mode && may_act && me && me->team != team;
    for (int i = 0; i < rows; ++i) {
        const float y0 = t + header + float(i) * h, y1 = y0 + h;
        // Without teams the seats are searched under team 2 by place: row 3 of the list with
        // offset 8 is place 11.
        const proto::SeatInfo* s = team_mode ? seat_of(room, team, i) : seat_of(room, 2, i + seat_offset);
        bool hovered = false;
        // Ids are spread by node, 5000 to 5007 for node 50 and 5100 to 5107 for node 51, so the
        // two lists do not collide.
        const bool clicked = ui::classic_region(node * 100 + i, &hovered, l, y0, r, y1);
        if (s) {
            if (clicked) app.ui->picked_soldier = s->id;
            if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
                // The right click picks too, so the menu and the page's kick mean the same
                // soldier.
                app.ui->picked_soldier = s->id;
                open_soldier_menu(app, s->id, s->name, s->clan);
            }
            draw_member(app, *s, hovered, l, y0, r, y1);
        } else if (may_move) {
            if (hovered) {
                ui::classic_fill(hover_fill, l, y0, r, y1);
                ui::status_text(eng::format("Move to %s", team_name(team)).c_str());
            }
            if (clicked) app.session.choose_team(team);
        }
    }
}

} // namespace

// Returns a view into the force table or a literal, not a copy. Nations pass through unchanged
// unless the atlas spells them differently, as "USA" becomes "US"; a force without a nation also
// gets the Korean flag.
std::string_view nation_flag_sprite(int force)
{
    const ForceInfo* f = force_by_id(force);
    const std::string_view nation = f && f->nation ? f->nation : "Korea";
    static constexpr struct {
        std::string_view nation, sprite;
    } renamed[] = {{"USA", "US"}, {"China", "china"}, {"Hong Kong", "Hongkong"}, {"Philippines", "psu"}};
    for (const auto& r : renamed)
        if (r.nation == nation) return r.sprite;
    return nation;
}

void room_player_list(App& app, const proto::RoomState& room, const ui::PageHolder& page, int node,
                      uint8_t team, int seat_offset, bool team_mode, bool may_act)
{
    float l = 0, t = 0, r = 0, b = 0;
    if (!ui::node_rect(page, node, l, t, r, b, "USERCTRL")) return;
    // The top is held at 107 or lower on the page; a list with no height left after that is
    // skipped before a window is opened.
    t = std::max(t, 107.0f);
    if (!(b > t)) return;
    // A child window of its own gives the list its own vertex list: sixteen
    // clan marks of many layers need more than one 16-bit list holds. It
    // reaches 8 units below the rect for the last row's team bar.
    const ImVec2 a = ui::classic_to_screen(l, t), z = ui::classic_to_screen(r, b + 8);
    ImGui::SetCursorScreenPos(a);
    // Both lists use the same child name, and the pushed node keeps their windows apart.
    ImGui::PushID(node);
    // ImGui reads a child size of zero or less as a share of the remaining space, so the size is
    // kept at 1 or more.
    if (ImGui::BeginChild("##room_list", ImVec2(std::max(z.x - a.x, 1.0f), std::max(z.y - a.y, 1.0f)), 0,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                              ImGuiWindowFlags_NoScrollWithMouse))
        draw_list(app, room, node, team, seat_offset, team_mode, may_act, l, t, r, b);
    // ImGui wants EndChild whatever BeginChild returned, so it stands outside the if.
    ImGui::EndChild();
    ImGui::PopID();
}

} // namespace tln
