// The stand-in's daily rewards, as far as the self-test's walk goes: the
// day's sign-in reward claimed once, and reward boxes a staff member grants
// and the player opens. No quests, no playing-time steps, no events: the
// rewards state lists none. Days are UTC days. What an account has of them
// is kept in the accounts file with the account. Test code.
//
//   GET  /v1/rewards        {"now", "day_ends", "minutes": 0, "play": [],
//                           "week": seven days of {"sp", "box"}, "week_at":
//                           the day of the week paid next, "signed_today",
//                           "quests": [], "boxes": ten counts, "events": [],
//                           "tables": []}
//   POST /v1/rewards/claim  {"kind": "sign_in"} -> {"ok", "text", "me"}:
//                           the SP of the week's day at "week_at", which
//                           moves on to the next day (after the seventh the
//                           first); 409 "claimed" a second time in a day,
//                           400 "nothing_to_claim" for the other kinds
//   POST /v1/rewards/box    {"box": 0..9} -> {"ok", "kind": 0 (SP),
//                           "amount", "item": 0, "text", "me"}; 404
//                           "no_box" without one of that kind
//   POST /v1/staff/edit     "grant_box": "value" boxes of the kind whose key
//                           is "text" (staff_routes.cpp calls grant_box)
//   GET  /v1/staff/rewards  {"config", "now"}: the rewards configuration,
//                           at first a week of sign-in SP, two boxes, two
//                           quests and two events, the second a Christmas
//                           one running now; global staff only (403
//                           "no_right")
//   POST /v1/staff/rewards  {"config"} -> {"config", "now"}: kept as sent,
//                           from a Game Master up; 400 "bad_request" for
//                           a config that is not an object
#include <algorithm>
#include <ctime>
#include <string>

#include "game/rules/boxes.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

constexpr uint32_t week_sp[7] = {100, 150, 200, 250, 300, 400, 500};
constexpr uint32_t box_prize_sp = 500;
constexpr uint64_t day_seconds = 86400;
constexpr uint32_t boxes_most = 10000; // of one kind, as grant_box keeps them

uint64_t today()
{
    return uint64_t(std::time(nullptr)) / day_seconds;
}

eng::json::Value object() { return eng::json::Value(eng::json::Kind::object); }
eng::json::Value array() { return eng::json::Value(eng::json::Kind::array); }

// What the staff Events and Rewards tabs show at first: the Christmas
// event running around `now`, the other one two months ahead.
eng::json::Value first_rewards_config(uint64_t now)
{
    eng::json::Value c = object();
    c["boxes"] = array();
    for (int kind : {2, 3}) {
        eng::json::Value& box = c["boxes"].push_back(object());
        box["box"] = kind;
        box["prizes"] = array();
        eng::json::Value& sp = box["prizes"].push_back(object());
        sp["kind"] = int(tln::BoxPrizeKind::Sp);
        sp["weight"] = 3;
        sp["lo"] = 300;
        sp["hi"] = 700;
        eng::json::Value& xp = box["prizes"].push_back(object());
        xp["kind"] = int(tln::BoxPrizeKind::Xp);
        xp["weight"] = 1;
        xp["lo"] = 100;
        xp["hi"] = 200;
    }
    c["play"] = array();
    c["week"] = array();
    for (uint32_t sp : week_sp) {
        eng::json::Value& day = c["week"].push_back(object());
        day["sp"] = sp;
        day["box"] = tln::box_none;
    }
    c["quests"] = array();
    const struct {
        int id, goal, target, sp;
        const char* text;
    } quests[] = {{1, 0, 10, 200, "Get 10 kills"}, {2, 1, 3, 300, "Get 3 head shot kills"}};
    for (const auto& q : quests) {
        eng::json::Value& quest = c["quests"].push_back(object());
        quest["id"] = q.id;
        quest["goal"] = q.goal;
        quest["target"] = q.target;
        quest["sp"] = q.sp;
        quest["text"] = q.text;
    }
    c["quests_a_day"] = 2;
    c["all_quests_sp"] = 500;
    c["all_quests_box"] = 2;
    c["day_starts"] = 0;
    c["events"] = array();
    constexpr uint64_t day = 86400;
    const struct {
        int id, theme;
        const char* name;
        const char* banner;
        uint64_t start, end;
    } events[] = {{1, 0, "Spring Run", "Double SP all week.", now + 60 * day, now + 67 * day},
                  {2, 1, "Winter Nights", "Gift boxes drop in every match.", now - 5 * day, now + 9 * day}};
    for (const auto& e : events) {
        eng::json::Value& event = c["events"].push_back(object());
        event["id"] = e.id;
        event["name"] = e.name;
        event["banner"] = e.banner;
        event["theme"] = e.theme;
        event["start"] = e.start - e.start % day;
        event["end"] = e.end - e.end % day;
        event["sp_pct"] = e.theme == 0 ? 200 : 100;
        event["drop_box"] = e.theme == 0 ? tln::box_none : uint8_t(4);
        event["drop_permille"] = e.theme == 0 ? 0 : 50;
    }
    return c;
}

} // namespace

bool QuasStandin::grant_box(uint64_t aid, const std::string& key, uint64_t count)
{
    for (int kind = 0; kind < tln::box_kind_count; ++kind) {
        if (key != tln::box_kind_info(unsigned(kind)).key) continue;
        if (count == 0 || count > 100) return false;
        uint32_t& held = rewards_[aid].boxes[size_t(kind)];
        held = uint32_t(std::min<uint64_t>(uint64_t(held) + count, boxes_most));
        return true;
    }
    return false;
}

eng::json::Value QuasStandin::rewards_document(uint64_t aid) const
{
    auto it = rewards_.find(aid);
    if (it == rewards_.end()) return {};
    const Rewards& held = it->second;
    const bool any_box =
        std::any_of(held.boxes.begin(), held.boxes.end(), [](uint32_t n) { return n != 0; });
    if (held.signed_day == 0 && held.week_at == 0 && !any_box) return {};
    eng::json::Value doc = object();
    doc["signed_day"] = held.signed_day;
    doc["week_at"] = held.week_at;
    doc["boxes"] = array();
    for (uint32_t count : held.boxes) doc["boxes"].push_back(count);
    return doc;
}

QuasStandin::Rewards QuasStandin::rewards_from(const eng::json::Value& document)
{
    Rewards held;
    held.signed_day = document.find("signed_day").as_uint(0);
    held.week_at = uint8_t(std::min<uint64_t>(document.find("week_at").as_uint(0), 6));
    const eng::json::Value& boxes = document.find("boxes");
    for (size_t i = 0; i < held.boxes.size(); ++i)
        held.boxes[i] = uint32_t(std::min<uint64_t>(boxes.at(i).as_uint(0), boxes_most));
    return held;
}

void QuasStandin::add_rewards_routes(const AccountRoute& account_route)
{
    account_route("GET", "/v1/rewards", [this](const StandinRequest&, const StandinAccount& account) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto kept = rewards_.find(account.aid);
        const Rewards held = kept == rewards_.end() ? Rewards{} : kept->second;
        const uint64_t now = uint64_t(std::time(nullptr));
        eng::json::Value doc;
        doc["now"] = now;
        doc["day_ends"] = now - now % day_seconds + day_seconds;
        doc["minutes"] = 0;
        doc["play"] = eng::json::Value(eng::json::Kind::array);
        doc["play_claimed"] = 0;
        eng::json::Value& week = doc["week"];
        week = eng::json::Value(eng::json::Kind::array);
        for (uint32_t sp : week_sp) {
            eng::json::Value& day = week.push_back(eng::json::Value(eng::json::Kind::object));
            day["sp"] = sp;
            day["box"] = tln::box_none;
        }
        doc["week_at"] = held.week_at;
        doc["signed_today"] = held.signed_day == now / day_seconds;
        doc["quests"] = eng::json::Value(eng::json::Kind::array);
        doc["all_quests_sp"] = 0;
        doc["all_quests_box"] = tln::box_none;
        doc["all_claimed"] = false;
        eng::json::Value& boxes = doc["boxes"];
        boxes = eng::json::Value(eng::json::Kind::array);
        for (uint32_t count : held.boxes) boxes.push_back(count);
        doc["events"] = eng::json::Value(eng::json::Kind::array);
        doc["tables"] = eng::json::Value(eng::json::Kind::array);
        return StandinAnswer::json(200, doc);
    });

    held_account_route("POST", "/v1/rewards/claim", [this](const StandinRequest& request,
                                                           StandinAccount& owner) {
        if (request.json().find("kind").as_string() != "sign_in")
            return StandinAnswer::error(400, "There is nothing of that kind to claim.", "nothing_to_claim");
        Rewards& held = rewards_[owner.aid];
        const uint64_t day = today();
        if (held.signed_day == day)
            return StandinAnswer::error(409, "Today's sign-in reward is claimed already.", "claimed");
        const uint32_t paid = week_sp[held.week_at % 7];
        held.signed_day = day;
        held.week_at = uint8_t((held.week_at + 1) % 7);
        owner.sp = uint32_t(std::min<uint64_t>(uint64_t(owner.sp) + paid, UINT32_MAX));
        eng::json::Value doc;
        doc["ok"] = true;
        doc["text"] = "Signed in today: " + std::to_string(paid) + " SP.";
        doc["me"] = changed_profile(owner.aid);
        return StandinAnswer::json(200, doc);
    });

    auto staff_rewards = [this](const StandinAccount& staff, const eng::json::Value* saved) {
        if (staff.grole == 0 || (saved && staff.grole < 2))
            return StandinAnswer::error(403, "Only Quillon's staff may do that.", "no_right");
        if (saved && saved->kind != eng::json::Kind::object)
            return StandinAnswer::error(400, "That configuration cannot be read.", "bad_request");
        std::lock_guard<std::mutex> lock(mutex_);
        if (saved) rewards_config_ = *saved;
        const uint64_t now = uint64_t(std::time(nullptr));
        if (rewards_config_.kind != eng::json::Kind::object) rewards_config_ = first_rewards_config(now);
        eng::json::Value doc;
        doc["config"] = rewards_config_;
        doc["now"] = now;
        return StandinAnswer::json(200, doc);
    };
    account_route("GET", "/v1/staff/rewards", [staff_rewards](const StandinRequest&, const StandinAccount& staff) {
        return staff_rewards(staff, nullptr);
    });
    account_route("POST", "/v1/staff/rewards", [staff_rewards](const StandinRequest& request,
                                                               const StandinAccount& staff) {
        const eng::json::Value body = request.json();
        return staff_rewards(staff, &body.find("config"));
    });

    held_account_route("POST", "/v1/rewards/box", [this](const StandinRequest& request,
                                                         StandinAccount& owner) {
        const uint64_t box = request.json().find("box").as_uint(uint64_t(tln::box_kind_count));
        Rewards& held = rewards_[owner.aid];
        if (box >= uint64_t(tln::box_kind_count) || held.boxes[size_t(box)] == 0)
            return StandinAnswer::error(404, "You have no box of that kind.", "no_box");
        --held.boxes[size_t(box)];
        owner.sp = uint32_t(std::min<uint64_t>(uint64_t(owner.sp) + box_prize_sp, UINT32_MAX));
        eng::json::Value doc;
        doc["ok"] = true;
        doc["kind"] = uint8_t(tln::BoxPrizeKind::Sp);
        doc["amount"] = box_prize_sp;
        doc["item"] = 0;
        doc["text"] = std::to_string(box_prize_sp) + " SP";
        doc["me"] = changed_profile(owner.aid);
        return StandinAnswer::json(200, doc);
    });
}

} // namespace tlntest
