// ModeEvent and ModeState: what goes into them, what each viewer sees of the
// same picture, what the recording keeps, and who receives them.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/proto/round_score.h"
#include "game/rules/items.h"
#include "server/match/match.h"
#include "server/match/spawns.h"
#include "server/tests/match_fixture.h"
#include "server/tests/shot_rig.h"

namespace tlns {
namespace {

namespace gm = game_mode;
using tln::proto::Msg;
using test::MatchRig;

// Checks how a match fills, sends and records its ModeEvent and ModeState messages. Most tests
// seat players in a MatchRig, write match and player fields by hand, and compare what
// mode_state_for returns for one viewer at one clock time; a null viewer gives the picture without
// personal values. The send tests decode what the rig recorded instead. The ShotRig fixtures run
// on eng::now() and read each client's inbox. Deadlines in the match are absolute times while the
// messages carry seconds left, so t0 lies well above 0 and an unset deadline of 0 counts as past.
constexpr double t0 = 100.0;

// Keying by id lets the tests look up a player without relying on the order of the entries. Two
// entries with one id would collapse into the later one, so a size check on the result counts
// distinct players.
std::map<int32_t, tln::proto::RoleState> roles_by_id(const tln::proto::ModeState& s)
{
    std::map<int32_t, tln::proto::RoleState> out;
    for (const tln::proto::RoleState& r : s.roles)
        out[r.id] = r;
    return out;
}

// [SECTION] Events

TEST(ModeEventSend, FieldsGoByPositionAndMissionsCount)
{
    MatchRig rig(gm::tb);
    MatchPlayer& a = rig.add(1, 0);
    MatchPlayer& gone = rig.add(2, 1);
    // A leaver stays among the match's players with this flag set, which is why the last row of
    // the table can still name him.
    gone.left = 1;
    // The third column is a running total over the rows above, so the order of the rows matters.
    // Player 1 gains one for codes 1, 3, 8, 9, 14, 16, 17 and 18, ending at 8; code 16 sent for
    // player 0 leaves him at 5.
    const struct {
        uint8_t code;
        uint32_t player;
        uint16_t missions_of_a;
    } sends[] = {
        {0, 1, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {4, 1, 2}, {5, 1, 2}, {8, 1, 3},
        {9, 1, 4}, {11, 1, 4}, {14, 1, 5}, {16, 0, 5}, {16, 1, 6}, {17, 1, 7}, {18, 1, 8},
        {19, 1, 8}, {23, 1, 8}, {1, 2, 8}, // a leaver counts nothing
    };
    for (const auto& s : sends) {
        // Cleared before each send, so the check below proves that this very event marked the
        // objects for sending and not an earlier one.
        rig.match->objects_dirty = 0;
        rig.match->send_mode_event(s.code, s.player, 1, 7, {1, 2, 3}, 99);
        EXPECT_EQ(a.missions, s.missions_of_a) << int(s.code);
        EXPECT_EQ(rig.match->objects_dirty, 1);
    }
    EXPECT_EQ(gone.missions, 0);
    const auto recorded = rig.recorded(Msg::ModeEvent);
    // Events that count no mission are recorded too, including the one for player 0 and the one
    // for the leaver. The assertion also guards the index used next: recorded[1] is the row with
    // code 1 for player 1.
    ASSERT_EQ(recorded.size(), std::size(sends));
    tln::proto::ModeEvent e;
    ASSERT_TRUE(tln::proto::decode_mode_event(recorded[1], e));
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.player, 1);
    EXPECT_EQ(e.value, 99); // the other player
    EXPECT_EQ(e.side, 1);   // the team
    EXPECT_EQ(e.index, 7);  // the small value
    EXPECT_EQ(e.position, (eng::Vec3{1, 2, 3}));
}

// [SECTION] State

TEST(ModeStateFill, HeaderPerMode)
{
    {
        SCOPED_TRACE("Horror Mode before the hosts: the countdown and the living");
        MatchRig rig(gm::hor);
        rig.add(1, 1);
        rig.add(2, 1);
        rig.add(3, 1).alive = 0;
        rig.add(4, 1).left = 1;
        MatchPlayer& z = rig.add(5, 0);
        z.role = role_zombie;
        // The match keeps the moment the countdown ends, the message the time left: 112.5 seen at
        // 100 gives 12.5.
        rig.match->mode_timer = t0 + 12.5;
        rig.match->escaped = 2;
        rig.match->escapes_needed = 3;
        rig.match->red_score = 4;
        const tln::proto::ModeState s = rig.match->mode_state_for(nullptr, t0);
        EXPECT_EQ(s.flag, 0);
        EXPECT_FLOAT_EQ(s.timer, 12.5f);
        EXPECT_EQ(s.escaped, 2);
        EXPECT_EQ(s.needed, 3);
        // Players 1 and 2. The dead player 3 and the leaver 4 count on neither side, and player 5
        // counts as undead through his role.
        EXPECT_EQ(s.humans, 2);
        EXPECT_EQ(s.undead, 1);
        EXPECT_EQ(s.red_rounds, 0); // rounds are not team points
        // Once the hosts have turned the timer reads 0, although mode_timer still lies 12.5 s
        // ahead.
        rig.match->hosts_turned = 1;
        const tln::proto::ModeState after = rig.match->mode_state_for(nullptr, t0);
        EXPECT_EQ(after.flag, 1);
        EXPECT_EQ(after.timer, 0);
        rig.match->hosts_turned = 0;
        EXPECT_EQ(rig.match->mode_state_for(nullptr, t0 + 20).timer, 0); // never below 0
    }
    // Team scores travel in the round fields only for the modes marked true. The others must send
    // 0 even though both scores are set below.
    const struct {
        uint8_t mode;
        bool scores;
    } modes[] = {{gm::tdm, true}, {gm::ts, true}, {gm::pir, true}, {gm::snp, true},
                 {gm::tb, false}, {gm::sb, false}, {gm::occ, false}};
    for (const auto& c : modes) {
        MatchRig rig(c.mode);
        rig.add(1, 0);
        // The highest value of 16 bits, which must arrive whole.
        rig.match->red_score = 65535;
        rig.match->blue_score = 12;
        rig.match->mode_timer = t0 + 5; // only Horror Mode counts down
        const tln::proto::ModeState s = rig.match->mode_state_for(nullptr, t0);
        EXPECT_EQ(s.red_rounds, c.scores ? 65535 : 0) << int(c.mode);
        EXPECT_EQ(s.blue_rounds, c.scores ? 12 : 0) << int(c.mode);
        EXPECT_EQ(s.timer, 0) << int(c.mode);
        EXPECT_EQ(s.humans + s.undead, 0) << int(c.mode);
    }
}

TEST(ModeStateFill, ObjectEntries)
{
    MatchRig rig(gm::tb);
    auto& objects = rig.match->objects;
    // The returned reference is good only until the next add, since growing the container may move
    // its entries. Each object is therefore filled in completely before the next one is added.
    auto add = [&](uint8_t kind) -> ModeObject& {
        ModeObject& o = objects.emplace_back();
        o.kind = kind;
        return o;
    };
    ModeObject& bomb = add(object_bomb);
    bomb.state = 2;
    bomb.index = 1;
    bomb.holder = 7;
    bomb.team = 0;
    bomb.position = {1, 2, 3};
    bomb.radius = 200;
    bomb.timer = t0 + 25;
    ModeObject& item = add(object_item);
    item.team = 1;
    item.side = 0;
    item.progress = 0.5f;
    // A deadline of 97 seen at 100 would give -3; the message shows 0.
    item.timer = t0 - 3; // past
    ModeObject& console = add(object_console);
    console.team = 0;
    console.side = 1;
    console.holder = 9;
    ModeObject& stronghold = add(object_stronghold);
    stronghold.side = 0;
    ModeObject& crate = add(object_crate);
    crate.extra = 4;
    crate.holder = 3;
    ModeObject& weapon = add(object_dropped_weapon);
    // Too large for one byte, so this also proves that the owner field carries wider ids.
    weapon.holder = 0x1234;

    const tln::proto::ModeState s = rig.match->mode_state_for(nullptr, t0);
    ASSERT_EQ(s.objects.size(), 6u);
    EXPECT_EQ(s.objects[0], (tln::proto::ObjectState{1, 2, 0, 1, 7, {1, 2, 3}, 200, 0, 25}));
    // The object's side and team differ on purpose here (0 and 1), so the check tells which of the
    // two was copied. The console below has them the other way round: its team goes out as side
    // and its side as owner.
    EXPECT_EQ(s.objects[1].side, 0); // an item shows its side
    EXPECT_EQ(s.objects[1].value_b, 0.5f);
    EXPECT_EQ(s.objects[1].timer, 0);
    EXPECT_EQ(s.objects[2].side, 0);
    EXPECT_EQ(s.objects[2].owner, 1); // a console's side
    EXPECT_EQ(s.objects[3].owner, 0);
    // The crate's holder is 3, so a 4 can only have come from extra.
    EXPECT_EQ(s.objects[4].owner, 4); // a crate's content
    EXPECT_EQ(s.objects[5].owner, 0x1234);

    // The bomb counts down to the explosion in the states that follow.
    EXPECT_FLOAT_EQ(rig.match->mode_state_for(nullptr, t0 + 10).objects[0].timer, 15);
    // Each state works the time left out afresh from the deadline: 125 - 110 = 15, then 125 -
    // 124.5 = 0.5. Nothing is counted down between calls.
    EXPECT_FLOAT_EQ(rig.match->mode_state_for(nullptr, t0 + 24.5).objects[0].timer, 0.5f);
}

// One Horror Mode 2 picture seen by a human enemy, an undead teammate and a
// searching undead.
TEST(ModeStateFill, ThreeViewersOfOnePicture)
{
    MatchRig rig(gm::hr2);
    MatchPlayer& human = rig.add(1, 1);   // the enemy viewer
    MatchPlayer& mate = rig.add(2, 0);    // the teammate viewer
    MatchPlayer& seeker = rig.add(3, 0);  // the searching undead
    rig.add(4, 1);                        // a human with nothing special
    MatchPlayer& boosted = rig.add(5, 1); // a human under boosts
    MatchPlayer& gone = rig.add(6, 0);
    mate.role = role_zombie;
    mate.horror_class = 5; // Heavy: two skills
    mate.level = 2;
    mate.max_health = 1980;
    // One case for each slot: ready in 3 s, ready since 1 s, and 50 s to go in a slot his class
    // does not have.
    mate.skill_ready_at = {t0 + 3, t0 - 1, t0 + 50, 0, 0};
    // Above 255, to reach the cap on the streak in the message.
    mate.death_streak = 300;
    seeker.role = role_host_zombie;
    seeker.horror_class = 3;
    seeker.search_until = t0 + 4;
    seeker.choosing_class = 1;
    boosted.speed_until = t0 + 2;
    boosted.jump_until = t0 + 6;
    boosted.clear_sight_until = t0 + 1;
    human.skill_ready_at = {t0 + 3, t0 + 3, t0 + 3, t0 + 3, t0 + 3}; // a human has no skills
    // He also gets an undead role, so only the leaver flag can keep him out of the pictures.
    gone.left = 1;
    gone.role = role_zombie;

    const auto enemy = rig.match->mode_state_for(&human, t0);
    const auto teammate = rig.match->mode_state_for(&mate, t0);
    const auto searching = rig.match->mode_state_for(&seeker, t0);

    // Every viewer: the undead and the Blind Cleanse human, nobody who left.
    for (const auto* s : {&enemy, &teammate}) {
        const auto roles = roles_by_id(*s);
        // Players 1 and 4 are humans with nothing to show and get no entry for these two viewers.
        EXPECT_EQ(roles.size(), 3u);
        EXPECT_EQ(roles.count(2) + roles.count(3) + roles.count(5), 3u);
        for (const auto& [id, r] : roles)
            EXPECT_EQ(r.marks & 0x10, 0) << id;
    }
    const auto e = roles_by_id(enemy);
    // The enemy sees role, class, level and health of the undead, but neither his skill times nor
    // his streak. The last three values are marks, health and timer.
    EXPECT_EQ(e.at(2), (tln::proto::RoleState{2, role_zombie, 5, 2, 0, 1980, 0}));
    // An exact match: the search he has running adds no mark to what an enemy sees.
    EXPECT_EQ(e.at(3).marks, 0x40); // choosing his class
    EXPECT_EQ(e.at(5).marks, 0x01 | 0x02 | 0x80);
    EXPECT_FLOAT_EQ(e.at(5).timer, 6); // the longest of speed and jump

    // The searching undead: an entry for every player, the humans shown.
    const auto s = roles_by_id(searching);
    // Players 1 to 5, himself included; only the leaver is absent.
    EXPECT_EQ(s.size(), 5u);
    for (int32_t id : {1, 4, 5})
        EXPECT_EQ(s.at(id).marks & 0x10, 0x10) << id;
    for (int32_t id : {2, 3})
        EXPECT_EQ(s.at(id).marks & 0x10, 0) << id;
    // Nothing else is set for player 4, so he is listed purely because the searching viewer is
    // shown the humans.
    EXPECT_EQ(s.at(4).marks, 0x10);

    // Viewer values: skill times for the undead per slot of his class.
    EXPECT_EQ(enemy.cooldowns, (std::array<float, 5>{}));
    EXPECT_FLOAT_EQ(teammate.cooldowns[0], 3);
    // Ready one second ago, which is sent as 0 and not as -1.
    EXPECT_EQ(teammate.cooldowns[1], 0);
    EXPECT_EQ(teammate.cooldowns[2], 0); // no third skill
    EXPECT_EQ(teammate.streak, 255u);
    EXPECT_EQ(enemy.streak, 0u);
}

TEST(ModeStateFill, LastKillerAndHeadToHeadInTeamSlayer)
{
    for (uint8_t mode : {gm::ts, gm::tdm}) {
        SCOPED_TRACE(int(mode));
        MatchRig rig(mode);
        MatchPlayer& v = rig.add(1, 0);
        rig.add(2, 1);
        rig.add(3, 1);
        v.last_killer = 2;
        // Kills first, then deaths. The 300 deaths must come out as 255, while the 9 and 9 against
        // player 3 must not show up, as he is not the last killer.
        v.opponents[2] = {4, 300};
        v.opponents[3] = {9, 9};
        const auto state = rig.match->mode_state_for(&v, t0);
        const auto roles = roles_by_id(state);
        // The mark on the last killer belongs to Team Slayer alone; the head-to-head counts are
        // filled in both modes.
        if (mode == gm::ts) {
            ASSERT_EQ(roles.size(), 1u);
            EXPECT_EQ(roles.at(2).marks, 0x20);
        } else {
            EXPECT_TRUE(roles.empty());
        }
        EXPECT_EQ(state.nemesis_kills, 4u);
        EXPECT_EQ(state.nemesis_deaths, 255u);
    }
    // A fresh match without a last killer, so the entries can only come from rage and spawn
    // protection. Rage sends its 7 s left; protection sends its mark with a timer of 0.
    MatchRig rig(gm::ts);
    MatchPlayer& v = rig.add(1, 0);
    rig.add(2, 1).rage_until = t0 + 7;
    rig.add(3, 1).spawn_protected_until = t0 + 1;
    const auto roles = roles_by_id(rig.match->mode_state_for(&v, t0));
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles.at(2).marks, 0x04);
    EXPECT_FLOAT_EQ(roles.at(2).timer, 7);
    EXPECT_EQ(roles.at(3).marks, 0x08);
    EXPECT_EQ(roles.at(3).timer, 0);
}

TEST(ModeStateFill, CaptainsAreShownToTheirEnemies)
{
    for (uint8_t mode : {gm::cpt, gm::ctc}) {
        MatchRig rig(mode);
        MatchPlayer& red = rig.add(1, 0);
        MatchPlayer& blue = rig.add(2, 1);
        MatchPlayer& captain = rig.add(3, 0);
        captain.role = role_captain;
        captain.max_health = 1500;
        // The lookup throws when id 3 has no entry, so both viewers must receive the captain's
        // entry even where its marks are 0.
        const uint8_t to_enemy = roles_by_id(rig.match->mode_state_for(&blue, t0)).at(3).marks;
        const uint8_t to_mate = roles_by_id(rig.match->mode_state_for(&red, t0)).at(3).marks;
        EXPECT_EQ(to_enemy, mode == gm::cpt ? 0x10 : 0) << int(mode);
        EXPECT_EQ(to_mate, 0) << int(mode);
    }
}

TEST(ModeStateFill, ThePictureIsCutAtTheWritersLimits)
{
    MatchRig rig(gm::ts);
    MatchPlayer& v = rig.add(1, 0);
    // An undead viewer who is searching gets an entry for every player, which makes 41 candidates
    // here and takes the list past its limit of 24.
    v.role = role_zombie;
    v.search_until = t0 + 1;
    for (uint32_t i = 0; i < 40; ++i)
        rig.add(10 + i, 1);
    rig.match->objects.resize(120);
    const auto s = rig.match->mode_state_for(&v, t0);
    EXPECT_EQ(s.objects.size(), 96u);
    EXPECT_EQ(s.roles.size(), 24u);
    tln::proto::ModeState back;
    // Encoding and decoding must give back the same picture, so the cut has to happen while it is
    // filled and not first in the writer.
    ASSERT_TRUE(tln::proto::decode_mode_state(tln::proto::encode_mode_state(s), back));
    EXPECT_EQ(back, s);
}

TEST(ModeStateSend, TheRecordingKeepsACopyWithoutViewerValues)
{
    MatchRig rig(gm::hr2);
    MatchPlayer& z = rig.add(1, 0);
    z.role = role_zombie;
    z.horror_class = 4;
    z.level = 3;
    z.max_health = 2000;
    // A running boost, a streak, a skill time and a search: the recorded entry must show none of
    // them, as its marks and timer are 0.
    z.speed_until = t0 + 5;
    z.death_streak = 3;
    z.skill_ready_at[0] = t0 + 9;
    z.search_until = t0 + 5;
    // He has no role, yet his maximum health alone earns him an entry in the recording.
    MatchPlayer& big = rig.add(2, 1);
    big.max_health = 150;
    rig.add(3, 1).clear_sight_until = t0 + 5; // not a role: left out
    MatchPlayer& gone = rig.add(4, 0);
    gone.role = role_zombie;
    gone.left = 1;
    rig.match->objects_dirty = 1;
    rig.match->send_mode_state(t0);
    EXPECT_EQ(rig.match->objects_dirty, 0);
    EXPECT_DOUBLE_EQ(rig.match->mode_state_sent_at, t0);

    const auto recorded = rig.recorded(Msg::ModeState);
    ASSERT_EQ(recorded.size(), 1u); // the viewers' copies are sent, not recorded
    tln::proto::ModeState s;
    ASSERT_TRUE(tln::proto::decode_mode_state(recorded[0], s));
    ASSERT_EQ(s.roles.size(), 2u);
    EXPECT_EQ(s.roles[0], (tln::proto::RoleState{1, role_zombie, 4, 3, 0, 2000, 0}));
    EXPECT_EQ(s.roles[1], (tln::proto::RoleState{2, 0, 0, 1, 0, 150, 0}));
    EXPECT_EQ(s.cooldowns, (std::array<float, 5>{}));
    EXPECT_EQ(s.streak, 0u);
    EXPECT_EQ(s.nemesis_kills + s.nemesis_deaths, 0u);
}

// Over loopback: each present human gets his own copy; a leaver nothing.
class ModeStateDelivery : public test::ShotRig {};

TEST_F(ModeStateDelivery, EachViewerGetsHisOwnCopy)
{
    soldier("ann", 0);
    soldier("ben", 1);
    soldier("cid", 1);
    Match& m = play(gm::ts, eng::now());
    // Last killer and opponents are keyed by link id, not by the seat number that player() takes.
    player(0).last_killer = links[1];
    player(0).opponents[links[1]] = {2, 3};
    player(2).left = 1;
    const double now = eng::now();
    m.send_mode_state(now);
    // One list per soldier, so that a second copy to the same client would be noticed as well.
    std::vector<tln::proto::ModeState> got[3];
    for (size_t i = 0; i < 3; ++i)
        for (const auto& bytes : of(inbox(i), Msg::ModeState)) {
            tln::proto::ModeState s;
            ASSERT_TRUE(tln::proto::decode_mode_state(bytes, s));
            got[i].push_back(s);
        }
    ASSERT_EQ(got[0].size(), 1u);
    ASSERT_EQ(got[1].size(), 1u);
    EXPECT_TRUE(got[2].empty());
    ASSERT_EQ(got[0][0].roles.size(), 1u);
    EXPECT_EQ(uint32_t(got[0][0].roles[0].id), links[1]);
    EXPECT_EQ(got[0][0].roles[0].marks, 0x20);
    EXPECT_EQ(got[0][0].nemesis_kills, 2u);
    EXPECT_EQ(got[0][0].nemesis_deaths, 3u);
    // Ben's own last killer was not set, so he gets no entry and no counts; Ann's values must not
    // turn up in his copy.
    EXPECT_TRUE(got[1][0].roles.empty());
    EXPECT_EQ(got[1][0].nemesis_deaths, 0u);
}

} // namespace
} // namespace tlns

namespace tlns {
namespace {

// Rebirth: a human killed by an undead who owns the item comes back 1 s
// later where he fell, still human, one item poorer; without it he turns.
class ModeRebirth : public test::ShotRig {
protected:
    // Kills the same human twice, with one item in his account and then with none. The state left
    // by the first death is what the second one starts from, so the order of the two halves
    // matters.
    void rebirth(uint8_t mode)
    {
        soldier("zed", 0);
        soldier("hal", 1);
        Match& m = play(mode, eng::now());
        MatchPlayer& zombie = player(0);
        MatchPlayer& human = player(1);
        zombie.role = role_zombie;
        accounts[1].horror[0] = 1;
        const double now = eng::now();
        m.kill(zombie, human, knife_weapon(), 0x4, now);
        EXPECT_EQ(human.role, role_none);
        EXPECT_EQ(human.team, 1);
        EXPECT_DOUBLE_EQ(human.respawn_at, now + 1);
        EXPECT_EQ(human.respawn_in_place, 1);
        EXPECT_EQ(human.choosing_class, 0);
        EXPECT_EQ(accounts[1].horror[0], 0);
        EXPECT_EQ(human.horror_used[0], 1);
        // A death undone by the item earns the undead no infection; the count goes to 1 only at
        // the second kill.
        EXPECT_EQ(zombie.infections, 0);
        EXPECT_EQ(of(inbox(0), Msg::HorrorItemUsed).size(), 1u);

        // Out of items: the next such death infects him.
        human.alive = 1;
        // He was set alive by hand because no tick runs between the kills, and the time given lies
        // past the respawn due at now + 1.
        m.kill(zombie, human, knife_weapon(), 0x4, now + 5);
        EXPECT_EQ(human.role, role_zombie);
        EXPECT_EQ(human.team, 0);
        EXPECT_EQ(zombie.infections, 1);
    }
};

TEST_F(ModeRebirth, HorrorMode)
{
    rebirth(game_mode::hor);
}

TEST_F(ModeRebirth, HorrorMode2)
{
    rebirth(game_mode::hr2);
}

} // namespace
} // namespace tlns
