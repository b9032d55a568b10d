// The controls page on a real display: the keys tab with a running capture,
// the Controller tab with a pad and the radio tab, read back as pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/app.h"
#include "eng/files.h"
#include "eng/input/pads.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sheets.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/kit/timers.h"
#include "ui/menus/options/options.h"

namespace {

// Draws one tab of the page for some frames, reads the last one back as a picture and counts
// pixels of a known colour inside classic rectangles. The settings edited are the window's working
// copy in app.ui.
class ControlsShots : public uitest::KitOnDisplay {
protected:
    engtest::TempFolder temp{"options-shots"};
    tln::App app;
    bool modal_open = true;
    double clock = 50.0;

    void SetUp() override
    {
        KitOnDisplay::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure is
        // checked here before the device is used.
        if (HasFatalFailure()) return;
        const std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(app.data.set_root(folder));
        ASSERT_TRUE(tln::ui::load_sheet_pixels(app.sheets, app.data));
        ASSERT_TRUE(tln::ui::upload_sheets(app.sheets, device.get()));
        // The kit is handed a pointer to this fixture's own sheets. TearDown takes it back first,
        // while the display and app still exist, so nothing is left pointing at a destroyed
        // member.
        tln::ui::set_sheets(&app.sheets);
        app.ui->options_page = 1;
    }
    void TearDown() override
    {
        tln::ui::set_sheets(nullptr);
        KitOnDisplay::TearDown();
    }
    void draw_tab(int tab)
    {
        // Time moves by a fixed 1/60 s a frame, so 20 frames take a third of a second whatever the
        // machine's speed. App and kit get the same value.
        clock += 1.0 / 60.0;
        app.frame_time = clock;
        tln::ui::set_time(clock);
        if (!tln::ui::begin_classic_modal("Controls", "", &modal_open, 182, 126, 842, 646)) return;
        tln::Settings& edit = app.ui->options_settings;
        // Set anew each frame, so the row highlights the wanted tab. The switch below goes by the
        // argument and not by what the row returns, which is how tab 4 reaches the touch section
        // although the row ends at tab 3.
        app.ui->options_controls_tab = tab;
        tln::controls_tab_row(app);
        switch (tab) {
        case 0: tln::keys_tab(app, edit); break;
        case 1: tln::controller_tab(app, edit); break;
        case 2: tln::radio_tab(app, edit); break;
        default: tln::touch_section(app, edit); break;
        }
        tln::ui::end_classic_modal();
    }
    void shoot(int tab, eng::Image& picture, const char* name)
    {
        // Twenty frames let popup and layout come to rest; only the last, i == 19, is read back
        // into the picture.
        for (int i = 0; i < 20; ++i) {
            begin(0.1f);
            draw_tab(tab);
            end(i == 19 ? &picture : nullptr);
        }
        // With this variable set, the picture is also written as a PNG into the folder it names,
        // for looking at by eye. The checks do not depend on it.
        if (const char* keep = std::getenv("TLN_KEEP_SHOTS")) {
            const std::vector<uint8_t> png = eng::encode_png(picture);
            eng::fs::write_file_atomic(std::string(keep) + "/" + name, png.data(), png.size());
        }
    }
    // Pixels in the classic rectangle within `reach` of the colour
    // (0xAABBGGRR) on each channel.
    static int near(const eng::Image& picture, uint32_t colour, float left, float top,
                    float right, float bottom, int reach = 24)
    {
        // The corners are cut to whole pixels; right and bottom are exclusive and also stop at the
        // picture's edge. Left and top are not clamped, so the rectangle must begin inside the
        // picture.
        const ImVec2 a = tln::ui::classic_to_screen(left, top);
        const ImVec2 b = tln::ui::classic_to_screen(right, bottom);
        int n = 0;
        for (int y = int(a.y); y < int(b.y) && y < int(picture.height); ++y)
            for (int x = int(a.x); x < int(b.x) && x < int(picture.width); ++x) {
                const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + size_t(x)) * 4];
                bool close = true;
                // Channel 0 is the low byte, red. For 0xff6ed296 that is 0x96 = 150, so with a
                // reach of 24 a red from 126 to 174 passes. Alpha is not compared.
                for (int c = 0; c < 3; ++c)
                    close &= std::abs(int(p[c]) - int((colour >> (8 * c)) & 0xff)) <= reach;
                n += close;
            }
        return n;
    }
};

TEST_F(ControlsShots, ACapturingPlateReadsPressAKeyInItsColour)
{
    eng::Image idle, capturing;
    shoot(0, idle, "options_keys.png");
    // Rows are 19 units apart from 262 and Jump is row 4, so its top is 338. The plate is searched
    // from 339 to 355, inside the row, which keeps the neighbours' texts out.
    const float jump_y = 262 + 19 * 4;
    EXPECT_EQ(near(idle, tln::options_colour::waiting, 406, jump_y + 1, 500, jump_y + 17), 0);
    EXPECT_GT(near(idle, tln::options_colour::value, 406, jump_y + 1, 500, jump_y + 17), 0);
    app.ui->key_capture = 4;
    // The start is taken from the same clock that draw_tab advances, so the capture is a third of
    // a second old in the picture. No key is down, so it is still waiting.
    app.ui->capture_started = clock;
    shoot(0, capturing, "options_keys_capture.png");
    EXPECT_GT(near(capturing, tln::options_colour::waiting, 406, jump_y + 1, 500, jump_y + 17), 0);
    EXPECT_GT(near(capturing, tln::options_colour::label, 198, jump_y, 400, jump_y + 18), 0)
        << "the row's label";
    EXPECT_GT(near(capturing, tln::options_colour::note, 198, 581, 500, 597), 0) << "the note";
}

TEST_F(ControlsShots, TheControllerTabShowsThePadAndTheRadioTabItsLines)
{
    eng::input::PadState state;
    state.layout = eng::input::pad_layout_dualsense;
    state.buttons = eng::input::pad_a;
    state.left_x = -1;
    state.right_trigger = 1;
    // The state is a local of this test, so it is taken back at the end, before it goes out of
    // scope.
    app.pads.set_test_state(&state);
    app.pads.update();
    eng::Image pad, radio, touch;
    shoot(1, pad, "options_controller.png");
    EXPECT_GT(near(pad, 0xff6ed296u, 198, 262, 500, 278), 0) << "status in green";
    EXPECT_GT(near(pad, 0xff6ed296u, 340, 532, 500, 548), 0) << "held buttons in green";
    // The area is a thin strip of 7 by 30 units. Asking for more than 40 pixels means a bar with
    // some body, not a stray edge.
    EXPECT_GT(near(pad, tln::options_colour::accent, 315, 520, 322, 550, 8), 40) << "the trigger";
    // The last pad row and the note stay above the bottom bar (y 596).
    EXPECT_GT(near(pad, tln::options_colour::note, 524, 582, 826, 596, 8), 0) << "the note";
    EXPECT_EQ(near(pad, tln::options_colour::label, 524, 582, 730, 596, 8), 0) << "no row so low";
    // A clear band between the last row ("Spray") and the note, wider than
    // the rows' own gaps, so the note does not read as a row of its own.
    EXPECT_GT(near(pad, tln::options_colour::label, 524, 556, 730, 568, 8), 0) << "Spray";
    EXPECT_EQ(near(pad, tln::options_colour::label, 524, 571, 826, 579, 8), 0) << "gap, labels";
    EXPECT_EQ(near(pad, tln::options_colour::note, 524, 571, 826, 579, 8), 0) << "gap, note";
    shoot(2, radio, "options_radio.png");
    // Seven lines in the first column, six in the others: the seventh row.
    const float seventh = 266 + 20 * 6;
    EXPECT_GT(near(radio, tln::options_colour::label, 216, seventh, 395, seventh + 18), 0);
    EXPECT_EQ(near(radio, tln::options_colour::label, 425, seventh, 604, seventh + 18), 0);
    EXPECT_EQ(near(radio, tln::options_colour::label, 634, seventh, 813, seventh + 18), 0);
    EXPECT_GT(near(radio, tln::options_colour::label, 634, seventh - 20, 813, seventh - 2), 0);
    shoot(4, touch, "options_touch.png");
    EXPECT_GT(near(touch, tln::options_colour::note, 408, 380, 500, 396), 0) << "the count";
    app.pads.set_test_state(nullptr);
}

} // namespace
