// The animated theme switch and the watched style sheet through the real GUI
// host's frame on the device (a private Xvfb, GLES on Mesa): the host's own
// per-frame calls drive both, and what they do is read back from the screen.
// The last frame of each is saved as "gui_theme_frame.png" and
// "gui_sheet_frame.png" in the build folder. Frames are 1/60 s of motion
// time, never slept for.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "eng/tests/temp_folder.h"
#include "gui/motion.h"
#include "gui/style/stylesheet.h"
#include "gui/style/theme_switch.h"
#include "gui/tests/dated_file.h"

namespace {

// Whole channel values from 0 to 255, held as ints so that the differences taken in near() can go
// below zero.
struct Rgb {
    int r, g, b;
};

// The tolerance is inclusive and holds for each channel by itself: by default 15 matches 17 but
// not 18. Alpha plays no part.
bool near(Rgb a, Rgb b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Adding a half before the cut to int rounds to the nearest step: 0.06 gives 15.3 + 0.5, so 15.
// This holds for channels in 0..1.
Rgb bytes(const ImVec4& c)
{
    return {int(c.x * 255.0f + 0.5f), int(c.y * 255.0f + 0.5f), int(c.z * 255.0f + 0.5f)};
}

class ThemeOnDisplay : public engtest::GuiOnDisplay {
protected:
    ThemeOnDisplay() : GuiOnDisplay(800, 600) {}
    // Set by frame() on every call, so it means something only once a frame has been drawn.
    ImVec2 check_centre;

    void SetUp() override
    {
        open_window(U"Themes", 480, 320);
        // A fatal assertion inside a helper returns from that helper alone, so SetUp has to ask
        // and stop by itself.
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
        // Only the theme moves: the window stands opaque from its first
        // frame and the widgets keep their colours.
        TlnGui::GetMotionSettings()->window_animations = false;
        TlnGui::GetMotionSettings()->colour_animations = false;
        TlnGui::GetMotionSettings()->check_animations = false;
        // The host defaults the style on its first frame.
        frame(nullptr);
    }
    // The watch, a blend still under way and the motion settings are undone before the base takes
    // its own part down. The zero duration puts preset 0 on at once instead of starting another
    // blend.
    void TearDown() override
    {
        TlnGui::WatchStylesheet(nullptr);
        TlnGui::TransitionToThemeSeed(TlnGui::GetThemePresetSeed(0), 0.0f);
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        GuiOnDisplay::TearDown();
    }

    void frame(eng::Image* picture)
    {
        // White, so that a spot the window failed to cover cannot pass for the dark background.
        const float clear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        frame_over(
            clear,
            [&] {
                // At the origin and as large as the window opened in SetUp, so ImGui's coordinates
                // can be used as pixel positions in the picture.
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(480, 320));
                ImGui::Begin("themes", nullptr, ImGuiWindowFlags_NoDecoration);
                ImGui::Button("A button", ImVec2(160, 40));
                // Made anew each frame, so the box is drawn checked whatever came before.
                bool on = true;
                ImGui::Checkbox("checked", &on);
                // This asks about the last item, so it has to stay between the checkbox and the
                // text. The point kept is a quarter of the side in from the top left corner: 5
                // pixels each way for a side of 20.
                const ImVec2 box = ImGui::GetItemRectMin();
                const float side = ImGui::GetFrameHeight();
                check_centre = ImVec2(box.x + side * 0.25f, box.y + side * 0.25f);
                ImGui::Text("Themes blend in OKLab");
                ImGui::End();
            },
            picture);
    }
    // The window's background, well away from its widgets.
    Rgb background(const eng::Image& img) const { return pixel(img, 400, 280); }
    // Four bytes a pixel, row after row, with the fractions of x and y cut off. The point must lie
    // inside the picture.
    static Rgb pixel(const eng::Image& img, float x, float y)
    {
        const uint8_t* p = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    void save(const eng::Image& img, const char* name)
    {
        const std::string path = std::string(TLN_TEST_HELPER_DIR) + "/" + name;
        const std::vector<uint8_t> png = eng::encode_png(img);
        ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    }
};

TEST_F(ThemeOnDisplay, PresetSwitchBlendsOverTheHostsFrames)
{
    const Rgb dark = bytes(TlnGui::GetThemePresetSeed(0).Colors[TlnGui::ThemeRoleBackground]);
    const Rgb nord = bytes(TlnGui::GetThemePresetSeed(4).Colors[TlnGui::ThemeRoleBackground]);
    eng::Image img;
    TlnGui::ApplyThemePreset(0, 0.0f);
    frame(&img);
    // Without a picture the pixel read below would index an empty buffer.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(near(background(img), dark));

    TlnGui::ApplyThemePreset(4, 300.0f);
    frame(&img);
    EXPECT_TRUE(near(background(img), dark)) << "the first frame shows the source";
    // With the frame before and the one after, that makes ten. The first stands at 0, so nine
    // steps of 16.7 ms reach 150 of the 300 ms.
    for (int i = 0; i < 8; ++i) frame(nullptr);
    frame(&img);
    const Rgb mid = background(img);
    EXPECT_FALSE(near(mid, dark));
    EXPECT_FALSE(near(mid, nord));
    // Blue has the widest gap between the two backgrounds, about 15 against 64, so it shows best
    // that the blend lies between them.
    EXPECT_GT(mid.b, dark.b);
    EXPECT_LT(mid.b, nord.b);
    int frames = 0;
    // The cap turns a blend that does not end into a failure instead of a hang. About nine frames
    // should be left, which the bounds below allow for.
    while (TlnGui::IsThemeTransitionActive() && frames < 60) {
        frame(nullptr);
        ++frames;
    }
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 12);
    frame(&img);
    EXPECT_TRUE(near(background(img), nord));
    const Rgb primary = bytes(TlnGui::GetThemePresetSeed(4).Colors[TlnGui::ThemeRolePrimary]);
    EXPECT_TRUE(near(pixel(img, check_centre.x, check_centre.y), primary, 8)) << "the checked box";
    save(img, "gui_theme_frame.png");
}

TEST_F(ThemeOnDisplay, WatchedSheetReloadsThroughTheHostsPoll)
{
    engtest::TempFolder folder("theme_display");
    ASSERT_FALSE(folder.path.empty());
    const std::string sheet = folder.path + "/look.css";
    TlnGui::ApplyThemePreset(0, 0.0f);
    // White on purpose: had watching applied the sheet, the background would be far from the dark
    // one expected below.
    ASSERT_TRUE(guitest::write_dated(sheet, ":root { background: #ffffff }", 1700000000));
    TlnGui::WatchStylesheet(sheet.c_str());
    eng::Image img;
    frame(&img);
    ASSERT_FALSE(HasFatalFailure());
    const Rgb dark = bytes(TlnGui::GetThemePresetSeed(0).Colors[TlnGui::ThemeRoleBackground]);
    EXPECT_TRUE(near(background(img), dark)) << "watching loads nothing by itself";

    // The date is one second on, written rather than waited for, so the poll has a change to find.
    // The rounding touches the window's corners, away from the spots read back.
    ASSERT_TRUE(guitest::write_dated(sheet,
                                     "/* warm */\n:root { background: #203040; primary: #e04020; }\n"
                                     "Window { rounding: 8 }\n",
                                     1700000001));
    frame(&img);
    EXPECT_TRUE(TlnGui::IsThemeTransitionActive()) << "the host's poll found the change";
    EXPECT_TRUE(near(background(img), dark));
    int frames = 0;
    while (TlnGui::IsThemeTransitionActive() && frames < 60) {
        frame(nullptr);
        ++frames;
    }
    EXPECT_LE(frames, 12) << "150 ms at 60 frames a second";
    frame(&img);
    EXPECT_TRUE(near(background(img), Rgb{0x20, 0x30, 0x40}));
    EXPECT_TRUE(near(pixel(img, check_centre.x, check_centre.y), Rgb{0xE0, 0x40, 0x20}, 8));
    save(img, "gui_sheet_frame.png");
}

} // namespace
