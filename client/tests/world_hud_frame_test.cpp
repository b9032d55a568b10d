// The HUD frame inside the GUI frame in fill mode, as the match screen calls
// it: the white-out and the smoke veil, the hidden mode, the notice line,
// what a recording shows, the damage numbers' conditions and the result
// bar's rectangle, read back from the GUI's two draw lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/session/session.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/world.h"
#include "data/names.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/movement.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace {

using tln::GameWorld;

// Packed as ImGui stores vertex colours, with alpha in the top byte and red in the lowest: 0x96 is
// an alpha of 150. The tests compare whole words, so a change of tint or of alpha in the HUD must
// be made here too.
constexpr uint32_t veil = 0x96A5AAAAu;
// Colour without alpha: tests put the alpha they expect into the top byte, or mask it off to look
// for the tint at any strength.
constexpr uint32_t notice_yellow = 0x60DEFFu;

// Copies of the vertices one frame added, split by draw list. Being copies, they stay valid after
// the next NewFrame resets ImGui's own buffers.
struct Drawn {
    std::vector<ImDrawVert> back, front;
};

// Members are destroyed in reverse order, so the world goes before the app it was built on, and
// the temporary folder goes last. Keep that order when adding members.
struct HudFrame : testing::Test {
    engtest::TempFolder tmp{"hud-frame"};
    modetest::HudFrame gui;
    tln::App app;
    std::unique_ptr<GameWorld> w;

    // Builds a fresh world on the fixture data; the data root must be set before the world is
    // made. It may be called again inside a test to start over, but app itself is then reused, so
    // the session and any setting not assigned here carry over.
    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        fill_mode(1600, 900);
        // The clock stands still unless a test moves it. Ages and deadlines are set relative to
        // this value, so 100 leaves room for times in the past.
        app.frame_time = 100.0;
        app.picture_width = 1600;
        app.picture_height = 900;
        w = std::make_unique<GameWorld>(app);
        w->is_ready = true;
        w->own_id = 1;
        w->camera.eye = {0, 150, 0};
        w->camera.fov = 90;
        // Must follow the eye and field of view set above, from which the camera's derived state
        // is computed; 16:9 matches the 1600 x 900 picture.
        tln::Camera::update(w->camera, 16.0f / 9.0f);
        // The crosshair is turned off so that its vertices do not mix with those the tests look
        // for, above all where a list must be empty.
        app.settings.crosshair.lines = app.settings.crosshair.ring = app.settings.crosshair.dot = false;
    }

    // Display size, scale mode and area must agree, or positions read from the vertices would not
    // match UI units. At a height of 900 the tests treat one unit as one pixel.
    void fill_mode(float width, float height)
    {
        ImGui::GetIO().DisplaySize = {width, height};
        tln::ui::set_scale_mode(tln::ui::ScaleFill);
        tln::ui::set_area({0, 0, width, height}, width, height);
    }

    // One whole HUD frame: what it adds to the background and foreground lists.
    Drawn frame()
    {
        Drawn d;
        ImGui::NewFrame();
        ImDrawList* back = ImGui::GetBackgroundDrawList();
        ImDrawList* front = ImGui::GetForegroundDrawList();
        // The lists may already hold vertices when the HUD starts, so only what lies past these
        // sizes is counted as the HUD's.
        const int b0 = back->VtxBuffer.Size, f0 = front->VtxBuffer.Size;
        w->draw_hud();
        d.back.assign(back->VtxBuffer.begin() + b0, back->VtxBuffer.end());
        d.front.assign(front->VtxBuffer.begin() + f0, front->VtxBuffer.end());
        // EndFrame rather than Render: the vertices are already copied and no draw data is needed,
        // yet the frame must be closed before the next NewFrame.
        ImGui::EndFrame();
        return d;
    }

    // Stamped with the current frame time, so the line has age zero and is not yet due to expire.
    void add_feed_line()
    {
        GameWorld::KillFeedLine line;
        line.killer = "Alpha";
        line.victim = "Bravo";
        line.weapon = "M4";
        line.time = app.frame_time;
        w->kill_feed.push_back(line);
    }
};

// Counts exact matches of all four channels. A plain filled rectangle has four vertices, so the
// result divided by four is the number of such fills.
size_t count_of(const std::vector<ImDrawVert>& vertices, uint32_t colour)
{
    size_t n = 0;
    for (const ImDrawVert& v : vertices) n += v.col == colour;
    return n;
}

TEST_F(HudFrame, NothingIsDrawnBeforeTheWorldIsReady)
{
    w->is_ready = false;
    // The white-out goes to the foreground list and the feed line to the background list, so each
    // list would have something to show if the ready check were missing.
    w->blinded_until = app.frame_time + 1;
    add_feed_line();
    const Drawn d = frame();
    EXPECT_TRUE(d.back.empty());
    EXPECT_TRUE(d.front.empty());
}

TEST_F(HudFrame, WhiteOutCoversTheUiSpaceAndFadesOverItsLastSecond)
{
    // Alpha is 255 times the seconds left, capped at 255 and cut to a whole number: 0.5 s gives
    // 127.5, hence 127, and 0.25 s gives 63.75, hence 63. At exactly zero seconds nothing is
    // drawn.
    const struct {
        double left;
        uint32_t alpha; // 0: none drawn
    } cases[] = {{0.5, 127}, {2.0, 255}, {1.0, 255}, {0.25, 63}, {0.0, 0}, {-1.0, 0}};
    for (const auto& c : cases) {
        w->blinded_until = app.frame_time + c.left;
        const Drawn d = frame();
        const uint32_t colour = c.alpha << 24 | 0xFFFFFFu;
        if (c.alpha == 0) {
            // The alpha is masked off, so that a white fill left over at any faint alpha fails as
            // well.
            for (const ImDrawVert& v : d.front) EXPECT_NE(v.col & 0xFFFFFFu, 0xFFFFFFu) << c.left;
            continue;
        }
        // The bounds are left, top, right and bottom in x, y, z and w. Matching on the exact alpha
        // checks the fade and the extent together.
        const ImVec4 b = modetest::colour_bounds(d.front, colour);
        EXPECT_EQ(b.x, 0) << c.left;
        EXPECT_EQ(b.y, 0) << c.left;
        EXPECT_EQ(b.z, 1600) << c.left;
        EXPECT_EQ(b.w, 900) << c.left;
    }
}

TEST_F(HudFrame, EachSmokeNearTheEyeAddsOneVeil)
{
    // The range ends just short of 400: 399 counts and 400 does not. Bit 0x80 in the player's own
    // flags suppresses the veil even with two smokes close by.
    const struct {
        std::vector<float> distances;
        uint8_t own_flags;
        size_t fills;
    } cases[] = {
        {{100, 399}, 0, 2},
        {{400}, 0, 0},
        {{50, 4000}, 0, 1},
        {{100, 200}, 0x80, 0},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        w->smokes.clear();
        for (float d : c.distances) {
            tln::MatchEffects::Smoke s;
            // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so the smoke lies
            // exactly d from the eye: 100 becomes an offset of 60 and 80. Using both axes catches
            // a distance taken along only one.
            s.centre = {w->camera.eye.x + d * 0.6f, w->camera.eye.y, w->camera.eye.z + d * 0.8f};
            s.ends_at = app.frame_time + 10;
            w->smokes.push_back(s);
        }
        // The row's first field matches own_id, which makes these the flags of the player himself.
        w->mode_players = {{1, 0, 0, 0, c.own_flags}};
        const Drawn d = frame();
        // Veils stack instead of merging: two smokes in range must give eight vertices, not four.
        EXPECT_EQ(count_of(d.back, veil), 4 * c.fills) << c.distances.size() << " " << int(c.own_flags);
        if (c.fills) {
            const ImVec4 b = modetest::colour_bounds(d.back, veil);
            EXPECT_EQ(b.z - b.x, 1600);
            EXPECT_EQ(b.w - b.y, 900);
        }
    }
}

TEST_F(HudFrame, NoticeFadesOverItsLastSecondAndMovesUpWhenHidden)
{
    // The notice lives four seconds and fades in the last. At age 3.5 half a second is left, so
    // yellow falls from 255 to 127 and the shadow from 200 to 100; at 3.75 they are 63 and 50. An
    // empty text draws nothing at any age.
    const struct {
        std::string text;
        double age;
        bool hidden;
        uint32_t yellow_alpha, black_alpha; // 0: nothing drawn
        float y;
    } cases[] = {
        {"[HUD on]", 1.0, false, 255, 200, 214},
        {"[HUD off]   Press F9 to bring it back.", 0.0, true, 255, 200, 18},
        {"[HUD on]", 3.5, false, 127, 100, 214},
        {"[HUD on]", 3.75, true, 63, 50, 18},
        {"[HUD on]", 4.5, false, 0, 0, 0},
        {"", 0.5, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        w->toggle_notice = c.text;
        w->toggle_notice_time = app.frame_time - c.age;
        w->hud_hidden = c.hidden;
        const Drawn d = frame();
        const uint32_t yellow = c.yellow_alpha << 24 | notice_yellow;
        if (c.yellow_alpha == 0) {
            for (const ImDrawVert& v : d.front) EXPECT_NE(v.col & 0xFFFFFFu, notice_yellow) << c.age;
            continue;
        }
        const ImVec4 y = modetest::colour_bounds(d.front, yellow);
        // Black has no colour bits, so the shifted alpha alone is the whole packed colour of the
        // shadow.
        const ImVec4 k = modetest::colour_bounds(d.front, c.black_alpha << 24);
        // A positive width shows that glyphs of this colour were found at all; without it the
        // position checks below would compare empty bounds.
        ASSERT_GT(y.z, y.x) << c.age;
        ASSERT_GT(k.z, k.x) << c.age;
        EXPECT_NEAR(y.x, 20, 2) << c.age;
        // Glyphs do not fill their line, so the text is only required to lie within the 18 units
        // below the expected top.
        EXPECT_GE(y.y, c.y) << c.age;
        EXPECT_LT(y.w, c.y + 18) << c.age;
        // The dark copy lies one unit right and down.
        EXPECT_NEAR(k.x - y.x, 1, 0.01) << c.age;
        EXPECT_NEAR(k.y - y.y, 1, 0.01) << c.age;
    }
}

TEST_F(HudFrame, TouchControlsInUseDrawInBothModesWhileTheSettingIsOn)
{
    // A finger lands on the window once: the controls come into use.
    app.window.width = 1600;
    app.window.height = 900;
    eng::TouchPoint finger;
    finger.id = 1, finger.x = 1200, finger.y = 200, finger.went_down = true;
    app.window.touches = {finger};
    tln::TouchControls::Flags flags;
    flags.input_allowed = flags.alive = true;
    // The only update in this test: in_use stays set from here on, so the loop below changes
    // nothing but the hidden mode and the setting.
    w->touch.update(app.window, app.settings, flags);
    ASSERT_TRUE(w->touch.in_use);

    const uint32_t stick_idle = tln::touch_colours(app.settings.touch_opacity).stick_idle;
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        w->hud_hidden = hidden;
        app.settings.touch_controls = true;
        EXPECT_TRUE(modetest::has_colour(frame().back, stick_idle));
        // The controls are still in use here, so it is the setting alone that must keep them from
        // being drawn.
        app.settings.touch_controls = false;
        EXPECT_FALSE(modetest::has_colour(frame().back, stick_idle));
    }
}

TEST_F(HudFrame, HiddenModeDropsThePlayHudButKeepsChatNoticeMenuAndTuner)
{
    w->alive = true;
    add_feed_line();
    w->toggle_notice = "[HUD off]";
    w->toggle_notice_time = app.frame_time;
    const Drawn shown = frame();
    EXPECT_FALSE(shown.back.empty()); // the kill feed

    w->hud_hidden = true;
    const Drawn hidden = frame();
    // The feed line is still queued and of age zero, so only the hidden mode can have emptied the
    // list. This has to be checked before the chat line is added, which draws on the same list.
    EXPECT_TRUE(hidden.back.empty());
    EXPECT_TRUE(modetest::has_colour(hidden.front, 0xFF000000u | notice_yellow));

    tln::Session::ChatEntry line;
    line.line.scope = 2;
    line.line.team = 2;
    line.line.text = "still here";
    line.time = app.frame_time;
    app.session.lobby_chat.push_back(line);
    EXPECT_FALSE(frame().back.empty());

    // The mission panel (on its dark panel) and the score table, both above
    // the GUI's windows.
    w->toggle_notice.clear();
    // The first row is the baseline: with the notice cleared the foreground list must be empty, so
    // whatever the other rows find there comes from the held key.
    const struct {
        bool mission, tab;
    } panels[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : panels) {
        w->objective_key_held = c.mission;
        w->scores_key_held = c.tab;
        const Drawn d = frame();
        EXPECT_EQ(modetest::has_colour(d.front, 0xDB1C1E1Eu), c.mission) << c.mission << c.tab;
        EXPECT_EQ(!d.front.empty(), c.mission || c.tab) << c.mission << c.tab;
    }
    w->objective_key_held = w->scores_key_held = false;

    const struct {
        bool menu, tuner;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        w->menu_open = c.menu;
        w->view_tuner_open = c.tuner;
        // The frame is run by hand, not through frame(), because the windows have to be looked up
        // while it is still open.
        ImGui::NewFrame();
        w->draw_hud();
        ImGuiWindow* menu = ImGui::FindWindowByName("##matchmenu");
        ImGuiWindow* tuner = ImGui::FindWindowByName("##viewtune");
        // ImGui keeps a window's record after it stops being submitted, so finding it by name is
        // not enough: Active says whether this frame drew it. The last row, with both closed
        // again, depends on that.
        EXPECT_EQ(menu && menu->Active, c.menu) << c.menu << c.tuner;
        EXPECT_EQ(tuner && tuner->Active, c.tuner) << c.menu << c.tuner;
        ImGui::EndFrame();
    }
}

TEST_F(HudFrame, DamageNumbersNeedTheSettingAndNoScoreTable)
{
    GameWorld::Soldier& s = w->soldiers[7];
    s.id = 7;
    // The feet are set so that the point 26 units above the standing height is level with the eye,
    // 1000 units along z, which brings the number into view.
    s.position = {0, w->camera.eye.y - (tln::stance_height(w->tuning, 0) + 26), 1000};
    // The first row meets every condition; each other row breaks exactly one, so a failure names
    // the condition that was ignored.
    const struct {
        bool setting, tab, over, test_scores, drawn;
    } cases[] = {
        {true, false, false, false, true},  {false, false, false, false, false},
        {true, true, false, false, false},  {true, false, true, false, false},
        {true, false, false, true, false},
    };
    for (const auto& c : cases) {
        // A new hit is noted for each row, so that every frame has a fresh number to show or hold
        // back.
        w->note_hit_given(7, 40, false, app.frame_time);
        app.settings.damage_numbers = c.setting;
        w->scores_key_held = c.tab;
        w->match_over = c.over;
        w->test_show_scores = c.test_scores;
        const Drawn d = frame();
        EXPECT_EQ(modetest::has_colour(d.back, 0xFF60DEFFu), c.drawn)
            << c.setting << c.tab << c.over << c.test_scores;
    }
}

TEST_F(HudFrame, ResultBarRectangleOnlyOnceTheMatchIsOver)
{
    fill_mode(2400, 900); // a UI space 2400 units wide
    // Four different values that no real rectangle would give, so that a refused call can be seen
    // to leave each output untouched.
    float l = -1, t = -2, r = -3, b = -4;
    EXPECT_FALSE(w->result_panel_rect(l, t, r, b));
    EXPECT_EQ(l, -1);
    EXPECT_EQ(t, -2);
    EXPECT_EQ(r, -3);
    EXPECT_EQ(b, -4);

    w->match_over = true;
    ASSERT_TRUE(w->result_panel_rect(l, t, r, b));
    // The bar is placed from the middle of the space, 2400 / 2 = 1200: left is 1200 - 322 = 878
    // and right 878 + 645.12 = 1523.12. Its height is 140.
    EXPECT_FLOAT_EQ(l, 1200 - 322);
    EXPECT_FLOAT_EQ(r, 1200 - 322 + 645.12f);
    EXPECT_FLOAT_EQ(t, 657.04f);
    EXPECT_FLOAT_EQ(b, 797.04f);
}

TEST_F(HudFrame, UndeadSkillBarAtTheBottomRightBelowTheItemKeysWhileHePlaysAnUndead)
{
    // Both fills are black and differ only in alpha, 0xAA against 0xA0, which is what lets the two
    // groups of boxes be told apart in one list.
    constexpr uint32_t skill_box = 0xAA000000u, item_box = 0xA0000000u;
    w->settings.mode = 10;
    app.session.horror_items[4] = 1; // the undead's item keys show too
    app.session.horror_items[0] = 1; // and a human's
    const struct {
        const char* what;
        uint8_t role, horror_class;
        bool alive, hidden, bar;
    } cases[] = {
        {"an undead", 3, 1, true, false, true},
        {"a host zombie", 2, 1, true, false, true},
        {"a human", 0, 0, true, false, false},
        {"a dead undead", 3, 1, false, false, false},
        {"an undead with the HUD hidden", 3, 1, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first field is the player's own id, so role and class are his; alive comes from the
        // world and not from this row.
        w->mode_players = {{1, c.role, c.horror_class, 2, 0}};
        w->alive = c.alive;
        w->hud_hidden = c.hidden;
        const Drawn d = frame();
        const ImVec4 bar = modetest::colour_bounds(d.back, skill_box);
        if (!c.bar) {
            EXPECT_FALSE(modetest::has_colour(d.back, skill_box));
            continue;
        }
        // A Zombie's five skills, 64 apart, leftward from W - 30 at H - 96.
        EXPECT_NEAR(bar.x, 1600 - 30 - 5 * 64, 1.0f);
        // The last of the five boxes starts at 1570 - 64 = 1506 and is 56 wide, so the bar ends at
        // 1562, eight units short of a full step.
        EXPECT_NEAR(bar.z, 1600 - 30 - 64 + 56, 1.0f);
        EXPECT_NEAR(bar.y, 900 - 96, 1.0f);
        EXPECT_NEAR(bar.w, 900 - 96 + 56, 1.0f);
        // The item keys (and nothing else of that fill, no ammo panel) end
        // above the bar's title at H - 130.
        const ImVec4 keys = modetest::colour_bounds(d.back, item_box);
        // Makes sure item keys were found, so that the check that they end above 770 cannot pass
        // on empty bounds.
        ASSERT_GT(keys.w, keys.y);
        EXPECT_NEAR(keys.x, 1600 - 66, 1.0f);
        EXPECT_LT(keys.w, 900 - 130);
    }
}

// Loaded and waiting for the first spawn the soldier is not alive, yet not
// down either: the death screen waits for a death in play.
TEST_F(HudFrame, NoDeathScreenBeforeTheFirstSpawn)
{
    w->settings.mode = 1; // respawns: "Back in ..."
    // Runs a whole frame and keeps just the lines belonging to the death screen, in drawing order,
    // so that the results can be compared as complete lists.
    const auto death_lines = [&] {
        std::vector<tln::ui::DrawnText> texts;
        tln::ui::record_drawn_texts(&texts);
        frame();
        // The recorder holds a pointer to the local vector, so it must be detached before the
        // lambda returns.
        tln::ui::record_drawn_texts(nullptr);
        std::vector<std::string> lines;
        for (const tln::ui::DrawnText& t : texts)
            if (t.text.rfind("YOU ", 0) == 0 || t.text.rfind("Back in", 0) == 0) lines.push_back(t.text);
        return lines;
    };
    // Messages are encoded and then handed to on_message, so the tests change the world's state by
    // the same handler a received message goes through.
    const auto receive = [&](const tln::proto::Bytes& message) { w->on_message(message.data(), message.size()); };
    ASSERT_FALSE(w->alive);
    app.frame_time += 5; // long after anything began
    EXPECT_EQ(death_lines(), std::vector<std::string>{});

    tln::proto::Spawn spawn;
    spawn.id = 1;
    receive(tln::proto::encode_spawn(spawn));
    ASSERT_TRUE(w->alive);
    EXPECT_EQ(death_lines(), std::vector<std::string>{});

    tln::proto::Kill fall;
    // Killer and victim are both the player's own id, which selects the title for a death by his
    // own hand.
    fall.killer = fall.victim = 1;
    receive(tln::proto::encode_kill(fall));
    ASSERT_FALSE(w->alive);
    // The clock has not moved since the kill, so the countdown still shows its full three seconds.
    EXPECT_EQ(death_lines(), (std::vector<std::string>{"YOU TOOK YOURSELF OUT", "Back in 3.0 s"}));
}

// What one frame writes, in order, through the kit's text primitives.
std::vector<std::string> frame_texts(HudFrame& f)
{
    std::vector<tln::ui::DrawnText> texts;
    // Recording must bracket the frame, and is switched off again below before the vector it
    // writes to goes out of scope.
    tln::ui::record_drawn_texts(&texts);
    f.frame();
    tln::ui::record_drawn_texts(nullptr);
    std::vector<std::string> out;
    for (const tln::ui::DrawnText& t : texts) out.push_back(t.text);
    return out;
}

bool has_text(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// rfind with position 0 can match only at the very start, so a prefix occurring later in a text
// does not count.
bool has_prefix(const std::vector<std::string>& texts, const std::string& prefix)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

// A late joiner in a mode that spawns nobody during a round is kept out
// until the next one: he watches at once, told what he waits for, and
// nothing says he went down. Until the server's catch-up arrives no round
// is claimed.
TEST_F(HudFrame, LateJoinerInARoundUnderWayWatchesAtOnceWithoutADeathTitle)
{
    for (const int mode : {0, 9, 6}) { // Team Battle, Occupy, Horror Mode
        SCOPED_TRACE(mode);
        // Each mode needs a new world: the round start received in the previous pass would
        // otherwise already be known, and the checks made before the catch-up would fail.
        SetUp();
        w->settings.mode = uint8_t(mode);
        GameWorld::Soldier& other = w->soldiers[2];
        other.id = 2;
        other.name = "Bravo";
        other.team = 0;
        other.alive = true;
        // Set directly, since frame() only draws and runs no input step.
        w->followed_id = 2; // the spectator's pick, made by the frame's input step
        ASSERT_FALSE(w->alive);

        std::vector<std::string> texts = frame_texts(*this);
        EXPECT_FALSE(has_prefix(texts, "SPECTATING")) << "before the catch-up nothing is known";
        EXPECT_FALSE(has_text(texts, "ROUND 0"));

        tln::proto::RoundStart start;
        start.round = 3;
        start.time_left = 120;
        const tln::proto::Bytes message = tln::proto::encode_round_start(start);
        w->on_message(message.data(), message.size());
        texts = frame_texts(*this);
        EXPECT_TRUE(has_text(texts, "SPECTATING  Bravo"));
        EXPECT_TRUE(has_prefix(texts, "Click: next   Right click: previous   Space: "));
        EXPECT_TRUE(has_text(texts, "Waiting for the next round"));
        EXPECT_FALSE(has_prefix(texts, "YOU ")) << "he has not died";
        EXPECT_FALSE(has_prefix(texts, "Back in"));
        EXPECT_TRUE(has_text(texts, "ROUND 3"));
    }
}

// A mode with respawns spawns the late joiner a moment after his catch-up:
// nothing shows before that spawn.
TEST_F(HudFrame, LateJoinerOfAModeWithRespawnsSeesNoWaitingForm)
{
    w->settings.mode = 1;
    tln::proto::RoundStart start;
    start.round = 1;
    start.time_left = 300;
    const tln::proto::Bytes message = tln::proto::encode_round_start(start);
    w->on_message(message.data(), message.size());
    const std::vector<std::string> texts = frame_texts(*this);
    EXPECT_FALSE(has_text(texts, "Waiting for the next round"));
    EXPECT_FALSE(has_prefix(texts, "YOU "));
    EXPECT_FALSE(has_prefix(texts, "Back in"));
}

// His own escape takes him out of the round; he did not go down.
TEST_F(HudFrame, EscapedSoldierIsToldHeEscapedNotThatHeIsDown)
{
    w->settings.mode = 0;
    const auto receive = [&](const tln::proto::Bytes& message) { w->on_message(message.data(), message.size()); };
    tln::proto::Spawn spawn;
    spawn.id = 1;
    receive(tln::proto::encode_spawn(spawn));
    ASSERT_TRUE(w->alive);
    tln::proto::ModeEvent escape;
    // With the player's own id, an event of this kind ends his life in the round without any kill
    // message, so the screen must tell the two cases apart.
    escape.kind = 9;
    escape.player = 1;
    escape.index = 1;
    receive(tln::proto::encode_mode_event(escape));
    ASSERT_FALSE(w->alive);
    std::vector<std::string> texts = frame_texts(*this);
    EXPECT_TRUE(has_text(texts, "YOU ESCAPED"));
    EXPECT_FALSE(has_text(texts, "YOU ARE DOWN"));
    EXPECT_TRUE(has_text(texts, "Waiting for the next round"));

    // Spawning again must clear the remembered escape; otherwise the kill that follows would still
    // be titled as one.
    receive(tln::proto::encode_spawn(spawn)); // the next round
    tln::proto::Kill fall;
    fall.killer = fall.victim = 1;
    fall.flags = 0;
    receive(tln::proto::encode_kill(fall));
    texts = frame_texts(*this);
    EXPECT_FALSE(has_text(texts, "YOU ESCAPED")) << "a later death is a death";
    EXPECT_TRUE(has_text(texts, "YOU TOOK YOURSELF OUT"));
}

TEST_F(HudFrame, DeathScreenHeldBackUntilTheUndeadKindIsChosen)
{
    // With test_class at 0 the screen is held while flag 0x40 is set and nothing has been chosen.
    // With a test class set, the companion value alone decides: the last row has 0x40 and no
    // choice, yet is not held.
    const struct {
        uint8_t test_class;
        bool companion;
        uint8_t own_flags;
        bool chosen, held;
    } cases[] = {
        {0, false, 0x00, false, false}, {0, false, 0x40, false, true}, {0, false, 0x40, true, false},
        {4, true, 0x00, false, true},   {4, false, 0x40, false, false},
    };
    for (const auto& c : cases) {
        w->test_undead_class = c.test_class;
        w->test_choice_panel = c.companion;
        w->mode_players = {{1, 0, 0, 0, c.own_flags}};
        w->undead_chosen = c.chosen;
        EXPECT_EQ(w->death_screen_held_back(), c.held)
            << int(c.test_class) << c.companion << int(c.own_flags) << c.chosen;
    }
}

} // namespace

namespace {

TEST_F(HudFrame, ScopeWhenScopedAndScoreTableWhenAskedForAlsoWithTheHudHidden)
{
    const tln::WeaponInfo* aug = tln::weapon_by_code("aug");
    ASSERT_TRUE(aug);
    w->alive = true;
    w->loadout[0] = aug->id;
    w->slot = 0;
    w->soldiers[1].id = 1;
    // The key under which the score table's picture is cached: library name, a bar, then the path.
    // Its presence stands for the table having been drawn.
    const std::string board = std::string(cv1::data::library_name(4)) + "|inf/tab/base/team_tab.tga";
    const struct {
        bool scoped, hidden, tab, over, test_scores;
        bool scope_drawn, table_drawn;
    } cases[] = {
        {true, false, false, false, false, true, false},  {true, true, false, false, false, true, false},
        {false, false, true, false, false, false, true},  {false, true, true, false, false, false, true},
        {false, false, false, true, false, false, true},  {false, true, false, false, true, false, true},
        {false, false, false, false, false, false, false}, {false, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scoped << c.hidden << c.tab << c.over << c.test_scores);
        w->scoped = c.scoped;
        w->hud_hidden = c.hidden;
        w->scores_key_held = c.tab;
        w->match_over = c.over;
        w->test_show_scores = c.test_scores;
        // The cache outlives a frame, so it is emptied first; a key found afterwards was put there
        // by this frame.
        app.sheets.images.clear();
        const Drawn d = frame();
        // The scope's hairlines in 235 black, on the background list.
        EXPECT_EQ(modetest::has_colour(d.back, 0xEB000000u), c.scope_drawn);
        EXPECT_EQ(app.sheets.images.count(board), c.table_drawn ? 1u : 0u);
    }

    // A recording's spectator HUD shows the table while Tab is held, and no scope.
    w->showing_recording = true;
    // Left on for both passes, so the missing hairlines are due to the recording and not to an
    // unscoped weapon.
    w->scoped = true;
    w->hud_hidden = w->match_over = w->test_show_scores = false;
    for (const bool tab : {true, false}) {
        SCOPED_TRACE(tab);
        w->scores_key_held = tab;
        app.sheets.images.clear();
        const Drawn d = frame();
        EXPECT_FALSE(modetest::has_colour(d.back, 0xEB000000u));
        EXPECT_EQ(app.sheets.images.count(board), tab ? 1u : 0u);
    }
}

} // namespace
