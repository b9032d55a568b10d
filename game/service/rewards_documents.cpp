/*
 * Turns reward records into JSON values and back, one writer and one reader for each kind of
 * record, with the whole configuration assembled from them. Reading goes through count, text and
 * list, which absorb missing or odd members, so the readers of single records have no failure
 * path. Only RewardsConfig::from_json can refuse its input, and only it normalises the result;
 * box_from_json, quest_from_json and event_from_json return what they read. A new field needs its
 * line in both the writer and the reader, or it is lost on the way through.
 */
#include "game/service/rewards_documents.h"

#include <algorithm>
#include <array>

namespace tln {

namespace {

using eng::json::Kind;
using eng::json::Value;

uint64_t count(const Value& object, const char* key, uint64_t fallback, uint64_t largest)
{
    // Clamping comes before the caller's cast to a narrower type. A weight of 70000 becomes 65535;
    // a bare cast to uint16_t would wrap it to 4464.
    return std::min(object.find(key).as_uint(fallback), largest);
}

std::string text(const Value& object, const char* key)
{
    return object.find(key).as_string();
}

// The elements of a list member; anything but an array holds none.
const std::vector<Value>& list(const Value& object, const char* key)
{
    // Static because a reference is returned; it must outlive the call. In the other case the
    // reference points into the object, which has to stay alive while the list is used.
    static const std::vector<Value> none;
    const Value& v = object.find(key);
    return v.kind == Kind::array ? v.items : none;
}

// Normalising keeps only the first `most` elements of a list, so the reader
// stops there: a long list costs no records it would throw away.
template <typename Record, typename Read>
std::vector<Record> read_list(const Value& object, const char* key, size_t most, Read read)
{
    const std::vector<Value>& items = list(object, key);
    std::vector<Record> out;
    // Reserves for the shorter of the two lengths: 3 elements with a limit of 100 take room for 3,
    // and a list of a million takes room for 100.
    out.reserve(std::min(items.size(), most));
    for (const Value& item : items) {
        if (out.size() >= most) break;
        // An element that is not an object still yields a record of defaults and takes one of the
        // places.
        out.push_back(read(item));
    }
    return out;
}

Value array()
{
    // Gives the member its array kind at once, so a list without elements is written as an empty
    // array and not as null.
    return Value(Kind::array);
}

BoxPrize prize_from_json(const Value& v)
{
    BoxPrize p;
    // The limit 255 matches the uint8_t the writer casts the kind to. The number is cast to the
    // enumeration as it is, without a check that it names a known kind.
    p.kind = BoxPrizeKind(count(v, "kind", 0, 255));
    p.weight = uint16_t(count(v, "weight", 1, 65535));
    p.lo = uint32_t(count(v, "lo", 0, 4294967295u));
    p.hi = uint32_t(count(v, "hi", 0, 4294967295u));
    p.match = text(v, "match");
    return p;
}

PlayStep play_from_json(const Value& v)
{
    PlayStep s;
    s.minutes = uint16_t(count(v, "minutes", 60, 65535));
    s.sp = uint32_t(count(v, "sp", 0, 4294967295u));
    // A missing box has to become box_none: 0 is a box kind like the others, so a fallback of 0
    // would add a box to the step.
    s.box = uint8_t(count(v, "box", box_none, 255));
    return s;
}

WeekDay day_from_json(const Value& v)
{
    WeekDay d;
    d.sp = uint32_t(count(v, "sp", 0, 4294967295u));
    d.box = uint8_t(count(v, "box", box_none, 255));
    return d;
}

} // namespace

// [SECTION] Writing

Value box_to_json(const RewardBox& box)
{
    Value v(Kind::object);
    v["box"] = box.box;
    // This reference points into v. The writers here finish filling a list before they add the
    // next member to v; keep that order, since adding a member may move those already there.
    Value& prizes = v["prizes"] = array();
    for (const BoxPrize& p : box.prizes) {
        Value prize(Kind::object);
        prize["kind"] = uint8_t(p.kind);
        prize["weight"] = p.weight;
        prize["lo"] = p.lo;
        prize["hi"] = p.hi;
        prize["match"] = p.match;
        prizes.push_back(std::move(prize));
    }
    return v;
}

Value quest_to_json(const Quest& q)
{
    Value v(Kind::object);
    v["id"] = q.id;
    v["goal"] = uint8_t(q.goal);
    v["target"] = q.target;
    v["sp"] = q.sp;
    v["xp"] = q.xp;
    v["weight"] = q.weight;
    v["text"] = q.text;
    // Derived from the quest for whoever displays it. quest_from_json doesn't read it back, so
    // changing "shown" in a document changes nothing; "text" is the member that counts.
    v["shown"] = quest_text(q);
    return v;
}

Value event_to_json(const Event& e)
{
    Value v(Kind::object);
    v["id"] = e.id;
    v["name"] = e.name;
    v["banner"] = e.banner;
    // Enumerations travel as plain numbers, so renumbering their values changes the meaning of
    // documents already written.
    v["theme"] = uint8_t(e.theme);
    v["repeat"] = uint8_t(e.repeat);
    v["start"] = e.start;
    v["end"] = e.end;
    v["sp_pct"] = e.sp_pct;
    v["xp_pct"] = e.xp_pct;
    v["drop_box"] = e.drop_box;
    v["drop_permille"] = e.drop_permille;
    v["sign_in_sp"] = e.sign_in_sp;
    Value& quests = v["quests"] = array();
    for (const Quest& q : e.quests)
        quests.push_back(quest_to_json(q));
    v["enabled"] = e.enabled;
    return v;
}

Value RewardsConfig::to_json(const RewardsConfig& c)
{
    Value v(Kind::object);
    Value& boxes = v["boxes"] = array();
    for (const RewardBox& b : c.boxes)
        boxes.push_back(box_to_json(b));
    Value& play = v["play"] = array();
    for (const PlayStep& s : c.play) {
        Value step(Kind::object);
        step["minutes"] = s.minutes;
        step["sp"] = s.sp;
        step["box"] = s.box;
        play.push_back(std::move(step));
    }
    Value& week = v["week"] = array();
    for (const WeekDay& d : c.week) {
        Value day(Kind::object);
        day["sp"] = d.sp;
        day["box"] = d.box;
        week.push_back(std::move(day));
    }
    Value& quests = v["quests"] = array();
    for (const Quest& q : c.quests)
        quests.push_back(quest_to_json(q));
    v["quests_a_day"] = c.quests_a_day;
    v["all_quests_sp"] = c.all_quests_sp;
    v["all_quests_box"] = c.all_quests_box;
    v["day_starts"] = c.day_starts;
    Value& events = v["events"] = array();
    for (const Event& e : c.events)
        events.push_back(event_to_json(e));
    return v;
}

// [SECTION] Reading

RewardBox box_from_json(const Value& v)
{
    RewardBox box;
    box.box = uint8_t(count(v, "box", 0, 255));
    // Takes every prize in the list, with no limit and no normalising; the limit box_prizes_max is
    // applied only in RewardsConfig::from_json.
    for (const Value& item : list(v, "prizes"))
        box.prizes.push_back(prize_from_json(item));
    return box;
}

Quest quest_from_json(const Value& v)
{
    Quest q;
    q.id = uint16_t(count(v, "id", 0, 65535));
    q.goal = QuestGoal(count(v, "goal", 0, 255));
    // The fallbacks differ by field: a quest without a target gets 1, not 0, and one without a
    // weight gets 10, while rewards left out are 0.
    q.target = uint16_t(count(v, "target", 1, 65535));
    q.sp = uint32_t(count(v, "sp", 0, 4294967295u));
    q.xp = uint32_t(count(v, "xp", 0, 4294967295u));
    q.weight = uint16_t(count(v, "weight", 10, 65535));
    q.text = text(v, "text");
    return q;
}

Event event_from_json(const Value& v)
{
    Event e;
    e.id = uint32_t(count(v, "id", 0, 4294967295u));
    e.name = text(v, "name");
    e.banner = text(v, "banner");
    e.theme = EventTheme(count(v, "theme", 0, 255));
    e.repeat = EventRepeat(count(v, "repeat", 0, 255));
    // The two times are read at 64 bits without a clamp, unlike the other numbers of an event.
    e.start = v.find("start").as_uint(0);
    e.end = v.find("end").as_uint(0);
    // Percentages fall back to 100, the plain amount; a fallback of 0 would turn a left-out member
    // into no reward at all.
    e.sp_pct = uint16_t(count(v, "sp_pct", 100, 65535));
    e.xp_pct = uint16_t(count(v, "xp_pct", 100, 65535));
    e.drop_box = uint8_t(count(v, "drop_box", box_none, 255));
    e.drop_permille = uint16_t(count(v, "drop_permille", 0, 65535));
    e.sign_in_sp = uint32_t(count(v, "sign_in_sp", 0, 4294967295u));
    e.quests = read_list<Quest>(v, "quests", event_quests_max, quest_from_json);
    // An event without this member counts as enabled; switching one off takes an explicit false.
    e.enabled = v.find("enabled").as_bool(true);
    return e;
}

bool RewardsConfig::from_json(const Value& v, RewardsConfig& config)
{
    if (v.kind != Kind::object) return false;
    // Built aside and moved out at the end, so a caller whose document is refused keeps the
    // configuration it had.
    RewardsConfig c;
    // Normalising takes the first box of each kind and drops every other
    // one; the reader does not build them.
    std::array<bool, box_kind_count> seen{};
    for (const Value& item : list(v, "boxes")) {
        const uint64_t kind = count(item, "box", 0, 255);
        // The range test must stay first, as it guards the index into seen. For the kinds 1, 1, 0
        // the second 1 is skipped and two boxes remain; an element without "box" counts as kind 0.
        if (kind >= uint64_t(box_kind_count) || seen[kind]) continue;
        seen[kind] = true;
        RewardBox box;
        box.box = uint8_t(kind);
        box.prizes = read_list<BoxPrize>(item, "prizes", box_prizes_max, prize_from_json);
        c.boxes.push_back(std::move(box));
    }
    c.play = read_list<PlayStep>(v, "play", rewards_play_steps_max, play_from_json);
    c.week = read_list<WeekDay>(v, "week", rewards_week_days, day_from_json);
    c.quests = read_list<Quest>(v, "quests", rewards_quests_max, quest_from_json);
    // A document without this member asks for 3 quests a day, whereas one that says 0 keeps its 0
    // up to normalise.
    c.quests_a_day = uint8_t(count(v, "quests_a_day", 3, 255));
    c.all_quests_sp = uint32_t(count(v, "all_quests_sp", 0, 4294967295u));
    c.all_quests_box = uint8_t(count(v, "all_quests_box", box_none, 255));
    c.day_starts = uint8_t(count(v, "day_starts", 0, 255));
    c.events = read_list<Event>(v, "events", rewards_events_max, event_from_json);
    // Runs on the finished record, after the last field is read and before the caller's copy is
    // replaced, so config never holds values that were read but not normalised.
    normalise(c);
    config = std::move(c);
    return true;
}

} // namespace tln
