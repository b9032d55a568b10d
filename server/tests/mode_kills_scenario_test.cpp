// Scripted players over loopback play the kill rules of the modes through the
// server's own tick: real shots, the Kill, Score, ModeEvent and ModeState
// their clients receive, respawns as the modes want them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/proto/match.h"
#include "game/proto/round_score.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/match/spawns.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

namespace gm = game_mode;
using Msg = tln::proto::Msg;

class ModeKills : public test::SeatedRig {
protected:
    // `count` soldiers in a room of `mode`, red and blue in turn by seat.
    void play(uint8_t mode, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            soldier("soldier" + std::to_string(i));
        tln::proto::RoomSettings settings;
        settings.mode = mode;
        settings.goal = 250;
        settings.time_limit = 10;
        settings.max_players = 16;
        room = start_match(settings, count);
        ASSERT_NE(room, nullptr);
        match = room->match.get();
        for (size_t i = 0; i < count; ++i)
            player(i).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
        ASSERT_TRUE(rig.run_until([&] { return match->state == Match::State::playing; }));
        rig.step_seconds = 0.02;
    }
    MatchPlayer& nth(size_t i) { return match->players.at(links[i]); }

    // One shot of soldier i at soldier j's head with the weapon.
    void shoot(size_t i, size_t j, uint16_t weapon)
    {
        tln::proto::Shoot shot;
        shot.step = ++step_;
        shot.weapon = int16_t(weapon);
        const eng::Vec3 from = nth(i).position;
        const eng::Vec3 at = nth(j).position;
        shot.origin = {from.x, from.y + 160, from.z};
        shot.direction = {0, 0, 1};
        shot.end = {from.x, from.y + 160, from.z + 100};
        shot.hits.push_back({int32_t(links[j]), 1, {at.x, at.y + 170, at.z}, 0});
        player(i).send(tln::proto::encode_shoot(shot), rig.t);
    }
    // Soldier i fires at j until j is dead, once j's spawn protection is over.
    bool kill_by(size_t i, size_t j, uint16_t weapon)
    {
        const uint16_t deaths = nth(j).deaths;
        return rig.run_until(
            [&] {
                if (nth(j).alive && rig.t > nth(j).spawn_protected_until + 0.1 &&
                    rig.t - nth(j).spawned_at > 2.1)
                    shoot(i, j, weapon);
                return nth(j).deaths > deaths;
            },
            15.0);
    }
    template <class T, class Decode>
    static std::vector<T> all(const test::TestPlayer& p, Msg id, Decode decode, size_t from = 0)
    {
        std::vector<T> out;
        for (size_t i = from; i < p.received.size(); ++i) {
            if (p.received[i].empty() || p.received[i][0] != uint8_t(id)) continue;
            T value;
            EXPECT_TRUE(decode(p.received[i], value));
            out.push_back(value);
        }
        return out;
    }
    static std::vector<tln::proto::ModeEvent> events(const test::TestPlayer& p, uint8_t kind,
                                                     size_t from = 0)
    {
        std::vector<tln::proto::ModeEvent> out;
        for (const auto& e : all<tln::proto::ModeEvent>(p, Msg::ModeEvent,
                                                        tln::proto::decode_mode_event, from))
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    static std::vector<tln::proto::ModeState> states(const test::TestPlayer& p, size_t from = 0)
    {
        return all<tln::proto::ModeState>(p, Msg::ModeState, tln::proto::decode_mode_state, from);
    }

    Room* room = nullptr;
    Match* match = nullptr;
    int32_t step_ = 0;
};

// Ann kills Ben three times with head shots: each kill scores for red,
// leaves a tag she picks up where she stands, and Ben's own state marks her
// as his last killer with the count of his deaths by her. Ben comes back
// raging and takes his revenge: p + 3 for blue.
TEST_F(ModeKills, TeamSlayerTagsRageAndHeadToHead)
{
    play(gm::ts, 2);
    ASSERT_EQ(nth(0).team, 0);
    ASSERT_EQ(nth(1).team, 1);
    const uint16_t rifle = tln::weapon_by_code("m4a1")->id;
    nth(0).loadout.weapons[0] = rifle;

    const size_t from[2] = {player(0).received.size(), player(1).received.size()};
    ASSERT_TRUE(kill_by(0, 1, rifle));
    pass(0.3);
    EXPECT_EQ(match->red_score, 3); // 2 + 1 for the head
    const auto scores = all<tln::proto::Score>(player(1), Msg::Score, tln::proto::decode_score,
                                               from[1]);
    ASSERT_FALSE(scores.empty());
    EXPECT_EQ(scores.back().red_rounds, 3);
    // The tag lay at Ben's feet, where Ann stands too: she collects it.
    const auto tags = events(player(1), 21, from[1]);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(uint32_t(tags[0].player), links[0]);
    EXPECT_EQ(tags[0].side, 0);
    const auto ben_states = states(player(1), from[1]);
    ASSERT_FALSE(ben_states.empty());
    bool marked = false;
    for (const auto& s : ben_states)
        for (const auto& r : s.roles)
            marked |= uint32_t(r.id) == links[0] && (r.marks & 0x20);
    EXPECT_TRUE(marked);
    EXPECT_EQ(ben_states.back().nemesis_deaths, 1u);
    EXPECT_EQ(ben_states.back().nemesis_kills, 0u);
    EXPECT_EQ(ben_states.back().streak, 1u);

    for (int death = 2; death <= 3; ++death) {
        ASSERT_TRUE(rig.run_until([&] { return nth(1).alive != 0; }, 10.0));
        ASSERT_TRUE(kill_by(0, 1, rifle)) << death;
    }
    const size_t before_rage = player(0).received.size();
    ASSERT_TRUE(rig.run_until([&] { return nth(1).alive != 0; }, 10.0));
    pass(0.1);
    EXPECT_GT(nth(1).rage_until, rig.t);
    const auto rage = events(player(0), 20, before_rage);
    ASSERT_EQ(rage.size(), 1u);
    EXPECT_EQ(uint32_t(rage[0].player), links[1]);

    nth(1).loadout.weapons[0] = rifle;
    const uint16_t blue_before = match->blue_score;
    ASSERT_TRUE(kill_by(1, 0, rifle));
    // 2 + 1 for the head, + 1 for revenge, + 2 for rage.
    EXPECT_EQ(match->blue_score, blue_before + 6);
    EXPECT_EQ(nth(1).opponents[links[0]].kills, 1);
    EXPECT_EQ(nth(1).opponents[links[0]].deaths, 3);
    EXPECT_EQ(nth(1).death_streak, 0);
    pass(0.3);
    const auto ann_states = states(player(0), before_rage);
    ASSERT_FALSE(ann_states.empty());
    EXPECT_EQ(ann_states.back().nemesis_kills, 3u);
    EXPECT_EQ(ann_states.back().nemesis_deaths, 1u);
    const auto last = all<tln::proto::Score>(player(0), Msg::Score, tln::proto::decode_score);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().red_rounds, 9);
    EXPECT_EQ(last.back().blue_rounds, 6);
}

// Horror Mode: 20 s in the host turns; his claws take a human down 50 at a
// time; the human is infected, comes back 2 s later where he fell, as an
// undead on the red side, and everybody's mode state shows it.
TEST_F(ModeKills, HorrorModeInfectionByTheHostsClaws)
{
    play(gm::hor, 4);
    const size_t start = player(0).received.size();
    pass(20.3);
    // Before the hosts turn, the countdown falls from 20 to 0, once a second.
    std::vector<float> countdown;
    for (const auto& s : states(player(0), start))
        if (!s.flag) countdown.push_back(s.timer);
    ASSERT_GE(countdown.size(), 18u);
    EXPECT_NEAR(countdown.front(), 20.0f, 1.1f);
    for (size_t i = 1; i < countdown.size(); ++i)
        EXPECT_NEAR(countdown[i - 1] - countdown[i], 1.0f, 0.05f) << i;
    EXPECT_LT(countdown.back(), 1.1f);
    size_t host = 4;
    for (size_t i = 0; i < 4; ++i)
        if (nth(i).role == role_host_zombie) host = i;
    ASSERT_LT(host, 4u);
    const size_t victim = host == 0 ? 1 : 0;
    const uint16_t knife = knife_weapon();
    ASSERT_NE(knife, tln::no_weapon);
    ASSERT_EQ(nth(host).loadout.weapons[2], knife);
    nth(victim).position = {40, 0, 0};
    const size_t from = player(victim).received.size();

    ASSERT_TRUE(kill_by(host, victim, knife));
    const auto damage = all<tln::proto::Damage>(player(victim), Msg::Damage,
                                                tln::proto::decode_damage, from);
    ASSERT_FALSE(damage.empty());
    for (const auto& d : damage)
        EXPECT_EQ(d.amount, 50);
    EXPECT_EQ(damage.size(), 5u); // 250 health
    const auto infected = events(player(victim), 12, from);
    ASSERT_EQ(infected.size(), 1u);
    EXPECT_EQ(uint32_t(infected[0].player), links[victim]);
    EXPECT_EQ(uint32_t(infected[0].value), links[host]);
    EXPECT_EQ(infected[0].position, (eng::Vec3{40, 0, 0}));
    EXPECT_EQ(nth(host).mode_counts[1], 1);

    const double died = rig.t;
    const size_t after = player(victim).received.size();
    ASSERT_TRUE(rig.run_until([&] { return nth(victim).alive != 0; }, 5.0));
    EXPECT_NEAR(rig.t - died, 2.0, 0.1);
    tln::proto::Spawn back;
    bool found = false;
    for (const auto& s : all<tln::proto::Spawn>(player(victim), Msg::Spawn,
                                                tln::proto::decode_spawn, after))
        if (uint32_t(s.id) == links[victim]) {
            back = s;
            found = true;
        }
    ASSERT_TRUE(found);
    EXPECT_EQ(back.team, 0);
    EXPECT_EQ(back.health, 200);
    EXPECT_EQ(back.placed, 1);
    EXPECT_EQ(back.position, (eng::Vec3{40, 0, 0}));
    pass(1.1);
    const auto seen = states(player(host == 2 ? 3 : 2), after);
    ASSERT_FALSE(seen.empty());
    std::map<int32_t, tln::proto::RoleState> roles;
    for (const auto& r : seen.back().roles)
        roles[r.id] = r;
    ASSERT_EQ(roles.count(int32_t(links[victim])), 1u);
    EXPECT_EQ(roles.at(int32_t(links[victim])).role, role_zombie);
    EXPECT_EQ(roles.at(int32_t(links[host])).role, role_host_zombie);
    EXPECT_EQ(seen.back().undead, 2);
    EXPECT_EQ(seen.back().humans, 2);
    EXPECT_EQ(match->state, Match::State::playing);
}

} // namespace
} // namespace tlns
