// The match world's record and its small queries, on an application without
// a window: the defaults, the generator's reseeding, the matrix helpers, the
// look key, the spawn choice, the local spawn, the slot weapon, and the mode
// list's lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "client/app.h"
#include "client/world/world.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"

using tln::GameWorld;

namespace {

// Floats are compared exactly, since a stored default should read back as its literal. The
// starting times are negative, so an event at time 0 can't be mistaken for one that has not
// happened yet.
TEST(WorldRecord, AFreshWorldHoldsItsDefaultsAndLoadsNothing)
{
    tln::App app;
    GameWorld w(app);
    EXPECT_EQ(w.app, &app);
    EXPECT_EQ(w.load_progress(), 0.0f);
    EXPECT_EQ(w.load_status(), "Loading");
    EXPECT_FALSE(w.ready());
    // A thread that cannot be joined was not started, so building a world must not begin loading
    // by itself.
    EXPECT_FALSE(w.loader.joinable());
    EXPECT_EQ(w.settings.map, "missile");
    EXPECT_EQ(w.settings.name, "Let's play!");
    // Fatal, because the next two lines go through the pointer.
    ASSERT_TRUE(w.sounds);
    EXPECT_EQ(w.sounds->language, "eng");
    EXPECT_EQ(w.sounds->seed, 0x2545F491u);
    EXPECT_EQ(w.map_brightness, -1.0f);
    EXPECT_EQ(w.light.sun.y, -0.85f);
    EXPECT_EQ(w.light.values[3], 0.55f);
    EXPECT_EQ(w.light.exposure, 1.0f);
    EXPECT_EQ(w.light.further[2], 0.66f);
    EXPECT_EQ(w.camera.fov, 80.0f);
    EXPECT_EQ(w.camera.near_distance, 5.0f);
    EXPECT_EQ(w.camera.far_distance, 60000.0f);
    EXPECT_EQ(w.tuning.stand_height, 178.0f);
    EXPECT_EQ(w.tuning.ladder_delay, 0.35f);
    // The loop reaches each slot whatever the array's length. An unfilled slot holds the no_weapon
    // mark, which is the value the slot lookups compare against.
    for (uint16_t id : w.loadout) EXPECT_EQ(id, tln::no_weapon);
    for (uint16_t id : w.rearmed) EXPECT_EQ(id, tln::no_weapon);
    EXPECT_EQ(w.switch_hold_since, -1.0);
    EXPECT_EQ(w.throw_at, -1.0);
    EXPECT_EQ(w.net_line_at, -1.0);
    EXPECT_EQ(w.died_at, -10.0);
    EXPECT_EQ(w.banner_at, -10.0);
    EXPECT_EQ(w.recoil_side, 1);
    EXPECT_TRUE(w.trigger_released);
    EXPECT_EQ(w.test_camera_pitch, -12.0f);
    EXPECT_EQ(w.fp_motion, "draw");
    EXPECT_EQ(w.fp_rate, 1.0f);
    EXPECT_EQ(w.barrel_gap, -1.0f);
    EXPECT_EQ(w.radio_group, -1);
    EXPECT_EQ(w.spectator_view, 1u);
    EXPECT_EQ(w.result, -1);
    EXPECT_TRUE(w.hud_extras);
    EXPECT_EQ(w.mode_event_times[0], -10.0);
    EXPECT_EQ(w.mode_state_at, -10.0);

    // A const object without an initializer compiles only if the type has its own constructor or
    // its plain members have defaults, so this line also guards against a plain field left without
    // a starting value.
    const GameWorld::Soldier fresh;
    EXPECT_EQ(fresh.weapon, tln::no_weapon);
    EXPECT_EQ(fresh.ground_and_crouch, 1u);
    EXPECT_EQ(fresh.action_weapon, tln::no_weapon);
    EXPECT_EQ(fresh.last_shot_at, -10.0);
    EXPECT_EQ(fresh.death_started_at, -10.0);
    EXPECT_EQ(fresh.last_snapshot_time, 0.0);
    EXPECT_FALSE(fresh.box.valid());
    for (uint16_t id : fresh.saved_weapons) EXPECT_EQ(id, tln::no_weapon);
}

// While the files are read the bar is 0.7 times the read progress: 0.5 gives 0.35 and 1.0 gives
// 0.7. Once read_done is set the remaining 0.3 belongs to the uploads, and a renderer with no
// upload steps counts that share as complete, so the bar reaches 1.0 even before is_ready.
TEST(WorldRecord, TheLoadingBarIsSevenTenthsReadingThenTheUploadsShare)
{
    tln::App app;
    struct Case {
        const char* what;
        bool read_done;
        float read_progress;
        bool ready;
        float bar;
    };
    const Case cases[] = {
        {"reading", false, 0.5f, false, 0.35f},
        {"read in full, not yet done", false, 1.0f, false, 0.7f},
        {"read, a renderer without upload steps", true, 1.0f, false, 1.0f},
        {"ready", true, 1.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        GameWorld w(app);
        // The fields are set directly in place of a real load, so no thread runs and each row sees
        // just its own state.
        w.read_done = c.read_done;
        w.read_progress = c.read_progress;
        w.is_ready = c.ready;
        // The bar comes out of float arithmetic, so the compare allows a few units of rounding.
        EXPECT_FLOAT_EQ(w.load_progress(), c.bar) << c.what;
    }
}

// The literals pin both constants: changing either one would change the sequence that a given
// match seed produces. For the seed 777 the mixed value is 0x309 ^ 0x5F17 = 0x5C1E.
TEST(WorldRecord, TheGeneratorIsReseededWithTheMatchSeedMixed)
{
    std::mt19937 first(12345);
    std::mt19937 mixed(777u ^ 0x5F17u);
    const uint32_t expected_first = first(), expected_mixed = mixed();
    // The seed is set through one call and the number drawn through another, so world_rng() has to
    // return a reference to one shared generator. A copy would lose the seed.
    tln::world_rng().seed(tln::world_rng_first_seed);
    EXPECT_EQ(tln::world_rng()(), expected_first);
    tln::world_rng().seed(777u ^ tln::world_rng_match_mix);
    EXPECT_EQ(tln::world_rng()(), expected_mixed);
}

// The order of the arguments matters. Move then turn takes the origin to (10, 0, 0), and the turn
// then swings +X to -Z, giving (0, 0, -10). Turn then move takes (0, 0, 1) to (1, 0, 0) and then
// to (11, 0, 0).
TEST(WorldRecord, MatrixProductAppliesTheFirstThenTheSecond)
{
    const eng::Mat4 move = eng::Mat4::translation({10, 0, 0});
    const eng::Mat4 turn = eng::Mat4::rotation_y(90); // +Z toward +X
    struct Case {
        const char* what;
        eng::Mat4 a, b;
        eng::Vec3 in, out;
    };
    const Case cases[] = {
        {"move then turn", move, turn, {0, 0, 0}, {0, 0, -10}},
        {"turn then move", turn, move, {0, 0, 1}, {11, 0, 0}},
        {"identity keeps the point", eng::Mat4{}, eng::Mat4{}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        eng::Mat4 out;
        tln::mat4_mul(out, c.a, c.b);
        const eng::Vec3 p = tln::mat4_transform_point(out, c.in);
        // The cosine of 90 degrees is not exactly zero in float, hence the tolerance.
        EXPECT_NEAR(p.x, c.out.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.out.y, 1e-4f) << c.what;
        EXPECT_NEAR(p.z, c.out.z, 1e-4f) << c.what;
    }
    eng::Mat4 rows;
    // The cells hold 1 to 16 in storage order, so the rows start at 1, 5, 9 and 13. With a point
    // of 1, 10 and 100, a transposed read or a swapped row gives a different sum.
    for (int i = 0; i < 16; ++i) rows.m[i] = float(i + 1);
    const eng::Vec3 p = tln::mat4_transform_point(rows, {1, 10, 100});
    // x row0 + y row1 + z row2 + row3, first three components.
    EXPECT_EQ(p.x, 1 + 50 + 900 + 13.0f);
    // The sums are small whole numbers, exact in float: 964, 1072 and 1188. The fourth column (4,
    // 8, 12, 16) takes no part, and the result is not divided by it.
    EXPECT_EQ(p.y, 2 + 60 + 1000 + 14.0f);
    EXPECT_EQ(p.z, 3 + 70 + 1100 + 15.0f);
}

// Two character parts of force 3, one of another force and one usable item,
// taken from the catalogue.
struct CatalogueItems {
    // Zero means not found. The constructor cannot hold a fatal gtest assertion, so the test that
    // uses the struct must check all four ids before relying on them.
    uint16_t low = 0, high = 0, other_force = 0, usable = 0;
    CatalogueItems()
    {
        std::vector<uint16_t> own;
        for (const tln::ItemInfo& item : tln::items()) {
            if (item.usable == 0 && item.force == 3 && item.id) own.push_back(item.id);
            // The test for a still empty field keeps the first match in catalogue order; later
            // ones are passed over.
            if (item.usable == 0 && item.force == 4 && !other_force) other_force = item.id;
            if (item.usable != 0 && !usable) usable = item.id;
        }
        std::sort(own.begin(), own.end());
        // With fewer than two parts both ids stay 0, which makes the user's check fail instead of
        // comparing a part with itself.
        if (own.size() >= 2) {
            low = own.front();
            high = own.back();
        }
    }
};

// Sorting makes the key independent of the order in which parts are worn, so equal looks share one
// key. A part worn twice stays in it twice, while parts of another force, usable items and ids
// such as 0xBFFF that give no part are left out.
TEST(WorldRecord, TheLookKeyIsTheForceAndItsOwnPartsSorted)
{
    const CatalogueItems items;
    ASSERT_TRUE(items.low && items.high && items.other_force && items.usable);
    const std::string low = std::to_string(items.low), high = std::to_string(items.high);
    struct Case {
        std::vector<uint16_t> worn;
        std::string key;
    };
    const Case cases[] = {
        {{}, "3"},
        {{items.high, items.low, items.high}, "3," + low + "," + high + "," + high},
        {{items.other_force, items.usable, 0xBFFF}, "3"},
        {{items.usable, items.high}, "3," + high},
    };
    // look_key is called on the class, so it can depend on nothing but its two arguments.
    for (const Case& c : cases) EXPECT_EQ(GameWorld::look_key(3, c.worn), c.key);
}

// The x coordinate serves as the spawn's identity: the tests tell which one was chosen from x
// alone. Team 0 is red, 1 blue and 2 personal in the cases below.
cv::MapSpawn spawn(uint8_t team, float x, float yaw = 0)
{
    cv::MapSpawn s;
    s.team = team;
    s.position = {x, 0, 0};
    s.yaw = yaw;
    return s;
}

// The number wraps round the size of the list finally chosen, not of the whole map: 7 among three
// red spawns is index 1, so x is 2. When no spawn is of the wanted kind the wrap is over all of
// them, as with 4 % 3 = 1.
TEST(WorldRecord, SpawnPointsComeFromTheKindThenAllThenTheBounds)
{
    tln::App app;
    struct Case {
        const char* what;
        uint8_t mode, side, number;
        std::vector<cv::MapSpawn> spawns, undead, human;
        bool bounds;
        float x;
    };
    const std::vector<cv::MapSpawn> three_red = {spawn(0, 1), spawn(0, 2), spawn(0, 3)};
    // Two red, one blue and one personal spawn, so filtering before the wrap gives a different
    // answer from wrapping over the full list.
    const std::vector<cv::MapSpawn> mixed = {spawn(0, 1), spawn(0, 2), spawn(1, 5), spawn(2, 9)};
    const Case cases[] = {
        {"number 7 of three is the second", 0, 0, 7, three_red, {}, {}, false, 2},
        {"below the count: that one", 0, 0, 2, three_red, {}, {}, false, 3},
        {"the other side takes the blue ones", 0, 1, 0, mixed, {}, {}, false, 5},
        {"any side but 0 is the other side", 0, 2, 0, mixed, {}, {}, false, 5},
        {"no spawn of the kind: every spawn", 0, 1, 4, three_red, {}, {}, false, 2},
        {"a mode without teams takes personal spawns", 2, 0, 3, mixed, {}, {}, false, 9},
        {"horror mode 2: the undead list for side 0", 10, 0, 1, mixed,
         {spawn(0, 20), spawn(0, 21)}, {spawn(1, 30)}, false, 21},
        {"horror mode 2: the human list for side 1", 10, 1, 5, mixed,
         {spawn(0, 20)}, {spawn(1, 30)}, false, 30},
        {"horror mode 2 without its list: the team kinds", 10, 1, 0, mixed, {}, {}, false, 5},
        {"no spawn: the centre of the bounds", 0, 0, 0, {}, {}, {}, true, 50},
        {"no spawn and empty bounds: the origin", 0, 0, 0, {}, {}, {}, false, 0},
    };
    for (const Case& c : cases) {
        GameWorld w(app);
        w.settings.mode = c.mode;
        w.map = std::make_unique<cv::Map>();
        w.map->spawns = c.spawns;
        w.map->horror2_undead = c.undead;
        w.map->horror2_human = c.human;
        // Only the row without spawns sets bounds; its centre is (50, 20, 30).
        if (c.bounds) {
            w.map->bounds_min = {0, 0, 0};
            w.map->bounds_max = {100, 40, 60};
        }
        const eng::Vec3 p = w.spawn_point(c.side, c.number);
        EXPECT_EQ(p.x, c.x) << c.what;
        if (c.bounds) {
            // The height is checked just here because the helper puts its spawns at y 0.
            EXPECT_EQ(p.y, 20.0f) << c.what;
        }
    }
    // A world whose map has not been set must answer with the origin and not go through the empty
    // pointer.
    GameWorld no_map(app);
    EXPECT_EQ(no_map.spawn_point(0, 3), eng::Vec3{});
}

// Each row first dirties the state a previous life would leave, then spawns and checks what was
// cleared, what was filled and what was left alone. The spawn number wraps as in spawn_point: 3 of
// two is index 1, at x 2 with yaw 45. A nonzero placed flag takes the point and yaw from the
// message instead.
TEST(WorldRecord, TheLocalSpawnResetsTheSoldierAndArmsHim)
{
    tln::App app;
    const tln::WeaponInfo* pistol = tln::weapon_by_code("m9");
    ASSERT_TRUE(pistol);
    struct Case {
        const char* what;
        tln::Loadout loadout;
        uint8_t placed;
        int32_t slot;
        float x, yaw;
    };
    // Slot 5 is picked only when slots 0 to 4 are empty; otherwise the lowest filled slot wins.
    tln::Loadout only_grenade_slot;
    only_grenade_slot.weapons[5] = pistol->id;
    tln::Loadout second_slot;
    second_slot.weapons[1] = pistol->id;
    const Case cases[] = {
        {"slots 0 to 4 empty: slot 5", only_grenade_slot, 0, 5, 2, 45},
        {"the first held slot", second_slot, 0, 1, 2, 45},
        {"a placed spawn keeps its point and yaw", second_slot, 1, 1, 77, 12},
    };
    for (const Case& c : cases) {
        GameWorld w(app);
        w.map = std::make_unique<cv::Map>();
        w.map->spawns = {spawn(0, 1, 30), spawn(0, 2, 45)};
        w.damage_taken[5] = {10, 1};
        w.damage_given[6] = {20, 2};
        w.death.emplace();
        w.followed_id = 9;
        w.spray_used = true;
        w.match_loadout = {1, 2, 3, 4, 5, 6};
        // A 7 in each entry tells a value that was reset from one that was not touched.
        std::fill(std::begin(w.weapon_state), std::end(w.weapon_state), 7.0f);
        tln::proto::Spawn message;
        message.team = 0;
        message.spawn = 3; // 3 of two: the second
        message.health = 90;
        message.loadout = c.loadout;
        message.placed = c.placed;
        message.position = {77, 5, 6};
        message.yaw = 12;
        w.spawn_local(message);
        EXPECT_EQ(w.slot, c.slot) << c.what;
        EXPECT_EQ(w.move.pos.x, c.x) << c.what;
        // Both movement states must start equal, or anything worked out from the pair would see a
        // jump from the old place.
        EXPECT_EQ(w.move_prev, w.move) << c.what;
        EXPECT_EQ(w.yaw, c.yaw) << c.what;
        EXPECT_TRUE(w.alive);
        EXPECT_FALSE(w.spray_used);
        EXPECT_EQ(w.health, 90);
        EXPECT_TRUE(w.damage_taken.empty()) << c.what;
        EXPECT_TRUE(w.damage_given.empty()) << c.what;
        EXPECT_FALSE(w.death) << c.what;
        EXPECT_EQ(w.followed_id, 0u);
        // Two sources are kept apart: rearmed is copied from the match loadout, while the weapons
        // in hand come from the message.
        EXPECT_EQ(w.rearmed, w.match_loadout);
        EXPECT_EQ(w.loadout, c.loadout.weapons);
        const size_t held = size_t(c.slot);
        EXPECT_EQ(w.magazine[held], pistol->magazine) << c.what;
        EXPECT_EQ(w.reserve[held], pistol->reserve) << c.what;
        // This looks at a slot left empty in the row, 0 when 5 is held and 5 otherwise, whose
        // magazine must be 0.
        EXPECT_EQ(w.magazine[held == 5 ? 0 : 5], 0) << c.what;
        EXPECT_EQ(w.weapon_state[0], pistol->draw) << c.what; // the draw of the new slot
        for (int i = 3; i < 9; ++i) EXPECT_EQ(w.weapon_state[i], 0.0f) << c.what << i;
        EXPECT_EQ(w.weapon_state[1], 7.0f) << c.what; // the timers run on
    }
    GameWorld empty(app);
    // With no map there is no spawn list to wrap the number over, so 4 must not lead to a division
    // by an empty size.
    tln::proto::Spawn message;
    message.spawn = 4;
    empty.spawn_local(message);
    EXPECT_EQ(empty.move.pos, eng::Vec3{}); // no map: the origin, not a centre
    EXPECT_EQ(empty.yaw, 0.0f);
}

// Pointers are compared, so the lookup must return the catalogue's own record and not a copy. The
// slot has to be checked against the six slots before it is used as an index: 6 is the first past
// the end, and 0xFFFFFFFF is what -1 becomes when unsigned.
TEST(WorldRecord, TheSlotWeaponIsTheCatalogueRecordOfAFilledSlot)
{
    tln::App app;
    GameWorld w(app);
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    ASSERT_TRUE(rifle);
    w.loadout = {rifle->id, tln::no_weapon, 0x7ABC, tln::no_weapon, tln::no_weapon, rifle->id};
    EXPECT_EQ(w.slot_weapon(0), rifle);
    EXPECT_EQ(w.slot_weapon(5), rifle);
    EXPECT_EQ(w.slot_weapon(1), nullptr); // empty
    EXPECT_EQ(w.slot_weapon(2), nullptr); // no such weapon
    EXPECT_EQ(w.slot_weapon(6), nullptr);
    EXPECT_EQ(w.slot_weapon(0xFFFFFFFFu), nullptr);
}

// A player is out when he only watches or when his own entry has role 2 or 3; role 1 stays in. The
// followed id is 0 for nobody. In live play it is given only when he is down and not viewing from
// behind, while a recording goes by spectator_view, where only 0 means the eyes.
TEST(WorldRecord, TheModeListAnswersWhoIsOutAndWhomTheCameraFollows)
{
    tln::App app;
    struct Case {
        const char* what;
        bool watch_only, recording, alive, behind;
        uint32_t view;
        std::vector<GameWorld::ModePlayer> list;
        bool out;
        uint32_t followed;
    };
    const Case cases[] = {
        {"alive and ordinary", false, false, true, false, 1, {{7, 0}}, false, 0},
        {"a host zombie is out", false, false, true, false, 1, {{7, 2}}, true, 0},
        {"an undead is out", false, false, true, false, 1, {{7, 3}}, true, 0},
        {"a captain is in", false, false, true, false, 1, {{7, 1}}, false, 0},
        {"another player's role is not his", false, false, true, false, 1, {{8, 3}}, false, 0},
        {"watching without an entry is out", true, false, true, false, 1, {}, true, 0},
        {"down: the spectated soldier", false, false, false, false, 1, {}, false, 42},
        {"down, from behind: nobody's eyes", false, false, false, true, 1, {}, false, 0},
        {"a recording at the eyes", true, true, false, false, 0, {}, true, 42},
        {"a recording behind him", true, true, false, false, 1, {}, true, 0},
        {"a recording's free camera", true, true, false, false, 2, {}, true, 0},
    };
    for (const Case& c : cases) {
        GameWorld w(app);
        // The entries with id 7 are his own, so the row that lists only player 8 must not affect
        // him.
        w.own_id = 7;
        w.watch_only = c.watch_only;
        w.showing_recording = c.recording;
        w.alive = c.alive;
        w.spectator_behind = c.behind;
        w.spectator_view = c.view;
        w.followed_id = 42;
        w.mode_players = c.list;
        EXPECT_EQ(w.local_player_out(), c.out) << c.what;
        EXPECT_EQ(w.followed_player(), c.followed) << c.what;
    }
    GameWorld w(app);
    // The entries read id, role, class. Player 3 has class 4, so the search for 4 below fails only
    // if ids alone are matched.
    w.mode_players = {{3, 1, 4}, {9, 3, 2}};
    ASSERT_TRUE(w.find_player(9));
    EXPECT_EQ(w.find_player(9)->horror_class, 2);
    EXPECT_EQ(w.find_player(3)->role, 1);
    EXPECT_EQ(w.find_player(4), nullptr);
}

// The fifth push drops the oldest line, leaving 1 to 4 in order with the newest at the back.
TEST(WorldRecord, TheModeFeedKeepsTheFourNewestLines)
{
    tln::App app;
    GameWorld w(app);
    for (int i = 0; i < 5; ++i) {
        // The clock moves on before each push, since a line takes its time from the application's
        // frame time: the last one is stamped 100 + 4 = 104.
        app.frame_time = 100.0 + i;
        w.push_event_line("line " + std::to_string(i), 0xFF0000FFu + uint32_t(i));
    }
    ASSERT_EQ(w.event_lines.size(), 4u);
    EXPECT_EQ(w.event_lines.front().text, "line 1");
    EXPECT_EQ(w.event_lines.back().text, "line 4");
    EXPECT_EQ(w.event_lines.back().colour, 0xFF0000FFu + 4);
    EXPECT_EQ(w.event_lines.back().time, 104.0);
}

} // namespace
