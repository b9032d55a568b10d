// The scope overlay: the art's preparation from picture bytes (mask, edge
// flag, lens opening, dot sights), the enlargement it gives, and what the
// overlay draws over the picture area for prepared art, for the round
// fallback and for a dot sight; an unreadable picture warns once.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/tga_pixels.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/hud/scope.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"

namespace {

using tln::GameWorld;
using tln::ScopeArt;

using modetest::tga_of;

// Opaque black art on white with a white lens across the middle half.
uint32_t half_lens(uint32_t x, uint32_t)
{
    // Columns 16 to 47 are white, 32 of 64, so a picture 64 wide yields a lens width of 0.5. The
    // rows don't matter, which leaves the lens height at 1.
    return x >= 16 && x < 48 ? 0xFFFFFFFFu : 0xFF000000u;
}

// Everything one preparation yields, kept together so a test can check the return value against
// the art and pixels left behind on success or failure.
struct Prepared {
    bool ok = false;
    ScopeArt art;
    eng::Image pixels;
};

// Runs the preparation on in-memory bytes. The name is passed along because it takes part in the
// result: it decides whether the art counts as a dot sight.
Prepared prepare(const std::string& bytes, const std::string& name)
{
    Prepared p;
    p.ok = tln::prepare_scope_art(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, p.pixels,
                                  p.art);
    return p;
}

// Pixels lie row by row, four bytes each in the order red, green, blue, alpha. The pointer leads
// into the image itself, so the image must outlive it, and x and y are not range-checked.
const uint8_t* pixel_at(const eng::Image& im, uint32_t x, uint32_t y)
{
    return &im.pixels[(size_t(y) * im.width + x) * 4];
}

TEST(ScopeArtPreparation, EdgeFlagLensAndDotByPicture)
{
    // Lens sizes are fractions of the picture, measured through its centre. In the see-through
    // case the black columns 10 and 53 enclose columns 11 to 52, giving 42 / 64. In the widest
    // case columns 6144 to 10239 are clear, 4096 of 16384, giving 0.25. Where the centre is
    // opaque, or nothing encloses the opening, both sizes stay 1.
    const struct {
        const char* name;
        uint32_t w, h;
        std::function<uint32_t(uint32_t, uint32_t)> pixel;
        const char* picture;
        bool edge, dot;
        float lens_w, lens_h;
    } cases[] = {
        {"opaque, half-width lens", 64, 48, half_lens, "scope_a.tga", true, false, 0.5f, 1},
        {"round lens", 64, 64,
         [](uint32_t x, uint32_t y) {
             // The strict comparison with 20 x 20 admits offsets from -19 to 19 along each axis,
             // so the lens measures 39 pixels across rather than 40.
             const int dx = int(x) - 32, dy = int(y) - 32;
             return dx * dx + dy * dy < 20 * 20 ? 0xFFFFFFFFu : 0xFF000000u;
         },
         "round.bmp", true, false, 39.0f / 64, 39.0f / 64},
        {"see-through edges", 64, 48,
         [](uint32_t x, uint32_t) { return x == 10 || x == 53 ? 0xFF000000u : 0x00000000u; }, "thin.tga", false,
         false, 42.0f / 64, 1},
        {"opaque centre: no lens", 64, 48, [](uint32_t, uint32_t) { return 0xFF000000u; }, "solid.tga", true, false,
         1, 1},
        {"no opening inside: whole picture", 64, 48, [](uint32_t, uint32_t) { return 0x10FFFFFFu; }, "clear.tga",
         false, false, 1, 1},
        {"dot sight", 16, 16, [](uint32_t, uint32_t) { return 0xC00000FFu; }, "dot_red.tga", true, true, 1, 1},
        {"dot only as a prefix", 16, 16, [](uint32_t, uint32_t) { return 0xC00000FFu; }, "red_dot_.tga", true,
         false, 1, 1},
        {"1 x 1", 1, 1, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }, "one.tga", false, false, 1, 1},
        {"16384 x 4, lens in the middle quarter", 16384, 4,
         [](uint32_t x, uint32_t) { return x >= 6144 && x < 10240 ? 0x00000000u : 0xFF000000u; }, "wide.tga", true,
         false, 0.25f, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Prepared p = prepare(tga_of(k.w, k.h, k.pixel), k.picture);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.pixels.width, k.w);
        EXPECT_EQ(p.pixels.height, k.h);
        EXPECT_EQ(p.art.edge, k.edge);
        EXPECT_EQ(p.art.dot, k.dot);
        EXPECT_FLOAT_EQ(p.art.lens_width, k.lens_w);
        EXPECT_FLOAT_EQ(p.art.lens_height, k.lens_h);
        // Preparation decodes and measures but uploads nothing, so the texture id is still zero
        // even on success.
        EXPECT_EQ(p.art.texture.id, ImTextureID(0));
    }
}

TEST(ScopeArtPreparation, AnOpaquePictureBecomesABlackMaskAndAnyClearPixelKeepsItsAlpha)
{
    // White, black, mid grey, pure green, pure blue in the first row.
    const uint32_t row[5] = {0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0xFF00FF00u, 0xFFFF0000u};
    // The mask's alpha is 255 minus the brightness. White gives 0 and black 255; grey 128 gives
    // 127. Green weighs 0.6, so 255 becomes 153 and the alpha 102; blue weighs 0.1, so 255 becomes
    // 25 and the alpha 230.
    const uint8_t mask[5] = {0, 255, 127, 255 - 153, 255 - 25};
    const Prepared opaque = prepare(tga_of(5, 3, [&](uint32_t x, uint32_t) { return row[x]; }), "m.tga");
    ASSERT_TRUE(opaque.ok);
    for (uint32_t x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        const uint8_t* p = pixel_at(opaque.pixels, x, 0);
        // The bitwise or is zero just when red, green and blue are all zero, so one check proves
        // the pixel black.
        EXPECT_EQ(p[0] | p[1] | p[2], 0);
        EXPECT_EQ(p[3], mask[x]);
    }

    // One pixel at alpha 249 keeps the picture's own colours and alpha.
    const Prepared kept = prepare(
        tga_of(5, 3, [&](uint32_t x, uint32_t y) { return x == 4 && y == 2 ? 0xF9FF0000u : row[x]; }), "k.tga");
    ASSERT_TRUE(kept.ok);
    // As a mask this white pixel would have turned black with alpha 0. Finding 255 in both places
    // shows that a single pixel at 249, in another row, switches the conversion off for the whole
    // picture.
    EXPECT_EQ(pixel_at(kept.pixels, 0, 0)[0], 255);
    EXPECT_EQ(pixel_at(kept.pixels, 0, 0)[3], 255);
    EXPECT_EQ(pixel_at(kept.pixels, 4, 2)[2], 255);
    EXPECT_EQ(pixel_at(kept.pixels, 4, 2)[3], 249);
}

TEST(ScopeArtPreparation, BytesThatAreNoPictureGiveNothing)
{
    // In order: no bytes, plain text, a bare PNG signature, a TGA cut off after 30 bytes, and a
    // width one above the 16384 that is accepted elsewhere.
    const std::string cases[] = {"", "not a picture at all", std::string("\x89PNG\r\n\x1a\n", 8),
                                 cvtest::make_tga(4, 4, 0xFF000000).substr(0, 30),
                                 cvtest::make_tga(16385, 1, 0xFF000000)};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        // The name carries the dot prefix on purpose: a failed read must leave the dot flag false,
        // whatever the name says.
        const Prepared p = prepare(bytes, "dot_broken.tga");
        EXPECT_FALSE(p.ok);
        EXPECT_FALSE(p.art.edge);
        EXPECT_FALSE(p.art.dot);
        EXPECT_EQ(p.art.lens_width, 1);
        EXPECT_EQ(p.art.lens_height, 1);
        EXPECT_TRUE(p.pixels.pixels.empty());
    }
    // A null pointer must be refused even when the length claims 12 bytes, instead of being read.
    ScopeArt art;
    eng::Image pixels;
    EXPECT_FALSE(tln::prepare_scope_art(nullptr, 12, "x", pixels, art));
}

TEST(ScopeArtPreparation, EnlargementCoversNinetyFourPercentWithTheLens)
{
    // The scale is 0.94 divided by the lens width, never below 1: 0.94 / 0.5 = 1.88, while 0.97
    // would give 0.969 and is raised to 1. Widths under 0.05 count as 0.05, which caps the result
    // at 18.8 and keeps zero from dividing. NaN and infinity give 1.
    const struct {
        float lens, k;
    } cases[] = {{0.5f, 1.88f},  {0.94f, 1},  {1, 1}, {0.97f, 1}, {0.25f, 3.76f},
                 {0.01f, 18.8f}, {0, 18.8f}, {std::numeric_limits<float>::quiet_NaN(), 1},
                 {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lens);
        EXPECT_NEAR(tln::scope_scale(c.lens), c.k, 1e-5f);
    }
}

// The overlay in a GUI frame on a 1600 x 900 area.
struct ScopeOverlay : testing::Test {
    // Declared ahead of the app and the world, so it is destroyed after them and the folder
    // outlasts the objects that were pointed at it.
    engtest::TempFolder tmp{"scope-overlay"};
    modetest::HudFrame frame;
    tln::App app;
    // Built on a reference to the app, so it has to stay declared after it: members are destroyed
    // in reverse order and the world goes first.
    std::unique_ptr<GameWorld> w;
    std::vector<std::string> warnings;

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        w = std::make_unique<GameWorld>(app);
        w->alive = true;
        w->scoped = true;
        // The sink captures this fixture. It keeps just the level 2 messages that mention scope
        // art, so other logging can't upset the counts the tests compare.
        eng::set_log_sink([this](int level, const std::string& text) {
            if (level == 2 && text.find("Scope art") != std::string::npos) warnings.push_back(text);
        });
    }
    // The sink would otherwise go on pointing at a destroyed fixture once the next test logs
    // something.
    void TearDown() override { eng::set_log_sink(nullptr); }

    // Stands prepared art in for the name, as if uploaded.
    void art(const std::string& name, bool edge, bool dot, float lens_w, bool texture = true)
    {
        ScopeArt a;
        // The id merely has to be non-zero, since the tests look at vertices and no texture is
        // sampled. Without a texture the entry looks like one left by a failed read.
        if (texture) a.texture = tln::ui::Picture{nullptr, ImTextureID(91), 64, 48};
        a.edge = edge, a.dot = dot, a.lens_width = lens_w;
        // An entry already in the map is used as it stands, so the overlay doesn't try to read a
        // file of this name.
        w->scope_art[name] = a;
    }
    std::vector<ImDrawVert> draw(const std::string& name)
    {
        return frame.drawn([&] { w->draw_scope_art(name); });
    }
};

// The picture's four vertices are the only white ones.
ImVec4 picture_bounds(const std::vector<ImDrawVert>& v)
{
    // The bounds come back as left, top, right and bottom in x, y, z and w.
    return modetest::colour_bounds(v, 0xFFFFFFFFu);
}

TEST_F(ScopeOverlay, PictureFittedToTheHeightByItsLensWithMarginsOnlyForOpaqueEdges)
{
    // At k 1.88 the picture is 2256 wide and overhangs the 1600 area, so no margin is left. At k 1
    // it is 1200 wide and starts at (1600 - 1200) / 2 = 200. In the letterboxed area it starts at
    // 100 + (2400 - 800) / 2 = 900. The extra 1 is the fill's overlap into the picture.
    const struct {
        const char* name;
        tln::ui::Rect area;
        bool edge;
        float lens;
        float width, height;  // of the picture
        float left_margin;    // right edge of the left black fill; 0 none
    } cases[] = {
        {"a 50 % lens gives k 1.88", {0, 0, 1600, 900}, true, 0.5f, 1.88f * 1200, 1.88f * 900, 0},
        {"no opening: as high as the area", {0, 0, 1600, 900}, true, 1, 1200, 900, 200 + 1},
        {"transparent edges: no margins", {0, 0, 1600, 900}, false, 1, 1200, 900, 0},
        {"a wide letterboxed area", {100, 50, 2400, 600}, true, 0.94f, 800, 600, 100 + 800 + 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The window is the area plus the same border on both sides, for example 100 + 2400 + 100
        // = 2600 wide, so the area sits in its middle.
        tln::ui::set_area(k.area, k.area.x * 2 + k.area.width, k.area.y * 2 + k.area.height);
        art("lens.tga", k.edge, false, k.lens);
        const std::vector<ImDrawVert> v = draw("lens.tga");
        const float cx = k.area.x + k.area.width / 2, cy = k.area.y + k.area.height / 2;
        const ImVec4 p = picture_bounds(v);
        EXPECT_NEAR(p.z - p.x, k.width, 0.05f);
        EXPECT_NEAR(p.w - p.y, k.height, 0.05f);
        EXPECT_NEAR((p.x + p.z) / 2, cx, 0.01f);
        EXPECT_NEAR((p.y + p.w) / 2, cy, 0.01f);
        // Margins are fully opaque black while the hairlines have alpha 235, so searching by
        // colour tells the two apart.
        const ImVec4 b = modetest::colour_bounds(v, 0xFF000000u);
        if (k.left_margin == 0) {
            EXPECT_FALSE(modetest::has_colour(v, 0xFF000000u));
        } else {
            // Both sides, over the area's full height, one pixel into the picture.
            EXPECT_FLOAT_EQ(b.x, k.area.x);
            EXPECT_FLOAT_EQ(b.z, k.area.x + k.area.width);
            EXPECT_FLOAT_EQ(b.y, k.area.y);
            EXPECT_FLOAT_EQ(b.w, k.area.y + k.area.height);
            int left_edge = 0;
            for (const ImDrawVert& vertex : v)
                if (vertex.col == 0xFF000000u && std::fabs(vertex.pos.x - k.left_margin) < 0.01f) ++left_edge;
            // The left fill is a rectangle whose right side has two corners, top and bottom; both
            // must lie on the expected edge.
            EXPECT_EQ(left_edge, 2);
        }
        // Hairlines through the centre over the area alone, 235 black.
        const ImVec4 h = modetest::colour_bounds(v, 0xEB000000u);
        EXPECT_FLOAT_EQ(h.x, k.area.x);
        EXPECT_FLOAT_EQ(h.z, k.area.x + k.area.width);
        EXPECT_FLOAT_EQ(h.y, k.area.y);
        EXPECT_FLOAT_EQ(h.w, k.area.y + k.area.height);
        EXPECT_NEAR(h.x + h.z, 2 * cx, 0.01f);
    }
}

TEST_F(ScopeOverlay, DrawnClippedToTheArea)
{
    // Clip rectangles hold corners rather than sizes, so this area is expected as 100, 50, 1300,
    // 650.
    tln::ui::set_area({100, 50, 1200, 600}, 1400, 700);
    art("lens.tga", true, false, 0.5f);
    frame.drawn([&] {
        w->draw_scope_art("lens.tga");
        // The draw list belongs to the running frame, so it is inspected inside the callback,
        // straight after the overlay has drawn.
        const ImDrawList* list = ImGui::GetBackgroundDrawList();
        ASSERT_GE(list->CmdBuffer.Size, 1);
        // The command holding the picture is clipped to the area.
        bool clipped = false;
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            if (cmd.ElemCount > 0)
                clipped = clipped || (cmd.ClipRect.x == 100 && cmd.ClipRect.y == 50 && cmd.ClipRect.z == 1300 &&
                                      cmd.ClipRect.w == 650);
        EXPECT_TRUE(clipped);
    });
}

TEST_F(ScopeOverlay, HairlinesThickenWithTheAreaHeight)
{
    // Thickness is the area's height over 768, but at least one pixel: 1536 gives 2, and 600 would
    // give 0.78 and is raised to 1.
    const struct {
        float height, thickness;
    } cases[] = {{900, 900.0f / 768}, {1536, 2}, {600, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.height);
        tln::ui::set_area({0, 0, 1600, k.height}, 1600, k.height);
        art("lens.tga", false, false, 1);
        const std::vector<ImDrawVert> v = draw("lens.tga");
        // The vertical hairline is the narrowest 235-black shape around x = 800.
        float left = 1e9f, right = -1e9f;
        // Vertices at y 0 belong to the top end of the vertical hairline; the horizontal one lies
        // at half height. The art has no opaque edge, so no margin corners get in the way.
        for (const ImDrawVert& vertex : v)
            if (vertex.col == 0xEB000000u && vertex.pos.y == 0) left = std::min(left, vertex.pos.x), right = std::max(right, vertex.pos.x);
        EXPECT_NEAR(right - left, k.thickness, 1e-3f);
        EXPECT_NEAR(left + right, 1600, 1e-3f);
    }
}

TEST_F(ScopeOverlay, DotSightIsTheCentredPictureAlone)
{
    // The edge flag is set as well, to show that the dot flag wins: four vertices are a single
    // quad, with no margins and no hairlines.
    art("dot_red.tga", true, true, 1);
    const std::vector<ImDrawVert> v = draw("dot_red.tga");
    ASSERT_EQ(v.size(), 4u);
    const ImVec4 p = picture_bounds(v);
    EXPECT_NEAR(p.z - p.x, 0.14f * 900, 1e-3f);
    EXPECT_NEAR(p.w - p.y, 0.14f * 900, 1e-3f);
    EXPECT_NEAR(p.x + p.z, 1600, 1e-3f);
    EXPECT_NEAR(p.y + p.w, 900, 1e-3f);

    // A dot sight whose picture could not be read draws the round fallback.
    art("dot_gone.tga", false, false, 1, false);
    EXPECT_TRUE(modetest::has_colour(draw("dot_gone.tga"), 0xEB000000u));
}

TEST_F(ScopeOverlay, AnUnreadablePictureWarnsOnceAndDrawsTheRoundFallbackEveryFrame)
{
    // Several frames are needed to show that the fallback is redrawn each time while the warning
    // isn't repeated.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<ImDrawVert> v = draw("scope_missing.tga");
        // Black left of 800 - 0.46 x 900 and right of 800 + 0.46 x 900, and
        // the ring's outer edge 0.96 x 900 from the centre, clipped.
        float inner_left = -1, inner_right = 1e9f;
        // The side fills reach the area's top, so their corners have y 0. The rightmost one left
        // of the centre is the inner edge, 800 - 414 = 386; its counterpart on the right is 1214.
        for (const ImDrawVert& vertex : v)
            if (vertex.col == 0xFF000000u && vertex.pos.y == 0 && vertex.pos.x < 800) inner_left = std::max(inner_left, vertex.pos.x);
        for (const ImDrawVert& vertex : v)
            if (vertex.col == 0xFF000000u && vertex.pos.y == 0 && vertex.pos.x > 800) inner_right = std::min(inner_right, vertex.pos.x);
        EXPECT_NEAR(inner_left, 800 - 0.46f * 900, 0.01f);
        EXPECT_NEAR(inner_right, 800 + 0.46f * 900, 0.01f);
        float ring_inner = 1e9f, ring_outer = 0;
        // Leaving out y 0 and y 900 drops the side fills' corners and keeps the ring's. Clipping
        // happens at rendering, so vertices still appear 864 from the centre although the area
        // reaches just 450 above and below it.
        for (const ImDrawVert& vertex : v)
            if (vertex.col == 0xFF000000u && vertex.pos.y != 0 && vertex.pos.y != 900) {
                const float r = std::hypot(vertex.pos.x - 800, vertex.pos.y - 450);
                if (r > 300) ring_inner = std::min(ring_inner, r), ring_outer = std::max(ring_outer, r);
            }
        EXPECT_NEAR(ring_inner, 0.46f * 900, 2);
        EXPECT_NEAR(ring_outer, 0.96f * 900, 2);
        EXPECT_TRUE(modetest::has_colour(v, 0xEB000000u));
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Scope art scope/scope_missing.tga: not readable");
    // The failed entry stays in the map with no texture. That record is what stops later frames
    // from reading the file and warning again.
    ASSERT_EQ(w->scope_art.count("scope_missing.tga"), 1u);
    const ScopeArt& kept = w->scope_art["scope_missing.tga"];
    EXPECT_FALSE(kept.texture.id);
    EXPECT_EQ(kept.lens_width, 1);

    // A picture the image cache cannot take is no art either: the fixture's
    // sniper scope reads and decodes, but the device here makes no textures.
    draw("scope_sniper.tga");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1], "Scope art scope/scope_sniper.tga: not readable");
}

TEST_F(ScopeOverlay, TheHeldWeaponNamesItsPicture)
{
    const tln::WeaponInfo* aug = tln::weapon_by_code("aug");
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    // Both lookups must succeed before the next line dereferences the rifle.
    ASSERT_TRUE(aug && rifle);
    ASSERT_TRUE(rifle->image.empty());
    const struct {
        // The weapon's own image name is used when it has one; an empty name falls back to
        // scope2.bmp. A slot without a weapon draws nothing and looks nothing up.
        const char* name;
        uint16_t weapon;
        float fov;
        const char* picture; // null: nothing drawn
    } cases[] = {
        {"scoped rifle", aug->id, 90, "scope1.tga"},
        {"a row without a scope picture", rifle->id, 90, "scope2.bmp"},
        {"NaN field of view changes nothing", aug->id, std::numeric_limits<float>::quiet_NaN(), "scope1.tga"},
        {"empty slot", tln::no_weapon, 90, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Emptied for each case, so the keys found afterwards are the pictures requested in this
        // one frame.
        w->scope_art.clear();
        // The slot indexes the loadout, so both must use the same number for the weapon to count
        // as held.
        w->slot = 2;
        w->loadout[2] = k.weapon;
        w->camera.fov = k.fov;
        const std::vector<ImDrawVert> v = frame.drawn([&] { w->draw_scope(); });
        if (!k.picture) {
            EXPECT_TRUE(v.empty());
            EXPECT_TRUE(w->scope_art.empty());
        } else {
            EXPECT_EQ(w->scope_art.count(k.picture), 1u);
            EXPECT_EQ(w->scope_art.size(), 1u);
            // No texture can be made here, so the round fallback is drawn. Its hairlines prove
            // that something was drawn, while the map key proves which picture was asked for.
            EXPECT_TRUE(modetest::has_colour(v, 0xEB000000u));
        }
    }
}

} // namespace
