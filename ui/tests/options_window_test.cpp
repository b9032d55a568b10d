// The Options window over a bare application: its frame, the working copy,
// Confirm, Cancel, Reset, Credits, the renderer question, and the Display,
// Graphics, Sound and Game tabs, driven by hovering and clicking at the
// window's classic places.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "eng/audio/mixer.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/toasts.h"
#include "ui/menus/boot.h"
#include "ui/menus/options/options.h"
#include "ui/menus/windows.h"
#include "ui/tests/options_rig.h"

namespace {

using tln::DisplaySize;
using Sizes = std::vector<DisplaySize>;

using menutest::read_file;
using menutest::read_settings;

// Adds nothing to the rig; it gives these tests a fixture name of their own.
struct Options : menutest::OptionsRig {};

// [SECTION] Sizes

// A 1920 x 1080 screen: its window list (the usable area less the panels)
// and its whole-screen list of 16:9 sizes.
TEST_F(Options, OfferedSizesPutTheScreensOwnSizeFirstOnTheWholeScreen)
{
    tln::Settings s;
    // display chooses between a window (false) and the whole screen (true), and aspect 4 is 16:9.
    // The entry {0, 0} stands for the screen's own size, whatever that is.
    s.display = false;
    s.aspect = 4;
    EXPECT_EQ(tln::offered_display_sizes(app, s), (Sizes{{1280, 720}, {1366, 768}, {1600, 900}}));
    s.display = true;
    EXPECT_EQ(tln::offered_display_sizes(app, s),
              (Sizes{{0, 0}, {1280, 720}, {1366, 768}, {1600, 900}}));
}

TEST_F(Options, SnappingPicksAnOfferedSize)
{
    struct Case {
        const char* what;
        bool display;
        int aspect;
        // The chosen size goes into the pair of fields belonging to the mode under test, since
        // window and whole screen remember their sizes separately.
        DisplaySize chosen;
        DisplaySize snapped;
    };
    // Width decides and height does not. For 1300 x 700 in a window the widest entries not above
    // 1300 are the three 1280 ones, and the last of them, 1280 x 960, wins. On the whole screen
    // {0, 0} is preferred when it is offered and the size is not.
    const Case cases[] = {
        {"offered: kept", false, 0, {1366, 768}, {1366, 768}},
        {"window: largest width not above", false, 0, {1300, 700}, {1280, 960}},
        {"window: all wider, the first", false, 0, {700, 500}, {800, 600}},
        {"whole screen, Any: the screen's own", true, 0, {1300, 700}, {0, 0}},
        {"whole screen, 16:9: the largest", true, 4, {1300, 700}, {1600, 900}},
        {"whole screen, the screen's own size", true, 0, {1920, 1080}, {0, 0}},
    };
    for (const Case& c : cases) {
        tln::Settings s;
        s.display = c.display;
        s.aspect = c.aspect;
        (c.display ? s.full_width : s.width) = c.chosen.first;
        (c.display ? s.full_height : s.height) = c.chosen.second;
        tln::snap_display_size(app, s);
        EXPECT_EQ(tln::chosen_display_size(s), c.snapped) << c.what;
        // The other mode's size is left alone.
        EXPECT_EQ(c.display ? s.width : s.full_width, c.display ? 1600 : 0) << c.what;
    }
}

TEST_F(Options, SnappingWithNothingOfferedKeepsTheSize)
{
    // A desktop below 640 x 480 offers no size at all.
    app.window.width = 600;
    app.window.height = 400;
    tln::Settings s;
    s.width = 1366;
    s.height = 768;
    EXPECT_TRUE(tln::offered_display_sizes(app, s).empty());
    tln::snap_display_size(app, s);
    // Snapping and stepping must both cope with an empty list, which has no first entry to fall
    // back on and no length to wrap around.
    tln::step_display_size(app, s, 1);
    EXPECT_EQ(tln::chosen_display_size(s), (DisplaySize{1366, 768}));
}

TEST_F(Options, StepsFromAListedSizeWrapAndFromAnUnlistedOneCompareWidths)
{
    struct Case {
        const char* what;
        DisplaySize chosen;
        int step;
        DisplaySize after;
    };
    // The window list: 800x600 1024x768 1152x864 1280x720 1280x800 1280x960
    // 1366x768 1440x900 1600x900.
    const Case cases[] = {
        {"listed, right", {1280, 720}, 1, {1280, 800}},
        {"listed, right past the end", {1600, 900}, 1, {800, 600}},
        {"listed, left past the start", {800, 600}, -1, {1600, 900}},
        {"unlisted, left: last width at most", {1300, 700}, -1, {1280, 960}},
        {"unlisted, right: first width at least", {1300, 700}, 1, {1366, 768}},
        {"unlisted, left below every width", {640, 480}, -1, {800, 600}},
        {"unlisted, right above every width", {3000, 2000}, 1, {1600, 900}},
    };
    // From an unlisted size the step lands on a neighbour by width: 1300 goes left to 1280 x 960
    // and right to 1366 x 768. If no width qualifies, the nearest end of the list is taken without
    // wrapping, so 640 left gives 800 x 600.
    for (const Case& c : cases) {
        tln::Settings s;
        s.width = c.chosen.first;
        s.height = c.chosen.second;
        tln::step_display_size(app, s, c.step);
        EXPECT_EQ(tln::chosen_display_size(s), c.after) << c.what;
    }
}

// [SECTION] Reset

TEST_F(Options, ResetPutsBackTheWholePageAndKeepsTheRest)
{
    // Values from all three pages, and some from none, are moved off their defaults, so each reset
    // below shows both what it restores and what it must leave.
    tln::Settings changed;
    changed.width = 1366;
    changed.height = 768;
    changed.crosshair.length = 20;
    changed.master_volume = 0.2f;
    changed.fidelity = true;
    changed.fidelity_found = true;
    changed.fidelity_style.render_scale = 0.5f;
    changed.global_chat = false;
    changed.remember = false;
    changed.account = "someone";
    changed.keys[0] = 'Q';
    changed.pad_look = 2.0f;
    changed.touch_opacity = 0.9f;
    changed.macros[3] = "Go go go";
    const tln::Settings d;

    tln::Settings s = changed;
    // A pending key capture must not outlive a reset; -1 means none is running.
    app.ui->key_capture = 4;
    tln::reset_options_page(app, s, 0);
    EXPECT_EQ(s.width, d.width);
    EXPECT_EQ(s.crosshair, d.crosshair);
    EXPECT_EQ(s.master_volume, d.master_volume);
    EXPECT_FALSE(s.fidelity);
    EXPECT_EQ(s.fidelity_style.render_scale, d.fidelity_style.render_scale);
    // Fidelity goes back to off, but having found it is not a setting of the page. Resetting that
    // too would take the sixth tab away.
    EXPECT_TRUE(s.fidelity_found);
    // The global chat box stands on the macro page, so the system page's reset leaves it alone.
    EXPECT_FALSE(s.global_chat);
    EXPECT_FALSE(s.remember);
    EXPECT_EQ(s.account, "someone");
    EXPECT_EQ(s.keys[0], 'Q');
    EXPECT_EQ(s.macros[3], "Go go go");
    EXPECT_EQ(app.ui->key_capture, -1);

    // Starts again from the changed settings, so that the first reset cannot hide what the second
    // one does.
    s = changed;
    tln::reset_options_page(app, s, 1);
    EXPECT_EQ(s.keys, d.keys);
    EXPECT_EQ(s.pad_look, d.pad_look);
    EXPECT_EQ(s.touch_opacity, d.touch_opacity);
    EXPECT_EQ(s.master_volume, 0.2f);
    EXPECT_EQ(s.macros[3], "Go go go");

    s = changed;
    tln::reset_options_page(app, s, 7); // any page other than 0 and 1 is the macro page
    EXPECT_EQ(s.macros[3], "");
    EXPECT_TRUE(s.global_chat);
    EXPECT_EQ(s.keys[0], 'Q');
    EXPECT_EQ(s.width, 1366);
}

// [SECTION] The frame

TEST_F(Options, ConfirmCopiesSavesAppliesAndToasts)
{
    open(0, 0);
    edit().fov = 95;
    // Vertical sync is checked on the device as well as in the settings, because confirming has to
    // apply the value and not merely store it.
    edit().vsync = true;
    confirm();
    EXPECT_FALSE(app.ui->options_open);
    EXPECT_FALSE(shown("Settings"));
    EXPECT_EQ(app.settings.fov, 95);
    EXPECT_TRUE(app.device->vsync);
    EXPECT_EQ(read_settings(settings_file).fov, 95);
    EXPECT_TRUE(read_settings(settings_file).vsync);
    EXPECT_TRUE(has_toast("Options saved."));
    // No renderer was changed here, so the plain toast appears and no restart is asked for.
    EXPECT_FALSE(app.ui->renderer_restart_open);
}

TEST_F(Options, AnUnwritableFileAppliesForThisRunAndSaysWhereItFailed)
{
    std::vector<std::string> log;
    // The sink keeps a reference to the local vector. It has to be removed again before the test
    // returns, or a later log line would be written to a vector that no longer exists.
    eng::set_log_sink([&log](int, const std::string& text) { log.push_back(text); });
    // A plain file where its folder should be: nothing can be made there.
    std::ofstream(tmp.path + "/plain") << "x";
    const std::string blocked = tmp.path + "/plain/settings.cfg";
    tln::Settings::set_path(blocked);
    open(0, 0);
    edit().brightness = 1.5f;
    confirm();
    eng::set_log_sink(nullptr);
    EXPECT_FALSE(app.ui->options_open);
    // The change is in force although saving failed: a failed write does not undo the copy into
    // the live settings.
    EXPECT_EQ(app.settings.brightness, 1.5f);
    EXPECT_FALSE(has_toast("Options saved."));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, tln::ui::ToastError);
    EXPECT_EQ(toasts[0].second,
              "The settings could not be saved to " + blocked + "; they apply until the game ends.");
    bool said = false;
    // The whole line is compared, path included, since the log has to name the file that could not
    // be written.
    for (const std::string& line : log) said |= line == "Could not write " + blocked;
    EXPECT_TRUE(said);
}

TEST_F(Options, AnUnwritableFileAsksNoRestartForANewRenderer)
{
    std::ofstream(tmp.path + "/plain") << "x";
    tln::Settings::set_path(tmp.path + "/plain/settings.cfg");
    open(0, 0);
    edit().renderer = 3;
    confirm();
    // The choice never reached the file, so a restarted game would not find it there; the error
    // toast takes the place of the question.
    EXPECT_FALSE(app.ui->renderer_restart_open);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, tln::ui::ToastError);
}

TEST_F(Options, ARendererChangeDuringAMatchOnlyToasts)
{
    // A world that exists is what counts as a match in progress. Restarting would end the match,
    // so the change is announced and not asked about.
    app.world = std::make_unique<tln::GameWorld>(app);
    open(0, 0);
    edit().renderer = 2;
    confirm();
    EXPECT_FALSE(app.ui->renderer_restart_open);
    EXPECT_TRUE(has_toast("Options saved. The new renderer is used from the next start."));
    // The world was built on app and is taken down here, while everything it was given still
    // stands.
    app.world.reset();
}

TEST_F(Options, OpeningWithoutAPlaceKeepsTheLastPageAndTabAndDropsOldChanges)
{
    open(1, 2);
    edit().sensitivity = 3.0f;
    cancel();
    // -1 means no wish for a page or tab, so the last ones are used. The working copy is still
    // taken anew, which drops the cancelled sensitivity.
    open(-1, -1);
    EXPECT_EQ(app.ui->options_page, 1);
    EXPECT_EQ(app.ui->options_controls_tab, 2);
    EXPECT_EQ(edit().sensitivity, app.settings.sensitivity);
}

TEST_F(Options, CancelCloseBoxAndEscapeLeaveTheFileAndTheVolumes)
{
    struct Case {
        const char* what;
        // The three ways of closing are inherited from the rig. A pointer to a base member
        // converts to one of the derived fixture, so the table can hold them all.
        void (Options::*close)();
    };
    const Case cases[] = {
        {"Cancel", &Options::cancel},
        {"close box", &Options::close_box},
        {"Esc", &Options::press_escape},
    };
    for (const Case& c : cases) {
        open(0, 2);
        edit().fov = 100;
        // Volume is the one change here that is heard before Confirm, so closing has something to
        // undo besides dropping the working copy.
        edit().master_volume = 0.0f;
        // The mixer takes the shown volume from the working copy as frames run, so the new value
        // needs frames before it can be checked.
        run(2);
        EXPECT_EQ(mixer.master_gain, 0.0f) << c.what << ": heard while shown";
        (this->*c.close)();
        EXPECT_FALSE(app.ui->options_open) << c.what;
        EXPECT_EQ(mixer.master_gain, 1.0f) << c.what << ": the live volume back";
        EXPECT_EQ(app.settings.fov, 80) << c.what;
        EXPECT_TRUE(read_file(settings_file).empty()) << c.what;
        EXPECT_TRUE(toasts.empty()) << c.what;
    }
}

TEST_F(Options, EscapeDuringACaptureOnlyEndsTheCapture)
{
    open(1, 0);
    app.ui->key_capture = 3;
    app.ui->capture_started = app.frame_time;
    // A running capture has the first claim on Esc. If the window saw the key too, giving up a key
    // binding would also throw away the other changes.
    press_escape();
    EXPECT_TRUE(app.ui->options_open);
    EXPECT_TRUE(shown("Settings"));
    // Once the capture is over, Esc closes the window again.
    app.ui->key_capture = -1;
    press_escape();
    EXPECT_FALSE(app.ui->options_open);
}

TEST_F(Options, PageTabsChangeThePageAndEndTheCaptures)
{
    open(0, 0);
    // A capture belongs to the page it was started on. Changing the page must end it, or the next
    // button would be bound for a row no longer shown.
    app.ui->pad_capture = 5;
    click(321, 173); // "controls"
    EXPECT_EQ(app.ui->options_page, 1);
    EXPECT_EQ(app.ui->pad_capture, -1);
    click(407, 173); // "macro"
    EXPECT_EQ(app.ui->options_page, 2);
    click(235, 173); // "system"
    EXPECT_EQ(app.ui->options_page, 0);
}

TEST_F(Options, SystemTabsAreClampedAndTheSixthShowsOnlyOnceFound)
{
    open(0, 9);
    // Until Fidelity is found there are five tabs, 0 to 4, and a higher request is brought down to
    // the last.
    EXPECT_EQ(app.ui->options_system_tab, 4);
    click(198 + 86 * 5 + 41, 213); // where a sixth tab would be
    EXPECT_EQ(app.ui->options_system_tab, 4);
    // The clicks that lead to Fidelity must come in a row on one tab; choosing another tab starts
    // the count again.
    app.ui->options_clicks = 3;
    click(198 + 86 * 2 + 41, 213);
    EXPECT_EQ(app.ui->options_system_tab, 2);
    EXPECT_EQ(app.ui->options_clicks, 0);
    // The number of tabs follows the working copy, so the sixth appears at once without opening
    // the window again.
    edit().fidelity_found = true;
    click(198 + 86 * 5 + 41, 213);
    EXPECT_EQ(app.ui->options_system_tab, 5);
}

// Each page comes back on its own last tab: the controls page neither
// clamps the system page's Crosshair or Fidelity tab nor takes a tab picked
// there, and the other way round.
TEST_F(Options, EachPageKeepsItsOwnTab)
{
    // Has to be set before opening, because the loop also visits tab 5.
    app.settings.fidelity_found = true;
    open(0, 0);
    // Both tabs have numbers above those of the controls page, where one shared tab number would
    // be clamped and lost.
    for (const int system_tab : {4, 5}) {
        SCOPED_TRACE(system_tab);
        // Tabs are 86 pixels wide from x 198 and the click goes near the middle: tab 4 is clicked
        // at 198 + 344 + 41 = 583.
        click(198 + 86.0f * float(system_tab) + 41, 213);
        ASSERT_EQ(app.ui->options_system_tab, system_tab);
        click(321, 173); // "controls"
        ASSERT_EQ(app.ui->options_page, 1);
        click(198 + 86 * 1 + 41, 213); // "Controller"
        EXPECT_EQ(app.ui->options_controls_tab, 1);
        click(235, 173); // "system"
        ASSERT_EQ(app.ui->options_page, 0);
        EXPECT_EQ(app.ui->options_system_tab, system_tab);
        click(321, 173);
        EXPECT_EQ(app.ui->options_controls_tab, 1);
        // Puts the controls page back on its first tab, so that picking "Controller" in the second
        // round is a real change again.
        click(198 + 86 * 0 + 41, 213); // back to the key bindings
        click(235, 173);
    }
}

TEST_F(Options, ResetButtonWorksOnTheWholeSystemPage)
{
    open(0, 0);
    edit().crosshair.gap = 9;
    edit().effects_volume = 0.3f;
    edit().global_chat = false;
    // Reset covers the whole page and not just the tab in view: the Display tab is showing, yet
    // crosshair and sound are restored.
    click(232, 616);
    EXPECT_EQ(edit().crosshair, tln::Crosshair{});
    EXPECT_EQ(edit().effects_volume, 1.0f);
    EXPECT_FALSE(edit().global_chat);
    EXPECT_TRUE(app.ui->options_open);
}

TEST_F(Options, CreditsHideTheWindowAndBringItBackWithItsChanges)
{
    open(0, 3);
    edit().always_run = false;
    click(315, 617);
    EXPECT_TRUE(app.ui->credits_open);
    // The window stays open in name while it is hidden, and that is what keeps the working copy
    // alive until the credits close.
    EXPECT_TRUE(app.ui->options_open);
    EXPECT_FALSE(shown("Settings"));
    EXPECT_TRUE(shown("Credits"));
    // Esc goes to the credits on top. The options window behind them must not take the same key
    // press as its own.
    press_escape();
    EXPECT_FALSE(app.ui->credits_open);
    run(3);
    EXPECT_TRUE(shown("Settings"));
    EXPECT_FALSE(edit().always_run);
    EXPECT_EQ(app.ui->options_system_tab, 3);
}

TEST_F(Options, ARendererChangeAsksToRestartUnlessAMatchIsLoaded)
{
    open(0, 0);
    edit().renderer = 3;
    confirm();
    // The toast waits for the answer: "Later" brings it, and the close box leaves it out.
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(app.ui->renderer_restart_open);
    run(3);
    EXPECT_TRUE(shown("Restart"));
    click(650, 431); // "Later"
    EXPECT_FALSE(app.ui->renderer_restart_open);
    EXPECT_TRUE(has_toast("Options saved. The new renderer is used from the next start."));
    EXPECT_EQ(app.settings.renderer, 3);

    // Its close box: no toast.
    toasts.clear();
    open(0, 0);
    // The live renderer is now 3, so 1 is a change again and the question comes back.
    edit().renderer = 1;
    confirm();
    run(3);
    click(710, 302);
    EXPECT_FALSE(app.ui->renderer_restart_open);
    EXPECT_TRUE(toasts.empty());
}

// [SECTION] Display tab

TEST_F(Options, DisplayStepsFlipTheModeAndSnapTheSize)
{
    // 1300 x 700 is in neither list, so flipping the mode has to snap it. With any shape allowed
    // the whole screen falls back to its own size.
    app.settings.width = 1300;
    app.settings.height = 700;
    app.settings.full_width = 1300;
    app.settings.full_height = 700;
    open(0, 0);
    right_arrow(262);
    EXPECT_TRUE(edit().display);
    EXPECT_EQ(tln::chosen_display_size(edit()), (DisplaySize{0, 0}));
    right_arrow(284); // Shape: 4:3
    EXPECT_EQ(edit().aspect, 1);
    // The first left step goes back from shape 1 to 0 and the second wraps from 0 to the last
    // shape, 5.
    left_arrow(284);
    left_arrow(284); // wraps to 21:9
    EXPECT_EQ(edit().aspect, 5);
}

TEST_F(Options, PictureRowIsOnlyLiveOnTheWholeScreenAtAnotherShape)
{
    struct Case {
        const char* what;
        bool display;
        int full_width, full_height;
        bool live;
    };
    // The row matters just when the picture has to be fitted to a screen of another shape. 1600 x
    // 900 has the 16:9 of the 1920 x 1080 screen, while 1024 x 768 is 4:3.
    const Case cases[] = {
        {"in a window", false, 1024, 768, false},
        {"the screen's own size", true, 0, 0, false},
        {"the screen's shape", true, 1600, 900, false},
        {"another shape", true, 1024, 768, true},
    };
    for (const Case& c : cases) {
        open(0, 0);
        edit().display = c.display;
        edit().full_width = c.full_width;
        edit().full_height = c.full_height;
        // Starts every case at 0, so a live row shows as exactly one step, to 1.
        edit().scaling = 0;
        right_arrow(328);
        EXPECT_EQ(edit().scaling, c.live ? 1 : 0) << c.what;
        cancel();
    }
}

TEST_F(Options, FrameLimitIgnoresInputWithVerticalSync)
{
    open(0, 0);
    edit().vsync = true;
    // x 650 is near the left end of the track, so a click that counts pulls the limit well below
    // 144. The first click shows that it is ignored, the second that the place was right.
    click(650, 333);
    EXPECT_EQ(edit().max_fps, 144);
    edit().vsync = false;
    click(650, 333);
    EXPECT_LT(edit().max_fps, 144);
    EXPECT_GE(edit().max_fps, 30);
}

TEST_F(Options, RendererStepsWrapOverFour)
{
    open(0, 0);
    // Four renderers, 0 to 3. The unknown 9 counts as 3, so right wraps to 0 and left from there
    // wraps back to 3.
    edit().renderer = 9; // shown as the last, OpenGL, and stepped from it
    right_column_arrow(262, 1);
    EXPECT_EQ(edit().renderer, 0);
    right_column_arrow(262, -1);
    EXPECT_EQ(edit().renderer, 3);
}

// [SECTION] Graphics tab

TEST_F(Options, TheSeventhHeadingClickFindsFidelityAndWritesAtOnce)
{
    open(0, 1);
    // Six clicks do no more than count. Neither the working copy nor the file may show a trace of
    // them.
    for (int i = 0; i < 6; ++i) click(230, 245);
    EXPECT_EQ(app.ui->options_clicks, 6);
    EXPECT_FALSE(edit().fidelity_found);
    EXPECT_TRUE(read_file(settings_file).empty());
    click(230, 245);
    EXPECT_TRUE(edit().fidelity_found);
    EXPECT_TRUE(edit().fidelity);
    // The find is written to the live settings and the file at once, so it outlasts Cancel.
    // Switching Fidelity on is an ordinary change: it stands in the working copy and waits for
    // Confirm.
    EXPECT_TRUE(app.settings.fidelity_found);
    EXPECT_FALSE(app.settings.fidelity);
    EXPECT_EQ(app.ui->options_system_tab, 5);
    EXPECT_TRUE(has_toast("Fidelity. You found it."));
    cancel();
    EXPECT_TRUE(read_settings(settings_file).fidelity_found);
}

TEST_F(Options, ChoiceRowsStepFromTheShownIndex)
{
    struct Case {
        const char* what;
        float y;
        int value;
        int step;
        int after;
    };
    // The stored value is the number of samples, with 1 for Off. A 3 is not in the list and is
    // shown as Off, so right moves to the entry after Off, 2, and not to the one after 3.
    const Case aa[] = {
        {"unlisted 3 shows Off and steps from it", 262, 3, 1, 2},
        {"8 right wraps to Off", 262, 8, 1, 1},
        {"Off left wraps to 8", 262, 1, -1, 8},
    };
    for (const Case& c : aa) {
        open(0, 1);
        edit().antialiasing = c.value;
        if (c.step < 0)
            left_arrow(c.y);
        else
            right_arrow(c.y);
        EXPECT_EQ(edit().antialiasing, c.after) << c.what;
        cancel();
    }
    open(0, 1);
    // 16 is the last entry of the filter list, so right wraps to 1.
    edit().texture_filter = 16;
    right_arrow(284);
    EXPECT_EQ(edit().texture_filter, 1);
}

// [SECTION] Sound and Game tabs

TEST_F(Options, RadioVoiceStepsFromTheStoredValue)
{
    open(0, 2);
    // The voices run from 0 to 3 and the last one stands in for a stored number above them. Right
    // then arrives at 0, and left from 0 wraps to 3.
    edit().radio_voice = 7; // shown as Spanish
    right_arrow(356);
    EXPECT_EQ(edit().radio_voice, 0);
    left_arrow(356);
    EXPECT_EQ(edit().radio_voice, 3);
}

TEST_F(Options, VolumeSlidersStoreWithinZeroAndOne)
{
    open(0, 2);
    edit().master_volume = 0.5f;
    // The pointer leaves the track while the button is held; the value has to stop at the end
    // instead of going below zero.
    drag(380, 271, 250, 271); // dragged past the track's left end
    EXPECT_EQ(edit().master_volume, 0.0f);
    drag(380, 271, 700, 271); // and past its right end
    EXPECT_EQ(edit().master_volume, 1.0f);
    EXPECT_EQ(app.settings.master_volume, 1.0f);
}

TEST_F(Options, LeavingTheSoundTabKeepsThePreviewUntilClosing)
{
    open(0, 2);
    edit().music_volume = 0.1f;
    edit().master_volume = 0.4f;
    run(2);
    click(198 + 86 * 3 + 41, 213); // Game
    // The preview belongs to the open window and not to the Sound tab, so another tab may not
    // bring the live volume back early.
    EXPECT_EQ(mixer.master_gain, 0.4f);
    cancel();
    EXPECT_EQ(mixer.master_gain, 1.0f);
}

TEST_F(Options, PrivacyRowsAreLiveOnlyWhenSignedIn)
{
    open(0, 3);
    click(819, 415); // "Others see", right
    // Signed out, the click is ignored. The same click after signing in changes the value, which
    // shows that it did hit the arrow.
    EXPECT_EQ(app.session.presence, 0);
    app.session.signed_in = true;
    click(819, 415);
    EXPECT_EQ(app.session.presence, 1);
    // An unknown 9 is taken as the last choice, so one step right wraps to 0. The row above must
    // keep its value.
    app.session.messages_from = 9; // shown and stepped as the last
    click(819, 441);
    EXPECT_EQ(app.session.messages_from, 0);
    EXPECT_EQ(app.session.presence, 1);
    cancel();
    EXPECT_EQ(app.session.presence, 1) << "not part of the working copy";
}

TEST_F(Options, GameTabCheckboxesEditTheWorkingCopy)
{
    struct Case {
        const char* what;
        float x, y;
        // The fields are plain bools of the settings, so one pointer to member reads the same
        // choice from the working copy and from the live settings.
        bool tln::Settings::*field;
    };
    const Case cases[] = {
        {"Always run", 205, 271, &tln::Settings::always_run},
        {"Take a picked-up weapon", 205, 315, &tln::Settings::auto_switch},
        {"Show damage numbers", 531, 315, &tln::Settings::damage_numbers},
        {"Sharp interface", 531, 359, &tln::Settings::sharp_ui},
    };
    for (const Case& c : cases) {
        open(0, 3);
        // The value before the click is read and not assumed, so the cases hold whatever the
        // default of a box is.
        const bool before = edit().*c.field;
        click(c.x, c.y);
        EXPECT_NE(edit().*c.field, before) << c.what;
        EXPECT_EQ(app.settings.*c.field, before) << c.what;
        cancel();
    }
    open(0, 3);
    click(493, 343); // Scope
    EXPECT_TRUE(edit().scope_hold);
}

} // namespace
