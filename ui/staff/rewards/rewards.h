// The player's Rewards window ("REWARDS": the week of signing in, the hours
// of play, the day's quests and the events), the box-opening window, and
// the two small calls the lobby makes for its badge and its ticker line.
//
// The windows keep nothing but their open flag, tab and opening start time
// in the menu state: they show the session's rewards state and box result
// as last received, and every claim or opening is a request to the central
// service through the session, answered on a later frame. The rules of what
// they show are free functions of the state so that they read on their own.
// A day of more quests than the window holds scrolls them; that position is
// the window's own, from its opening on. Main thread only, inside a GUI
// frame (the rules: any thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/service/account_documents.h"
#include "game/service/rewards_state.h"

namespace tln {

class App;
struct Session;

// Opens the window, on `tab` (0 Today, 1 Quests, 2 Events) when it is 0 or
// more, and asks the service for the rewards state.
void open_rewards(App& app, int tab);
void rewards_modal(App& app);
// Drawn while the session holds a box result.
void box_opening_modal(App& app);

// Whether anything waits to be collected: the day's sign-in, a play step
// reached, a quest done, or a box. The bonus for all quests does not count.
bool rewards_waiting(const Session& session);
// The banners of the running events, in list order, five spaces apart.
std::string running_events_line(const Session& session);

// [SECTION] The rules of the window

// Play steps past the claimed mask's eight bits have no claimed bit: they
// are neither drawn nor counted.
inline constexpr size_t rewards_steps_shown = 8;
inline constexpr size_t rewards_week_cards = 7;
inline constexpr size_t rewards_event_cards = 5;

// The day of the week being paid today: the one before the position once
// today's is collected.
unsigned rewards_today(const RewardsState& state);
bool week_day_collected(const RewardsState& state, size_t day);
// The play bar's full scale in minutes: the last step's, at least 60.
unsigned play_bar_scale(const RewardsState& state);
bool play_step_claimed(const RewardsState& state, size_t step);
bool play_step_reached(const RewardsState& state, size_t step);
// The largest sign-in SP of the running events.
uint32_t event_sign_in_bonus(const RewardsState& state);
// How full a quest's bar is, 0..1; a goal of 0 counts as 1.
float quest_bar_fraction(const QuestState& quest);
bool quest_done(const QuestState& quest);
// The day's own quests (event quests count in neither) and how many of
// them are collected.
struct QuestTally {
    size_t own = 0;
    size_t claimed = 0;
};
QuestTally own_quest_tally(const RewardsState& state);
// The bonus may be collected once every own quest is, and there is one.
bool all_quests_collectable(const RewardsState& state);
// An event's SP and XP rates, drop box and sign-in SP in one spaced line;
// empty when it has none of them.
std::string event_effects_line(const EventView& event);
// The colour of an event's theme (0xAABBGGRR).
uint32_t event_theme_colour(uint8_t theme);
// The unopened boxes of every kind together.
unsigned box_total(const RewardsState& state);

// [SECTION] The box opening

// How the opening looks `t` seconds after it began: the box shaking for
// 0.9 s, then the reveal growing for 0.35 s (J from 0 to 1) and staying.
struct BoxOpeningLook {
    bool shaking = false;
    float shift = 0;  // the box's sideways displacement, classic units
    float reveal = 0; // J
    float ray_inner = 30, ray_outer = 30, circle_radius = 0; // classic units
    int ray_alpha = 0, circle_alpha = 0, amount_alpha = 0;
    float ray_turn = 0; // radians added to every ray's angle
};
BoxOpeningLook box_opening_look(double t);
// The button under the prize: "Open another (%d)" while boxes of the
// opened kind are left, else "None left"; enabled once the reveal began.
struct OpenAnotherButton {
    std::string label;
    bool enabled = false;
};
OpenAnotherButton open_another_button(const Session& session, const OpenBoxReply& result,
                                      double t);

} // namespace tln
