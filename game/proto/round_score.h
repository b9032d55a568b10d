// Round, score and mode messages from the server: the start and end of each
// round, the score table, the end of the match with its provisional rewards
// and the rewards the central service grants afterwards, the state and
// events of the mode's objectives, special-point feats and the state of a
// kick vote. The match world reads them from the match queue; the session
// reads MatchOver, MatchRewards and VoteState.
//
// Same shape as match_world.h: body writers (write_*), body readers (read_*)
// over a reader placed after the id, whole-message encoders (encode_*) and
// tagged decoders (decode_*) that are true only when the id matches, neither
// reader flag is set and every body byte was consumed. Counted lists are cut
// to their maxima when written and refused over them, or over the bytes
// left, when read (the list is then emptied). Any thread; no shared state.
//
// What the match puts into the mode fields. The mode rules name these bytes
// their own way; the server fills them, and a client reads them, like this:
//
//   ModeState       flag         the round's host undead have turned (mode 6)
//                   timer        mode 6 before that: seconds until they turn
//                   escaped      escapes so far; needed: escapes needed
//                   humans       horror modes: live, loaded, present blue
//                                players who are not undead; undead: live,
//                                loaded undead players
//                   red_rounds   the team scores, red_score and blue_score,
//                   blue_rounds  in modes whose goal is team points or team
//                                kills (result_kind 3 or 4); else 0
//                   cooldowns    the viewer's skill times, per skill slot of
//                                its class; streak: its death streak;
//                                nemesis_*: its kills of, and deaths by, the
//                                player who last killed it
//   ObjectState     side         the object's team (an item's side)
//                   owner        the side for consoles and strongholds, the
//                                content for supply crates, else the holder
//                   value_a      the object's radius (a cannon: aim yaw)
//                   value_b      the object's progress (a cannon: aim pitch)
//                   timer        seconds until the object is ready again
//   RoleState       level        the undead rank
//                   marks        0x01 speed boost, 0x02 jump boost, 0x04
//                                rage, 0x08 spawn protection, 0x10 shown to
//                                this viewer through walls, 0x20 this
//                                viewer's last killer, 0x40 choosing an
//                                undead class, 0x80 Blind Cleanse
//                   gauge        the player's maximum health
//                   timer        seconds left of its longest boost
//   ModeEvent       kind         the event code
//                   value        the other player of the event (the killer,
//                                the skill's target), else 0
//                   side         the event's team
//                   index        the event's small value: site, item,
//                                console or stronghold index, escapes so
//                                far, crate content, skill, class or rank
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eng/vec3.h"
#include "game/proto/framing.h"

namespace tln::proto {

inline constexpr size_t score_rows_max = 24;
inline constexpr size_t reward_rows_max = 24;
inline constexpr size_t mode_objects_max = 96;
inline constexpr size_t mode_roles_max = 24;
inline constexpr size_t match_rewards_text_max = 200;
inline constexpr size_t vote_name_max = 16;
inline constexpr size_t vote_text_max = 120;
inline constexpr float skill_cooldown_max = 9999.0f;

inline constexpr size_t score_row_size = 22;
inline constexpr size_t reward_row_size = 28;
inline constexpr size_t object_state_size = 32;
inline constexpr size_t role_state_size = 14;

// [SECTION] RoundStart and RoundEnd

struct RoundStart {
    uint8_t round = 0;   // counted from the match's start
    float time_left = 0; // seconds

    bool operator==(const RoundStart&) const = default;
};

void write_round_start(Bytes& out, const RoundStart& start);
Bytes encode_round_start(const RoundStart& start);
// Exactly 6 bytes in all and a finite time_left.
bool decode_round_start(std::span<const uint8_t> message, RoundStart& out);

struct RoundEnd {
    uint8_t winner = 2;       // 0 red, 1 blue, 2 neither
    uint8_t cause = 0;        // given by the mode rule that ended the round
    uint32_t red_rounds = 0;  // written clamped to 255
    uint32_t blue_rounds = 0; // written clamped to 255

    bool operator==(const RoundEnd&) const = default;
};

void write_round_end(Bytes& out, const RoundEnd& end);
Bytes encode_round_end(const RoundEnd& end);
// Exactly 5 bytes in all.
bool decode_round_end(std::span<const uint8_t> message, RoundEnd& out);

// [SECTION] Score

struct ScoreRow {
    int32_t id = 0;
    uint16_t kills = 0;
    uint16_t deaths = 0;
    uint16_t reserved_a = 0; // the assists
    uint16_t points = 0;
    uint16_t reserved_b = 0; // always 0
    uint16_t goal_a = 0;     // the mode rules' three objective tallies
    uint16_t goal_b = 0;
    uint16_t goal_c = 0;
    uint16_t head_kills = 0;

    bool operator==(const ScoreRow&) const = default;
};

struct Score {
    uint16_t red_rounds = 0;
    uint16_t blue_rounds = 0;
    std::vector<ScoreRow> rows; // one per participant who has not left

    bool operator==(const Score&) const = default;
};

void write_goal_tallies(Bytes& out, const ScoreRow& row);
void write_score_row(Bytes& out, const ScoreRow& row);
void write_score_rows(Bytes& out, std::span<const ScoreRow> rows);
void write_score(Bytes& out, const Score& score);
void read_score_row(ScoreRow& row, Reader& in);
void read_scores(Score& score, Reader& in);
Bytes encode_score(const Score& score);
bool decode_score(std::span<const uint8_t> message, Score& out);

// [SECTION] MatchOver and MatchRewards

struct RewardRow {
    int32_t id = 0;
    int32_t xp = 0;
    int32_t sp = 0;
    uint8_t ranked_up = 0;
    uint8_t bags = 0;      // 255: 255 or more
    uint8_t dropped = 255; // the gift-box kind found, 255 for none
    uint16_t sp_pct = 100;
    uint16_t xp_pct = 100;
    uint8_t won = 0;
    int16_t special = 0;
    uint8_t set = 0; // the item set the service names, 0 for none
    int16_t clan_points = 0;
    uint8_t pending = 0; // 1 in MatchOver's provisional rows
    uint8_t xp_capped = 0;
    uint8_t levels_left = 25; // 255: 255 or more

    bool operator==(const RewardRow&) const = default;
};

struct MatchOver {
    uint8_t winner = 2; // 0 red, 1 blue, 2 equal or not a team result
    int32_t top = 0;    // modes without teams: the player with most kills
    std::vector<ScoreRow> scores;
    std::vector<RewardRow> rewards;
    int32_t recording = 0;  // the match's recording file, 0 for none
    uint8_t unreported = 0; // 1: no MatchRewards will follow

    bool operator==(const MatchOver&) const = default;
};

struct MatchRewards {
    std::vector<RewardRow> rows;
    std::string text;

    bool operator==(const MatchRewards&) const = default;
};

void write_reward_row(Bytes& out, const RewardRow& row);
void write_reward_rows(Bytes& out, std::span<const RewardRow> rows);
void read_reward_row(RewardRow& row, Reader& in);
void write_match_over(Bytes& out, const MatchOver& over);
void read_match_over(MatchOver& over, Reader& in);
Bytes encode_match_over(const MatchOver& over);
bool decode_match_over(std::span<const uint8_t> message, MatchOver& out);
Bytes encode_match_rewards(const MatchRewards& rewards);
bool decode_match_rewards(std::span<const uint8_t> message, MatchRewards& out);

// [SECTION] SpecialPoint

struct SpecialPoint {
    int32_t player = 0;
    uint8_t feat = 0; // 0..8
    uint16_t sp = 0;

    bool operator==(const SpecialPoint&) const = default;
};

void write_special_point(Bytes& out, const SpecialPoint& point);
Bytes encode_special_point(const SpecialPoint& point);
// Exactly 8 bytes in all and a feat below 9.
bool decode_special_point(std::span<const uint8_t> message, SpecialPoint& out);

// [SECTION] ModeState

struct ObjectState {
    uint8_t kind = 0;  // map object kind: 10 dropped weapon, 11 cannon, mode objects
    uint8_t state = 0; // a cannon: 1 while someone mans it
    uint8_t side = 2;  // 2: none
    uint8_t number = 0;
    int32_t owner = 0;
    eng::Vec3 position;
    float value_a = 0;
    float value_b = 0;
    float timer = 0; // written never below 0

    bool operator==(const ObjectState&) const = default;
};

struct RoleState {
    int32_t id = 0;
    uint8_t role = 0;         // the horror role
    uint8_t horror_class = 0; // the horror class
    uint8_t level = 1;
    uint8_t marks = 0;
    int32_t gauge = 0; // written clamped to 0..65535
    float timer = 0;   // the longest of its running timers

    bool operator==(const RoleState&) const = default;
};

struct ModeState {
    uint8_t flag = 0;
    float timer = 0; // written never below 0
    uint16_t escaped = 0;
    uint16_t needed = 0;
    uint16_t humans = 0;
    uint16_t undead = 0;
    uint16_t red_rounds = 0;
    uint16_t blue_rounds = 0;
    std::vector<ObjectState> objects;
    std::vector<RoleState> roles;
    std::array<float, 5> cooldowns{}; // written within 0..9999
    uint32_t streak = 0;              // written clamped to 255
    uint32_t nemesis_kills = 0;       // written clamped to 255
    uint32_t nemesis_deaths = 0;      // written clamped to 255

    bool operator==(const ModeState&) const = default;
};

void write_u16_pair(Bytes& out, uint16_t a, uint16_t b);
// escaped, needed, humans, undead.
void write_mode_counts(Bytes& out, const ModeState& state);
void write_object_state(Bytes& out, const ObjectState& object);
void write_object_states(Bytes& out, std::span<const ObjectState> objects);
void write_role_state(Bytes& out, const RoleState& role);
void write_role_states(Bytes& out, std::span<const RoleState> roles);
void write_mode_state(Bytes& out, const ModeState& state);
void read_object_state(ObjectState& object, Reader& in);
void read_role_state(RoleState& role, Reader& in);
void read_mode_state(ModeState& state, Reader& in);
Bytes encode_mode_state(const ModeState& state);
bool decode_mode_state(std::span<const uint8_t> message, ModeState& out);

// [SECTION] ModeEvent

struct ModeEvent {
    uint8_t kind = 0;
    int32_t player = 0;
    int32_t value = 0;
    uint8_t side = 0;
    uint8_t index = 0;
    eng::Vec3 position;

    bool operator==(const ModeEvent&) const = default;
};

void write_mode_event(Bytes& out, const ModeEvent& event);
void read_mode_event(ModeEvent& event, Reader& in);
Bytes encode_mode_event(const ModeEvent& event);
// Exactly 24 bytes in all.
bool decode_mode_event(std::span<const uint8_t> message, ModeEvent& out);

// [SECTION] VoteState

struct VoteState {
    uint8_t running = 0; // 0 in the closing message
    int32_t target = 0;
    std::string target_name;
    std::string caller_name;
    uint8_t yes = 0;
    uint8_t no = 0;
    uint8_t needed = 0; // voters / 2 + 1
    uint8_t voters = 0;
    float seconds_left = 0; // written never below 0
    uint8_t may_vote = 0;   // set per recipient
    std::string text;       // the closing text

    bool operator==(const VoteState&) const = default;
};

void write_vote_state(Bytes& out, const VoteState& vote);
void read_vote_state(VoteState& vote, Reader& in);
Bytes encode_vote_state(const VoteState& vote);
bool decode_vote_state(std::span<const uint8_t> message, VoteState& out);

} // namespace tln::proto
