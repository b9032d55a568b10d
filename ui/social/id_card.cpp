// The ID card modal. The card is the session's; one for another name than
// the one asked for is an answer to an earlier request and shows as still
// asking, unless it says that soldier was not found. Everything the service
// sent is drawn as text; numbers are formatted here.
#include "ui/social/id_card.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/ranks.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/emblems.h"
#include "ui/kit/images.h"

namespace tln {

namespace {

// Colours are packed alpha, blue, green, red, as ImGui takes them by default: warn_colour has red
// 0xec, green 0xa0 and blue 0x30, an orange.
constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t label_colour = 0xffc2c8c8;
constexpr uint32_t value_colour = 0xffe8ecec;
constexpr uint32_t warn_colour = 0xff30a0ec;
constexpr uint32_t green = 0xff48d060;

// align is 0 for left, 1 for centred and 2 for right.
void text(std::string_view t, uint32_t colour, int align, float l, float tp, float r, float b,
          float size)
{
    ui::classic_text(t, colour, align, false, l, tp, r, b, size);
}

// Guards the division: nothing to divide by, such as a soldier with no rounds yet, gives a dash. 3
// of 4 gives "75.0 %".
std::string percent_or_dash(double part, double whole)
{
    return whole == 0 ? std::string("-") : eng::format("%.1f %%", 100.0 * part / whole);
}

void header(App& app, const IdCard& card)
{
    const int rank = rank_for_xp(card.xp);
    ui::classic_image(ui::class_icon(app.sheets, rank), 0xffffffff, true, 262, 180, 310, 228);
    text(rank_name(rank), label_colour, 0, 322, 204, 632, 222, 12);
    ui::classic_text_colour(card.code_name, card.name_colour, 0, 322, 178, 632, 202, 17);
    // Room 0 means in no room, and the room is looked at only for someone online, so a number left
    // on an offline card is not shown.
    if (card.online && card.room != 0)
        text(eng::format("In room %u", unsigned(card.room)), green, 2, 632, 180, 766, 198, 11);
    else if (card.online)
        text("On duty", green, 2, 632, 180, 766, 198, 11);
    else
        text("Off duty", grey, 2, 632, 180, 766, 198, 11);
    if (!card.clan.empty()) {
        if (!card.clan_mark.layers.empty())
            ui::draw_emblem(ImGui::GetWindowDrawList(), card.clan_mark, ui::classic_to_screen(742, 202),
                            ui::classic_to_screen(766, 226), 1.0f);
        ui::classic_text_colour(card.clan, card.clan_colour, 2, 542, 204, 736, 224, 12);
    } else {
        text("No clan", grey, 2, 542, 204, 766, 224, 11);
    }
}

void tabs(UiState& u)
{
    struct Tab {
        int id;
        float l, r;
        const char* sprite;
        const char* hover;
    };
    static constexpr Tab all[] = {{9900, 258, 317, "idcard_tab_total", "The record"},
                                  {9901, 319, 378, "idcard_tab_equip", "The soldier as dressed"},
                                  {9902, 380, 439, "idcard_tab_weapon", "The weapons carried"}};
    // Taken before the loop, so on the frame of a press the old tab is still lit while
    // id_card_modal already draws the new body. A stored tab out of range lights the first one,
    // matching the modal's fallback to the record.
    const int current = u.id_card_tab >= 0 && u.id_card_tab <= 2 ? u.id_card_tab : 0;
    for (int i = 0; i < 3; ++i) {
        const Tab& t = all[i];
        bool hovered = false;
        if (ui::classic_region(t.id, &hovered, t.l, 238, t.r, 264)) u.id_card_tab = i;
        const bool chosen = i == current;
        ui::classic_sprite(t.sprite, chosen ? 1 : 0, 2, chosen || hovered ? 0xffffffff : 0xffc8c8c8,
                           t.l, 238, t.r, 264);
        if (hovered) ui::status_text(t.hover);
    }
    ImGui::GetWindowDrawList()->AddLine(ui::classic_to_screen(258, 264),
                                        ui::classic_to_screen(766, 264), 0xff5a6060,
                                        ui::classic_scaled_y(1));
}

void figure(const CardFigure& f, float l, float r, float y)
{
    text(f.label, label_colour, 0, l, y, r, y + 20, 12);
    text(f.value, f.colour, 2, l, y, r, y + 20, 12);
}

void record_tab(const IdCard& c)
{
    ui::classic_panel(258, 272, 766, 516);
    const std::vector<CardFigure> figures = card_record_figures(c);
    // Even entries go left and odd ones right, a row for every two: entry 5 is on the right at y
    // 336.
    for (size_t i = 0; i < figures.size(); ++i)
        figure(figures[i], i % 2 ? 526 : 272, i % 2 ? 752 : 504, 284 + 26 * float(i / 2));
}

void dressed_tab(App& app, const IdCard& c)
{
    ui::classic_panel(258, 272, 492, 516);
    const ForceInfo* force = force_by_id(c.force);
    if (force && app.model_stage) {
        // Swings between -14 and 14, once in about 10.5 seconds of frame time.
        const float turn = float(14.0 * std::sin(0.6 * app.frame_time));
        const ui::Picture p = stage_picture(
            app.model_stage->soldier_picture(force->id, c.parts.data(), c.parts.size(), turn));
        // Without a picture, the stage is asked whether it is still loading; if it is not, the
        // panel stays empty.
        if (p.id) {
            // The image box reaches past the panel on all four sides, so the clip is what keeps
            // the soldier a unit inside the frame.
            ui::push_classic_clip(259, 273, 491, 515);
            ui::classic_image(p, 0xffffffff, true, 218, 268, 532, 572);
            ui::pop_clip();
        } else if (app.model_stage->loading(force->id, c.parts.data(), c.parts.size())) {
            text("Loading...", grey, 1, 258, 272, 492, 516, 12);
        }
    }
    ui::classic_label(force ? force->name : "FORCE", 508, 274, 766);
    const std::vector<CardFigure> figures = card_force_figures(c);
    for (size_t i = 0; i < figures.size(); ++i) figure(figures[i], 514, 760, 294 + 22 * float(i));
    // The five force rows start at 294 and end at 402, just above 408. Without a force there are
    // no rows and the list moves up. card_worn_names works out its limit from the same two
    // numbers, so change them together.
    const float heading = force ? 408 : 294;
    ui::classic_label("WEARING", 508, heading, 766);
    const std::vector<std::string> worn = card_worn_names(c);
    for (size_t i = 0; i < worn.size(); ++i) {
        const float y = heading + 20 + 18 * float(i);
        text(worn[i], label_colour, 0, 514, y, 760, y + 18, 11);
    }
    if (worn.empty()) text("The force's own uniform.", grey, 0, 514, heading + 20, 760, heading + 38, 11);
}

// Slots 0 to 2 hold one weapon each; slot 3 gathers loadout entries 3 to 5, so slot and loadout
// index agree only for the first three.
void weapon_box(App& app, const IdCard& c, int slot, float l, float t, float r, float b)
{
    ui::classic_panel(l, t, r, b);
    text(weapon_slot_name(slot), 0xff10efad, 0, l + 8, t + 4, r - 8, t + 22, 11);
    if (slot < 3) {
        const WeaponInfo* w = weapon_by_id(c.loadout.weapons[size_t(slot)]);
        if (!w) {
            text("Nothing", grey, 1, l, t, r, b, 12);
            return;
        }
        text(w->name, value_colour, 2, l + 8, t + 4, r - 8, t + 22, 11);
        ui::classic_image(load_weapon_category_art(app, *w), 0xffffffff, true, l + 20, t + 24, r - 20,
                          b - 22);
        return;
    }
    const WeaponInfo* known[3];
    int count = 0;
    // Unknown ids are left out and the rest close up, so the pictures share the width without
    // gaps.
    for (size_t i = 3; i < 6; ++i)
        if (const WeaponInfo* w = weapon_by_id(c.loadout.weapons[i])) known[count++] = w;
    if (count == 0) {
        text("Nothing", grey, 1, l, t, r, b, 12);
        return;
    }
    // 234 is a box 250 wide less 8 on each side, so it holds only for the width weapons_tab
    // passes. Two weapons get 117 each, of which 4 on either side stays free.
    const float w = 234.0f / float(count);
    for (int i = 0; i < count; ++i)
        ui::classic_image(load_weapon_category_art(app, *known[i]), 0xffffffff, true,
                          l + 8 + float(i) * w + 4, t + 24, l + 8 + float(i + 1) * w - 4, b - 22);
}

void weapons_tab(App& app, const IdCard& c)
{
    weapon_box(app, c, 0, 258, 272, 508, 390);
    weapon_box(app, c, 1, 516, 272, 766, 390);
    weapon_box(app, c, 2, 258, 398, 508, 516);
    weapon_box(app, c, 3, 516, 398, 766, 516);
}

// The line can be edited only on the player's own card. There the text ends at 672 to leave room
// for the button; on other cards it runs to 766.
void own_words(App& app, const IdCard& c)
{
    UiState& u = *app.ui;
    ui::classic_label("IN THEIR OWN WORDS", 258, 524, 766);
    if (!eng::equals(c.code_name, own_code_name(app.session))) {
        if (c.message.empty())
            text("Nothing written.", grey, 0, 264, 544, 766, 568, 12);
        else
            text(c.message, value_colour, 0, 264, 544, 766, 568, 12);
        return;
    }
    if (!u.card_line_editing) {
        if (c.message.empty())
            text("Nothing yet: write a line.", grey, 0, 264, 544, 672, 568, 12);
        else
            text(c.message, value_colour, 0, 264, 544, 672, 568, 12);
        if (ui::classic_text_button(9912, "Write", true, "Write a line about yourself", 678, 544, 766,
                                    568)) {
            u.card_line_text = c.message;
            u.card_line_editing = true;
            u.card_line_focus = true;
        }
        return;
    }
    // Once, as the field appears: asked every frame it would take the mouse
    // press back from Save before Save could see its release.
    if (u.card_line_focus) {
        // This aims at the next widget, so no other widget may come between it and the edit field.
        ImGui::SetKeyboardFocusHere(0);
        u.card_line_focus = false;
    }
    const bool entered = ui::classic_edit(9910, u.card_line_text, 60, "A line about yourself", false,
                                          true, 258, 544, 672, 568, 0xaa000000, value_colour);
    const bool saved =
        ui::classic_text_button(9911, "Save", true, "Save the line on your card", 678, 544, 766, 568);
    // Both widgets are drawn before the test, so Save is still drawn on the frame when Enter ends
    // the edit. Afterwards the line shown is the card's message again, not the typed text.
    if (entered || saved) {
        app.session.set_card_message(u.card_line_text);
        u.card_line_editing = false;
    }
}

} // namespace

// CardView::card is given only when session.id_card holds a value, so id_card_modal may
// dereference it then. The not-found test comes before the names are compared.
CardView card_view(const Session& session, const std::string& asked)
{
    const std::optional<IdCard>& card = session.id_card;
    if (!card) return CardView::asking;
    if (!card->found) return CardView::not_found;
    return eng::equals(card->code_name, asked) ? CardView::card : CardView::asking;
}

// record_tab lays these out two to a row, so the order here is the layout: adding one in the
// middle moves the later figures to the other column.
std::vector<CardFigure> card_record_figures(const IdCard& c)
{
    // No deaths count as one: 7 kills and 0 deaths give 7.000, 7 and 2 give 3.500.
    const double kd = double(c.kills) / double(c.deaths == 0 ? 1 : c.deaths);
    const uint32_t plain = value_colour;
    // Wins and losses are added as doubles, so large counts cannot wrap round; 30 wins and 10
    // losses give "75.0 %".
    return {
        {"Winning Pct", percent_or_dash(c.wins, double(c.wins) + double(c.losses)), plain},
        {"Win / Lose", eng::format("%u / %u", c.wins, c.losses), plain},
        {"Kill / Death", eng::format("%.3f", kd), plain},
        {"Kills / Deaths", eng::format("%u / %u", c.kills, c.deaths), plain},
        {"Accuracy", percent_or_dash(double(c.hits), double(c.shots)), plain},
        {"Headshot", eng::format("%u", c.headshots), plain},
        {"Survival rate", percent_or_dash(c.survived, c.rounds), plain},
        {"Accomplished Missions", eng::format("%u", c.missions), plain},
        {"Number of forfeits", eng::format("%u", c.forfeits), c.forfeits ? warn_colour : plain},
        {"Number of team kills", eng::format("%u", c.team_kills), c.team_kills ? warn_colour : plain},
        {"Games played", eng::format("%u", c.matches), plain},
        {"Attendance", eng::format("%u day%s", c.attended, c.attended == 1 ? "" : "s"), plain},
    };
}

std::vector<CardFigure> card_force_figures(const IdCard& c)
{
    const ForceInfo* force = force_by_id(c.force);
    if (!force) return {};
    const PartStats parts = sum_part_stats(c.parts, force->id);
    // The force's speed is a factor with 1 as its neutral value, scaled by ten before the parts'
    // points are added: 1.05 and 0.3 give +0.8.
    const float speed = (force->speed - 1.0f) * 10.0f + parts.speed;
    auto percent = [](float v) { return eng::format("+%.0f%%", double(v)); };
    // The force's defences are fractions and the parts' are already percents, hence the factor of
    // 100 on the first alone: 0.1 and 5 give +15%.
    return {
        {"Moving speed", eng::format("%+.1f", double(speed)), speed > 0 ? green : value_colour},
        {"Avoid headshot", percent(force->avoid_headshot * 100.0f + parts.head_defense), value_colour},
        {"Upper Defense", percent(force->upper_defense * 100.0f + parts.upper_defense), value_colour},
        {"Legs Defense", percent(force->lower_defense * 100.0f + parts.lower_defense), value_colour},
        {"Special point", percent(parts.special_point), parts.special_point > 0 ? green : value_colour},
    };
}

std::vector<std::string> card_worn_names(const IdCard& c)
{
    std::vector<std::string> out;
    // Repeats dressed_tab's first row so that the list stops at the panel's end: from 428 there is
    // room for 4 names, from 314, without a force, for 11. An unknown id takes no row.
    float y = (force_by_id(c.force) ? 408 : 294) + 20;
    for (uint16_t id : c.parts) {
        const ItemInfo* item = item_by_id(id);
        if (!item) continue;
        if (y + 18 > 516) break;
        out.push_back(item->name);
        y += 18;
    }
    return out;
}

// The profile's name once there is one, until then the session's code name. The reference is into
// the session, so copy it to keep it past a change there.
const std::string& own_code_name(const Session& session)
{
    return session.profile.name.empty() ? session.code_name : session.profile.name;
}

void open_id_card(App& app, const std::string& code_name)
{
    if (code_name.empty()) return;
    UiState& u = *app.ui;
    u.id_card_open = true;
    u.id_card_name = code_name;
    u.id_card_tab = 0;
    u.card_line_editing = false;
    u.card_line_focus = false;
    // card_view compares only names, so an old card of the same soldier would pass for the new
    // answer. Clearing it first makes the window show that it is asking.
    app.session.id_card.reset();
    app.session.request_id_card(code_name);
}

void id_card_modal(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    UiState& u = *app.ui;
    // When the modal does not begin, the flag is cleared and end_classic_modal is not called; here
    // it is paired only with a begin that succeeded.
    if (!ui::begin_classic_modal("ID card", "ID CARD", &u.id_card_open, 242, 136, 782, 632)) {
        u.id_card_open = false;
        return;
    }
    const CardView view = card_view(app.session, u.id_card_name);
    if (view == CardView::card) {
        const IdCard& card = *app.session.id_card;
        header(app, card);
        tabs(u);
        if (u.id_card_tab == 1)
            dressed_tab(app, card);
        else if (u.id_card_tab == 2)
            weapons_tab(app, card);
        else
            record_tab(card);
        own_words(app, card);
    } else if (view == CardView::not_found) {
        text("No soldier is called " + u.id_card_name + ".", warn_colour, 1, 242, 176, 782, 572, 12);
    } else {
        text("Asking for " + u.id_card_name + "'s card...", grey, 1, 242, 176, 782, 572, 12);
    }
    if (ui::classic_kit_button(9920, "close_1", true, "Close", 3, 692, 576, 765, 617)) {
        u.id_card_open = false;
        ui::close_current_modal();
    }
    ui::end_classic_modal();
}

} // namespace tln
