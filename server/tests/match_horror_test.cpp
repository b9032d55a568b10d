// The undead skills: the slot and direction rules as tables, then every
// skill on a match record in Horror Mode (on the arena's walls where a wall
// matters), read back from the match's recording; the cone search of the
// aimed skills; and one UseSkill over loopback through the message handler.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/modes/horror.h"
#include "server/modes/objectives.h"
#include "server/match/shots.h"
#include "server/match/spawns.h"
#include "server/tests/match_fixture.h"
#include "server/tests/mode_map_fixture.h"
#include "server/tests/shot_rig.h"

namespace tlns {
namespace {

namespace gm = game_mode;
namespace sk = horror_skill;
using tln::proto::Msg;
using test::MatchRig;

// Equal to the clock and the recording start that MatchRig sets, so skills used at t0 happen at
// the very start of the recording.
constexpr double t0 = 100.0;
// The height over the user's feet from which skills are aimed and thrown. Together with aim_height
// it gives the 74 cm that recur below: a target whose feet are 74 cm up has his aim point level
// with the eye.
constexpr float eye_height = 164; // the tuning's standing eye
constexpr float aim_height = 90;  // where the cone aims at a body

eng::Vec3 sub(eng::Vec3 a, eng::Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A tolerance of 0 demands exact equality, which the tests use where a position is merely copied.
// A NaN fails at any tolerance.
void expect_near(eng::Vec3 got, eng::Vec3 want, float tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// A Horror Mode match record: undead on red, humans on blue, everyone
// spawned long ago so no spawn shield stands in the way. Humans get plenty
// of health so that no skill here kills one by accident.
struct Horror {
    // Must stay declared before m: members are initialised in this order, and m is bound to the
    // match that the rig creates.
    MatchRig rig;
    Match& m;

    explicit Horror(uint8_t mode = gm::hor) : rig(mode), m(*rig.match) {}

    MatchPlayer& undead(uint32_t id, uint8_t horror_class, eng::Vec3 at)
    {
        // The tests hold the returned references while they add further soldiers, so the players
        // container must not move its elements when it grows. An id used twice would give the same
        // soldier again.
        MatchPlayer& p = rig.add(id, 0);
        p.role = role_zombie;
        p.horror_class = horror_class;
        // Overrides the 100 that add gives, so an undead here survives anything but his own bomb.
        p.health = p.max_health = 2000;
        p.position = at;
        p.spawned_at = t0 - 60;
        return p;
    }
    MatchPlayer& human(uint32_t id, eng::Vec3 at)
    {
        MatchPlayer& p = rig.add(id, 1);
        p.health = p.max_health = 5000;
        p.position = at;
        p.spawned_at = t0 - 60;
        return p;
    }
    MatchPlayer& bot(uint32_t id, eng::Vec3 at)
    {
        MatchPlayer& p = human(id, at);
        // The brain marks him as a bot. A bot also carries a position in his motion, which has to
        // start out equal to the one in the record.
        p.brain = std::make_shared<BotBrain>();
        p.motion.pos = at;
        return p;
    }
    // Call this before the skill is used. Without it the match has no walls, and the tests that
    // skip it rely on an open line between soldiers.
    void with_arena() { m.map = test::mode_map(test::world_script("destroy", test::two_spawns())); }

    std::vector<tln::proto::ModeEvent> events()
    {
        std::vector<tln::proto::ModeEvent> out;
        // Reading closes the recording first, so call this after the last skill of a test. Reading
        // several times in a row is fine, as the file is then complete.
        for (const auto& bytes : rig.recorded(Msg::ModeEvent)) {
            tln::proto::ModeEvent e;
            EXPECT_TRUE(tln::proto::decode_mode_event(bytes, e));
            // Other kinds of mode event may share the recording, for example from a death, and
            // would spoil the counts.
            if (e.kind == event_skill_used) out.push_back(e);
        }
        return out;
    }
    std::vector<tln::proto::Damage> damage()
    {
        std::vector<tln::proto::Damage> out;
        for (const auto& bytes : rig.recorded(Msg::Damage)) {
            tln::proto::Damage d;
            EXPECT_TRUE(tln::proto::decode_damage(bytes, d));
            out.push_back(d);
        }
        return out;
    }
};

// What a blast leaves on a human standing at `feet`, after his force's
// armour: the match's own rules for area damage.
int32_t blast_on(const MatchPlayer& victim, eng::Vec3 centre, float damage, float radius,
                 const eng::CollisionTree* world)
{
    // Measured to a point 90 cm over the feet, not to the feet. Pass the same world as the match
    // has, or null for a match without a map, or the two results can differ.
    const float amount = blast_amount(centre, {victim.position.x, victim.position.y + 90,
                                               victim.position.z},
                                      damage, radius, world);
    // A negative amount means the blast does not reach him, and must not go on into rounding and
    // armour.
    if (amount < 0) return 0;
    // The random source is fixed at 0, so the same blast gives the same number each time. His
    // health is not considered; the result may exceed it.
    return armoured_damage(int32_t(std::lround(amount)), cause_blast, victim.role, victim.force,
                           {}, [] { return 0.0f; });
}

// [SECTION] Rules without a match

TEST(SmokeWeapon, FirstThrowerOfSmokeInCatalogueOrder)
{
    auto weapon = [](uint16_t id, uint8_t grenade) {
        tln::WeaponInfo w{};
        w.id = id;
        w.grenade = grenade;
        return w;
    };
    // Id 9 has the kind next to smoke and must be passed over. Of the two real smokes, 7 stands
    // before 3, so the answer 7 shows that the place in the list counts and not the lower id.
    const std::vector<tln::WeaponInfo> two_smokes = {
        weapon(4, 0), weapon(9, tln::grenade_smoke + 1), weapon(7, tln::grenade_smoke),
        weapon(3, tln::grenade_smoke)};
    const std::vector<tln::WeaponInfo> none = {weapon(4, 0), weapon(9, tln::grenade_smoke + 1)};
    EXPECT_EQ(first_smoke_weapon(two_smokes), 7);
    EXPECT_EQ(first_smoke_weapon(none), tln::no_weapon);
    EXPECT_EQ(first_smoke_weapon({}), tln::no_weapon);

    // The built-in catalogue's smoke grenade, the same on every call.
    const uint16_t smoke = smoke_weapon();
    // Has to be an ASSERT, because the next line reads through the pointer that weapon_by_id
    // returns for this id.
    ASSERT_NE(smoke, tln::no_weapon);
    EXPECT_EQ(tln::weapon_by_id(smoke)->grenade, tln::grenade_smoke);
    EXPECT_EQ(smoke, test::weapon_id("m18"));
    EXPECT_EQ(smoke_weapon(), smoke);
}

TEST(SkillSlot, TheSlotOfEachClassRow)
{
    // The slot is the index into skill_ready_at, so a wrong one would start the cooldown of
    // another skill. The same skill can sit in different slots: black fog is slot 2 for class 1
    // and slot 1 for class 4. A skill the class lacks gives -1.
    const struct {
        uint8_t horror_class, skill;
        int slot;
    } cases[] = {
        {1, sk::super_speed, 0}, {1, sk::black_fog, 2},  {1, sk::self_bomb, 4},
        {2, sk::search, 3},      {3, sk::super_speed, 0}, {3, sk::search, 1},
        {3, sk::snatch, -1},     {3, sk::black_fog, -1},  {4, sk::drilling, 0},
        {4, sk::black_fog, 1},   {5, sk::crush, 0},       {5, sk::throw_blast, 1},
        {6, sk::super_jump, 0},  {6, sk::snatch, 1},      {6, sk::self_bomb, -1},
        {1, 0, -1},              {3, 0, -1},              {1, 10, -1},
        {0, sk::super_speed, -1}, // the empty row
        {7, sk::snatch, 1},       // above 6 reads the Hunter's row
        {255, sk::super_jump, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skill_slot(c.horror_class, c.skill), c.slot)
            << "class " << int(c.horror_class) << " skill " << int(c.skill);
}

TEST(SkillDirection, GivenOrTheView)
{
    // The cosine of 30 degrees, about 0.866: a view pitched up by 30 degrees rises 0.5 and keeps
    // this much along the ground.
    const float half = std::sqrt(0.75f);
    // Yaw 0 looks along +z, 90 along +x, 180 along -z and 270 along -x; positive pitch looks up.
    // The bound is on the squared length: 0.0009 squared is 8.1e-7 and falls back to the view,
    // 0.0011 squared is 1.21e-6 and counts as an aim. A NaN gives the zero vector and not the
    // view.
    const struct {
        const char* what;
        eng::Vec3 aim;
        float yaw, pitch;
        eng::Vec3 want;
    } cases[] = {
        {"no aim: the view, yaw 90", {0, 0, 0}, 90, 0, {1, 0, 0}},
        {"no aim: the view, yaw 180 pitch 30", {0, 0, 0}, 180, 30, {0, 0.5f, -half}},
        {"no aim: the view, yaw 0 pitch -90", {0, 0, 0}, 0, -90, {0, -1, 0}},
        {"a long aim is made unit", {0, 0, 5}, 90, 0, {0, 0, 1}},
        {"any length", {3, 4, 0}, 0, 0, {0.6f, 0.8f, 0}},
        {"squared length below 1e-6 reads the view", {0.0009f, 0, 0}, 270, 0, {-1, 0, 0}},
        {"just above the bound is an aim", {0.0011f, 0, 0}, 270, 0, {1, 0, 0}},
        {"no finite aim: no direction", {NAN, 0, 1}, 0, 0, {0, 0, 0}},
    };
    for (const auto& c : cases)
        expect_near(skill_direction(c.aim, c.yaw, c.pitch), c.want, 1e-5f, c.what);
}

// [SECTION] Cooldowns, refusals and the event

TEST(UseSkill, EachClassSkillStartsItsSlotsCooldownAndTellsEveryone)
{
    // Skills that need nobody else: the slot, the row's cooldown and the
    // time each sets (0: none).
    const struct {
        uint8_t horror_class, skill;
        size_t slot;
        double cooldown;
        // Points at the player field that the skill sets, so one loop can check different skills
        // through z.*until. Null marks a skill that sets no such time.
        double MatchPlayer::*until;
        double duration;
    } cases[] = {
        {1, sk::super_speed, 0, 20, &MatchPlayer::speed_until, 6},
        {2, sk::super_jump, 1, 15, &MatchPlayer::jump_until, 8},
        {1, sk::black_fog, 2, 25, nullptr, 0},
        {1, sk::search, 3, 30, &MatchPlayer::search_until, 6},
        {3, sk::super_speed, 0, 20, &MatchPlayer::speed_until, 6},
        {3, sk::search, 1, 30, &MatchPlayer::search_until, 6},
        {4, sk::drilling, 0, 10, nullptr, 0},
        {4, sk::black_fog, 1, 25, nullptr, 0},
        {5, sk::crush, 0, 12, nullptr, 0},
        {5, sk::throw_blast, 1, 10, nullptr, 0},
        {6, sk::super_jump, 0, 15, &MatchPlayer::jump_until, 8},
    };
    for (const auto& c : cases) {
        const std::string what = "class " + std::to_string(c.horror_class) + " skill " +
                                 std::to_string(c.skill);
        // A new match for each row, because the recording is closed at the end of the row and
        // cooldowns would carry over.
        Horror h;
        MatchPlayer& z = h.undead(7, c.horror_class, {10, 0, 20});
        // The host is undead too and has the same use of skills; undead() gives the plain zombie
        // role that most other tests run with.
        z.role = role_host_zombie;
        h.m.use_skill(z, c.skill, {0, 0, 1}, t0);
        // Checks all five slots, so a cooldown started in the wrong place fails as well as a
        // missing one.
        for (size_t s = 0; s < 5; ++s)
            EXPECT_EQ(z.skill_ready_at[s], s == c.slot ? t0 + c.cooldown : 0.0) << what;
        if (c.until) {
            EXPECT_EQ(z.*c.until, t0 + c.duration) << what;
        }

        // Cooling down: nothing, not even the event; the time stays.
        const double during = t0 + c.cooldown - 0.01;
        h.m.use_skill(z, c.skill, {0, 0, 1}, during);
        EXPECT_EQ(z.skill_ready_at[c.slot], t0 + c.cooldown) << what;
        if (c.until) {
            EXPECT_EQ(z.*c.until, t0 + c.duration) << what;
        }

        // Ready again: the time restarts from this use.
        const double again = t0 + c.cooldown;
        h.m.use_skill(z, c.skill, {0, 0, 1}, again);
        EXPECT_EQ(z.skill_ready_at[c.slot], again + c.cooldown) << what;
        if (c.until) {
            EXPECT_EQ(z.*c.until, again + c.duration) << what;
        }

        const auto events = h.events();
        // Three requests but two events: the one made during the cooldown tells nobody.
        ASSERT_EQ(events.size(), 2u) << what;
        for (const auto& e : events) {
            EXPECT_EQ(e.player, 7) << what;
            EXPECT_EQ(e.side, 0) << what;
            EXPECT_EQ(e.index, c.skill) << what;
            // The value names the soldier a skill hit. Nobody else is in this match, so it must be
            // 0 for the aimed skills too.
            EXPECT_EQ(e.value, 0) << what;
            // Throw's event is where it went off (its own test).
            if (c.skill != sk::throw_blast) expect_near(e.position, {10, 0, 20}, 0, what);
        }
    }
}

TEST(UseSkill, RefusalsChangeNothing)
{
    struct Case {
        const char* what;
        uint8_t role;
        uint8_t alive;
        uint8_t horror_class;
        uint8_t skill;
        double ready_at;
    };
    const Case cases[] = {
        {"a human", role_none, 1, 1, sk::super_speed, 0},
        {"a captain", role_captain, 1, 1, sk::super_speed, 0},
        {"one who escaped", role_escaped, 1, 1, sk::super_speed, 0},
        {"a dead zombie", role_zombie, 0, 1, sk::super_speed, 0},
        {"a skill his class lacks", role_zombie, 1, 3, sk::snatch, 0},
        {"another his class lacks", role_zombie, 1, 1, sk::crush, 0},
        {"skill 0", role_zombie, 1, 1, 0, 0},
        {"an unknown skill", role_zombie, 1, 1, 200, 0},
        {"cooling down", role_zombie, 1, 1, sk::super_speed, t0 + 0.001},
    };
    for (const Case& c : cases) {
        Horror h;
        MatchPlayer& z = h.undead(7, c.horror_class, {0, 0, 0});
        z.role = c.role;
        z.alive = c.alive;
        // All five slots get the same time, so the row need not know which slot its skill has, and
        // the check below sees a change in any of them.
        z.skill_ready_at = {c.ready_at, c.ready_at, c.ready_at, c.ready_at, c.ready_at};
        h.m.use_skill(z, c.skill, {0, 0, 1}, t0);
        // In six of the rows the skill is super speed, which would have set this to 106.
        EXPECT_EQ(z.speed_until, 0) << c.what;
        for (double at : z.skill_ready_at)
            EXPECT_EQ(at, c.ready_at) << c.what;
        // A refused skill must not cause the players' state to be sent out again either.
        EXPECT_EQ(h.m.objects_dirty, 0) << c.what;
        EXPECT_TRUE(h.events().empty()) << c.what;
    }
}

// [SECTION] Black Fog

TEST(UseSkill, BlackFogShowsTheSmokeAboveHim)
{
    Horror h;
    // He stands at height 10, and the smoke has to start 30 cm above his feet, at 40.
    MatchPlayer& z = h.undead(7, 1, {50, 10, -20});
    h.human(8, {500, 0, 0});
    h.m.use_skill(z, sk::black_fog, {}, t0);
    const auto fogs = h.rig.recorded(Msg::GrenadeFx);
    ASSERT_EQ(fogs.size(), 1u);
    tln::proto::GrenadeFx fx;
    ASSERT_TRUE(tln::proto::decode_grenade_fx(fogs[0], fx));
    EXPECT_EQ(fx.thrower, 7);
    // The message's weapon field is narrowed to the catalogue's id type before the two are
    // compared.
    EXPECT_EQ(uint16_t(fx.weapon), smoke_weapon());
    expect_near(fx.start, {50, 40, -20}, 0, "smoke start");
    expect_near(fx.velocity, {0, 0, 0}, 0, "smoke velocity");
    // With the burst flag set and no velocity, this describes a grenade going off on the spot and
    // not one in flight.
    EXPECT_EQ(fx.burst, 1);
    EXPECT_EQ(z.skill_ready_at[2], t0 + 25);
    EXPECT_EQ(h.events().size(), 1u);
}

// Over loopback: the handler takes the UseSkill bytes, and the smoke and
// the event reach the user himself as well as the others.
class SkillOverTheWire : public test::ShotRig {};

TEST_F(SkillOverTheWire, BlackFogReachesEveryoneTheUserIncluded)
{
    soldier("zed", 0);
    soldier("hana", 1);
    // This test runs on the real clock, so it compares no exact times, just counts and a ready
    // time that must still be 0.
    Match& m = play(gm::hor, eng::now());
    MatchPlayer& z = player(0);
    z.role = role_zombie;
    z.horror_class = 1;
    send(0, tln::proto::encode_use_skill({sk::black_fog, {0, 0, 1}}), eng::now());
    for (size_t i = 0; i < 2; ++i) {
        // Read once and kept: the messages are taken out of the inbox, so a second call for the
        // ModeEvent check would find them gone.
        const auto in = inbox(i);
        const auto fx = of(in, Msg::GrenadeFx);
        ASSERT_EQ(fx.size(), 1u) << i;
        tln::proto::GrenadeFx got;
        ASSERT_TRUE(tln::proto::decode_grenade_fx(fx[0], got));
        EXPECT_EQ(uint32_t(got.thrower), links[0]);
        EXPECT_EQ(got.burst, 1);
        ASSERT_EQ(of(in, Msg::ModeEvent).size(), 1u) << i;
    }
    // A dead sender's UseSkill stops at the handler.
    z.alive = 0;
    // Clears the cooldown left by the first use. Otherwise the fog would be refused for that
    // reason and the test would say nothing about the dead.
    z.skill_ready_at = {};
    send(0, tln::proto::encode_use_skill({sk::black_fog, {0, 0, 1}}), eng::now());
    EXPECT_TRUE(of(inbox(1), Msg::GrenadeFx).empty());
    // Not even the cooldown started, so the request did not reach the skill.
    EXPECT_EQ(m.players.at(links[0]).skill_ready_at[2], 0);
}

// [SECTION] Area skills

TEST(UseSkill, SelfBombOncePerRoundEventFirstThenTheBlastThenHimself)
{
    Horror h;
    MatchPlayer& z = h.undead(7, 1, {0, 0, 0});
    MatchPlayer& ally = h.undead(6, 2, {100, 0, 0});
    MatchPlayer& near = h.human(8, {300, 0, 0});
    // 590 cm away on the ground, just inside the radius of 600, while the next one at 700 is
    // outside it.
    MatchPlayer& edge = h.human(9, {0, 0, -590});
    MatchPlayer& far = h.human(10, {0, 0, 700});
    // Worked out before the skill is used. The centre lies 80 cm above the user's feet, and the
    // world is null because this match has no map.
    const int32_t near_hurt = blast_on(near, {0, 80, 0}, 150, 600, nullptr);
    const int32_t edge_hurt = blast_on(edge, {0, 80, 0}, 150, 600, nullptr);
    // Makes sure the health checks mean something: the damage falls with distance and is still
    // above 0 near the rim.
    ASSERT_GT(near_hurt, edge_hurt);
    ASSERT_GT(edge_hurt, 0);

    h.m.use_skill(z, sk::self_bomb, {}, t0);
    EXPECT_EQ(near.health, 5000 - near_hurt);
    EXPECT_EQ(edge.health, 5000 - edge_hurt);
    EXPECT_EQ(far.health, 5000);
    EXPECT_EQ(ally.health, 2000);
    EXPECT_EQ(z.alive, 0);
    EXPECT_EQ(z.self_bomb_used, 1);
    // A cooldown far longer than any round. It is not the sole guard against a second use:
    // self_bomb_used holds the limit when the slots are cleared, as the next test shows.
    EXPECT_EQ(z.skill_ready_at[4], t0 + 1e9);

    // The event, then the blast's two hits, then his own: one event only.
    std::vector<uint8_t> order;
    std::vector<tln::proto::Damage> hits;
    // Goes through the whole recording and not through events(), because the order between
    // messages of different kinds is what is tested.
    for (const tln::RecordingEntry& e : h.rig.recorded()) {
        if (e.message.empty()) continue;
        if (e.message[0] == uint8_t(Msg::ModeEvent)) {
            tln::proto::ModeEvent ev;
            ASSERT_TRUE(tln::proto::decode_mode_event(e.message, ev));
            if (ev.kind != event_skill_used) continue;
            EXPECT_EQ(ev.index, sk::self_bomb);
            EXPECT_EQ(ev.value, 0);
            expect_near(ev.position, {0, 0, 0}, 0, "event position");
            // Builds one letter per message, so that a wrong order shows at a glance in the
            // failure text.
            order.push_back('E');
        } else if (e.message[0] == uint8_t(Msg::Damage)) {
            tln::proto::Damage d;
            ASSERT_TRUE(tln::proto::decode_damage(e.message, d));
            hits.push_back(d);
            order.push_back('D');
        }
    }
    // Clients must learn of the skill before its damage. His own hit comes last; if he died first,
    // the blast would come from a dead soldier.
    EXPECT_EQ(std::string(order.begin(), order.end()), "EDDD");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].victim, 8);
    EXPECT_EQ(hits[1].victim, 9);
    EXPECT_EQ(hits[2].attacker, 7);
    EXPECT_EQ(hits[2].victim, 7);
    EXPECT_EQ(hits[2].zone, cause_blast);
    // At least his full health of 2000, dealt by himself to himself, so the death is an ordinary
    // recorded hit.
    EXPECT_GE(hits[2].amount, 2000);
}

TEST(UseSkill, SelfBombDoesNotComeBackWithARespawn)
{
    Horror h;
    MatchPlayer& z = h.undead(7, 1, {0, 0, 0});
    MatchPlayer& near = h.human(8, {200, 0, 0});
    h.m.use_skill(z, sk::self_bomb, {}, t0);
    ASSERT_EQ(z.alive, 0);
    const int32_t after_first = near.health;
    ASSERT_LT(after_first, 5000);

    h.m.spawn(z, t0 + 5);
    ASSERT_EQ(z.alive, 1);
    // The spawn sets his place and time itself. He is put back beside the human and his spawn made
    // old, so neither distance nor a spawn shield can explain why the second bomb does nothing.
    z.position = {0, 0, 0};
    z.spawned_at = t0 - 60;
    z.skill_ready_at = {}; // even with the slot ready, the round's one use is gone
    h.m.use_skill(z, sk::self_bomb, {}, t0 + 10);
    EXPECT_EQ(z.alive, 1);
    EXPECT_EQ(near.health, after_first);
    // The refused second use sends no event; the single one is from the first.
    EXPECT_EQ(h.events().size(), 1u);
}

TEST(UseSkill, CrushHurtsEnemiesAroundHimOnly)
{
    Horror h;
    MatchPlayer& z = h.undead(7, 5, {0, 0, 0});
    MatchPlayer& ally = h.undead(6, 1, {50, 0, 0});
    MatchPlayer& near = h.human(8, {0, 0, 200});
    MatchPlayer& far = h.human(9, {450, 0, 0});
    h.m.use_skill(z, sk::crush, {}, t0);
    // The centre is 40 cm over his feet and the radius 400, which puts the human at 200 inside and
    // the one at 450 outside.
    EXPECT_EQ(near.health, 5000 - blast_on(near, {0, 40, 0}, 60, 400, nullptr));
    // Guards the line above, which would also hold if both sides came to no damage at all.
    EXPECT_LT(near.health, 5000);
    EXPECT_EQ(far.health, 5000);
    EXPECT_EQ(ally.health, 2000);
    EXPECT_EQ(z.health, 2000);
    EXPECT_EQ(z.skill_ready_at[0], t0 + 12);
    const auto events = h.events();
    ASSERT_EQ(events.size(), 1u);
    expect_near(events[0].position, {0, 0, 0}, 0, "crush event");
}

// [SECTION] Aimed skills

TEST(UseSkill, DrillingHitsTheConeTargetOrIsSpentOnNobody)
{
    // A target 400 cm from the eye, that many degrees off +z, aim point level.
    auto off_axis = [](float degrees) {
        // Degrees to radians. At 24 degrees the target stands at about x 163, z 365, and his
        // raised feet make the angle purely horizontal.
        const float a = degrees * 0.017453292f;
        return eng::Vec3{400 * std::sin(a), eye_height - aim_height, 400 * std::cos(a)};
    };
    const struct {
        const char* what;
        eng::Vec3 from, target;
        bool aim_at_him; // else along +z
        bool arena;
        bool hit;
    } cases[] = {
        {"straight at him", {0, 0, 0}, {0, 0, 400}, true, false, true},
        {"24 degrees off", {0, 0, 0}, off_axis(24), false, false, true},
        {"26 degrees off", {0, 0, 0}, off_axis(26), false, false, false},
        {"past 600", {0, 0, 0}, {0, 0, 620}, true, false, false},
        {"in the open on the arena", {-200, 0, 0}, {-200, 0, 300}, true, true, true},
        {"behind the wall", {-200, 0, 0}, {200, 0, 0}, true, true, false},
    };
    for (const auto& c : cases) {
        Horror h;
        if (c.arena) h.with_arena();
        // From the user's eye to the target's aim point: for a target at z 400 this is 0, -74,
        // 400. Aiming at the feet would add an error that matters near the cone's edge.
        const eng::Vec3 aim =
            c.aim_at_him ? sub({c.target.x, c.target.y + aim_height, c.target.z},
                               {c.from.x, c.from.y + eye_height, c.from.z})
                         : eng::Vec3{0, 0, 1};
        MatchPlayer& z = h.undead(7, 4, c.from);
        MatchPlayer& t = h.human(8, c.target);
        h.m.use_skill(z, sk::drilling, aim, t0);
        // Holds for hits and misses alike: drilling is used up even when it finds nobody, unlike
        // snatch. The angles of 24 and 26 degrees enclose the cone's limit, and the target behind
        // the wall is in range, so the wall alone saves him.
        EXPECT_EQ(z.skill_ready_at[0], t0 + 10) << c.what;
        const auto events = h.events();
        ASSERT_EQ(events.size(), 1u) << c.what;
        if (c.hit) {
            const int32_t hurt = armoured_damage(80, cause_blast, role_none, t.force, {},
                                                 [] { return 0.0f; });
            EXPECT_EQ(t.health, 5000 - hurt) << c.what;
            // The event carries the victim's id and his place. On a miss it has 0 and the user's
            // own place.
            EXPECT_EQ(events[0].value, 8) << c.what;
            expect_near(events[0].position, c.target, 0, c.what);
        } else {
            EXPECT_EQ(t.health, 5000) << c.what;
            EXPECT_EQ(events[0].value, 0) << c.what;
            expect_near(events[0].position, c.from, 0, c.what);
        }
    }
}

TEST(UseSkill, ThrowExplodesAtTheWallOrAtTheFirstEnemyInItsLine)
{
    // On the arena, 300 cm short of the solid wall's face at x = -10, aimed
    // along +x at eye height. `stop_x`: where along x it goes off, within
    // `slack` (a soldier's box front lies up to 20 cm before his centre).
    struct Case {
        const char* what;
        std::vector<eng::Vec3> enemies;
        std::vector<eng::Vec3> allies;
        // The slack allows for the front of a soldier's box. For an enemy at -110 the front lies
        // between -130 and -110, hence -120 with 10 to either side. The wall's face is flat and
        // needs just a rounding margin.
        float stop_x, slack;
    };
    // The row with two enemies lists the farther one first, so he has the lower id; stopping at
    // the first one found would give about -70 and fail.
    const Case cases[] = {
        {"the wall", {}, {}, -10, 0.01f},
        {"an enemy 200 cm away in the line", {{-110, 0, 0}}, {}, -120, 10},
        {"the nearer of two enemies", {{-60, 0, 0}, {-160, 0, 0}}, {}, -170, 10},
        {"through an ally to the enemy", {{-110, 0, 0}}, {{-210, 0, 0}}, -120, 10},
        {"an enemy behind the wall is no stop", {{200, 0, 0}}, {}, -10, 0.01f},
        {"an enemy beside the line is no stop", {{-110, 0, 80}}, {}, -10, 0.01f},
    };
    for (const Case& c : cases) {
        Horror h;
        h.with_arena();
        MatchPlayer& z = h.undead(7, 5, {-310, 0, 0});
        // Starts well above the thrower's id 7, since an equal id would overwrite him in the
        // record.
        uint32_t id = 20;
        for (eng::Vec3 at : c.allies)
            h.undead(id++, 1, at);
        for (eng::Vec3 at : c.enemies)
            h.human(id++, at);
        h.m.use_skill(z, sk::throw_blast, {1, 0, 0}, t0);
        EXPECT_EQ(z.skill_ready_at[1], t0 + 10) << c.what;
        const auto events = h.events();
        ASSERT_EQ(events.size(), 1u) << c.what;
        // The place where it went off comes from the event and is fed into the expected damage, so
        // the two have to agree with each other.
        const eng::Vec3 at = events[0].position;
        EXPECT_NEAR(at.x, c.stop_x, c.slack) << c.what;
        EXPECT_NEAR(at.y, eye_height, 0.01f) << c.what;
        EXPECT_NEAR(at.z, 0, 0.01f) << c.what;
        // Every enemy takes what a blast there leaves him.
        for (const auto& [pid, p] : h.m.players) {
            if (p.team != 1) continue;
            // The map's walls are passed in, because the enemy at x 200 is within 300 cm of a
            // blast at the wall and the wall has its say in what he takes.
            EXPECT_EQ(p.health, 5000 - blast_on(p, at, 70, 300, &h.m.map->world))
                << c.what << " soldier " << pid;
        }
    }
    // In front of the wall, a human near the blast is hurt; behind it, past
    // the radius, one is not.
    {
        Horror h;
        h.with_arena();
        MatchPlayer& z = h.undead(7, 5, {-310, 0, 0});
        // About 255 cm from the blast at the wall, measured to his aim point, so inside the radius
        // of 300. He stands 200 cm beside the line, so he does not stop the throw himself.
        MatchPlayer& front = h.human(8, {-150, 0, 200});
        MatchPlayer& behind = h.human(9, {320, 0, 0});
        h.m.use_skill(z, sk::throw_blast, {1, 0, 0}, t0);
        EXPECT_LT(front.health, 5000);
        EXPECT_EQ(behind.health, 5000);
    }
    // Without a server map nothing stops it short of 2500 cm.
    {
        Horror h;
        MatchPlayer& z = h.undead(7, 5, {0, 0, 0});
        // Beyond the full reach, so he does not stop it, yet about 124 cm from where it ends and
        // therefore hurt.
        MatchPlayer& there = h.human(8, {0, 0, 2600});
        // The aim has length 3 on purpose: it must be made unit first, or the reach would grow to
        // 7500.
        h.m.use_skill(z, sk::throw_blast, {0, 0, 3}, t0);
        const auto events = h.events();
        ASSERT_EQ(events.size(), 1u);
        expect_near(events[0].position, {0, eye_height, 2500}, 0.01f, "far along the aim");
        EXPECT_EQ(there.health, 5000 - blast_on(there, events[0].position, 70, 300, nullptr));
        EXPECT_LT(there.health, 5000);
    }
}

TEST(UseSkill, SnatchPullsTheTargetInFrontOfTheHunter)
{
    // The target lands 150 cm from the Hunter, in the direction he came from along the ground and
    // at the Hunter's height. Straight above there is no such direction, and +z is taken. The
    // distance is fixed, so one at 60 is moved away.
    const struct {
        const char* what;
        eng::Vec3 target;
        eng::Vec3 place; // without a map
    } cases[] = {
        {"ahead along z", {0, 0, 800}, {0, 0, 150}},
        {"ahead along x", {1000, 0, 0}, {150, 0, 0}},
        {"straight above: along z", {0, 1200, 0}, {0, 0, 150}},
        {"close: pushed out to 150", {0, 0, 60}, {0, 0, 150}},
    };
    for (const auto& c : cases) {
        Horror h;
        MatchPlayer& z = h.undead(7, 6, {0, 0, 0});
        MatchPlayer& t = h.human(8, c.target);
        const eng::Vec3 aim = sub({c.target.x, c.target.y + aim_height, c.target.z},
                                  {0, eye_height, 0});
        h.m.use_skill(z, sk::snatch, aim, t0);
        expect_near(t.position, c.place, 1e-3f, c.what);
        EXPECT_EQ(z.skill_ready_at[1], t0 + 15) << c.what;
        const auto events = h.events();
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].value, 8) << c.what;
        // The event gives the place he was pulled to, not the one he was taken from.
        expect_near(events[0].position, c.place, 1e-3f, c.what);
    }
}

TEST(UseSkill, ASnatchedBotStandsOnTheGroundAtRest)
{
    Horror h;
    h.with_arena();
    // The Hunter on the 100 cm ledge looks down at a bot on the floor past
    // its edge; 150 cm in front of him is the air beyond the edge.
    MatchPlayer& z = h.undead(7, 6, {850, 100, -800});
    MatchPlayer& b = h.bot(8, {850, 0, -990});
    // A falling, moving bot, so that the check for rest below cannot pass by default.
    b.motion.vel = {30, -200, 5};
    // The eye is at 264 here, the ledge's 100 plus 164, so the aim points 174 down and 190 along
    // -z.
    const eng::Vec3 aim = sub({850, 90, -990}, {850, 100 + eye_height, -800});
    h.m.use_skill(z, sk::snatch, aim, t0);
    EXPECT_NEAR(b.position.x, 850, 1e-3f);
    // 150 cm from the Hunter along -z: -800 - 150 = -950.
    EXPECT_NEAR(b.position.z, -950, 1e-3f);
    EXPECT_NEAR(b.position.y, 0, 1.0f); // on the floor, not at the ledge's height
    // Both copies of his position have to move together, or the record and the bot's own motion
    // would disagree about where he stands.
    EXPECT_EQ(b.motion.pos, b.position);
    EXPECT_EQ(b.motion.vel, (eng::Vec3{0, 0, 0}));
    const auto events = h.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 8);
    EXPECT_EQ(events[0].position, b.position);
}

TEST(UseSkill, SnatchWithoutATargetCostsNothingAndSaysNothing)
{
    Horror h;
    MatchPlayer& z = h.undead(7, 6, {0, 0, 0});
    // One is close enough but behind the aim, the other is in line but too far, so each fails for
    // one reason.
    MatchPlayer& behind = h.human(8, {0, 0, -400});
    MatchPlayer& beyond = h.human(9, {0, 0, 1700});
    h.m.use_skill(z, sk::snatch, {0, 0, 1}, t0);
    // The slot stays ready, so the Hunter can try again at once. Drilling, in contrast, pays for a
    // miss.
    EXPECT_EQ(z.skill_ready_at[1], 0);
    EXPECT_EQ(behind.position, (eng::Vec3{0, 0, -400}));
    EXPECT_EQ(beyond.position, (eng::Vec3{0, 0, 1700}));
    EXPECT_TRUE(h.events().empty());
    EXPECT_EQ(h.m.objects_dirty, 0);
}

// [SECTION] The cone search

TEST(NearestEnemyInCone, RangeAngleWallsAndTies)
{
    struct Soldier {
        uint32_t id;
        uint8_t team;
        eng::Vec3 at;
        // The defaults describe a living soldier who is still in the match, so the rows name these
        // flags just for the dead and the leavers.
        uint8_t alive = 1, left = 0;
    };
    struct Case {
        const char* what;
        std::vector<Soldier> soldiers;
        eng::Vec3 from;
        eng::Vec3 direction;
        float range, angle;
        bool arena;
        // Nobody is written as 0, so no soldier in the table may have that id.
        uint32_t want; // 0: none
    };
    // Eye at 164 over the user's feet, aim point at 90 over a target's:
    // a target's feet 74 below the eye's height put his aim point level.
    const float level = eye_height - aim_height;
    // In the tie both stand 300 away at 45 degrees, inside the 46 allowed, and 9 wins over 8. The
    // range includes its end: 600 is found at 600 but not at 599.9. Anyone nearer to the eye than
    // one centimetre is skipped. In the last row, 8 is 400 away behind the wall, so 9 at 500 is
    // taken.
    const Case cases[] = {
        {"the nearer wins whatever the order", {{8, 1, {0, level, 500}}, {9, 1, {0, level, 300}}},
         {0, 0, 0}, {0, 0, 1}, 600, 25, false, 9},
        {"a tie goes to the later id", {{8, 1, {300, level, 0}}, {9, 1, {0, level, 300}}},
         {0, 0, 0}, {1, 0, 1}, 600, 46, false, 9},
        {"exactly at the range", {{8, 1, {0, level, 600}}}, {0, 0, 0}, {0, 0, 1}, 600, 25, false,
         8},
        {"just past the range", {{8, 1, {0, level, 600}}}, {0, 0, 0}, {0, 0, 1}, 599.9f, 25,
         false, 0},
        {"half a centimetre from the eye", {{8, 1, {0, level, 0.5f}}}, {0, 0, 0}, {0, 0, 1}, 600,
         25, false, 0},
        {"one centimetre from the eye", {{8, 1, {0, level, 1}}}, {0, 0, 0}, {0, 0, 1}, 600, 25,
         false, 8},
        {"teammates, the dead and leavers are no targets",
         {{8, 0, {0, level, 100}}, {9, 1, {0, level, 200}, 0}, {10, 1, {0, level, 300}, 1, 1},
          {11, 1, {0, level, 400}}},
         {0, 0, 0}, {0, 0, 1}, 600, 25, false, 11},
        {"a long direction reads as its unit", {{8, 1, {0, level, 300}}}, {0, 0, 0}, {0, 0, 40},
         600, 25, false, 8},
        {"no direction finds nobody", {{8, 1, {0, level, 300}}}, {0, 0, 0}, {0, 0, 0}, 600, 180,
         false, 0},
        {"the solid wall hides", {{8, 1, {200, level, 0}}}, {-200, 0, 0}, {1, 0, 0}, 600, 25, true,
         0},
        {"glass does not", {{8, 1, {0, level, 700}}}, {0, 0, 500}, {0, 0, 1}, 600, 25, true, 8},
        {"the hidden nearer one leaves the seen farther one",
         {{8, 1, {200, level, 0}}, {9, 1, {-200, level, 500}}}, {-200, 0, 0}, {1, 0, 1}, 600, 60,
         true, 9},
    };
    for (const Case& c : cases) {
        Horror h;
        if (c.arena) h.with_arena();
        MatchPlayer& z = h.undead(7, 6, c.from);
        for (const Soldier& s : c.soldiers) {
            MatchPlayer& p = s.team == 0 ? h.undead(s.id, 1, s.at) : h.human(s.id, s.at);
            // Set after the soldier is made, since undead() and human() hand back living ones.
            p.alive = s.alive;
            p.left = s.left;
        }
        const eng::Vec3 eye{c.from.x, c.from.y + eye_height, c.from.z};
        // Called directly and not through a skill, so that range and angle can be chosen freely
        // for each row.
        MatchPlayer* got = h.m.nearest_enemy_in_cone(z, eye, c.direction, c.range, c.angle);
        EXPECT_EQ(got ? got->id : 0u, c.want) << c.what;
    }
}

TEST(NearestEnemyInCone, TheConesEdge)
{
    // 500 cm out, at angles around the half-angle of 20 degrees.
    const struct {
        // The angle is the cone's half-angle, measured from its axis to one side. The rows stay
        // 0.1 degree clear of 20, where rounding in the sine and cosine would decide the result.
        float degrees;
        bool found;
    } cases[] = {{0, true}, {19.9f, true}, {20.1f, false}, {90, false}, {180, false}};
    for (const auto& c : cases) {
        Horror h;
        MatchPlayer& z = h.undead(7, 6, {0, 0, 0});
        const float a = c.degrees * 0.017453292f;
        h.human(8, {500 * std::sin(a), eye_height - aim_height, 500 * std::cos(a)});
        // The range of 1500 is far more than the 500 to the target, so nothing but the angle can
        // exclude him.
        MatchPlayer* got = h.m.nearest_enemy_in_cone(z, {0, eye_height, 0}, {0, 0, 1}, 1500, 20);
        EXPECT_EQ(got != nullptr, c.found) << c.degrees;
    }
}

} // namespace
} // namespace tlns
