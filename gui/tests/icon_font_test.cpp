// The icon font in a GUI context without a renderer: sources added to an
// atlas, glyphs baked on demand and read back from the atlas's pixels or
// drawn as text and rasterised.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "gui/draw/icons/font.h"
#include "gui/draw/icons/registry.h"
#include "gui/draw/raster.h"

namespace {

// Checks how icon fonts are added to an atlas and what their glyphs measure and look like. A test
// adds a source with AddIconFont and then, where it needs glyphs, opens a frame and gets them by
// drawing text, through bake(), or by calling the loader with a hand-filled ImFontBaked. A
// built-in icon's code point is 0xE000 plus its id, and registered icons start at 0xE400, which is
// 0xE000 + 1024. The icon registry is not part of the GUI context, so the fixture clears it
// separately, before and after each test.
constexpr ImWchar check_glyph = 0xE000 + 112, ready_glyph = 0xE000 + 106, first_registered_glyph = 0xE400;

class IconFont : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    ImFontAtlas* atlas = nullptr;
    ImFont* text_font = nullptr; // the 18-pixel font icons merge into

    void SetUp() override
    {
        // Ids are handed out from the registry's start, so an icon left registered would shift the
        // first id and make 0xE400 exist too early.
        TlnGui::ShutdownIconRegistry();
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(400, 300);
        io.DeltaTime = 1.0f / 60.0f;
        // Lets the atlas bake glyphs on demand during a frame; the tests rely on this instead of
        // building the atlas up front.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        atlas = io.Fonts;
        ImFontConfig config;
        config.SizePixels = 18.0f;
        text_font = atlas->AddFontDefault(&config);
    }
    void TearDown() override
    {
        ImGui::DestroyContext(context);
        TlnGui::ShutdownIconRegistry();
    }

    // The glyph's coverage at (x, y) of its own bitmap (margin included).
    int coverage(const ImFontGlyph* glyph, int x, int y) const
    {
        // The glyph keeps a pack id rather than fixed texture coordinates, so its place in the
        // atlas is looked up at each call.
        const ImTextureRect* r = ImFontAtlasPackGetRect(atlas, glyph->PackId);
        // -1 can never be a real coverage, so a missing rectangle or a point outside the bitmap
        // fails a comparison instead of passing as an empty pixel.
        if (!r || x < 0 || y < 0 || x >= r->w || y >= r->h) return -1;
        ImTextureData* tex = atlas->TexData;
        const unsigned char* p = static_cast<const unsigned char*>(tex->GetPixelsAt(r->x + x, r->y + y));
        // An Alpha8 texture has one byte per pixel; otherwise the pixel is RGBA and the alpha is
        // its fourth byte.
        return tex->Format == ImTextureFormat_Alpha8 ? p[0] : p[3];
    }
    static ImFontGlyph* bake(ImFont* font, float size, ImWchar c)
    {
        ImFontGlyph* g = font->GetFontBaked(size)->FindGlyph(c);
        // FindGlyph gives the fallback glyph for a code point the font lacks, so the code point is
        // compared to turn that case into null.
        return g && g->Codepoint == c ? g : nullptr;
    }
};

void fill_square(const TlnGui::IconCanvas& c, void*)
{
    // From corner (4, 4) to corner (20, 20) in the icon's 24-unit grid, without rounding.
    c.FillRect(4.0f, 4.0f, 20.0f, 20.0f, 0.0f);
}

TEST_F(IconFont, SourcesTakeTheirSizeAndMergeModeFromTheAtlas)
{
    struct Case {
        const char* what;
        bool empty_atlas;
        bool merge;
        float size;
        ImFontFlags last_font_flags;
        bool merged;
        float source_size; // after the source's init
    } cases[] = {
        {"merged at size 0 takes the font's 18", false, true, 0.0f, 0, true, 18.0f},
        {"merged at its own size", false, true, 9.0f, 0, true, 9.0f},
        {"merged below 0 counts as 0", false, true, -3.0f, 0, true, 18.0f},
        {"merged into a font with flag 0x10 ignores the size", false, true, 9.0f, 0x10, true, 18.0f},
        {"merge on an empty atlas makes a font of 16", true, true, -1.0f, 0, false, 16.0f},
        {"an empty atlas with size -1", true, false, -1.0f, 0, false, 16.0f},
        {"a font of its own, sized", false, false, 30.0f, 0, false, 30.0f},
        {"a font of its own at size 0", false, false, 0.0f, 0, false, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImFontAtlas own;
        ImFontAtlas* target = atlas;
        if (c.empty_atlas) target = &own;
        const int fonts_before = target->Fonts.Size;
        // Merging goes into the atlas's last font, so the flags of the case are put on that one
        // before the call.
        if (fonts_before > 0) target->Fonts.back()->Flags = c.last_font_flags;
        ImFont* font = TlnGui::AddIconFont(target, c.merge, 1, c.size);
        ASSERT_NE(font, nullptr);
        const ImFontConfig* source = font->Sources.back();
        EXPECT_STREQ(source->Name, "TLNGUI Icons");
        EXPECT_EQ(source->MergeMode, c.merged);
        EXPECT_EQ(source->SizePixels, c.source_size);
        // The mode passed to AddIconFont, 1 here, travels in the source's loader flags, so sources
        // in one atlas can each have their own.
        EXPECT_EQ(source->FontLoaderFlags, 1u);
        EXPECT_STREQ(source->FontLoader->Name, "TLNGUI icons");
        EXPECT_EQ(source->FontData, nullptr);
        EXPECT_EQ(source->GlyphRanges, TlnGui::GetIconGlyphRanges());
        // A merged source joins an existing font and leaves the count alone. Asked to merge into
        // an empty atlas, the call adds a font instead, so the count goes from 0 to 1.
        EXPECT_EQ(target->Fonts.Size, fonts_before + (c.merged ? 0 : 1));
        if (c.merged) {
            EXPECT_EQ(font, text_font);
            // The text font is replaced by a new one so that merged sources do not pile up across
            // cases. The pointer comparison must come before this, while the old font still
            // exists.
            atlas->RemoveFont(text_font);
            ImFontConfig config;
            config.SizePixels = 18.0f;
            text_font = atlas->AddFontDefault(&config);
        } else if (!c.empty_atlas) {
            // Removing the added font makes the text font the last one again, which the next
            // merging case needs.
            atlas->RemoveFont(font);
        }
    }
}

TEST_F(IconFont, NoContextNoFont)
{
    // A null atlas means the current context's; with no context either, there is nothing to add to
    // and the result is null.
    ImGui::SetCurrentContext(nullptr);
    EXPECT_EQ(TlnGui::AddIconFont(nullptr, false, 0, 16.0f), nullptr);
    ImGui::SetCurrentContext(context);
    // The current context's atlas otherwise.
    EXPECT_EQ(TlnGui::AddIconFont(nullptr, true, 0, 0.0f), text_font);
}

TEST_F(IconFont, CheckTypedInTheMergedFontAdvancesByTheFontSizeAndShowsACheck)
{
    ASSERT_EQ(TlnGui::AddIconFont(atlas, true, 0, 0.0f), text_font);
    const std::string text = TlnGui::IconGlyphUtf8(112);
    ASSERT_EQ(TlnGui::IconGlyph(112), unsigned(check_glyph));
    ImGui::NewFrame();
    ImGui::PushFont(text_font, 18.0f);
    EXPECT_EQ(ImGui::CalcTextSize(text.c_str()).x, 18.0f);
    // Drawn outside any window, so no window fade of the GUI's hooks dims it.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddText(ImVec2(10, 20), IM_COL32(255, 255, 255, 255), text.c_str());
    ImGui::PopFont();
    ImGui::Render();
    TlnGui::TlnImage image;
    image.Resize(100, 60, 0);
    TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
    auto alpha = [&](float x, float y) {
        // Takes a position relative to the text's origin at (10, 20) in an image 100 pixels wide.
        // For example (4.44, 11.43) falls on pixel (14, 31), index 3114.
        return int(image.Pixels[int(20 + y) * 100 + int(10 + x)] >> IM_COL32_A_SHIFT);
    };
    // The check's corners at 0.75 px per unit: (2.16, 9), (6.72, 13.85), (15.84, 3.59).
    for (float k : {0.3f, 0.5f, 0.7f}) {
        // k walks each leg of the check from corner to corner; 4.56 is 6.72 - 2.16, and 10.26 is
        // 13.85 - 3.59. Staying within 0.3 to 0.7 keeps the samples away from the ends and the
        // joint.
        SCOPED_TRACE(k);
        EXPECT_GE(alpha(2.16f + 4.56f * k, 9.0f + 4.85f * k), 160);
        EXPECT_GE(alpha(6.72f + 9.12f * k, 13.85f - 10.26f * k), 160);
    }
    EXPECT_EQ(alpha(4.0f, 4.0f), 0);
    EXPECT_EQ(alpha(12.0f, 14.0f), 0);
    EXPECT_EQ(alpha(17.0f, 16.0f), 0);
}

TEST_F(IconFont, GlyphsAreSizedPlacedAndDrawnInTheSourcesMode)
{
    // Three separate fonts, because the mode belongs to the source: 0 is outlined, 1 duotone and 2
    // filled.
    ImFont* outline = TlnGui::AddIconFont(atlas, false, 0, 48.0f);
    ImFont* duotone = TlnGui::AddIconFont(atlas, false, 1, 48.0f);
    ImFont* filled = TlnGui::AddIconFont(atlas, false, 2, 48.0f);
    ImGui::NewFrame();
    // At 48 pixels a glyph is 50 x 50 with its margin; the icon's grid spans
    // pixels 1..49, two per unit. Ready: a circle of radius 9.4 units and
    // a check through (7.2, 12), (10.4, 15.4), (16.8, 8.2).
    const ImFontGlyph* line = bake(outline, 48.0f, ready_glyph);
    const ImFontGlyph* duo = bake(duotone, 48.0f, ready_glyph);
    const ImFontGlyph* solid = bake(filled, 48.0f, ready_glyph);
    ASSERT_TRUE(line && duo && solid);
    for (const ImFontGlyph* g : {line, duo, solid}) {
        EXPECT_EQ(g->AdvanceX, 48.0f);
        EXPECT_TRUE(g->Visible);
        EXPECT_EQ(g->X0, -1.0f);
        EXPECT_EQ(g->Y0, -1.0f);
        EXPECT_EQ(g->X1, 49.0f);
        EXPECT_EQ(g->Y1, 49.0f);
    }
    // Grid units to a pixel of the bitmap, the 1-pixel margin included: unit 12 is pixel 25 and
    // unit 2.6, the top of the ring (12 - 9.4), is pixel 6.
    auto grid = [](float u) { return int(1.0f + 2.0f * u); };
    struct Point {
        const char* what;
        float u, v;
        int outline, duotone, filled; // -1: not looked at
    } points[] = {
        {"inside the disc", 12.0f, 6.0f, 0, 71, 255},
        {"inside the disc, below the check", 12.0f, 18.0f, 0, 71, 255},
        {"on the ring", 12.0f, 2.6f, 255, 255, 255},
        {"outside the ring", 1.5f, 1.5f, 0, 0, 0},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(coverage(line, grid(p.u), grid(p.v)), p.outline);
        EXPECT_NEAR(coverage(duo, grid(p.u), grid(p.v)), p.duotone, 1);
        EXPECT_EQ(coverage(solid, grid(p.u), grid(p.v)), p.filled);
    }
    // Along the check the filled glyph is cut through, the outlined one drawn.
    for (float k = 0.1f; k < 0.95f; k += 0.1f) {
        SCOPED_TRACE(k);
        const float u1 = 7.2f + 3.2f * k, v1 = 12.0f + 3.4f * k, u2 = 10.4f + 6.4f * k, v2 = 15.4f - 7.2f * k;
        EXPECT_EQ(coverage(solid, grid(u1), grid(v1)), 0);
        EXPECT_EQ(coverage(solid, grid(u2), grid(v2)), 0);
        EXPECT_GE(coverage(line, grid(u2), grid(v2)), 200);
    }
    ImGui::EndFrame();
}

TEST_F(IconFont, CodePointsFollowTheSetAndTheRegistry)
{
    ImFont* font = TlnGui::AddIconFont(atlas, false, 2, 24.0f);
    ImFontConfig* source = font->Sources[0];
    struct Case {
        ImWchar c;
        bool contained;
    } cases[] = {{0x0041, false}, {0xDFFF, false}, {0xE000, true}, {0xE0FF, true},
                 {0xE100, false}, {0xE3FF, false}, {0xE400, false}, {0xE401, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(TlnGui::IconFontContainsGlyph(atlas, source, c.c), c.contained);
        float advance = -1.0f;
        // Without a baked size the loader refuses every code point in the table, even those the
        // source contains.
        EXPECT_EQ(TlnGui::IconFontLoadGlyph(atlas, source, nullptr, nullptr, c.c, nullptr, &advance), false);
    }
    ImGui::NewFrame();
    // Asked for before registration, so the 24-pixel size has already looked for this glyph and
    // not found it.
    EXPECT_EQ(bake(font, 24.0f, first_registered_glyph), nullptr);
    ImGui::EndFrame();

    ASSERT_EQ(TlnGui::RegisterIcon("Square", fill_square, nullptr), TlnGui::FirstRegisteredIconId);
    EXPECT_TRUE(TlnGui::IconFontContainsGlyph(atlas, source, first_registered_glyph));
    EXPECT_FALSE(TlnGui::IconFontContainsGlyph(atlas, source, first_registered_glyph + 1));
    const ImWchar* ranges = TlnGui::GetIconGlyphRanges();
    // Ranges are first and last pairs. The second pair covers the registered icons, and with one
    // icon both ends are 0xE400.
    EXPECT_EQ(ranges[2], first_registered_glyph);
    EXPECT_EQ(ranges[3], first_registered_glyph);
    ImGui::NewFrame();
    // A size the atlas has not baked yet asks the loader again.
    const ImFontGlyph* g = bake(font, 25.0f, first_registered_glyph);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Visible);
    // The square covers units 3..21 with its stroke-width growth: all of the middle.
    EXPECT_EQ(coverage(g, 13, 13), 255);
    EXPECT_EQ(coverage(g, 6, 20), 255);
    EXPECT_EQ(coverage(g, 1, 1), 0);
    ImGui::EndFrame();
}

TEST_F(IconFont, LoaderSizesTheGlyphAndLeavesTinyOnesEmpty)
{
    // Merged before the second font is added, while the text font is still the last one in the
    // atlas.
    ImFont* merged = TlnGui::AddIconFont(atlas, true, 0, 9.0f);
    ImFontConfig* half = merged->Sources.back();
    ImFont* alone = TlnGui::AddIconFont(atlas, false, 0, 16.0f);
    ImFontConfig* own = alone->Sources[0];
    ImGui::NewFrame();
    // The advance is the baked size times the source's size over its font's: 36 * 9 / 18 = 18.
    // Visibility depends on device pixels, so 0.5 stays empty at density 1 but is drawn at density
    // 2, where it fills one pixel. A glyph left empty still loads and keeps its advance.
    struct Case {
        const char* what;
        ImFontConfig* source;
        float size, density;
        bool context;
        float advance;
        bool visible;
    } cases[] = {
        {"merged at half the font's size", half, 18.0f, 1.0f, true, 9.0f, true},
        {"merged, twice the size", half, 36.0f, 1.0f, true, 18.0f, true},
        {"half a pixel", own, 0.5f, 1.0f, true, 0.5f, false},
        {"a pixel at density 2", own, 0.5f, 2.0f, true, 0.5f, true},
        {"without a context", own, 16.0f, 1.0f, false, 16.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImFontBaked baked;
        baked.Size = c.size;
        baked.RasterizerDensity = c.density;
        baked.ContainerFont = c.source->DstFont;
        float advance = -1.0f;
        // With an advance pointer and no glyph the loader just measures; the second call below
        // fills a glyph.
        EXPECT_TRUE(TlnGui::IconFontLoadGlyph(atlas, c.source, &baked, nullptr, check_glyph, nullptr, &advance));
        EXPECT_EQ(advance, c.advance);
        ImFontGlyph glyph;
        // The context is taken away for the glyph call alone and put back before the checks, so
        // the next case starts with it.
        if (!c.context) ImGui::SetCurrentContext(nullptr);
        const bool loaded = TlnGui::IconFontLoadGlyph(atlas, c.source, &baked, nullptr, check_glyph, &glyph, nullptr);
        ImGui::SetCurrentContext(context);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(glyph.Codepoint, unsigned(check_glyph));
        EXPECT_EQ(glyph.AdvanceX, c.advance);
        EXPECT_EQ(bool(glyph.Visible), c.visible);
        if (c.visible) {
            // The width is whole device pixels plus a margin of one on each side, scaled back by
            // the density: 9 at density 1 gives 11, and 0.5 at density 2 gives (1 + 2) / 2 = 1.5.
            EXPECT_NEAR(glyph.X1 - glyph.X0, (std::ceil(c.advance * c.density) + 2.0f) / c.density, 1e-4f);
        }
    }
    ImGui::EndFrame();
}

TEST_F(IconFont, AFontOfItsOwnHasTheIconsAscentAndDescent)
{
    ImFont* font = TlnGui::AddIconFont(atlas, false, 0, 16.0f);
    ImGui::NewFrame();
    struct Case {
        float size, ascent, descent;
    } cases[] = {{16.0f, 13.0f, -4.0f}, {20.0f, 16.0f, -4.0f}, {32.0f, 26.0f, -7.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const ImFontBaked* baked = font->GetFontBaked(c.size);
        EXPECT_EQ(baked->Ascent, c.ascent);
        EXPECT_EQ(baked->Descent, c.descent);
    }
    ImGui::EndFrame();
}

TEST_F(IconFont, AGlyphTheAtlasCannotPlaceIsMissing)
{
    // A 200-pixel glyph needs 202 pixels with its margin, more than the 128 the atlas may grow to,
    // so no rectangle can be packed and the load reports failure.
    atlas->TexMaxWidth = atlas->TexMaxHeight = 128;
    ImFont* font = TlnGui::AddIconFont(atlas, false, 0, 16.0f);
    ImGui::NewFrame();
    ImFontBaked baked;
    baked.Size = 200.0f;
    baked.RasterizerDensity = 1.0f;
    baked.ContainerFont = font;
    ImFontGlyph glyph;
    EXPECT_FALSE(TlnGui::IconFontLoadGlyph(atlas, font->Sources[0], &baked, nullptr, check_glyph, &glyph, nullptr));
    ImGui::EndFrame();
}

} // namespace
