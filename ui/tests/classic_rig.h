// The kit's classic tests on a real GUI frame: the classic fixture page
// read through the data library, its sheets decoded and uploaded to the
// device, and the classic space one unit a pixel until a test sets another.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "data/game_data.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/page.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sharp.h"
#include "ui/kit/sheets.h"
#include "ui/tests/classic_fixture.h"
#include "ui/tests/frame_rig.h"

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
    }
    void TearDown() override
    {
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

} // namespace uitest
