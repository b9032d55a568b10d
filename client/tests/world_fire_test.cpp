// The local soldier's shots over catalogue weapons: the pellets through a
// 30 cm wall and past team mates, a miss, the knife, the pellet count, and
// the claims handed to this program's server, which answers each accepted
// one with Damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/rules/weapons.h"
#include "server/tests/shot_rig.h"

using playtest::Rig;

namespace {

// Mode 0 has sides, so a team mate is not claimed; in mode 2 a soldier with the shooter's own team
// number is an ordinary target.
constexpr uint8_t single_battle = 2, team_battle = 0;
// The number also appears in the text of last_shot_report, which one test compares as "on 9".
constexpr uint32_t bot_id = 9;

// A floor and, when asked, a wall 30 cm thick across z = -100 .. -130.
std::shared_ptr<eng::CollisionTree> floor_with_wall(bool wall)
{
    // The floor is a square at y = 0, and its two triangles are wound so that their normals point
    // up.
    std::vector<eng::Vec3> v = {{-5000, 0, -5000}, {5000, 0, -5000}, {5000, 0, 5000}, {-5000, 0, 5000}};
    std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2};
    if (wall) {
        // The wall's corners go in after the floor's four, so its indices count from b = 4. Adding
        // corners before this point keeps them right.
        const uint32_t b = uint32_t(v.size());
        v.insert(v.end(), {{-1000, 0, -100}, {1000, 0, -100}, {1000, 1000, -100}, {-1000, 1000, -100},
                           {-1000, 0, -130}, {1000, 0, -130}, {1000, 1000, -130}, {-1000, 1000, -130}});
        // The near face looks at the shooter (+z), the far one away (-z).
        i.insert(i.end(), {b, b + 1, b + 2, b, b + 2, b + 3, b + 4, b + 6, b + 5, b + 4, b + 7, b + 6});
    }
    auto tree = std::make_shared<eng::CollisionTree>();
    tree->build(v, i, {});
    return tree;
}

// Hands out the catalogue's own entry; a test that needs another pellet count copies it first.
const tln::WeaponInfo& catalogue(const char* code)
{
    const tln::WeaponInfo* w = tln::weapon_by_code(code);
    EXPECT_NE(w, nullptr) << code;
    return *w;
}

// The local soldier at the origin facing -z with the weapon drawn; a still
// bot stands 250 cm ahead.
struct ShotScene {
    Rig r;
    explicit ShotScene(const tln::WeaponInfo& weapon, bool wall, uint8_t mode = single_battle,
                       uint8_t bot_team = 1)
    {
        r.w.collision = floor_with_wall(wall);
        r.w.settings.mode = mode;
        r.w.team = 0;
        r.place({0, 50, 0});
        r.w.yaw = 180;
        r.w.pitch = 0;
        r.w.loadout[0] = weapon.id;
        r.w.magazine[0] = weapon.magazine;
        r.w.reserve[0] = weapon.reserve;
        r.w.select_weapon(0);
        r.w.weapon_state[0] = 0;
        tln::GameWorld::Soldier bot;
        bot.id = bot_id;
        bot.team = bot_team;
        bot.alive = true;
        // The position is the point he stands on. His boxes reach toward the shooter from there,
        // which is why hits are expected around z = -230.
        bot.position = {0, 0, -250};
        bot.flags = tln::proto::soldier_alive | tln::proto::soldier_on_ground;
        r.w.soldiers[bot_id] = bot;
        // Comes last, so that the frame sees the position, yaw and weapon set above; the pellets
        // start from the camera it leaves.
        r.frame(1.0f / 60); // the camera at the eye
    }
    tln::proto::Shoot shoot(const tln::WeaponInfo& weapon)
    {
        // Goes straight to the pellets without fire(), so a test can pass a changed copy of a
        // weapon that is not the one in the loadout.
        return r.w.cast_pellets(weapon, r.app.frame_time);
    }
};

TEST(Fire, ClaimsThroughTheWallByTheClassDepthAndNeverOnTeamMates)
{
    // The depth decides the wall rows: 40 is more than the 30 cm between the two faces, 0 is not.
    // The open shotgun row shows that the distance is not what stops it, and the last row that
    // equal team numbers matter only in a team mode.
    struct Case {
        const char* what;
        const char* weapon;
        bool wall;
        uint8_t mode;
        uint8_t bot_team;
        bool claimed;
    } const cases[] = {
        {"rifle, depth 40, through 30 cm", "m4a1", true, single_battle, 1, true},
        {"shotgun, depth 0, through 30 cm", "m870", true, single_battle, 1, false},
        {"shotgun in the open", "m870", false, single_battle, 1, true},
        {"rifle on a team mate", "m4a1", false, team_battle, 0, false},
        {"rifle on the other side", "m4a1", false, team_battle, 1, true},
        {"rifle on side 0 of a free-for-all", "m4a1", false, single_battle, 0, true},
    };
    for (const Case& c : cases) {
        const tln::WeaponInfo& weapon = catalogue(c.weapon);
        ShotScene s(weapon, c.wall, c.mode, c.bot_team);
        const tln::proto::Shoot shot = s.shoot(weapon);
        EXPECT_EQ(shot.weapon, int16_t(weapon.id)) << c.what;
        EXPECT_EQ(!shot.hits.empty(), c.claimed) << c.what;
        for (const tln::proto::ShotHit& h : shot.hits) {
            EXPECT_EQ(h.target, int32_t(bot_id)) << c.what;
            EXPECT_NEAR(h.point.z, -230, 25) << c.what; // on the front of his boxes
            if (c.wall) {
                // The claim carries the thickness passed through: 30 cm, with 4 allowed either way
                // because a spread pellet crosses at a slant.
                EXPECT_GE(h.wall, 26) << c.what;
                EXPECT_LE(h.wall, 34) << c.what;
            } else {
                EXPECT_EQ(h.wall, 0) << c.what;
            }
        }
        // Through the wall the first pellet ends on it; in the open on him.
        if (c.claimed) {
            // The end sent is the first thing met, not the last: a pellet that goes on through the
            // wall still ends at its near face, z = -100.
            EXPECT_NEAR(shot.end.z, c.wall ? -100.0f : shot.hits[0].point.z, 1.0f) << c.what;
        }
    }
}

TEST(Fire, AMissClaimsNothingAndEndsAtTheRangeOrTheMap)
{
    const tln::WeaponInfo& rifle = catalogue("m4a1");
    ShotScene open(rifle, false);
    open.r.w.soldiers.clear();
    const tln::proto::Shoot shot = open.shoot(rifle);
    EXPECT_TRUE(shot.hits.empty());
    // One percent of tolerance, because the spread turns the pellet a little and only the
    // horizontal distance is measured.
    EXPECT_NEAR(std::hypot(shot.end.x - shot.origin.x, shot.end.z - shot.origin.z), rifle.range,
                rifle.range * 0.01f);
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the report is free to vary.
    EXPECT_EQ(open.r.w.last_shot_report.rfind("nobody; the map ", 0), 0u) << open.r.w.last_shot_report;

    ShotScene walled(rifle, true);
    walled.r.w.soldiers.clear();
    const tln::proto::Shoot blocked = walled.shoot(rifle);
    EXPECT_TRUE(blocked.hits.empty());
    EXPECT_NEAR(blocked.end.z, -100.0f, 0.5f);
    // The direction sent is the unit aim.
    EXPECT_NEAR(std::hypot(blocked.direction.x, blocked.direction.y, blocked.direction.z), 1.0f, 1e-4f);
    EXPECT_LT(blocked.direction.z, -0.99f);
}

TEST(Fire, PelletsCountTheirSpreadATracerEachUpToFourAndZeroMeansOne)
{
    tln::WeaponInfo shotgun = catalogue("m870");
    // The limit of four tracers would not show with a shotgun of four pellets or fewer.
    ASSERT_GT(shotgun.pellets, 4);
    struct Case {
        uint8_t pellets;
        size_t offsets, tracers;
    } const cases[] = {{shotgun.pellets, shotgun.pellets, 4}, {0, 1, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        ShotScene s(shotgun, false);
        tln::WeaponInfo w = shotgun;
        // The copy keeps its id and changes the count alone. Zero must still cast one pellet, so
        // an entry without a count can shoot.
        w.pellets = c.pellets;
        s.shoot(w);
        EXPECT_EQ(s.r.w.pellet_offsets.size(), c.offsets) << int(c.pellets);
        EXPECT_EQ(s.r.w.tracers.size(), c.tracers) << int(c.pellets);
        // The crosshair's spread is the outer limit for the pellets' distance from the aim, so
        // what the player sees on screen covers where they go.
        for (const auto& [from_view, from_aim] : s.r.w.pellet_offsets)
            EXPECT_LE(from_aim, s.r.w.crosshair_spread(1.0f) + 1e-3f);
        for (const tln::GameWorld::Tracer& t : s.r.w.tracers) {
            EXPECT_EQ(t.from_own_muzzle, 1);
            EXPECT_EQ(t.shooter, 0u);
        }
    }
}

TEST(Fire, AKnifeStrokeCostsNoRoundLeavesNoTracerAndTakesTurnsOfItsMotions)
{
    const tln::WeaponInfo& knife = catalogue("m9");
    ASSERT_EQ(knife.weapon_class, tln::class_melee);
    ShotScene s(knife, false);
    // A number above zero, so that a round taken by mistake would show as 4.
    s.r.w.magazine[0] = 5;
    std::vector<std::string> motions;
    for (int i = 0; i < 3; ++i) {
        s.r.w.fire();
        motions.push_back(s.r.w.fp_motion);
    }
    EXPECT_EQ(s.r.w.magazine[0], 5);
    EXPECT_TRUE(s.r.w.tracers.empty());
    EXPECT_EQ(s.r.w.shots_fired, 3u);
    // No carried model in this world: the plain names in turn.
    EXPECT_EQ(motions, (std::vector<std::string>{"shoot", "shoot_01", "shoot"}));
    // Within the knife's reach he is claimed.
    s.r.w.soldiers[bot_id].position = {0, 0, -60};
    const tln::proto::Shoot stroke = s.shoot(knife);
    ASSERT_EQ(stroke.hits.size(), 1u);
}

TEST(Fire, AGunShotTakesARoundAddsRecoilAndOnlyThenTheFlashPicture)
{
    const tln::WeaponInfo& rifle = catalogue("m4a1");
    ShotScene s(rifle, false);
    // Taken after the scene is set up, when the magazine is full.
    const int32_t before = s.r.w.magazine[0];
    s.r.w.fire();
    EXPECT_EQ(s.r.w.magazine[0], before - 1);
    EXPECT_GT(s.r.w.weapon_state[5], 0.0f);
    EXPECT_EQ(s.r.w.last_shot_at, s.r.app.frame_time);
    EXPECT_LT(s.r.w.flash_index, 3u);
    EXPECT_EQ(s.r.w.fp_motion, "shoot");
    EXPECT_EQ(s.r.w.last_shot_report.rfind("on 9 (zone ", 0), 0u) << s.r.w.last_shot_report;
}

// The claims go to this program's server, which answers each accepted hit
// with Damage.
class FireClaims : public tlns::test::ShotRig {
protected:
    // Keeps the Damage messages from what client i received. The empty check comes first because
    // the type is read from the first byte, and a message that fails to decode is left out.
    std::vector<tln::proto::Damage> damages(size_t i)
    {
        std::vector<tln::proto::Damage> out;
        for (const eng::net::Bytes& b : inbox(i)) {
            tln::proto::Damage d;
            if (!b.empty() && b[0] == uint8_t(tln::proto::Msg::Damage) && tln::proto::decode_damage(b, d))
                out.push_back(d);
        }
        return out;
    }
};

TEST_F(FireClaims, TheServerAnswersEachClaimWithDamage)
{
    const uint32_t shooter = soldier("shooter", 0);
    const uint32_t target = soldier("target", 1);
    struct Case {
        const char* weapon;
        bool wall;
        bool damaged;
    } const cases[] = {{"m4a1", true, true}, {"m4a1", false, true}, {"m870", true, false}};
    double now = 50.0;
    for (const Case& c : cases) {
        const tln::WeaponInfo& weapon = catalogue(c.weapon);
        tlns::Match& m = play(single_battle, now);
        // The server holds its own positions and loadout, so they are set to match the client's
        // scene: 250 cm apart, with the same weapon in the first slot.
        m.players.at(shooter).position = {0, 0, 0};
        m.players.at(shooter).loadout.weapons[0] = weapon.id;
        m.players.at(target).position = {0, 0, -250};

        ShotScene s(weapon, c.wall);
        // The scene's bot has the id 9, which this server does not use for the target. He is
        // replaced by one with the server's id, since the claim names its victim by id.
        s.r.w.soldiers.clear();
        tln::GameWorld::Soldier bot;
        bot.id = target;
        bot.team = 1;
        bot.alive = true;
        bot.position = {0, 0, -250};
        bot.flags = tln::proto::soldier_alive | tln::proto::soldier_on_ground;
        s.r.w.soldiers[target] = bot;
        const tln::proto::Shoot shot = s.shoot(weapon);
        EXPECT_EQ(!shot.hits.empty(), c.damaged) << c.weapon;

        send(0, tln::proto::encode_shoot(shot), now);
        const std::vector<tln::proto::Damage> got = damages(1);
        if (c.damaged) {
            // Exactly one for each claimed row, so the table relies on the inbox holding nothing
            // left over from the row before.
            ASSERT_EQ(got.size(), 1u) << c.weapon;
            EXPECT_EQ(got[0].attacker, int32_t(shooter));
            EXPECT_EQ(got[0].victim, int32_t(target));
            EXPECT_GT(got[0].amount, 0);
            // Health starts at 100 and stops at zero, so a hit of 130 would leave 0 and not -30.
            EXPECT_EQ(m.players.at(target).health, std::max(0, 100 - int(got[0].amount)));
        } else {
            EXPECT_TRUE(got.empty()) << c.weapon;
            EXPECT_EQ(m.players.at(target).health, 100);
        }
        // Ends the match so that the next row starts a new one with full health; m must not be
        // used after this.
        room->match.reset();
        now += 10;
    }
}

} // namespace
