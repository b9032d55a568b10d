// The whole built-in icon set rasterised on the processor: a sheet of all
// 256 icons in the three colour modes, saved as "gui_icon_sheet_modes.png"
// in the build folder for looking at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui/draw/icons/icons.h"
#include "gui/draw/image.h"
#include "gui/draw/png.h"
#include "gui/draw/raster.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

constexpr ImDrawListFlags aa =
    ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;

using IconSheet = drawtest::DrawList;

TEST_F(IconSheet, AllIconsInTheThreeModesInkTheirOwnCells)
{
    // Three panels (outline, duotone, filled) of 16 x 16 cells of 40 x 52
    // pixels: the icon at 32 px in the top 40, its id below.
    constexpr int cell_w = 40, cell_h = 52, panel_w = 16 * cell_w, gap = 16;
    constexpr ImU32 background = IM_COL32(24, 28, 34, 255);
    reset(aa);
    list->PushClipRect(ImVec2(0, 0), ImVec2(4096, 4096)); // past the fixture's display
    for (int mode = 0; mode < 3; ++mode)
        for (int id = 0; id < 256; ++id) {
            const float x = float(mode * (panel_w + gap) + (id % 16) * cell_w + cell_w / 2);
            const float y = float((id / 16) * cell_h + 20);
            TlnGui::IconStyle style;
            style.Color = IM_COL32(235, 235, 225, 255);
            style.Color2 = mode == 1 ? IM_COL32(90, 150, 230, 160) : 0;
            style.Mode = mode;
            TlnGui::DrawIcon(list, id, ImVec2(x, y), style, 32.0f);
            char label[8];
            std::snprintf(label, sizeof label, "%d", id);
            list->AddText(ImVec2(x - 10.0f, y + 18.0f), IM_COL32(150, 190, 150, 255), label);
        }
    TlnGui::TlnImage sheet;
    sheet.Resize(3 * panel_w + 2 * gap, 16 * cell_h, background);
    TlnGui::RasterizeDrawList(list, sheet, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
    const std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_icon_sheet_modes.png";
    ASSERT_TRUE(TlnGui::SavePng(path.c_str(), sheet));

    const auto at = [&](int x, int y) { return sheet.Pixels[y * sheet.Width + x]; };
    for (int mode = 0; mode < 3; ++mode)
        for (int id = 0; id < 256; ++id) {
            const int x0 = mode * (panel_w + gap) + (id % 16) * cell_w, y0 = (id / 16) * cell_h;
            // Ink inside the 32-pixel box; the 40-pixel row's corners clear.
            int inked = 0;
            for (int y = y0 + 4; y < y0 + 36; ++y)
                for (int x = x0 + 4; x < x0 + 36; ++x) inked += (at(x, y) & 0xFF) > 200 ? 1 : 0;
            EXPECT_GT(inked, 8) << "id " << id << " mode " << mode;
            for (int d = 0; d < 2; ++d) {
                EXPECT_EQ(at(x0 + d, y0 + d), background) << "id " << id << " mode " << mode;
                EXPECT_EQ(at(x0 + cell_w - 1 - d, y0 + d), background) << "id " << id << " mode " << mode;
            }
        }
}

} // namespace
