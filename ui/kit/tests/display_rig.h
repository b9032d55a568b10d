// The kit's tests on a real display: a private Xvfb, the window and the
// OpenGL ES device on it (Mesa), the GUI host with the system's fonts, and
// one GUI frame at a time whose picture can be read back.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sheets.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace uitest {

// The largest difference of a colour channel between two pictures of one
// size (256 when their sizes differ).
inline int largest_difference(const eng::Image& a, const eng::Image& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return most;
}

class DisplayRig : public engtest::GuiOnDisplay {
protected:
    DisplayRig() : GuiOnDisplay(1920, 1080) {}

    void SetUp() override
    {
        open_window(U"UI kit", 1600, 900);
        if (HasFatalFailure()) return;
        open_gui(style());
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

// The rig in the kit's look: its GUI style, its fonts over the host's, and
// the UI space letterboxed over the whole 1600 x 900 window.
class KitOnDisplay : public DisplayRig {
protected:
    eng::GuiStyleFn style() override { return tln::ui::apply_style; }
    void SetUp() override
    {
        DisplayRig::SetUp();
        if (HasFatalFailure()) return;
        tln::ui::set_fonts(host);
        tln::ui::set_scale_mode(0);
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    }
    void TearDown() override
    {
        eng::GuiHost none;
        tln::ui::set_fonts(none);
        DisplayRig::TearDown();
    }
    // Whether a pixel of the classic rectangle is near the colour (0xAABBGGRR).
    static bool has(const eng::Image& p, uint32_t colour, float left, float top, float right,
                    float bottom)
    {
        const ImVec2 a = tln::ui::classic_to_screen(left, top);
        const ImVec2 b = tln::ui::classic_to_screen(right, bottom);
        for (int y = int(a.y); y < int(b.y) && y < int(p.height); ++y)
            for (int x = int(a.x); x < int(b.x) && x < int(p.width); ++x) {
                const uint8_t* px = &p.pixels[(size_t(y) * p.width + size_t(x)) * 4];
                bool near = true;
                for (int k = 0; k < 3; ++k)
                    near = near && std::abs(int(px[k]) - int(colour >> (8 * k) & 0xff)) <= 28;
                if (near) return true;
            }
        return false;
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
