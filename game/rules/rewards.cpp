/*
 * Builds the built-in rewards configuration and brings one from elsewhere within its limits.
 * set_defaults puts the first together from a box table made once per process, a fixed quest pool
 * and seven calendar events. normalise works in place through boxes, play steps, week, quests and
 * events; it brings each list to length before repairing the entries, and takes boxes that are
 * missing from that same table. The helpers replace a bad value instead of refusing it, so
 * normalise has no failure to report.
 */
#include "game/rules/rewards.h"

#include <algorithm>
#include <unordered_set>

#include "eng/text.h"

namespace tln {

namespace {

// The moment from which the built-in events are dated: 2026-10-01 00:00 UTC.
constexpr uint64_t builtin_events_time = 1790812800;

BoxPrize prize(BoxPrizeKind kind, uint16_t weight, uint32_t lo, uint32_t hi, const char* match = "")
{
    BoxPrize p;
    p.kind = kind;
    p.weight = weight;
    p.lo = lo;
    p.hi = hi;
    p.match = match;
    return p;
}

// The weights of each list add up to 100, so a weight reads as a percentage of its list: for kind
// 0, 60 SP, 25 boost and 15 part.
std::vector<RewardBox> make_builtin_boxes()
{
    using K = BoxPrizeKind;
    std::vector<RewardBox> boxes(box_kind_count);
    for (int k = 0; k < box_kind_count; ++k)
        boxes[k].box = uint8_t(k);
    boxes[0].prizes = {prize(K::Sp, 60, 300, 900), prize(K::Boost, 25, 1, 1),
                       prize(K::Part, 15, 3, 3)};
    boxes[1].prizes = {prize(K::Sp, 60, 400, 1000), prize(K::Boost, 25, 1, 1),
                       prize(K::Part, 15, 3, 3)};
    boxes[2].prizes = {prize(K::Sp, 55, 2000, 6000), prize(K::Boost, 20, 5, 5),
                       prize(K::Part, 20, 10, 10), prize(K::Weapon, 5, 35000, 15000)};
    boxes[3].prizes = {prize(K::Sp, 45, 10000, 30000), prize(K::Boost, 20, 30, 30),
                       prize(K::Part, 15, 30, 30), prize(K::Weapon, 15, 0, 40000),
                       prize(K::Sp, 5, 100000, 100000)};
    // One entry for each kind from 4 up: kind 4 takes the first and kind 9 the last. A further
    // kind needs a further entry, or the loop below would read past the end.
    static constexpr const char* holiday_words[6] = {
        "Santa|X-MAS",
        "Pumpkin|Scream|Skull|Angel Wings|Devil Wings|blackdevil",
        "Rabbit",
        "Straw Hat|Snorkel|Sunglasses|Cowboy",
        "blackdevil|Devil Wings|Angel Wings|Love",
        "White Tiger",
    };
    for (int k = 4; k < box_kind_count; ++k)
        boxes[k].prizes = {prize(K::Sp, 45, 300, 1200),
                           prize(K::Part, 35, 3, 3, holiday_words[k - 4]),
                           prize(K::Boost, 20, 1, 1)};
    return boxes;
}

const std::vector<RewardBox>& builtin_boxes()
{
    // Built on the first call and kept until the process ends, so the references that
    // builtin_reward_box hands out stay valid.
    static const std::vector<RewardBox> boxes = make_builtin_boxes();
    return boxes;
}

Quest pool_quest(uint16_t id, QuestGoal goal, uint16_t target, uint32_t sp, uint16_t weight)
{
    Quest q;
    q.id = id;
    q.goal = goal;
    q.target = target;
    q.sp = sp;
    q.xp = 0;
    q.weight = weight;
    return q;
}

template <typename T>
T at_most(T value, T limit)
{
    return value > limit ? limit : value;
}

uint8_t box_or_none(uint8_t box)
{
    return box < box_kind_count ? box : box_none;
}

// The largest lo and hi of each prize kind, by kind.
constexpr uint32_t prize_lo_hi_max[box_prize_kind_count] = {
    1'000'000, 1'000'000, 365, 365, 1'000'000, 10,
};

void normalise_prize(BoxPrize& p)
{
    // The kind is settled first because the limits below are looked up by it.
    if (unsigned(p.kind) >= unsigned(box_prize_kind_count)) p.kind = BoxPrizeKind::Sp;
    p.weight = std::clamp<uint16_t>(p.weight, 1, 1000);
    const uint32_t most = prize_lo_hi_max[unsigned(p.kind)];
    p.lo = at_most(p.lo, most);
    p.hi = at_most(p.hi, most);
    // A weapon prize's two numbers are separate amounts (its price limit and
    // the SP paid instead), so they are not a range to order.
    if (p.kind != BoxPrizeKind::Weapon) {
        // The limits are already applied, so a swap cannot bring back a value above them. A boost
        // of 5 to 0 becomes 0 to 5 and then 1 to 5; one of 0 to 0 gets lo 1, and the last step
        // raises hi to 1 as well.
        if (p.hi < p.lo) std::swap(p.lo, p.hi);
        if ((p.kind == BoxPrizeKind::Boost || p.kind == BoxPrizeKind::Part ||
             p.kind == BoxPrizeKind::Box) &&
            p.lo == 0)
            p.lo = 1;
        if (p.hi < p.lo) p.hi = p.lo;
    }
    // In a box prize the match text names a kind of box, so a name that is no kind is replaced.
    if (p.kind == BoxPrizeKind::Box && box_kind_from_name(p.match) < 0) p.match = "gift";
    p.match = eng::clean_text(p.match, 80);
}

// Shared by the pool and by the quests inside events. Ids are left to the callers: the pool needs
// unique ones, events clear them.
void normalise_quest_fields(Quest& q)
{
    if (unsigned(q.goal) >= unsigned(quest_goal_count)) q.goal = QuestGoal::Kills;
    if (q.target == 0) q.target = 1;
    q.sp = at_most<uint32_t>(q.sp, 100000);
    q.xp = at_most<uint32_t>(q.xp, 100000);
    q.weight = std::clamp<uint16_t>(q.weight, 1, 1000);
    q.text = eng::clean_text(q.text, 80);
}

// Gives every record whose id is 0 or repeats an earlier one the next free
// id: one past the largest, then counting up. Ids already held are passed
// over, so a list whose largest id is the type's last still ends unique.
template <typename Record, typename Id>
void give_unique_ids(std::vector<Record>& list, Id Record::*id)
{
    Id largest = 0;
    std::unordered_set<Id> held;
    for (const Record& r : list) {
        largest = std::max(largest, r.*id);
        held.insert(r.*id);
    }
    // With a 16-bit id, 65535 + 1 wraps to 0, which counts as no id, so counting starts again at
    // 1.
    Id next = Id(largest + 1);
    if (next == 0) next = 1;
    // The first record with an id keeps it. The ids 0, 5, 5, 65535 become 1, 5, 2, 65535: next
    // wraps to 1 for the first record, and the second 5 gets 2.
    std::unordered_set<Id> seen;
    for (Record& r : list) {
        if (r.*id == 0 || seen.count(r.*id)) {
            // held also contains the ids of records further on, so a new id cannot clash with one
            // not yet visited. The loop ends because the callers first cut their lists far below
            // the number of ids the type can hold.
            while (next == 0 || held.count(next))
                ++next;
            r.*id = next;
            held.insert(next);
            next = Id(next + 1);
        }
        seen.insert(r.*id);
    }
}

uint64_t add_sat(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

void normalise_event(Event& e)
{
    e.name = eng::clean_text(e.name, 40);
    if (e.name.empty()) e.name = "Event";
    e.banner = eng::clean_text(e.banner, 160);
    if (unsigned(e.theme) >= unsigned(event_theme_count)) e.theme = theme_none;
    if (unsigned(e.repeat) >= unsigned(event_repeat_count)) e.repeat = repeat_once;
    // A missing or reversed span becomes one day. The sum saturates, so a very late start cannot
    // wrap to an end before it.
    if (e.end <= e.start) e.end = add_sat(e.start, seconds_a_day);
    // A weekly event set to last nine days is cut to seven, so that one occurrence is over when
    // the next begins.
    if (e.repeat == repeat_weekly) e.end = std::min(e.end, add_sat(e.start, seconds_a_week));
    if (e.repeat == repeat_yearly) e.end = std::min(e.end, add_sat(e.start, seconds_a_leap_year));
    e.sp_pct = std::clamp<uint16_t>(e.sp_pct, 100, 500);
    e.xp_pct = std::clamp<uint16_t>(e.xp_pct, 100, 500);
    e.drop_box = box_or_none(e.drop_box);
    e.drop_permille = at_most<uint16_t>(e.drop_permille, 1000);
    e.sign_in_sp = at_most<uint32_t>(e.sign_in_sp, 100000);
    if (e.quests.size() > event_quests_max) e.quests.resize(event_quests_max);
    for (Quest& q : e.quests) {
        normalise_quest_fields(q);
        // The text form writes no id for an event's quest, so a value kept here would make a
        // configuration differ from its own copy read back.
        q.id = 0;
    }
}

} // namespace

const RewardBox& builtin_reward_box(uint8_t kind)
{
    return builtin_boxes()[kind < box_kind_count ? kind : 0];
}

std::vector<WeekDay> builtin_week()
{
    return {{300, box_none}, {400, box_none},  {500, box_none}, {600, box_none},
            {800, box_none}, {1000, box_none}, {0, 1}};
}

void RewardsConfig::set_defaults()
{
    boxes = builtin_boxes();
    play = {{60, 300, box_none}, {120, 400, box_none}, {180, 500, box_none}, {240, 600, 0}};
    week = builtin_week();
    using G = QuestGoal;
    // The arguments are id, goal, target, SP and weight. The weights add up to 128, so in a draw
    // from the whole pool quest 1, with 14, has a chance of about 11 in 100.
    quests = {
        pool_quest(1, G::Kills, 20, 500, 14),        pool_quest(2, G::Kills, 40, 900, 6),
        pool_quest(3, G::Headshots, 8, 700, 10),     pool_quest(4, G::Wins, 2, 600, 10),
        pool_quest(5, G::Matches, 3, 400, 12),       pool_quest(6, G::Minutes, 45, 500, 10),
        pool_quest(7, G::KnifeKills, 3, 800, 6),     pool_quest(8, G::GrenadeKills, 3, 700, 6),
        pool_quest(9, G::SniperKills, 10, 700, 8),   pool_quest(10, G::PistolKills, 8, 700, 8),
        pool_quest(11, G::SmgKills, 15, 600, 8),     pool_quest(12, G::RifleKills, 15, 500, 10),
        pool_quest(13, G::ShotgunKills, 10, 700, 6), pool_quest(14, G::MultiKills, 3, 800, 6),
        pool_quest(15, G::EarnSp, 3000, 600, 8),
    };
    quests_a_day = 3;
    all_quests_sp = 800;
    all_quests_box = 4;
    day_starts = 0;

    struct Default {
        EventTheme theme;
        bool enabled;
    };
    static constexpr Default order[7] = {
        {theme_new_year, true}, {theme_valentine, false}, {theme_easter, true},
        {theme_summer, false},  {theme_halloween, true},  {theme_christmas, true},
        {theme_weekend, false},
    };
    events.clear();
    // Ids are 1 to 7 by place in the table, so moving a row changes which event holds an id.
    // Disabled events are listed too, ready to be switched on.
    for (size_t i = 0; i < 7; ++i) {
        Event e = holiday_event(order[i].theme, builtin_events_time);
        e.id = uint32_t(i + 1);
        e.enabled = order[i].enabled;
        events.push_back(std::move(e));
    }
}

void RewardsConfig::normalise(RewardsConfig& c)
{
    // Built beside the old list because found points into c.boxes, which must not change until the
    // loop is done. The result holds each kind once and in order; later duplicates and unknown
    // kinds are dropped.
    std::vector<RewardBox> boxes;
    boxes.reserve(box_kind_count);
    for (int k = 0; k < box_kind_count; ++k) {
        const RewardBox* found = c.find_box(uint8_t(k));
        RewardBox box;
        box.box = uint8_t(k);
        const std::vector<BoxPrize>& from = found ? found->prizes : builtin_reward_box(k).prizes;
        box.prizes.assign(from.begin(), from.begin() + std::min(from.size(), box_prizes_max));
        for (BoxPrize& p : box.prizes)
            normalise_prize(p);
        // Only a box given without prizes is empty here; a missing kind has taken its built-in
        // prizes above.
        if (box.prizes.empty()) box.prizes.push_back(prize(BoxPrizeKind::Sp, 1, 500, 500));
        boxes.push_back(std::move(box));
    }
    c.boxes = std::move(boxes);

    if (c.play.size() > rewards_play_steps_max) c.play.resize(rewards_play_steps_max);
    // Sorting before clamping is enough, since clamping never reverses two values: 0, 3 and 2000
    // become 5, 5 and 1440. Steps with equal minutes keep their order.
    std::stable_sort(c.play.begin(), c.play.end(),
                     [](const PlayStep& a, const PlayStep& b) { return a.minutes < b.minutes; });
    for (PlayStep& s : c.play) {
        s.minutes = std::clamp<uint16_t>(s.minutes, 5, 1440);
        s.sp = at_most<uint32_t>(s.sp, 100000);
        s.box = box_or_none(s.box);
    }

    // A short week is filled up with days that pay nothing; a long one loses its last days.
    c.week.resize(rewards_week_days, WeekDay{0, box_none});
    for (WeekDay& d : c.week) {
        d.sp = at_most<uint32_t>(d.sp, 100000);
        d.box = box_or_none(d.box);
    }

    if (c.quests.size() > rewards_quests_max) c.quests.resize(rewards_quests_max);
    for (Quest& q : c.quests)
        normalise_quest_fields(q);
    give_unique_ids(c.quests, &Quest::id);

    c.quests_a_day = std::clamp<uint8_t>(c.quests_a_day, 1, 5);
    c.all_quests_sp = at_most<uint32_t>(c.all_quests_sp, 100000);
    c.all_quests_box = box_or_none(c.all_quests_box);
    c.day_starts = at_most<uint8_t>(c.day_starts, 23);

    if (c.events.size() > rewards_events_max) c.events.resize(rewards_events_max);
    give_unique_ids(c.events, &Event::id);
    for (Event& e : c.events)
        normalise_event(e);
}

const RewardBox* RewardsConfig::find_box(uint8_t kind) const
{
    for (const RewardBox& b : boxes)
        if (b.box == kind) return &b;
    return nullptr;
}

} // namespace tln
