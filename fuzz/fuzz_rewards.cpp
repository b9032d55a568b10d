// The rewards configuration as the central service sends it and as its text
// form is read. The first byte picks the road: 0, the rest is a configuration
// document; 1, a box, quest or event document; 2, a configuration text.
// Whatever is read must be normalised (ten boxes in kind order, seven days,
// unique non-zero ids, each list within its length), normalising again must
// change nothing, and a configuration must come back whole from its own
// document; the events of the result are asked when they run.
#include "game/rules/rewards.h"
#include "game/rules/rewards_text.h"
#include "game/service/rewards_documents.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

void check_normalised(const tln::RewardsConfig& c)
{
    check(c.boxes.size() == 10);
    for (size_t k = 0; k < c.boxes.size(); ++k) {
        check(c.boxes[k].box == k);
        check(!c.boxes[k].prizes.empty() && c.boxes[k].prizes.size() <= 16);
    }
    check(c.week.size() == 7);
    check(c.play.size() <= 6);
    for (size_t i = 1; i < c.play.size(); ++i)
        check(c.play[i - 1].minutes <= c.play[i].minutes);
    check(c.quests.size() <= 48 && c.events.size() <= 64);
    std::set<uint32_t> ids;
    for (const tln::Quest& q : c.quests)
        check(q.id != 0 && ids.insert(q.id).second);
    ids.clear();
    for (const tln::Event& e : c.events) {
        check(e.id != 0 && ids.insert(e.id).second);
        check(e.quests.size() <= 6 && !e.name.empty() && e.name.size() <= 40);
    }
    check(c.quests_a_day >= 1 && c.quests_a_day <= 5 && c.day_starts <= 23);
    tln::RewardsConfig again = c;
    tln::RewardsConfig::normalise(again);
    check(again == c);
}

// Times past the signed 64-bit range cannot travel as JSON integers.
bool fits_a_document(const tln::RewardsConfig& c)
{
    for (const tln::Event& e : c.events)
        if (e.start > uint64_t(INT64_MAX) || e.end > uint64_t(INT64_MAX)) return false;
    return true;
}

void ask_events(const tln::RewardsConfig& c, uint64_t t)
{
    for (const tln::Event& e : c.events) {
        uint64_t s = 0, end = 0;
        // A window running past the last second there is ends clamped to it,
        // so that one second is the only time inside a window it does not end.
        if (e.window_at(t, &s, &end)) check(s <= t && (t < end || end == UINT64_MAX));
        const uint64_t next = e.next_start(t);
        check(next == 0 || next > t);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    uint64_t t = 0;
    for (size_t i = 1; i < size && i <= 8; ++i)
        t = t << 8 | data[i];

    tln::RewardsConfig c;
    switch (data[0] % 3) {
    case 0: {
        eng::json::Value v;
        if (!eng::json::parse(text, v)) return 0;
        const bool object = v.kind == eng::json::Kind::object;
        c.set_defaults();
        const tln::RewardsConfig before = c;
        check(tln::RewardsConfig::from_json(v, c) == object);
        if (!object) {
            check(c == before);
            return 0;
        }
        break;
    }
    case 1: {
        eng::json::Value v;
        if (!eng::json::parse(text, v)) return 0;
        const tln::RewardBox box = tln::box_from_json(v);
        const tln::Quest quest = tln::quest_from_json(v);
        const tln::Event event = tln::event_from_json(v);
        check(tln::box_from_json(tln::box_to_json(box)) == box);
        check(tln::quest_from_json(tln::quest_to_json(quest)) == quest);
        if (event.start <= uint64_t(INT64_MAX) && event.end <= uint64_t(INT64_MAX))
            check(tln::event_from_json(tln::event_to_json(event)) == event);
        c.boxes = {box};
        c.quests = {quest};
        c.events = {event};
        tln::RewardsConfig::normalise(c);
        break;
    }
    default: {
        std::string error;
        if (!tln::RewardsConfig::from_text(text, c, &error)) {
            check(!error.empty());
            return 0;
        }
        tln::RewardsConfig back;
        check(tln::RewardsConfig::from_text(tln::RewardsConfig::to_text(c), back, nullptr));
        check_normalised(back);
        uint64_t when = 0;
        (void)tln::parse_date_time(text, when);
        break;
    }
    }
    check_normalised(c);
    ask_events(c, t);
    if (fits_a_document(c)) {
        tln::RewardsConfig back;
        const eng::json::Value doc = tln::RewardsConfig::to_json(c);
        eng::json::Value reread;
        check(eng::json::parse(doc.dump(), reread));
        check(tln::RewardsConfig::from_json(reread, back));
        check(back == c);
    }
    return 0;
}
