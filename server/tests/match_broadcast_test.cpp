#include <gtest/gtest.h>

#include <cstdint>

#include "server/match_broadcast.h"

namespace tlns {
namespace {

using namespace tln::proto;

TEST(MatchSnapshotRows, FlagsDropTheClientsAliveAndHiddenBitsAndShowTheServersAlive)
{
    struct Case {
        uint16_t input;
        bool alive;
        uint16_t shown;
    };
    const Case cases[] = {
        {0, true, soldier_alive},
        {0, false, 0},
        {soldier_alive, false, 0}, // a dead client cannot claim to live
        {soldier_hidden | soldier_crouched, true, soldier_crouched | soldier_alive},
        {0xFFFF, false, 0xFF7E},
        {soldier_on_ladder | soldier_scoped, true, soldier_on_ladder | soldier_scoped | 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapshot_flags(c.input, c.alive), c.shown) << std::hex << c.input;
}

TEST(MatchSnapshotRows, HealthIsHeldToTheRow)
{
    EXPECT_EQ(snapshot_health(-40), 0);
    EXPECT_EQ(snapshot_health(0), 0);
    EXPECT_EQ(snapshot_health(87), 87);
    EXPECT_EQ(snapshot_health(70000), 65535);
}

TEST(MatchSnapshotRows, AnEnemyShowsOnlyAliveOrDeadAndNothingMoreWhenUnseen)
{
    SoldierState real;
    real.id = 7;
    real.position = {100, 20, -300};
    real.velocity = {5, 0, 5};
    real.yaw = 45;
    real.pitch = -10;
    real.state = soldier_alive | soldier_crouched;
    real.health = 37;
    real.weapon = 12;

    struct Case {
        bool alive, seen;
        uint16_t health;
        bool hidden;
    };
    const Case cases[] = {
        {true, true, 100, false},
        {false, true, 0, false},
        {true, false, 100, true},
        {false, false, 0, true},
    };
    for (const Case& c : cases) {
        SoldierState row = real;
        mask_enemy_row(row, c.alive, c.seen);
        EXPECT_EQ(row.id, 7);
        EXPECT_EQ(row.health, c.health);
        if (c.hidden) {
            EXPECT_EQ(row.state, soldier_hidden | (c.alive ? soldier_alive : 0));
            EXPECT_EQ(row.position, eng::Vec3{});
            EXPECT_EQ(row.velocity, eng::Vec3{});
            EXPECT_EQ(row.yaw, 0);
            EXPECT_EQ(row.pitch, 0);
            EXPECT_EQ(row.weapon, -1);
        } else {
            EXPECT_EQ(row.state, real.state);
            EXPECT_EQ(row.position, real.position);
            EXPECT_EQ(row.weapon, 12);
        }
    }
}

} // namespace
} // namespace tlns
