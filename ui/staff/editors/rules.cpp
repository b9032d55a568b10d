/*
 * Works out the texts, colours, starting values and small sums that the editor tabs show or apply.
 * The functions keep no state between calls and draw nothing: they read the records handed to them
 * and return a result. The exception in kind is box_of_kind, which hands back a pointer into the
 * caller's configuration for editing in place.
 */
#include "ui/staff/editors/rules.h"

#include <algorithm>
#include <cstdio>

#include "game/rules/calendar.h"
#include "ui/staff/editors/edit_fields.h"
#include "ui/staff/look.h"

namespace tln {

namespace {

constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* month_name(int month)
{
    // A month outside 1 to 12 gives "?" instead of reading past the table.
    return month >= 1 && month <= 12 ? month_names[month - 1] : "?";
}

} // namespace

uint32_t next_event_id(const std::vector<Event>& events)
{
    uint32_t highest = 0;
    for (const Event& e : events)
        highest = std::max(highest, e.id);
    // Gaps are not filled: ids 1, 2 and 5 give 6.
    return highest + 1;
}

uint16_t next_quest_id(const std::vector<Quest>& quests)
{
    uint16_t highest = 0;
    for (const Quest& q : quests)
        highest = std::max(highest, q.id);
    return uint16_t(highest + 1);
}

uint32_t event_name_colour(const Event& event)
{
    if (!event.enabled) return staff::note_grey;
    switch (event.theme) {
    case theme_christmas:
        return 0xFF4854E8;
    case theme_halloween:
        return 0xFF2892F0;
    case theme_easter:
        return 0xFFEC9CB4;
    case theme_valentine:
        return 0xFFAA6EF0;
    case theme_summer:
        return 0xFFECC850;
    case theme_new_year:
        return 0xFF60C8EC;
    case theme_anniversary:
        return 0xFF46DCAA;
    case theme_weekend:
        return 0xFFFFAA78;
    default:
        return staff::good;
    }
}

std::string event_when_text(const Event& event)
{
    // An end at or before the start counts as a duration of 0, so the subtraction never goes below
    // zero.
    if (event.repeat == repeat_weekly)
        return "every week, " +
               duration_text(event.end > event.start ? event.end - event.start : 0);
    int sy, sm, sd, sh, smi, ey, em, ed, eh, emi;
    civil_from_seconds(event.start, sy, sm, sd, sh, smi);
    civil_from_seconds(event.end, ey, em, ed, eh, emi);
    char text[96];
    std::snprintf(text, sizeof text, "%s%d %s - %d %s",
                  event.repeat == repeat_yearly ? "every year, " : "", sd, month_name(sm), ed,
                  month_name(em));
    return text;
}

StatusLine event_status_line(const Event& event, uint64_t now)
{
    if (!event.enabled) return {"Switched off.", staff::note_grey};
    // An equal start and end is caught here too, before any window is looked for.
    if (event.start >= event.end) return {"It ends before it starts.", staff::danger};
    uint64_t window_end = 0;
    if (event.window_at(now, nullptr, &window_end))
        return {"Running now: ends in " + duration_text(window_end - now) + ".", staff::good};
    // A next start that is not later than `now` counts as none and falls through to the last line.
    if (const uint64_t next = event.next_start(now); next > now)
        return {"Next runs " + format_utc_minutes(next) + " UTC, in " + duration_text(next - now) +
                    ".",
                staff::note_grey};
    return {"It will not run again.", staff::attention};
}

int step_cycle(int value, int step, int count)
{
    const int at = value >= 0 && value < count ? value : 0;
    // The remainder of a negative number is negative in C++, hence the second round: from 0 by -1
    // of 5, -1 + 5 gives 4, the last value.
    return ((at + step) % count + count) % count;
}

Quest new_event_quest()
{
    Quest q;
    // Stays 0, unlike a pool quest, which gets the next free number.
    q.id = 0;
    q.goal = QuestGoal::Kills;
    q.target = 20;
    q.sp = 1000;
    q.xp = 0;
    q.weight = 10;
    return q;
}

// Goes by the last step in the list, not the longest: 60 then 120 minutes gives 180. The sum is
// capped at 65535 before it is narrowed to 16 bits, so it cannot wrap.
PlayStep new_play_step(const std::vector<PlayStep>& play)
{
    PlayStep step;
    // A step after one of 1440 minutes or more is made past the field's
    // range; the field shows it so until it is typed in.
    step.minutes = play.empty() ? 60 : uint16_t(std::min(play.back().minutes + 60, 65535));
    step.sp = 500;
    step.box = box_none;
    return step;
}

Quest new_pool_quest(const std::vector<Quest>& pool)
{
    Quest q;
    q.id = next_quest_id(pool);
    q.goal = QuestGoal::Kills;
    q.target = 20;
    q.sp = 500;
    q.xp = 0;
    q.weight = 10;
    return q;
}

BoxPrize new_box_prize()
{
    BoxPrize p;
    p.kind = BoxPrizeKind::Sp;
    p.weight = 10;
    p.lo = 500;
    p.hi = 1000;
    return p;
}

int quest_pages(size_t pool_size)
{
    // Rounds up: 26 quests give 38 / 13 = 2 pages, 27 give 39 / 13 = 3, and an empty pool is
    // raised from 0 to 1.
    return int(std::max<size_t>((pool_size + 12) / 13, 1));
}

double prize_chance(const RewardBox& box, size_t prize)
{
    uint64_t sum = 0;
    for (const BoxPrize& p : box.prizes)
        sum += p.weight;
    if (prize >= box.prizes.size()) return 0;
    // A weight of 10 in a sum of 40 gives 25. When all weights are 0 the divisor is 1 and the
    // chance 0.
    return double(box.prizes[prize].weight) * 100.0 / double(sum == 0 ? 1 : sum);
}

RewardBox* box_of_kind(RewardsConfig& config, int kind)
{
    // The loop has no early exit, which is what makes the last of several records win. The pointer
    // refers into `config`, so it must not be kept once the boxes there change.
    RewardBox* found = nullptr;
    for (RewardBox& b : config.boxes)
        if (int(b.box) == kind) found = &b;
    return found;
}

} // namespace tln
