// The Rewards window: the tabs Today (the week of signing in and the play
// steps), Quests (the day's quests and the bonus for all of them) and
// Events, and the button to the inventory's Gift tab.
//
// [SECTION] Drawing helpers
// [SECTION] Today
// [SECTION] Quests
// [SECTION] Events
// [SECTION] The window
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "eng/text.h"
#include "gui/draw/icons/icons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/staff/rewards/reward_text.h"
#include "ui/staff/rewards/rewards.h"

namespace tln {

namespace {

// [SECTION] Drawing helpers

constexpr uint32_t grey = 0xFF848C8C; // captions and notes
// The colours are written 0xAABBGGRR, so this one is red EC, green C8, blue 60. A value pasted in
// as RRGGBB would swap red and blue.
constexpr uint32_t gold = 0xFF60C8EC; // rewards
constexpr uint32_t done = 0xFF50E4CA; // done and today
constexpr uint32_t day_grey = 0xFFC8CECE;
constexpr uint32_t light = 0xFFE8ECEC;
// The alpha of 0x96 leaves the panel behind the bar partly visible; the other colours here are
// opaque.
constexpr uint32_t bar_back = 0x96000000;
constexpr uint32_t rule = 0xFF4E5050;
constexpr uint32_t quest_going = 0xFF5AAA96;
constexpr uint32_t event_waiting = 0xFF6496AA;
constexpr int lobby_library = 3;
constexpr int check_icon = 112;
// Seven cards fill the content width from 162 to 862: the step is the card's width plus a gap of
// 8, and the seventh card runs from 162 + 6 * 101.143 = 768.858 to 862. Change the two together.
constexpr float card_width = 93.143f, card_step = 101.143f;

// Placed at the rectangle's top ("at"), or centred in it vertically.
void text_at(std::string_view text, uint32_t colour, int alignment, float left, float top,
             float right, float bottom, float size)
{
    ui::draw_classic_text(ImGui::GetWindowDrawList(), text, colour, alignment, false, left, top,
                          right, bottom, size, true, true);
}

void text_in(std::string_view text, uint32_t colour, int alignment, float left, float top,
             float right, float bottom, float size)
{
    ui::classic_text(text, colour, alignment, false, left, top, right, bottom, size);
}

void check_mark(float x, float y, uint32_t colour)
{
    TlnGui::AddIcon(ImGui::GetWindowDrawList(), check_icon, ui::classic_to_screen(x, y), colour,
                    ui::classic_scaled_y(14), 0);
}

// Background, fill to `fraction` of the width when above 0, edge lines.
void bar(float left, float top, float right, float bottom, float fraction, uint32_t fill)
{
    // The order matters: the fill covers the background, and the edge lines go on last so that the
    // fill does not hide them. The fraction is not limited here, so a caller passing more than 1
    // would draw past the right edge; both callers cap it first.
    ui::classic_fill(bar_back, left, top, right, bottom);
    if (fraction > 0) ui::classic_fill(fill, left, top, left + (right - left) * fraction, bottom);
    ui::classic_fill(rule, left, top, right, top + 1);
    ui::classic_fill(rule, left, bottom - 1, right, bottom);
}

// A time already past gives 0 instead of wrapping round to a huge unsigned number: for `when` 100,
// a `now` of 160 gives 0 and a `now` of 40 gives 60. A clock below zero counts as 0.
uint64_t seconds_until(uint64_t when, int64_t now)
{
    const uint64_t from = now > 0 ? uint64_t(now) : 0;
    return when > from ? when - from : 0;
}

// [SECTION] Today

void week_card(App& app, const RewardsState& s, size_t day, uint32_t event_bonus)
{
    const float x = 162 + card_step * float(day), r = x + card_width;
    const bool today = day == rewards_today(s);
    const WeekDay& reward = s.week[day];
    ui::classic_panel(x, 220, r, 312);
    if (today) ui::classic_fill(done, x, 220, r, 222);
    text_in(eng::format("Day %d", int(day + 1)), today ? done : day_grey, 1, x, 224, r, 240, 12);
    // A valid box takes the whole card, and the day's SP is then not shown. The test also keeps a
    // box number outside the known kinds away from the lookup; such a number means the day pays
    // SP.
    if (reward.box < box_kind_count) {
        const BoxKindInfo& box = box_kind_info(reward.box);
        ui::classic_image(ui::image(app.sheets, lobby_library, box.picture), 0xFFFFFFFF, true, x + 4,
                          242, x + 89.143f, 282);
        text_in(box.display_name, gold, 1, x, 282, r, 298, 10);
    } else {
        text_in(eng::group_thousands(reward.sp), light, 1, x, 250, r, 274, 16);
        text_in("SP", grey, 1, x, 274, r, 290, 11);
    }
    if (week_day_collected(s, day)) check_mark(x + 81.143f, 232, done);
    // The event's extra is shown on today's card only, and goes once the day is collected, since
    // from then on `today` marks a day already paid.
    if (today && !s.signed_today && event_bonus != 0)
        text_in(eng::format("+%s event", eng::group_thousands(event_bonus).c_str()), gold, 1, x,
                296, r, 310, 10);
}

void play_steps(App& app, const RewardsState& s)
{
    // The scale is at least 60, so the divisions below never divide by zero.
    const float scale = float(play_bar_scale(s));
    // Minutes go on counting past the last step, so the fill is capped at the bar's full width.
    bar(166, 406, 858, 416, std::min(float(s.minutes) / scale, 1.0f), done);
    for (size_t i = 0; i < s.play.size() && i < rewards_steps_shown; ++i) {
        const PlayStep& step = s.play[i];
        // The bar is 692 wide from 166. With a last step of 120 minutes, the step at 60 stands at
        // 166 + 692 * 60 / 120 = 512.
        const float x = 166 + 692 * float(step.minutes) / scale;
        ui::classic_fill(light, x - 1, 402, x + 1, 420);
        // The step's texts and button sit in a column 140 wide, centred on its tick but held
        // within 162 to 862. The last tick at 858 would start its column at 788; the clamp moves
        // it to 722, so that it ends at 862.
        const float column = std::clamp(x - 70, 162.0f, 722.0f);
        text_in(play_step_time_text(step.minutes), day_grey, 1, column, 422, column + 140, 438, 11);
        text_in(reward_line_text(step.sp, step.box), step.box < box_kind_count ? gold : light, 1,
                column, 438, column + 140, 454, 11);
        // Tested before the reached state, so that a step already paid shows its mark and offers
        // no button.
        if (play_step_claimed(s, i)) {
            check_mark(column + 70, 466, done);
            continue;
        }
        const bool reached = play_step_reached(s, i);
        // The ids run from 9851 to 9858 for the eight steps, just below the quests' 9860; showing
        // more steps would run into those. The claim names the step by its index in the list, so
        // the loop must keep the service's order.
        if (ui::classic_text_button(9851 + int(i), reached ? "Collect" : "Not yet", reached,
                                    reached ? "Pays this hour" : "Play more matches to the end",
                                    column + 30, 456, column + 110, 478))
            app.session.claim_reward(proto::ClaimKind::play, uint8_t(i));
    }
}

void today_tab(App& app, const RewardsState& s)
{
    ui::classic_label("SIGNING IN", 162, 176, 862);
    text_at("Every day you sign in pays; the seventh day pays the most, then the week begins again.",
            grey, 0, 162, 196, 862, 212, 11);
    // Worked out once for all seven cards; only today's card uses it.
    const uint32_t bonus = event_sign_in_bonus(s);
    // Bounded by both the list received and the cards that fit, so a shorter week draws fewer
    // cards.
    for (size_t day = 0; day < s.week.size() && day < rewards_week_cards; ++day)
        week_card(app, s, day, bonus);
    // The button exists only while today's sign-in is unpaid. Nothing is marked as collected here:
    // the text changes when a newer state says so.
    if (s.signed_today)
        text_at("Today's is collected. The next is tomorrow.", grey, 0, 162, 320, 862, 342, 12);
    else if (ui::classic_text_button(9850, "Collect today's", true, "Pays today's day of the week",
                                     162, 320, 362, 344))
        app.session.claim_reward(proto::ClaimKind::sign_in, 0);

    ui::classic_label("TODAY'S MATCHES", 162, 360, 862);
    const std::string left = rewards_countdown_text(seconds_until(s.day_ends, app.session.wall_time()));
    text_at(eng::format("%u minutes played today (matches played to their end). The day begins "
                        "again in %s.",
                        unsigned(s.minutes), left.c_str()),
            grey, 0, 162, 380, 862, 396, 11);
    play_steps(app, s);
}

// [SECTION] Quests

// The colour and name of the event a quest belongs to: the last event with
// that id.
const EventView* quest_event(const RewardsState& s, uint32_t id)
{
    // The search runs on after a match, which is what makes the last one win. The pointer leads
    // into the state's own list and holds only as long as that list is unchanged; with no match it
    // is null, and the card falls back to the plain colour without a name.
    const EventView* found = nullptr;
    for (const EventView& e : s.events)
        if (e.id == id) found = &e;
    return found;
}

// The bonus button's id follows the tenth quest's, so the quests after it
// take ids past the window's own.
int quest_button_id(size_t i)
{
    // The tenth quest (index 9) gets 9869 and the eleventh gets 10010. Simply counting on would
    // give the eleventh 9870, the bonus button's id, and the twelfth 9871, the scroll column's.
    return i < 10 ? 9860 + int(i) : 10000 + int(i);
}

void quest_card(App& app, const RewardsState& s, size_t i, float y)
{
    const QuestState& q = s.quests[i];
    // Event 0 marks one of the day's own quests, so no event is looked up for it.
    const EventView* event = q.event != 0 ? quest_event(s, q.event) : nullptr;
    const uint32_t colour = event ? event_theme_colour(event->theme) : done;
    ui::classic_panel(162, y, 862, y + 52);
    ui::classic_fill(colour, 162, y, 165, y + 52);
    if (event && !event->name.empty())
        text_at(event->name + "'s", colour, 2, 532, y + 4, 662, y + 22, 11);
    text_at(quest_text(q.quest), light, 0, 174, y + 4, 662, y + 22, 13);
    const float fraction = q.progress > 0 ? quest_bar_fraction(q) : 0.0f;
    bar(174, y + 28, 662, y + 38, fraction, quest_done(q) ? done : quest_going);
    text_at(eng::format("%u / %u", unsigned(q.progress), unsigned(q.quest.target)), grey, 0, 174,
            y + 36, 662, y + 52, 10);
    std::string reward = eng::group_thousands(q.quest.sp) + " SP";
    if (q.quest.xp != 0) reward += " + " + eng::group_thousands(q.quest.xp) + " XP";
    text_at(reward, gold, 2, 668, y + 4, 854, y + 22, 12);
    // A collected quest ends here, before the button, so it cannot be claimed again from this
    // card.
    if (q.claimed) {
        check_mark(802, y + 36, done);
        text_at("Collected", done, 2, 668, y + 28, 792, y + 46, 11);
        return;
    }
    const bool ready = quest_done(q);
    // The index is sent as a byte. It fits because `quests_tab` draws no card at or past
    // `quests_claimable`.
    if (ui::classic_text_button(quest_button_id(i), ready ? "Collect" : "Not yet", ready,
                                ready ? "Pays this quest" : "Not done yet", 742, y + 26, 854,
                                y + 48))
        app.session.claim_reward(proto::ClaimKind::quest, uint8_t(i));
}

void bonus_card(App& app, const RewardsState& s, float y)
{
    // Event quests are left out of the tally, so the bonus can be ready while some of the cards
    // above are still open.
    const QuestTally tally = own_quest_tally(s);
    ui::classic_panel(162, y, 862, y + 40);
    ui::classic_fill(gold, 162, y, 165, y + 40);
    text_at("Every one of today's quests", light, 0, 174, y + 2, 662, y + 20, 13);
    text_at(eng::format("%zu of %zu collected", tally.claimed, tally.own), grey, 0, 174, y + 20, 662,
            y + 38, 11);
    text_at(reward_line_text(s.all_quests_sp, s.all_quests_box), gold, 2, 532, y + 2, 854, y + 20, 12);
    // Once the bonus is paid the mark replaces the button, as on the quest cards.
    if (s.all_claimed) {
        check_mark(802, y + 28, done);
        return;
    }
    const bool ready = all_quests_collectable(s);
    if (ui::classic_text_button(9870, ready ? "Collect" : "Not yet", ready,
                                ready ? "The day's bonus" : "Collect every quest first", 742, y + 18,
                                854, y + 38))
        app.session.claim_reward(proto::ClaimKind::all, 0);
}

// The cards stand from 220 down to a little above the frame's bottom. The
// day's own quests always fit, but each running event brings quests of its
// own: a day with more than fit scrolls its cards a whole card at a time,
// and one with fewer keeps every card where it always stood.
constexpr float cards_top = 220, cards_bottom = 660, card_pitch = 58;
constexpr float cards_scroll_left = 866, cards_scroll_right = 878;
constexpr int cards_scroll_id = 9871;
// The claim names its quest by a byte: a quest past it could not be
// collected, so it is not shown.
constexpr size_t quests_claimable = 256;

// The card at the top of the area, for as long as the window stays open;
// a fraction is a wheel's part turn not yet a whole card.
float quest_scroll = 0;

void quests_tab(App& app, const RewardsState& s)
{
    ui::classic_label("TODAY'S QUESTS", 162, 176, 862);
    text_at("Drawn for you each day. A match counts toward them when it is played to its end.",
            grey, 0, 162, 196, 862, 212, 11);
    if (s.quests.empty()) text_at("No quests today.", grey, 0, 162, 220, 862, 240, 12);
    // Everything below, the bonus card's place included, is laid out from this capped count and
    // not from the list's full size.
    const size_t count = std::min(s.quests.size(), quests_claimable);
    const float bonus_top = cards_top + card_pitch * float(count) + 6;
    // The number of whole cards to scroll until the bonus card, 40 high, ends above the area's
    // bottom. Six quests put its end at 614, which fits, so the result is 0. Seven put it at 672,
    // 12 too low, which rounds up to 1; eight need 2.
    const int largest = std::max(0, int(std::ceil((bonus_top + 40 - cards_bottom) / card_pitch)));
    if (largest == 0) {
        // Clears a position left from a longer list, should the state change while the window is
        // open.
        quest_scroll = 0;
    } else {
        const ImVec2 m = ui::classic_mouse();
        // The wheel counts over the cards and the scroll column, up to 878, but not over the tabs
        // or outside the window.
        if (ImGui::IsWindowHovered() && m.x >= 162 && m.x < cards_scroll_right &&
            m.y >= cards_top && m.y < cards_bottom)
            quest_scroll -= ui::mouse_wheel();
        // Needed even without a wheel turn: a newer state may hold fewer quests than the position
        // allows for.
        quest_scroll = std::clamp(quest_scroll, 0.0f, float(largest));
        const int visible = int((cards_bottom - cards_top) / card_pitch);
        // The bonus card counts as one more row, hence `count` + 1. The column receives the
        // position by pointer, so dragging it and turning the wheel move the same value.
        ui::classic_scroll_column(cards_scroll_id, &quest_scroll, largest, visible, int(count) + 1,
                                  cards_scroll_left, cards_top, cards_scroll_right, cards_bottom);
        // The GUI's own clip, not only the drawing's: the part of a card
        // scrolled out of the area must not take clicks meant for the tabs.
        ImGui::PushClipRect(ui::classic_to_screen(162, cards_top),
                            ui::classic_to_screen(862, cards_bottom), true);
    }
    // Only the drawing is rounded to whole cards; `quest_scroll` keeps its fraction, so small
    // wheel turns add up. At 1.4 the cards move by 58, at 1.6 by 116.
    const float shift = card_pitch * std::round(quest_scroll);
    for (size_t i = 0; i < count; ++i) {
        const float y = cards_top + card_pitch * float(i) - shift;
        // Skips only cards wholly outside the area. One that crosses the bottom, such as the
        // eighth at 626, is still drawn and is cut by the clip.
        if (y + 52 <= cards_top || y >= cards_bottom) continue;
        quest_card(app, s, i, y);
    }
    // Drawn without a test of its place: while scrolling is possible, the clip hides it until it
    // comes into the area.
    bonus_card(app, s, bonus_top - shift);
    // Must keep the same condition as the push above, or ImGui's clip stack is left unbalanced.
    if (largest != 0) ImGui::PopClipRect();
}

// [SECTION] Events

void event_card(const EventView& e, float y, int64_t now)
{
    const uint32_t colour = event_theme_colour(e.theme);
    ui::classic_panel(162, y, 862, y + 74);
    ui::classic_fill(colour, 162, y, 165, y + 74);
    text_at(e.name, colour, 0, 174, y + 4, 642, y + 24, 15);
    if (e.running) {
        text_at("ends in " + rewards_countdown_text(seconds_until(e.to, now)), done, 2, 642, y + 6,
                854, y + 22, 11);
        text_at(e.banner, light, 0, 174, y + 26, 854, y + 44, 11);
    } else {
        text_at("begins in " + rewards_countdown_text(seconds_until(e.from, now)), grey, 2, 602,
                y + 6, 854, y + 22, 11);
        text_at(format_utc_minutes(e.from) + " to " + format_utc_minutes(e.to) + " UTC", grey, 0, 174,
                y + 26, 854, y + 44, 11);
    }
    // Kept in a variable because the text below may be a view into it, and the string must outlive
    // the drawing call.
    const std::string effects = event_effects_line(e);
    text_at(effects.empty() ? std::string_view("Quests of its own.") : std::string_view(effects),
            e.running ? gold : event_waiting, 0, 174, y + 48, 854, y + 66, 12);
}

void events_tab(App& app, const RewardsState& s)
{
    ui::classic_label("EVENTS", 162, 176, 862);
    text_at("Set by the staff: the seasons every year, and their own. Times count down from the "
            "server's clock.",
            grey, 0, 162, 196, 862, 212, 11);
    // Read once, so that all cards count from the same moment.
    const int64_t now = app.session.wall_time();
    for (size_t i = 0; i < s.events.size() && i < rewards_event_cards; ++i)
        event_card(s.events[i], 220 + 80 * float(i), now);
    // Looks at every event received, also those past the cards shown.
    const bool any_running =
        std::any_of(s.events.begin(), s.events.end(), [](const EventView& e) { return e.running; });
    if (!any_running) text_at("No event runs right now.", grey, 0, 162, 608, 862, 628, 12);
}

// [SECTION] The window

void go_to_boxes(App& app)
{
    UiState& u = *app.ui;
    u.rewards_open = false;
    // Coming from the shop itself, the earlier back screen is kept; otherwise the shop would
    // become its own way back.
    if (app.screen != Screen::shop) u.back_screen = app.screen;
    u.shop_kind = 2;      // the inventory
    u.inventory_page = 3; // its Gift tab
    u.shop_card = -1;
    u.inventory_card = -1;
    u.gift_pick = -1;
    app.go(Screen::shop);
    // Called between the modal's begin and end. The caller must still end the modal and draw
    // nothing more in it.
    ui::close_current_modal();
}

} // namespace

void rewards_modal(App& app)
{
    UiState& u = *app.ui;
    if (!ImGui::GetCurrentContext()) return;
    // When the modal is not begun, the flag is cleared and the end call is left out; every later
    // way out of this function has to call it.
    if (!ui::begin_classic_modal("Rewards", "REWARDS", &u.rewards_open, 142, 100, 882, 668)) {
        u.rewards_open = false;
        return;
    }
    // The begin call was given the flag and may have cleared it, so it is tested again before
    // anything is drawn.
    if (!u.rewards_open) {
        ui::end_classic_modal();
        return;
    }
    // True only on the frame the window appears, so each opening starts at the first quest while
    // changing tabs keeps the position.
    if (ImGui::IsWindowAppearing()) quest_scroll = 0;
    static constexpr const char* tabs[] = {"Today", "Quests", "Events"};
    for (int t = 0; t < 3; ++t)
        if (ui::classic_tab_text(9840 + t, tabs[t], u.rewards_tab == t, 158 + 110 * float(t), 132,
                                 262 + 110 * float(t), 158))
            u.rewards_tab = t;

    const std::optional<RewardsState>& state = app.session.rewards;
    // Before the first answer there is no state to count from, and the button shows its plain
    // label.
    const unsigned boxes = state ? box_total(*state) : 0;
    const std::string boxes_label =
        boxes != 0 ? eng::format("Open your boxes (%u)", boxes) : std::string("Your boxes");
    if (ui::classic_text_button(9846, boxes_label, true,
                                "Duffle bags and gift boxes: the inventory's Gift tab", 652, 132, 866,
                                158)) {
        // The modal is being closed, so it is ended at once and no tab is drawn for this frame.
        go_to_boxes(app);
        ui::end_classic_modal();
        return;
    }
    ui::classic_fill(rule, 154, 162, 870, 163);

    if (!state) {
        text_in("Asking the server...", grey, 1, 142, 360, 882, 390, 13);
    } else if (u.rewards_tab == 1) {
        quests_tab(app, *state);
    } else if (u.rewards_tab == 2) {
        events_tab(app, *state);
    } else {
        // Any tab number other than 1 or 2 lands here, so an unexpected value from `open_rewards`
        // still shows a page.
        today_tab(app, *state);
    }
    ui::end_classic_modal();
}

} // namespace tln
