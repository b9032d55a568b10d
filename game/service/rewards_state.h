// A player's progress in the daily rewards as the central service sends it
// (the configuration itself travels in game/service/rewards_documents.h),
// read by the lenient rules of game/service/json_read.h.
//
//   {"now", "day_ends", "minutes", "play": [{"minutes", "sp", "box"}],
//    "play_claimed", "week": [{"sp", "box"}], "week_at", "signed_today",
//    "quests": [{"def": quest, "progress", "claimed", "event"}],
//    "all_quests_sp", "all_quests_box", "all_claimed", "boxes": [10 counts],
//    "events": [{"id", "name", "banner", "theme", "from", "to", "running",
//                "sp_pct", "xp_pct", "drop_box", "drop_permille",
//                "sign_in_sp"}],
//    "tables": [box]}
//
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "eng/json.h"
#include "game/rules/boxes.h"
#include "game/rules/rewards.h"

namespace tln {

struct QuestState {
    Quest quest; // from "def"; target 1 and weight 10 when missing
    uint32_t progress = 0;
    bool claimed = false;
    uint32_t event = 0; // the event the quest belongs to

    bool operator==(const QuestState&) const = default;
};

// An event as the rewards window shows it.
struct EventView {
    uint32_t id = 0;
    std::string name;   // 40
    std::string banner; // 160
    uint8_t theme = 0;  // EventTheme
    uint64_t from = 0;  // the current or next window
    uint64_t to = 0;
    bool running = false;
    uint16_t sp_pct = 100;
    uint16_t xp_pct = 100;
    uint8_t drop_box = box_none;
    uint16_t drop_permille = 0;
    uint32_t sign_in_sp = 0;

    bool operator==(const EventView&) const = default;
};

struct RewardsState {
    uint64_t now = 0;
    uint64_t day_ends = 0;
    uint16_t minutes = 0; // played today
    std::vector<PlayStep> play;
    uint8_t play_claimed = 0; // bit i: play step i collected today
    std::vector<WeekDay> week;
    uint8_t week_at = 0;
    bool signed_today = false;
    std::vector<QuestState> quests;
    uint32_t all_quests_sp = 0;
    uint8_t all_quests_box = box_none;
    bool all_claimed = false;
    std::array<uint16_t, box_kind_count> boxes{}; // unopened, by box kind
    std::vector<EventView> events;
    std::vector<RewardBox> tables; // each box's prizes

    bool operator==(const RewardsState&) const = default;

    static RewardsState from_json(const eng::json::Value& document);
};

} // namespace tln
