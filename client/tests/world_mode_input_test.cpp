// The mode controls on a match world without a server: what one frame's
// keys send (read back from the link's queue of messages waiting for the
// connection), the cannon hint and the balls' lifetime over the picture.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "client/tests/mode_hud_rig.h"
#include "game/proto/framing.h"
#include "game/proto/match.h"
#include "game/rules/movement.h"
#include "ui/kit/space.h"

using tln::GameWorld;

namespace {

// These are action indices into the settings' key table, as press() takes them, not key codes as
// frame() takes them.
constexpr int item_1 = 34, item_2 = 35, item_3 = 36;

// Fixture for calling mode_input() directly on the rig's world. The tests use 7 as the own
// player's id, so a cannon with gunner 7 is his and one with 9 is another's.
struct ModeInput : testing::Test {
    playtest::Rig r;

    void SetUp() override
    {
        // Sends are refused while the link is idle. In the connecting state they are accepted and
        // stay in link.waiting, which is where the tests read them back.
        r.app.session.link.state = eng::net::Client::connecting;
        // Yaw and pitch differ and are not zero, so swapped or dropped angles show up in the aim
        // checks.
        r.w.camera.yaw = 30;
        r.w.camera.pitch = 10;
    }
    void TearDown() override
    {
        r.app.session.link.waiting.clear();
        r.app.session.link.state = eng::net::Client::idle;
    }

    // One frame with those keys going down together.
    std::vector<tln::proto::Bytes> frame(const std::vector<int>& keys)
    {
        // Emptied first, so what is returned comes from this one frame.
        r.app.session.link.waiting.clear();
        for (int k : keys) r.key(k, true);
        // Set on each call, so a test of held-back input cannot go through this helper.
        r.w.input_live = true;
        r.w.mode_input();
        // Closes the frame in which the keys went down. The releases then get a frame of their
        // own, so the same key counts as newly pressed in the next call.
        r.app.window.input.end_frame();
        for (int k : keys) r.key(k, false);
        r.app.window.input.end_frame();
        return r.app.session.link.waiting;
    }
    // Takes action indices and looks up the key bound to each, so these tests hold for whatever
    // keys the rig's settings carry.
    std::vector<tln::proto::Bytes> press(const std::vector<int>& actions)
    {
        std::vector<int> keys;
        for (int a : actions) keys.push_back(r.app.settings.keys[size_t(a)]);
        return frame(keys);
    }
    // A gunner of 0 means the cannon is free, and a reload of 0 means it can fire.
    static GameWorld::ModeObjective cannon(uint8_t index, eng::Vec3 at, uint32_t gunner, float reload = 0)
    {
        GameWorld::ModeObjective o;
        o.kind = 11;
        o.index = index;
        o.position = at;
        o.player = gunner;
        o.time_left = reload;
        return o;
    }
};

// A failed decode is reported but does not stop the caller, whose own comparisons then run on
// whatever the decoder left in the struct.
tln::proto::CannonUse cannon_use(const tln::proto::Bytes& b)
{
    tln::proto::CannonUse use;
    EXPECT_TRUE(tln::proto::decode_cannon_use(b, use));
    return use;
}

TEST_F(ModeInput, CannonRequestsByReachGunnerAndReload)
{
    const eng::Vec3 me = r.w.move.pos;
    // Cannons are shifted along x only, so dx is the whole distance from the player.
    const auto at = [&](float dx) { return eng::Vec3{me.x + dx, me.y, me.z}; };
    // The expected action is 0 for taking a cannon, 1 for leaving it and 2 for firing. In the
    // third row list order beats distance: index 1 at 400 cm is out of reach, so index 4 at 100 cm
    // is taken although index 5 is nearer at 50 cm.
    struct Case {
        const char* what;
        std::vector<GameWorld::ModeObjective> cannons;
        int key;
        int action = -1; // -1: nothing sent
        uint8_t index = 0;
        uint8_t mode = 11;
    } const cases[] = {
        {"free at 170 cm is in reach", {cannon(2, at(170), 0)}, tln::action::use, 0, 2},
        {"free at 170.1 cm is not", {cannon(2, at(170.1f), 0)}, tln::action::use},
        {"the first free one in reach", {cannon(1, at(400), 0), cannon(4, at(100), 0), cannon(5, at(50), 0)},
         tln::action::use, 0, 4},
        {"use while manning leaves, never moves to the free one beside",
         {cannon(0, at(100), 0), cannon(3, at(150), 7)}, tln::action::use, 1, 3},
        {"the last manned entry is the one left", {cannon(1, at(100), 7), cannon(3, at(150), 7)},
         tln::action::use, 1, 3},
        {"fire at reload 0", {cannon(3, at(150), 7, 0)}, tln::action::shoot, 2, 3},
        {"no fire at reload 0.1", {cannon(3, at(150), 7, 0.1f)}, tln::action::shoot},
        {"shoot at a free cannon sends nothing", {cannon(3, at(100), 0)}, tln::action::shoot},
        {"another's cannon cannot be taken", {cannon(3, at(100), 9)}, tln::action::use},
        {"outside Pirate Mode nothing", {cannon(3, at(100), 0)}, tln::action::use, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.settings.mode = c.mode;
        r.w.objectives = c.cannons;
        const std::vector<tln::proto::Bytes> sent = press({c.key});
        if (c.action < 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        // Stops the test on a wrong count, because sent[0] is read next.
        ASSERT_EQ(sent.size(), 1u);
        const tln::proto::CannonUse use = cannon_use(sent[0]);
        EXPECT_EQ(use.action, c.action);
        EXPECT_EQ(use.cannon, c.index);
        if (c.action == 2) {
            // The view direction for pitch 10 and yaw 30 degrees, where yaw 0 faces +z: about
            // (0.492, 0.174, 0.853). The factor turns degrees into radians.
            const eng::Vec3 d = {std::cos(10 * 0.017453292f) * std::sin(30 * 0.017453292f),
                                 std::sin(10 * 0.017453292f),
                                 std::cos(10 * 0.017453292f) * std::cos(30 * 0.017453292f)};
            EXPECT_NEAR(use.aim.x, d.x, 1e-5f);
            EXPECT_NEAR(use.aim.y, d.y, 1e-5f);
            EXPECT_NEAR(use.aim.z, d.z, 1e-5f);
        } else {
            // Taking and leaving carry no direction, so the aim stays zero.
            EXPECT_EQ(use.aim, (eng::Vec3{}));
        }
    }
}

TEST_F(ModeInput, NothingWhileInputIsHeldBackWatchingOrDead)
{
    r.w.settings.mode = 11;
    // A free cannon at the player's own position in mode 11 would be taken by "use", so an empty
    // queue comes from the one condition changed before each press.
    r.w.objectives = {cannon(0, r.w.move.pos, 0)};
    r.w.showing_recording = true;
    EXPECT_TRUE(press({tln::action::use}).empty());
    r.w.showing_recording = false;
    r.w.alive = false;
    EXPECT_TRUE(press({tln::action::use}).empty());
    r.w.alive = true;
    // Written out by hand because frame() would switch input_live back on.
    r.app.session.link.waiting.clear();
    r.key(r.app.settings.keys[size_t(tln::action::use)], true);
    r.w.input_live = false;
    r.w.mode_input();
    EXPECT_TRUE(r.app.session.link.waiting.empty());
}

TEST_F(ModeInput, MansCannonOnlyInPirateModeAsTheGunner)
{
    r.w.objectives = {cannon(0, {}, 7)};
    r.w.settings.mode = 11;
    EXPECT_TRUE(r.w.mans_cannon());
    r.w.settings.mode = 10;
    EXPECT_FALSE(r.w.mans_cannon());
    r.w.settings.mode = 11;
    r.w.objectives = {cannon(0, {}, 8)};
    EXPECT_FALSE(r.w.mans_cannon());
    // With an own id of 0 a bare comparison of ids would match the free cannon's gunner 0, so
    // mans_cannon() has to treat 0 as nobody.
    r.w.own_id = 0;
    r.w.objectives = {cannon(0, {}, 0)};
    EXPECT_FALSE(r.w.mans_cannon()); // a free cannon is nobody's
}

TEST_F(ModeInput, HorrorItemsByRoleAndStock)
{
    // A human's three keys give items 1 to 3 and an undead's give 4 to 6. Roles 2 and 3 count as
    // undead, and so does a nonzero test class whatever the role.
    struct Case {
        const char* what;
        uint8_t role;
        uint8_t test_class;
        std::vector<int> keys;
        std::vector<uint8_t> sent;
    } const cases[] = {
        {"a human's first key is item 1", 0, 0, {item_1}, {1}},
        {"an undead's first key is item 4", 3, 0, {item_1}, {4}},
        {"a host zombie is undead too", 2, 0, {item_3}, {6}},
        {"the self-test's class makes him undead", 0, 5, {item_2}, {5}},
        {"two keys in one frame send both", 0, 0, {item_1, item_3}, {1, 3}},
        {"no stock, no message", 0, 0, {item_2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.settings.mode = 10;
        r.w.mode_players = {{7, c.role}};
        r.w.test_undead_class = c.test_class;
        // Indexed by item number. Item 2 is the one out of stock, so the second key sends nothing
        // for a human, yet sends item 5 for an undead.
        const uint16_t stock[7] = {1, 2, 0, 1, 1, 1, 1};
        std::copy(std::begin(stock), std::end(stock), r.app.session.horror_items);
        const std::vector<tln::proto::Bytes> sent = press(c.keys);
        // The sizes must agree before the loop indexes both lists. The messages are expected in
        // key order.
        ASSERT_EQ(sent.size(), c.sent.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(sent[i], (tln::proto::Bytes{uint8_t(tln::proto::Msg::UseHorrorItem), c.sent[i]}));
    }
    // Horror Mode too; other modes never.
    r.w.test_undead_class = 0;
    r.w.mode_players = {{7, 0}};
    // The stock of the last case still holds, with two of item 1, so the mode alone decides the
    // next two results.
    r.w.settings.mode = 6;
    EXPECT_EQ(press({item_1}).size(), 1u);
    r.w.settings.mode = 11;
    EXPECT_TRUE(press({item_1}).empty());
}

TEST_F(ModeInput, UndeadChoiceKeysAllInOneFrame)
{
    // Raw key codes passed to frame(): the choice is not made through the player's key bindings.
    constexpr int left = 37, right = 39, down = 40, enter = 13;
    // The choice runs from 0 to 3 and the class sent is the choice plus 3. Left from 0 wraps to 3,
    // so Down in the same frame sends class 6: the move is applied before the confirmation.
    struct Case {
        const char* what;
        int start;
        uint8_t rank;
        std::vector<int> keys;
        int choice;
        int picked; // 0: nothing sent
    } const cases[] = {
        {"Left then Down picks the class to the left", 0, 1, {left, down}, 3, 6},
        {"Right and Return", 1, 2, {right, enter}, 2, 5},
        {"a digit, then Down", 3, 1, {'1', down}, 0, 3},
        {"digits win over the arrows", 0, 1, {right, '3', down}, 2, 5},
        {"the Driller at rank 1 is locked", 0, 1, {'2', down}, 1, 0},
        {"the Driller at rank 2", 0, 2, {'2', down}, 1, 4},
        {"moving alone sends nothing", 2, 1, {left}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.settings.mode = 10;
        // The fourth field is the rank, which unlocks choice 1 at 2. The 0x40 bit marks that the
        // choice is being asked for.
        r.w.mode_players = {{7, 3, 0, c.rank, 0x40}};
        r.w.undead_choice = c.start;
        r.w.undead_chosen = false;
        const std::vector<tln::proto::Bytes> sent = frame(c.keys);
        EXPECT_EQ(r.w.undead_choice, c.choice);
        if (c.picked == 0) {
            EXPECT_TRUE(sent.empty());
            // A refused pick leaves the choice open, so the player can still move to another
            // class.
            EXPECT_FALSE(r.w.undead_chosen);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], (tln::proto::Bytes{uint8_t(tln::proto::Msg::PickClass), uint8_t(c.picked)}));
            EXPECT_TRUE(r.w.undead_chosen);
        }
    }
    // Once chosen the keys are the player's again: nothing more is sent.
    r.w.undead_chosen = true;
    EXPECT_TRUE(frame({left, down}).empty());
    // The self-test's choice goes whatever the rank.
    r.w.undead_chosen = false;
    r.app.session.link.waiting.clear();
    // Takes the class number, not the choice index: class 4 is stored as choice 1. The rank is
    // still 1 from the last case, at which the keys could not pick this class.
    r.w.choose_undead(4);
    EXPECT_EQ(r.w.undead_choice, 1);
    EXPECT_TRUE(r.w.undead_chosen);
    ASSERT_EQ(r.app.session.link.waiting.size(), 1u);
    EXPECT_EQ(r.app.session.link.waiting[0], (tln::proto::Bytes{uint8_t(tln::proto::Msg::PickClass), 4}));
}

TEST_F(ModeInput, SkillsBySlotKeyAndCooldown)
{
    r.w.settings.mode = 10;
    // The slots start at the action after weapon_1, and the class decides which skill a slot
    // holds: for class 3 the first slot sends skill 1 and the second skill 4.
    struct Case {
        const char* what;
        uint8_t horror_class;
        std::vector<int> actions;
        float cooldown_1;
        std::vector<uint8_t> skills;
    } const cases[] = {
        {"a Boss's two slots", 3, {tln::action::weapon_1 + 1, tln::action::weapon_1 + 2}, 0, {1, 4}},
        {"the second slot cooling down", 3, {tln::action::weapon_1 + 1, tln::action::weapon_1 + 2}, 0.1f, {1}},
        {"an empty slot sends nothing", 3, {tln::action::weapon_4, tln::action::reload}, 0, {}},
        {"a zombie's fifth slot is the zoom key", 1, {tln::action::zoom}, 0, {5}},
        {"no class, no skill", 0, {tln::action::weapon_1 + 1}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.mode_players = {{7, 3, c.horror_class, 1, 0}};
        // Cooldowns are counted by slot from 0, so entry 1 belongs to the second slot. Even 0.1
        // left holds that skill back while the first slot still sends.
        r.w.skill_cooldowns[1] = c.cooldown_1;
        const std::vector<tln::proto::Bytes> sent = press(c.actions);
        ASSERT_EQ(sent.size(), c.skills.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            tln::proto::UseSkill use;
            ASSERT_TRUE(tln::proto::decode_use_skill(sent[i], use));
            EXPECT_EQ(use.skill, c.skills[i]);
            // The height of the aim depends on pitch alone: sin 10 degrees is about 0.174.
            EXPECT_NEAR(use.aim.y, std::sin(10 * 0.017453292f), 1e-5f);
        }
    }
    // While the choice is asked for the skill keys do nothing.
    r.w.mode_players = {{7, 3, 3, 1, 0x40}};
    r.w.undead_chosen = false;
    EXPECT_TRUE(press({tln::action::weapon_1 + 1}).empty());
}

// The send functions report by their return value whether the message was accepted, so a caller
// can tell a refused send from a queued one.
TEST_F(ModeInput, SendsFailWithoutALink)
{
    r.app.session.link.state = eng::net::Client::idle;
    EXPECT_FALSE(r.app.session.send_use_skill(1, {0, 0, 1}, true));
    EXPECT_FALSE(r.app.session.send_mode_byte(tln::proto::Msg::PickClass, 3));
    r.app.session.link.state = eng::net::Client::connecting;
    EXPECT_TRUE(r.app.session.send_use_skill(1, {0, 0, 1}, true));
    const tln::proto::Bytes& m = r.app.session.link.waiting.back();
    // Byte 0 is the message number and byte 1 the skill. The size check comes first because both
    // are read by index.
    ASSERT_EQ(m.size(), 14u);
    EXPECT_EQ(m[0], 51);
    EXPECT_EQ(m[1], 1);
}

// Adds a GUI frame to the fixture so that drawing can be read back as vertices. The frame is made
// after the base set-up and released before the base tear-down.
struct CannonHud : ModeInput {
    std::unique_ptr<modetest::HudFrame> gui;

    void SetUp() override
    {
        ModeInput::SetUp();
        gui = std::make_unique<modetest::HudFrame>();
        r.w.settings.mode = 11;
        // Looking down +z from the origin, eye at 150 cm.
        r.w.camera.eye = {0, 150, 0};
        r.w.camera.yaw = 0;
        r.w.camera.pitch = 0;
        // Has to follow the changes to eye and angles, since the projection tests read the matrix
        // computed here. The 16:9 shape matches the 1600 by 900 stage whose centre is (800, 450).
        tln::Camera::update(r.w.camera, 16.0f / 9.0f);
    }
    void TearDown() override
    {
        gui.reset();
        ModeInput::TearDown();
    }

    // The vertex colours one pass of the hint drew.
    std::vector<uint32_t> drawn_colours()
    {
        // One entry per vertex, so colours repeat, and an empty list means that nothing was drawn.
        std::vector<uint32_t> colours;
        for (const ImDrawVert& v : gui->drawn([&] { r.w.draw_cannon_hud(1.0f / 60); }))
            colours.push_back(v.col);
        return colours;
    }
};

bool has(const std::vector<uint32_t>& colours, uint32_t c)
{
    return std::find(colours.begin(), colours.end(), c) != colours.end();
}

TEST_F(CannonHud, BallsLiveTenSecondsAndShowAsDotsWithoutTheirModel)
{
    const double now = r.app.frame_time;
    // The limit is inclusive: the ball aged 10.5 s goes, the one aged exactly 10.0 s stays. The
    // drawing pass itself removes old balls, so the list is checked only after drawn_colours().
    r.w.cannon_balls = {{{0, 150, 800}, {0, 0, 100}, now - 10.5},
                        {{0, 150, 800}, {0, 0, 100}, now - 10.0},
                        {{0, 150, 600}, {0, 0, 0}, now - 1.0}};
    const std::vector<uint32_t> colours = drawn_colours();
    ASSERT_EQ(r.w.cannon_balls.size(), 2u);
    EXPECT_EQ(r.w.cannon_balls[0].fired_at, now - 10.0);
    EXPECT_EQ(r.w.cannon_balls[1].fired_at, now - 1.0);
    // ImGui packs alpha in the top byte by default, so this is an opaque near-black and the next a
    // grey at alpha 200 of 255.
    EXPECT_TRUE(has(colours, 0xFF141212u));
    EXPECT_TRUE(has(colours, 0xC87E7878u));
    // The oldest kept ball has flown by the shared rule.
    const eng::Vec3 expected = tln::cannon_ball_position({0, 150, 800}, {0, 0, 100}, 10.0f);
    const std::string line = r.w.describe_cannon_ball();
    char head[64];
    std::snprintf(head, sizeof head, "10.00 s old at (%.0f %.0f %.0f)", double(expected.x),
                  double(expected.y), double(expected.z));
    // Finding the text at position 0 makes this a prefix test; what follows the position is left
    // open here.
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    r.w.cannon_balls.clear();
    EXPECT_EQ(r.w.describe_cannon_ball(), "no ball");
    // Ahead of the eye at its height: on screen at the picture's centre.
    r.w.cannon_balls = {{{0, 150, 600}, {}, now}};
    EXPECT_EQ(r.w.describe_cannon_ball(),
              "0.00 s old at (0 150 600), 600 cm from the eye, on screen at (800, 450) of the stage");
    // Behind the eye the distance is still a positive 600, but the projection fails and the point
    // is given as (0, 0).
    r.w.cannon_balls = {{{0, 150, -600}, {}, now}};
    EXPECT_EQ(r.w.describe_cannon_ball(),
              "0.00 s old at (0 150 -600), 600 cm from the eye, off screen (0, 0) of the stage");
}

TEST_F(CannonHud, HintByGunnerAndReload)
{
    // Taken from the palette rather than written as numbers, so a changed theme does not break the
    // test.
    const uint32_t near_white_grey = tln::ui::palette()[13].packed(1.0f);
    const uint32_t light_gold = tln::ui::palette()[10].packed(1.0f);
    const eng::Vec3 me = r.w.move.pos;
    struct Case {
        const char* what;
        GameWorld::ModeObjective cannon;
        uint32_t colour; // 0: no hint
    } const cases[] = {
        {"free in reach", cannon(0, {me.x + 170, me.y, me.z}, 0), light_gold},
        {"free out of reach", cannon(0, {me.x + 171, me.y, me.z}, 0), 0},
        {"manned and loading", cannon(0, me, 7, 2.5f), near_white_grey},
        {"manned and loaded", cannon(0, me, 7, 0), light_gold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No balls are set in this test, so an empty picture means that no hint was drawn.
        r.w.objectives = {c.cannon};
        const std::vector<uint32_t> colours = drawn_colours();
        if (c.colour == 0)
            EXPECT_TRUE(colours.empty());
        else
            EXPECT_TRUE(has(colours, c.colour));
    }
    // The loaded cannon drew its hint in the last case, so being dead is what removes it here.
    r.w.alive = false;
    r.w.objectives = {cannon(0, me, 7, 0)};
    EXPECT_TRUE(drawn_colours().empty());
}

TEST_F(CannonHud, ProjectionKeepsTheTenPercentMargin)
{
    // A point straight ahead at 1000 cm, then moved sideways so that x / w
    // is exactly 1.1 and just beyond it.
    float x = 0, y = 0;
    ASSERT_TRUE(r.w.project_to_screen({0, 150, 1000}, x, y));
    EXPECT_NEAR(x, 800, 1e-3f);
    EXPECT_NEAR(y, 450, 1e-3f);
    const float* m = r.w.camera.view_projection.m;
    // With the camera facing +z, clip x = px * m[0] and w = pz * m[11] + m[15].
    const float w = 1000 * m[11] + m[15];
    // Solves px * m[0] / w = 1.1 for px, the sideways position exactly on the margin.
    const float px = 1.1f * w / m[0];
    // Pulled in by a hundred-thousandth so that float rounding cannot push the point over the
    // limit.
    EXPECT_TRUE(r.w.project_to_screen({px * 0.99999f, 150, 1000}, x, y));
    // (1.1 * 0.5 + 0.5) * 1600 is 1680: a point 80 units past the right edge still counts as
    // projected.
    EXPECT_NEAR(x, (1.1f * 0.5f + 0.5f) * 1600, 0.5f);
    EXPECT_FALSE(r.w.project_to_screen({px * 1.001f, 150, 1000}, x, y));
    EXPECT_FALSE(r.w.project_to_screen({0, 150, -1000}, x, y)); // behind
    EXPECT_FALSE(r.w.project_to_screen({0, 150, 2}, x, y));     // w below 5
}

} // namespace
