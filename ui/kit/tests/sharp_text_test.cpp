// The sharp interface's text on a real GUI frame with the system's fonts:
// spacing, the outline, labels with their shrink and icons, and the shadowed
// icon, each compared with what the GUI library itself draws for the same
// glyphs at the places the rules give.
#include "ui/kit/sharp_text.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "gui/draw/icons/icons.h"
#include "ui/kit/tests/frame_rig.h"
#include "ui/kit/text.h"

namespace {

using uitest::Vertex;

// Tests the text layer from the bottom up: widths and outline first, then single and fitted lines,
// then whole labels and icons. The helpers here measure and draw with the GUI library's own font
// calls, which fixes what the spaced text must look like. Later tests use that spaced text, now
// checked, to state where a line or a label has to put it. Sizes are measured from the font at run
// time and not written down, so the expected places follow the system's font.
float advance(std::string_view ch, float size)
{
    return tln::ui::font_sharp()
        ->CalcTextSizeA(size, FLT_MAX, 0.0f, ch.data(), ch.data() + ch.size())
        .x;
}

// Unlike the sprite tests' fixture, this one does not set the sharp flag: the text functions are
// called directly.
class SharpText : public uitest::KitFrames {
protected:
    // What the rules draw for one spaced line: every character five times in
    // the outline colour round its pen position, then once in the colour.
    static std::vector<Vertex> expected_line(std::string_view text, uint32_t colour, float size,
                                             float x, float y, int g, uint32_t outline)
    {
        std::vector<std::string_view> chars;
        // Splits the text the way the kit does, one character per step, including broken
        // sequences. The loop ends only because each length is at least 1.
        for (size_t i = 0; i < text.size();) {
            size_t n = tln::ui::utf8_char_length(text, i);
            chars.push_back(text.substr(i, n));
            i += n;
        }
        ImFont* font = tln::ui::font_sharp();
        return added([&] {
            const float fx = std::floor(x), fy = std::floor(y), d = float(g);
            // All outlines are drawn before the first character. In a single pass the outline of
            // the second character would cover the right edge of the first.
            for (int pass = 0; pass < 2; ++pass) {
                float px = fx;
                for (std::string_view ch : chars) {
                    const char* b = ch.data();
                    const char* e = b + ch.size();
                    if (pass == 0) {
                        // Left, right, up, down, and one more to the lower right, which makes the
                        // outline heavier on that side.
                        for (ImVec2 at : {ImVec2(px - d, fy), ImVec2(px + d, fy), ImVec2(px, fy - d),
                                          ImVec2(px, fy + d), ImVec2(px + d, fy + d)})
                            list()->AddText(font, size, at, outline, b, e);
                    } else {
                        list()->AddText(font, size, ImVec2(px, fy), colour, b, e);
                    }
                    // Only the start of the line is floored. The pen keeps its fractions, so
                    // rounding does not add up along a long line.
                    px += advance(ch, size) + 0.042f * size;
                }
            }
        });
    }
};

// [SECTION] Spacing and outline

TEST_F(SharpText, WidthIsTheAdvancesPlusTheSpacingBetweenCharacters)
{
    struct Case {
        const char* text;
        float size;
        std::vector<const char*> chars;
    };
    // A broken byte counts as one character, so it has an advance and a gap like the others. The
    // euro and stray-byte texts are split into two literals because a following 5 or b would be
    // read as part of the hex escape.
    const Case cases[] = {
        {"AB", 20, {"A", "B"}},
        {"A", 20, {"A"}},
        {"CV League", 12, {"C", "V", " ", "L", "e", "a", "g", "u", "e"}},
        {"PC Caf\xC3\xA9", 15, {"P", "C", " ", "C", "a", "f", "\xC3\xA9"}},
        {"\xE2\x82\xAC" "5", 18, {"\xE2\x82\xAC", "5"}},
        {"Caf\xC3", 16, {"C", "a", "f", "\xC3"}},        // a cut sequence at the end
        {"a\x80" "b", 16, {"a", "\x80", "b"}},            // a stray continuation byte
    };
    begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float sum = 0;
        for (const char* ch : c.chars) sum += advance(ch, c.size);
        tln::ui::SpacedWidth got = tln::ui::spaced_width(nullptr, c.text, c.size);
        // Spacing lies between characters, not after the last: nine characters have eight gaps,
        // and a single one has none.
        EXPECT_EQ(got.gaps, int(c.chars.size()) - 1);
        EXPECT_NEAR(got.width, sum + 0.042f * c.size * float(c.chars.size() - 1), 1e-3f);
    }
    const float ab = tln::ui::spaced_width(nullptr, "AB", 20).width;
    // Taking both advances away leaves the one gap, 0.042 * 20 = 0.84.
    EXPECT_NEAR(ab - advance("A", 20) - advance("B", 20), 0.84f, 1e-4f);
    // No text, no size, no number.
    for (float size : {20.0f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        // Size 20 is paired with the empty text, and the other sizes with "AB". Each round thus
        // has exactly one reason to measure nothing.
        tln::ui::SpacedWidth none = tln::ui::spaced_width(nullptr, size == 20 ? "" : "AB", size);
        EXPECT_EQ(none.width, 0.0f);
        EXPECT_EQ(none.gaps, 0);
    }
    end();
}

TEST_F(SharpText, OutlineDistanceAndAlphaFollowTheSizeAndTheTextsAlpha)
{
    struct Distance {
        float size;
        int g;
    };
    // The distances fit size / 13 rounded to the nearest whole number, but at least 1. 45.4 / 13 =
    // 3.49 gives 3 and 45.5 / 13 = 3.5 gives 4, while 5 / 13 would round to 0 and is raised to 1.
    for (Distance d : {Distance{12, 1}, Distance{20, 2}, Distance{32, 2}, Distance{33, 3},
                       Distance{5, 1}, Distance{45.4f, 3}, Distance{45.5f, 4}})
        EXPECT_EQ(tln::ui::spaced_outline_distance(d.size), d.g) << d.size;
    struct Alpha {
        uint32_t colour, outline;
    };
    // The outline is black with 150/255 of the text's alpha, cut to a whole number: 128 * 150 /
    // 255 = 75.3 gives 75. For alpha 1 the result is 0.59, which becomes 0, so nearly clear text
    // has no outline.
    for (Alpha a : {Alpha{0x80FFFFFF, 75u << 24}, Alpha{0xFF5EF6D9, 150u << 24},
                    Alpha{0x01FFFFFF, 0}, Alpha{0x00FFFFFF, 0}})
        EXPECT_EQ(tln::ui::spaced_outline_colour(a.colour), a.outline) << std::hex << a.colour;
}

TEST_F(SharpText, EachCharacterIsOutlinedFiveTimesThenDrawnAtItsFlooredPenPosition)
{
    struct Case {
        const char* text;
        uint32_t colour;
        float size, x, y;
    };
    // The start points have fractions on one or both axes, such as 100.7 and 50.2, to show that
    // they are floored to 100 and 50 and not rounded. The sizes 12, 20 and 33 cover the outline
    // distances 1, 2 and 3.
    const Case cases[] = {
        {"HI", 0x80FFFFFF, 20, 100.7f, 50.2f},
        {"PC Caf\xC3\xA9", 0xFF5EF6D9, 33, 300.0f, 120.9f},
        {"CV League", 0xFFC6CACA, 12, 40.5f, 200.5f},
        {"Caf\xC3", 0xFFFFFFFF, 16, 600.0f, 300.0f},
    };
    begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Vertex> drawn = added([&] {
            tln::ui::draw_spaced_text(list(), nullptr, c.text, c.colour, c.size, c.x, c.y);
        });
        std::vector<Vertex> expected =
            expected_line(c.text, c.colour, c.size, c.x, c.y, tln::ui::spaced_outline_distance(c.size),
                          tln::ui::spaced_outline_colour(c.colour));
        // Two empty lists would be equal too, so the text must have drawn something before the
        // comparison means anything.
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn, expected);
        // Outline first: the first vertex is the outline's colour.
        EXPECT_EQ(drawn.front().colour >> 24, tln::ui::spaced_outline_colour(c.colour) >> 24);
        EXPECT_EQ(drawn.back().colour, c.colour);
    }
    end();
}

TEST_F(SharpText, ALineSitsOnItsCentreAndTwoFittedLinesShrinkToSixtyPercent)
{
    begin();
    const float size = 20;
    // The line: its left end at the point, capitals centred on it.
    float width = 0;
    std::vector<Vertex> line =
        added([&] { width = tln::ui::draw_spaced_line(list(), "Ready", ImVec2(200, 100), ~0u, size); });
    // The returned width is the unfloored measure, so a caller can place something after the line
    // without measuring again.
    EXPECT_EQ(width, tln::ui::spaced_width(nullptr, "Ready", size).width);
    EXPECT_EQ(line, added([&] {
                  tln::ui::draw_spaced_text(list(), nullptr, "Ready", ~0u, size, 200,
                                            100 - 0.547f * size);
              }));

    struct Case {
        const char* text;
        float max_width;
        float factor; // of the size, 0 for "the ratio itself"
    };
    // "Customized" is the wider of the two lines, so it alone decides how far both shrink.
    const float wide = tln::ui::spaced_width(nullptr, "Customized", size).width;
    const Case cases[] = {
        {"Customized\nEnter", 0, 1},            // no limit
        {"Customized\nEnter", wide + 10, 1},    // fits
        {"Customized\nEnter", wide * 0.8f, 0},  // shrinks by the ratio
        {"Customized\nEnter", wide * 0.3f, 0.6f}, // not below 60 %
        {"Customized", wide * 0.3f, 0.6f},       // one line
    };
    const ImVec2 centre(800, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_width);
        std::vector<Vertex> fitted = added([&] {
            tln::ui::draw_spaced_fit(list(), c.text, centre, ~0u, size, c.max_width);
        });
        // A factor of 0 in the table means that the limit itself sets the size: a limit of 0.8 *
        // wide gives 20 * 0.8 = 16. At 0.3 * wide the floor of 0.6 holds the size at 12, and the
        // text runs past its limit.
        const float used = size * (c.factor > 0 ? c.factor : c.max_width / wide);
        std::string_view text = c.text;
        size_t feed = text.find('\n');
        std::vector<Vertex> expected = added([&] {
            if (feed == std::string_view::npos) {
                float w = tln::ui::spaced_width(nullptr, text, used).width;
                tln::ui::draw_spaced_text(list(), nullptr, text, ~0u, used, centre.x - w / 2,
                                          centre.y - 0.547f * used);
                return;
            }
            std::string_view one = text.substr(0, feed), two = text.substr(feed + 1);
            float w1 = tln::ui::spaced_width(nullptr, one, used).width;
            float w2 = tln::ui::spaced_width(nullptr, two, used).width;
            // The lines are 0.8 of the size apart, so the first moves up by half of that to keep
            // the pair centred. At size 20 the tops are 400 - 10.94 - 8 = 381.06 and 16 lower,
            // 397.06.
            float top = centre.y - 0.547f * used - 0.4f * used;
            tln::ui::draw_spaced_text(list(), nullptr, one, ~0u, used, centre.x - w1 / 2, top);
            tln::ui::draw_spaced_text(list(), nullptr, two, ~0u, used, centre.x - w2 / 2,
                                      top + 0.8f * used);
        });
        ASSERT_EQ(fitted.size(), expected.size());
        // Compared with a tolerance, as the used size is computed here by another route and may
        // differ in the last bits.
        for (size_t i = 0; i < fitted.size(); ++i) {
            ASSERT_NEAR(fitted[i].x, expected[i].x, 1e-3f) << i;
            ASSERT_NEAR(fitted[i].y, expected[i].y, 1e-3f) << i;
        }
    }
    end();
}

// [SECTION] Labels

TEST_F(SharpText, TwoLineLabelIsSizedShrunkAndNeverBelowSixtyTwoPercent)
{
    const float base = 11, s = 1;
    // Two-line labels are 5 % smaller than one-line labels of the same base: 11 * 1.33 = 14.63,
    // times 0.95 is 13.9.
    const float size = base * s * 1.33f * 0.95f;
    EXPECT_NEAR(size, 13.9f, 0.01f);
    begin();
    const float T = std::fmax(tln::ui::spaced_width(nullptr, "Quick", size).width,
                              tln::ui::spaced_width(nullptr, "Join", size).width);
    struct Case {
        float width;
        float factor; // 0: room / T
    };
    // The room is the width less 5 pixels at scale 1. A width of 20 leaves 15, which would need
    // less than 62 % of the size, so the floor applies. A width of 4 leaves -1, and the floor must
    // keep that from turning into a negative size.
    const Case cases[] = {
        {300, 1},               // room to spare
        {T + 5 + 0.3f * T, 1},  // exactly enough and more
        {0.8f * T + 5, 0},      // shrinks to the room
        {30, 0},                // a 30-pixel button: just above the floor
        {20, 0.62f},            // the floor
        {4, 0.62f},             // no room at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const ImVec2 p0(100, 100), p1(100 + c.width, 140);
        std::vector<Vertex> label = added([&] {
            tln::ui::draw_sharp_label(list(), p0, p1, "Quick\nJoin", -1, s, base, 0xFFC6CACA);
        });
        const float room = c.width - 5 * s;
        const float used = size * (c.factor > 0 ? c.factor : room / T);
        // This and the next check guard the 30-pixel case, whose room is 25. It tests shrinking
        // only while the font's T lies between 25 and 25 / 0.62, about 40; with a font outside
        // that range these checks fail.
        EXPECT_GE(used, 0.62f * size - 1e-4f);
        if (c.factor == 0) {
            EXPECT_LT(used, size);
        }
        const float w1 = tln::ui::spaced_width(nullptr, "Quick", used).width;
        const float w2 = tln::ui::spaced_width(nullptr, "Join", used).width;
        const float t = std::fmax(w1, w2);
        // The block is as wide as its wider line and is centred in the button. When the text at
        // its floor is wider than the button, this offset is negative and the text sticks out
        // equally on both sides.
        const float left = p0.x + (c.width - t) / 2;
        const float y1 = 120 - 0.547f * used - 0.4f * used;
        std::vector<Vertex> expected = added([&] {
            tln::ui::draw_spaced_text(list(), nullptr, "Quick", 0xFFC6CACA, used,
                                      left + (t - w1) / 2, y1);
            tln::ui::draw_spaced_text(list(), nullptr, "Join", 0xFFC6CACA, used,
                                      left + (t - w2) / 2, y1 + 0.8f * used);
        });
        ASSERT_EQ(label.size(), expected.size());
        for (size_t i = 0; i < label.size(); ++i) {
            ASSERT_NEAR(label[i].x, expected[i].x, 5e-3f) << i;
            ASSERT_NEAR(label[i].y, expected[i].y, 5e-3f) << i;
        }
    }
    end();
}

TEST_F(SharpText, OneLineLabelAtScaleTwoIsCentredInTheRect)
{
    begin();
    const float s = 2, base = 10.5f;
    // One line gets no 5 % reduction: 10.5 * 2 * 1.33 = 27.93.
    const float size = base * s * 1.33f;
    const ImVec2 p0(200, 300), p1(600, 380);
    std::vector<Vertex> label = added(
        [&] { tln::ui::draw_sharp_label(list(), p0, p1, "Refresh", -1, s, base, 0xFF5EF6D9); });
    const float w = tln::ui::spaced_width(nullptr, "Refresh", size).width;
    std::vector<Vertex> expected = added([&] {
        // 400 and 340 are the middle of the rect, (200 + 600) / 2 and (300 + 380) / 2.
        tln::ui::draw_spaced_text(list(), nullptr, "Refresh", 0xFF5EF6D9, size, 400 - w / 2,
                                  340 - 0.547f * size);
    });
    EXPECT_EQ(label, expected);
    end();
}

TEST_F(SharpText, ALabelsIconIsAtMostTwentyTwoPixelsAndFiftyFourPercentOfTheHeight)
{
    struct Case {
        float height, scale;
        float icon; // pixels
    };
    // The icon is the smaller of 22 * scale and 0.54 * height. At height 60 the share would be
    // 32.4, so 22 wins; at height 80 and scale 2 the limit is 44 and the share of 43.2 wins.
    const Case cases[] = {{40, 1, 21.6f}, {60, 1, 22}, {80, 2, 43.2f}, {20, 1.5f, 10.8f}};
    begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const ImVec2 p0(100, 500), p1(400, 500 + c.height);
        const float s = c.scale;
        std::vector<Vertex> label = added(
            [&] { tln::ui::draw_sharp_label(list(), p0, p1, "Start", 144, s, 10.5f, 0xFFF0F4F4); });
        const float size = 10.5f * s * 1.33f;
        const float T = tln::ui::spaced_width(nullptr, "Start", size).width;
        const float gap = 3 * s;
        // Icon, gap and text are centred together as one block, so the text alone sits to the
        // right of the middle.
        const float left = p0.x + (300 - (gap + c.icon + T)) / 2;
        const float mid = p0.y + c.height / 2;
        std::vector<Vertex> expected = added([&] {
            // The icon is placed by its centre and the text by its left end, hence the half icon
            // size here and the whole one below. The icon also has to come first, since the lists
            // are compared in order.
            tln::ui::draw_shadowed_icon(list(), 144, ImVec2(left + c.icon / 2, mid), 0xFFF0F4F4,
                                        c.icon);
            tln::ui::draw_spaced_text(list(), nullptr, "Start", 0xFFF0F4F4, size,
                                      left + c.icon + gap, mid - 0.547f * size);
        });
        ASSERT_GT(expected.size(), 0u);
        ASSERT_EQ(label.size(), expected.size());
        for (size_t i = 0; i < label.size(); ++i) {
            ASSERT_NEAR(label[i].x, expected[i].x, 1e-3f) << i;
            ASSERT_NEAR(label[i].y, expected[i].y, 1e-3f) << i;
            ASSERT_EQ(label[i].colour, expected[i].colour) << i;
        }
    }
    end();
}

TEST_F(SharpText, ShadowedIconIsABlackCopyMovedRightAndDownUnderTheIcon)
{
    struct Case {
        uint32_t colour;
        float size;
        float offset, width;
        uint32_t shadow;
    };
    // The stroke is size / 9.5 wide but at least 1.2, which the 10-pixel icon needs because 10 /
    // 9.5 is only 1.05. The shadow's alpha follows the rule of the text outline: 150 for an opaque
    // colour, 75 for 0x80.
    const Case cases[] = {
        {0xFFF0F4F4, 21.6f, 2, 21.6f / 9.5f, 150u << 24},
        {0x80F0F4F4, 10, 1, 1.2f, 75u << 24},
        {0xFF5EF6D9, 42, 3, 42 / 9.5f, 150u << 24},
    };
    begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const ImVec2 at(700, 200);
        std::vector<Vertex> drawn =
            added([&] { tln::ui::draw_shadowed_icon(list(), 112, at, c.colour, c.size); });
        TlnGui::IconStyle style;
        style.StrokeWidth = c.width;
        style.Color = c.shadow;
        std::vector<Vertex> expected = added([&] {
            // The shadow shares shape, size and stroke with the icon and differs in colour and
            // place alone. It is drawn first so that the icon covers it.
            TlnGui::DrawIcon(list(), 112, ImVec2(at.x + c.offset, at.y + c.offset), style, c.size);
            style.Color = c.colour;
            TlnGui::DrawIcon(list(), 112, at, style, c.size);
        });
        // Makes sure that icon 112 really has a shape; otherwise two empty lists would pass as
        // equal.
        ASSERT_GT(expected.size(), 0u);
        EXPECT_EQ(drawn, expected);
    }
    // Clear, or nothing to draw at: nothing at all.
    EXPECT_TRUE(added([&] {
                    tln::ui::draw_shadowed_icon(list(), 112, ImVec2(10, 10), 0x00FFFFFF, 20);
                    tln::ui::draw_shadowed_icon(list(), 112, ImVec2(10, 10), ~0u, 0);
                    tln::ui::draw_shadowed_icon(list(), 112, ImVec2(10, 10), ~0u,
                                                std::numeric_limits<float>::quiet_NaN());
                    tln::ui::draw_shadowed_icon(nullptr, 112, ImVec2(10, 10), ~0u, 20);
                }).empty());
    end();
}

// [SECTION] Bad input

TEST_F(SharpText, HugeAndBrokenLabelsDrawOnlyTheirVisiblePartAndStayFinite)
{
    begin();
    std::string huge;
    // Makes about 200 lines of 32 characters, half of them two bytes long, and begins with a line
    // feed, so the first line is empty.
    for (int i = 0; huge.size() < 10240; ++i) huge += i % 17 ? "W\xC3\xA9" : "\n";
    // Holds bytes that can start no sequence, a sequence broken by a bracket, others cut short by
    // a line feed and by a space, and one cut off by the end of the text.
    std::string broken = "\xff\xfe\xc3(\xe2\x82\n\xf0\x9f\x98 end\xc3";
    const ImVec2 p0(100, 700), p1(300, 740);
    std::vector<Vertex> big = added([&] {
        tln::ui::draw_sharp_label(list(), p0, p1, huge, 144, 1, 11, 0xFFFFFFFF);
        tln::ui::draw_spaced_fit(list(), huge, ImVec2(800, 800), ~0u, 15, 400);
        // Starts far to the left of the frame, so the pen has to pass over undrawn characters
        // before any could come into view.
        tln::ui::draw_spaced_text(list(), nullptr, huge, ~0u, 15, -50000, 820);
    });
    EXPECT_TRUE(finite(big));
    // Glyphs beyond the 1600-pixel frame are not drawn: a few hundred
    // visible characters, six quads each, and the icon.
    EXPECT_LT(big.size(), 3u * 600u * 6u * 4u);
    std::vector<Vertex> bad = added([&] {
        tln::ui::draw_sharp_label(list(), p0, p1, broken, -1, 1, 11, 0xFFFFFFFF);
        tln::ui::draw_sharp_label(list(), p0, p1, "", 144, 1, 11, 0xFFFFFFFF);
        // A scale that is not a number would spread into every position derived from it, which the
        // finite check below would catch.
        tln::ui::draw_sharp_label(list(), p0, p1, "x", -1, std::numeric_limits<float>::quiet_NaN(),
                                  11, 0xFFFFFFFF);
        // The corners are swapped, so width and height come out negative.
        tln::ui::draw_sharp_label(list(), p1, p0, "Backwards", -1, 1, 11, 0xFFFFFFFF);
    });
    // At least one of the calls must still draw; refusing them all would pass the finite check
    // with nothing to look at.
    EXPECT_FALSE(bad.empty());
    EXPECT_TRUE(finite(bad));
    // With no list there are no vertices to compare. These two calls only have to return.
    tln::ui::draw_sharp_label(nullptr, p0, p1, "x", -1, 1, 11, ~0u);
    tln::ui::draw_spaced_text(nullptr, nullptr, "x", ~0u, 11, 0, 0);
    end();
}

} // namespace
