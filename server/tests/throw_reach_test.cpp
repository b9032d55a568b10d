// Throws over loopback in a Team Deathmatch on the test arena: a soldier's
// Throw and the Shoot of its blast reach the running server as datagrams,
// and only a grenade that left his hand and flew where the walls let it
// hurts anyone.
//
// The arena (arena_fixture.h): a solid wall at x -10..10, z -300..300, 300 cm
// high, on a 20 m floor.
#include <gtest/gtest.h>

#include <string>

#include "game/proto/match.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

using tln::proto::Msg;

class Throws : public test::SeatedRig {
protected:
    void SetUp() override
    {
        SeatedRig::SetUp();
        ASSERT_FALSE(test::shared_arena_folder().empty());
        ASSERT_TRUE(server.maps.set_folder(test::shared_arena_folder()));
        ASSERT_TRUE(server.maps.get_blocking("arena"));
        soldier("Thrower");
        soldier("Target");
        soldier("Bystander");
        peer(0).account->loadout = tln::Loadout::unpack(tln::default_loadout()); // an M67 in it
        tln::proto::RoomSettings settings;
        settings.mode = 1; // Team Deathmatch
        settings.map = "arena";
        settings.max_players = 8;
        settings.time_limit = 10;
        room = start_match(settings, 3);
        ASSERT_NE(room, nullptr);
        for (size_t i = 0; i < 3; ++i)
            player(i).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
        ASSERT_TRUE(rig.run_until([&] {
            return room->match && room->match->state == Match::State::playing &&
                   mp(0).alive && mp(1).alive && mp(2).alive;
        }));
        grenade = tln::weapon_by_code("m67");
        ASSERT_NE(grenade, nullptr);
        ASSERT_TRUE(std::find(mp(0).loadout.weapons.begin(), mp(0).loadout.weapons.end(),
                              grenade->id) != mp(0).loadout.weapons.end());
    }
    void TearDown() override
    {
        if (room) room->match.reset();
        SeatedRig::TearDown();
    }
    MatchPlayer& mp(size_t i) { return room->match->players.at(links[i]); }

    // Puts soldier i where his Inputs say he stands, whole and unprotected.
    void stand(size_t i, eng::Vec3 at)
    {
        MatchPlayer& p = mp(i);
        p.position = at;
        p.prev_input_at = 0;
        p.health = 1000;
        p.spawn_protected_until = 0;
        p.spawned_at = rig.t - 10;
        p.input_flags = tln::proto::soldier_on_ground;
        tln::proto::Input input;
        input.position = at;
        input.state = tln::proto::soldier_on_ground;
        player(i).send(tln::proto::encode_input(input), rig.t);
    }
    // Soldier 0 throws, and 0.5 s later reports its blast at `blast`.
    void throw_and_blast(eng::Vec3 origin, eng::Vec3 velocity, eng::Vec3 blast)
    {
        peer(0).throw_budget = {};
        tln::proto::Throw thrown;
        thrown.weapon = int16_t(grenade->id);
        thrown.start = origin;
        thrown.velocity = velocity;
        player(0).send(tln::proto::encode_throw(thrown), rig.t);
        pass(0.5);
        tln::proto::Shoot shoot;
        shoot.weapon = int16_t(grenade->id);
        shoot.origin = origin;
        shoot.end = blast;
        player(0).send(tln::proto::encode_shoot(shoot), rig.t);
        pass(0.2);
    }

    Room* room = nullptr;
    const tln::WeaponInfo* grenade = nullptr;
};

TEST_F(Throws, OnlyAGrenadeFromTheHandThatNoWallStopsHurts)
{
    struct Case {
        const char* what;
        eng::Vec3 thrower, target, origin, velocity, blast;
        bool shown; // the others see the throw
        bool hurts;
    };
    const Case cases[] = {
        {"an ordinary throw from the hand in the open", {-500, 0, -500}, {0, 0, -500},
         {-490, 150, -500}, {900, 200, 0}, {-30, 0, -500}, true, true},
        {"started beside a far enemy", {-900, 0, -900}, {900, 0, 900}, {880, 100, 880},
         {0, 0, 0}, {900, 0, 900}, false, false},
        {"started just past the tolerance", {-500, 0, -500}, {-500, 0, -200},
         {-500, 164 + throw_origin_tolerance + 5, -500}, {0, -100, 200}, {-500, 0, -250}, false,
         false},
        {"started within the tolerance", {-500, 0, -500}, {-500, 0, -200},
         {-500, 164 + throw_origin_tolerance - 5, -500}, {0, -100, 200}, {-500, 0, -250}, true,
         true},
        {"started in the hand on the far side of the wall beside him", {-40, 0, 0},
         {150, 0, 0}, {40, 150, 0}, {300, 0, 0}, {120, 0, 0}, false, false},
        {"thrown straight into the wall, its blast behind it", {-100, 0, 0}, {100, 0, 0},
         {-90, 150, 0}, {800, 0, 0}, {60, 0, 0}, true, false},
        {"lobbed over the wall", {-200, 0, 0}, {450, 0, 0}, {-190, 150, 0}, {400, 1500, 0},
         {430, 0, 0}, true, true},
    };
    for (const Case& c : cases) {
        stand(0, c.thrower);
        stand(1, c.target);
        stand(2, {900, 0, -900});
        pass(0.1);
        const size_t seen = player(2).received.size();
        throw_and_blast(c.origin, c.velocity, c.blast);
        EXPECT_EQ(mp(1).health < 1000, c.hurts) << c.what;
        EXPECT_EQ(count(player(2), Msg::GrenadeFx, seen) != 0, c.shown) << c.what;
    }
}

TEST_F(Throws, TheHandIsWhereTheMovementCheckLastPlacedHim)
{
    stand(0, {-500, 0, -500});
    stand(1, {0, 0, -500});
    stand(2, {900, 0, -900});
    pass(0.1);
    // An Input too fast to be true is not taken: he still stands at -500.
    tln::proto::Input leap;
    leap.position = {-30, 0, -450};
    leap.velocity = {5000, 0, 0};
    leap.state = tln::proto::soldier_on_ground;
    player(0).send(tln::proto::encode_input(leap), rig.t);
    pass(0.1);
    ASSERT_EQ(mp(0).position, (eng::Vec3{-500, 0, -500}));
    const size_t seen = player(2).received.size();
    throw_and_blast({-30, 150, -450}, {0, 0, 0}, {-10, 0, -500});
    EXPECT_EQ(mp(1).health, 1000);
    EXPECT_EQ(count(player(2), Msg::GrenadeFx, seen), 0u);
}

} // namespace
} // namespace tlns
