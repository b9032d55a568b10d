// The eye glyph and the icon transition on a headless draw list, compared
// vertex for vertex with the plain icons they are made of.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gui/draw/icons.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

using drawtest::inf_f;
using drawtest::nan_f;

constexpr int eye = 107; // the built-in eye, the glyph's outline
constexpr int copy_icon = 143, check_icon = 112;
const ImU32 white = IM_COL32(255, 255, 255, 255);

bool same(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].col != b[i].col) return false;
    return true;
}

class Glyphs : public drawtest::DrawList {
protected:
    void SetUp() override
    {
        drawtest::DrawList::SetUp();
        again();
    }
    void again() { reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill); }
    std::vector<ImDrawVert> take()
    {
        std::vector<ImDrawVert> v(list->VtxBuffer.begin(), list->VtxBuffer.end());
        again();
        return v;
    }
    static TlnGui::IconStyle style_of(float scale = 1.0f, float rotation = 0.0f, float opacity = 1.0f)
    {
        TlnGui::IconStyle s;
        s.Color = white;
        s.Scale = scale;
        s.Rotation = rotation;
        s.Opacity = opacity;
        return s;
    }
};

TEST_F(Glyphs, EyeGlyphIsTheEyeIconWithASlashGrowingFromTheTopLeft)
{
    // Size 24 at (100, 100): one pixel per icon unit, the grid's origin at (88, 88).
    TlnGui::DrawIcon(list, eye, ImVec2(100, 100), style_of(), 24.0f);
    const std::vector<ImDrawVert> outline = take();
    ASSERT_FALSE(outline.empty());
    struct Case {
        float state;
        float slash_end; // icon units along both axes; 0: no slash
    } cases[] = {{0.0f, 0.0f}, {-1.0f, 0.0f}, {nan_f, 0.0f}, {0.25f, 7.7f}, {0.5f, 12.0f}, {1.0f, 20.6f}, {3.0f, 20.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TlnGui::DrawAnimatedGlyph(list, 7, ImVec2(100, 100), style_of(), c.state, 24.0f);
        const std::vector<ImDrawVert> v = take();
        ASSERT_GE(v.size(), outline.size());
        EXPECT_TRUE(same(std::vector<ImDrawVert>(v.begin(), v.begin() + long(outline.size())), outline));
        if (c.slash_end == 0.0f) {
            EXPECT_EQ(v.size(), outline.size());
            continue;
        }
        drawtest::Box slash;
        for (size_t i = outline.size(); i < v.size(); ++i)
            if ((v[i].col >> IM_COL32_A_SHIFT) == 255) slash.add(v[i].pos);
        ASSERT_FALSE(slash.empty());
        // Round caps of the 2-pixel stroke stand past both ends; their opaque
        // core is half a pixel short of the cap's radius (the fringe).
        EXPECT_NEAR(slash.min_x, 88.0f + 3.4f - 0.5f, 0.1f);
        EXPECT_NEAR(slash.min_y, 88.0f + 3.4f - 0.5f, 0.1f);
        EXPECT_NEAR(slash.max_x, 88.0f + c.slash_end + 0.5f, 0.1f);
        EXPECT_NEAR(slash.max_y, 88.0f + c.slash_end + 0.5f, 0.1f);
    }
}

TEST_F(Glyphs, GlyphsDrawNothingForBadInput)
{
    struct Case {
        const char* what;
        int kind;
        float size;
        TlnGui::IconStyle style;
        bool on_list;
    } cases[] = {
        {"kind 10", 10, 24.0f, style_of(), true},
        {"kind -1", -1, 24.0f, style_of(), true},
        {"size 0", 7, 0.0f, style_of(), true},
        {"size NaN", 7, nan_f, style_of(), true},
        {"size infinite", 7, inf_f, style_of(), true},
        {"scale 0", 7, 24.0f, style_of(0.0f), true},
        {"opacity 0", 7, 24.0f, style_of(1.0f, 0.0f, 0.0f), true},
        {"rotation NaN", 7, 24.0f, style_of(1.0f, nan_f), true},
        {"no list", 7, 24.0f, style_of(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlnGui::DrawAnimatedGlyph(c.on_list ? list : nullptr, c.kind, ImVec2(100, 100), c.style, 1.0f, c.size);
        EXPECT_EQ(vertices(), 0);
        again();
    }
}

TEST_F(Glyphs, GlyphTurnsAboutItsCentre)
{
    TlnGui::DrawAnimatedGlyph(list, 7, ImVec2(100, 100), style_of(1.0f, 3.14159265f), 1.0f, 24.0f);
    drawtest::Box turned = box(255);
    again();
    TlnGui::DrawAnimatedGlyph(list, 7, ImVec2(100, 100), style_of(), 1.0f, 24.0f);
    drawtest::Box upright = box(255);
    // Half a turn about (100, 100) maps the box onto its mirror through the centre.
    EXPECT_NEAR(turned.min_x, 200.0f - upright.max_x, 0.3f);
    EXPECT_NEAR(turned.max_y, 200.0f - upright.min_y, 0.3f);
}

TEST_F(Glyphs, TransitionIsTheTwoIconsScaledTurnedAndFaded)
{
    struct Icon {
        int id;
        float scale, rotation, opacity;
    };
    struct Case {
        float t;
        TlnGui::IconStyle style;
        std::vector<Icon> drawn;
    } cases[] = {
        {0.0f, style_of(), {{copy_icon, 1.0f, 0.0f, 1.0f}}},
        {-2.0f, style_of(), {{copy_icon, 1.0f, 0.0f, 1.0f}}},
        {nan_f, style_of(), {{copy_icon, 1.0f, 0.0f, 1.0f}}},
        {1.0f, style_of(), {{check_icon, 1.0f, 0.0f, 1.0f}}},
        {5.0f, style_of(), {{check_icon, 1.0f, 0.0f, 1.0f}}},
        {0.5f, style_of(), {{copy_icon, 0.775f, 0.45f, 0.5f}, {check_icon, 0.775f, -0.45f, 0.5f}}},
        // smoothstep(0.25) = 0.15625
        {0.25f, style_of(), {{copy_icon, 1.0f - 0.45f * 0.15625f, 0.9f * 0.15625f, 1.0f - 0.15625f},
                             {check_icon, 0.55f + 0.45f * 0.15625f, -0.9f * (1.0f - 0.15625f), 0.15625f}}},
        // The style's own scale, turn and opacity carry through.
        {0.5f, style_of(2.0f, 1.0f, 0.5f), {{copy_icon, 1.55f, 1.45f, 0.25f}, {check_icon, 1.55f, 0.55f, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        for (const Icon& i : c.drawn)
            TlnGui::DrawIcon(list, i.id, ImVec2(100, 100), style_of(i.scale, i.rotation, i.opacity), 32.0f);
        const std::vector<ImDrawVert> want = take();
        ASSERT_FALSE(want.empty());
        TlnGui::DrawIconTransition(list, copy_icon, check_icon, ImVec2(100, 100), c.style, c.t, 32.0f);
        const std::vector<ImDrawVert> got = take();
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            ASSERT_NEAR(got[k].pos.x, want[k].pos.x, 1e-3f) << k;
            ASSERT_NEAR(got[k].pos.y, want[k].pos.y, 1e-3f) << k;
            ASSERT_NEAR(int(got[k].col >> IM_COL32_A_SHIFT), int(want[k].col >> IM_COL32_A_SHIFT), 1) << k;
        }
    }
}

} // namespace
