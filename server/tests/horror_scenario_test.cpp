// The two horror modes played on the arena by scripted soldiers over
// loopback, through the server's own tick: the host of Horror Mode 2 picks
// his class and comes back as it, each class's skills go out as the clients
// see them (the skill-used mode event, the smoke, the damage, a snatched
// soldier's new place) with their cooldowns, the humans spend the items of
// their accounts, and in Horror Mode the host's claws, a Silver Bullet and
// the Self Bomb meet. Rooms of bots show the undead bots using their skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/modes/horror.h"
#include "server/modes/rules.h"
#include "server/match/shots.h"
#include "server/match/spawns.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

using Msg = tln::proto::Msg;
namespace gm = game_mode;
namespace sk = horror_skill;

constexpr uint8_t class_event = 22;

// One message a scripted soldier got, with the rig's clock when it came.
struct Heard {
    double t = 0;
    eng::net::Bytes bytes;
};

class HorrorScenario : public test::SeatedRig {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::write_arena_folder(arena.path()));
        ServerOptions o = test::seated_options(dir);
        o.data_dir = arena.path();
        start(o);
        server.forced_match_seed = 11;
    }

    // `count` scripted soldiers and `bots` bots in a room of `mode` on the
    // arena, playing with the map built. `stock` fills every account's
    // horror items first.
    void play(uint8_t mode, size_t count, uint8_t bots = 0, uint8_t bot_level = 1)
    {
        heard.resize(count);
        for (size_t i = 0; i < count; ++i) {
            soldier("soldier" + std::to_string(i));
            peer(i).account->loadout = tln::Loadout::unpack(tln::default_loadout());
            player(i).take = [this, i](const eng::net::Bytes& b, double now) {
                heard[i].push_back({now, b});
                return false;
            };
            server.enter_channel(peer(i), 11);
        }
        tln::proto::RoomSettings settings;
        settings.mode = mode;
        settings.map = "arena";
        settings.goal = 20;
        settings.time_limit = 10;
        settings.max_players = 16;
        settings.bots = bots;
        settings.bot_level = bot_level;
        room = &server.make_room(peer(0), settings);
        std::string why;
        for (size_t i = 1; i < count; ++i) {
            ASSERT_TRUE(server.join_room(peer(i), *room, false, &why)) << why;
            room->seats[i].ready = 1;
        }
        // The fixture's map list gives the arena no horror modes, so the
        // room starts on it the way StartMatch starts a room on its pick.
        server.start_room_match(*room, "arena");
        ASSERT_NE(room->match, nullptr);
        match = room->match.get();
        for (size_t i = 0; i < count; ++i)
            player(i).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
        ASSERT_TRUE(rig.run_until(
            [&] { return match->state == Match::State::playing && match->map != nullptr; }));
        rig.step_seconds = 0.02;
        soldiers = count;
    }
    MatchPlayer& nth(size_t i) { return match->players.at(links[i]); }
    uint32_t id(size_t i) const { return links[i]; }

    // The scripted soldiers who are undead now.
    std::vector<size_t> undead() 
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < soldiers; ++i)
            if (nth(i).role == role_host_zombie || nth(i).role == role_zombie) out.push_back(i);
        return out;
    }
    std::vector<size_t> humans()
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < soldiers; ++i)
            if (nth(i).role == role_none) out.push_back(i);
        return out;
    }

    void input(size_t i, eng::Vec3 at, float yaw)
    {
        tln::proto::Input in;
        in.position = at;
        in.yaw = yaw;
        in.state = tln::proto::soldier_on_ground;
        player(i).send(tln::proto::encode_input(in), rig.t);
        rig.step();
    }
    void skill(size_t i, uint8_t number, eng::Vec3 aim)
    {
        tln::proto::UseSkill use;
        use.skill = number;
        use.aim = aim;
        used_at = rig.t;
        player(i).send(tln::proto::encode_use_skill(use), rig.t);
        pass(0.1);
    }
    // The slot of the skill just used waits its cooldown (Self Bomb: the
    // rest of the round) from the moment of the use.
    void expect_spent(size_t i, uint8_t number)
    {
        const int slot = skill_slot(nth(i).horror_class, number);
        ASSERT_GE(slot, 0);
        const double wait = number == horror_skill::self_bomb
                                ? 1e9
                                : std::max(0.5, double(tln::horror_skill_info(number).cooldown));
        EXPECT_NEAR(nth(i).skill_ready_at[size_t(slot)], used_at + wait, 0.05)
            << "skill " << int(number);
    }
    void pick(size_t i, uint8_t horror_class)
    {
        player(i).send(tln::proto::encode_byte_request(Msg::PickClass, horror_class), rig.t);
        pass(0.05);
    }
    void item(size_t i, uint8_t number)
    {
        player(i).send(tln::proto::encode_byte_request(Msg::UseHorrorItem, number), rig.t);
        pass(0.1);
    }
    // A claim of one hit by soldier i on soldier j with the weapon.
    void hit(size_t i, size_t j, uint16_t weapon, uint8_t zone)
    {
        const eng::Vec3 from = nth(i).position, at = nth(j).position;
        tln::proto::Shoot shot;
        shot.step = ++step_;
        shot.weapon = int16_t(weapon);
        shot.origin = {from.x, from.y + 164, from.z};
        shot.direction = {0, 0, 1};
        shot.end = {at.x, at.y + 100, at.z};
        shot.hits.push_back({int32_t(links[j]), zone, {at.x, at.y + 100, at.z}, 0});
        player(i).send(tln::proto::encode_shoot(shot), rig.t);
        pass(1.0); // past any weapon's rate of fire
    }

    template <class T, class Decode>
    std::vector<T> all(size_t i, Msg kind, Decode decode, size_t from = 0)
    {
        std::vector<T> out;
        for (size_t k = from; k < heard[i].size(); ++k) {
            const eng::net::Bytes& b = heard[i][k].bytes;
            if (b.empty() || b[0] != uint8_t(kind)) continue;
            T value;
            EXPECT_TRUE(decode(b, value));
            out.push_back(value);
        }
        return out;
    }
    std::vector<tln::proto::ModeEvent> events(size_t i, uint8_t kind, size_t from = 0)
    {
        std::vector<tln::proto::ModeEvent> out;
        for (const auto& e : all<tln::proto::ModeEvent>(i, Msg::ModeEvent,
                                                        tln::proto::decode_mode_event, from))
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    std::vector<tln::proto::ModeEvent> skills_seen(size_t i, size_t from = 0)
    {
        return events(i, event_skill_used, from);
    }
    std::vector<tln::proto::Damage> damage_seen(size_t i, size_t from = 0)
    {
        return all<tln::proto::Damage>(i, Msg::Damage, tln::proto::decode_damage, from);
    }
    // Where each soldier's log stands now, to read only what comes next.
    std::vector<size_t> marks() const
    {
        std::vector<size_t> out;
        for (const auto& h : heard) out.push_back(h.size());
        return out;
    }
    // The latest ModeState the soldier got.
    tln::proto::ModeState last_state(size_t i)
    {
        const auto states = all<tln::proto::ModeState>(i, Msg::ModeState,
                                                       tln::proto::decode_mode_state);
        EXPECT_FALSE(states.empty());
        return states.empty() ? tln::proto::ModeState{} : states.back();
    }

    // HR2: the host among the scripted soldiers (the only candidates when
    // the room has no bots) waits for his choice; he picks `horror_class`
    // early and is back within half a second as that class.
    size_t host_comes_back_as(uint8_t horror_class)
    {
        const std::vector<size_t> hosts = undead();
        EXPECT_EQ(hosts.size(), 1u);
        if (hosts.size() != 1) return 0;
        const size_t h = hosts[0];
        EXPECT_EQ(nth(h).alive, 0);
        EXPECT_EQ(nth(h).choosing_class, 1);
        const double waited_until = nth(h).respawn_at;
        const size_t from = heard[h].size();
        pick(h, horror_class);
        EXPECT_TRUE(rig.run_until([&] { return nth(h).alive != 0; }, 5.0));
        EXPECT_LT(rig.t, waited_until - 5); // well before the choice would have ended
        EXPECT_EQ(nth(h).horror_class, horror_class);
        EXPECT_EQ(nth(h).health, undead_health(horror_class, nth(h).level));
        const auto shown = events(h, class_event, from);
        EXPECT_EQ(shown.size(), 1u);
        if (!shown.empty()) {
            EXPECT_EQ(uint32_t(shown[0].player), id(h));
            EXPECT_EQ(shown[0].index, horror_class);
        }
        return h;
    }
    // The one skill-used event every soldier heard since `from`, and that
    // it is the same for everyone.
    tln::proto::ModeEvent one_skill_event(const std::vector<size_t>& from)
    {
        std::vector<tln::proto::ModeEvent> first;
        for (size_t i = 0; i < soldiers; ++i) {
            const auto got = skills_seen(i, from[i]);
            EXPECT_EQ(got.size(), 1u) << "soldier " << i;
            if (got.size() != 1) return {};
            if (i == 0) first = got;
            EXPECT_EQ(got[0], first[0]) << "soldier " << i;
        }
        return first.empty() ? tln::proto::ModeEvent{} : first[0];
    }
    void expect_no_skill_event(const std::vector<size_t>& from)
    {
        for (size_t i = 0; i < soldiers; ++i)
            EXPECT_TRUE(skills_seen(i, from[i]).empty()) << "soldier " << i;
    }

    test::TempFolder arena;
    Room* room = nullptr;
    Match* match = nullptr;
    size_t soldiers = 0;
    double used_at = 0; // when the last UseSkill went out
    std::vector<std::vector<Heard>> heard;
    int32_t step_ = 0;
};

float horizontal(eng::Vec3 a, eng::Vec3 b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// [SECTION] Horror Mode 2: class choice and each class's skills

// The host picks the Driller above his rank (refused), then the Hunter:
// Super Jump with its cooldown, Snatch that finds nobody (free) and Snatch
// that pulls a human in front of him.
TEST_F(HorrorScenario, HunterChosenEarlyJumpsAndSnatches)
{
    play(gm::hr2, 4);
    ASSERT_EQ(undead().size(), 1u);
    const size_t h0 = undead()[0];
    pick(h0, 4); // the Driller wants rank 2
    EXPECT_EQ(nth(h0).chosen_class, 3);
    EXPECT_EQ(nth(h0).choosing_class, 1);
    const size_t h = host_comes_back_as(6);
    const std::vector<size_t> people = humans();
    ASSERT_EQ(people.size(), 3u);
    const size_t v = people[0];
    input(h, {0, 0, -600}, 90);
    input(v, {400, 0, -600}, 270);
    input(people[1], {-600, 0, 700}, 0);
    input(people[2], {-500, 0, 800}, 0);
    pass(0.2);

    // Super Jump along his view (no direction given).
    std::vector<size_t> from = marks();
    const double jumped_at = rig.t;
    skill(h, sk::super_jump, {0, 0, 0});
    expect_spent(h, sk::super_jump);
    tln::proto::ModeEvent e = one_skill_event(from);
    EXPECT_EQ(uint32_t(e.player), id(h));
    EXPECT_EQ(e.side, 0);
    EXPECT_EQ(e.index, sk::super_jump);
    EXPECT_EQ(e.value, 0);
    EXPECT_LT(horizontal(e.position, {0, 0, -600}), 1.0f);
    EXPECT_NEAR(nth(h).jump_until, jumped_at + 8, 0.2);
    pass(0.3);
    const tln::proto::ModeState mine = last_state(h);
    EXPECT_GT(mine.cooldowns[0], 14.0f); // slot 0 of the Hunter's row
    EXPECT_LE(mine.cooldowns[0], 15.0f);

    from = marks();
    skill(h, sk::super_jump, {0, 0, 0}); // cooling down
    expect_no_skill_event(from);

    // Snatch where nobody stands: nothing at all, not even the cooldown.
    from = marks();
    skill(h, sk::snatch, {0, 0, -1});
    expect_no_skill_event(from);
    EXPECT_EQ(nth(h).skill_ready_at[1], 0.0);

    // Snatch at the human 400 cm ahead: he stands 150 cm in front of the
    // Hunter, on the floor.
    from = marks();
    skill(h, sk::snatch, {1, 0, 0});
    expect_spent(h, sk::snatch);
    e = one_skill_event(from);
    EXPECT_EQ(e.index, sk::snatch);
    EXPECT_EQ(uint32_t(e.value), id(v));
    EXPECT_NEAR(e.position.x, 150, 1);
    EXPECT_NEAR(e.position.z, -600, 1);
    EXPECT_NEAR(e.position.y, 0, 2);
    EXPECT_LT(horizontal(nth(v).position, {150, 0, -600}), 1.0f);

    // Fifteen seconds after the first jump he jumps again.
    while (rig.t < jumped_at + 15.05)
        rig.step();
    from = marks();
    skill(h, sk::super_jump, {0, 0, 0});
    expect_spent(h, sk::super_jump);
    EXPECT_EQ(one_skill_event(from).index, sk::super_jump);
}

// The Heavy: Crush hurts the human beside him and not the one far off;
// Throw bursts at the wall it is aimed at, and ten seconds later at the
// soldier standing in its line.
TEST_F(HorrorScenario, HeavyCrushesAndThrowsAtWallsAndSoldiers)
{
    play(gm::hr2, 4);
    const size_t h = host_comes_back_as(5);
    const std::vector<size_t> people = humans();
    ASSERT_EQ(people.size(), 3u);
    const size_t near = people[0], far = people[1], line = people[2];
    input(h, {-300, 0, -600}, 90);
    input(near, {-100, 0, -600}, 270);
    input(far, {500, 0, -600}, 270);
    input(line, {-600, 0, 800}, 0);
    pass(spawn_shield_seconds); // the humans' shield after the round's first spawn

    std::vector<size_t> from = marks();
    skill(h, sk::crush, {1, 0, 0});
    expect_spent(h, sk::crush);
    EXPECT_EQ(one_skill_event(from).index, sk::crush);
    EXPECT_LT(nth(near).health, 100);
    EXPECT_GT(nth(near).health, 0);
    EXPECT_EQ(nth(far).health, 100);
    // Everyone is told of the damage; nobody of any to the far one.
    for (size_t i = 0; i < soldiers; ++i) {
        const auto told = damage_seen(i, from[i]);
        ASSERT_EQ(told.size(), 1u) << i;
        EXPECT_EQ(uint32_t(told[0].attacker), id(h));
        EXPECT_EQ(uint32_t(told[0].victim), id(near));
        EXPECT_EQ(told[0].health, nth(near).health);
    }

    // At the solid wall (its face at x = -10): nobody in the way.
    input(h, {-300, 0, 0}, 90);
    input(near, {-300, 0, -600}, 0);
    pass(0.2);
    from = marks();
    const double thrown_at = rig.t;
    skill(h, sk::throw_blast, {1, 0, 0});
    expect_spent(h, sk::throw_blast);
    tln::proto::ModeEvent e = one_skill_event(from);
    EXPECT_EQ(e.index, sk::throw_blast);
    EXPECT_NEAR(e.position.x, -10, 1.0f);
    EXPECT_NEAR(e.position.z, 0, 1.0f);
    from = marks();
    skill(h, sk::throw_blast, {1, 0, 0}); // ten seconds of cooldown
    expect_no_skill_event(from);

    // At a soldier 200 cm ahead, before the wall.
    input(line, {-100, 0, 0}, 270);
    while (rig.t < thrown_at + 10.05)
        rig.step();
    const int32_t before = nth(line).health;
    from = marks();
    skill(h, sk::throw_blast, {1, 0, 0});
    expect_spent(h, sk::throw_blast);
    e = one_skill_event(from);
    EXPECT_LT(e.position.x, -100);
    EXPECT_GT(e.position.x, -200);
    EXPECT_LT(nth(line).health, before);
    const auto told = damage_seen(line, from[line]);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(uint32_t(told[0].victim), id(line));
}

// The Driller (a host of rank 2): Drilling hurts the human in its cone by 80
// and names him, Black Fog shows the smoke to everyone, and Drilling at
// nobody still costs its cooldown and names nobody.
TEST_F(HorrorScenario, DrillerDrillsAndSpreadsBlackFog)
{
    play(gm::hr2, 4);
    ASSERT_EQ(undead().size(), 1u);
    nth(undead()[0]).level = 2; // ranked up, as two infections would make him
    const size_t h = host_comes_back_as(4);
    const std::vector<size_t> people = humans();
    const size_t v = people[0];
    input(h, {0, 0, -600}, 90);
    input(v, {400, 0, -600}, 270);
    input(people[1], {-600, 0, 700}, 0);
    input(people[2], {-500, 0, 800}, 0);
    pass(spawn_shield_seconds);

    std::vector<size_t> from = marks();
    skill(h, sk::drilling, {1, 0, 0});
    expect_spent(h, sk::drilling);
    tln::proto::ModeEvent e = one_skill_event(from);
    EXPECT_EQ(e.index, sk::drilling);
    EXPECT_EQ(uint32_t(e.value), id(v));
    EXPECT_LT(horizontal(e.position, {400, 0, -600}), 1.0f);
    EXPECT_EQ(nth(v).health, 20);
    const auto hurt = damage_seen(v, from[v]);
    ASSERT_EQ(hurt.size(), 1u);
    EXPECT_EQ(uint32_t(hurt[0].victim), id(v));
    EXPECT_EQ(hurt[0].amount, 80);

    from = marks();
    skill(h, sk::black_fog, {1, 0, 0});
    expect_spent(h, sk::black_fog);
    EXPECT_EQ(one_skill_event(from).index, sk::black_fog);
    const uint16_t smoke = smoke_weapon();
    ASSERT_NE(smoke, 0xFFFF);
    for (size_t i = 0; i < soldiers; ++i) {
        const auto fx =
            all<tln::proto::GrenadeFx>(i, Msg::GrenadeFx, tln::proto::decode_grenade_fx, from[i]);
        ASSERT_EQ(fx.size(), 1u) << i;
        EXPECT_EQ(uint32_t(fx[0].thrower), id(h));
        EXPECT_EQ(uint16_t(fx[0].weapon), smoke);
        EXPECT_NEAR(fx[0].start.y, nth(h).position.y + 30, 0.5f);
        EXPECT_EQ(fx[0].velocity, (eng::Vec3{0, 0, 0}));
        EXPECT_EQ(fx[0].burst, 1);
    }

    // Nobody along +z within 600: spent all the same, on his own place.
    pass(10.0);
    from = marks();
    skill(h, sk::drilling, {0, 0, 1});
    expect_spent(h, sk::drilling);
    e = one_skill_event(from);
    EXPECT_EQ(e.value, 0);
    EXPECT_LT(horizontal(e.position, {0, 0, -600}), 1.0f);
    from = marks();
    skill(h, sk::drilling, {1, 0, 0});
    expect_no_skill_event(from);
    EXPECT_EQ(nth(v).health, 20);
}

// A host who lets the choice run out comes back as the Boss: Super Speed
// refused 10 s after a use and restarted 20 s after it; Search.
TEST_F(HorrorScenario, BossByDefaultRunsAndSearches)
{
    play(gm::hr2, 4);
    ASSERT_EQ(undead().size(), 1u);
    const size_t h = undead()[0];
    const double choice_ends = nth(h).choose_until;
    ASSERT_TRUE(rig.run_until([&] { return nth(h).alive != 0; }, 20.0));
    EXPECT_GE(rig.t, choice_ends - 0.05);
    EXPECT_EQ(nth(h).horror_class, 3);
    EXPECT_EQ(nth(h).choosing_class, 0);
    input(h, {0, 0, -600}, 90);

    std::vector<size_t> from = marks();
    const double first = rig.t;
    skill(h, sk::super_speed, {1, 0, 0});
    expect_spent(h, sk::super_speed);
    EXPECT_EQ(one_skill_event(from).index, sk::super_speed);
    EXPECT_NEAR(nth(h).speed_until, first + 6, 0.2);
    while (rig.t < first + 10)
        rig.step();
    from = marks();
    skill(h, sk::super_speed, {1, 0, 0});
    expect_no_skill_event(from);
    while (rig.t < first + 20.05)
        rig.step();
    from = marks();
    const double again = rig.t;
    skill(h, sk::super_speed, {1, 0, 0});
    expect_spent(h, sk::super_speed);
    EXPECT_EQ(one_skill_event(from).index, sk::super_speed);
    EXPECT_NEAR(nth(h).speed_until, again + 6, 0.2);

    from = marks();
    skill(h, sk::search, {1, 0, 0});
    expect_spent(h, sk::search);
    EXPECT_EQ(one_skill_event(from).index, sk::search);
    EXPECT_GT(nth(h).search_until, rig.t + 5);

    // A skill of another class's row is nobody's to use.
    from = marks();
    skill(h, sk::snatch, {1, 0, 0});
    skill(h, sk::crush, {1, 0, 0});
    expect_no_skill_event(from);
}

// [SECTION] Horror Mode: items, claws and the Self Bomb

// Twenty seconds in the host turns. His claws hurt a human, who spends a
// Rescue Kit from his account; a Silver Bullet makes his next hit 1.3 times
// as hard; a second kit at full health is refused. Then the host's Self
// Bomb: its event comes before the damage, the human near him is hurt, the
// far one not, the host falls, and a dead host bombs no more.
TEST_F(HorrorScenario, HorrorModeItemsClawsAndTheSelfBomb)
{
    play(gm::hor, 4);
    for (size_t i = 0; i < 4; ++i) {
        peer(i).account->horror[1] = 2; // Rescue Kits
        peer(i).account->horror[2] = 1; // a Silver Bullet
    }
    ASSERT_TRUE(rig.run_until([&] { return match->hosts_turned != 0; }, 30.0));
    ASSERT_EQ(undead().size(), 1u);
    const size_t h = undead()[0];
    EXPECT_EQ(nth(h).role, role_host_zombie);
    const std::vector<size_t> people = humans();
    ASSERT_EQ(people.size(), 3u);
    const size_t v = people[0], far = people[1];
    input(h, {0, 0, -600}, 90);
    input(v, {100, 0, -600}, 270);
    input(far, {-600, 0, 800}, 0);
    input(people[2], {-700, 0, 800}, 0);
    pass(spawn_shield_seconds); // the host's shield after he turned
    const int32_t full = nth(v).health;
    ASSERT_EQ(full, horror_human_health);

    // Claws.
    hit(h, v, knife_weapon(), 2);
    const int32_t clawed = nth(v).health;
    ASSERT_EQ(clawed, full - undead_claw_damage);

    // A Rescue Kit: +100 up to his full health, the stock one lower, and
    // everyone told.
    std::vector<size_t> from = marks();
    item(v, 1);
    EXPECT_EQ(nth(v).health, std::min(clawed + 100, full));
    EXPECT_EQ(peer(v).account->horror[1], 1);
    for (size_t i = 0; i < soldiers; ++i) {
        const auto used = all<tln::proto::HorrorItemUsed>(i, Msg::HorrorItemUsed,
                                                          tln::proto::decode_horror_item_used,
                                                          from[i]);
        ASSERT_EQ(used.size(), 1u) << i;
        EXPECT_EQ(used[0], (tln::proto::HorrorItemUsed{int32_t(id(v)), 1, 1}));
    }
    // One claw is less than a kit: he is whole again, and the second kit
    // stays in the stock.
    ASSERT_EQ(nth(v).health, full);
    from = marks();
    item(v, 1);
    EXPECT_EQ(peer(v).account->horror[1], 1);
    EXPECT_TRUE(all<tln::proto::HorrorItemUsed>(v, Msg::HorrorItemUsed,
                                                tln::proto::decode_horror_item_used, from[v])
                    .empty());
    // An undead's item is not a human's, and the host has none of his own.
    item(v, 5);
    item(h, 5);
    EXPECT_EQ(nth(v).damage_boost_until, 0.0);
    EXPECT_EQ(nth(h).damage_boost_until, 0.0);

    // The Silver Bullet: the same body hit does 1.3 times the damage.
    const uint16_t rifle = tln::weapon_by_code("m4a1")->id;
    from = marks();
    hit(v, h, rifle, 2);
    hit(v, h, rifle, 2);
    item(v, 2);
    EXPECT_EQ(peer(v).account->horror[2], 0);
    EXPECT_FLOAT_EQ(nth(v).damage_boost, 1.3f);
    hit(v, h, rifle, 2);
    std::vector<tln::proto::Damage> dealt;
    for (const auto& d : damage_seen(v, from[v]))
        if (uint32_t(d.victim) == id(h)) dealt.push_back(d);
    ASSERT_EQ(dealt.size(), 3u);
    EXPECT_EQ(dealt[0].amount, dealt[1].amount); // the plain hit, twice alike
    EXPECT_NEAR(dealt[2].amount, dealt[0].amount * 1.3, 1.0);

    // The Self Bomb.
    const int32_t far_health = nth(far).health;
    from = marks();
    skill(h, sk::self_bomb, {1, 0, 0});
    expect_spent(h, sk::self_bomb);
    // In v's own stream the event comes before his damage.
    size_t event_at = SIZE_MAX, damage_at = SIZE_MAX;
    for (size_t k = from[v]; k < heard[v].size(); ++k) {
        const eng::net::Bytes& b = heard[v][k].bytes;
        tln::proto::ModeEvent me;
        tln::proto::Damage dm;
        if (event_at == SIZE_MAX && tln::proto::decode_mode_event(b, me) &&
            me.kind == event_skill_used && me.index == sk::self_bomb)
            event_at = k;
        if (damage_at == SIZE_MAX && tln::proto::decode_damage(b, dm) &&
            uint32_t(dm.victim) == id(v))
            damage_at = k;
    }
    ASSERT_NE(event_at, SIZE_MAX);
    ASSERT_NE(damage_at, SIZE_MAX);
    EXPECT_LT(event_at, damage_at);
    EXPECT_EQ(nth(far).health, far_health);
    EXPECT_EQ(nth(h).self_bomb_used, 1);
    EXPECT_EQ(nth(h).alive, 0);
    // Only the one event: Self Bomb sends no second one after the damage.
    EXPECT_EQ(skills_seen(far, from[far]).size(), 1u);
}

// [SECTION] Bots

// A room of bots with one human, in each horror mode: the undead bots use
// the skills of their class (in Horror Mode 2 the class event names the one
// each came back as; Horror Mode's zombies share one row), never Self Bomb,
// and each skill no sooner than its cooldown allows within a round (a
// round's reset clears the cooldowns).
class HorrorBots : public HorrorScenario, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(HorrorBots, UndeadBotsUseTheirSkills)
{
    const uint8_t mode = GetParam();
    play(mode, 1, 11, 2);
    const double until = rig.t + 140;
    while (rig.t < until && match->state != Match::State::over)
        rig.step();

    std::map<uint32_t, uint8_t> class_of;
    std::map<uint32_t, std::map<uint8_t, double>> last_use;
    std::set<uint32_t> users;
    size_t uses = 0, rounds = 0;
    for (const Heard& h : heard[0]) {
        if (!h.bytes.empty() && h.bytes[0] == uint8_t(Msg::RoundStart)) {
            ++rounds;
            last_use.clear();
            continue;
        }
        tln::proto::ModeEvent e;
        if (!tln::proto::decode_mode_event(h.bytes, e)) continue;
        const uint32_t who = uint32_t(e.player);
        if (!(who & 0x80000000u)) continue;
        if (e.kind == class_event) class_of[who] = e.index;
        if (e.kind != event_skill_used) continue;
        ++uses;
        users.insert(who);
        SCOPED_TRACE("bot " + std::to_string(who) + " skill " + std::to_string(e.index));
        EXPECT_NE(e.index, sk::self_bomb);
        if (mode == gm::hr2) {
            ASSERT_TRUE(class_of.count(who)); // he spawned as a class first
        }
        const tln::HorrorClassInfo& row =
            tln::horror_class_info(mode == gm::hr2 ? class_of[who] : 1);
        EXPECT_TRUE(std::find(std::begin(row.skills), std::end(row.skills), e.index) !=
                    std::end(row.skills));
        auto& last = last_use[who];
        if (const auto it = last.find(e.index); it != last.end()) {
            // The clock the rig stamps arrivals with runs in 0.02 s steps.
            EXPECT_GE(h.t - it->second + 0.05,
                      std::max(0.5f, tln::horror_skill_info(e.index).cooldown));
        }
        last[e.index] = h.t;
    }
    std::printf("[ bots ] mode %d: %zu skill uses by %zu undead bots over %zu rounds\n", mode,
                uses, users.size(), rounds);
    EXPECT_GE(users.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothModes, HorrorBots, ::testing::Values(gm::hor, gm::hr2));

} // namespace
} // namespace tlns
