// The kit's classic tests on a real GUI frame: the classic fixture page
// read through the data library, its sheets decoded and uploaded to the
// device, and the classic space one unit a pixel until a test sets another.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "eng/tests/temp_folder.h"
#include "gui/motion.h"
#include "ui/kit/classic/page.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sharp.h"
#include "ui/kit/sheets.h"
#include "ui/kit/tests/classic_fixture.h"
#include "ui/kit/tests/frame_rig.h"
#include "ui/kit/widgets.h"

namespace uitest {

struct UvVertex {
    float x, y, u, v;
    uint32_t colour;
};

class ClassicFrames : public KitFrames {
protected:
    engtest::TempFolder temp{"ui_classic"};
    cv1::data::GameData data;
    tln::ui::SheetSet set;
    tln::ui::PageHolder page;
    TlnGui::MotionSettings motion;

    void SetUp() override
    {
        KitFrames::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(temp.path.empty());
        const std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(write_classic_fixture(folder));
        ASSERT_TRUE(data.set_root(folder));
        ASSERT_TRUE(cv1::data::load_lobby_atlases(set, data));
        ASSERT_TRUE(tln::ui::load_sheet_pixels(set, data));
        ASSERT_TRUE(tln::ui::upload_sheets(set, device.get()));
        tln::ui::set_sheets(&set);
        ASSERT_TRUE(tln::ui::load_page(page, data, "PageClassic"));
        classic_identity();
        // A window fades in over its first frames by the wall clock; the
        // pictures read back after three frames would catch it part way.
        motion = *TlnGui::GetMotionSettings();
        TlnGui::GetMotionSettings()->window_animations = false;
    }
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = motion;
        tln::ui::set_sheets(nullptr);
        tln::ui::set_sharp_interface(false);
        KitFrames::TearDown();
    }

    static void classic_identity()
    {
        tln::ui::set_area({0, 0, 1024, 768}, 1600, 900);
        tln::ui::set_classic_space();
    }

    // Sheet rows of the classic sheet (240 high) as V coordinates.
    static float row(float y) { return y / 240.0f; }
    // And of the cards sheet (172 high).
    static float cards_row(float y) { return y / 172.0f; }

    // Red, green and blue of a picture's pixel, summed: what is darker.
    static int brightness(const eng::Image& image, ImVec2 at)
    {
        const uint8_t* p = &image.pixels[(size_t(at.y) * image.width + size_t(at.x)) * 4];
        return p[0] + p[1] + p[2];
    }

    template <typename Draw>
    static std::vector<UvVertex> added_uv(ImDrawList* to, Draw draw)
    {
        int first = to->VtxBuffer.Size;
        draw();
        std::vector<UvVertex> out;
        for (int i = first; i < to->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = to->VtxBuffer[i];
            out.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col});
        }
        return out;
    }
};

// The page window a frame at a time with the mouse given through the GUI's
// input events, and the click sounds counted by the click hook.
class ClassicInput : public ClassicFrames {
protected:
    int clicks = 0;

    struct Mouse {
        float x = -100, y = -100;
        bool left = false, right = false;
        float wheel = 0; // notches, toward the user negative
    };

    void SetUp() override
    {
        ClassicFrames::SetUp();
        if (HasFatalFailure()) return;
        tln::ui::set_click_hook([this] { ++clicks; });
    }
    void TearDown() override
    {
        tln::ui::set_click_hook({});
        ClassicFrames::TearDown();
    }

    // One frame of the page window with the mouse as given; what `draw`
    // adds to the window's list.
    std::vector<UvVertex> frame(const Mouse& mouse, const std::function<void()>& draw)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(mouse.x, mouse.y);
        io.AddMouseButtonEvent(0, mouse.left);
        io.AddMouseButtonEvent(1, mouse.right);
        if (mouse.wheel != 0) io.AddMouseWheelEvent(0, mouse.wheel);
        begin();
        tln::ui::begin_classic_page("##page_test");
        std::vector<UvVertex> out = added_uv(ImGui::GetWindowDrawList(), draw);
        tln::ui::end_classic_page();
        end();
        return out;
    }
    std::vector<UvVertex> frame_at(float x, float y, bool down, const std::function<void()>& draw)
    {
        return frame({x, y, down}, draw);
    }
    // Hover, press, release over (x, y): the results of the release frame.
    template <typename Widget>
    auto click_at(float x, float y, Widget widget)
    {
        decltype(widget()) result{};
        frame_at(x, y, false, [&] { widget(); });
        frame_at(x, y, true, [&] { widget(); });
        frame_at(x, y, false, [&] { result = widget(); });
        return result;
    }
    // From off the page, moved over (x, y) and pressed in one frame (as a
    // player's quick click often reaches the GUI), released the next: the
    // results of the release frame.
    template <typename Widget>
    auto click_on_arrival(float x, float y, Widget widget)
    {
        decltype(widget()) result{};
        frame_at(-100, -100, false, [&] { widget(); });
        frame_at(x, y, true, [&] { widget(); });
        frame_at(x, y, false, [&] { result = widget(); });
        return result;
    }
    void rest() { frame_at(-100, -100, false, [] {}); }
    // A frame with the wheel turned over (x, y), the mouse brought there the
    // frame before (the GUI holds a wheel back to the frame after a move).
    std::vector<UvVertex> wheel_at(float x, float y, float notches, const std::function<void()>& draw)
    {
        frame({x, y}, draw);
        return frame({x, y, false, false, notches}, draw);
    }

    // The quad from vertex `at` on (a fill or a sprite) spans the rectangle.
    static void expect_rect(const std::vector<UvVertex>& v, float x0, float y0, float x1, float y1,
                            size_t at = 0)
    {
        ASSERT_GE(v.size(), at + 4);
        EXPECT_FLOAT_EQ(v[at].x, x0);
        EXPECT_FLOAT_EQ(v[at].y, y0);
        EXPECT_FLOAT_EQ(v[at + 2].x, x1);
        EXPECT_FLOAT_EQ(v[at + 2].y, y1);
    }

    // The vertices of one colour (sprites: their tint).
    static std::vector<UvVertex> quads(const std::vector<UvVertex>& v, uint32_t colour)
    {
        std::vector<UvVertex> out;
        for (const UvVertex& x : v)
            if (x.colour == colour) out.push_back(x);
        return out;
    }
    static bool has(const std::vector<UvVertex>& v, uint32_t colour)
    {
        for (const UvVertex& x : v)
            if (x.colour == colour) return true;
        return false;
    }
};

} // namespace uitest
