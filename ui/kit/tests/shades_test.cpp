// Shades folded into the GUI beneath them draw the same picture on the
// real device, with the shade's fragments gone; a shade with anything under
// it that it does not wholly cover stays as it is.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/kit/shades.h"
#include "ui/kit/tests/display_rig.h"

namespace {

// Whether every list stands with its write cursors at the ends of its
// buffers, as the GUI expects of a list it draws again.
bool write_cursors_at_ends(const ImDrawData* data)
{
    for (const ImDrawList* list : data->CmdLists)
        if (list->_VtxWritePtr != list->VtxBuffer.Data + list->VtxBuffer.Size ||
            list->_IdxWritePtr != list->IdxBuffer.Data + list->IdxBuffer.Size ||
            int(list->_VtxCurrentIdx + list->_CmdHeader.VtxOffset) != list->VtxBuffer.Size)
            return false;
    return true;
}

class Shades : public uitest::KitOnDisplay {
protected:
    int folded = -1;
    // Whether every list the fold handed on had its write cursors at the
    // ends of its buffers, as the GUI expects of a list it draws again.
    static bool& cursors_at_ends()
    {
        static bool at = false;
        return at;
    }

    // A page under a shade: a gradient, a panel of translucent colour,
    // text, and the shade over the rectangle given (the whole window unless).
    eng::Image draw(bool fold, ImVec4 shade = ImVec4(0, 0, 1600, 900), bool overhang = false)
    {
        eng::Image picture;
        folded = -1;
        host.draw_data_fn = fold ? +[](ImDrawData* data) {
            last_folded() = tln::ui::fold_shades(data);
            return last_folded();
        }
                                 : nullptr;
        last_folded() = -1;
        begin();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        list->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(1600, 900), 0xFF2040C0, 0xFF40C020,
                                      0xFFC02040, 0xFF808080);
        list->AddRectFilled(ImVec2(300, 200), ImVec2(900, 600), 0x9933CCEE);
        list->AddText(ImVec2(320, 220), 0xFFFFFFFF, "Shades fold into what lies beneath");
        if (overhang) list->AddRectFilled(ImVec2(100, 100), ImVec2(500, 300), 0xFF00FF00);
        list->AddRectFilled(ImVec2(shade.x, shade.y), ImVec2(shade.z, shade.w), 0x8C000000);
        list->AddText(ImVec2(320, 700), 0xFFFFFFFF, "over the shade");
        end(&picture);
        folded = last_folded();
        host.draw_data_fn = nullptr;
        return picture;
    }

    // Under a shade over part of the window, one thing that reaches out of it:
    // a picture over the whole window, drawn with a part of its texture, or a
    // solid block over the shade's left side; text inside the shade too.
    eng::Image under_part_shade(bool fold, bool picture, ImTextureID texture)
    {
        eng::Image out;
        static int last = -1;
        last = -1;
        host.draw_data_fn = fold ? +[](ImDrawData* data) {
            last = tln::ui::fold_shades(data);
            cursors_at_ends() = write_cursors_at_ends(data);
            return last;
        }
                                 : nullptr;
        begin();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        if (picture)
            list->AddImage(ImTextureRef(texture), ImVec2(0, 0), ImVec2(1600, 900),
                           ImVec2(0.1f, 0.05f), ImVec2(0.9f, 0.95f), 0xFFE0F0FF);
        else
            list->AddRectFilled(ImVec2(100, 100), ImVec2(500, 300), 0xFF00FF00);
        list->AddText(ImVec2(420, 260), 0xFFFFFFFF, "a line under the shade");
        list->AddRectFilled(ImVec2(333.5f, 211.25f), ImVec2(1240, 777), 0x8C000000);
        list->AddText(ImVec2(320, 800), 0xFFFFFFFF, "over the shade");
        end(&out);
        folded = last;
        host.draw_data_fn = nullptr;
        return out;
    }

    static int& last_folded()
    {
        static int n = -1;
        return n;
    }
};

TEST_F(Shades, AWholeWindowShadeFoldsAndThePictureStaysTheSame)
{
    const eng::Image plain = draw(false);
    const eng::Image folded_picture = draw(true);
    EXPECT_EQ(folded, 1);
    // Each layer's colour is rounded once more: a step or two at most.
    EXPECT_LE(uitest::largest_difference(plain, folded_picture), 2);
}

TEST_F(Shades, APartShadeFoldsWhenAllBeneathItIsInsideIt)
{
    // Only the panel and its text lie under this one; the gradient spans
    // the window, so it is no fold.
    const ImVec4 rect(250, 150, 1000, 650);
    const eng::Image plain = draw(false, rect);
    const eng::Image picture = draw(true, rect);
    EXPECT_EQ(folded, 0);
    EXPECT_EQ(uitest::largest_difference(plain, picture), 0);
}

TEST_F(Shades, SomethingHalfUnderTheShadeKeepsItAndThePicture)
{
    // The green block reaches out of the shaded rectangle on the left.
    const ImVec4 rect(200, 150, 1600, 900);
    const eng::Image plain = draw(false, rect, true);
    const eng::Image picture = draw(true, rect, true);
    EXPECT_EQ(folded, 0);
    EXPECT_EQ(uitest::largest_difference(plain, picture), 0);
    // The whole-window shade over the same page does fold.
    const eng::Image whole_plain = draw(false, ImVec4(0, 0, 1600, 900), true);
    const eng::Image whole = draw(true, ImVec4(0, 0, 1600, 900), true);
    EXPECT_EQ(folded, 1);
    EXPECT_LE(uitest::largest_difference(whole_plain, whole), 2);
}

TEST_F(Shades, WhatReachesOutOfAPartShadeIsCutAtItsSidesAndTheShadeFolds)
{
    // A picture of steps and slopes, so that a coordinate that moved shows.
    const int side = 256;
    std::vector<uint32_t> texels(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            texels[size_t(y) * side + size_t(x)] = 0xFF000000u | uint32_t((x * 7) % 256) |
                                                   uint32_t(((x / 16 + y / 16) % 2) * 200) << 8 |
                                                   uint32_t(y) << 16;
    eng::TextureDesc desc;
    desc.width = side;
    desc.height = side;
    const eng::SubresourceData level{texels.data(), uint32_t(side) * 4};
    std::shared_ptr<eng::Texture> texture = device->create_texture(desc, &level, 1);
    ASSERT_TRUE(texture);
    const ImTextureID id = static_cast<ImTextureID>(texture->native_handle());
    for (bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "picture" : "block");
        const eng::Image plain = under_part_shade(false, picture, id);
        const eng::Image cut = under_part_shade(true, picture, id);
        EXPECT_EQ(folded, 1);
        EXPECT_TRUE(cursors_at_ends());
        EXPECT_LE(uitest::largest_difference(plain, cut), 2);
    }
}

TEST_F(Shades, AShadeClippedBetweenPixelsFoldsToThePicturesOwnPixels)
{
    // A block of one colour under a shade whose clip edges lie between
    // pixels (and, for the last, on them): the device's scissor keeps whole
    // pixels, and the fold must darken just those.
    struct Case {
        const char* what;
        ImVec4 clip;
    } const cases[] = {
        {"right edge at 323.7", ImVec4(0, 0, 323.7f, 900)},
        {"left edge at 100.3", ImVec4(100.3f, 0, 1600, 900)},
        {"top and bottom between pixels", ImVec4(0, 50.6f, 1600, 700.2f)},
        {"every edge between pixels", ImVec4(240.5f, 120.25f, 777.75f, 641.9f)},
        {"edges on pixels", ImVec4(200, 100, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Image pictures[2];
        int folds[2] = {-1, -1};
        for (int fold = 0; fold < 2; ++fold) {
            static int last = -1;
            last = -1;
            host.draw_data_fn = fold ? +[](ImDrawData* data) { return last = tln::ui::fold_shades(data); }
                                     : nullptr;
            begin();
            ImDrawList* list = ImGui::GetBackgroundDrawList();
            list->AddRectFilled(ImVec2(0, 0), ImVec2(1600, 900), 0xFF30BEE6);
            list->PushClipRect(ImVec2(c.clip.x, c.clip.y), ImVec2(c.clip.z, c.clip.w), false);
            list->AddRectFilled(ImVec2(0, 0), ImVec2(1600, 900), 0x8C000000);
            list->PopClipRect();
            end(&pictures[fold]);
            folds[fold] = last;
            host.draw_data_fn = nullptr;
        }
        EXPECT_EQ(folds[1], 1);
        EXPECT_LE(uitest::largest_difference(pictures[0], pictures[1]), 2);
    }
}

// What an opaque block hides beneath it is not drawn; what shows through a
// block that is not opaque, or a picture's block, stays.
struct CoverCase {
    const char* name;
    uint32_t colour;
    bool picture; // the block drawn with a picture, not the white texel
    bool hidden;  // what it covers is dropped
};

class Covers : public Shades {
protected:
    static double& drawn_area()
    {
        static double a = 0;
        return a;
    }

    // The area of the triangles the device is handed, inside their clips.
    static double area(const ImDrawData* data)
    {
        double sum = 0;
        for (const ImDrawList* list : data->CmdLists)
            for (const ImDrawCmd& cmd : list->CmdBuffer)
                for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                    const ImDrawIdx* idx = &list->IdxBuffer[int(cmd.IdxOffset + i)];
                    const ImDrawVert* v = &list->VtxBuffer[int(cmd.VtxOffset)];
                    const ImVec2 a = v[idx[0]].pos, b = v[idx[1]].pos, c = v[idx[2]].pos;
                    sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
                }
        return sum;
    }

    // A block half under the cover, a line of text wholly under it, and the
    // cover; every part inside the window's clip.
    eng::Image covered(bool fold, const CoverCase& c, ImTextureID texture)
    {
        eng::Image out;
        host.draw_data_fn = fold ? +[](ImDrawData* data) {
            const int n = tln::ui::fold_shades(data);
            drawn_area() = area(data);
            cursors_at_ends() = write_cursors_at_ends(data);
            return n;
        }
                                 : +[](ImDrawData* data) {
                                       drawn_area() = area(data);
                                       return 0;
                                   };
        begin(0.3f);
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        list->AddImage(ImTextureRef(texture), ImVec2(100, 100), ImVec2(700, 500),
                       ImVec2(0.1f, 0.2f), ImVec2(0.8f, 0.9f), 0xFFFFFFFF);
        list->AddText(ImVec2(420, 300), 0xFFFFFFFF, "a line under the cover");
        if (c.picture)
            list->AddImage(ImTextureRef(texture), ImVec2(333.5f, 211.25f), ImVec2(900, 600),
                           ImVec2(0, 0), ImVec2(1, 1), c.colour);
        else
            list->AddRectFilled(ImVec2(333.5f, 211.25f), ImVec2(900, 600), c.colour);
        list->AddText(ImVec2(320, 700), 0xFFFFFFFF, "beside the cover");
        end(&out);
        host.draw_data_fn = nullptr;
        return out;
    }
};

TEST_F(Covers, WhatAnOpaqueBlockHidesIsNotDrawnAndThePictureStays)
{
    const int side = 64;
    std::vector<uint32_t> texels(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            texels[size_t(y) * side + size_t(x)] =
                0xFF000000u | uint32_t(x * 4) | uint32_t(((x / 8 + y / 8) % 2) * 200) << 8;
    eng::TextureDesc desc;
    desc.width = side;
    desc.height = side;
    const eng::SubresourceData level{texels.data(), uint32_t(side) * 4};
    std::shared_ptr<eng::Texture> texture = device->create_texture(desc, &level, 1);
    ASSERT_TRUE(texture);
    const ImTextureID id = static_cast<ImTextureID>(texture->native_handle());
    // The block's part under the cover: 366.5 x 288.75.
    const double under = (700.0 - 333.5) * (500.0 - 211.25);
    const CoverCase cases[] = {
        {"opaque block", 0xFF2080F0, false, true},
        {"block with alpha 254", 0xFE2080F0, false, false},
        {"opaque picture", 0xFFFFFFFF, true, false},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::Image plain = covered(false, c, id);
        const double plain_area = drawn_area();
        const eng::Image folded_picture = covered(true, c, id);
        const double after = drawn_area();
        EXPECT_TRUE(cursors_at_ends());
        EXPECT_EQ(uitest::largest_difference(plain, folded_picture), 0);
        if (c.hidden)
            // The block's hidden part and the text under the cover, at least.
            EXPECT_LT(after, plain_area - under);
        else
            EXPECT_DOUBLE_EQ(after, plain_area);
    }
}

} // namespace
