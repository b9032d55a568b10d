// The main walk from the loading screen on, stepped on a bare application
// with a loaded match world of a flat floor and one wall, its clock set by
// the test: "--quick" ends after the sky picture with the sound line and
// its file, the whole walk waits at 50 for a soldier who never jumps, a
// pose is photographed without the sound, the air test's turn, the scope
// with and without a scoped weapon, the watch with nobody else, the glow
// probe, the staff panel's tabs with the detour, and the replay's cameras
// and seek.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "autotest/driver.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "client/tests/world_play_rig.h"
#include "client/ui_state.h"
#include "client/world/world.h"
#include "data/map.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/weapons.h"

namespace {

// Holds what the code under test logs while it lives. The sink is one for the whole process and
// its lambda keeps `this`, so two of these must not overlap, the object must not move, and the
// destructor has to take the sink away before `lines` is gone.
struct Logged {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
    Logged()
    {
        eng::set_log_sink([this](int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(level, text);
        });
    }
    ~Logged() { eng::set_log_sink(nullptr); }
    // Counts the lines that match in both level and whole text, from the object's making on.
    // Nothing empties the list, so a test that loops over cases counts the lines of its earlier
    // cases too, and its expected texts must differ from case to case.
    int count(int level, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& [l, t] : lines) n += l == level && t == text;
        return n;
    }
    // The lines beginning with `start`, whatever their level.
    std::vector<std::string> starting(const std::string& start)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> found;
        for (const auto& [l, t] : lines)
            if (t.rfind(start, 0) == 0) found.push_back(t);
        return found;
    }
};

// Drives the walk without App's own loop: a test enters a stage directly, sets the world as that
// stage should find it, then runs frames on a clock that moves only when told to. The order of the
// members matters: `log` is built before `app` and destroyed after it, so what the application
// logs at its start and end is caught, and `folder` outlives both.
struct WalkMatch : testing::Test {
    engtest::TempFolder folder{"walk-match"};
    Logged log;
    tln::App app;
    std::vector<std::string> shots; // every screenshot asked for, in order
    std::vector<int32_t> stages;    // every stage entered, in order
    double clock = 100.0;
    double frame = 0.05; // seconds between the frames run_for steps

    void SetUp() override
    {
        app.settings.keys[size_t(tln::action::blood)] = 0; // never saves the settings file
        app.options.autotest = folder.path;
        app.world = std::make_unique<tln::GameWorld>(app);
        tln::GameWorld& w = *app.world;
        // The world gets its collision straight from the rig and has no map; tests whose stages
        // look at spawns add a map of their own.
        w.collision = playtest::floor_and_wall();
        w.own_id = 7;
        w.alive = true;
        w.health = 100;
        w.place_soldier({0, 50, 0}, 0, 0);
        w.is_ready = true;
        app.screen = tln::Screen::match;
        app.frame_time = clock;
    }

    tln::GameWorld& world() { return *app.world; }

    // Jumps to a stage from wherever the walk stands. The stage is noted here because step() notes
    // only changes that happen within its own frame and would miss this one.
    void enter(int32_t stage)
    {
        tln::autotest::advance(app, stage);
        stages.push_back(stage);
    }
    // One frame of the walk at the clock, as App::frame calls it, the
    // screenshot taken and cleared after it.
    void step()
    {
        app.frame_time = clock;
        // The stage is compared before and after the frame, so `stages` gains at most one entry a
        // frame: the stage the walk stands on when the frame ends.
        const int32_t before = app.autotest_step;
        tln::autotest::step(app, tln::autotest::walk_match_stage);
        if (app.autotest_step != before) stages.push_back(app.autotest_step);
        if (!app.screenshot_request.empty()) shots.push_back(app.screenshot_request);
        // Clearing the request stands in for the picture being taken. Left set, it would be noted
        // again on the following frame and `shots` would show pictures nobody asked for.
        app.screenshot_request.clear();
    }
    // Frames `frame` apart until the run ends, `until` holds or `seconds`
    // (rounded to whole frames) pass.
    void run_for(double seconds, const std::function<bool()>& until = nullptr)
    {
        // Rounded, not cut off: 29.9 / 0.05 may come out a hair under 598, and cutting would lose
        // a frame. A time of 0 runs no frames at all.
        const long frames = std::lround(seconds / frame);
        for (long i = 0; i < frames && !app.quit; ++i) {
            // The clock moves before the step, so the frame sees the new time and `clock` still
            // holds that frame's time when `until` ends the run. The caller isn't told whether
            // `until` held or the time ran out, so tests check the stage afterwards.
            clock += frame;
            // The clock takes the whole frame while the match takes at most 0.1 s of it: at a
            // `frame` of 0.25, ten seconds on the clock are 40 frames and 4 seconds of the match.
            app.dt = float(std::min(frame, 0.1)); // as the App caps a frame's step
            step();
            if (until && until()) return;
        }
    }
};

TEST_F(WalkMatch, QuickEndsAfterTheSkyWithTheSoundLineAndItsFile)
{
    app.options.quick = true;
    app.screen = tln::Screen::loading;
    // Stage 11 gets one frame on the loading screen, which gives "10_loading", before the screen
    // turns to the match. With the match screen set first there would be no loading screen to
    // photograph.
    enter(11);
    step();
    app.screen = tln::Screen::match;
    // Thirty seconds is a ceiling, not the length of the walk: run_for stops on the frame that
    // sets `quit`.
    run_for(30);

    EXPECT_TRUE(app.quit);
    EXPECT_EQ(shots, (std::vector<std::string>{"10_loading", "11_match", "12_match_2", "13_match_sky"}));
    EXPECT_EQ(stages, (std::vector<int32_t>{11, 12, 16, 13, 15, 14}));
    EXPECT_EQ(log.starting("autotest: recording the match's sound from t ").size(), 1u);
    const std::vector<std::string> sound = log.starting("autotest: match sound peak ");
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_NE(sound[0].find(", rms "), std::string::npos) << sound[0];
    EXPECT_NE(sound[0].find(" voices at the end)"), std::string::npos) << sound[0];
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/match_audio.wav"));
    EXPECT_EQ(log.starting("Audio: wrote " + folder.path + "/match_audio.wav").size(), 1u);
    // The kill feed's samples, the HUD pictures and everything after them
    // belong to the whole walk.
    EXPECT_TRUE(world().kill_feed.empty());
    EXPECT_TRUE(log.starting("autotest: stuck").empty());
}

TEST_F(WalkMatch, TheWholeWalkWaitsAtFiftyForASoldierWhoNeverLeavesTheGround)
{
    app.screen = tln::Screen::loading;
    enter(11);
    step();
    app.screen = tln::Screen::match;
    run_for(60);

    EXPECT_TRUE(app.quit);
    // The rig's floor never lets go of the soldier, as no match is simulated here and `on_ground`
    // changes only when a test writes it. The walk therefore gets through the HUD pictures and
    // ends with the one named "stuck".
    EXPECT_EQ(shots, (std::vector<std::string>{"10_loading", "11_match", "12_match_2", "13_match_sky",
                                               "14_hud_headshot", "15_hud_streak", "stuck"}));
    EXPECT_EQ(log.count(3, "autotest: stuck at stage 50 on match"), 1);
    EXPECT_TRUE(log.starting("autotest: match sound peak").empty());
    // Stage 18 left him running, firing and jumping while turning.
    EXPECT_EQ(world().test_move_flags & (tln::test_forward | tln::test_fire | tln::move_jump | tln::move_crouch),
              tln::test_forward | tln::test_fire | tln::move_jump);
    EXPECT_EQ(world().test_turn_rate, 90.0f);
    EXPECT_EQ(world().pitch, 0.0f);
    EXPECT_EQ(world().radio_group, 1);
    EXPECT_FALSE(world().kill_feed.empty());
}

TEST_F(WalkMatch, APoseIsPhotographedOnceTheWorldHeldItASecondAndNoSoundIsStarted)
{
    struct Case {
        double ready_after; // seconds into stage 12 the world finishes loading
        double shot_at;     // the earliest the picture may come
    };
    // The picture waits for the later of two moments: 2.5 s into the stage, or 1 s after the world
    // is ready. Ready at 0.0 gives 2.5; ready at 2.0 gives 2.0 + 1.0 = 3.0.
    const Case cases[] = {{0.0, 2.5}, {2.0, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ready_after);
        // The case before ended the run, and run_for does nothing while `quit` is set.
        app.quit = false;
        shots.clear();
        // The stray spaces are deliberate input: the text must still read as x 120, y 50, z 40,
        // yaw 90 and pitch -10.
        app.options.pose = " 120, 50 ,40,90,-10";
        world().is_ready = false;
        enter(12);
        app.autotest_time = clock;
        const double start = clock;
        run_for(c.ready_after);
        world().is_ready = true;
        run_for(10);
        EXPECT_TRUE(app.quit);
        EXPECT_EQ(shots, (std::vector<std::string>{"11_match"}));
        EXPECT_GT(clock - start, c.shot_at);
        // Two frames of 0.05 s and a little slack for rounding. The clock stands still once the
        // run has ended, so this measures the moment of the end.
        EXPECT_LT(clock - start, c.shot_at + 0.11);
        EXPECT_EQ(world().yaw, 90.0f);
        EXPECT_EQ(world().pitch, -10.0f);
        EXPECT_NEAR(world().move.pos.x, 120.0f, 0.01f);
        EXPECT_NEAR(world().move.pos.z, 40.0f, 0.01f);
        EXPECT_TRUE(app.mixer.capture_path.empty());
        EXPECT_TRUE(log.starting("autotest: recording the match's sound").empty());
        EXPECT_FALSE(std::filesystem::exists(folder.path + "/match_audio.wav"));
    }
}

TEST_F(WalkMatch, TheSunCheckHoldsTheFirstPictureASecondAndSaysItsLinesOnce)
{
    world().map = std::make_unique<cv::Map>();
    cv::MapSpawn spawn;
    spawn.position = {300, 50, 200};
    world().map->spawns = {spawn};
    app.options.sun_check = 0;
    app.options.sun_yaw = 45;
    app.options.sun_face_away = true;
    app.options.sun_zone = true;
    world().is_ready = false;
    enter(12);
    const double start = clock;
    run_for(2.0);
    world().is_ready = true;
    // 2.0 s unready and 0.9 s ready make 2.9 s in the stage, well past 2.5, so it is the second of
    // readiness alone that still holds the picture back.
    run_for(0.9);
    EXPECT_TRUE(log.starting("autotest: soldiers' shadows").empty()); // 0.9 s, not more
    run_for(5, [&] { return app.autotest_step == 16; });
    ASSERT_EQ(app.autotest_step, 16);
    EXPECT_GT(clock - start, 3.0);
    EXPECT_EQ(shots, (std::vector<std::string>{"11_match"}));
    // The count is exact because the stage runs on for many frames: a line said on each of them
    // would be counted many times.
    EXPECT_EQ(log.count(1, "autotest: soldiers' shadows: sun, the sun casts none (no sun to speak of, or off)"), 1);
    EXPECT_EQ(log.count(1, "autotest: the map's water is NOT found"), 1);
    // Placed at the spawn every step.
    EXPECT_NEAR(world().move.pos.x, 300.0f, 0.01f);
    EXPECT_NEAR(world().move.pos.z, 200.0f, 0.01f);
    // The match sound is recorded after the check, as without it.
    EXPECT_EQ(app.mixer.capture_path, folder.path + "/match_audio.wav");
}

TEST_F(WalkMatch, APoseThatDoesNotReadEndsTheRunWithItsError)
{
    // Too few numbers, too many, a word in place of a number, and "nan", which number readers
    // commonly accept and which must be refused here all the same.
    for (const char* pose : {"1,2,3", "1,2,3,4,5,6", "1,2,x,4,5", "1,2,3,4,nan"}) {
        app.quit = false;
        shots.clear();
        app.options.pose = pose;
        enter(12);
        run_for(5);
        EXPECT_TRUE(app.quit) << pose;
        EXPECT_TRUE(shots.empty()) << pose;
        EXPECT_EQ(log.count(3, std::string("autotest: the pose \"") + pose +
                                   "\" does not read as x,y,z,yaw,pitch  <-- FAILED"),
                  1)
            << pose;
    }
}

TEST_F(WalkMatch, TheAirTestPassesOnMoreThanFiveDegreesTurnedAndAShot)
{
    struct Case {
        float from, to;
        uint32_t shots;
        const char* line;
    };
    // The turn is the size of the difference taken the short way round: 10 to 4.9 is 5.1, and 170
    // to -175 is -345, which is 15 once a full circle is added. Exactly 5.0 fails, as the turn
    // must be more than five degrees, and a turn of 30 fails without a shot.
    const Case cases[] = {
        {0, 5.0f, 1, "autotest: in the air 0.30 s (6 frames): turned 5.0 degrees, fired 1 shots  <-- FAILED"},
        {0, 5.1f, 1, "autotest: in the air 0.30 s (6 frames): turned 5.1 degrees, fired 1 shots"},
        {10, 4.9f, 2, "autotest: in the air 0.30 s (6 frames): turned 5.1 degrees, fired 2 shots"},
        {170, -175, 1, "autotest: in the air 0.30 s (6 frames): turned 15.0 degrees, fired 1 shots"},
        {0, 30, 0, "autotest: in the air 0.30 s (6 frames): turned 30.0 degrees, fired 0 shots  <-- FAILED"},
    };
    for (const Case& c : cases) {
        shots.clear();
        tln::GameWorld& w = world();
        w.move.on_ground = 1;
        w.yaw = c.from;
        w.test_turn_rate = 90;
        w.test_move_flags = tln::test_forward | tln::test_fire | tln::move_jump;
        enter(50);
        run_for(0.2);
        EXPECT_EQ(app.autotest_step, 50) << c.line; // still on the ground
        w.move.on_ground = 0;
        // Stepped without moving the clock, so the time in the air starts at this very moment.
        step();
        ASSERT_EQ(app.autotest_step, 51) << c.line;
        // Five frames of 0.05 s, and the landing frame below makes the sixth: 0.30 s and 6 frames,
        // as the expected lines say.
        run_for(0.25);
        w.yaw = c.to;
        // Added, never reset, so by the second case the counter reads 2 while the line must say 1:
        // the stage has to report the shots since take-off, not the total.
        w.shots_fired += c.shots;
        w.move.on_ground = 1;
        clock += 0.05;
        step();
        // This line is logged at level 1 even when it says FAILED, unlike the grenade stages'
        // failures, which come at level 3.
        EXPECT_EQ(log.count(1, c.line), 1) << c.line;
        EXPECT_EQ(app.autotest_step, 52);
        EXPECT_EQ(shots, (std::vector<std::string>{"16_air_fire"}));
        EXPECT_EQ(w.test_turn_rate, 0.0f);
        // Running and jumping have been dropped and the trigger is still held, so the next stage
        // begins with a soldier who fires.
        EXPECT_EQ(w.test_move_flags, tln::test_fire);
    }
}

TEST_F(WalkMatch, ABlastOverBetweenTwoSlowFramesStillCountsAsGoneOff)
{
    // With half a second between frames a blast can come and go while the stage looks at it once.
    // The stage must remember having seen it; looking again on the next frame finds nothing.
    frame = 0.5;
    tln::GameWorld& w = world();
    w.effects.blasts.clear();
    enter(64);
    run_for(1);
    w.effects.blasts.push_back({{0, 0, 300}, clock, true});
    run_for(frame); // one frame sees it
    w.effects.blasts.clear(); // and it is over before the next
    run_for(2, [&] { return app.autotest_step == 65; });
    EXPECT_EQ(app.autotest_step, 65);
    EXPECT_EQ(shots, (std::vector<std::string>{"28_grenade_blast"}));
    EXPECT_TRUE(log.starting("autotest: the grenade never went off").empty());
}

// Four frames a second step the match by 0.1 s each, and a fuse burns by
// those steps: each grenade stage gives up after its seconds of the match,
// two and a half times as many on the clock, not before.
TEST_F(WalkMatch, OnAMachineOfFourFramesASecondTheGrenadeStagesWaitTheirTimeOfTheMatch)
{
    struct Case {
        int32_t stage;
        double seconds; // of the match
        int32_t next;
        const char* line;
    };
    // A grenade that isn't thrown or doesn't burst sends the walk to 14, the stage the whole walk
    // ends on. Without the smoke or the flash-bang it goes on to the next part, 68 or 80.
    const Case cases[] = {
        {63, 4, 14, "autotest: the grenade never left the hand  <-- FAILED"},
        {64, 8, 14, "autotest: the grenade never went off  <-- FAILED"},
        {67, 10, 68, "autotest: the smoke grenade never went off  <-- FAILED"},
        {69, 10, 80, "autotest: the flash-bang never went off  <-- FAILED"},
    };
    frame = 0.25;
    tln::GameWorld& w = world();
    w.grenades.clear();
    w.effects.blasts.clear();
    w.smokes.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        enter(c.stage);
        step();
        // For stage 63 this is 4 * 2.5 - 0.25 = 9.75 s, or 39 frames and 3.9 s of the match. The
        // single frame after it brings the 4.0 at which the stage gives up.
        run_for(c.seconds * 2.5 - frame); // a tenth of a second of the match short
        EXPECT_EQ(app.autotest_step, c.stage);
        EXPECT_EQ(log.count(3, c.line), 0);
        run_for(frame);
        EXPECT_EQ(app.autotest_step, c.next);
        EXPECT_EQ(log.count(3, c.line), 1);
    }
    // Giving up moves the walk to another stage but doesn't end the run in the same frame. Stage
    // 14 never gets a frame of its own here, as the next case enters its stage first.
    EXPECT_FALSE(app.quit);
}

TEST_F(WalkMatch, TheBlastSmokeAndFlashBangArePhotographedAtAnyFrameRate)
{
    // One step below the 0.1 s cap on a frame and one far above it. At 0.45 a wait of one second
    // is two frames, 0.9 s on the clock.
    for (double step : {0.05, 0.45}) {
        SCOPED_TRACE(step);
        frame = step;
        shots.clear();
        tln::GameWorld& w = world();
        w.effects.blasts.clear();
        w.smokes.clear();
        // The first pass leaves the soldier blinded until a time that may still lie ahead, which
        // would carry over into the second.
        w.blinded_until = 0;

        enter(64);
        run_for(1);
        EXPECT_TRUE(shots.empty()); // nothing went off yet
        w.effects.blasts.push_back({{0, 0, 300}, clock, true});
        run_for(2, [&] { return app.autotest_step == 65; });
        EXPECT_EQ(app.autotest_step, 65);

        enter(67);
        run_for(1);
        w.smokes.push_back({{0, 0, 300}, clock + 16, clock});
        run_for(6, [&] { return app.autotest_step == 68; });
        EXPECT_EQ(app.autotest_step, 68);

        // The grenade's blast is still in the list, and stage 69 must find the flash-bang's own.
        // That one is pushed below with false where the grenade's has true.
        w.effects.blasts.clear();
        enter(69);
        run_for(1);
        w.effects.blasts.push_back({{0, 0, 300}, clock, false});
        w.blinded_until = clock + 3;
        run_for(2, [&] { return !shots.empty() && shots.back() == "33_flash_bang"; });
        // The clock at the frame of the flash picture, from which the 2.2 s to the fading one are
        // measured. The upper bound allows one frame more, since the picture can come no sooner
        // than the first frame past the mark.
        const double flashed = clock;
        run_for(4, [&] { return app.autotest_step == 80; });
        EXPECT_EQ(app.autotest_step, 80);
        EXPECT_GT(clock - flashed, 2.2); // the fading picture counts from the flash's
        EXPECT_LT(clock - flashed, 2.2 + step + 0.01);

        // Fast frames ask for the building smoke on each frame of its window.
        std::vector<std::string> pictures = shots;
        // Only neighbours that are equal are folded together, so a picture asked for again after a
        // different one would still show up and fail the comparison.
        pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
        EXPECT_EQ(pictures, (std::vector<std::string>{"28_grenade_blast", "31_smoke_building", "32_smoke_full",
                                                      "33_flash_bang", "34_flash_fading"}));
        const std::vector<std::string> flash = log.starting("autotest: flash-bang: ");
        ASSERT_FALSE(flash.empty());
        // The last line is taken because the log runs through both passes: on the second, the
        // front would still be the first pass's.
        EXPECT_NE(flash.back().find("; you are blinded"), std::string::npos) << flash.back();
        EXPECT_EQ(flash.back().find("FAILED"), std::string::npos) << flash.back();
    }
    EXPECT_TRUE(log.starting("autotest: the flash-bang never went off").empty());
    EXPECT_TRUE(log.starting("autotest: the smoke grenade never went off").empty());
    EXPECT_TRUE(log.starting("autotest: the grenade never went off").empty());
}

TEST_F(WalkMatch, TheScopeIsLookedThroughTwiceOnlyWithAScopedWeapon)
{
    const tln::WeaponInfo* scoped = tln::weapon_by_item_code("A009");
    const tln::WeaponInfo* plain = tln::weapon_by_item_code("A006");
    ASSERT_NE(scoped, nullptr);
    ASSERT_NE(plain, nullptr);
    // The two codes are checked before use, so that a change in the weapon table stops the test
    // here and isn't mistaken for a fault of the scope stages.
    ASSERT_TRUE(scoped->scoped);
    ASSERT_FALSE(plain->scoped);
    const char* const nothing = "autotest: nothing scoped carried (--weapon A009 brings the PSG-1)";

    // Nothing scoped: one line, no pictures.
    world().loadout[0] = plain->id;
    enter(80);
    run_for(2, [&] { return app.autotest_step == 90; });
    EXPECT_EQ(app.autotest_step, 90);
    EXPECT_EQ(log.count(1, nothing), 1);
    EXPECT_TRUE(shots.empty());
    EXPECT_TRUE(log.starting("autotest: scope step").empty());

    // A scoped rifle in slot 1, blinded for the first second.
    world().loadout[1] = scoped->id;
    world().blinded_until = clock + 1.0;
    enter(80);
    const double start = clock;
    run_for(2.5, [&] { return app.autotest_step == 81; });
    // Blinded for 1.0 s and then 0.6 s more makes 1.6; the hundredth taken off absorbs the
    // rounding of a clock summed from frames.
    EXPECT_GT(clock - start, 1.6 - 0.01); // the white-out, then 0.6 s
    EXPECT_EQ(world().slot, 1);
    EXPECT_TRUE(world().scoped);
    EXPECT_EQ(world().zoom_step, 1);
    run_for(1, [&] { return app.autotest_step == 82; });
    EXPECT_EQ(world().zoom_step, 2);
    run_for(1, [&] { return app.autotest_step == 90; });
    EXPECT_EQ(app.autotest_step, 90);
    EXPECT_FALSE(world().scoped);
    EXPECT_EQ(world().zoom_step, 0);
    EXPECT_EQ(shots, (std::vector<std::string>{"35_scope_first", "36_scope_full"}));
    EXPECT_EQ(log.starting("autotest: scope step 1: field of view ").size(), 1u);
    EXPECT_EQ(log.starting("autotest: scope step 2: field of view ").size(), 1u);
    // Still 1, the line from the first half: the walk with the rifle must not say it again.
    EXPECT_EQ(log.count(1, nothing), 1);
}

TEST_F(WalkMatch, WatchingWithNobodyElseEndsThirtySecondsIntoStageSeventy)
{
    app.options.watch = true;
    enter(12);
    run_for(5, [&] { return app.autotest_step == 70; });
    ASSERT_EQ(app.autotest_step, 70);
    const double entered = clock;
    // 598 frames, one or two short of the thirty seconds, to show that the run doesn't end early.
    // The second that follows takes it over the mark.
    run_for(29.9);
    EXPECT_FALSE(app.quit);
    run_for(1);
    EXPECT_TRUE(app.quit);
    EXPECT_GT(clock - entered, 30.0);
    EXPECT_LT(clock - entered, 30.11);
    EXPECT_EQ(log.count(3, "autotest: nobody else to watch"), 1);
    // The end must come from the watch stage's own limit and line, not from the general check that
    // reports a stage as stuck.
    EXPECT_TRUE(log.starting("autotest: stuck").empty());
    EXPECT_TRUE(shots.empty());
    EXPECT_TRUE(app.mixer.capture_path.empty());
}

TEST_F(WalkMatch, TheGlowProbePhotographsEachSpawnAndCountsThem)
{
    world().map = std::make_unique<cv::Map>();
    cv::MapSpawn spawn;
    spawn.position = {0, 50, -200};
    // The same spawn twice: pictures go by place in the list, so equal positions still give glow_0
    // and glow_1 and count as two.
    world().map->spawns = {spawn, spawn};
    app.options.glow_probe = true;
    enter(12);
    run_for(20);
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(shots, (std::vector<std::string>{"glow_0", "glow_1"}));
    // A second spawn adds no entries, so the walk doesn't go back to an earlier stage between the
    // two pictures.
    EXPECT_EQ(stages, (std::vector<int32_t>{12, 75, 76, 77}));
    EXPECT_EQ(log.count(1, "autotest: the map has 2 glows"), 1);
}

// Checks are made on the frame a new stage begins, so they show what was set up for that stage,
// while `shots` ends with the picture of the stage just left. The tabs are visited in the order 0,
// 1, 6, 1, 7, 2.
TEST_F(WalkMatch, TheStaffStepsWalkTheTabsAndTheServiceDetour)
{
    tln::UiState& u = *app.ui;
    u.typed_user = "viper";
    enter(88);
    run_for(2, [&] { return app.autotest_step == 91; });
    EXPECT_TRUE(world().menu_open);
    EXPECT_EQ(shots, (std::vector<std::string>{"47_round_summary"}));

    // Raised by hand so that finding it false afterwards proves the walk lowered it; if it were
    // false from the start, the check would show nothing. The same is done before stages 972 and
    // 94.
    u.staff_reports_requested = true;
    run_for(2, [&] { return app.autotest_step == 92; });
    EXPECT_FALSE(world().menu_open);
    EXPECT_TRUE(u.staff_open);
    EXPECT_EQ(u.staff_tab, 0);
    EXPECT_FALSE(u.staff_reports_requested);

    run_for(2, [&] { return app.autotest_step == 93; });
    EXPECT_EQ(u.staff_tab, 1);
    EXPECT_EQ(u.staff_find_text, "viper");
    EXPECT_FALSE(u.staff_account_global);

    run_for(2, [&] { return app.autotest_step == 970; });
    EXPECT_EQ(u.staff_tab, 6);

    // An old card is planted first. It has to be gone when stage 971 begins, or it would be
    // reported as the answer to the new find.
    app.session.account_card = tln::proto::AccountCard{};
    run_for(2, [&] { return app.autotest_step == 971; });
    EXPECT_EQ(u.staff_tab, 1);
    EXPECT_TRUE(u.staff_account_global);
    EXPECT_FALSE(app.session.account_card.has_value());
    // The service's answer to the find.
    tln::proto::AccountCard card;
    card.ref = "#2001 viper";
    app.session.account_card = card;

    u.staff_reports_requested = true;
    run_for(2, [&] { return app.autotest_step == 972; });
    EXPECT_EQ(log.count(1, "autotest: staff: Quillon's card #2001 viper"), 1);
    EXPECT_FALSE(u.staff_account_global);
    EXPECT_EQ(u.staff_tab, 7);
    EXPECT_FALSE(u.staff_reports_requested);

    app.session.staff_servers = std::vector<tln::Session::StaffServer>(3);
    u.staff_reports_requested = true;
    run_for(2, [&] { return app.autotest_step == 94; });
    EXPECT_EQ(log.count(1, "autotest: staff: 3 servers registered"), 1);
    EXPECT_EQ(u.staff_tab, 2);
    EXPECT_FALSE(u.staff_reports_requested);

    EXPECT_EQ(shots, (std::vector<std::string>{"47_round_summary", "37_menu_staff", "38_staff_reports",
                                               "39_staff_account", "39b_staff_channels", "39c_staff_account_qu",
                                               "39d_staff_servers"}));
    EXPECT_EQ(stages, (std::vector<int32_t>{88, 91, 92, 93, 970, 971, 972, 94}));
}

TEST_F(WalkMatch, TheStaffDetourSaysWhenNoCardOrServerListCame)
{
    // Entered in the middle of the detour with no card and no servers set. Both stages must still
    // move on and say so, not wait for an answer that never comes.
    enter(971);
    run_for(2, [&] { return app.autotest_step == 972; });
    run_for(2, [&] { return app.autotest_step == 94; });
    EXPECT_EQ(log.count(1, "autotest: staff: Quillon's card (none)"), 1);
    EXPECT_EQ(log.count(1, "autotest: staff: 0 servers registered"), 1);
}

TEST_F(WalkMatch, TheReplayIsWatchedFromBehindThenFromTheEyesThenFreeAfterASeekToItsMiddle)
{
    tln::Replay replay;
    // Milliseconds: at 1000 of 12000 the line reads "1.0 of 12.0 s", and the middle the seek aims
    // for is 6000, not the middle entry of the list.
    replay.times = {0, 4000, 12000};
    replay.time = 1000;
    replay.return_screen = tln::Screen::room;
    app.replay = std::move(replay);
    app.watching_recording = true;
    world().followed_id = 9;
    world().soldiers[9].alive = true;
    app.screen = tln::Screen::replay;
    enter(97);
    const double start = clock;
    run_for(5, [&] { return app.autotest_step == 98; });
    EXPECT_GT(clock - start, 2.5);
    EXPECT_EQ(world().spectator_view, 0u);
    EXPECT_EQ(log.count(1, "autotest: replay at 1.0 of 12.0 s, following 9"), 1);

    run_for(3, [&] { return app.autotest_step == 99; });
    EXPECT_EQ(world().spectator_view, 2u);
    // An assertion, not an expectation, because the next lines read through the optional and an
    // empty one can't be read.
    ASSERT_TRUE(app.replay.has_value());
    // Half of the last frame's 12 s; the seek itself lands short of it by
    // the lead it feeds the frames over.
    const double landed = app.replay->time;
    EXPECT_LE(landed, 6000.0);
    EXPECT_GT(landed, 1000.0);

    run_for(3, [&] { return app.autotest_step == 100; });
    char line[96];
    std::snprintf(line, sizeof line, "autotest: after the seek, the replay is at %.1f s", landed / 1000.0);
    EXPECT_EQ(log.count(1, line), 1);
    EXPECT_FALSE(app.replay.has_value());
    EXPECT_NE(app.screen, tln::Screen::replay);

    run_for(3, [&] { return app.autotest_step == 14; });
    // The screen's name is taken from the application, so the test asks for a line that agrees
    // with where the walk came out and doesn't fix which screen that is.
    EXPECT_EQ(log.count(1, std::string("autotest: back on ") + tln::screen_name(app.screen)), 1);
    EXPECT_EQ(shots, (std::vector<std::string>{"41_replay_chase", "42_replay_eyes", "43_replay_free_seek",
                                               "44_after_replay"}));
}

} // namespace
