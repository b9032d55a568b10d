// The copy button, avatars, badges, stat cards and rolling numbers in GUI
// frames without a renderer: what they draw is read back from the window's
// draw list, their texts glyph by glyph.
#include "gui/badges.h"

#include "gui/tests/glyph_reader.h"
#include "gui/tests/gui_frame_fixture.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using guitest::Drawn;
using guitest::ReadGlyph;

// Three colours unlike each other, so that vertices can be told apart by what drew them: the check
// mark, ordinary text, or the change row of a card at zero.
constexpr ImU32 check_colour = IM_COL32(20, 230, 40, 255);
constexpr ImU32 text_colour = IM_COL32(250, 240, 230, 255);
constexpr ImU32 disabled_colour = IM_COL32(120, 121, 122, 255);

// Gives the style the colours above, so the tests can pick shapes out of the draw list by colour
// alone.
class Badges : public guitest::GuiFrame {
protected:
    void SetUp() override
    {
        GuiFrame::SetUp();
        ImGuiStyle& style = ImGui::GetStyle();
        style.Colors[ImGuiCol_CheckMark] = ImGui::ColorConvertU32ToFloat4(check_colour);
        style.Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(text_colour);
        style.Colors[ImGuiCol_TextDisabled] = ImGui::ColorConvertU32ToFloat4(disabled_colour);
        style.AntiAliasedLinesUseTex = false; // lines from the white pixel, told apart from text
        // Whole sizes from 4 to 30 are baked in a frame of their own before a test draws anything,
        // among them the 16 px of the avatar's initials.
        frame([] {
            for (int size = 4; size <= 30; ++size) guitest::bake_glyphs(float(size));
        });
    }
    // Only queues the events; the next frame takes them in. A click therefore needs a frame after
    // the press and another after the release, and the button reports it in the second.
    void mouse(ImVec2 at, bool down)
    {
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
    }
    // Frames of `body`, each 10 ms, until `seconds` have passed.
    void wait(float seconds, const std::function<void()>& body)
    {
        // Rounded, not cut off, because a quotient such as 0.2 / 0.01 in floats may land just
        // below the whole number and lose a frame.
        for (int i = 0; i < int(std::lround(seconds / 0.01f)); ++i) frame(body);
    }
    static ImVec2 centre(ImRect r) { return ImVec2((r.Min.x + r.Max.x) * 0.5f, (r.Min.y + r.Max.y) * 0.5f); }
    // The rectangle of the last item submitted, so it has to be read straight after the widget and
    // before anything else is drawn.
    static ImRect item() { return ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }
};

TEST_F(Badges, CopyButtonCopiesAndAPressAgainRestartsTheConfirmation)
{
    bool clicked = false;
    ImRect rect;
    auto button = [&] {
        clicked = TlnGui::CopyButton("code", "XK-42-QZ");
        rect = item();
    };
    auto body = [&] { button(); };
    // The first frame only finds out where the button is; the mouse can be aimed after it.
    frame(body);
    const ImVec2 at = centre(rect);
    ImGui::SetClipboardText("before");
    mouse(at, false);
    over(2, body);
    EXPECT_EQ(guitest::tooltip_text(), "Copy");
    mouse(at, true);
    frame(body);
    mouse(at, false);
    frame(body);
    EXPECT_TRUE(clicked);
    EXPECT_STREQ(ImGui::GetClipboardText(), "XK-42-QZ");
    over(2, body);
    EXPECT_FALSE(clicked);
    EXPECT_EQ(guitest::tooltip_text(), "Copied");

    // A second press 1 s later: the confirmation runs 1.2 s from it.
    wait(1.0f, body);
    mouse(at, true);
    frame(body);
    mouse(at, false);
    frame(body);
    EXPECT_TRUE(clicked);
    // By now about 2.1 s have passed since the first copy but only 1.1 s since the second.
    // "Copied" can still stand only if the second press restarted the 1.2 s.
    wait(1.1f, body);
    EXPECT_EQ(guitest::tooltip_text(), "Copied");
    Drawn during = over(1, body);
    EXPECT_FALSE(during.of(check_colour).empty()); // the check mark, in its colour
    EXPECT_TRUE(during.of(text_colour).empty());
    // 1.11 s and another 0.2 s make 1.31 s, past the end of the confirmation.
    wait(0.2f, body);
    EXPECT_EQ(guitest::tooltip_text(), "Copy");
    // The tooltip has already changed back; the icon gets 30 more frames, 0.3 s, before its
    // colours are checked.
    Drawn after = over(30, body);
    EXPECT_TRUE(after.of(check_colour).empty());
    EXPECT_FALSE(after.of(text_colour).empty());
}

TEST_F(Badges, CopyConfirmationSurvivesTheMillisecondClockWrapping)
{
    ImRect rect;
    auto body = [&] {
        TlnGui::CopyButton("code", "x");
        rect = item();
    };
    frame(body);
    // Half a second before the clock's milliseconds pass 2^31 and start again.
    GImGui->Time = 2147483.648 - 0.5;
    mouse(centre(rect), true);
    frame(body);
    mouse(centre(rect), false);
    frame(body);
    // The click used up 0.02 s of the half second, so these 0.8 s end about 0.3 s after the wrap,
    // still inside the 1.2 s. The 0.5 s that follow bring the total to 1.3 s.
    wait(0.8f, body);
    EXPECT_EQ(guitest::tooltip_text(), "Copied");
    wait(0.5f, body);
    EXPECT_EQ(guitest::tooltip_text(), "Copy");
}

TEST_F(Badges, CopyButtonWithoutTextCopiesAnEmptyText)
{
    ImRect rect;
    auto body = [&] {
        TlnGui::CopyButton("nothing", nullptr, 20.0f);
        rect = item();
    };
    frame(body);
    // The side is the icon size and the frame's vertical padding twice over.
    EXPECT_FLOAT_EQ(rect.GetWidth(), 20.0f + 2.0f * ImGui::GetStyle().FramePadding.y);
    // Something must be on the clipboard first, to show that a null text replaces it with an empty
    // one and does not leave it alone.
    ImGui::SetClipboardText("before");
    mouse(centre(rect), true);
    frame(body);
    mouse(centre(rect), false);
    frame(body);
    EXPECT_STREQ(ImGui::GetClipboardText(), "");
}

// The tests' own copy of the hash behind the avatar's hue. The product wraps at 32 bits, and the
// cast keeps bytes above 127, as in UTF-8 names, from being sign-extended. An empty name leaves
// the start value, and 2166136261 % 360 = 61, the hue expected for "" below.
uint32_t fnv1a(const char* s)
{
    uint32_t h = 2166136261u;
    for (; *s; ++s) h = (h ^ uint8_t(*s)) * 16777619u;
    return h;
}

// Goes through GetColorU32, which applies the style's alpha, so the result can be compared with
// vertex colours exactly.
ImU32 avatar_fill(float hue)
{
    ImVec4 c(0, 0, 0, 1);
    ImGui::ColorConvertHSVtoRGB(hue, 0.45f, 0.62f, c.x, c.y, c.z);
    return ImGui::GetColorU32(c);
}

TEST_F(Badges, AvatarShowsInitialsOnTheColourOfTheName)
{
    // Initials come from the first and the last word, so "anna maria lind" gives "AL". Leading
    // spaces are skipped for the initials but still count in the hash, and a two-byte first letter
    // is taken whole.
    struct Case {
        const char* name;
        const char* initials;
        float hue;
    } cases[] = {
        {"red fox", "RF", float(fnv1a("red fox") % 360u) / 360.0f},
        {"  ada", "A", float(fnv1a("  ada") % 360u) / 360.0f},
        {"anna maria lind", "AL", float(fnv1a("anna maria lind") % 360u) / 360.0f},
        {"\xC3\xA9mile zola", "\xC3\xA9Z", float(fnv1a("\xC3\xA9mile zola") % 360u) / 360.0f}, // not upper-cased
        {"", "", 61.0f / 360.0f},
        {"   ", "", float(fnv1a("   ") % 360u) / 360.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        ImU32 fill = 0;
        ImRect rect;
        Drawn d = over(1, [&] {
            fill = avatar_fill(c.hue);
            Drawn a = drawn([&] { TlnGui::Avatar(c.name, ImTextureID(0), 0, 40.0f); });
            rect = item();
            text = guitest::text_of(guitest::read_glyphs(a.v, 16.0f)); // floor(0.4 x 40)
        });
        EXPECT_EQ(text, c.initials);
        EXPECT_FALSE(d.of(fill).empty());
        EXPECT_FLOAT_EQ(rect.GetWidth(), 40.0f);
    }
}

TEST_F(Badges, AvatarRingAndPicture)
{
    const ImU32 ring = IM_COL32(1, 2, 250, 255);
    Drawn d = over(1, [] { TlnGui::Avatar("red fox", ImTextureID(0), ring, 40.0f); });
    EXPECT_FALSE(d.of(ring).empty());
    Drawn none = over(1, [] { TlnGui::Avatar("red fox", ImTextureID(0), 0, 40.0f); });
    EXPECT_TRUE(none.of(ring).empty());
    // A picture replaces the circle and the initials.
    std::vector<ReadGlyph> glyphs;
    over(1, [&] {
        // No renderer runs here, so the texture id is just a number that marks a picture as
        // present.
        Drawn a = drawn([] { TlnGui::Avatar("red fox", ImTextureID(7), 0, 40.0f); });
        glyphs = guitest::read_glyphs(a.v, 16.0f);
        EXPECT_FALSE(a.of(IM_COL32_WHITE).empty());
    });
    EXPECT_TRUE(glyphs.empty());
}

TEST_F(Badges, BadgeCountsPopOnlyWhenTheyGrow)
{
    const ImU32 red = IM_COL32(228, 64, 64, 255);
    int count = 3;
    std::string text;
    float pill_height = 0.0f;
    bool dot = false;
    auto body = [&] {
        ImGui::Button("Inbox", ImVec2(80, 30));
        // Captures only what Badge adds, so the button's own text stays out of `text` and out of
        // the check for white.
        Drawn b = drawn([&] { TlnGui::Badge(count); });
        std::vector<ImDrawVert> fill = b.of(red);
        float lo = 1e9f, hi = -1e9f;
        // The height of the pill is the span of its red vertices, which makes the pop measurable
        // from frame to frame.
        for (const ImDrawVert& v : fill) {
            lo = std::fmin(lo, v.pos.y);
            hi = std::fmax(hi, v.pos.y);
        }
        pill_height = fill.empty() ? 0.0f : hi - lo;
        float f = std::floor(0.72f * ImGui::GetFontSize());
        text = guitest::text_of(guitest::read_glyphs(b.v, f));
        // A dot is the red shape with nothing white on it, since the count is written in white.
        dot = !fill.empty() && b.of(IM_COL32_WHITE).empty();
    };
    over(40, body);
    // After 40 frames, 0.4 s, the first appearance has settled, and this height is the measure for
    // the later ones.
    const float rest = pill_height;
    EXPECT_EQ(text, "3");
    count = 4;
    frame(body);
    EXPECT_LT(pill_height, 0.8f * rest); // from about half size
    over(40, body);
    EXPECT_NEAR(pill_height, rest, 1.0f);
    EXPECT_EQ(text, "4");
    count = 3;
    frame(body);
    EXPECT_NEAR(pill_height, rest, 1.0f); // a falling count does not pop
    // From 100 on the text stops at "99+"; at 0 the badge shrinks to a dot without text.
    count = 100;
    over(40, body);
    EXPECT_EQ(text, "99+");
    count = 0;
    over(40, body);
    EXPECT_TRUE(dot);
    EXPECT_EQ(text, "");
    EXPECT_LT(pill_height, rest);
}

// Which way the marker of a change row points, from its vertices.
enum Marker { Up, Down, Flat, NoMarker };

// Looks at where the highest and the lowest vertex lie across the width. For a triangle with its
// apex at (5, 0) and its base from (0, 8) to (10, 8), the middle is 5 and the highest vertex is at
// x = 5, so it is Up. The strict comparisons keep the first vertex found at a given height, which
// puts the base's x at a corner, away from the middle.
Marker marker_of(const std::vector<ImDrawVert>& v)
{
    if (v.empty()) return NoMarker;
    float lo = 1e9f, hi = -1e9f, lo_x = 0, hi_x = 0, left = 1e9f, right = -1e9f;
    for (const ImDrawVert& d : v) {
        if (d.pos.y < lo) lo = d.pos.y, lo_x = d.pos.x;
        if (d.pos.y > hi) hi = d.pos.y, hi_x = d.pos.x;
        left = std::fmin(left, d.pos.x);
        right = std::fmax(right, d.pos.x);
    }
    const float mid = (left + right) * 0.5f;
    // Has to come before the apex checks: a flat dash has no apex, and its x positions say nothing
    // about direction.
    if (hi - lo < 3.5f) return Flat;
    if (std::fabs(lo_x - mid) < 1.0f) return Up;   // the apex on top
    if (std::fabs(hi_x - mid) < 1.0f) return Down; // the apex below
    return NoMarker;
}

TEST_F(Badges, StatCardColoursItsChangeByWhetherItIsGood)
{
    const ImU32 green = IM_COL32(70, 190, 110, 255), red = IM_COL32(228, 80, 80, 255);
    // The sign picks the marker, while the sign together with `higher_is_better` picks the colour:
    // +2.5 is green where higher is better and red where it is not. Zero is neither, so it gets no
    // plus sign and the disabled colour. -1.25 lies exactly between two tenths and prints as -1.2.
    struct Case {
        float delta;
        bool higher_is_better;
        ImU32 colour;
        Marker marker;
        const char* text;
    } cases[] = {
        {2.5f, true, green, Up, "+2.5%"},    {-1.25f, true, red, Down, "-1.2%"}, {2.5f, false, red, Up, "+2.5%"},
        {-3.0f, false, green, Down, "-3.0%"}, {0.0f, true, disabled_colour, Flat, "0.0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        std::vector<ReadGlyph> glyphs;
        std::vector<ImDrawVert> marker;
        over(1, [&] {
            Drawn d = drawn([&] { TlnGui::StatCard("Kills", "128", "%", c.higher_is_better, c.delta); });
            glyphs = guitest::read_glyphs(d.v, ImGui::GetFontSize());
            // Shapes in the row's colour; the text's quads are taken out.
            std::vector<ImDrawVert> all = d.of(c.colour);
            for (const ImDrawVert& v : all) {
                // Text and marker share the row's colour, but filled shapes take their uv from the
                // white pixel and glyphs from their own place in the atlas. This relies on the
                // line texture being switched off in SetUp.
                const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
                if (v.uv.x == white.x && v.uv.y == white.y) marker.push_back(v);
            }
        });
        // The change row is the lowest line of text.
        float last = -1e9f;
        for (const ReadGlyph& g : glyphs) last = std::fmax(last, g.pos.y);
        std::string row;
        // Alpha is masked out of the comparison, so only red, green and blue decide whether a
        // glyph belongs to the row.
        for (const ReadGlyph& g : glyphs)
            if (g.pos.y == last && (g.col & ~IM_COL32_A_MASK) == (c.colour & ~IM_COL32_A_MASK)) row += char(g.c);
        EXPECT_EQ(row, c.text);
        EXPECT_EQ(marker_of(marker), c.marker);
    }
    // Without a change the card has no row at all.
    float with = 0, without = 0;
    over(1, [&] {
        TlnGui::StatCard("Kills", "128", nullptr, true, 1.0f);
        with = ImGui::GetItemRectSize().y;
        // FLT_MAX stands for "no change given", unlike 0, which still gets a row.
        TlnGui::StatCard("Kills", "128", nullptr, true, FLT_MAX);
        without = ImGui::GetItemRectSize().y;
    });
    EXPECT_FLOAT_EQ(with - without, ImGui::GetTextLineHeight() + 2.0f);
}

TEST_F(Badges, RollingNumberRollsLikeAnOdometer)
{
    double value = 9.0;
    std::vector<ReadGlyph> glyphs;
    ImVec2 at;
    float digit_width = 0.0f;
    auto body = [&] {
        Drawn d = drawn([&] { TlnGui::RollingNumber("score", 0, nullptr, nullptr, value, 0.5f); });
        at = ImGui::GetItemRectMin();
        glyphs = guitest::read_glyphs(d.v, ImGui::GetFontSize());
        digit_width = ImGui::GetItemRectSize().x;
    };
    over(3, body);
    ASSERT_EQ(guitest::text_of(glyphs), "9");
    EXPECT_FLOAT_EQ(glyphs[0].pos.y, at.y);
    // The width of a single digit, used below to tell the columns apart.
    const float one_column = digit_width;

    value = 10.0;
    // Ten frames are 0.1 s of a roll that lasts 0.5 s, so both digits of a turning column are in
    // view. The item is already two columns wide.
    over(10, body); // part-way through the roll
    const float lh = ImGui::GetTextLineHeight();
    EXPECT_FLOAT_EQ(digit_width, 2.0f * one_column);
    std::string tens, ones;
    float one_y = 0, nine_y = 0, zero_y = 0;
    for (const ReadGlyph& g : glyphs) {
        const bool first = g.pos.x < at.x + one_column;
        (first ? tens : ones) += char(g.c);
        if (g.c == '1') one_y = g.pos.y;
        if (g.c == '9') nine_y = g.pos.y;
        if (g.c == '0') zero_y = g.pos.y;
    }
    // The tens column has no leading 0; its 1 rolls in from below while
    // the ones column rolls from 9 to 0.
    EXPECT_EQ(tens, "1");
    EXPECT_EQ(ones, "90");
    EXPECT_LT(nine_y, at.y);
    EXPECT_GT(one_y, at.y);
    EXPECT_LT(one_y, at.y + lh);
    // Old and new digit sit exactly one line apart on the same turning column, the 9 leaving at
    // the top as the 0 comes up below it.
    EXPECT_FLOAT_EQ(zero_y, nine_y + lh);
    EXPECT_FLOAT_EQ(one_y, zero_y); // both columns turn as one

    // Another 0.6 s outlasts the roll, so each digit must be back on the baseline row of the item.
    over(60, body);
    EXPECT_EQ(guitest::text_of(glyphs), "10");
    for (const ReadGlyph& g : glyphs) EXPECT_FLOAT_EQ(g.pos.y, at.y);
}

TEST_F(Badges, RollingNumberDecimalsSignPrefixAndSuffix)
{
    // Decimals are held to 0..6, so 9 gives six places and -3 gives none. Negative zero loses its
    // sign, NaN shows as 0, and the prefix goes before the minus sign. The space in " m" draws no
    // glyph, so it is absent from the text read back.
    struct Case {
        double value;
        int decimals;
        const char* prefix;
        const char* suffix;
        const char* shown;
    } cases[] = {
        {3.25, 2, "$", nullptr, "$3.25"}, {-7.5, 1, nullptr, " m", "-7.5m"}, {0.0, 2, nullptr, nullptr, "0.00"},
        {-0.0, 1, nullptr, nullptr, "0.0"}, {1234567.0, 0, nullptr, "pt", "1234567pt"},
        {-250.0, 0, "x", nullptr, "x-250"},
        {2.5, 9, nullptr, nullptr, "2.500000"}, {5.0, -3, nullptr, nullptr, "5"},
        {std::nan(""), 1, nullptr, nullptr, "0.0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        char label[16];
        // A label of its own makes each case a new number that shows its value at once; a shared
        // one would still be rolling from the case before.
        std::snprintf(label, sizeof label, "n%d", n++);
        std::vector<ReadGlyph> glyphs;
        over(2, [&] {
            Drawn d = drawn([&] { TlnGui::RollingNumber(label, c.decimals, c.prefix, c.suffix, c.value); });
            glyphs = guitest::read_glyphs(d.v, ImGui::GetFontSize());
        });
        EXPECT_EQ(guitest::text_of(glyphs), c.shown);
    }
}

TEST_F(Badges, EmptyStateCentresItsBlockAndReportsItsButton)
{
    ImVec2 room_min, room_size;
    ImRect after;
    std::vector<ReadGlyph> glyphs;
    bool clicked = false;
    auto body = [&] {
        ImGui::BeginChild("room", ImVec2(400, 300));
        room_min = ImGui::GetCursorScreenPos();
        room_size = ImGui::GetContentRegionAvail();
        Drawn d = drawn([&] { clicked = TlnGui::EmptyState(128, "No friends yet", "Add someone", "Find people"); });
        after = item(); // the room left below the block
        glyphs = guitest::read_glyphs(d.v, ImGui::GetFontSize());
        ImGui::EndChild();
    };
    frame(body);
    // Spaces leave no glyphs, so the three texts come back run together in the order they are
    // drawn.
    ASSERT_EQ(guitest::text_of(glyphs), "Nofriendsyet" "Addsomeone" "Findpeople");
    const float cx = room_min.x + room_size.x * 0.5f;
    const float title_w = ImGui::CalcTextSize("No friends yet").x;
    EXPECT_FLOAT_EQ(glyphs.front().pos.x, std::floor(cx - title_w * 0.5f));
    // "Findpeople" is ten glyphs long and drawn last, so the tenth from the end is its first
    // letter.
    const ReadGlyph& label = glyphs[glyphs.size() - 10]; // "F" of the button
    const float button_w = ImGui::CalcTextSize("Find people").x + 2.0f * ImGui::GetStyle().FramePadding.x;
    EXPECT_FLOAT_EQ(label.pos.x, std::floor(cx - button_w * 0.5f) + ImGui::GetStyle().FramePadding.x);
    // As much room above the block as below it.
    const float top = after.GetHeight();
    const float below = room_min.y + room_size.y - after.Min.y;
    EXPECT_GT(top, 20.0f);
    EXPECT_NEAR(top, below, 1.0f);
    // The title stands below the icon's square and two spacings.
    const float is = std::floor(3.0f * ImGui::GetFontSize()), sp = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_FLOAT_EQ(glyphs.front().pos.y, room_min.y + top + is + 2.0f * sp);

    // A little inside the label's first letters, which is sure to be within the button.
    const ImVec2 press(label.pos.x + 10.0f, label.pos.y + 4.0f);
    mouse(press, true);
    frame(body);
    mouse(press, false);
    frame(body);
    EXPECT_TRUE(clicked);
}

} // namespace
