// The match messages of both directions: a filled record of each encoded
// and decoded again, the generic malformed forms, the names' strings one
// byte over their maxima, the layouts byte for byte, and per message the
// lists over their maxima, non-finite floats, points beyond the world and
// the values a reader refuses.
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "message_cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace tln::proto {
namespace {

using namespace test_cases;

// [SECTION] Filled records
// Angles are whole multiples of 360 / 65536 degrees, so they read back
// exactly.

Loadout filled_loadout()
{
    Loadout l;
    // Six different 16-bit ids, so two slots swapped on the way fail the comparison. Two of them
    // have the top bit set, which shows that the high byte survives.
    l.weapons = {0x0001, 0x8002, 0x0003, 0xFFFF, 0x0005, 0x0006};
    return l;
}

// Gives each field a value that exposes a typical mistake: a negative step for a lost sign,
// different vector components for swapped axes, and 999999 for a point close to the world's edge
// that must still be taken. The angles are exact steps: 22.5 degrees is 4096 of 65536, and -90 is
// -16384.
Input filled_input()
{
    Input v;
    v.step = -123456;
    v.position = {1234.5f, -20.25f, 999999.0f};
    v.velocity = {-770.0f, 688.0f, 12.0f};
    v.yaw = -90.0f;
    v.pitch = 22.5f;
    v.state = 0x1FF;
    v.slot = 5;
    v.keys = key_jump | key_crouch | key_walk | key_use;
    return v;
}

// Builds a shot with the asked number of hits. Targets count from 1 and the point's x from 0, so
// the order of the hits can be checked: hit 16 has target 16. The writer sends at most sixteen
// hits, so a record with more does not come back equal and serves the cutting test instead.
Shoot filled_shoot(size_t hits)
{
    Shoot s;
    s.step = 77;
    s.weapon = -2;
    s.origin = {1, 164, 3};
    s.direction = {0, 0.6f, 0.8f};
    s.end = {-1e6f, 0, 1e6f};
    for (size_t i = 0; i < hits; ++i)
        s.hits.push_back({int32_t(i + 1), uint8_t(i % 6), {float(i), 2, 3}, 255});
    return s;
}

// Fills the name and the worn list to their maxima of 16 bytes and 32 ids. The caller picks the
// letter, which has to differ from the other strings of the same message, because the test for
// overlong strings is given a string by its letter.
MatchPlayer filled_player(char name, int32_t id)
{
    MatchPlayer p;
    p.id = id;
    p.name = fill(name, 16);
    p.team = 1;
    p.force = 0x81;
    p.loadout = filled_loadout();
    p.xp = -7;
    p.name_colour = 3;
    for (uint16_t i = 0; i < 32; ++i)
        p.worn.push_back(uint16_t(0xC000 + i));
    p.spray = 16;
    p.marks = mark_set_bonus_5 | mark_xp_event_500;
    return p;
}

// The third player is a default record, so a player with nothing filled in is read behind two full
// ones. The password stays unset because MatchLoad does not carry it: a filled one would come back
// empty and break the equality of the round trip.
MatchSetup filled_setup()
{
    MatchSetup s;
    s.room.name = fill('r', 32);
    s.room.map = fill('m', 32);
    s.room.mode = 11;
    s.seed = 0xDEADBEEF;
    s.you = 42;
    s.players.push_back(filled_player('a', 42));
    s.players.push_back(filled_player('b', -1));
    s.players.push_back(MatchPlayer{});
    return s;
}

// Puts fields at the ends of their ranges: 65535 for the unsigned health, 0x7FFF for the signed
// weapon, -90 for the lowest pitch a reader takes. The yaw is 32767 steps of 360 / 65536 degrees;
// one step more would be 180, which reads back as -180.
SoldierState filled_soldier(int32_t id)
{
    SoldierState s;
    s.id = id;
    s.position = {100, 200, -300};
    s.velocity = {1, -2, 3};
    s.yaw = 179.994506836f; // the last step below +180
    s.pitch = -90.0f;
    s.state = soldier_alive | soldier_on_ladder;
    s.health = 65535;
    s.weapon = 0x7FFF;
    return s;
}

// The soldiers differ only in their id, which counts from 0. Encoded, the snapshot takes 10 bytes
// and 38 more per soldier, so 24 soldiers make 922 bytes.
Snapshot filled_snapshot(size_t soldiers)
{
    Snapshot s;
    s.tick = 123;
    s.time_left = 59.5f;
    for (size_t i = 0; i < soldiers; ++i)
        s.soldiers.push_back(filled_soldier(int32_t(i)));
    return s;
}

// The yaw of 45 degrees is 8192 steps, so it comes back exactly. Health and force hold different
// small values, so a read that slips by a byte shows up.
Spawn filled_spawn()
{
    Spawn s;
    s.id = 9;
    s.team = 1;
    s.spawn = 7;
    s.health = 250;
    s.force = 3;
    s.loadout = filled_loadout();
    s.placed = 1;
    s.position = {-5, 6, -7};
    s.yaw = 45.0f;
    return s;
}

// Binds the message id, so that decode_byte_request gets the same two-argument form as the other
// decoders in the table. The id is captured by value because the lambda outlives this call.
auto byte_request(Msg id)
{
    return [id](Span m, uint8_t& v) { return decode_byte_request(m, id, v); };
}

// [SECTION] The table

std::vector<MessageCase> match_messages()
{
    // One row per message: a name for failures, the record, its encoding, the decoder and, where
    // the message has strings, the letter and maximum of each. A message added to the protocol
    // gets the generic checks below once it has a row here.
    std::vector<MessageCase> cases;
    // From the client.
    const Input input = filled_input();
    cases.push_back(make_case("Input", input, encode_input(input), decode_input));
    // Sixteen hits is the longest list a reader takes, and the row after it has none, so both ends
    // of the range make the round trip.
    const Shoot shoot = filled_shoot(16);
    cases.push_back(make_case("Shoot", shoot, encode_shoot(shoot), decode_shoot));
    const Shoot no_hits = filled_shoot(0);
    cases.push_back(make_case("Shoot without hits", no_hits, encode_shoot(no_hits), decode_shoot));
    const Throw thrown{-3, {1, 2, 3}, {1450, -725, 0.5f}};
    cases.push_back(make_case("Throw", thrown, encode_throw(thrown), decode_throw));
    const Spray spray{{10, 20, 30}, {0, 0, -1}};
    cases.push_back(make_case("Spray", spray, encode_spray(spray), decode_spray));
    const CannonUse cannon{2, 5, {0.6f, 0.8f, 0}};
    cases.push_back(make_case("CannonUse", cannon, encode_cannon_use(cannon), decode_cannon_use));
    const DropWeapon drop{1, 30, 0xFFFF};
    cases.push_back(make_case("DropWeapon", drop, encode_drop_weapon(drop), decode_drop_weapon));
    const PickUpWeapon pick{{1, 2}, {3, 0xFFFF}};
    cases.push_back(
        make_case("PickUpWeapon", pick, encode_pick_up_weapon(pick), decode_pick_up_weapon));
    const Radio radio{3, 0};
    cases.push_back(make_case("Radio", radio, encode_radio(radio), decode_radio));
    // The value needs all four bytes: a field written or read with fewer would lose the top bit
    // and compare unequal.
    cases.push_back(make_case("CallVote", uint32_t(0x80000003), encode_call_vote(0x80000003),
                              decode_call_vote));
    const UseSkill skill{9, {0, -1, 0}};
    cases.push_back(make_case("UseSkill", skill, encode_use_skill(skill), decode_use_skill));
    // These three share one encoder and one decoder and differ only in their id, so one loop
    // covers them. The row's name is taken from the id, which tells them apart when a check fails.
    for (Msg id : {Msg::CastVote, Msg::PickClass, Msg::UseHorrorItem})
        cases.push_back(make_case(msg_name(uint8_t(id)), uint8_t(6), encode_byte_request(id, 6),
                                  byte_request(id)));

    // From the server.
    MatchSetup setup = filled_setup();
    // Lists the strings with their maxima. The second player's name is among them, so the length
    // limit is also tried on a record that is not the first of its list.
    cases.push_back(make_case("MatchLoad", setup, encode_match_load(setup), read_match_setup,
                              {{'r', 32}, {'m', 32}, {'a', 16}, {'b', 16}}));
    // Twenty-four soldiers is the most a reader takes; a count of 25 is refused in a test further
    // down.
    const Snapshot snapshot = filled_snapshot(24);
    cases.push_back(make_case("Snapshot", snapshot, encode_snapshot(snapshot), decode_snapshot));
    const Spawn spawn = filled_spawn();
    cases.push_back(make_case("Spawn", spawn, encode_spawn(spawn), decode_spawn));
    const Damage damage{1, 2, 65535, 0, 5, {7, 8, 9}};
    cases.push_back(make_case("Damage", damage, encode_damage(damage), decode_damage));
    const Kill kill{3, 4, 0xFFFF, kill_head_shot | kill_fall, 99};
    cases.push_back(make_case("Kill", kill, encode_kill(kill), decode_kill));
    const ShotFx shot_fx{5, 12, {1, 2, 3}, {4, 5, 6}};
    cases.push_back(make_case("ShotFx", shot_fx, encode_shot_fx(shot_fx), decode_shot_fx));
    const GrenadeFx grenade{6, 70, {1, 2, 3}, {0, 0, 0}, 1};
    cases.push_back(make_case("GrenadeFx", grenade, encode_grenade_fx(grenade), decode_grenade_fx));
    const RadioFx radio_fx{7, 2, 5};
    cases.push_back(make_case("RadioFx", radio_fx, encode_radio_fx(radio_fx), decode_radio_fx));
    const SprayFx spray_fx{8, 16, {1, 2, 3}, {1, 0, 0}};
    cases.push_back(make_case("SprayFx", spray_fx, encode_spray_fx(spray_fx), decode_spray_fx));
    // Slot 5 is the highest a reader takes, and the weapon of -1 checks that the sign survives 16
    // bits.
    const Rearm rearm{9, 5, -1, 30, 90};
    cases.push_back(make_case("Rearm", rearm, encode_rearm(rearm), decode_rearm));
    // Item 6 is the highest a reader takes, and 65535 fills the 16-bit field after it.
    const HorrorItemUsed used{10, 6, 65535};
    cases.push_back(
        make_case("HorrorItemUsed", used, encode_horror_item_used(used), decode_horror_item_used));
    // The first member is the cannon's single byte and the second the four-byte id, the reverse of
    // the other effects, which start with the id.
    const CannonFx cannon_fx{5, 11, {-1400, 1032, -2050}, {-1550, 0, 0}};
    cases.push_back(
        make_case("CannonFx", cannon_fx, encode_cannon_fx(cannon_fx), decode_cannon_fx));
    return cases;
}

// [SECTION] Generic rules over every message

TEST(ProtoMatch, EveryFilledRecordSurvivesEncodeAndDecode)
{
    expect_round_trips(match_messages());
}

TEST(ProtoMatch, EveryMessageRefusesItsMalformedForms)
{
    expect_malformed_refused(match_messages());
}

TEST(ProtoMatch, EveryStringOneByteOverItsMaximumIsRefused)
{
    // MatchLoad is the one row in this table that lists strings. A new message with strings has to
    // list them in its row to be covered here.
    expect_long_strings_refused(match_messages());
}

// Every point, velocity and direction of every message, turned into a NaN,
// an infinity or a value beyond the world, makes the message fail as a
// whole; the world's edge itself is taken, which shows that each offset is
// a float's. (A snapshot's time_left is checked on its own below.)
TEST(ProtoMatch, NonFiniteAndOutOfWorldFloatsRefuseTheWholeMessage)
{
    // Written as bit patterns because they are copied straight over the encoded bytes. The last
    // one lies one unit above the 1e6 that filled_shoot sends and that has to decode, so the two
    // enclose the limit closely.
    const uint32_t bad[] = {0x7FC00000u /* NaN */, 0x7F800000u /* +inf */, 0xFF800000u /* -inf */,
                            0x49742410u /* 1000001 */};
    const struct {
        const char* name;
        Bytes bytes;
        // Tells only whether the message is taken. The record goes into a local of the lambda and
        // is thrown away, which lets messages of different types share one table.
        std::function<bool(Span)> decodes;
        // Counted by hand from the layout. For Input the first is 5: one id byte and the four-byte
        // step come before the position. Angles have no entry, as they travel as two-byte steps
        // and not as floats.
        std::vector<size_t> offsets; // of each float, id byte included
    } cases[] = {
        {"Input",
         encode_input(filled_input()),
         [](Span m) {
             Input v;
             return decode_input(m, v);
         },
         {5, 9, 13, 17, 21, 25}},
        {"Shoot",
         encode_shoot(filled_shoot(1)),
         [](Span m) {
             // Id byte, step (4) and weapon (2) put the first float at 7. Nine floats follow up to
             // 43, where the hit count stands. The hit starts at 44 with five bytes ahead of its
             // point, hence 49, 53 and 57. One hit is needed for these to exist.
             Shoot v;
             return decode_shoot(m, v);
         },
         {7, 11, 15, 19, 23, 27, 31, 35, 39, 49, 53, 57}},
        {"Throw",
         encode_throw(Throw{}),
         [](Span m) {
             Throw v;
             return decode_throw(m, v);
         },
         {3, 7, 11, 15, 19, 23}},
        {"Spray",
         encode_spray(Spray{}),
         [](Span m) {
             Spray v;
             return decode_spray(m, v);
         },
         {1, 5, 9, 13, 17, 21}},
        {"CannonUse",
         encode_cannon_use(CannonUse{}),
         [](Span m) {
             CannonUse v;
             return decode_cannon_use(m, v);
         },
         {3, 7, 11}},
        {"UseSkill",
         encode_use_skill(UseSkill{}),
         [](Span m) {
             UseSkill v;
             return decode_use_skill(m, v);
         },
         {2, 6, 10}},
        {"Snapshot",
         encode_snapshot(filled_snapshot(2)),
         [](Span m) {
             // The header takes 10 bytes and a soldier's id 4, so the first position starts at 14.
             // The second soldier lies 38 bytes further on, at 52, which checks that floats beyond
             // the first record are examined too.
             Snapshot v;
             return decode_snapshot(m, v);
         },
         {14, 18, 22, 26, 30, 34, 52, 56, 60, 64, 68, 72}},
        {"Spawn",
         encode_spawn(filled_spawn()),
         [](Span m) {
             // Before the position come the id byte, the soldier's id (4), team, spawn, health
             // (2), force, the loadout (12) and placed: 23 bytes. The yaw behind it is a two-byte
             // angle and has no place in the list.
             Spawn v;
             return decode_spawn(m, v);
         },
         {23, 27, 31}},
        {"Damage",
         encode_damage(Damage{}),
         [](Span m) {
             Damage v;
             return decode_damage(m, v);
         },
         {14, 18, 22}},
        {"ShotFx",
         encode_shot_fx(ShotFx{}),
         [](Span m) {
             ShotFx v;
             return decode_shot_fx(m, v);
         },
         {7, 11, 15, 19, 23, 27}},
        {"GrenadeFx",
         encode_grenade_fx(GrenadeFx{}),
         [](Span m) {
             GrenadeFx v;
             return decode_grenade_fx(m, v);
         },
         {7, 11, 15, 19, 23, 27}},
        {"SprayFx",
         encode_spray_fx(SprayFx{}),
         [](Span m) {
             SprayFx v;
             return decode_spray_fx(m, v);
         },
         {7, 11, 15, 19, 23, 27}},
        {"CannonFx",
         encode_cannon_fx(CannonFx{}),
         [](Span m) {
             CannonFx v;
             return decode_cannon_fx(m, v);
         },
         {6, 10, 14, 18, 22, 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The untouched bytes have to decode first; otherwise the refusals below would show
        // nothing about the floats.
        ASSERT_TRUE(c.decodes(c.bytes));
        for (size_t at : c.offsets) {
            // Guards the copies below, which would write past the end of the buffer if an offset
            // were no longer right for a changed layout.
            ASSERT_LE(at + 4, c.bytes.size());
            for (uint32_t bits : bad) {
                // A fresh copy per value, so that exactly one float is bad at a time and a refusal
                // can be put down to it.
                Bytes m = c.bytes;
                // Copies the bits in the host's byte order, which agrees with the wire's low byte
                // first on a little-endian machine.
                std::memcpy(&m[at], &bits, 4);
                EXPECT_FALSE(c.decodes(m)) << "float at " << at << " = " << std::hex << bits;
            }
            Bytes edge = c.bytes;
            const float limit = world_limit;
            std::memcpy(&edge[at], &limit, 4);
            // Directions take the limit as well, so decoding checks them for range and does not
            // demand unit length.
            EXPECT_TRUE(c.decodes(edge)) << "float at " << at;
        }
    }
}

// [SECTION] Layouts, checked byte for byte

TEST(ProtoMatchLayouts, InputIsThirtyEightBytesInWireOrder)
{
    // The step has four different bytes to show that the lowest goes first. The angles are easy to
    // follow: 90 degrees is 16384 steps or 0x4000, and -45 is -8192 steps or 0xE000 in two's
    // complement.
    Input v;
    v.step = 0x01020304;
    v.position = {1, 0, 0};
    v.velocity = {0, 0, -2};
    v.yaw = 90;
    v.pitch = -45;
    v.state = 0x0105;
    v.slot = 2;
    v.keys = 0x0044;
    const Bytes m = encode_input(v);
    // clang-format off
    const Bytes want = {
        20,                                         // id
        4, 3, 2, 1,                                 // step
        0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,   // position (1, 0, 0)
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0,      // velocity (0, 0, -2)
        0x00, 0x40,                                 // yaw 90
        0x00, 0xE0,                                 // pitch -45
        0x05, 0x01,                                 // state
        2,                                          // slot
        0x44, 0x00,                                 // keys
    };
    // clang-format on
    EXPECT_EQ(m, want);
}

TEST(ProtoMatchLayouts, FixedLengthsCountingTheIdByte)
{
    // The sizes are spelled out as numbers and not computed from the types, so a field that
    // changes width fails here. A Shoot without hits is 1 + 4 + 2 + 36 + 1 = 44 bytes, and a hit
    // adds 4 + 1 + 12 + 1 = 18.
    const struct {
        const char* name;
        size_t got;
        size_t want;
    } cases[] = {
        {"Input", encode_input(Input{}).size(), 38},
        {"Shoot with 0 hits", encode_shoot(filled_shoot(0)).size(), 44},
        {"Shoot with 3 hits", encode_shoot(filled_shoot(3)).size(), 44 + 3 * 18},
        {"Throw", encode_throw(Throw{}).size(), 27},
        {"Radio", encode_radio(Radio{}).size(), 3},
        {"CallVote", encode_call_vote(1).size(), 5},
        {"CastVote", encode_byte_request(Msg::CastVote, 1).size(), 2},
        {"UseSkill", encode_use_skill(UseSkill{}).size(), 14},
        {"PickClass", encode_byte_request(Msg::PickClass, 3).size(), 2},
        {"Spray", encode_spray(Spray{}).size(), 25},
        {"DropWeapon", encode_drop_weapon(DropWeapon{}).size(), 6},
        {"PickUpWeapon", encode_pick_up_weapon(PickUpWeapon{}).size(), 9},
        {"UseHorrorItem", encode_byte_request(Msg::UseHorrorItem, 0).size(), 2},
        {"CannonUse", encode_cannon_use(CannonUse{}).size(), 15},
        {"MatchBegin", encode_match_begin(1).size(), 5},
        {"Snapshot of 2", encode_snapshot(filled_snapshot(2)).size(), 1 + 4 + 4 + 1 + 2 * 38},
        {"Spawn", encode_spawn(Spawn{}).size(), 37},
        {"Damage", encode_damage(Damage{}).size(), 26},
        {"Kill", encode_kill(Kill{}).size(), 15},
        {"ShotFx", encode_shot_fx(ShotFx{}).size(), 31},
        {"GrenadeFx", encode_grenade_fx(GrenadeFx{}).size(), 32},
        {"RadioFx", encode_radio_fx(RadioFx{}).size(), 7},
        {"SprayFx", encode_spray_fx(SprayFx{}).size(), 31},
        {"Rearm", encode_rearm(Rearm{}).size(), 12},
        {"HorrorItemUsed", encode_horror_item_used(HorrorItemUsed{}).size(), 8},
        {"CannonFx", encode_cannon_fx(CannonFx{}).size(), 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ProtoMatchLayouts, ShotHitAndShortMessages)
{
    Bytes hit;
    // Writes the bare record with no message id in front. The 1.0 in the third coordinate shows as
    // 0, 0, 0x80, 0x3F, the low byte of the float first.
    write_shot_hit(hit, ShotHit{0x0A0B0C0D, 1, {0, 0, 1}, 40});
    // The parentheses around the expected bytes are needed: the preprocessor would otherwise split
    // the braced list at its commas into extra macro arguments.
    EXPECT_EQ(hit,
              (Bytes{0x0D, 0x0C, 0x0B, 0x0A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 40}));
    EXPECT_EQ(encode_radio(Radio{2, 4}), (Bytes{23, 2, 4}));
    EXPECT_EQ(encode_call_vote(0x80000001), (Bytes{36, 1, 0, 0, 0x80}));
    EXPECT_EQ(encode_drop_weapon(DropWeapon{1, 0x0102, 0x0304}), (Bytes{160, 1, 2, 1, 4, 3}));
    // Both magazines go out before both reserves; they are not paired by weapon.
    EXPECT_EQ(encode_pick_up_weapon(PickUpWeapon{{1, 2}, {3, 4}}),
              (Bytes{161, 1, 0, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(encode_kill(Kill{1, 2, 0xFFFF, 0x2001, 7}),
              (Bytes{83, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x20, 7, 0}));
    EXPECT_EQ(encode_radio_fx(RadioFx{0x01020304, 1, 6}), (Bytes{94, 4, 3, 2, 1, 1, 6}));
    EXPECT_EQ(encode_rearm(Rearm{1, 5, -1, 0x0203, 0x0405}),
              (Bytes{115, 1, 0, 0, 0, 5, 0xFF, 0xFF, 3, 2, 5, 4}));
    EXPECT_EQ(encode_horror_item_used(HorrorItemUsed{2, 6, 0x0102}),
              (Bytes{118, 2, 0, 0, 0, 6, 2, 1}));
    EXPECT_EQ(encode_match_begin(0x0A0B0C0D), (Bytes{79, 0x0D, 0x0C, 0x0B, 0x0A}));
}

TEST(ProtoMatchLayouts, CannonFxPutsTheCannonFirst)
{
    // Four different bytes in the id make its place and its byte order visible. RadioFx, by
    // contrast, has its id directly behind the message id.
    const Bytes m = encode_cannon_fx(CannonFx{3, 0x01020304, {}, {}});
    ASSERT_EQ(m.size(), 30u);
    EXPECT_EQ(m[1], 3);
    EXPECT_EQ((Bytes(m.begin() + 2, m.begin() + 6)), (Bytes{4, 3, 2, 1}));
}

// [SECTION] Client messages

TEST(ProtoMatchClient, WritersHoldRoundCountsToSixteenBits)
{
    Bytes drop = begin_message(Msg::DropWeapon);
    // Counts outside 16 bits are held at the nearest end and do not wrap: -5 becomes 0 and 70000
    // becomes 65535. Wrapped, they would have arrived as 65531 and 4464.
    write_drop_weapon(drop, 0, -5, 70000);
    DropWeapon d;
    ASSERT_TRUE(decode_drop_weapon(drop, d));
    EXPECT_EQ(d.magazine, 0);
    EXPECT_EQ(d.reserve, 0xFFFF);

    Bytes pick = begin_message(Msg::PickUpWeapon);
    // The first pair is the magazines, with one value below the range and one just above it; a
    // wrapped 65536 would read as 0. The second pair is the reserves, which are in range and pass
    // unchanged.
    write_u16_pair(pick, -1, 65536);
    write_u16_pair(pick, 12, 65535);
    PickUpWeapon p;
    ASSERT_TRUE(decode_pick_up_weapon(pick, p));
    EXPECT_EQ(p.magazine[0], 0);
    EXPECT_EQ(p.magazine[1], 0xFFFF);
    EXPECT_EQ(p.reserve[0], 12);
    EXPECT_EQ(p.reserve[1], 0xFFFF);
}

TEST(ProtoMatchClient, ShootHitCountsOverSixteenOrBeyondTheBytesAreRefused)
{
    Shoot got;
    // Leaves sixteen hits in got, so the empty list checked after the next decode shows that a
    // refusal clears what was there before.
    ASSERT_TRUE(decode_shoot(encode_shoot(filled_shoot(16)), got));
    EXPECT_EQ(got.hits.size(), 16u);

    // A count of 17 with seventeen whole hits behind it.
    Bytes seventeen = encode_shoot(filled_shoot(16));
    // The count stands at offset 43, behind the id byte, step, weapon and nine floats. It is
    // patched by hand because the writer would not send more than sixteen.
    seventeen[43] = 17;
    Bytes one;
    write_shot_hit(one, ShotHit{});
    // With the seventeenth hit really present, the count itself is the reason for the refusal and
    // not a lack of bytes.
    seventeen.insert(seventeen.end(), one.begin(), one.end());
    EXPECT_FALSE(decode_shoot(seventeen, got));
    EXPECT_TRUE(got.hits.empty());

    // A count of 3 with only two bytes after it.
    Bytes short_list = encode_shoot(filled_shoot(0));
    short_list[43] = 3;
    short_list.push_back(0);
    short_list.push_back(0);
    // Calls the reader directly, starting behind the id byte, because decode_shoot would only
    // report failure. The two bytes still left show that the count is weighed against the
    // remaining bytes before a hit is read: three hits would need 54.
    Reader in(short_list.data() + 1, short_list.size() - 1);
    read_shoot(got, in);
    EXPECT_TRUE(in.invalid);
    EXPECT_TRUE(got.hits.empty());
    EXPECT_EQ(in.left(), 2u) << "no hit was read";
}

TEST(ProtoMatchClient, ShootWriterCutsTheHitListToSixteen)
{
    Shoot got;
    // The writer has to cut the count together with the list, or the decode would fail. It keeps
    // the first sixteen, so the last target is 16.
    ASSERT_TRUE(decode_shoot(encode_shoot(filled_shoot(20)), got));
    EXPECT_EQ(got.hits.size(), 16u);
    EXPECT_EQ(got.hits.back().target, 16);
}

TEST(ProtoMatchClient, ShotWallByte)
{
    // A positive thickness below one still gives 1, so a thin wall is not taken for none.
    // Fractions are otherwise dropped, 40.9 becoming 40, and large values stop at 255. Negative
    // values and NaN give 0; NaN has to be caught before the cast, since converting it to an
    // integer is undefined.
    const struct {
        float thickness;
        uint8_t want;
    } cases[] = {
        {0, 0},      {-4, 0},    {0.2f, 1},   {4, 4},
        {40.9f, 40}, {255, 255}, {1000, 255}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(shot_wall_byte(c.thickness), c.want) << c.thickness;
}

TEST(ProtoMatchClient, AnglesReadBackWithinHalfATurn)
{
    // Whole turns are taken off until the angle lies in [-180, 180): 190 - 360 = -170 and 540 -
    // 720 = -180. The upper end is excluded, so 180 reads as -180. The tolerance is one step,
    // about 0.0055 degrees.
    const struct {
        float written;
        float read;
    } cases[] = {{190, -170}, {180, -180}, {-180, -180}, {540, -180}, {0, 0}, {90, 90}, {359, -1}};
    for (const auto& c : cases) {
        Input v;
        v.yaw = c.written;
        Input got;
        ASSERT_TRUE(decode_input(encode_input(v), got)) << c.written;
        EXPECT_NEAR(got.yaw, c.read, 360.0f / 65536.0f) << c.written;
        EXPECT_GE(got.yaw, -180.0f);
        EXPECT_LT(got.yaw, 180.0f);
    }
}

TEST(ProtoMatchClient, PitchesBeyondAQuarterTurnAreRefused)
{
    for (float pitch : {-90.0f, 90.0f, 0.0f}) {
        Input v;
        v.pitch = pitch;
        Input got;
        EXPECT_TRUE(decode_input(encode_input(v), got)) << pitch;
    }
    // These fit the wire's angle range, so the writer sends them and the reader has to refuse
    // them. The limit of 90 itself is allowed on both sides.
    for (float pitch : {-91.0f, 91.0f, 179.0f}) {
        Input v;
        v.pitch = pitch;
        Input got;
        EXPECT_FALSE(decode_input(encode_input(v), got)) << pitch;
        // The same limit holds for a soldier's pitch, and one bad soldier makes the whole snapshot
        // fail.
        SoldierState s;
        s.pitch = pitch;
        Snapshot snap;
        snap.soldiers.push_back(s);
        Snapshot back;
        EXPECT_FALSE(decode_snapshot(encode_snapshot(snap), back)) << pitch;
    }
}

TEST(ProtoMatchClient, LoadDoneAndLeaveMatchIgnoreAnyBody)
{
    // MatchBegin does have a body when encode_match_begin writes it, yet decode_empty looks at the
    // id alone and takes it with or without one.
    for (Msg id : {Msg::LoadDone, Msg::LeaveMatch, Msg::MatchBegin}) {
        Bytes m = encode_empty(id);
        EXPECT_TRUE(decode_empty(m, id));
        m.push_back(1);
        m.push_back(2);
        EXPECT_TRUE(decode_empty(m, id)) << msg_name(uint8_t(id));
    }
    EXPECT_TRUE(decode_empty(encode_match_begin(7), Msg::MatchBegin));
}

// [SECTION] Server messages

TEST(ProtoMatchWorld, MatchLoadLeavesThePasswordOut)
{
    MatchSetup s = filled_setup();
    s.room.password = "secret";
    MatchSetup got;
    ASSERT_TRUE(read_match_setup(encode_match_load(s), got));
    EXPECT_EQ(got.room.password, "");
    // Shows that the room record really was read, so the empty password is not merely the default
    // of an untouched result.
    EXPECT_EQ(got.room.name, s.room.name);
}

TEST(ProtoMatchWorld, MatchLoadPlayerAndWornListsOverTheirMaximaFailTheWhole)
{
    MatchSetup s;
    for (int i = 0; i < 24; ++i)
        s.players.push_back(filled_player('p', i));
    const Bytes m = encode_match_load(s);
    MatchSetup got;
    ASSERT_TRUE(read_match_setup(m, got));
    EXPECT_EQ(got.players.size(), 24u);

    // Twenty-five players: one more record behind a count of 25.
    Bytes over;
    {
        Bytes room;
        write_room_settings(room, s.room);
        over = begin_message(Msg::MatchLoad);
        over.insert(over.end(), room.begin(), room.end());
        write_u32(over, s.seed);
        write_u32(over, s.you);
        // Assembled by hand because encode_match_load cuts its list to 24. The count and the 25
        // full records agree, so nothing but the maximum can cause the refusal.
        eng::net::put_varint(over, 25);
        for (int i = 0; i < 25; ++i)
            write_match_player(over, filled_player('p', i));
    }
    EXPECT_FALSE(read_match_setup(over, got));
    // got held 24 players from the decode above; the refused message has to leave none of them
    // behind.
    EXPECT_TRUE(got.players.empty());

    // Thirty-three worn items.
    Bytes worn = begin_message(Msg::MatchLoad);
    write_room_settings(worn, s.room);
    write_u32(worn, 0);
    write_u32(worn, 0);
    eng::net::put_varint(worn, 1);
    MatchPlayer p = filled_player('w', 1);
    // Repeats the player record field by field, since the usual writer would cut the worn list.
    // The order has to follow that writer: out of step, the message could be refused for another
    // reason and the test would prove nothing about the list.
    write_i32(worn, p.id);
    write_string(worn, p.name, 16);
    write_byte(worn, p.team);
    write_byte(worn, p.force);
    write_loadout(worn, p.loadout);
    write_i32(worn, p.xp);
    write_byte(worn, p.name_colour);
    eng::net::put_varint(worn, 33);
    for (int i = 0; i < 33; ++i)
        write_u16(worn, 0xC000);
    write_i16(worn, p.spray);
    write_u16(worn, p.marks);
    EXPECT_FALSE(read_match_setup(worn, got));
}

TEST(ProtoMatchWorld, MatchLoadWritersCutTheirLists)
{
    MatchSetup s;
    for (int i = 0; i < 30; ++i)
        s.players.push_back(filled_player('p', i));
    // Extends the full list of 32 by eight more ids, so a cut is needed both in the player list
    // and inside a player.
    s.players[0].worn.resize(40, 0xC001);
    MatchSetup got;
    ASSERT_TRUE(read_match_setup(encode_match_load(s), got));
    EXPECT_EQ(got.players.size(), 24u);
    EXPECT_EQ(got.players[0].worn.size(), 32u);
}

TEST(ProtoMatchWorld, SnapshotOfTwentyFourIsReadAndANanAnywhereDropsItWhole)
{
    const Bytes m = encode_snapshot(filled_snapshot(24));
    Snapshot got;
    ASSERT_TRUE(decode_snapshot(m, got));
    EXPECT_EQ(got.soldiers.size(), 24u);
    for (size_t soldier = 0; soldier < 24; ++soldier) {
        Bytes bad = m;
        // The second float of the velocity: message id, tick, time_left and count, then the
        // earlier soldiers, this soldier's id, the position and one float. For soldier 0 that is
        // 30, for soldier 1 it is 68.
        const size_t velocity_y = 1 + 4 + 4 + 1 + soldier * 38 + 4 + 12 + 4;
        const uint32_t nan = 0x7FC00000u;
        std::memcpy(&bad[velocity_y], &nan, 4);
        EXPECT_FALSE(decode_snapshot(bad, got)) << soldier;
    }
    Bytes over = m;
    // The count follows the id byte, tick and time_left, and 25 still fits in its one byte.
    over[9] = 25;
    // The source is m and not over, because a vector must not be given a range of itself to
    // insert.
    over.insert(over.end(), m.end() - 38, m.end());
    EXPECT_FALSE(decode_snapshot(over, got));
    EXPECT_TRUE(got.soldiers.empty());
}

TEST(ProtoMatchWorld, ASoldierRecordStartsWithNoWeapon)
{
    SoldierState fresh;
    EXPECT_EQ(fresh.weapon, -1);
    // The server's copy for a viewer who cannot see the soldier.
    for (uint16_t alive : {uint16_t(1), uint16_t(0)}) {
        SoldierState hidden;
        hidden.id = 5;
        // The hidden flag is set with and without the alive bit, giving 0x081 and 0x080. The
        // weapon is left untouched, so the -1 of a fresh record is what reaches the viewer, 0xFFFF
        // in 16 bits.
        hidden.state = uint16_t(alive | soldier_hidden);
        Snapshot s;
        s.soldiers.push_back(hidden);
        Snapshot got;
        ASSERT_TRUE(decode_snapshot(encode_snapshot(s), got));
        EXPECT_EQ(got.soldiers[0].weapon, -1);
        EXPECT_EQ(uint16_t(got.soldiers[0].weapon), 0xFFFF);
        EXPECT_EQ(got.soldiers[0].state, alive ? 0x081 : 0x080);
    }
}

TEST(ProtoMatchWorld, ExactLengthsAndRangesOfTheInlineMessages)
{
    Kill k;
    Bytes kill = encode_kill(Kill{});
    // One byte beyond the 15 of a Kill: bytes left over refuse the message just as missing ones
    // do.
    kill.push_back(0);
    EXPECT_FALSE(decode_kill(kill, k)) << "a Kill of 16 bytes";

    Rearm r;
    EXPECT_TRUE(decode_rearm(encode_rearm(Rearm{1, 5, 2, 0, 0}), r));
    EXPECT_FALSE(decode_rearm(encode_rearm(Rearm{1, 6, 2, 0, 0}), r)) << "slot 6";

    HorrorItemUsed h;
    EXPECT_TRUE(decode_horror_item_used(encode_horror_item_used(HorrorItemUsed{1, 6, 0}), h));
    EXPECT_FALSE(decode_horror_item_used(encode_horror_item_used(HorrorItemUsed{1, 7, 0}), h))
        << "item 7";

    RadioFx f;
    Bytes radio = encode_radio_fx(RadioFx{});
    radio.pop_back();
    EXPECT_FALSE(decode_radio_fx(radio, f));
}

TEST(ProtoMatchWorld, TheLargestMatchMessagesFitOneConnectionMessage)
{
    MatchSetup setup;
    // Strings and lists are longer than allowed on purpose. The writers cut them to their maxima,
    // so the sizes compared are those of the fullest messages; a Shoot, for example, ends at 44 +
    // 16 * 18 = 332 bytes.
    setup.room.name = fill('n', 40);
    setup.room.map = fill('m', 40);
    setup.room.clan_names[0] = fill('a', 30);
    setup.room.clan_names[1] = fill('b', 30);
    for (int i = 0; i < 30; ++i) setup.players.push_back(filled_player('p', i));
    EXPECT_LT(encode_match_load(setup).size(), message_max);
    EXPECT_LT(encode_snapshot(filled_snapshot(30)).size(), message_max);
    EXPECT_LT(encode_shoot(filled_shoot(30)).size(), message_max);
}

TEST(ProtoMatchWorld, TimeLeftMustBeFinite)
{
    Snapshot s = filled_snapshot(1);
    // The soldier in the snapshot is valid, so time_left alone is the cause of the refusal.
    s.time_left = std::numeric_limits<float>::infinity();
    Snapshot got;
    EXPECT_FALSE(decode_snapshot(encode_snapshot(s), got));
}

} // namespace
} // namespace tln::proto
