// The kit's tests on a real display: a private Xvfb, the window and the
// OpenGL ES device on it (Mesa), the GUI host with the system's fonts, and
// one GUI frame at a time whose picture can be read back.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/gfx/device.h"
#include "eng/gui/gui_host.h"
#include "eng/image.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "eng/window/window.h"
#include "ui/kit/sheets.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace uitest {

class DisplayRig : public ::testing::Test {
protected:
    engtest::XvfbDisplay xvfb{1920, 1080};
    eng::Window window;
    std::unique_ptr<eng::Device> device;
    eng::GuiHost host;

    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa keeps what it allocates at start and in its shader compiler
        // for the life of the process; the kit's own allocations are checked
        // by the tests without a display.
        __lsan_disable();
#endif
        ASSERT_TRUE(xvfb.ok()) << xvfb.error;
        eng::WindowDesc desc;
        desc.title = U"UI kit";
        desc.width = 1600;
        desc.height = 900;
        ASSERT_TRUE(window.create(desc));
        device = eng::create_device();
        ASSERT_NE(device, nullptr);
        eng::DeviceDesc dd;
        dd.vsync = false;
        dd.native_display = window.display;
        ASSERT_TRUE(device->init(reinterpret_cast<void*>(window.native_window), window.width,
                                 window.height, dd));
        ASSERT_TRUE(host.create(&window, device.get(), style()));
    }
    void TearDown() override
    {
        host.shutdown();
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        if (device) device->shutdown();
        window.close();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    virtual eng::GuiStyleFn style() { return nullptr; }

    void begin(float grey = 0.0f)
    {
        window.pump_events();
        const float clear[4] = {grey, grey, grey, 1.0f};
        device->begin_frame(clear);
        host.new_frame(1.0f);
    }
    void end(eng::Image* picture = nullptr)
    {
        host.render();
        if (picture) {
            ASSERT_TRUE(device->read_back(*picture));
        }
        device->present();
    }
};

// The rig with the fixture's data folder under a scratch folder, a data root
// on it and an empty sheet set.
class FixtureOnDisplay : public DisplayRig {
protected:
    engtest::TempFolder temp{"ui"};
    cv1::data::GameData data;
    tln::ui::SheetSet set;

    void SetUp() override
    {
        DisplayRig::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(temp.path.empty());
        std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(data.set_root(folder));
    }
};

} // namespace uitest
