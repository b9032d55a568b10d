// The GUI on a real display for the tests: a private Xvfb, a window on it,
// the OpenGL ES device on the window (Mesa) and the GUI host over both.
//
//     class MyTest : public engtest::GuiOnDisplay {
//     protected:
//         MyTest() : GuiOnDisplay(800, 600) {}
//         void SetUp() override { open_window(U"Title", 640, 480); open_gui(nullptr); }
//     };
//
// Each step ends the test through ASSERT on failure; check HasFatalFailure()
// before the next. TearDown takes everything down again, whatever was made.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <string>

#include "eng/gfx/device.h"
#include "eng/gui/gui_host.h"
#include "eng/image.h"
#include "eng/tests/xvfb_display.h"
#include "eng/window/window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engtest {

class GuiOnDisplay : public ::testing::Test {
protected:
    GuiOnDisplay(int screen_width, int screen_height) : xvfb{screen_width, screen_height} {}

    XvfbDisplay xvfb;
    eng::Window window;
    std::unique_ptr<eng::Device> device;
    eng::GuiHost host;

    void open_window(std::u32string title, int width, int height)
    {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa keeps what it allocates at start and in its shader compiler
        // for the life of the process, reachable only through the driver;
        // as in the device's own tests, the leak checker does not count what
        // is allocated while a display test runs. What the host and the
        // kit allocate themselves is checked by the tests without a display.
        __lsan_disable();
        leak_check_off_ = true;
#endif
        ASSERT_TRUE(xvfb.ok()) << xvfb.error;
        eng::WindowDesc desc;
        desc.title = std::move(title);
        desc.width = width;
        desc.height = height;
        ASSERT_TRUE(window.create(desc));
    }

    void open_gui(eng::GuiStyleFn style)
    {
        device = eng::create_device();
        ASSERT_NE(device, nullptr);
        eng::DeviceDesc dd;
        dd.vsync = false;
        dd.native_display = window.display;
        ASSERT_TRUE(device->init(reinterpret_cast<void*>(window.native_window), window.width,
                                 window.height, dd));
        ASSERT_TRUE(host.create(&window, device.get(), style));
    }

    void TearDown() override
    {
        host.shutdown();
        // A create that failed leaves the GUI context behind.
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        if (device) device->shutdown();
        window.close();
#if defined(__SANITIZE_ADDRESS__)
        if (leak_check_off_) __lsan_enable();
        leak_check_off_ = false;
#endif
    }

    // One GUI frame over the colour `clear` (red, green, blue, alpha):
    // `body` between the host's new frame and its render, and the picture
    // read back when one is asked for.
    void frame_over(const float clear[4], const std::function<void()>& body,
                    eng::Image* picture = nullptr)
    {
        window.pump_events();
        device->begin_frame(clear);
        host.new_frame(1.0f);
        body();
        host.render();
        if (picture) {
            ASSERT_TRUE(device->read_back(*picture));
        }
        device->present();
    }

#if defined(__SANITIZE_ADDRESS__)
private:
    bool leak_check_off_ = false;
#endif
};

} // namespace engtest
