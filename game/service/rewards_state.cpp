/*
 * Turns the service's rewards document into a RewardsState, one named member at a time.
 * RewardsState::from_json drives the work: it reads the plain members itself and hands the
 * elements of most arrays to the small readers above it. A missing member does not end the
 * reading, since each reader call settles for a fallback, either its own or the one given as its
 * last argument.
 */
#include "game/service/rewards_state.h"

#include "game/service/json_read.h"
#include "game/service/rewards_documents.h"

namespace tln {

using eng::json::Value;
namespace jr = json_read;

namespace {

const Value& at(const Value& object, const char* key)
{
    return object.find(key);
}

PlayStep play_step(const Value& v)
{
    PlayStep s;
    s.minutes = jr::u16(at(v, "minutes"), 60);
    s.sp = jr::u32(at(v, "sp"));
    s.box = jr::u8(at(v, "box"), box_none);
    return s;
}

WeekDay week_day(const Value& v)
{
    WeekDay d;
    d.sp = jr::u32(at(v, "sp"));
    d.box = jr::u8(at(v, "box"), box_none);
    return d;
}

QuestState quest_state(const Value& v)
{
    QuestState q;
    q.quest = quest_from_json(at(v, "def"));
    q.progress = jr::u32(at(v, "progress"));
    q.claimed = jr::flag(at(v, "claimed"));
    q.event = jr::u32(at(v, "event"));
    return q;
}

EventView event_view(const Value& v)
{
    EventView e;
    e.id = jr::u32(at(v, "id"));
    e.name = json_text(at(v, "name"), 40);
    e.banner = json_text(at(v, "banner"), 160);
    e.theme = jr::u8(at(v, "theme"));
    e.from = jr::u64(at(v, "from"));
    e.to = jr::u64(at(v, "to"));
    e.running = jr::flag(at(v, "running"));
    // Both percentages fall back to 100 rather than 0, so an event that names none does not read
    // as one that cancels the gain.
    e.sp_pct = jr::u16(at(v, "sp_pct"), 100);
    e.xp_pct = jr::u16(at(v, "xp_pct"), 100);
    e.drop_box = jr::u8(at(v, "drop_box"), box_none);
    e.drop_permille = jr::u16(at(v, "drop_permille"));
    e.sign_in_sp = jr::u32(at(v, "sign_in_sp"));
    return e;
}

} // namespace

RewardsState RewardsState::from_json(const Value& d)
{
    RewardsState s;
    s.now = jr::u64(at(d, "now"));
    s.day_ends = jr::u64(at(d, "day_ends"));
    s.minutes = jr::u16(at(d, "minutes"));
    s.play = jr::read_array<PlayStep>(d, "play", play_step);
    // A bit mask, not a count: 5 means that steps 0 and 2 are collected.
    s.play_claimed = jr::u8(at(d, "play_claimed"));
    s.week = jr::read_array<WeekDay>(d, "week", week_day);
    s.week_at = jr::u8(at(d, "week_at"));
    s.signed_today = jr::flag(at(d, "signed_today"));
    s.quests = jr::read_array<QuestState>(d, "quests", quest_state);
    s.all_quests_sp = jr::u32(at(d, "all_quests_sp"));
    s.all_quests_box = jr::u8(at(d, "all_quests_box"), box_none);
    s.all_claimed = jr::flag(at(d, "all_claimed"));
    const std::vector<Value>& boxes = jr::elements(at(d, "boxes"));
    // Position is the box kind, so both sizes bound the loop. Three counts fill kinds 0 to 2 and
    // leave the rest 0; surplus counts are ignored.
    for (size_t i = 0; i < s.boxes.size() && i < boxes.size(); ++i)
        s.boxes[i] = jr::u16(boxes[i]);
    s.events = jr::read_array<EventView>(d, "events", event_view);
    s.tables = jr::read_array<RewardBox>(d, "tables", [](const Value& v) { return box_from_json(v); });
    return s;
}

} // namespace tln
