// The main walk's first half on a bare application object inside a GUI
// frame, its clock set by the test: what each stage waits for, the sign-in
// form, creating the account turning into signing in, the code name, the
// development role posted once and only to a service on this machine, the
// named server, the packs offered, the scenario choice, the Options tour,
// the credits, the clan, the Make Room form, the room's mode, the weapon
// named, the expected players and the torso part; with a session linked to
// a listening host, the room joined or made, the seat taken and the match
// started as the game server receives them; then the whole program from
// the boot screen to the match start against the stand-in service.
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "autotest/driver.h"
#include "autotest/stages.h"
#include "autotest/tests/logged.h"
#include "autotest/walk/start_walk.h"
#include "client/app.h"
#include "client/tests/linked_app_rig.h"
#include "client/tests/live_app.h"
#include "eng/log.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "game/service/self_test_fixture.h"
#include "tests/quas_standin/standin.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/space.h"
#include "ui/menus/boot.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

using Lines = autotesttest::Logged;

// Each test is the process's first walk.
void first_walk() { tln::autotest::walk::walk_once() = {}; }

// Drives the walk one step at a time on an application whose clock moves only when a test says so.
// A test enters a stage, sets the screen or session state that stage looks at, then steps to a
// chosen moment. One application serves all the cases of a test, so a case must put back whatever
// the case before it changed.
struct WalkStart : menutest::BareMenuRig {
    // Lives as long as the fixture, so its counts add up over all the steps and cases of one test.
    Lines log;
    void SetUp() override
    {
        BareMenuRig::SetUp();
        // The flags for things done once per process are held outside the application object, so a
        // fresh application alone would not clear them. Left set, they would keep a later test's
        // walk from posting the role or carrying the weapon.
        first_walk();
    }
    void TearDown() override
    {
        // The classic space back as a fresh process has it, a unit a pixel.
        tln::ui::set_area({0, 0, 1024, 768}, 1024, 768);
        // Comes after the area is set, because the classic space is worked out from the area in
        // force at the call.
        tln::ui::set_classic_space();
        BareMenuRig::TearDown();
    }
    bool sign_in_asked = false; // the sign-in modal was open at the step's end
    ImVec2 mouse;               // the pointer the GUI took at the step's frame start

    // Enters `stage` at clock 0, where the elapsed times stay exact.
    void enter(int32_t stage)
    {
        // Advancing stamps the stage clock with the frame time, so the frame time must be 0 first.
        // Then a step at 1.21 has exactly 1.21 as its frame time, with no rounding from a sum that
        // could blur a limit checked one hundredth either side.
        app.frame_time = 0.0;
        tln::autotest::advance(app, stage);
        // A picture asked for by an earlier case must not pass for this stage's.
        app.screenshot_request.clear();
    }
    // One driver step inside a GUI frame, `elapsed` seconds into the stage
    // as it was last entered or restarted.
    void step_at(double elapsed)
    {
        // The time counts from the stage clock, not from the last step. Steps at 0.5 and 0.51 in
        // one stage lie 0.01 s apart, but if a step at 0.61 restarts the clock, the next step at
        // 0.61 runs at frame time 1.22.
        app.frame_time = app.autotest_time + elapsed;
        tln::ui::set_time(app.frame_time);
        ImGui::NewFrame();
        // The GUI applies queued pointer moves when a frame starts, so this holds what an earlier
        // step asked for. A move the walk makes in this step shows in the next one.
        mouse = ImGui::GetIO().MousePos;
        tln::autotest::run(app);
        // Asked before the frame is rendered, while the window that the popup's name is looked up
        // in is still the current one.
        sign_in_asked = ImGui::IsPopupOpen("Sign in");
        ImGui::Render();
    }
    // The session as signed in at a service on the server list.
    void signed_in(const std::string& base)
    {
        // Fills in by hand what a finished sign-in leaves behind; no request goes out. The base
        // address matters to stage 4, which posts the development role first when the service runs
        // on this machine.
        app.session.quas.set_base(base);
        app.session.signed_in = true;
        app.session.quas.token = "token-autotest";
        app.screen = tln::Screen::servers;
    }
};

// Takes the limits from both sides: a row at the limit itself must stay and a row just past it
// must go on, so the comparisons are strict. Stage 1, for example, holds at 1.2 s and moves at
// 1.21 s. Rows with the wrong screen are given ample time, so that only the screen can be what
// holds them.
TEST_F(WalkStart, EachStageWaitsForItsScreenAndItsTime)
{
    using tln::Screen;
    struct Case {
        int32_t stage;
        Screen screen;
        float progress; // of the loading thread
        double elapsed;
        int32_t next;
        const char* shot;
    };
    // Stage 0 needs both its conditions. Progress 0.5 at 0.4 s fails on time, progress 0.3 at 1.0
    // s fails on progress, and 0.31 at 0.41 s passes both.
    const Case cases[] = {
        {0, Screen::boot, 0.5f, 0.4, 0, ""},
        {0, Screen::boot, 0.3f, 1.0, 0, ""},
        {0, Screen::servers, 1.0f, 1.0, 0, ""},
        {0, Screen::boot, 0.31f, 0.41, 1, "01_boot"},
        {1, Screen::servers, 1.0f, 1.2, 1, ""},
        {1, Screen::boot, 1.0f, 3.0, 1, ""},
        {1, Screen::servers, 1.0f, 1.21, 2, "02_servers"},
        {3, Screen::servers, 1.0f, 0.8, 3, ""},
        {3, Screen::servers, 1.0f, 0.81, 4, "03_sign_in"},
        {5, Screen::channels, 1.0f, 1.2, 5, ""},
        {5, Screen::lobby, 1.0f, 3.0, 5, ""},
        {5, Screen::channels, 1.0f, 1.21, 6, "05_channels"},
        {6, Screen::channels, 1.0f, 3.0, 6, ""},
        {6, Screen::lobby, 1.0f, 1.2, 6, ""},
        {6, Screen::lobby, 1.0f, 1.21, 30, "06_lobby"},
        {40, Screen::lobby, 1.0f, 3.0, 40, ""}, // no room listed
        {41, Screen::room, 1.0f, 3.0, 41, ""},  // not in a room
    };
    for (const Case& c : cases) {
        enter(c.stage);
        app.screen = c.screen;
        app.loading_progress = c.progress;
        step_at(c.elapsed);
        EXPECT_EQ(app.autotest_step, c.next) << c.stage << " at " << c.elapsed;
        EXPECT_EQ(app.screenshot_request, c.shot) << c.stage << " at " << c.elapsed;
        if (c.next != c.stage) {
            // Moving on restarts the stage clock at the current frame. The stage was entered at 0,
            // so the new clock reads the elapsed time itself.
            EXPECT_EQ(app.autotest_time, c.elapsed) << c.stage;
        }
    }
}

// On a slow machine the loading ends within one frame, and the boot page
// hands over to the servers page in it, after drawing itself: that frame's
// picture is the boot page's, and the only one the stage can take.
TEST_F(WalkStart, TheBootPictureIsTakenInTheFrameTheBootPageHandsOver)
{
    enter(0);
    app.screen = tln::Screen::boot;
    app.loading_progress = 0.2f;
    step_at(0.3);
    EXPECT_EQ(app.autotest_step, 0);
    app.screen = tln::Screen::servers;
    app.loading_progress = 1.0f;
    // The entry time equals this step's frame time, 0 + 0.35, which tells the stage that the boot
    // page was still the one drawn. The hand-over does not wait for the usual 0.4 s.
    app.screen_entered = app.autotest_time + 0.35; // this frame
    step_at(0.35);
    EXPECT_EQ(app.autotest_step, 1);
    EXPECT_EQ(app.screenshot_request, "01_boot");
    // A frame later the servers page is its own picture.
    enter(0);
    // Entered at 0.35 but looked at in the frame at 0.4, so the servers page has had a frame of
    // its own and the boot picture can no longer be taken.
    app.screen_entered = 0.35;
    step_at(0.4);
    EXPECT_EQ(app.autotest_step, 0);
    EXPECT_EQ(app.screenshot_request, "");
}

TEST_F(WalkStart, TheSignInFormTakesTheOptionsElseTheDefaultsAndThePasswordSetting)
{
    struct Case {
        std::string user, pass, setting;
        std::string typed_user, typed_password;
    };
    // The options win over the defaults for both name and password. Without them the name falls
    // back to a fixed one and the password to the setting, as the second row shows with a setting
    // of its own.
    const Case cases[] = {
        {"", "", tln::default_autotest_password, "autotest", "TlnDryrunok#4"},
        {"", "", "Other#1", "autotest", "Other#1"},
        {"viper", "secret", "Other#1", "viper", "secret"},
    };
    for (const Case& c : cases) {
        app.options.user = c.user;
        app.options.pass = c.pass;
        app.settings.autotest_password = c.setting;
        *app.ui = tln::UiState{};
        // The interface state was made new just before, so whatever the form holds after the step
        // was put there by stage 2 and not by the previous case.
        enter(2);
        step_at(0.0);
        EXPECT_EQ(app.ui->typed_user, c.typed_user);
        EXPECT_EQ(app.ui->typed_password, c.typed_password);
        EXPECT_EQ(app.ui->typed_password_again, c.typed_password);
        EXPECT_TRUE(app.ui->signin_open);
        // The walk starts by creating an account, and typing the password twice belongs to that.
        // Stage 4 turns it into a plain sign-in when the name turns out to be taken.
        EXPECT_TRUE(app.ui->create_account);
        EXPECT_TRUE(sign_in_asked);
        EXPECT_EQ(app.autotest_step, 3);
    }
}

TEST_F(WalkStart, ANameTakenSignsInInsteadOncePerErrorText)
{
    enter(4);
    app.ui->create_account = true;
    app.ui->signin_status = "That name is taken.";
    // One step does three things: it leaves account creation, sends the sign-in and empties the
    // status text. The emptied text is what keeps the next step from answering the same error
    // again.
    step_at(0.1);
    EXPECT_FALSE(app.ui->create_account);
    EXPECT_TRUE(app.ui->signin_busy); // the sign-in went out
    EXPECT_TRUE(app.ui->signin_status.empty());
    // Cleared by hand as if the request were over. If the stage acted a second time, the flag
    // would be set again and the check below would catch it.
    app.ui->signin_busy = false;
    step_at(0.2);
    EXPECT_FALSE(app.ui->signin_busy); // and only once

    app.ui->signin_status = "Wrong password.";
    // The first of these two steps logs the error and empties the text, so the second finds
    // nothing to report and the line is counted once. An error other than a taken name sends no
    // new sign-in.
    step_at(0.3);
    step_at(0.4);
    EXPECT_EQ(log.count(3, "autotest: signing in failed: Wrong password.  <-- FAILED"), 1);
    EXPECT_TRUE(app.ui->signin_status.empty());
    EXPECT_FALSE(app.ui->signin_busy);
    EXPECT_EQ(app.autotest_step, 4);
}

TEST_F(WalkStart, TheCodeNameIsSentOnceAfterASecondOnItsScreen)
{
    enter(4);
    app.screen = tln::Screen::codename;
    step_at(1.0);
    // This switch records that the code name went out. At exactly 1.0 s it is still off; the limit
    // must be passed.
    EXPECT_FALSE(app.autotest_switches[1]);
    EXPECT_TRUE(app.screenshot_request.empty());
    step_at(1.01);
    EXPECT_TRUE(app.autotest_switches[1]);
    EXPECT_EQ(app.screenshot_request, "04_code_name");
    app.screenshot_request.clear();
    // The stage clock was not restarted, so at 2.0 s the time condition still holds and only the
    // switch prevents a second sending. The missing picture is the sign of that.
    step_at(2.0);
    EXPECT_TRUE(app.screenshot_request.empty());
    EXPECT_EQ(app.autotest_step, 4);
}

TEST_F(WalkStart, TheJoinWaitsForTheSignInTheServerListAndNoJoinUnderWay)
{
    struct Case {
        const char* what;
        void (*spoil)(tln::App&);
        double elapsed;
        bool joins;
    };
    // Every row but the last two breaks one condition and runs at 1.0 s, well past the half
    // second, so the broken condition alone can be what holds the join. The last two break nothing
    // and bracket the limit: 0.5 s waits, 0.51 s joins.
    const Case cases[] = {
        {"not signed in", [](tln::App& a) { a.session.signed_in = false; }, 1.0, false},
        {"no token", [](tln::App& a) { a.session.quas.token.clear(); }, 1.0, false},
        {"on the lobby", [](tln::App& a) { a.screen = tln::Screen::lobby; }, 1.0, false},
        {"a join under way", [](tln::App& a) { a.ui->joining = true; }, 1.0, false},
        {"joined", [](tln::App& a) { a.session.state = tln::Session::joined; }, 1.0, false},
        {"too soon", [](tln::App&) {}, 0.5, false},
        {"as it should", [](tln::App&) {}, 0.51, true},
    };
    app.options.server = "127.0.0.1:9";
    for (const Case& c : cases) {
        enter(4);
        signed_in("https://quas.example.invalid");
        // Signing in restores the flag, the token and the screen, but not the join state, which
        // the rows also change. Without these two resets the row for a join under way would hold
        // back the rows after it.
        app.ui->joining = false;
        app.session.state = tln::Session::none;
        // Must come after the resets, which would otherwise repair what the row has just broken.
        c.spoil(app);
        step_at(c.elapsed);
        EXPECT_EQ(app.autotest_step, c.joins ? 5 : 4) << c.what;
    }
}

TEST_F(WalkStart, NamingAServerJoinsItAsTestServer)
{
    // The game server's address is on this machine while the service's is not. The role switch
    // stays off below, so it is the service's address that decides about the role, not the game
    // server's.
    app.options.server = "127.0.0.1:9";
    enter(4);
    signed_in("https://quas.example.invalid");
    step_at(0.6);
    EXPECT_EQ(app.autotest_step, 5);
    EXPECT_EQ(app.pending_server.name, "Test server");
    EXPECT_EQ(app.pending_server.address_text(), "127.0.0.1:9");
    EXPECT_FALSE(app.pending_server.this_pc);
    EXPECT_TRUE(app.ui->joining);
    // A service elsewhere never hears of the development role.
    EXPECT_FALSE(app.autotest_switches[2]);
}

TEST_F(WalkStart, AServiceOnThisMachineGetsTheRoleOncePerProcess)
{
    // A real listener on this machine, so its base address is what makes the walk post the role.
    tlntest::QuasStandin standin;
    standin.enable_dev_routes(); // as the self-test's service has them
    ASSERT_TRUE(standin.start());
    app.options.server = "127.0.0.1:9";
    enter(4);
    signed_in(standin.base());
    app.ui->typed_user = "autotest";
    step_at(0.6);
    EXPECT_TRUE(app.autotest_switches[2]);
    // The post takes up the whole step. The stage stays at 4 with its clock restarted, so the join
    // can follow only half a second later.
    EXPECT_EQ(app.autotest_step, 4);
    EXPECT_EQ(app.autotest_time, app.frame_time); // the stage clock restarted
    // Real time, not the test's clock: the request crosses a real socket and moves on only while
    // it is polled. The ten seconds keep a lost request from hanging the test.
    const double until = eng::now() + 10.0;
    while (standin.count("/v1/dev/role") == 0 && eng::now() < until) {
        app.session.quas.poll();
        eng::sleep_for(0.01);
    }
    const std::vector<tlntest::StandinRequest> posted = standin.requests_to("/v1/dev/role");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].method, "POST");
    const eng::json::Value body = posted[0].json();
    EXPECT_EQ(body.find("username").as_string(), "autotest");
    EXPECT_EQ(body.find("role").as_int(-1), 2);

    // Measured from the post and not from entering the stage. The two steps bracket the half
    // second.
    step_at(0.49);
    EXPECT_EQ(app.autotest_step, 4);
    step_at(0.51); // the join after the post's half second
    EXPECT_EQ(app.autotest_step, 5);
    // A second walk in the same process posts nothing more.
    enter(4);
    app.ui->joining = false;
    // This time the very first step past the half second joins. In the first walk that step was
    // spent on posting the role.
    step_at(0.6);
    EXPECT_EQ(app.autotest_step, 5);
    // Run before the count so that a second post still on its way would be counted too.
    app.session.quas.drain(1.0);
    EXPECT_EQ(standin.count("/v1/dev/role"), 1u);
}

TEST_F(WalkStart, OfferedPacksAreTakenAndTheirDownloadHoldsTheStage)
{
    enter(5);
    app.screen = tln::Screen::channels;
    tln::Session& session = app.session;
    // Sets up by hand what a server with packs leaves in the session: a list, a number of missing
    // bytes and a question waiting for its answer. The stage itself must answer yes.
    session.download.emplace();
    session.download->entries.resize(2);
    for (auto& e : session.download->entries) e.size = 100;
    session.download->missing_bytes = 1234;
    session.download->asking = true;
    session.join_phase = tln::Session::phase_asking;
    step_at(5.0);
    EXPECT_EQ(app.screenshot_request, "04b_packs_asked");
    // The byte count comes from the missing total and not from the entries, whose sizes add up to
    // 200 here.
    EXPECT_EQ(log.count(1, "autotest: the server's packs: 2, 1234 bytes to download"), 1);
    EXPECT_EQ(session.join_phase, tln::Session::phase_downloading);
    EXPECT_EQ(app.autotest_time, app.frame_time);
    // While packs are fetched or mounted, each step restarts the stage clock, so five seconds at a
    // time never reach the stage's 1.2 s limit. However long the download takes, it does not count
    // as time spent on the channels page.
    for (tln::Session::JoinPhase phase :
         {tln::Session::phase_downloading, tln::Session::phase_mounting}) {
        session.join_phase = phase;
        step_at(5.0);
        EXPECT_EQ(app.autotest_step, 5);
        EXPECT_EQ(app.autotest_time, app.frame_time) << int(phase);
    }
    // With the download gone the ordinary wait begins. The last restart was at frame time 15, so
    // this step at 16.3 is the first with more than 1.2 s on the clock.
    session.download.reset();
    session.join_phase = tln::Session::phase_none;
    step_at(1.3);
    EXPECT_EQ(app.autotest_step, 6);
    EXPECT_EQ(app.screenshot_request, "05_channels");
}

// Most rows set two flags, the named one and one that ranks below it, so the table pins the order
// as well as the targets. Join beats modes and modes beats the pad test, while a chain runs from
// kill marks through social, shop, knife, throws, games and cannon down to wear. A new flag needs
// a place in that order and a row here.
TEST_F(WalkStart, TheLobbyChoosesTheScenarioTheFirstFlagNames)
{
    struct Case {
        const char* what;
        void (*set)(tln::LaunchOptions&);
        int32_t next;
        // The lobby picture is taken only when no scenario is chosen or for the pad test; the
        // other scenarios leave the lobby without one.
        bool shot; // "06_lobby"
    };
    const Case cases[] = {
        {"none", [](tln::LaunchOptions&) {}, 30, true},
        {"pad test", [](tln::LaunchOptions& o) { o.pad_test = true; }, 200, true},
        {"join", [](tln::LaunchOptions& o) { o.join = true; }, 40, false},
        {"join over modes", [](tln::LaunchOptions& o) { o.join = o.modes = true; }, 40, false},
        {"modes", [](tln::LaunchOptions& o) { o.modes = o.pad_test = true; }, 500, false},
        {"movement", [](tln::LaunchOptions& o) { o.movement = o.wear = true; }, 700, false},
        {"kill marks", [](tln::LaunchOptions& o) { o.killmarks = o.social = true; }, 950, false},
        {"social", [](tln::LaunchOptions& o) { o.social = o.shop = true; }, 900, false},
        {"shop", [](tln::LaunchOptions& o) { o.shop = o.knife = true; }, 1000, false},
        {"knife", [](tln::LaunchOptions& o) { o.knife = o.throws = true; }, 1300, false},
        {"throws", [](tln::LaunchOptions& o) { o.throws = o.games = true; }, 1400, false},
        {"games", [](tln::LaunchOptions& o) { o.games = o.cannon = true; }, 1500, false},
        {"cannon", [](tln::LaunchOptions& o) { o.cannon = o.wear = true; }, 1200, false},
        {"wear", [](tln::LaunchOptions& o) { o.wear = true; }, 1100, false},
    };
    for (const Case& c : cases) {
        app.options = tln::LaunchOptions{};
        c.set(app.options);
        app.ui->options_open = false;
        // Page and tab start at values the tour must not keep. Otherwise a walk that forgot to go
        // back to the first page and tab would pass unnoticed.
        app.ui->options_page = 2;
        app.ui->options_system_tab = 3;
        enter(6);
        app.screen = tln::Screen::lobby;
        step_at(1.3);
        EXPECT_EQ(app.autotest_step, c.next) << c.what;
        EXPECT_EQ(app.autotest_time, app.frame_time) << c.what;
        EXPECT_EQ(app.screenshot_request, c.shot ? "06_lobby" : "") << c.what;
        const bool tour = c.next == 30;
        // Stage 30 is the Options tour, so the window must open for that row and stay shut for all
        // the scenarios.
        EXPECT_EQ(app.ui->options_open, tour) << c.what;
        if (tour) {
            EXPECT_EQ(app.ui->options_page, 0);
            EXPECT_EQ(app.ui->options_system_tab, 0);
        }
    }
}

TEST_F(WalkStart, TheOptionsTourShowsNineRowsWithThePointerOnTwo)
{
    struct Row {
        const char* shot;
        int page, tab;
        bool pointer;
        float x, y;
    };
    const Row rows[] = {
        {"06b_options_display", 0, 0, false, 0, 0},
        {"06b2_options_graphics", 0, 1, true, 250, 315},
        {"06b3_options_sound", 0, 2, false, 0, 0},
        {"06b4_options_game", 0, 3, true, 250, 320},
        {"06b5_options_crosshair", 0, 4, false, 0, 0},
        {"06c_options_controls", 1, 0, false, 0, 0},
        {"06c2_options_controller", 1, 1, false, 0, 0},
        {"06d_options_radio", 1, 2, false, 0, 0},
        {"06e_options_macro", 2, 0, false, 0, 0},
    };
    // The classic space as the last classic page left it, here the rig's
    // 1280 x 720, where the pointed rows fall between whole pixels.
    tln::ui::set_classic_space();
    // Entered once for all nine rows. The stage number stays at 30 while the walk keeps its own
    // place in the tour and restarts the clock after each picture.
    enter(30);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // Opened again for every row, to see that moving to the next row closes it.
        app.ui->touch_arrange_open = true;
        // The pointer takes two steps: here the walk asks for it, and the GUI takes it at the
        // start of the next frame. Checked after this step, the pointer would still be the
        // previous row's.
        step_at(0.1);
        step_at(0.2); // the pointer the last step asked for, as the GUI took it
        // The GUI floors a pointer it takes to whole pixels.
        const ImVec2 at = tln::ui::classic_to_screen(row.x, row.y);
        // A row without a pointer expects the GUI's own mark for no mouse, the largest negative
        // float on both axes, so that no control looks hovered in the picture.
        const ImVec2 want = row.pointer ? ImVec2(std::floor(at.x), std::floor(at.y))
                                        : ImVec2(-FLT_MAX, -FLT_MAX);
        EXPECT_EQ(mouse.x, want.x) << row.shot;
        EXPECT_EQ(mouse.y, want.y) << row.shot;
        // The picture is due between these two steps, 0.69 s and 0.71 s after the row began.
        step_at(0.69);
        EXPECT_TRUE(app.screenshot_request.empty()) << row.shot;
        step_at(0.71);
        EXPECT_EQ(app.screenshot_request, row.shot);
        app.screenshot_request.clear();
        if (i + 1 < std::size(rows)) {
            EXPECT_EQ(app.autotest_step, 30);
            EXPECT_EQ(app.ui->options_page, rows[i + 1].page) << row.shot;
            // Page 0 has a tab variable of its own. Pages 1 and 2 are both checked against the
            // other one, so going from the radio row to the macro row must bring it from 2 back to
            // 0.
            const int tab = rows[i + 1].page == 0 ? app.ui->options_system_tab
                                                  : app.ui->options_controls_tab;
            EXPECT_EQ(tab, rows[i + 1].tab) << row.shot;
            EXPECT_FALSE(app.ui->touch_arrange_open);
        }
    }
    EXPECT_EQ(app.autotest_step, 31);
    EXPECT_TRUE(app.ui->credits_open);
    // Opening the credits stamps this frame as their start, with no offset and no manual
    // scrolling. Stage 31 then counts from the same moment.
    EXPECT_EQ(app.ui->credits_opened, app.frame_time);
    EXPECT_EQ(app.ui->credits_offset, 0.0f);
    EXPECT_FALSE(app.ui->credits_manual);
}

TEST_F(WalkStart, TheCreditsScrollToTheNamesAndTheEndThenTheGraphicsTab)
{
    enter(31);
    // Opened by hand, since this test enters stage 31 without the tour that normally opens the
    // credits.
    app.ui->credits_open = true;
    step_at(0.8);
    EXPECT_EQ(app.autotest_step, 31);
    // Each picture restarts the clock, so the steps below are measured one from another: 0.81 s to
    // the first, then 0.51 s to each of the next two.
    step_at(0.81);
    EXPECT_EQ(app.screenshot_request, "06h_credits");
    // The expected line is built from the same credits data, so adding a name does not break the
    // test. What is pinned is the wording and that the line appears once.
    const int donated = tln::count_credits_names("DONATED DURING DEVELOPMENT");
    const int testers = tln::count_credits_names("BETA TESTERS");
    EXPECT_EQ(log.count(1, "autotest: the credits name " + std::to_string(donated) +
                               " who donated and " + std::to_string(testers) + " beta testers"),
              1);
    // The walk sets the scroll position itself and marks it as manual, so the place in the picture
    // does not depend on how long the credits have been running.
    EXPECT_EQ(app.ui->credits_offset, 470.0f);
    EXPECT_TRUE(app.ui->credits_manual);
    step_at(0.51);
    EXPECT_EQ(app.screenshot_request, "06i_credits_names");
    EXPECT_EQ(app.ui->credits_offset, 1000000.0f);
    // Page and click count are given wrong values so that their reset at the end of the credits
    // can be seen. The GRAPHICS taps that follow at stage 203 need the count to start from 0.
    app.ui->options_page = 2;
    app.ui->options_clicks = 4;
    step_at(0.49);
    EXPECT_EQ(app.autotest_step, 33);
    step_at(0.51);
    EXPECT_EQ(app.screenshot_request, "06j_credits_end");
    EXPECT_FALSE(app.ui->credits_open);
    EXPECT_EQ(app.ui->options_page, 0);
    EXPECT_EQ(app.ui->options_system_tab, 1);
    EXPECT_EQ(app.ui->options_clicks, 0);
    EXPECT_EQ(app.autotest_step, 203);
}

TEST_F(WalkStart, TheClanIsFoundedOrLeftAndTheExtrasNeedIt)
{
    enter(34);
    // Half a second in, stage 34 opens the clan window and fills in the whole founding form. The
    // mark, name and notice are fixed values, so the picture comes out the same on every run.
    step_at(0.51);
    EXPECT_TRUE(app.ui->clans_open);
    EXPECT_EQ(app.ui->clans_tab, 4);
    EXPECT_EQ(app.ui->found_mark.background, 7);
    EXPECT_EQ(app.ui->found_mark.frame, 4);
    EXPECT_EQ(app.ui->found_mark.symbol, 20);
    EXPECT_TRUE(app.ui->found_mark.layers.empty());
    EXPECT_EQ(app.ui->found_name_text, tln::autotest::fixture_clan);
    EXPECT_EQ(app.ui->found_notice_text, "Scrims on Fridays.");
    EXPECT_EQ(app.autotest_step, 35);

    // No clan view yet: stage 35 waits for it.
    step_at(3.0);
    EXPECT_EQ(app.autotest_step, 35);
    struct Case {
        bool member;
        double at;       // when stage 36 looks
        int32_t next;    // where it goes
        const char* shot; // stage 36's
    };
    // A member gets the clan picture after one second and goes on to the extras at 300. A
    // non-member is given until four seconds for the membership to arrive, then the walk goes on
    // to 37 without picture or extras.
    const Case cases[] = {
        {true, 0.99, 36, ""},
        {true, 1.01, 300, "06g_clan"},
        {false, 1.01, 36, ""},
        {false, 3.99, 36, ""},
        {false, 4.01, 37, ""},
    };
    for (const Case& c : cases) {
        enter(35);
        app.session.clan = tln::proto::ClanState{};
        app.session.clan->member = c.member;
        step_at(1.21);
        EXPECT_EQ(app.screenshot_request, "06f_clan_found");
        EXPECT_EQ(app.autotest_step, 36);
        app.screenshot_request.clear();
        // Counts from the entry to stage 36, which the step before made at 1.21. A row at 1.01
        // therefore runs at frame time 2.22.
        step_at(c.at);
        EXPECT_EQ(app.autotest_step, c.next) << c.member << " at " << c.at;
        EXPECT_EQ(app.screenshot_request, c.shot) << c.member << " at " << c.at;
    }

    // Stage 37 closes the clan window on its way out; left open, it would still be there when the
    // room form comes up at stage 38.
    enter(37);
    app.ui->clans_open = true;
    step_at(0.3);
    EXPECT_TRUE(app.ui->clans_open);
    step_at(0.31);
    EXPECT_FALSE(app.ui->clans_open);
    EXPECT_EQ(app.autotest_step, 38);
}

TEST_F(WalkStart, TheMakeRoomFormTakesTheMapAndTheTimeOfDay)
{
    struct Case {
        std::string map, daytime;
        std::string form_map;
        uint8_t night;
        bool picked;
    };
    // Without a time of day the map decides: villagehorror starts at night, the default crossroad
    // by day. A time that is given overrides the map and counts as picked, so villagehorror with
    // day gives 0. The last row shows that a word other than night gives 0 as well.
    const Case cases[] = {
        {"", "", "crossroad", 0, false},
        {"villagehorror", "", "villagehorror", 1, false},
        {"villagehorror", "day", "villagehorror", 0, true},
        {"missile", "night", "missile", 1, true},
        {"missile", "dusk", "missile", 0, true},
    };
    for (const Case& c : cases) {
        app.options.map = c.map;
        app.options.daytime = c.daytime;
        *app.ui = tln::UiState{};
        enter(38);
        step_at(0.5);
        EXPECT_FALSE(app.ui->make_room_open);
        step_at(0.51);
        EXPECT_TRUE(app.ui->make_room_open);
        EXPECT_EQ(app.ui->make_room.name, "Autotest room");
        EXPECT_EQ(app.ui->make_room.map, c.form_map);
        EXPECT_EQ(app.ui->make_room.night, c.night) << c.map << " " << c.daytime;
        EXPECT_EQ(app.ui->daytime_picked, c.picked);
        EXPECT_EQ(app.autotest_step, 7);
    }
}

TEST_F(WalkStart, TheRoomsModeIsTheFirstWhoseMapsHoldTheMap)
{
    // Makes a map record with the name in both places that hold one. The callback then turns on
    // the game types the map should have; those not set keep their defaults.
    const auto record = [](const char* name, void (*set)(tln::MapGameTypes&)) {
        tln::MapModes m;
        m.name = name;
        m.types.name = name;
        set(m.types);
        return m;
    };
    // Single types show the mode each one leads to, and the mixed records show which type wins
    // when a map has several.
    app.map_modes = {
        record("plainfield", [](tln::MapGameTypes&) {}),
        record("deck", [](tln::MapGameTypes& t) { t.pirate = 1; }),
        record("deckfort", [](tln::MapGameTypes& t) { t.pirate = 1, t.occupy = 1; }),
        record("crypt", [](tln::MapGameTypes& t) { t.horror2 = 1; }),
        record("manor", [](tln::MapGameTypes& t) { t.horror = 1; }),
        record("manorfort", [](tln::MapGameTypes& t) { t.horror = 1, t.occupy = 1; }),
        record("sealed", [](tln::MapGameTypes& t) { t.horror = 1, t.horror2 = 1; }),
    };
    struct Case {
        const char* map;
        uint8_t mode;
    };
    // Deckfort has pirate and occupy and gets 11, manorfort has horror and occupy and gets 6, and
    // sealed has both horrors and gets 10, so horror2 goes before horror. A map with no types and
    // a map with no record both fall back to 1.
    const Case cases[] = {
        {"plainfield", 1}, {"deck", 11},   {"deckfort", 11}, {"crypt", 10},
        {"manor", 6},      {"manorfort", 6}, {"sealed", 10},  {"nowhere", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(tln::autotest::walk::room_mode(app, c.map), c.mode) << c.map;
    // A map the server turned off is in no list.
    app.session.maps_off = {"deck"};
    // Deck gave 11 above. Turned off, it gets the same fallback as an unknown map.
    EXPECT_EQ(tln::autotest::walk::room_mode(app, "deck"), 1);

    app.ui->make_room.night = 1;
    // Only the map is passed in. The mode follows from that map's types, here 10 from horror2, and
    // the night comes from the form, so both must be in place before the call.
    const tln::proto::RoomSettings room = tln::autotest::walk::room_settings(app, "crypt");
    EXPECT_EQ(room.name, "Autotest room");
    EXPECT_EQ(room.password, "");
    EXPECT_EQ(room.map, "crypt");
    EXPECT_EQ(room.mode, 10);
    EXPECT_EQ(room.max_players, 16);
    EXPECT_EQ(room.goal, 100);
    EXPECT_EQ(room.time_limit, 10);
    EXPECT_EQ(room.third_person, 0);
    EXPECT_EQ(room.observers, 1);
    EXPECT_EQ(room.join_in_progress, 1);
    EXPECT_EQ(room.balance_teams, 1);
    EXPECT_EQ(room.night, 1);
    EXPECT_EQ(room.bots, 0);
    EXPECT_EQ(room.bot_level, 1);
    EXPECT_EQ(room.clan_match, 0);
}

// Stage 7's weapon: carried when owned, bought when not, and a name no
// record has is told; the room is made either way.
TEST_F(WalkStart, TheWeaponNamedIsCarriedBoughtOrToldUnknown)
{
    // Two different weapons for slot 0, each with a code and a price, are taken from the real
    // table instead of being named, so the test survives changes to the weapon list.
    const tln::WeaponInfo* primary = nullptr;
    const tln::WeaponInfo* other = nullptr;
    for (const tln::WeaponInfo& w : tln::weapons()) {
        if (w.slot != 0 || w.item_code.empty() || w.price == 0) continue;
        if (!primary) primary = &w;
        else if (!other && w.item_code != primary->item_code) other = &w;
    }
    ASSERT_TRUE(primary && other);
    std::string lowered = primary->item_code;
    // The cast matters: passing a negative char to tolower is undefined.
    for (char& ch : lowered) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // Guards the lower-case row. A code without a capital letter would equal its lowered form and
    // be found, which would say nothing about how names compare.
    ASSERT_NE(lowered, primary->item_code);

    app.session.owned_weapons = {primary->id};
    // Slot 0 begins with the other weapon, so carrying the owned one is a visible change. 0xFFFF
    // stands for an empty slot.
    app.session.profile.loadout.weapons = {other->id, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    struct Case {
        std::string weapon;
        std::string line;
        int level;
        uint16_t primary_after;
    };
    // The order counts. The first row puts the owned weapon in slot 0, and the rest must leave it
    // there: buying alone does not change the loadout, and an unknown name changes nothing.
    const Case cases[] = {
        {primary->item_code,
         "autotest: carrying the " + primary->name + " (" + primary->item_code + ")", 1,
         primary->id},
        {other->item_code,
         "autotest: buying the " + other->name + " (" + other->item_code + ") to carry it", 1,
         primary->id},
        // Names compare byte for byte.
        {lowered, "autotest: no weapon " + lowered, 3, primary->id},
        {"Z999", "autotest: no weapon Z999", 3, primary->id},
    };
    for (const Case& c : cases) {
        app.options.weapon = c.weapon;
        // Opened for each row, because stage 7 closes the form when it makes the room.
        app.ui->make_room_open = true;
        enter(7);
        step_at(1.0);
        EXPECT_EQ(app.autotest_step, 7);
        step_at(1.01);
        EXPECT_EQ(app.screenshot_request, "07_make_room");
        EXPECT_EQ(log.count(c.level, c.line), 1) << c.weapon;
        EXPECT_EQ(app.session.profile.loadout.weapons[0], c.primary_after) << c.weapon;
        EXPECT_FALSE(app.ui->make_room_open);
        EXPECT_EQ(app.autotest_step, 8);
    }
}

TEST_F(WalkStart, TheMatchWaitsForTheExpectedPlayersThirtyFiveSecondsAtMost)
{
    struct Case {
        int expect;
        size_t seated;
        double at;
        bool starts;
    };
    // Even with everyone seated the stage waits for more than 0.6 s. With two of three seated it
    // holds at 35.0 s and starts at 35.01 s. An expectation no room could meet, 1000, ends at the
    // same limit.
    const Case cases[] = {
        {1, 1, 0.6, false}, {1, 1, 0.61, true},  {2, 2, 0.61, true},
        {3, 2, 0.61, false}, {3, 2, 35.0, false}, {3, 2, 35.01, true},
        {1000, 2, 34.9, false}, {1000, 2, 35.01, true},
    };
    for (const Case& c : cases) {
        app.options.expect = c.expect;
        app.screen = tln::Screen::room;
        app.session.room = tln::proto::RoomState{};
        // The number of seats is all that is set here; the players in them have no ids or teams.
        app.session.room->seats.resize(c.seated);
        enter(10);
        step_at(c.at);
        EXPECT_EQ(app.autotest_step, c.starts ? 11 : 10) << c.expect << " at " << c.at;
    }
    // A weapon no record has was told at stage 7: here it holds nothing up.
    app.options.expect = 1;
    app.options.weapon = "Z999";
    enter(10);
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 11);
    EXPECT_TRUE(log.starting("autotest: buying the ").empty());
    EXPECT_TRUE(log.starting("autotest: carrying the ").empty());
    app.options.weapon.clear();
    // Off the room page nothing starts.
    app.options.expect = 1;
    app.screen = tln::Screen::shop;
    enter(10);
    step_at(40.0);
    // Rules out only the match start. Which stage a walk reaches after 40 s on the wrong page is
    // not this test's concern.
    EXPECT_NE(app.autotest_step, 11);
}

// Once per process: a weapon not owned is bought again three times at
// most, then the match starts without it; an owned one is carried once.
TEST_F(WalkStart, TheMatchStartsWithTheWeaponCarriedAfterThreeBuysAtMost)
{
    // The first priced weapon for slot 1, so that carrying it can be told apart from the slot 0
    // weapon used in the stage 7 test.
    const tln::WeaponInfo* wanted = nullptr;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == 1 && !w.item_code.empty() && w.price > 0) wanted = wanted ? wanted : &w;
    ASSERT_TRUE(wanted);
    app.options.weapon = wanted->item_code;
    app.screen = tln::Screen::room;
    app.session.profile.loadout.weapons = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const std::string again =
        "autotest: buying the " + wanted->name + " (" + wanted->item_code + ") again";
    enter(10);
    // Each purchase restarts the stage clock, so the steps fall at frame times 0.61, 1.22 and
    // 1.83. The weapon never becomes owned here, and the fourth step, at 2.44, starts the match
    // without it.
    for (int i = 1; i <= 3; ++i) {
        step_at(0.61);
        EXPECT_EQ(app.autotest_step, 10);
        EXPECT_EQ(app.autotest_time, app.frame_time);
        EXPECT_EQ(log.count(1, again), i);
    }
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 11);
    EXPECT_EQ(log.count(1, again), 3);

    // Owned now: carried once, at its slot, and then the match starts.
    app.session.owned_weapons = {wanted->id};
    // Entering the stage again does not clear the once-per-process flags; only the fixture's
    // set-up does. The buys are therefore used up by now, but the carry is still to come.
    enter(10);
    // Carrying takes a step of its own, as buying does. The match start needs another 0.61 s after
    // it.
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 10);
    EXPECT_EQ(app.session.profile.loadout.weapons[1], wanted->id);
    EXPECT_EQ(log.count(1, "autotest: carrying the " + wanted->name + " (" +
                               wanted->item_code + ")"),
              1);
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 11);
    // Taken off again: the flag holds, it is not put back.
    // (The carrying step above ended without the watchdog's look.)
    app.session.profile.loadout.weapons[1] = 0xFFFF;
    enter(10);
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 11);
    EXPECT_EQ(app.session.profile.loadout.weapons[1], 0xFFFF);
}

// A buy or a carry late in the expected players' wait restarts the stage
// and ends its step before the watchdog looks; the match start does not.
TEST_F(WalkStart, StageTenActingPastTheWatchdogsBoundIsNotStuck)
{
    const tln::WeaponInfo* wanted = nullptr;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == 1 && !w.item_code.empty() && w.price > 0) wanted = wanted ? wanted : &w;
    ASSERT_TRUE(wanted);
    app.options.weapon = wanted->item_code;
    // Two of three players are seated, so stage 10 acts only after its 35 s. A step at 40.5 s is
    // past that wait and past the watchdog's bound as well.
    app.options.expect = 3;
    app.screen = tln::Screen::room;
    app.session.room = tln::proto::RoomState{};
    app.session.room->seats.resize(2);
    app.session.profile.loadout.weapons = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    enter(10);
    step_at(40.5); // bought again
    EXPECT_FALSE(app.quit);
    EXPECT_EQ(app.autotest_step, 10);
    app.session.owned_weapons = {wanted->id};
    // The purchase restarted the stage clock at 40.5. Taking 40.5 off sets it back to 0, so the
    // next step again runs at frame time 40.5 and not at 81, with the same 40.5 s spent in the
    // stage.
    app.autotest_time -= 40.5;
    step_at(40.5); // carried
    EXPECT_FALSE(app.quit);
    EXPECT_EQ(app.session.profile.loadout.weapons[1], wanted->id);
    EXPECT_EQ(log.count(3, "autotest: stuck at stage 10 on room"), 0);
    app.autotest_time -= 40.5;
    step_at(40.5); // the match starts, and the step's 40.5 s is seen
    EXPECT_EQ(app.autotest_step, 11);
    EXPECT_TRUE(app.quit);
    // The line names stage 11 although the time was spent in stage 10, because the walk had
    // already moved on when the watchdog looked.
    EXPECT_EQ(log.count(3, "autotest: stuck at stage 11 on room"), 1);
}

TEST_F(WalkStart, TheTorsoPartIsTheFirstCharactersCheapestProtectingOne)
{
    const tln::ItemInfo* part = tln::autotest::walk::cheapest_torso_part();
    ASSERT_TRUE(part);
    EXPECT_EQ(part->usable, 0);
    EXPECT_EQ(part->force, 1);
    EXPECT_EQ(std::string(part->slot), "Torso");
    EXPECT_GT(part->upper_defense[0], 0.0f);
    // Goes through the whole table again with the same conditions, so the result is checked
    // against every candidate and not against a fixed item code.
    for (const tln::ItemInfo& item : tln::items()) {
        if (item.usable != 0 || item.force != 1 || std::string(item.slot) != "Torso" ||
            item.upper_defense[0] <= 0.0f)
            continue;
        EXPECT_GE(item.offers[0].price, part->offers[0].price) << item.code;
        if (item.offers[0].price == part->offers[0].price) {
            // Comparing addresses gives the table order, which works only because the function
            // returns a pointer into this same table and not to a copy. Among parts of equal price
            // the earliest must be chosen.
            EXPECT_GE(&item, part) << "the first of equals";
        }
    }
}

// [SECTION] What reaches the game server

struct WalkLinked : WalkStart {
    // Joins the session to a listening host and keeps the messages that host received, so a test
    // can look at what was really sent and not only at the walk's own state.
    menutest::LinkedApp link;
    void SetUp() override
    {
        WalkStart::SetUp();
        // Needs the application that the base set-up prepares, so it comes last.
        link.join(app);
    }
    // The messages the walk sent, once the link carried them.
    void carry()
    {
        // A message the walk sends only waits in the session until the link is stepped. Tests must
        // call this before they look at what was received; twenty rounds leave room for delivery
        // to take several.
        for (int i = 0; i < 20; ++i) link.step(app);
    }
    // Picks one kind of message out of everything received. The decoder serves as the filter: a
    // message it refuses is of another kind and is skipped, and the order of arrival is kept.
    template <typename T>
    std::vector<T> sent(bool (*decode)(std::span<const uint8_t>, T&))
    {
        std::vector<T> out;
        for (const tln::proto::Bytes& m : link.received) {
            T value{};
            if (decode(m, value)) out.push_back(value);
        }
        return out;
    }
};

TEST_F(WalkLinked, AJoinGoesToTheLowestListedRoom)
{
    app.screen = tln::Screen::lobby;
    // Room 7 is listed before room 3, so choosing the first one added would give the wrong answer;
    // the lowest number must win.
    app.session.rooms[7].number = 7;
    app.session.rooms[3].number = 3;
    enter(40);
    step_at(0.5);
    EXPECT_EQ(app.autotest_step, 40);
    step_at(0.51);
    EXPECT_EQ(app.autotest_step, 41);
    carry();
    const auto joins = sent<tln::proto::JoinRoom>(tln::proto::decode_join_room);
    // Exactly one request, though two steps were run: the one at 0.5 s must send nothing.
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0], (tln::proto::JoinRoom{3, "", 0}));
}

TEST_F(WalkLinked, AJoinedRoomKeepsTheOwnTeamOrSwapsItToWatch)
{
    struct Case {
        bool watch;
        uint8_t own_team;
        uint8_t chosen;
    };
    // Watching swaps teams 0 and 1 and leaves any other team alone, as the row with team 3 shows.
    // Without watching, the own team is sent back unchanged.
    const Case cases[] = {{false, 0, 0}, {false, 1, 1}, {true, 0, 1}, {true, 1, 0}, {true, 3, 3}};
    app.session.own_id = 5;
    for (const Case& c : cases) {
        // The host keeps everything it ever received, so without this the second case would find
        // the first case's choices as well.
        link.received.clear();
        app.options.watch = c.watch;
        app.screen = tln::Screen::room;
        app.session.room = tln::proto::RoomState{};
        app.session.room->seats.resize(2);
        // Another player has the first seat, on team 1. The own seat is the second and must be
        // found by its id: taking the first seat would send 1 in the first row, where 0 is
        // expected.
        app.session.room->seats[0].id = 9;
        app.session.room->seats[0].team = 1;
        app.session.room->seats[1].id = 5;
        app.session.room->seats[1].team = c.own_team;
        enter(41);
        step_at(1.0);
        EXPECT_EQ(app.autotest_step, 41);
        step_at(1.01);
        // Goes straight to 11 and skips stage 10, since starting the match is up to the player who
        // made the room.
        EXPECT_EQ(app.autotest_step, 11);
        EXPECT_EQ(app.screenshot_request, "08_room_joined");
        carry();
        // The team is sent even when it stays the same, and exactly once.
        EXPECT_EQ(link.byte_requests(tln::proto::Msg::SetTeam), std::vector<uint8_t>{c.chosen})
            << c.watch << " " << int(c.own_team);
        EXPECT_EQ(link.byte_requests(tln::proto::Msg::SetReady), std::vector<uint8_t>{1});
    }
}

TEST_F(WalkLinked, TheRoomMadeAndTheMatchStartedReachTheServer)
{
    app.options.map = "missile";
    // Set on the form, because stage 7 reads the night from there when it builds the room's
    // settings.
    app.ui->make_room.night = 1;
    enter(7);
    step_at(1.01);
    EXPECT_EQ(app.autotest_step, 8);
    carry();
    const auto rooms = sent<tln::proto::RoomSettings>(tln::proto::decode_create_room);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0], tln::autotest::walk::room_settings(app, "missile"));
    EXPECT_EQ(rooms[0].map, "missile");
    EXPECT_EQ(rooms[0].night, 1);

    // The linked host does not answer with a room, so the test moves to the room page itself
    // before it enters stage 10.
    app.screen = tln::Screen::room;
    enter(10);
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 11);
    carry();
    EXPECT_EQ(link.count(tln::proto::Msg::StartMatch), 1u);
}

// [SECTION] The whole program

struct WalkStartLive : apptest::LiveApp {
    std::string folder;
    void SetUp() override
    {
        folder = scratch.path + "/out";
        // The options must be complete before the base set-up, which starts the program with them.
        // The same folder is where the tests later look for the pictures.
        options.autotest = folder;
        first_walk();
        LiveApp::SetUp();
        // A fatal failure in the base set-up leaves only that function. Going on from here would
        // use an application that may not exist.
        if (HasFatalFailure()) return;
        // The walk's first stage counts from the program's start, which in a
        // test binary may be long before this run: past the watchdog's bound,
        // the boot stage would be stuck at once.
        app->autotest_time = eng::now();
        // The account is there from an earlier run, without a code name:
        // creating it is refused as taken and the walk signs in instead.
        standin.add_user("autotest", tln::default_autotest_password, "token-autotest",
                         tlntest::StandinAccount{3001, "", 0, 0, 0, 1, 0});
    }
    // Frames until the walk enters `stage` or the run ends; the GRAPHICS
    // taps and the extras on the way come back by themselves.
    bool walk_to(int32_t stage)
    {
        // A run that quits ends the wait too, so a stuck walk is reported at once and not after
        // 150 s. Reaching the end of the wait is therefore no proof of the stage, and the tests
        // check the quit flag as well.
        return frames_until([this, stage] { return app->autotest_step == stage || app->quit; },
                            150.0);
    }
    bool picture(const std::string& name)
    {
        std::ifstream in(folder + "/" + name + ".png", std::ios::binary);
        char magic[8] = {};
        in.read(magic, 8);
        // A PNG file has the letters PNG in its second to fourth byte, after one byte that is not
        // text. A missing file, or one shorter than eight bytes, leaves the stream in a failed
        // state and counts as no picture.
        return in && std::string(magic + 1, 3) == "PNG";
    }
};

TEST_F(WalkStartLive, FromTheBootScreenIntoTheLobbyAndTheOptionsTour)
{
    Lines log;
    ASSERT_TRUE(walk_to(30)) << "stage " << app->autotest_step << " on "
                             << tln::screen_name(app->screen);
    EXPECT_FALSE(app->quit);
    app->frame(); // the last shot is written after its frame's render
    for (const char* shot :
         {"01_boot", "02_servers", "03_sign_in", "04_code_name", "05_channels", "06_lobby"})
        EXPECT_TRUE(picture(shot)) << shot;
    // The one attempt to create the account is refused, because the set-up added the name already.
    // The session requests come from signing in after that.
    EXPECT_EQ(standin.count("/v1/account/create"), 1u);
    EXPECT_GE(standin.count("/v1/session"), 1u);
    EXPECT_EQ(standin.count("/v1/dev/role"), 1u);
    // The account was added without a code name, so this one can only have come from the walk's
    // own step on the code name page.
    EXPECT_EQ(app->session.code_name, "Autotest");
    EXPECT_EQ(app->session.channel, 10);
    EXPECT_TRUE(app->ui->options_open);
    EXPECT_EQ(log.starting("autotest: signing in failed").size(), 0u);
    EXPECT_EQ(log.starting("autotest: stuck").size(), 0u);
}

TEST_F(WalkStartLive, OnThroughTheToursTheRoomAndTheShopToTheMatchStart)
{
    Lines log;
    app->options.map = "missile";
    // Gives the time of day outright, so the night checked below is 0 whatever the map would
    // choose by itself.
    app->options.daytime = "day";
    ASSERT_TRUE(walk_to(11)) << "stage " << app->autotest_step << " on "
                             << tln::screen_name(app->screen);
    EXPECT_FALSE(app->quit);
    app->frame();
    for (const char* shot :
         {"06b_options_display", "06b2_options_graphics", "06b3_options_sound",
          "06b4_options_game", "06b5_options_crosshair", "06c_options_controls",
          "06c2_options_controller", "06d_options_radio", "06e_options_macro", "06h_credits",
          "06i_credits_names", "06j_credits_end", "06f_clan_found", "06g_clan", "07_make_room",
          "08_room", "09_shop", "09b_character_shop", "09d_inventory_weapons",
          "09e_inventory_characters", "09f_item_shop", "09g_buy_days", "09h_inventory_items",
          "09i_use_colour", "09j_charshop_torso", "09k_parts_worn", "09c_room_soldier"})
        EXPECT_TRUE(picture(shot)) << shot;
    ASSERT_TRUE(app->session.room);
    EXPECT_EQ(app->session.room->settings.name, "Autotest room");
    EXPECT_EQ(app->session.room->settings.map, "missile");
    EXPECT_EQ(app->session.room->settings.night, 0);
    // Founded at stage 35, left at stage 37.
    int founded = 0, left = 0;
    // All clan requests go to one address and differ only in their operation, so the bodies have
    // to be read to tell founding from leaving.
    for (const tlntest::StandinRequest& r : standin.requests_to("/v1/clan")) {
        const std::string op = r.json().find("op").as_string();
        // A comparison adds 1 when it holds and 0 when it does not, so each counter ends as the
        // number of its requests.
        founded += op == "create";
        left += op == "leave";
    }
    EXPECT_EQ(founded, 1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(log.starting("autotest: the credits name ").size(), 1u);
    EXPECT_EQ(log.starting("autotest: buying the part ").size(), 1u);
    EXPECT_EQ(log.starting("autotest: stuck").size(), 0u);
    EXPECT_EQ(log.starting("autotest: no weapon ").size(), 0u);
}

} // namespace
