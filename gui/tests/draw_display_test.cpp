// The drawing layer on the device: a private Xvfb, the OpenGL ES device
// (Mesa's software renderer) and the GUI host; shapes drawn into the
// background list, rendered and read back pixel by pixel. The frame with
// one of everything is saved as "gui_draw_frame.png" in the build folder,
// the sheets of built-in icons as "gui_icon_sheet_1.png" and "_2.png", the
// emblem symbols in the three colour modes as "gui_icon_modes.png", the
// animated glyphs through their states as "gui_glyph_states.png" and icons
// typed in the interface font as "gui_icon_font.png".
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "gui/draw/fill.h"
#include "gui/draw/gradient.h"
#include "gui/draw/icons/font.h"
#include "gui/draw/icons/icons.h"
#include "gui/draw/icons/registry.h"
#include "gui/draw/layers.h"
#include "gui/draw/shadow.h"
#include "gui/draw/shapes.h"
#include "gui/draw/stroke.h"
#include "gui/draw/workers.h"
#include "gui/motion.h"
#include "gui/tests/effects_quality.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The clear colour (0.2, 0.4, 0.2) as the device writes it.
const Rgb background{51, 102, 51};

class DrawOnDisplay : public engtest::GuiOnDisplay {
protected:
    DrawOnDisplay() : GuiOnDisplay(800, 600) {}

    void SetUp() override
    {
        open_window(U"Drawing", 640, 480);
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        TlnGui::SetMotionDeltaTimeOverride(0.25f);
        for (int i = 0; i < 3; ++i) frame([](ImDrawList*) {}); // the font atlas goes up on the first frames
    }
    void TearDown() override
    {
        drawtest::restore_effects_quality();
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        GuiOnDisplay::TearDown();
    }

    void frame(const std::function<void(ImDrawList*)>& draw, eng::Image* picture = nullptr)
    {
        const float clear[4] = {0.2f, 0.4f, 0.2f, 1.0f};
        frame_over(clear, [&] { draw(ImGui::GetBackgroundDrawList()); }, picture);
    }

    static Rgb pixel(const eng::Image& img, int x, int y)
    {
        const uint8_t* p = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    static std::vector<ImVec2> disc(ImVec2 c, float r, int n = 96)
    {
        std::vector<ImVec2> p;
        for (int i = 0; i < n; ++i) {
            float a = float(i) * 6.2831853f / float(n);
            p.push_back(ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a)));
        }
        return p;
    }
};

TEST_F(DrawOnDisplay, ARingFilledEvenOddLeavesItsCentreAndNonZeroFillsIt)
{
    const ImU32 fill = IM_COL32(250, 250, 250, 255);
    std::vector<ImVec2> outer_l = disc({160, 240}, 90), inner_l = disc({160, 240}, 40);
    std::vector<ImVec2> outer_r = disc({480, 240}, 90), inner_r = disc({480, 240}, 40);
    eng::Image picture;
    frame(
        [&](ImDrawList* list) {
            const ImVec2* left[2] = {outer_l.data(), inner_l.data()};
            const ImVec2* right[2] = {outer_r.data(), inner_r.data()};
            const int counts[2] = {96, 96};
            TlnGui::FillPolygons(list, left, counts, 2, fill, TlnGui::FillRule::EvenOdd);
            TlnGui::FillPolygons(list, right, counts, 2, fill, TlnGui::FillRule::NonZero);
        },
        &picture);
    ASSERT_FALSE(HasFatalFailure());
    const Rgb lit{250, 250, 250};
    EXPECT_EQ(pixel(picture, 160, 240), background);
    EXPECT_EQ(pixel(picture, 480, 240), lit);
    for (int cx : {160, 480}) {
        EXPECT_EQ(pixel(picture, cx + 65, 240), lit) << cx; // on the ring
        EXPECT_EQ(pixel(picture, cx, 240 - 65), lit) << cx;
        EXPECT_EQ(pixel(picture, cx + 120, 240), background) << cx; // outside it
    }
}

TEST_F(DrawOnDisplay, ARoundedClipLayerLeavesThePixelsOutsideItsCornersUntouched)
{
    eng::Image picture;
    frame(
        [&](ImDrawList* list) {
            TlnGui::PushLayerRoundedRect(ImVec2(100, 100), ImVec2(300, 260), list, 40);
            list->AddRectFilled(ImVec2(80, 80), ImVec2(320, 280), IM_COL32(250, 250, 250, 255));
            TlnGui::PopLayer();
        },
        &picture);
    ASSERT_FALSE(HasFatalFailure());
    const Rgb lit{250, 250, 250};
    // Each corner's square is 40 px; its outer corner lies 56.6 px from the
    // arc's centre, far outside the 40 px radius.
    const int corners[4][2] = {{102, 102}, {297, 102}, {297, 257}, {102, 257}};
    for (const auto& c : corners) EXPECT_EQ(pixel(picture, c[0], c[1]), background) << c[0] << ", " << c[1];
    EXPECT_EQ(pixel(picture, 90, 180), background); // left of the layer
    EXPECT_EQ(pixel(picture, 200, 180), lit);
    EXPECT_EQ(pixel(picture, 200, 102), lit); // inside, near the top edge
    EXPECT_EQ(pixel(picture, 115, 115), lit); // inside the corner's arc
}

TEST_F(DrawOnDisplay, AShimmerBandShowsAboveMinimalQualityOnly)
{
    const ImU32 base = IM_COL32(60, 60, 60, 255), band = IM_COL32(255, 255, 255, 255);
    struct Case {
        int quality;
        bool band;
    };
    for (Case c : {Case{0, true}, Case{2, false}}) {
        SCOPED_TRACE(c.quality);
        drawtest::set_effects_quality(c.quality);
        eng::Image picture;
        frame(
            [&](ImDrawList* list) {
                // Half a period in: the band's middle at the viewport's, x = 320.
                float period = float(TlnGui::GetAnimationTime() * 2.0);
                TlnGui::ShimmerRect(list, ImVec2(0, 300), ImVec2(640, 340), base, band, 6, period);
            },
            &picture);
        ASSERT_FALSE(HasFatalFailure());
        Rgb middle = pixel(picture, 320, 320);
        if (c.band) {
            EXPECT_GT(middle.r, 240);
        } else {
            EXPECT_EQ(middle, (Rgb{60, 60, 60}));
        }
        EXPECT_EQ(pixel(picture, 20, 320), (Rgb{60, 60, 60})); // far left of the band
    }
}

TEST_F(DrawOnDisplay, TheHostRunsPostedCompletionsInsideItsNextFrame)
{
    int ran = 0;
    bool in_frame = false;
    std::thread poster([&] {
        TlnGui::PostCompletion([&] {
            ++ran;
            in_frame = ImGui::GetCurrentContext() && ImGui::GetFrameCount() > 0 &&
                       ImGui::GetCurrentContext()->WithinFrameScope;
        });
    });
    poster.join();
    EXPECT_EQ(ran, 0);
    frame([](ImDrawList*) {});
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(in_frame);
    frame([](ImDrawList*) {});
    EXPECT_EQ(ran, 1);
}

TEST_F(DrawOnDisplay, OneOfEverythingLooksRight)
{
    eng::Image picture;
    frame(
        [&](ImDrawList* list) {
            TlnGui::StrokeStyle s;
            s.Color = IM_COL32(255, 220, 120, 255);
            s.Width = 8;
            s.Cap = TlnGui::LineCap::Round;
            s.Join = TlnGui::LineJoin::Round;
            const ImVec2 zig[] = {{30, 60}, {70, 20}, {110, 60}, {150, 20}};
            TlnGui::StrokePolyline(list, zig, 4, s, false);
            s.Join = TlnGui::LineJoin::Miter;
            s.Cap = TlnGui::LineCap::Square;
            const ImVec2 zag[] = {{180, 60}, {220, 20}, {260, 60}};
            TlnGui::StrokePolyline(list, zag, 3, s, false);
            s.Color = IM_COL32(255, 60, 60, 255);
            s.Color2 = IM_COL32(60, 60, 255, 255);
            s.Cap = TlnGui::LineCap::Butt;
            TlnGui::StrokeLine(list, ImVec2(290, 40), ImVec2(420, 40), s);
            s.Color2 = 0;
            s.Color = IM_COL32(120, 255, 160, 255);
            s.Width = 6;
            s.Cap = TlnGui::LineCap::Round;
            s.TrimEnd = 0.7f;
            TlnGui::StrokeCircle(list, ImVec2(480, 45), s, 0, 28);
            s.TrimEnd = 1;
            TlnGui::StrokeArc(list, ImVec2(570, 45), s, 0, 28, 0.0f, 3.14159f);

            std::vector<ImVec2> outer = disc({80, 160}, 55), inner = disc({80, 160}, 25);
            const ImVec2* ring[2] = {outer.data(), inner.data()};
            const int counts[2] = {96, 96};
            TlnGui::FillPolygons(list, ring, counts, 2, IM_COL32(90, 160, 230, 255), TlnGui::FillRule::EvenOdd);
            const ImVec2 c_shape[] = {{160, 110}, {260, 110}, {260, 135}, {190, 135}, {190, 185}, {260, 185}, {260, 210}, {160, 210}};
            TlnGui::FillPolygon(list, c_shape, 8, IM_COL32(230, 160, 90, 255));

            TlnGui::ShadowStyle shadow;
            shadow.Color = IM_COL32(0, 0, 0, 200);
            shadow.Blur = 14;
            shadow.Offset = ImVec2(4, 6);
            TlnGui::DrawShadowRect(list, ImVec2(300, 110), ImVec2(420, 200), shadow, 12);
            list->AddRectFilled(ImVec2(300, 110), ImVec2(420, 200), IM_COL32(240, 240, 240, 255), 12);
            TlnGui::DrawInnerShadow(list, ImVec2(300, 110), ImVec2(420, 200), IM_COL32(0, 0, 0, 120), ImVec2(0, 1), 12, 10);
            TlnGui::DrawShadowCircle(list, ImVec2(520, 160), shadow, 40);
            list->AddCircleFilled(ImVec2(520, 160), 40, IM_COL32(240, 240, 240, 255));

            TlnGui::Gradient lin;
            lin.Kind = 0;
            lin.P0 = ImVec2(30, 0);
            lin.P1 = ImVec2(230, 0);
            lin.StopCount = 3;
            lin.Stops[0] = {0.0f, IM_COL32(255, 0, 0, 255)};
            lin.Stops[1] = {0.5f, IM_COL32(255, 255, 0, 255)};
            lin.Stops[2] = {1.0f, IM_COL32(0, 0, 255, 255)};
            TlnGui::GradientRect(list, ImVec2(30, 250), ImVec2(230, 300), lin, 14);
            TlnGui::Gradient radial = lin;
            radial.Kind = 1;
            radial.P0 = ImVec2(320, 280);
            radial.Radius = 45;
            TlnGui::GradientCircle(list, ImVec2(320, 280), radial, 45);
            TlnGui::Gradient conic = lin;
            conic.Kind = 2;
            conic.P0 = ImVec2(440, 280);
            conic.StopCount = 4;
            conic.Stops[3] = {1.0f, IM_COL32(255, 0, 0, 255)};
            conic.Stops[2] = {0.66f, IM_COL32(0, 0, 255, 255)};
            conic.Stops[1] = {0.33f, IM_COL32(0, 255, 0, 255)};
            TlnGui::GradientCircle(list, ImVec2(440, 280), conic, 45);

            TlnGui::PushLayerCircle(ImVec2(570, 280), list, 45);
            list->AddRectFilled(ImVec2(520, 230), ImVec2(620, 330), IM_COL32(200, 80, 200, 255));
            list->AddRectFilled(ImVec2(520, 275), ImVec2(620, 285), IM_COL32(255, 255, 255, 255));
            TlnGui::PopLayer();

            TlnGui::ShimmerRect(list, ImVec2(30, 340), ImVec2(610, 370), IM_COL32(70, 70, 80, 255),
                                IM_COL32(200, 200, 220, 255), 8, float(TlnGui::GetAnimationTime() * 2.0));
            TlnGui::BackdropBlurRect(list, ImVec2(30, 390), ImVec2(610, 450), IM_COL32(20, 20, 30, 120), 8, 10, 0);
        },
        &picture);
    ASSERT_FALSE(HasFatalFailure());
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_draw_frame.png";
    std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    // A few pixels a viewer would check: the ring's hole, the C's notch, the
    // clipped circle's corner and the gradient's middle stop.
    EXPECT_EQ(pixel(picture, 80, 160), background);
    EXPECT_EQ(pixel(picture, 230, 160), background);
    EXPECT_EQ(pixel(picture, 528, 238), background);
    Rgb mid = pixel(picture, 130, 275);
    EXPECT_GT(mid.r, 240);
    EXPECT_GT(mid.g, 240);
    EXPECT_LT(mid.b, 20);
}

TEST_F(DrawOnDisplay, TheCheckIconLightsItsStrokeAndLeavesItsCorners)
{
    // Size 96 at (320, 240): the box from (272, 192), 4 px a unit, 8 px wide.
    const ImU32 ink = IM_COL32(250, 250, 250, 255);
    eng::Image picture;
    frame([&](ImDrawList* list) { TlnGui::AddIcon(list, 112, ImVec2(320, 240), ink, 96, 8); }, &picture);
    ASSERT_FALSE(HasFatalFailure());
    const Rgb lit{250, 250, 250};
    auto at = [&](float u, float v) { return pixel(picture, int(272 + 4 * u), int(192 + 4 * v)); };
    EXPECT_EQ(at(3.4f, 12.4f), lit);          // near the start
    EXPECT_EQ(at(5.92f, 15.23f), lit);        // the short leg's middle
    EXPECT_EQ(at(15.04f, 11.62f), lit);       // the long leg's middle
    EXPECT_EQ(at(20.6f, 5.3f), lit);          // near the end
    EXPECT_EQ(at(12.0f, 12.0f), background);  // above the long leg
    EXPECT_EQ(at(8.96f, 21.5f), background);  // below the corner
    EXPECT_EQ(at(1.0f, 1.0f), background);
    EXPECT_EQ(at(23.0f, 23.0f), background);
}

TEST_F(DrawOnDisplay, FilledReadyShowsItsCheckInColourTwoOnTheFilledDisc)
{
    const ImU32 red = IM_COL32(230, 30, 30, 255), blue = IM_COL32(30, 30, 230, 255);
    eng::Image picture;
    frame(
        [&](ImDrawList* list) {
            TlnGui::IconStyle style;
            style.Color = red;
            style.Color2 = blue;
            style.Mode = TlnGui::IconModeFilled;
            TlnGui::DrawIcon(list, 106, ImVec2(320, 240), style, 96);
        },
        &picture);
    ASSERT_FALSE(HasFatalFailure());
    auto at = [&](float u, float v) { return pixel(picture, int(272 + 4 * u), int(192 + 4 * v)); };
    EXPECT_EQ(at(12.0f, 6.0f), (Rgb{230, 30, 30}));   // the disc above the check
    EXPECT_EQ(at(10.4f, 15.2f), (Rgb{30, 30, 230}));  // the check's corner
    EXPECT_EQ(at(1.0f, 1.0f), background);            // outside the circle
}

TEST_F(DrawOnDisplay, TheIconSheetsShowEveryBuiltIcon)
{
    // Two sheets of 128, 16 to a row at 32 px in 40 x 60 cells, each icon
    // with its id underneath.
    for (int sheet = 0; sheet < 2; ++sheet) {
        SCOPED_TRACE(sheet);
        eng::Image picture;
        frame(
            [&](ImDrawList* list) {
                for (int i = 0; i < 128; ++i) {
                    int id = sheet * 128 + i;
                    float x = 20.0f + float(i % 16) * 40.0f, y = 22.0f + float(i / 16) * 60.0f;
                    TlnGui::AddIcon(list, id, ImVec2(x, y), IM_COL32(235, 235, 225, 255), 32, 0);
                    char label[8];
                    std::snprintf(label, sizeof label, "%d", id);
                    list->AddText(ImVec2(x - 10, y + 18), IM_COL32(170, 200, 170, 255), label);
                }
            },
            &picture);
        ASSERT_FALSE(HasFatalFailure());
        std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_icon_sheet_" + std::to_string(sheet + 1) + ".png";
        std::vector<uint8_t> png = eng::encode_png(picture);
        ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
        // Every cell has ink within its box and none at its corners.
        for (int i = 0; i < 128; ++i) {
            int x = 20 + (i % 16) * 40, y = 22 + (i / 16) * 60;
            bool inked = false;
            for (int dy = -16; dy <= 16 && !inked; ++dy)
                for (int dx = -16; dx <= 16 && !inked; ++dx) inked = pixel(picture, x + dx, y + dy).r > 200;
            EXPECT_TRUE(inked) << sheet * 128 + i;
            EXPECT_EQ(pixel(picture, x - 19, y - 19), background) << sheet * 128 + i;
        }
    }
}

TEST_F(DrawOnDisplay, TheEmblemSymbolsFilledAndInDuotoneKeepTheirDetails)
{
    // The thirty emblem symbols at 48 px: outlined, duotone and filled rows
    // (filled with a darker second colour, as emblems draw them). Saved as
    // "gui_icon_modes.png".
    const int symbols[30] = {18, 23, 108, 44, 38, 40, 43, 41, 42, 45, 46, 7, 54, 22, 48,
                             49, 63, 9, 102, 47, 220, 234, 235, 236, 185, 74, 80, 131, 52, 238};
    eng::Image picture;
    frame(
        [&](ImDrawList* list) {
            for (int mode = 0; mode < 3; ++mode)
                for (int i = 0; i < 30; ++i) {
                    TlnGui::IconStyle style;
                    style.Color = IM_COL32(240, 200, 60, 255);
                    style.Color2 = mode == 2 ? IM_COL32(120, 90, 20, 255) : 0;
                    style.Mode = mode;
                    float x = 30.0f + float(i % 10) * 60.0f, y = 30.0f + float(mode * 3 + i / 10) * 52.0f;
                    TlnGui::DrawIcon(list, symbols[i], ImVec2(x, y), style, 44);
                }
        },
        &picture);
    ASSERT_FALSE(HasFatalFailure());
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_icon_modes.png";
    std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    // The trophy's cup (symbol 17, 9 Trophy) is filled in the filled row and
    // hollow in the outlined one.
    int col = 17 % 10, row = 17 / 10;
    int x = 30 + col * 60, y = 30 + row * 52 - 22 + int(7.0f * 44.0f / 24.0f);
    EXPECT_EQ(pixel(picture, x, y), background);
    EXPECT_EQ(pixel(picture, x, y + 6 * 52), (Rgb{240, 200, 60}));
}

TEST_F(DrawOnDisplay, TheAnimatedGlyphsMorphThroughTheirStates)
{
    // Glyphs 0..9 in rows, states 0, 0.25, 0.5, 0.75 and 1 across, at 48 px.
    const float states[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    eng::Image picture;
    frame(
        [&](ImDrawList* list) {
            for (int kind = 0; kind < 10; ++kind)
                for (int s = 0; s < 5; ++s) {
                    TlnGui::IconStyle style;
                    style.Color = IM_COL32(235, 235, 225, 255);
                    TlnGui::DrawAnimatedGlyph(list, kind, ImVec2(40.0f + float(s) * 60.0f + float(kind / 5) * 320.0f,
                                                                 40.0f + float(kind % 5) * 60.0f),
                                              style, states[s], 48.0f);
                }
        },
        &picture);
    ASSERT_FALSE(HasFatalFailure());
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_glyph_states.png";
    std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    // Every cell is inked but the check turning into a cross at half way.
    for (int kind = 0; kind < 10; ++kind)
        for (int s = 0; s < 5; ++s) {
            const int x = 40 + s * 60 + (kind / 5) * 320, y = 40 + (kind % 5) * 60;
            bool inked = false;
            for (int dy = -24; dy <= 24 && !inked; ++dy)
                for (int dx = -24; dx <= 24 && !inked; ++dx) inked = pixel(picture, x + dx, y + dy).r > 200;
            EXPECT_EQ(inked, !(kind == 6 && s == 2)) << kind << " at " << states[s];
        }
}

TEST_F(DrawOnDisplay, IconsTypedInTheInterfaceFontReachTheScreen)
{
    // Merged into the atlas's last font at its own size; the glyphs are
    // baked during the frame and go up with the atlas's texture updates.
    ImFont* font = ImGui::GetIO().Fonts->Fonts.back();
    ASSERT_EQ(TlnGui::AddIconFont(nullptr, true, 0, 0.0f), font);
    const std::string check = TlnGui::IconGlyphUtf8(112);
    const std::string line = std::string("Saved ") + TlnGui::IconGlyphUtf8(112) + " " + TlnGui::IconGlyphUtf8(10) +
                             " " + TlnGui::IconGlyphUtf8(108) + " Ready";
    const ImU32 ink = IM_COL32(250, 250, 250, 255);
    eng::Image picture;
    for (int i = 0; i < 3; ++i) // the texture grows and uploads before the last one is read
        frame(
            [&](ImDrawList* list) {
                list->AddText(font, 48.0f, ImVec2(100, 100), ink, check.c_str());
                list->AddText(font, 32.0f, ImVec2(100, 200), ink, line.c_str());
            },
            &picture);
    ASSERT_FALSE(HasFatalFailure());
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_icon_font.png";
    std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    // At 48 px the check's grid spans (100, 100) to (148, 148), 2 px a unit.
    auto at = [&](float u, float v) { return pixel(picture, int(100 + 2 * u), int(100 + 2 * v)); };
    EXPECT_GT(at(5.92f, 15.23f).r, 200); // the short leg's middle
    EXPECT_GT(at(15.04f, 11.62f).r, 200); // the long leg's middle
    EXPECT_EQ(at(12.0f, 12.0f), background);
    EXPECT_EQ(at(8.96f, 21.5f), background);
    EXPECT_EQ(at(1.0f, 1.0f), background);
}

} // namespace
