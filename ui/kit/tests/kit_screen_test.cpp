// One screen of the kit on a real display: a panel, the six text button
// styles, sprite buttons and the four frames of a sprite from the fixture's
// sheets, a modal and notifications of the four kinds over it, saved as
// "ui_kit_screen.png" in the build folder and checked by region.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "gui/notifications.h"
#include "ui/kit/modals.h"
#include "ui/kit/sheets.h"
#include "ui/kit/space.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace {

class KitScreen : public uitest::FixtureOnDisplay {
protected:
    eng::GuiStyleFn style() override { return tln::ui::apply_style; }
    void SetUp() override
    {
        FixtureOnDisplay::SetUp();
        // Stops here if the base failed, since the steps below need its device and data.
        if (HasFatalFailure()) return;
        // Pixels are loaded before the upload, which takes them from the same set.
        ASSERT_TRUE(tln::ui::load_sheet_pixels(set, data));
        ASSERT_TRUE(tln::ui::upload_sheets(set, device.get()));
        tln::ui::set_sheets(&set);
        tln::ui::set_fonts(host);
        tln::ui::set_scale_mode(0);
        // The UI area equals the display, so in this test UI units are pixels and the checks below
        // can use the drawing coordinates.
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
        TlnGui::ClearNotifications();
        TlnGui::SetNotificationCorner(2);
        TlnGui::SetMaxNotifications(6);
    }
    void TearDown() override
    {
        // Notifications, sheets and fonts are state outside the fixture; they are reset before the
        // base takes down what they were set from.
        TlnGui::ClearNotifications();
        tln::ui::set_sheets(nullptr);
        eng::GuiHost none;
        tln::ui::set_fonts(none);
        FixtureOnDisplay::TearDown();
    }
};

struct Rgb {
    int r, g, b;
};

Rgb pixel(const eng::Image& img, int x, int y)
{
    const uint8_t* p = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// The tolerance of 3 per channel takes up rounding, such as an expected 95.85 cut to 95.
void expect_near(const eng::Image& img, int x, int y, Rgb want, const char* what)
{
    Rgb got = pixel(img, x, y);
    EXPECT_NEAR(got.r, want.r, 3) << what;
    EXPECT_NEAR(got.g, want.g, 3) << what;
    EXPECT_NEAR(got.b, want.b, 3) << what;
}

TEST_F(KitScreen, APanelButtonsNotificationsAndAModal)
{
    const int kinds[4] = {TlnGui::NotificationInfo, TlnGui::NotificationSuccess,
                          TlnGui::NotificationWarning, TlnGui::NotificationError};
    const char* texts[4] = {"Connected to This PC", "Bought the M4A1",
                            "The room is almost full", "Could not join: the server is full"};
    int ids[4];
    // The text goes in as an argument of "%s", so a percent sign in it would not be read as a
    // format.
    for (int i = 0; i < 4; ++i) ids[i] = TlnGui::Notify(kinds[i], 60000.0f, "%s", texts[i]);
    TlnGui::SetNotificationProgress(ids[1], 0.6f);

    eng::Image picture;
    ImVec2 modal_pos;
    double start = eng::now();
    bool open_modal = true;
    // Frames are drawn until 0.6 s have passed, and only that last one is read back. The cap of
    // 400 ends the loop if time runs too slowly against the frames; the picture then stays empty
    // and the width check after the loop fails.
    for (int frame = 0; frame < 400; ++frame) {
        tln::ui::set_time(eng::now() - start);
        // A clear grey of 0.2 is 51 of 255, the value the modal's expected colours start from.
        begin(0.2f);
        ImDrawList* back = ImGui::GetBackgroundDrawList();
        tln::ui::draw_panel(back, "Channels", false, 60, 60, 520, 400);
        tln::ui::draw_panel(back, "", true, 620, 60, 300, 160);
        if (tln::ui::begin_overlay("##styles", 0, 80, 110, 480, 330)) {
            const char* names[6] = {"Plain", "Gold", "Red", "Glass", "Danger", "Blue"};
            for (int s = 0; s < 6; ++s) {
                ImGui::SetCursorScreenPos(tln::ui::to_screen(100, 120 + 52.0f * s));
                // The Danger button changes between enabled and disabled from frame to frame.
                // Which state the last frame shows depends on timing, so no pixel of it is
                // checked.
                tln::ui::text_button(names[s], s, s != 4 || frame % 2 == 0, 200, 40);
            }
        }
        // Called whatever begin_overlay returned, unlike end_popup below, which belongs only to a
        // message box that is open.
        tln::ui::end_overlay();
        tln::ui::sprite_button("##sb_on", "btn_three", true, 3, "", 640, 250, 60, 90);
        tln::ui::sprite_button("##sb_off", "btn_three", false, 3, "", 720, 250, 60, 90);
        tln::ui::sprite_button("##sb_missing", "btn_missing", true, 4, "", 800, 250, 120, 40);
        for (int k = 0; k < 4; ++k)
            tln::ui::draw_image(back, tln::ui::sprite(set, "btn_four", k, 4), 0xFFFFFFFF,
                                960.0f + 40.0f * k, 270, 32, 128);
        if (open_modal) tln::ui::open_modal("##confirm");
        // The modal is opened in the first frame only; message_box then draws it in each frame.
        open_modal = false;
        if (tln::ui::message_box("##confirm", "Leave the room?", nullptr, 400, 200)) {
            // The position is that of the current window, so it has to be read before end_popup.
            modal_pos = ImGui::GetWindowPos();
            ImGui::TextUnformatted("Your place will be given to the next player.");
            tln::ui::text_button("Leave##modal", 4, true, 120, 32);
            tln::ui::end_popup();
        }
        bool settled = eng::now() - start > 0.6;
        end(settled ? &picture : nullptr);
        if (settled) break;
    }
    ASSERT_EQ(picture.width, 1600u);
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/ui_kit_screen.png";
    std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));

    // The modal's own panel is not dimmed: its gold stripe exactly, its body
    // over the dimmed background (clear 51 under black at 0.55, then the
    // body at 219/255).
    int mx = int(modal_pos.x), my = int(modal_pos.y);
    // A 400 x 200 box centred on 1600 x 900 starts at (1600 - 400) / 2 = 600 and (900 - 200) / 2 =
    // 350.
    EXPECT_EQ(mx, 600);
    EXPECT_EQ(my, 350);
    expect_near(picture, mx + 10, my + 14, {0xD5, 0xAC, 0x55}, "modal stripe");
    float behind = 51.0f * 0.45f;
    // The 0.5 rounds to the nearest step. For 0x1E this is 25.76 + 3.24 + 0.5, cut to 29; for 0x1C
    // it gives 27.
    auto body = [&](int c) { return int(c * 219.0f / 255.0f + behind * 36.0f / 255.0f + 0.5f); };
    expect_near(picture, mx + 200, my + 180, {body(0x1E), body(0x1E), body(0x1C)}, "modal body");
    // Behind the modal the first panel's stripe, dimmed to 45 %; over it the
    // notifications' accent bars in their own colours.
    expect_near(picture, 70, 74, {int(0xD5 * 0.45f), int(0xAC * 0.45f), int(0x55 * 0.45f)},
                "panel stripe");
    const Rgb accents[4] = {{0x42, 0x85, 0xF4}, {0x34, 0xA8, 0x53}, {0xFB, 0xBC, 0x04},
                            {0xEA, 0x43, 0x35}};
    for (int i = 0; i < 4; ++i) {
        char name[32];
        // The notification's window is found by the id Notify returned, so the check follows it
        // wherever the corner and stacking put it. Two pixels in from the left at half height lies
        // on the accent bar.
        std::snprintf(name, sizeof name, "##notify_%d", ids[i]);
        ImGuiWindow* w = ImGui::FindWindowByName(name);
        // Fatal, because the next line reads the window's position.
        ASSERT_NE(w, nullptr);
        expect_near(picture, int(w->Pos.x) + 2, int(w->Pos.y + w->Size.y / 2), accents[i], texts[i]);
    }
}

} // namespace
