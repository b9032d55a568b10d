// What the Events and Rewards tabs show of a record and make of a new one,
// as plain functions of the record (no GUI), so that they read on their
// own. The colours are the editors' (0xAABBGGRR).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/rewards.h"

namespace tln {

namespace staff {

inline constexpr uint32_t note_grey = 0xFF8E9696; // labels and notes of the editors
inline constexpr uint32_t dim = 0xFF727878;

} // namespace staff

// One more than the highest id, 1 for an empty list.
uint32_t next_event_id(const std::vector<Event>& events);
uint16_t next_quest_id(const std::vector<Quest>& quests);

// The calendar row's name colour: grey when switched off, else the theme's.
uint32_t event_name_colour(const Event& event);
// "every week, <duration>" for a weekly event, else
// "[every year, ]<day> <Mon> - <day> <Mon>" in UTC.
std::string event_when_text(const Event& event);

struct StatusLine {
    std::string text;
    uint32_t colour = 0;
};
// Switched off; ends before it starts; running now; next runs; or never
// again, at the service's time `now`.
StatusLine event_status_line(const Event& event, uint64_t now);

// One step through `count` values; a value outside counts as 0.
int step_cycle(int value, int step, int count);

// New records as the tabs make them.
Quest new_event_quest();
PlayStep new_play_step(const std::vector<PlayStep>& play);
Quest new_pool_quest(const std::vector<Quest>& pool);
BoxPrize new_box_prize();

// Pages of 13 quests a pool of that size has, at least 1.
int quest_pages(size_t pool_size);
// The prize's chance in percent: its weight of the box's sum (0 counts as 1).
double prize_chance(const RewardBox& box, size_t prize);
// The box record of a kind: the last one of that kind, or null.
RewardBox* box_of_kind(RewardsConfig& config, int kind);

} // namespace tln
