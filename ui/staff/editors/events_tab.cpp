// The Events tab: the calendar of the central service's rewards events on
// the left, the selected event's editor on the right, and the bar that
// saves the working copy the tab shares with the Rewards tab.
//
// Widget ids 10000-10160 (the bar's are the bar's own).
#include <algorithm>
#include <cstdio>

#include "client/app.h"
#include "client/ui_state.h"
#include "game/rules/calendar.h"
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

constexpr int id_list = 10000, id_template = 10001, id_new = 10002, id_copy = 10003,
              id_delete = 10004;
// These ids stay the same whichever event is selected, and the number and time fields among them
// are also keys of the shared text store. Changing the selection therefore has to end the edit in
// progress.
constexpr int id_name = 10010, id_banner = 10011, id_theme = 10012, id_repeat = 10013,
              id_start = 10014, id_end = 10015, id_sp = 10016, id_xp = 10017, id_drop = 10018,
              id_permille = 10019, id_sign_in = 10020, id_enabled = 10021;
// Quest row q's widgets: 10040 + 8 q + 0..4.
constexpr int id_quest_rows = 10040, id_add_quest = 10160;
// The last row's widgets end at 10040 + 13 * 8 + 4 = 10148, below id_add_quest. A row with q = 15
// would start at 10160 and share that button's id.
constexpr int quest_rows_shown_max = 14;

constexpr float row_gap = 24, field_h = 19;

// The service's time now, from its copy; 0 without one.
uint64_t service_now(const App& app)
{
    const Session& s = app.session;
    if (!s.staff_rewards) return 0;
    // The copy's time is moved on by the frame clock, so the calendar keeps running between two
    // answers of the service.
    return staff_service_now(s.staff_rewards_now, s.staff_rewards_time, app.frame_time);
}

// The left column, built anew each frame over the working copy. It may add or erase events and
// move u.staff_event_index, so references to events taken before draw may be dead after it. What
// must outlast the frame, such as the selection and the armed deletion, lives in UiState.
struct Calendar {
    App& app;
    RewardsConfig& config;
    bool may_edit;
    uint64_t now;
    bool changed = false;

    void draw(float x0, float y0, float y1)
    {
        UiState& u = *app.ui;
        std::vector<Event>& events = config.events;
        ui::classic_label("CALENDAR", x0, y0, x0 + 300);
        const int clicked = ui::classic_list(
            id_list, int(events.size()), u.staff_event_index,
            [&](int row, float x, float y, float x1, float, bool, bool) {
                const Event& e = events[size_t(row)];
                ui::classic_text(one_line(e.name), event_name_colour(e), 0, false, x + 8, y + 2,
                                 x1 - 60, y + 19, 13);
                // RUNNING is tested first and so wins over OFF; an enabled event outside its
                // window gets no mark.
                if (e.window_at(now))
                    ui::classic_text("RUNNING", staff::good, 2, false, x1 - 70, y + 2, x1 - 6,
                                     y + 19, 10);
                else if (!e.enabled)
                    ui::classic_text("OFF", staff::note_grey, 2, false, x1 - 70, y + 2, x1 - 6,
                                     y + 19, 10);
                staff_text(event_when_text(e), staff::note_grey, 0, x + 8, y + 19, x1 - 6, y + 36,
                           11);
            },
            x0, y0 + 22, x0 + 300, y1 - 104, 38);
        // The edit ends with the selection, because the text typed for the old event would
        // otherwise be stored in the new one through the same widget ids.
        if (clicked >= 0 && size_t(clicked) < events.size()) {
            u.staff_event_index = clicked;
            end_field_edit();
        }

        const std::string template_text =
            std::string("Template: ") + event_theme_name(EventTheme(u.staff_event_template));
        if (const int step = ui::classic_arrow_selector(id_template, template_text, may_edit, x0,
                                                        y1 - 98, x0 + 190, y1 - 79);
            step != 0 && may_edit)
            u.staff_event_template = step_cycle(u.staff_event_template, step, event_theme_count);

        // Gates both New event and Copy, which stay visible but disabled once the list is full.
        const bool room = events.size() < rewards_events_max;
        if (ui::classic_text_button(id_new, "New event", may_edit && room,
                                    "From the template, dated for its next season", x0 + 196,
                                    y1 - 100, x0 + 300, y1 - 77)) {
            // Without a service time the template is dated from a fixed day, 1 October 2026.
            const uint64_t from = now != 0 ? now : days_from_civil(2026, 10, 1, 0, 0);
            Event e = holiday_event(EventTheme(step_cycle(u.staff_event_template, 0, event_theme_count)),
                                    from);
            // The id is chosen while the event is still outside the list, so next_event_id sees
            // only the events already there.
            e.id = next_event_id(events);
            events.push_back(std::move(e));
            u.staff_event_index = int(events.size()) - 1;
            end_field_edit();
            changed = true;
        }
        // Worked out after New event, which may just have moved the selection.
        const bool selected = u.staff_event_index >= 0 && size_t(u.staff_event_index) < events.size();
        if (ui::classic_text_button(id_copy, "Copy", may_edit && selected && room, nullptr, x0,
                                    y1 - 72, x0 + 145, y1 - 49)) {
            // Copied by value: push_back may reallocate the vector, and a reference to the source
            // event would then dangle. The copy keeps times, quests and all else but its id and
            // name, so "Christmas" becomes "Christmas (copy)".
            Event e = events[size_t(u.staff_event_index)];
            e.id = next_event_id(events);
            e.name += " (copy)";
            events.push_back(std::move(e));
            u.staff_event_index = int(events.size()) - 1;
            end_field_edit();
            changed = true;
        }
        // A reference into UiState, because the time of the first press must survive until a later
        // frame.
        double& armed = u.staff_event_delete_armed;
        const bool waiting = staff_confirm_armed(app.frame_time, armed);
        if (ui::classic_text_button(id_delete, waiting ? "Sure? Delete" : "Delete",
                                    may_edit && selected, nullptr, x0 + 155, y1 - 72, x0 + 300,
                                    y1 - 49)) {
            // The first press only notes the time and changes the label; a second one erases,
            // provided staff_confirm_armed still reports the wait.
            if (!waiting) {
                armed = app.frame_time;
            } else {
                events.erase(events.begin() + u.staff_event_index);
                // Deleting index 2 selects 1. Deleting index 0 leaves -1, which staff_events_tab
                // turns into 0 when events remain.
                u.staff_event_index -= 1;
                armed = -10.0;
                end_field_edit();
                changed = true;
            }
        }
    }
};

// The right column. It writes straight into the event of the working copy, and changed gathers
// whether any widget altered something in this frame.
struct Editor {
    RewardsConfig& config;
    bool may_edit;
    uint64_t now;
    bool changed = false;

    void draw(Event& e, float x0, float y0, float x1, float y1)
    {
        // Labels start at lx and fields at F; M is the middle of the field area, where the second
        // field of a shared row has its label.
        const float lx = x0 + 318, F = x0 + 410, M = (F + x1) / 2;
        ui::classic_label("THE EVENT", lx, y0, x1);
        float y = y0 + 24;

        field_label("Name", lx, y, F);
        // The |= matters: it calls the field function whatever changed already holds. A
        // short-circuiting || would stop drawing the later fields once one had changed.
        changed |= edit_text(id_name, e.name, 40, "Christmas", may_edit, F, y, x1);
        y += row_gap;
        field_label("Banner", lx, y, F);
        changed |= edit_text(id_banner, e.banner, 160, "the lobby's line while it runs", may_edit,
                             F, y, x1);
        y += row_gap;
        field_label("Theme", lx, y, F);
        if (const int step = ui::classic_arrow_selector(id_theme, event_theme_name(e.theme),
                                                        may_edit, F, y, M - 8, y + field_h);
            step != 0 && may_edit) {
            e.theme = EventTheme(step_cycle(e.theme, step, event_theme_count));
            changed = true;
        }
        field_label("Repeats", M, y, M + 60);
        if (const int step = ui::classic_arrow_selector(id_repeat, repeat_name(e.repeat), may_edit,
                                                        M + 62, y, x1, y + field_h);
            step != 0 && may_edit) {
            e.repeat = EventRepeat(step_cycle(e.repeat, step, event_repeat_count));
            changed = true;
        }
        y += row_gap;
        field_label("Starts", lx, y, F);
        changed |= edit_utc_time(id_start, e.start, may_edit, F, y, M - 8);
        field_label("Ends", M, y, M + 60);
        changed |= edit_utc_time(id_end, e.end, may_edit, M + 62, y, x1);
        y += row_gap;
        // Comes after the two time fields, so the line already reflects a time typed in this
        // frame.
        const StatusLine status = event_status_line(e, now);
        staff_text(status.text, status.colour, 0, F, y - 2, x1, y + 17, 12);
        y += row_gap;
        field_label("SP %", lx, y, F);
        // The lower bound of 100 means an event can raise SP, up to five times, but not cut it
        // below the usual amount.
        changed |= edit_number(id_sp, e.sp_pct, 100, 500, may_edit, F, y, F + 70);
        field_label("XP %", F + 80, y, F + 140);
        changed |= edit_number(id_xp, e.xp_pct, 100, 500, may_edit, F + 140, y, F + 210);
        field_label("100: as usual; 200: double", F + 220, y, x1);
        y += row_gap;
        field_label("Drops", lx, y, F);
        changed |= box_kind_selector(id_drop, e.drop_box, true, may_edit, F, y, M + 30);
        changed |= edit_number(id_permille, e.drop_permille, 0, 1000, may_edit, M + 40, y, M + 100);
        char chance[48];
        // The stored unit is thousandths: 25 reads "in 1,000 (2.5%)". Formatted after the field
        // above, so it shows the value just typed.
        std::snprintf(chance, sizeof chance, "in 1,000 (%.1f%%)", double(e.drop_permille) / 10.0);
        ui::classic_text(chance, staff::light, 0, false, M + 106, y, x1, y + field_h, 12);
        y += row_gap;
        field_label("Sign-in SP", lx, y, F);
        changed |= edit_number(id_sign_in, e.sign_in_sp, 0, 100000, may_edit, F, y, F + 90);
        field_label("more for the day's sign-in", F + 100, y, M + 66);
        changed |= ui::classic_checkbox(id_enabled, "Switched on", e.enabled, may_edit, nullptr,
                                        M + 70, y);
        y += 30;
        ui::classic_label("ITS QUESTS  (added to the day's while it runs)", lx, y, x1);
        y += 22;
        draw_quests(e, lx, y, x1, y1);
    }

    // Draws one line per quest, then the button that adds one. Widget ids follow a quest's
    // position rather than the quest itself, so removing a row hands its ids to the next quest.
    void draw_quests(Event& e, float lx, float y, float x1, float y1)
    {
        // Rows beyond the room above the bar (a list from outside past the
        // editor's limit) are not drawn.
        const float bottom = y1 - 40;
        for (size_t q = 0; q < e.quests.size(); ++q) {
            if (q >= size_t(quest_rows_shown_max) || y + field_h > bottom) break;
            Quest& quest = e.quests[q];
            // Row 2 starts at 10056, and its target field is 10057. The stride of 8 leaves three
            // ids unused after the five widgets.
            const int id = id_quest_rows + int(q) * 8;
            if (const int step = ui::classic_arrow_selector(
                    id, quest_goal_name(quest.goal), may_edit, lx, y, lx + 170, y + field_h);
                step != 0 && may_edit) {
                quest.goal = QuestGoal(step_cycle(int(quest.goal), step, quest_goal_count));
                changed = true;
            }
            changed |= edit_number(id + 1, quest.target, 1, 9999, may_edit, lx + 176, y, lx + 230);
            changed |= edit_number(id + 2, quest.sp, 0, 100000, may_edit, lx + 236, y, lx + 300);
            field_label("SP", lx + 304, y, lx + 330);
            // The hint is made from a copy without its own text, so it shows what quest_text gives
            // for a quest with none. The temporary string lives until the edit_text call is over.
            Quest plain = quest;
            plain.text.clear();
            changed |= edit_text(id + 3, quest.text, 80, quest_text(plain).c_str(), may_edit,
                                 lx + 332, y, x1 - 30);
            if (ui::classic_text_button(id + 4, "x", may_edit, "Take it off", x1 - 24, y, x1,
                                        y + field_h)) {
                // The erase invalidates the quest reference and shifts the later rows, so drawing
                // stops here; the remaining rows and the add button return in the next frame.
                e.quests.erase(e.quests.begin() + std::ptrdiff_t(q));
                end_field_edit();
                changed = true;
                return;
            }
            y += row_gap;
        }
        // At the limit the size test short-circuits and the button is not drawn at all, unlike New
        // event.
        if (e.quests.size() < event_quests_max &&
            ui::classic_text_button(id_add_quest, "Add a quest", may_edit, nullptr, lx, y,
                                    lx + 130, y + 21)) {
            // Appending moves no existing row, so an edit in progress may go on. The new row
            // appears in the next frame, since the loop has already run.
            e.quests.push_back(new_event_quest());
            changed = true;
        }
        if (e.quests.empty())
            field_label("none: the day's three as usual", lx + 140, y + 1, x1);
    }
};

} // namespace

// Runs in a fixed order: fetch the working copy, repair the selection, draw the calendar, draw the
// editor, mark the changes, draw the bar. The later steps rely on what the earlier ones leave
// behind.
void staff_events_tab(App& app, float x0, float y0, float x1, float y1)
{
    UiState& u = *app.ui;
    if (!follow_staff_rewards(app, x0, y0, x1)) return;
    RewardsConfig& config = *u.staff_rewards;
    const bool may_edit = may_edit_rewards(app);
    const uint64_t now = service_now(app);
    const int count = int(config.events.size());
    // The list may have been replaced by a shorter one since the last frame: index 5 with three
    // events becomes 2. An empty list is handled apart, because std::clamp must not get an upper
    // bound of -1.
    u.staff_event_index = count == 0 ? -1 : std::clamp(u.staff_event_index, 0, count - 1);

    Calendar calendar{app, config, may_edit, now};
    calendar.draw(x0, y0, y1);
    // After a deletion: the one before, or the first that is left.
    const int left = int(config.events.size());
    if (left > 0 && u.staff_event_index < 0) u.staff_event_index = 0;
    if (left == 0) u.staff_event_index = -1;

    Editor editor{config, may_edit, now};
    if (u.staff_event_index < 0) {
        ui::classic_text(config.events.empty() ? "No events. Make one from a template."
                                               : "Pick an event to edit it.",
                         staff::note_grey, 1, false, x0 + 318, y0 + 80, x1, y0 + 100, 12);
    } else {
        // The event is looked up only now, after the calendar may have reallocated or shortened
        // the list.
        editor.draw(config.events[size_t(u.staff_event_index)], x0, y0, x1, y1);
    }
    // Set before the bar is drawn, so Save and Undo are enabled in the same frame. It is only
    // raised here; the bar lowers it.
    if (calendar.changed || editor.changed) u.staff_rewards_dirty = true;
    // Must stay last: Undo resets u.staff_rewards, and config refers into it.
    staff_save_bar(app, may_edit, x0, y1 - 28, x1);
}

} // namespace tln
