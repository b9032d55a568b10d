// Bodies of the round, score and mode messages (after the id byte):
//
//   message           body                                            total
//   86 RoundStart     round byte, time_left float32                   6
//   87 RoundEnd       winner byte, cause byte, red_rounds byte,       5
//                     blue_rounds byte (each clamped to 255)
//   88 Score          red_rounds u16, blue_rounds u16,
//                     rows list<=24 of ScoreRow
//       ScoreRow      id i32, kills u16, deaths u16, assists u16,     (22)
//                     points u16, reserved_b u16, goal_a u16,
//                     goal_b u16, goal_c u16, head_kills u16
//   89 MatchOver      winner byte, top i32, scores list<=24 of
//                     ScoreRow, rewards list<=24 of RewardRow,
//                     recording i32, unreported flag
//       RewardRow     id i32, xp i32, sp i32, ranked_up flag,         (28)
//                     bags byte, dropped byte, sp_pct u16,
//                     xp_pct u16, won flag, special i16, set byte,
//                     clan_points i16, pending flag, xp_capped flag,
//                     levels_left byte
//   123 MatchRewards  rows list<=24 of RewardRow, text str<=200
//   117 SpecialPoint  player i32, feat byte (< 9), sp u16             8
//   104 ModeState     flag byte, timer float32, escaped u16,
//                     needed u16, humans u16, undead u16,
//                     red_rounds u16, blue_rounds u16,
//                     objects list<=96 of ObjectState,
//                     roles list<=24 of RoleState,
//                     cooldowns 5 x float32, streak byte,
//                     nemesis_kills byte, nemesis_deaths byte
//       ObjectState   kind byte, state byte, side byte, number byte,  (32)
//                     owner i32, position vec3, value_a float32,
//                     value_b float32, timer float32
//       RoleState     id i32, role byte, class byte, level byte,      (14)
//                     marks byte, gauge u16, timer float32
//   105 ModeEvent     kind byte, player i32, value i32, side byte,    24
//                     index byte, position vec3
//   100 VoteState     running flag, target i32, target_name str<=16,
//                     caller_name str<=16, yes byte, no byte,
//                     needed byte, voters byte, seconds_left float32,
//                     may_vote flag, text str<=120
//
// float32: finite; vec3: three float32, each finite and within world_limit;
// flag: written 0 or 1, any nonzero byte reads as 1.
#include "game/proto/round_score.h"

#include <algorithm>

#include "game/proto/match.h"
#include "game/proto/tagged_decode.h"

namespace tln::proto {

using detail::decode_exact;
using detail::decode_with;

namespace {

constexpr size_t round_start_size = 6;
constexpr size_t round_end_size = 5;
constexpr size_t special_point_size = 8;
constexpr size_t mode_event_size = 24;
constexpr uint8_t special_point_feats = 9;

uint8_t clamp_byte(uint32_t v)
{
    return uint8_t(std::min<uint32_t>(v, 255));
}

float not_below_zero(float v)
{
    return std::max(0.0f, v);
}

} // namespace

// [SECTION] RoundStart and RoundEnd

void write_round_start(Bytes& out, const RoundStart& s)
{
    write_byte(out, s.round);
    write_float(out, s.time_left);
}

Bytes encode_round_start(const RoundStart& s)
{
    Bytes out = begin_message(Msg::RoundStart);
    write_round_start(out, s);
    return out;
}

bool decode_round_start(std::span<const uint8_t> message, RoundStart& out)
{
    return decode_exact(message, Msg::RoundStart, round_start_size, [&](Reader& in) {
        out.round = in.byte();
        out.time_left = in.read_float();
    });
}

void write_round_end(Bytes& out, const RoundEnd& e)
{
    write_byte(out, e.winner);
    write_byte(out, e.cause);
    write_byte(out, clamp_byte(e.red_rounds));
    write_byte(out, clamp_byte(e.blue_rounds));
}

Bytes encode_round_end(const RoundEnd& e)
{
    Bytes out = begin_message(Msg::RoundEnd);
    write_round_end(out, e);
    return out;
}

bool decode_round_end(std::span<const uint8_t> message, RoundEnd& out)
{
    return decode_exact(message, Msg::RoundEnd, round_end_size, [&](Reader& in) {
        out.winner = in.byte();
        out.cause = in.byte();
        out.red_rounds = in.byte();
        out.blue_rounds = in.byte();
    });
}

// [SECTION] Score

void write_goal_tallies(Bytes& out, const ScoreRow& r)
{
    write_u16(out, r.goal_a);
    write_u16(out, r.goal_b);
    write_u16(out, r.goal_c);
}

void write_score_row(Bytes& out, const ScoreRow& r)
{
    write_i32(out, r.id);
    write_u16(out, r.kills);
    write_u16(out, r.deaths);
    write_u16(out, r.reserved_a);
    write_u16(out, r.points);
    write_u16(out, r.reserved_b);
    write_goal_tallies(out, r);
    write_u16(out, r.head_kills);
}

void write_score_rows(Bytes& out, std::span<const ScoreRow> rows)
{
    write_list(out, rows, score_rows_max, write_score_row);
}

void write_score(Bytes& out, const Score& s)
{
    write_u16(out, s.red_rounds);
    write_u16(out, s.blue_rounds);
    write_score_rows(out, s.rows);
}

void read_score_row(ScoreRow& r, Reader& in)
{
    r.id = in.read_i32();
    r.kills = in.u16();
    r.deaths = in.u16();
    r.reserved_a = in.u16();
    r.points = in.u16();
    r.reserved_b = in.u16();
    r.goal_a = in.u16();
    r.goal_b = in.u16();
    r.goal_c = in.u16();
    r.head_kills = in.u16();
}

namespace {

void read_score_rows(std::vector<ScoreRow>& rows, Reader& in)
{
    in.read_list(rows, score_rows_max, score_row_size,
                 [](Reader& r, ScoreRow& row) { read_score_row(row, r); });
}

void read_reward_rows(std::vector<RewardRow>& rows, Reader& in)
{
    in.read_list(rows, reward_rows_max, reward_row_size,
                 [](Reader& r, RewardRow& row) { read_reward_row(row, r); });
}

} // namespace

void read_scores(Score& s, Reader& in)
{
    s.red_rounds = in.u16();
    s.blue_rounds = in.u16();
    read_score_rows(s.rows, in);
}

Bytes encode_score(const Score& s)
{
    Bytes out = begin_message(Msg::Score);
    write_score(out, s);
    return out;
}

bool decode_score(std::span<const uint8_t> message, Score& out)
{
    return decode_with(message, Msg::Score, [&](Reader& in) { read_scores(out, in); });
}

// [SECTION] MatchOver and MatchRewards

void write_reward_row(Bytes& out, const RewardRow& r)
{
    write_i32(out, r.id);
    write_i32(out, r.xp);
    write_i32(out, r.sp);
    write_flag(out, r.ranked_up != 0);
    write_byte(out, r.bags);
    write_byte(out, r.dropped);
    write_u16(out, r.sp_pct);
    write_u16(out, r.xp_pct);
    write_flag(out, r.won != 0);
    write_i16(out, r.special);
    write_byte(out, r.set);
    write_i16(out, r.clan_points);
    write_flag(out, r.pending != 0);
    write_flag(out, r.xp_capped != 0);
    write_byte(out, r.levels_left);
}

void write_reward_rows(Bytes& out, std::span<const RewardRow> rows)
{
    write_list(out, rows, reward_rows_max, write_reward_row);
}

void read_reward_row(RewardRow& r, Reader& in)
{
    r.id = in.read_i32();
    r.xp = in.read_i32();
    r.sp = in.read_i32();
    r.ranked_up = in.read_flag();
    r.bags = in.byte();
    r.dropped = in.byte();
    r.sp_pct = in.u16();
    r.xp_pct = in.u16();
    r.won = in.read_flag();
    r.special = in.read_i16();
    r.set = in.byte();
    r.clan_points = in.read_i16();
    r.pending = in.read_flag();
    r.xp_capped = in.read_flag();
    r.levels_left = in.byte();
}

void write_match_over(Bytes& out, const MatchOver& o)
{
    write_byte(out, o.winner);
    write_i32(out, o.top);
    write_score_rows(out, o.scores);
    write_reward_rows(out, o.rewards);
    write_i32(out, o.recording);
    write_flag(out, o.unreported != 0);
}

void read_match_over(MatchOver& o, Reader& in)
{
    o.winner = in.byte();
    o.top = in.read_i32();
    read_score_rows(o.scores, in);
    read_reward_rows(o.rewards, in);
    o.recording = in.read_i32();
    o.unreported = in.read_flag();
}

Bytes encode_match_over(const MatchOver& o)
{
    Bytes out = begin_message(Msg::MatchOver);
    write_match_over(out, o);
    return out;
}

bool decode_match_over(std::span<const uint8_t> message, MatchOver& out)
{
    return decode_with(message, Msg::MatchOver, [&](Reader& in) { read_match_over(out, in); });
}

Bytes encode_match_rewards(const MatchRewards& m)
{
    Bytes out = begin_message(Msg::MatchRewards);
    write_reward_rows(out, m.rows);
    write_string(out, m.text, match_rewards_text_max);
    return out;
}

bool decode_match_rewards(std::span<const uint8_t> message, MatchRewards& out)
{
    return decode_with(message, Msg::MatchRewards, [&](Reader& in) {
        read_reward_rows(out.rows, in);
        in.read_string(out.text, match_rewards_text_max);
    });
}

// [SECTION] SpecialPoint

void write_special_point(Bytes& out, const SpecialPoint& p)
{
    write_i32(out, p.player);
    write_byte(out, p.feat);
    write_u16(out, p.sp);
}

Bytes encode_special_point(const SpecialPoint& p)
{
    Bytes out = begin_message(Msg::SpecialPoint);
    write_special_point(out, p);
    return out;
}

bool decode_special_point(std::span<const uint8_t> message, SpecialPoint& out)
{
    return decode_exact(message, Msg::SpecialPoint, special_point_size, [&](Reader& in) {
        out.player = in.read_i32();
        out.feat = in.byte();
        out.sp = in.u16();
        if (out.feat >= special_point_feats) in.invalid = true;
    });
}

// [SECTION] ModeState

void write_u16_pair(Bytes& out, uint16_t a, uint16_t b)
{
    write_u16(out, a);
    write_u16(out, b);
}

void write_mode_counts(Bytes& out, const ModeState& s)
{
    write_u16_pair(out, s.escaped, s.needed);
    write_u16_pair(out, s.humans, s.undead);
}

void write_object_state(Bytes& out, const ObjectState& o)
{
    write_byte(out, o.kind);
    write_byte(out, o.state);
    write_byte(out, o.side);
    write_byte(out, o.number);
    write_i32(out, o.owner);
    write_vec3(out, o.position);
    write_float(out, o.value_a);
    write_float(out, o.value_b);
    write_float(out, not_below_zero(o.timer));
}

void write_object_states(Bytes& out, std::span<const ObjectState> objects)
{
    write_list(out, objects, mode_objects_max, write_object_state);
}

void write_role_state(Bytes& out, const RoleState& r)
{
    write_i32(out, r.id);
    write_byte(out, r.role);
    write_byte(out, r.horror_class);
    write_byte(out, r.level);
    write_byte(out, r.marks);
    write_u16(out, uint16_t(std::clamp<int32_t>(r.gauge, 0, 65535)));
    write_float(out, r.timer);
}

void write_role_states(Bytes& out, std::span<const RoleState> roles)
{
    write_list(out, roles, mode_roles_max, write_role_state);
}

void write_mode_state(Bytes& out, const ModeState& s)
{
    write_byte(out, s.flag);
    write_float(out, not_below_zero(s.timer));
    write_mode_counts(out, s);
    write_u16_pair(out, s.red_rounds, s.blue_rounds);
    write_object_states(out, s.objects);
    write_role_states(out, s.roles);
    for (float c : s.cooldowns)
        write_float(out, std::min(not_below_zero(c), skill_cooldown_max));
    write_byte(out, clamp_byte(s.streak));
    write_byte(out, clamp_byte(s.nemesis_kills));
    write_byte(out, clamp_byte(s.nemesis_deaths));
}

void read_object_state(ObjectState& o, Reader& in)
{
    o.kind = in.byte();
    o.state = in.byte();
    o.side = in.byte();
    o.number = in.byte();
    o.owner = in.read_i32();
    o.position = read_world_vec3(in);
    o.value_a = in.read_float();
    o.value_b = in.read_float();
    o.timer = in.read_float();
}

void read_role_state(RoleState& r, Reader& in)
{
    r.id = in.read_i32();
    r.role = in.byte();
    r.horror_class = in.byte();
    r.level = in.byte();
    r.marks = in.byte();
    r.gauge = in.u16();
    r.timer = in.read_float();
}

void read_mode_state(ModeState& s, Reader& in)
{
    s.flag = in.byte();
    s.timer = in.read_float();
    s.escaped = in.u16();
    s.needed = in.u16();
    s.humans = in.u16();
    s.undead = in.u16();
    s.red_rounds = in.u16();
    s.blue_rounds = in.u16();
    in.read_list(s.objects, mode_objects_max, object_state_size,
                 [](Reader& r, ObjectState& o) { read_object_state(o, r); });
    in.read_list(s.roles, mode_roles_max, role_state_size,
                 [](Reader& r, RoleState& role) { read_role_state(role, r); });
    for (float& c : s.cooldowns)
        c = in.read_float();
    s.streak = in.byte();
    s.nemesis_kills = in.byte();
    s.nemesis_deaths = in.byte();
}

Bytes encode_mode_state(const ModeState& s)
{
    Bytes out = begin_message(Msg::ModeState);
    write_mode_state(out, s);
    return out;
}

bool decode_mode_state(std::span<const uint8_t> message, ModeState& out)
{
    return decode_with(message, Msg::ModeState, [&](Reader& in) { read_mode_state(out, in); });
}

// [SECTION] ModeEvent

void write_mode_event(Bytes& out, const ModeEvent& e)
{
    write_byte(out, e.kind);
    write_i32(out, e.player);
    write_i32(out, e.value);
    write_byte(out, e.side);
    write_byte(out, e.index);
    write_vec3(out, e.position);
}

void read_mode_event(ModeEvent& e, Reader& in)
{
    e.kind = in.byte();
    e.player = in.read_i32();
    e.value = in.read_i32();
    e.side = in.byte();
    e.index = in.byte();
    e.position = read_world_vec3(in);
}

Bytes encode_mode_event(const ModeEvent& e)
{
    Bytes out = begin_message(Msg::ModeEvent);
    write_mode_event(out, e);
    return out;
}

bool decode_mode_event(std::span<const uint8_t> message, ModeEvent& out)
{
    return decode_exact(message, Msg::ModeEvent, mode_event_size,
                        [&](Reader& in) { read_mode_event(out, in); });
}

// [SECTION] VoteState

void write_vote_state(Bytes& out, const VoteState& v)
{
    write_flag(out, v.running != 0);
    write_i32(out, v.target);
    write_string(out, v.target_name, vote_name_max);
    write_string(out, v.caller_name, vote_name_max);
    write_byte(out, v.yes);
    write_byte(out, v.no);
    write_byte(out, v.needed);
    write_byte(out, v.voters);
    write_float(out, not_below_zero(v.seconds_left));
    write_flag(out, v.may_vote != 0);
    write_string(out, v.text, vote_text_max);
}

void read_vote_state(VoteState& v, Reader& in)
{
    v.running = in.read_flag();
    v.target = in.read_i32();
    in.read_string(v.target_name, vote_name_max);
    in.read_string(v.caller_name, vote_name_max);
    v.yes = in.byte();
    v.no = in.byte();
    v.needed = in.byte();
    v.voters = in.byte();
    v.seconds_left = in.read_float();
    v.may_vote = in.read_flag();
    in.read_string(v.text, vote_text_max);
}

Bytes encode_vote_state(const VoteState& v)
{
    Bytes out = begin_message(Msg::VoteState);
    write_vote_state(out, v);
    return out;
}

bool decode_vote_state(std::span<const uint8_t> message, VoteState& out)
{
    return decode_with(message, Msg::VoteState, [&](Reader& in) { read_vote_state(out, in); });
}

} // namespace tln::proto
