// The whole configuration of the daily rewards and of the calendar's events,
// its built-in values and the normalisation that fixes every limit of it.
//
// The central service keeps the configuration and pays by it; this system
// holds a copy, shows it and lets staff edit and send it back. It crosses the
// wire as JSON (game/service/rewards_documents.h) and has a configuration
// text form (game/rules/rewards_text.h). Both readers normalise what they
// read. A plain value; no shared state, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/json.h"
#include "game/rules/boxes.h"
#include "game/rules/calendar.h"

namespace tln {

// Pays its SP and box once a day when the minutes of matches played to their
// end that day reach `minutes`.
struct PlayStep {
    uint16_t minutes = 60;
    uint32_t sp = 0;
    uint8_t box = box_none;

    bool operator==(const PlayStep&) const = default;
};

// Each day a player signs in is paid the next day of the week; after the
// seventh the week begins again.
struct WeekDay {
    uint32_t sp = 0;
    uint8_t box = box_none;

    bool operator==(const WeekDay&) const = default;
};

inline constexpr size_t rewards_play_steps_max = 6;
inline constexpr size_t rewards_week_days = 7;
inline constexpr size_t rewards_quests_max = 48;
inline constexpr size_t rewards_events_max = 64;
inline constexpr size_t event_quests_max = 6;

struct RewardsConfig {
    std::vector<RewardBox> boxes; // ten, kinds 0..9 in order, once normalised
    std::vector<PlayStep> play;   // at most 6, ascending by minutes
    std::vector<WeekDay> week;    // exactly 7, day 1 first
    std::vector<Quest> quests;    // the pool: at most 48, ids unique, non-zero
    uint8_t quests_a_day = 3;     // 1..5, drawn by weight
    uint32_t all_quests_sp = 800; // paid when all of a day's quests are done
    uint8_t all_quests_box = 4;   // with it; box_none: none
    uint8_t day_starts = 0;       // UTC hour at which a rewards day begins
    std::vector<Event> events;    // at most 64, ids unique, non-zero

    // Replaces every member with the built-in values.
    void set_defaults();
    // Brings every member within its limits, in place; never fails.
    static void normalise(RewardsConfig& config);
    // The first box of this kind, or null.
    const RewardBox* find_box(uint8_t kind) const;

    // The JSON document (game/service/rewards_documents.cpp). from_json
    // refuses only a value that is not an object, leaving config untouched.
    static eng::json::Value to_json(const RewardsConfig& config);
    static bool from_json(const eng::json::Value& value, RewardsConfig& config);

    // The configuration text (game/rules/rewards_text.cpp). from_text fails
    // only when the text is no configuration text at all; error then names
    // the line and config is untouched.
    static std::string to_text(const RewardsConfig& config);
    static bool from_text(std::string_view text, RewardsConfig& config, std::string* error);

    bool operator==(const RewardsConfig&) const = default;
};

// The built-in box of a kind 0..9 (kind 0's outside).
const RewardBox& builtin_reward_box(uint8_t kind);
// The built-in week of signing in.
std::vector<WeekDay> builtin_week();

} // namespace tln
