// The Rewards tab: the everyday rewards of the central service on five
// pages (the boxes and their prizes, the hours of play, the week of signing
// in, the quest pool and the day's settings) over the working copy the tab
// shares with the Events tab, and the same save bar.
//
// Widget ids 10200-10513 (the bar's are the bar's own).
#include <algorithm>
#include <cstdio>

#include "client/app.h"
#include "client/ui_state.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/editors/edit_fields.h"
#include "ui/staff/editors/rules.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace tln {

namespace {

// Boxes: the list, then prize row r's six widgets at 10201 + 6 r.
constexpr int id_box_list = 10200, id_prize_rows = 10201, id_add_prize = 10297;
// The five page tabs take 10300 to 10304, which is why the next widget starts at 10305.
constexpr int id_pages = 10300; // + page
constexpr int id_quests_a_day = 10305, id_all_sp = 10306, id_all_box = 10307, id_day_starts = 10308;
// Play step r: 10310 + 4 r; week day d: 10380 + 2 d; the page's pool
// quest r: 10420 + 7 r.
constexpr int id_play_rows = 10310, id_add_step = 10374, id_week_rows = 10380;
// Thirteen rows of seven ids run from 10420 to 10510, right up to id_add_pool. A longer page or an
// eighth widget in a row would collide with the buttons.
constexpr int id_pool_rows = 10420, id_add_pool = 10511, id_previous = 10512, id_next = 10513;
// The limit also keeps the widget ids apart: 16 prize rows of six end at 10296, just below
// id_add_prize, and 16 play steps of four end at 10373, just below id_add_step.
constexpr int rows_shown_max = 16; // of the lists whose rows stand on the page

// A prize row is taller than the others because a second line of text stands under its fields,
// from y + 18 to y + 35.
constexpr float field_h = 19, row_gap = 24, prize_gap = 38;
// Must equal the 13 that quest_pages divides by, or the page count and the rows shown would
// disagree.
constexpr int pool_page_size = 13;

// In the order of the switch in staff_rewards_tab, which picks the page by the same index.
constexpr const char* page_names[5] = {"Boxes", "Play time", "Signing in", "Quests", "The day"};

// One frame's drawing of a page. It is built anew each frame over references, so what must outlast
// the frame (page, scroll position, edits) lives in the UI state and the working copy. A page
// method draws its widgets and writes their edits into the copy in the same pass.
struct RewardsPages {
    UiState& u;
    // The shared working copy itself: an edit lands in it at once, before any save.
    RewardsConfig& c;
    bool may_edit;
    float x0, y0, x1, y1;
    // Gathers the edits of this frame; staff_rewards_tab turns it into the lasting dirty flag.
    bool changed = false;

    // [SECTION] The day

    void day()
    {
        ui::classic_label("THE DAY", x0, y0 + 32, x1);
        float y = y0 + 58;
        field_label("Quests drawn a day", x0, y, x0 + 220);
        // The `|=` evaluates its right side even when `changed` is already true, so the field is
        // still drawn; a short-circuiting `||` would make later fields vanish after an edit.
        changed |= edit_number(id_quests_a_day, c.quests_a_day, 1, 5, may_edit, x0 + 230, y,
                               x0 + 290);
        y += row_gap;
        field_label("All of them done pays", x0, y, x0 + 220);
        changed |= edit_number(id_all_sp, c.all_quests_sp, 0, 100000, may_edit, x0 + 230, y,
                               x0 + 320);
        field_label("SP", x0 + 326, y, x0 + 356);
        changed |= box_kind_selector(id_all_box, c.all_quests_box, true, may_edit, x0 + 360, y,
                                     x0 + 590);
        y += row_gap;
        field_label("A day begins at (UTC)", x0, y, x0 + 220);
        changed |= edit_number(id_day_starts, c.day_starts, 0, 23, may_edit, x0 + 230, y,
                               x0 + 290);
        field_label(":00. The quests, the hours and the sign-in turn over then.", x0 + 296, y, x1);
        y += 36;
        staff_text("A promotion's duffle bag is by the rank reached: A up to Sergeant, B the "
                   "sergeants above, C the lieutenants and",
                   staff::note_grey, 0, x0, y, x1, y + 18, 12);
        staff_text("captains, D Major and up. What each holds is under Boxes. The rewards notes "
                   "have the arithmetic behind the defaults.",
                   staff::note_grey, 0, x0, y + 18, x1, y + 36, 12);
    }

    // [SECTION] Play time

    void play()
    {
        ui::classic_label(
            "HOURS OF PLAY  (minutes of matches played to their end, each step once a day)", x0,
            y0 + 32, x1);
        field_label("Minutes", x0, y0 + 56, x0 + 100);
        field_label("SP", x0 + 110, y0 + 56, x0 + 200);
        field_label("and a box", x0 + 210, y0 + 56, x0 + 400);
        float y = y0 + 78;
        // A last row that just fits starts at y1 - 115, which puts the button at y1 - 91 and the
        // note at y1 - 57, above the save bar at y1 - 28.
        const float bottom = y1 - 96; // the button and the note below the rows
        for (size_t r = 0; r < c.play.size(); ++r) {
            // Steps past the limit are not drawn but stay in the list.
            if (r >= size_t(rows_shown_max) || y + field_h > bottom) break;
            PlayStep& step = c.play[r];
            const int id = id_play_rows + 4 * int(r);
            changed |= edit_number(id, step.minutes, 5, 1440, may_edit, x0, y, x0 + 100);
            changed |= edit_number(id + 1, step.sp, 0, 100000, may_edit, x0 + 110, y, x0 + 200);
            changed |= box_kind_selector(id + 2, step.box, true, may_edit, x0 + 210, y, x0 + 440);
            if (ui::classic_text_button(id + 3, "x", may_edit, "Take it off", x0 + 450, y,
                                        x0 + 474, y + field_h)) {
                // Field ids go by row, so after the erase the same ids belong to the steps that
                // moved up; the edit is ended so that typed text does not pass to another step.
                // `step` no longer refers to the removed record, hence the return; the next frame
                // draws the page whole.
                c.play.erase(c.play.begin() + std::ptrdiff_t(r));
                end_field_edit();
                changed = true;
                return;
            }
            y += row_gap;
        }
        // The size is tested first, so a full list has no button at all, while a viewer who may
        // not edit sees it disabled.
        if (c.play.size() < rewards_play_steps_max &&
            ui::classic_text_button(id_add_step, "Add a step", may_edit, nullptr, x0, y, x0 + 130,
                                    y + 21)) {
            // The rows are already drawn by now, so the new step shows from the next frame.
            c.play.push_back(new_play_step(c.play));
            changed = true;
        }
        field_label("Saved in order of their minutes.", x0, y + 34, x1);
    }

    // [SECTION] Signing in

    void week()
    {
        ui::classic_label("A WEEK OF SIGNING IN  (the next day's pay each day a soldier signs in; "
                          "then the week again)",
                          x0, y0 + 32, x1);
        float y = y0 + 56;
        // Days are neither added nor removed here, so a row's ids stay with the same day and no
        // edit has to be ended.
        for (size_t d = 0; d < c.week.size(); ++d) {
            if (d >= size_t(rows_shown_max) || y + field_h > y1 - 40) break;
            WeekDay& day = c.week[d];
            const int id = id_week_rows + 2 * int(d);
            char text[32];
            std::snprintf(text, sizeof text, "Day %zu", d + 1);
            ui::classic_text(text, staff::light, 0, false, x0, y, x0 + 60, y + field_h, 12);
            changed |= edit_number(id, day.sp, 0, 100000, may_edit, x0 + 70, y, x0 + 160);
            field_label("SP", x0 + 166, y, x0 + 196);
            changed |= box_kind_selector(id + 1, day.box, true, may_edit, x0 + 200, y, x0 + 430);
            y += row_gap;
        }
    }

    // [SECTION] Quests

    void quests()
    {
        char text[128];
        std::snprintf(text, sizeof text,
                      "THE QUEST POOL  (%zu; %u are drawn for each soldier each day, by weight)",
                      c.quests.size(), unsigned(c.quests_a_day));
        ui::classic_label(text, x0, y0 + 32, x1);
        const int pages = quest_pages(c.quests.size());
        // There is at least one page, so the upper bound is never below 0. The clamp also catches
        // a last page that has emptied: with 14 quests on page index 1, taking one out leaves 13
        // and the next frame falls back to page 0.
        u.staff_quest_page = std::clamp(u.staff_quest_page, 0, pages - 1);
        float y = y0 + 54;
        field_label("Goal", x0, y, x0 + 170);
        field_label("Target", x0 + 176, y, x0 + 230);
        field_label("SP", x0 + 236, y, x0 + 300);
        field_label("XP", x0 + 306, y, x0 + 370);
        field_label("Weight", x0 + 376, y, x0 + 430);
        field_label("Its own words (empty: the goal's)", x0 + 436, y, x1);
        y += 22;
        // Index in the whole pool of the page's first row: page index 2 starts at quest 26.
        const size_t first = size_t(u.staff_quest_page) * pool_page_size;
        // Keeps enough quests for a day's draw: at 3 a day, a pool of 4 can lose one and a pool of
        // 3 none.
        const bool may_take = c.quests.size() > c.quests_a_day;
        for (size_t r = 0; r < size_t(pool_page_size) && first + r < c.quests.size(); ++r) {
            Quest& q = c.quests[first + r];
            const int id = id_pool_rows + 7 * int(r);
            if (const int step = ui::classic_arrow_selector(id, quest_goal_name(q.goal), may_edit,
                                                            x0, y, x0 + 170, y + field_h);
                step != 0 && may_edit) {
                // Wraps round at both ends; the target, pay and weight stay as they were.
                q.goal = QuestGoal(step_cycle(int(q.goal), step, quest_goal_count));
                changed = true;
            }
            changed |= edit_number(id + 1, q.target, 1, 9999, may_edit, x0 + 176, y, x0 + 230);
            changed |= edit_number(id + 2, q.sp, 0, 100000, may_edit, x0 + 236, y, x0 + 300);
            changed |= edit_number(id + 3, q.xp, 0, 100000, may_edit, x0 + 306, y, x0 + 370);
            changed |= edit_number(id + 4, q.weight, 1, 1000, may_edit, x0 + 376, y, x0 + 430);
            // A copy without its own words, so that quest_text gives the goal's wording to pass
            // along with the empty field.
            Quest plain = q;
            plain.text.clear();
            // The string quest_text returns lives until the end of this statement, so its c_str()
            // holds for the call but must not be kept.
            changed |= edit_text(id + 5, q.text, 80, quest_text(plain).c_str(), may_edit, x0 + 436,
                                 y, x1 - 30);
            if (ui::classic_text_button(id + 6, "x",
                                        may_edit && may_take, "Take it out of the pool", x1 - 24,
                                        y, x1, y + field_h)) {
                // The row is on the page, the index in the pool, hence `first + r`. As with the
                // play steps, the later quests move up under the same field ids and `q` is stale,
                // so the edit ends and the page stops for this frame.
                c.quests.erase(c.quests.begin() + std::ptrdiff_t(first + r));
                end_field_edit();
                changed = true;
                return;
            }
            y += row_gap;
        }
        // The buttons stand at a fixed height instead of under the last row, so they do not move
        // between a full page and a short one.
        const float line = y1 - 76;
        if (c.quests.size() < rewards_quests_max &&
            ui::classic_text_button(id_add_pool, "Add a quest", may_edit, nullptr, x0, line,
                                    x0 + 130, line + 21)) {
            c.quests.push_back(new_pool_quest(c.quests));
            // Turns to the page of the new quest: with 27 in the pool, 26 / 13 gives index 2. The
            // pool cannot be empty after the push, so the subtraction does not wrap.
            u.staff_quest_page = int((c.quests.size() - 1) / pool_page_size);
            changed = true;
        }
        if (c.quests.size() <= size_t(pool_page_size)) return;
        if (ui::classic_text_button(id_previous, "Previous", u.staff_quest_page > 0, nullptr,
                                    x1 - 230, line, x1 - 150, line + 21)) {
            // Both page buttons end the edit because the rows of every page use the same field
            // ids.
            --u.staff_quest_page;
            end_field_edit();
        }
        std::snprintf(text, sizeof text, "%d / %d", u.staff_quest_page + 1, pages);
        ui::classic_text(text, staff::light, 1, false, x1 - 144, line, x1 - 86, line + 21, 12);
        if (ui::classic_text_button(id_next, "Next", u.staff_quest_page < pages - 1, nullptr,
                                    x1 - 80, line, x1, line + 21)) {
            ++u.staff_quest_page;
            end_field_edit();
        }
    }

    // [SECTION] Boxes

    void boxes()
    {
        const int clicked = ui::classic_list(
            id_box_list, box_kind_count, u.staff_box_kind,
            [](int row, float x, float y, float x1, float y1, bool, bool) {
                ui::classic_text(box_kind_info(unsigned(row)).display_name, staff::light, 0,
                                 false, x + 8, y, x1 - 4, y1, 12);
            },
            x0, y0 + 32, x0 + 190, y1 - 50, 28);
        // A value outside the range means that no row was picked this frame.
        if (clicked >= 0 && clicked < box_kind_count) {
            // Another box starts at its first prize; a click on the box already chosen keeps the
            // scroll position.
            if (clicked != u.staff_box_kind) u.staff_prize_first = 0;
            u.staff_box_kind = clicked;
            end_field_edit();
        }
        RewardBox* box = box_of_kind(c, u.staff_box_kind);
        // Without a record of this kind, the page is the list alone.
        if (!box) return;
        const BoxKindInfo& info = box_kind_info(unsigned(u.staff_box_kind));
        const float P = x0 + 206;
        ui::classic_label(std::string(info.display_name) + ":  " + info.description, P, y0 + 32,
                          x1);
        const float ly = y0 + 56;
        field_label("Prize", P, ly, P + 136);
        field_label("Weight", P + 136, ly, P + 190);
        field_label("Chance", P + 190, ly, P + 240);
        field_label("From", P + 240, ly, P + 318);
        field_label("To", P + 318, ly, P + 396);
        field_label("Words (a part's or a boost's name; empty: the usual)", P + 396, ly, x1);

        // Rows of 38 stand above the "Add a prize" line and the bar; a box
        // holding more than fit shows them from a first row the wheel moves.
        const float top = y0 + 78, add_room = 30, bottom = y1 - 40;
        const size_t n = box->prizes.size();
        // On a page 500 high, 352 remain for the rows and 352 / 38 gives 9. At least one row is
        // drawn, however low the window.
        const int fit = std::max(1, int((bottom - add_room - top) / prize_gap));
        // The cap of 16 holds the rows within their ids, however tall the window.
        const int shown = std::min({int(n), fit, rows_shown_max});
        // The highest first row that still fills the view: 12 prizes with 9 shown give 3.
        const int last_first = std::max(0, int(n) - shown);
        const ImVec2 m = ui::classic_mouse();
        // The wheel moves one row a frame, whatever its amount. It rests while a field is being
        // edited, because the field's id stays with the screen row and scrolling would put another
        // prize under it.
        if (m.x >= P && m.x <= x1 && m.y >= top && m.y <= bottom && ui::mouse_wheel() != 0 &&
            field_being_edited() < 0)
            u.staff_prize_first -= ui::mouse_wheel() > 0 ? 1 : -1;
        // Runs every frame, so the position is also brought back after a prize is taken off or the
        // window grows.
        u.staff_prize_first = std::clamp(u.staff_prize_first, 0, last_first);
        const size_t from = size_t(u.staff_prize_first);
        float y = top;
        for (int r = 0; r < shown; ++r) {
            // `k` is the prize's place in the box and `r` its row on the screen; the widget ids
            // come from `r`.
            const size_t k = from + size_t(r);
            // After an erase `n` and `shown` no longer match the box, so the rest of the page
            // waits for the next frame.
            if (prize_row(*box, k, r, P, y)) return;
            y += prize_gap;
        }
        if (shown < int(n)) {
            char range[64];
            // Counted from 1: with `from` 3 and 9 of 12 shown it reads "4-12 of 12".
            std::snprintf(range, sizeof range, "%zu-%zu of %zu", from + 1, from + size_t(shown), n);
            staff_text(range, staff::note_grey, 2, P, y + 2, x1, y + 21, 12);
        }
        if (n < box_prizes_max &&
            ui::classic_text_button(id_add_prize, "Add a prize", may_edit, nullptr, P, y, P + 130,
                                    y + 21)) {
            box->prizes.push_back(new_box_prize());
            // Scrolls so that the new prize is the last row: 12 prizes with 9 shown become 13 and
            // start at 4. Where the new one still fits without scrolling, the clamp of the next
            // frame sets this back to 0.
            u.staff_prize_first = std::max(0, int(box->prizes.size()) - shown);
            changed = true;
        }
        if (n < box_prizes_max)
            staff_text("SP, XP: an amount. Boost, part: days. Weapon: the most it may cost (0: "
                       "any), then SP if every one is owned.",
                       staff::note_grey, 0, P + 140, y + 3, x1, y + 21, 12);
    }

    // True when the prize was taken off (the rows end for this frame).
    bool prize_row(RewardBox& box, size_t k, int r, float P, float y)
    {
        BoxPrize& p = box.prizes[k];
        const int id = id_prize_rows + 6 * r;
        if (const int step = ui::classic_arrow_selector(id, prize_type_name(p.kind), may_edit, P, y,
                                                        P + 130, y + field_h);
            step != 0 && may_edit) {
            // Only the kind changes; the weight, amounts and words carry over to the new kind.
            p.kind = BoxPrizeKind(step_cycle(int(p.kind), step, box_prize_kind_count));
            changed = true;
        }
        changed |= edit_number(id + 1, p.weight, 1, 1000, may_edit, P + 136, y, P + 184);
        char chance[32];
        // Taken after the weight field, so this row shows a weight typed in this same frame; rows
        // drawn above follow in the next one.
        std::snprintf(chance, sizeof chance, "%.1f%%", prize_chance(box, k));
        ui::classic_text(chance, staff::light, 0, false, P + 190, y, P + 240, y + field_h, 12);
        changed |= edit_number(id + 2, p.lo, 0, 1000000, may_edit, P + 240, y, P + 312);
        changed |= edit_number(id + 3, p.hi, 0, 1000000, may_edit, P + 318, y, P + 390);
        // For a box prize `match` holds the key of the box it gives, so a selector replaces the
        // text field.
        if (p.kind == BoxPrizeKind::Box) {
            // A name that is not known comes back negative, and the selector then stands at kind
            // 0.
            const int named = box_kind_from_name(p.match);
            uint8_t kind = uint8_t(named < 0 ? 0 : named);
            // Unknown words stay until the selector is stepped.
            if (box_kind_selector(id + 4, kind, false, may_edit, P + 396, y, x1 - 30)) {
                p.match = box_kind_info(kind).key;
                changed = true;
            }
        } else {
            // Boosts and parts take words; for the other kinds the field is drawn but cannot be
            // typed in.
            const bool words = p.kind == BoxPrizeKind::Boost || p.kind == BoxPrizeKind::Part;
            changed |= edit_text(id + 4, p.match, 80,
                                 p.kind == BoxPrizeKind::Weapon ? "(no words: any weapon)" : nullptr,
                                 may_edit && words, P + 396, y, x1 - 30);
        }
        // The last prize cannot be taken off, so this button never empties a box.
        if (ui::classic_text_button(id + 5, "x",
                                    may_edit && box.prizes.size() > 1, "Take it off", x1 - 24, y,
                                    x1, y + field_h)) {
            // `p` is stale from here on; returning true tells boxes() to stop drawing rows.
            box.prizes.erase(box.prizes.begin() + std::ptrdiff_t(k));
            end_field_edit();
            changed = true;
            return true;
        }
        // Drawn after the fields, so the text already reflects this frame's edits.
        staff_text(prize_text(p), staff::dim, 0, P + 240, y + 18, x1, y + 35, 11);
        return false;
    }
};

} // namespace

// Draws the whole tab for one frame: the page tabs, the chosen page, then the save bar. The order
// matters, since the page's edits must reach the dirty flag before the bar is drawn.
void staff_rewards_tab(App& app, float x0, float y0, float x1, float y1)
{
    UiState& u = *app.ui;
    // The working copy is dereferenced below, so nothing past this line may run when it returns
    // false.
    if (!follow_staff_rewards(app, x0, y0, x1)) return;
    // boxes() uses this index for box_kind_info without a check of its own.
    u.staff_box_kind = std::clamp(u.staff_box_kind, 0, box_kind_count - 1);
    const int page = std::clamp(u.staff_rewards_page, 0, 4);
    for (int i = 0; i < 5; ++i) {
        const float left = x0 + 112.0f * float(i);
        if (ui::classic_tab_text(id_pages + i, page_names[i], i == page, left, y0 - 4, left + 106,
                                 y0 + 20)) {
            u.staff_rewards_page = i;
            // Leaving a page ends the field being typed in, which the next page does not draw.
            end_field_edit();
        }
    }
    RewardsPages pages{u, *u.staff_rewards, may_edit_rewards(app), x0, y0, x1, y1};
    // Read again instead of using `page`, so a tab clicked above shows its page in this same
    // frame; its highlight follows in the next.
    switch (std::clamp(u.staff_rewards_page, 0, 4)) {
    case 0:
        pages.boxes();
        break;
    case 1:
        pages.play();
        break;
    case 2:
        pages.week();
        break;
    case 3:
        pages.quests();
        break;
    default:
        pages.day();
        break;
    }
    // Only ever set here, so a frame without edits does not lose earlier unsaved ones.
    if (pages.changed) u.staff_rewards_dirty = true;
    staff_save_bar(app, pages.may_edit, x0, y1 - 28, x1);
}

} // namespace tln
