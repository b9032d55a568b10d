// The GUI host on a real display: a private Xvfb, the window and the
// OpenGL ES device on it (Mesa's software renderer), a frame with a window,
// text and a button drawn through the device and read back, the picture
// saved as "gui_host_frame.png" in the build folder, and clicks from XTest
// (xdotool) that reach the button, or not when they miss it.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "eng/files.h"
#include "eng/gfx/device.h"
#include "eng/gui/gui_host.h"
#include "eng/image.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/gui_display.h"
#include "eng/window/window.h"
#include "gui/motion.h"

// After the test framework: Xlib's macros (None, Bool) would break it.
#include <X11/Xlib.h>

namespace {

bool wait_for(const std::function<bool()>& done, double seconds = 5.0)
{
    double end = eng::now() + seconds;
    while (eng::now() < end) {
        if (done()) return true;
        usleep(2000);
    }
    return done();
}

void game_look(ImGuiStyle& style)
{
    style.WindowRounding = 0;
    style.FrameRounding = 0;
}

class GuiHostOnDisplay : public engtest::GuiOnDisplay {
protected:
    int clicks = 0;
    bool button_hovered = false;
    ImVec2 button_min, button_max, text_min, text_max;

    GuiHostOnDisplay() : GuiOnDisplay(800, 600) {}

    void SetUp() override
    {
        open_window(U"GUI host", 640, 480);
        if (HasFatalFailure()) return;
        // Input reaches only a window that is viewable.
        Display* own = XOpenDisplay(xvfb.name.c_str());
        ASSERT_NE(own, nullptr);
        bool viewable = wait_for([&] {
            window.pump_events();
            XWindowAttributes a;
            return XGetWindowAttributes(own, window.native_window, &a) && a.map_state == IsViewable;
        });
        XCloseDisplay(own);
        ASSERT_TRUE(viewable);
        open_gui(game_look);
    }
    void TearDown() override
    {
        // The motion settings and clock outlive the GUI context: a test that
        // stopped half-way must not hand its own to the next one.
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        GuiOnDisplay::TearDown();
    }

    // One frame as the application runs it; the picture is read back
    // before it is presented.
    void frame(eng::Image* picture = nullptr, float scale = 1.0f)
    {
        window.pump_events();
        const float clear[4] = {0.2f, 0.4f, 0.2f, 1.0f};
        device->begin_frame(clear);
        host.new_frame(scale);
        ImGui::SetNextWindowPos(ImVec2(40, 60));
        ImGui::SetNextWindowSize(ImVec2(320, 200));
        ImGui::Begin("Host test");
        ImGui::TextUnformatted("Text drawn by the GUI host");
        text_min = ImGui::GetItemRectMin();
        text_max = ImGui::GetItemRectMax();
        ImGui::Dummy(ImVec2(0, 20));
        if (ImGui::Button("Press me", ImVec2(160, 48))) ++clicks;
        button_hovered = ImGui::IsItemHovered();
        button_min = ImGui::GetItemRectMin();
        button_max = ImGui::GetItemRectMax();
        ImGui::End();
        host.render();
        if (picture) {
            ASSERT_TRUE(device->read_back(*picture));
        }
        device->present();
    }

    void click_at(float x, float y)
    {
        ASSERT_TRUE(eng::run_command({"xdotool", "mousemove", "--window",
                                      std::to_string(window.native_window), std::to_string(int(x)),
                                      std::to_string(int(y)), "click", "1"}));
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

TEST_F(GuiHostOnDisplay, AFrameWithAWindowTextAndAButtonIsDrawnThroughTheDevice)
{
    EXPECT_TRUE(host.installed);
    EXPECT_TRUE(window.gui_installed);
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    EXPECT_EQ(ImGui::GetIO().ConfigFlags, ImGuiConfigFlags_NavEnableKeyboard);
    eng::Image picture;
    // A new window fades in over 0.12 s of the real clock; this picture is
    // about the device drawing the window, so it is taken without the fade.
    TlnGui::GetMotionSettings()->window_animations = false;
    for (int i = 0; i < 3; ++i)
        frame(); // the font atlas is uploaded on the first frames
    frame(&picture);
    ASSERT_EQ(picture.width, 640u);
    ASSERT_EQ(picture.height, 480u);
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_host_frame.png";
    std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));

    // Outside the GUI window: the clear colour, exactly.
    Rgb outside = pixel(picture, 600, 440);
    EXPECT_EQ(outside.r, 51);
    EXPECT_EQ(outside.g, 102);
    EXPECT_EQ(outside.b, 51);
    // The window's body: the style's dark background, not the clear colour.
    Rgb body = pixel(picture, 340, 240);
    EXPECT_LT(body.g, 40);
    // The button: the style's blue, left of its label.
    Rgb button = pixel(picture, int(button_min.x) + 4, int((button_min.y + button_max.y) / 2));
    EXPECT_GT(button.b, button.r + 40);
    // The text: light glyph pixels inside its rectangle.
    int lit = 0;
    for (int y = int(text_min.y); y < int(text_max.y); ++y)
        for (int x = int(text_min.x); x < int(text_max.x); ++x) {
            Rgb p = pixel(picture, x, y);
            if (p.r > 180 && p.g > 180 && p.b > 180) ++lit;
        }
    EXPECT_GT(lit, 50);
}

TEST_F(GuiHostOnDisplay, ASyntheticClickReachesTheButtonAndAMissDoesNot)
{
    for (int i = 0; i < 3; ++i)
        frame();
    // A click on the window's empty body first: no press.
    click_at(button_max.x + 100, button_max.y + 40);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(clicks, 0);
    click_at((button_min.x + button_max.x) / 2, (button_min.y + button_max.y) / 2);
    EXPECT_TRUE(wait_for([&] {
        frame();
        return clicks > 0;
    }));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(host.wants_mouse()); // the pointer is over a GUI window
}

TEST_F(GuiHostOnDisplay, TheUiScaleReachesTheStyleAndTheText)
{
    frame();
    float small = text_max.y - text_min.y;
    frame(nullptr, 2.0f);
    frame(nullptr, 2.0f);
    EXPECT_FLOAT_EQ(host.ui_scale, 2.0f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().FontScaleMain, 2.0f);
    EXPECT_NEAR(text_max.y - text_min.y, 2 * small, 2.0f);
}

TEST_F(GuiHostOnDisplay, ShutDownUndoesBothBackends)
{
    frame();
    host.shutdown();
    EXPECT_FALSE(host.installed);
    EXPECT_FALSE(window.gui_installed);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_FALSE(host.wants_mouse());
    EXPECT_FALSE(host.wants_text_input());
    host.shutdown(); // a second time does nothing
}

// The pointer moved onto the button by a real X event: the button's colour
// fades to the hovered one over 0.08 s of the motion clock, and mid-way a
// device pixel lies between the two colours.
TEST_F(GuiHostOnDisplay, ARealPointerOverTheButtonFadesItsColour)
{
    // The motion clock steps 10 ms a frame; the window's own fade-in runs on
    // the real clock, so it is off here.
    TlnGui::GetMotionSettings()->window_animations = false;
    frame();
    ImGuiStyle& style = ImGui::GetStyle();
    style.Colors[ImGuiCol_Button] = ImVec4(1, 0, 0, 1);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0, 0, 1, 1);
    TlnGui::SetMotionDeltaTimeOverride(0.01f);
    for (int i = 0; i < 20; ++i)
        frame();
    auto button_pixel = [&](const eng::Image& picture) {
        return pixel(picture, int(button_min.x) + 4, int(button_min.y) + 4);
    };
    eng::Image before;
    frame(&before);
    ASSERT_TRUE(eng::run_command({"xdotool", "mousemove", "--window", std::to_string(window.native_window),
                                  std::to_string(int((button_min.x + button_max.x) / 2)),
                                  std::to_string(int((button_min.y + button_max.y) / 2))}));
    ASSERT_TRUE(wait_for([&] {
        frame();
        return button_hovered;
    }));
    eng::Image mid, after;
    for (int i = 0; i < 3; ++i)
        frame();
    frame(&mid);
    for (int i = 0; i < 8; ++i)
        frame();
    frame(&after);
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_host_hover_mid.png";
    std::vector<uint8_t> png = eng::encode_png(mid);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));

    const Rgb b = button_pixel(before), m = button_pixel(mid), a = button_pixel(after);
    EXPECT_NEAR(b.r, 255, 3);
    EXPECT_NEAR(b.b, 0, 3);
    EXPECT_GT(m.r, 3);
    EXPECT_LT(m.r, 252);
    EXPECT_GT(m.b, 3);
    EXPECT_LT(m.b, 252);
    EXPECT_NEAR(a.r, 0, 3);
    EXPECT_NEAR(a.b, 255, 3);
}

// Platform windows of secondary viewports, through recording callbacks: the
// device's GUI shutdown destroys them while its renderer backend still runs.
std::vector<std::string> platform_calls;
void record_platform(const char* what)
{
    const bool backend = ImGui::GetCurrentContext() && ImGui::GetIO().BackendRendererUserData != nullptr;
    platform_calls.push_back(std::string(what) + (backend ? "+gl" : "-gl"));
}

TEST_F(GuiHostOnDisplay, TheDevicesGuiShutdownDestroysThePlatformWindowsFirst)
{
    platform_calls.clear();
    frame();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_ViewportsEnable;
    ImGuiPlatformIO& pio = ImGui::GetPlatformIO();
    pio.Platform_CreateWindow = [](ImGuiViewport*) { record_platform("create"); };
    pio.Platform_DestroyWindow = [](ImGuiViewport*) { record_platform("destroy"); };
    pio.Renderer_DestroyWindow = [](ImGuiViewport*) { record_platform("rdestroy"); };
    TlnGui::AddViewport(0x77, ImVec2(0, 0), ImVec2(100, 100), 0);
    TlnGui::UpdatePlatformWindows();
    host.shutdown();
    EXPECT_EQ(platform_calls, (std::vector<std::string>{"create+gl", "rdestroy+gl", "destroy+gl"}));
}

} // namespace
