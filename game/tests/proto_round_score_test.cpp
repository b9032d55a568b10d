// Round, score and mode messages: a filled record of each encoded and decoded
// again, the generic malformed forms, strings one byte over their maxima,
// the row sizes byte for byte, lists over their maxima, non-finite floats,
// the writers' clamps and the records a reader starts from.
#include "game/proto/round_score.h"
#include "message_cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace tln::proto {
namespace {

using namespace test_cases;

// [SECTION] Filled records

ScoreRow filled_score_row(int32_t id)
{
    ScoreRow r;
    r.id = id;
    // 40000 lies above the signed 16-bit range, so reading the count back as a signed short would
    // change it and fail the round trip.
    r.kills = 40000;
    r.deaths = 2;
    r.points = 65535;
    r.goal_a = 3;
    r.goal_b = 4;
    r.goal_c = 5;
    r.head_kills = 6;
    return r;
}

RewardRow filled_reward_row(int32_t id)
{
    RewardRow r;
    r.id = id;
    // The negative xp and special values check that the sign survives. The flags are set to
    // exactly 1 because the reader turns any nonzero byte into 1, and another value would not
    // compare equal after decoding.
    r.xp = -5;
    r.sp = 1234567;
    r.ranked_up = 1;
    r.bags = 255;
    r.dropped = 9;
    r.sp_pct = 150;
    r.xp_pct = 300;
    r.won = 1;
    r.special = -300;
    r.set = 7;
    r.clan_points = 12;
    r.pending = 1;
    r.xp_capped = 1;
    r.levels_left = 3;
    return r;
}

Score filled_score(size_t rows)
{
    Score s;
    s.red_rounds = 300;
    s.blue_rounds = 2;
    for (size_t i = 0; i < rows; ++i)
        s.rows.push_back(filled_score_row(int32_t(i + 1)));
    return s;
}

MatchOver filled_match_over(size_t scores, size_t rewards)
{
    MatchOver o;
    o.winner = 1;
    o.top = 0;
    // Only the rows are taken from the Score, so row ids run from 1 in both lists of the record.
    o.scores = filled_score(scores).rows;
    for (size_t i = 0; i < rewards; ++i)
        o.rewards.push_back(filled_reward_row(int32_t(i + 1)));
    o.recording = 4711;
    o.unreported = 1;
    return o;
}

ObjectState filled_object(uint8_t number)
{
    ObjectState o;
    o.kind = 11;
    o.state = 1;
    o.side = 0;
    o.number = number;
    // A negative owner and a negative value_b check signed fields, while the position keeps all
    // three coordinates different so that swapped axes would show.
    o.owner = -3;
    o.position = {100, -200, 300};
    o.value_a = 45;
    o.value_b = -10;
    o.timer = 2.5f;
    return o;
}

RoleState filled_role(int32_t id)
{
    RoleState r;
    r.id = id;
    r.role = 2;
    r.horror_class = 4;
    r.level = 3;
    r.marks = 0xA5;
    r.gauge = 250;
    r.timer = 9.5f;
    return r;
}

ModeState filled_mode_state(size_t objects, size_t roles)
{
    ModeState s;
    s.flag = 1;
    s.timer = 12.5f;
    s.escaped = 3;
    s.needed = 4;
    s.humans = 5;
    s.undead = 6;
    s.red_rounds = 700;
    s.blue_rounds = 800;
    // Objects are numbered from 0 in one byte, whereas role ids start at 1.
    for (size_t i = 0; i < objects; ++i)
        s.objects.push_back(filled_object(uint8_t(i)));
    for (size_t i = 0; i < roles; ++i)
        s.roles.push_back(filled_role(int32_t(i + 1)));
    // 9999 is the highest cooldown the writer lets through, so it must come back unchanged. The
    // list always holds five entries.
    s.cooldowns = {1, 2, 3, 4, 9999};
    s.streak = 7;
    s.nemesis_kills = 8;
    s.nemesis_deaths = 9;
    return s;
}

ModeEvent filled_mode_event()
{
    return {24, 17, -2, 1, 3, {1, 2, -3}};
}

VoteState filled_vote()
{
    VoteState v;
    v.running = 1;
    v.target = 9;
    // Each text has its own letter and is filled to its maximum, so the three can be told apart in
    // the encoded bytes by the cases that list them.
    v.target_name = fill('a', vote_name_max);
    v.caller_name = fill('b', vote_name_max);
    v.yes = 3;
    v.no = 1;
    v.needed = 4;
    v.voters = 6;
    v.seconds_left = 21.5f;
    v.may_vote = 1;
    v.text = fill('t', vote_text_max);
    return v;
}

MatchRewards filled_rewards()
{
    MatchRewards m;
    for (int i = 0; i < 24; ++i) {
        RewardRow r = filled_reward_row(i + 1);
        // The rows in a MatchOver carry pending as 1, so clearing it here puts the other value of
        // the flag through the round trip as well.
        r.pending = 0;
        m.rows.push_back(r);
    }
    m.text = fill('x', match_rewards_text_max);
    return m;
}

std::vector<MessageCase> all_cases()
{
    // Every record here must already lie within the limits the writers enforce. A 25th score row
    // or a negative timer would be altered during encoding, and the decoded record would then
    // differ from the one it is compared with.
    const RoundStart start{3, 119.5f};
    const RoundEnd end{1, 2, 7, 8};
    const SpecialPoint point{12, 8, 500};
    return {
        make_case("RoundStart", start, encode_round_start(start), decode_round_start),
        make_case("RoundEnd", end, encode_round_end(end), decode_round_end),
        make_case("Score", filled_score(24), encode_score(filled_score(24)), decode_score),
        make_case("MatchOver", filled_match_over(24, 24),
                  encode_match_over(filled_match_over(24, 24)), decode_match_over),
        make_case("MatchRewards", filled_rewards(), encode_match_rewards(filled_rewards()),
                  decode_match_rewards, {{'x', match_rewards_text_max}}),
        make_case("SpecialPoint", point, encode_special_point(point), decode_special_point),
        make_case("ModeState", filled_mode_state(96, 24),
                  encode_mode_state(filled_mode_state(96, 24)), decode_mode_state),
        make_case("ModeEvent", filled_mode_event(), encode_mode_event(filled_mode_event()),
                  decode_mode_event),
        make_case("VoteState", filled_vote(), encode_vote_state(filled_vote()), decode_vote_state,
                  {{'a', vote_name_max}, {'b', vote_name_max}, {'t', vote_text_max}}),
    };
}

TEST(ProtoRoundScore, EveryFilledRecordSurvivesEncodeAndDecode)
{
    expect_round_trips(all_cases());
}

TEST(ProtoRoundScore, EveryMessageRefusesItsMalformedForms)
{
    expect_malformed_refused(all_cases());
}

TEST(ProtoRoundScore, EveryStringOneByteOverItsMaximumIsRefused)
{
    expect_long_strings_refused(all_cases());
}

// [SECTION] Layouts

TEST(ProtoRoundScoreLayouts, RowSizesAndFixedLengthsCountingTheIdByte)
{
    // write_score_rows() puts a count in front of the rows. Subtracting the size of an empty list
    // removes that count and leaves the size of a single row.
    Bytes one, none;
    write_score_rows(one, std::vector<ScoreRow>{filled_score_row(1)});
    write_score_rows(none, {});
    EXPECT_EQ(one.size() - none.size(), score_row_size);
    EXPECT_EQ(score_row_size, 22u);

    one.clear();
    write_reward_row(one, filled_reward_row(1));
    EXPECT_EQ(one.size(), reward_row_size);
    EXPECT_EQ(reward_row_size, 28u);

    one.clear();
    write_object_state(one, filled_object(0));
    EXPECT_EQ(one.size(), object_state_size);
    EXPECT_EQ(object_state_size, 32u);

    one.clear();
    write_role_state(one, filled_role(1));
    EXPECT_EQ(one.size(), role_state_size);
    EXPECT_EQ(role_state_size, 14u);

    // These totals include the leading message id. A round start is 1 for the id, 1 byte and a
    // 4-byte float, making 6; a mode event is 1 + 1 + 4 + 4 + 1 + 1 + 12, making 24.
    EXPECT_EQ(encode_round_start({}).size(), 6u);
    EXPECT_EQ(encode_round_end({}).size(), 5u);
    EXPECT_EQ(encode_special_point({}).size(), 8u);
    EXPECT_EQ(encode_mode_event({}).size(), 24u);
}

TEST(ProtoRoundScoreLayouts, RewardRowInWireOrder)
{
    Bytes b;
    // An id with four different bytes shows the byte order: the lowest byte, 04, goes first.
    // Negative numbers are two's complement, so -300 is 0xFED4 and is sent as D4 FE.
    write_reward_row(b, filled_reward_row(0x01020304));
    const uint8_t want[] = {
        0x04, 0x03, 0x02, 0x01, // id
        0xFB, 0xFF, 0xFF, 0xFF, // xp -5
        0x87, 0xD6, 0x12, 0x00, // sp 1234567
        1,    255,  9,          // ranked_up, bags, dropped
        150,  0,    0x2C, 0x01, // sp_pct, xp_pct 300
        1,    0xD4, 0xFE,       // won, special -300
        7,    12,   0,          // set, clan_points
        1,    1,    3,          // pending, xp_capped, levels_left
    };
    // The size is asserted first because memcmp would otherwise read past the end of a shorter
    // buffer.
    ASSERT_EQ(b.size(), sizeof want);
    EXPECT_EQ(std::memcmp(b.data(), want, sizeof want), 0);
}

TEST(ProtoRoundScoreLayouts, ModeEventAndObjectStateInWireOrder)
{
    // The message id 105 leads, and the position starts at offset 12. There 1.0f, whose bits are
    // 0x3F800000, appears as 00 00 80 3F.
    const Bytes e = encode_mode_event({13, 0x11223344, -1, 2, 5, {1.0f, 0, 0}});
    const uint8_t want[] = {105, 13, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 2, 5,
                            0,   0,  0x80, 0x3F, 0,    0,    0,    0,    0,    0,    0, 0};
    ASSERT_EQ(e.size(), sizeof want);
    EXPECT_EQ(std::memcmp(e.data(), want, sizeof want), 0);

    Bytes o;
    // The bare object has no message id, so its offsets start at 0. The timer sits at 28, after 4
    // single bytes, a 4-byte owner, a 12-byte position and two 4-byte values.
    write_object_state(o, filled_object(7));
    EXPECT_EQ(o[0], 11); // kind
    EXPECT_EQ(o[1], 1);  // state
    EXPECT_EQ(o[2], 0);  // side
    EXPECT_EQ(o[3], 7);  // number
    float timer;
    // The float is copied out because a pointer into the byte buffer need not be aligned for one.
    std::memcpy(&timer, o.data() + 28, 4);
    EXPECT_EQ(timer, 2.5f);
}

// [SECTION] Rounds and scores

TEST(ProtoRoundScore, RoundEndClampsRoundCountsToAByte)
{
    // 300 must saturate at 255; simply dropping the high byte would send 44. The counts follow the
    // id and two single bytes, hence offsets 3 and 4.
    const Bytes m = encode_round_end({0, 1, 300, 255});
    EXPECT_EQ(m[3], 255);
    EXPECT_EQ(m[4], 255);
    RoundEnd got;
    ASSERT_TRUE(decode_round_end(m, got));
    EXPECT_EQ(got.red_rounds, 255u);
}

TEST(ProtoRoundScore, RoundStartNeedsAFiniteTimeLeft)
{
    for (float bad : {std::numeric_limits<float>::infinity(), std::nanf("")}) {
        RoundStart got;
        EXPECT_FALSE(decode_round_start(encode_round_start({1, bad}), got));
    }
}

TEST(ProtoRoundScore, SpecialPointFeatMustBeBelowNine)
{
    SpecialPoint got;
    // 8 is the last value accepted and 9 the first refused, which pins the limit exactly.
    EXPECT_TRUE(decode_special_point(encode_special_point({1, 8, 10}), got));
    EXPECT_FALSE(decode_special_point(encode_special_point({1, 9, 10}), got));
    EXPECT_FALSE(decode_special_point(encode_special_point({1, 255, 10}), got));
}

// A list count patched in place: `at` is the offset of the varint count.
Bytes with_count(Bytes m, size_t at, uint8_t count)
{
    // Overwriting one byte works because a varint below 128 takes a single byte, so nothing after
    // it shifts. The rows themselves are left alone, and the new count disagrees with the bytes
    // that follow.
    m[at] = count;
    return m;
}

TEST(ProtoRoundScore, ListsOverTheirMaximaOrTheBytesLeftFailTheWhole)
{
    // MatchOver: 25 score rows, 25 reward rows, a count beyond the bytes.
    MatchOver big = filled_match_over(25, 0);
    // encode_match_over() would cut the list to 24, so the message is assembled by hand with a
    // limit of 25. Everything else in it is well formed, leaving the count as the only reason to
    // refuse it.
    Bytes m = begin_message(Msg::MatchOver);
    write_byte(m, big.winner);
    write_i32(m, big.top);
    write_count(m, 25, 25);
    for (const ScoreRow& r : big.scores)
        write_score_row(m, r);
    write_count(m, 0, 24);
    write_i32(m, 0);
    write_flag(m, false);
    // The target starts with three rows in each list, so the empty check below shows that a failed
    // decode does not leave old rows behind.
    MatchOver got = filled_match_over(3, 3);
    EXPECT_FALSE(decode_match_over(m, got));
    EXPECT_TRUE(got.scores.empty());

    const Bytes over = encode_match_over(filled_match_over(2, 24));
    // With two 22-byte score rows this is 7 + 44 = 51, the position of the reward count. A count
    // of 25 breaks the maximum, while 23 is permitted but leaves the bytes of one row unaccounted
    // for.
    const size_t rewards_at = 1 + 1 + 4 + 1 + 2 * score_row_size;
    EXPECT_FALSE(decode_match_over(with_count(over, rewards_at, 25), got));
    EXPECT_FALSE(decode_match_over(with_count(over, rewards_at, 23), got));
    EXPECT_FALSE(decode_match_over(with_count(over, 6, 24), got)); // 24 rows claimed, 2 there

    MatchRewards rewards;
    const Bytes r = encode_match_rewards(filled_rewards());
    EXPECT_FALSE(decode_match_rewards(with_count(r, 1, 25), rewards));
    EXPECT_TRUE(rewards.rows.empty());

    Score score;
    // The count sits at offset 5, after the id and two 16-bit round counts. Four rows would be
    // within the maximum, but only three are present.
    const Bytes s = encode_score(filled_score(3));
    EXPECT_FALSE(decode_score(with_count(s, 5, 25), score));
    EXPECT_FALSE(decode_score(with_count(s, 5, 4), score));
}

TEST(ProtoRoundScore, WritersCutTheirLists)
{
    Score s;
    // Writers shorten a long list and still produce a message the reader accepts, whereas a reader
    // refuses a count over the maximum outright.
    ASSERT_TRUE(decode_score(encode_score(filled_score(30)), s));
    EXPECT_EQ(s.rows.size(), 24u);
    MatchOver o;
    ASSERT_TRUE(decode_match_over(encode_match_over(filled_match_over(25, 30)), o));
    EXPECT_EQ(o.scores.size(), 24u);
    EXPECT_EQ(o.rewards.size(), 24u);
    ModeState m;
    ASSERT_TRUE(decode_mode_state(encode_mode_state(filled_mode_state(100, 30)), m));
    EXPECT_EQ(m.objects.size(), 96u);
    EXPECT_EQ(m.roles.size(), 24u);
}

TEST(ProtoRoundScore, RewardFlagsReadAnyNonzeroByteAsOne)
{
    Bytes m = encode_match_rewards(MatchRewards{{filled_reward_row(1)}, ""});
    const size_t row = 2; // after the id and the count
    // Offset 12 follows three 4-byte fields; 19, 25 and 26 are the other flags within the row. The
    // value 0x80 has its lowest bit clear, so a reader testing only that bit would wrongly yield
    // 0.
    for (size_t flag : {12u, 19u, 25u, 26u})
        m[row + flag] = 0x80;
    MatchRewards got;
    ASSERT_TRUE(decode_match_rewards(m, got));
    EXPECT_EQ(got.rows[0].ranked_up, 1);
    EXPECT_EQ(got.rows[0].won, 1);
    EXPECT_EQ(got.rows[0].pending, 1);
    EXPECT_EQ(got.rows[0].xp_capped, 1);
}

// [SECTION] Mode state

TEST(ProtoRoundScore, ModeStateOfNinetySevenObjectsOrTwentyFiveRolesIsRefused)
{
    ModeState got;
    const Bytes ok = encode_mode_state(filled_mode_state(96, 0));
    ASSERT_TRUE(decode_mode_state(ok, got));
    EXPECT_EQ(got.objects.size(), 96u);

    // This comes to 18: the id, the flag, a 4-byte timer and six 16-bit counts stand before the
    // object count.
    const size_t objects_at = 1 + 1 + 4 + 6 * 2;
    Bytes m = ok;
    m[objects_at] = 97; // one-byte varint up to 127
    ObjectState extra = filled_object(96);
    Bytes tail;
    write_object_state(tail, extra);
    // The extra object goes in directly after the 96th, so the bytes agree with the count of 97
    // and only the maximum can cause the refusal.
    m.insert(m.begin() + long(objects_at + 1 + 96 * object_state_size), tail.begin(), tail.end());
    EXPECT_FALSE(decode_mode_state(m, got));
    EXPECT_TRUE(got.objects.empty());

    Bytes roles = encode_mode_state(filled_mode_state(0, 24));
    // With no objects, the role count comes straight after the single byte that holds the object
    // count, at offset 19.
    const size_t roles_at = objects_at + 1;
    roles[roles_at] = 25;
    Bytes role_tail;
    write_role_state(role_tail, filled_role(25));
    roles.insert(roles.begin() + long(roles_at + 1 + 24 * role_state_size), role_tail.begin(),
                 role_tail.end());
    EXPECT_FALSE(decode_mode_state(roles, got));
}

TEST(ProtoRoundScore, ANonFiniteFloatAnywhereInModeStateDropsIt)
{
    const Bytes good = encode_mode_state(filled_mode_state(1, 1));
    // One object and one role keep both counts to one byte and fix every offset: the object starts
    // at 19, the role at 52 and the cooldowns at 66. A change to either row layout moves the patch
    // positions below.
    const size_t objects_at = 1 + 1 + 4 + 6 * 2;
    const size_t object = objects_at + 1;
    const size_t role = object + object_state_size + 1;
    const size_t cooldowns = role + role_state_size;
    struct Case {
        const char* field;
        size_t at;
    };
    const Case cases[] = {
        {"timer", 2},
        {"object position", object + 8},
        {"object value_a", object + 20},
        {"object value_b", object + 24},
        {"object timer", object + 28},
        {"role timer", role + 10},
        {"first cooldown", cooldowns},
        {"last cooldown", cooldowns + 16},
    };
    // This is the bit pattern of a quiet NaN in a 32-bit float. Writing it over the encoded bytes
    // reaches the reader's check without going through the writer's clamps.
    const uint32_t nan_bits = 0x7FC00000;
    for (const Case& c : cases) {
        Bytes m = good;
        std::memcpy(m.data() + c.at, &nan_bits, 4);
        ModeState got;
        EXPECT_FALSE(decode_mode_state(m, got)) << c.field;
    }
    ModeState got;
    // The unpatched message must still decode, otherwise the refusals above would prove nothing
    // about the patched fields.
    EXPECT_TRUE(decode_mode_state(good, got));
}

TEST(ProtoRoundScore, ModeStateWriterKeepsItsFieldsInRange)
{
    ModeState s;
    s.timer = -4;
    // Each kind of value stops at its nearest limit and never wraps. A cooldown of 12345 becomes
    // 9999, a kill count of 256 becomes 255 where wrapping would give 0, and a gauge of 70000
    // becomes 65535 where wrapping would give 4464.
    s.cooldowns = {-1, 12345, 5, 0, 9999};
    s.streak = 300;
    s.nemesis_kills = 256;
    s.nemesis_deaths = 255;
    RoleState low = filled_role(1);
    low.gauge = -5;
    RoleState high = filled_role(2);
    high.gauge = 70000;
    s.roles = {low, high};
    ObjectState o = filled_object(0);
    o.timer = -1;
    s.objects = {o};
    ModeState got;
    ASSERT_TRUE(decode_mode_state(encode_mode_state(s), got));
    EXPECT_EQ(got.timer, 0.0f);
    EXPECT_EQ(got.cooldowns, (std::array<float, 5>{0, 9999, 5, 0, 9999}));
    EXPECT_EQ(got.streak, 255u);
    EXPECT_EQ(got.nemesis_kills, 255u);
    EXPECT_EQ(got.nemesis_deaths, 255u);
    EXPECT_EQ(got.roles[0].gauge, 0);
    EXPECT_EQ(got.roles[1].gauge, 65535);
    EXPECT_EQ(got.objects[0].timer, 0.0f);
}

TEST(ProtoRoundScore, RecordsAReaderMakesStartFromTheirDefaults)
{
    // A const object without an initialiser compiles only if its type supplies the starting
    // values, so removing a member's default can break the build here as well as the checks.
    const ObjectState object;
    EXPECT_EQ(object.kind, 0);
    EXPECT_EQ(object.state, 0);
    EXPECT_EQ(object.side, 2);
    EXPECT_EQ(object.number, 0);
    const RoleState role;
    EXPECT_EQ(role.level, 1);
    EXPECT_EQ(role.gauge, 0);
    EXPECT_EQ(role.marks, 0);
}

TEST(ProtoRoundScore, ModeEventPositionMustLieInTheWorld)
{
    ModeEvent got;
    ModeEvent far = filled_mode_event();
    // Two million is finite but outside the accepted range, so this fails on the bound; the
    // infinity below covers the non-finite case.
    far.position.y = 2e6f;
    EXPECT_FALSE(decode_mode_event(encode_mode_event(far), got));
    far.position.y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(decode_mode_event(encode_mode_event(far), got));
}

// [SECTION] Votes

TEST(ProtoRoundScore, VoteStateClosingMessageAndItsFloat)
{
    VoteState closing = filled_vote();
    closing.running = 0;
    closing.may_vote = 0;
    closing.seconds_left = -3;
    closing.text = "The vote passed.";
    VoteState got;
    ASSERT_TRUE(decode_vote_state(encode_vote_state(closing), got));
    EXPECT_EQ(got.running, 0);
    EXPECT_EQ(got.text, "The vote passed.");
    EXPECT_EQ(got.seconds_left, 0.0f);

    // The writer never sends a NaN, so the reader's check is shown on bytes.
    Bytes m = encode_vote_state(closing);
    // This gives 44: the id, running, a 4-byte target, two names of one length byte plus 16
    // characters, and four single-byte counts. It holds only while both names are filled to a
    // maximum of 16.
    const size_t seconds_at = 1 + 1 + 4 + 17 + 17 + 4;
    const uint32_t nan_bits = 0x7FC00000;
    std::memcpy(m.data() + seconds_at, &nan_bits, 4);
    EXPECT_FALSE(decode_vote_state(m, got));
}

} // namespace
} // namespace tln::proto
