// The JSON documents in which the central service and this system exchange
// the rewards configuration and its parts: a box with its prizes, a quest, an
// event, and the whole configuration (RewardsConfig::to_json and from_json,
// defined here). The player's rewards state reads its boxes and quests with
// the same readers.
//
//   box     {"box", "prizes": [{"kind", "weight", "lo", "hi", "match"}]}
//   quest   {"id", "goal", "target", "sp", "xp", "weight", "text", "shown"}
//   event   {"id", "name", "banner", "theme", "repeat", "start", "end",
//            "sp_pct", "xp_pct", "drop_box", "drop_permille", "sign_in_sp",
//            "quests": [quest], "enabled"}
//   config  {"boxes", "play": [{"minutes", "sp", "box"}], "week": [{"sp",
//            "box"}], "quests", "quests_a_day", "all_quests_sp",
//            "all_quests_box", "day_starts", "events"}
//
// Writers write every member in this order. Readers are lenient: a missing
// member, or one of another kind, takes the field's default; a number is read
// as a whole count of 0 or more (a fraction truncated) and clamped to the
// field's width. Pure functions; any thread.
#pragma once

#include "eng/json.h"
#include "game/rules/boxes.h"
#include "game/rules/calendar.h"
#include "game/rules/rewards.h"

namespace tln {

eng::json::Value box_to_json(const RewardBox& box);
eng::json::Value quest_to_json(const Quest& quest);
eng::json::Value event_to_json(const Event& event);

// Never fail: a value that is not an object gives the record of defaults.
RewardBox box_from_json(const eng::json::Value& value);
Quest quest_from_json(const eng::json::Value& value);
Event event_from_json(const eng::json::Value& value);

} // namespace tln
