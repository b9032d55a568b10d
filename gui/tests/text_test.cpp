// Text helpers in GUI frames without a renderer: what they lay out is read
// from the item rectangles, what they draw from the window's draw list, and
// the text they show through the library's text log.
#include "gui/text.h"

#include "gui/tests/gui_frame_fixture.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// An explicit highlight colour that differs from each colour SetUp installs, so vertices drawn
// with it can be told from the default highlight.
constexpr ImU32 mark = IM_COL32(10, 200, 30, 255);

// Fixture for the helpers below. A test runs its body through frame(), wraps a helper call in
// drawn() to get the vertices it adds, and then picks them out by style colour. Two style entries
// sharing a colour would make those checks ambiguous.
class TextHelpers : public guitest::GuiFrame {
protected:
    void SetUp() override
    {
        // The base goes first: GetStyle needs a current ImGui context, and nothing in this class
        // creates one.
        GuiFrame::SetUp();
        // Colours no other part of a frame uses, so vertices tell who drew them.
        ImGuiStyle& style = ImGui::GetStyle();
        style.Colors[ImGuiCol_TextSelectedBg] = ImVec4(0.1f, 0.2f, 0.9f, 1.0f);
        style.Colors[ImGuiCol_TextDisabled] = ImVec4(0.9f, 0.1f, 0.1f, 1.0f);
        style.Colors[ImGuiCol_Separator] = ImVec4(0.3f, 0.9f, 0.7f, 1.0f);
        style.Colors[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
    }
    // Reduces the vertices of one style colour to their positions. The result counts vertices, not
    // shapes: a plain filled rectangle gives four entries.
    static std::vector<ImVec2> of(const guitest::Drawn& d, ImGuiCol which)
    {
        std::vector<ImVec2> out;
        for (const ImDrawVert& v : d.of(which)) out.push_back(v.pos);
        return out;
    }
    // The text the helper hands to the library's text output.
    static std::string logged(const std::function<void()>& draw)
    {
        // Between LogToBuffer and LogFinish the library copies the text it renders into its log,
        // so this shows the characters after cutting or formatting, not the string passed in.
        ImGui::LogToBuffer();
        draw();
        // The copy has to come before LogFinish, which clears the buffer.
        std::string out = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        // Trailing spaces and newlines have been stripped by now, so expected strings carry none.
        // A space in front of an ellipsis still shows up.
        return out;
    }
    static float width(const std::string& s) { return ImGui::CalcTextSize(s.c_str()).x; }
};

// The width of one key cap as the shortcut draws it.
float cap_width(const char* key)
{
    // Mirrors the cap size rule: text plus padding on both sides, but at least the font size plus
    // 4. With a padding of 4 and a 13 pixel font, each side gets floor(2.4) = 2, so a 7 pixel
    // letter needs 11 and is raised to 17, while a 28 pixel word gets 32.
    const float ts = ImGui::CalcTextSize(key).x;
    return std::floor(std::fmax(2.0f * std::floor(0.6f * ImGui::GetStyle().FramePadding.x) + ts,
                                ImGui::GetFontSize() + 4.0f));
}

TEST_F(TextHelpers, ShortcutsSplitIntoKeyCapsJoinedByPlusSigns)
{
    // A key takes at least one character, so a plus sign where a key should start is itself a key
    // and the next one is a joint. "+++++" therefore reads as key, joint, key, joint, key. A
    // trailing joint, as in "Ctrl+", adds neither a key nor a drawn plus.
    struct Case {
        const char* text;
        std::vector<const char*> keys;
    } cases[] = {
        {"Ctrl+S", {"Ctrl", "S"}},
        {"Ctrl+Shift+P", {"Ctrl", "Shift", "P"}},
        {"Ctrl++", {"Ctrl", "+"}},
        {"+A", {"+", "A"}},
        {"Ctrl+", {"Ctrl"}},
        {"+++++", {"+", "+", "+"}},
        {"+", {"+"}},
        {"WideKeyName", {"WideKeyName"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frame([&] {
            const guitest::Drawn v = drawn([&] { TlnGui::KeyboardShortcut(c.text); });
            float expected = 0.0f;
            for (const char* key : c.keys) expected += cap_width(key);
            const float joint = ImGui::CalcTextSize("+").x + 6.0f;
            // One joint fewer than there are keys: "Ctrl+Shift+P" has three caps and two joints.
            // Each case needs at least one key, or the unsigned subtraction would wrap.
            expected += joint * static_cast<float>(c.keys.size() - 1);
            EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, expected);
            EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, std::floor(ImGui::GetTextLineHeight() + 6.0f));
            // The joining plus signs are the only disabled-colour ink.
            EXPECT_EQ(of(v, ImGuiCol_TextDisabled).empty(), c.keys.size() == 1);
            EXPECT_FALSE(of(v, ImGuiCol_Border).empty());
        });
    }
}

TEST_F(TextHelpers, EmptyShortcutsDrawNothing)
{
    // The cast gives both list elements the type const char*; a bare nullptr would leave the
    // list's type undeducible.
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        frame([&] {
            const ImVec2 before = ImGui::GetCursorScreenPos();
            EXPECT_TRUE(drawn([&] { TlnGui::KeyboardShortcut(text); }).v.empty());
            // An unchanged cursor means that no row was used up either.
            EXPECT_EQ(ImGui::GetCursorScreenPos().y, before.y);
        });
    }
}

TEST_F(TextHelpers, EllipsisCutsAtWholeCharactersAndNoTrailingSpace)
{
    frame([&] {
        char e[5] = {};
        // The font decides its ellipsis character, so the expected text is built at run time. A
        // UTF-8 character takes up to four bytes, which leaves one for the terminator written at
        // the returned length.
        e[ImTextCharToUtf8(e, ImGui::GetFont()->EllipsisChar)] = 0;
        const std::string ell = e;
        const float ew = width(ell);
        // Six letters of two bytes each, so substr(0, 4) is two letters and substr(0, 6) is three.
        const std::string accented = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
        const std::string long_line(400, 'x');
        // Rooms are given as the width of the kept text plus ew because the ellipsis counts
        // against the room. Text that fits exactly stays whole, and a room too small even for the
        // ellipsis still shows it alone.
        struct Case {
            std::string text;
            float room;
            std::string shown;
        } cases[] = {
            {"Hello world", 1000.0f, "Hello world"},
            {"Hello world", width("Hello world"), "Hello world"},
            {"Hello world", 3.0f, ell},                                 // narrower than the ellipsis
            {"Hello world", width("Hello w") + ew - 1.0f, "Hello" + ell}, // the space goes
            {"Hello   world", width("Hello   ") + ew, "Hello" + ell},
            {"Hello world", width("Hello wo") + ew, "Hello wo" + ell},
            // Between two and three accented letters: never half of one.
            {accented, 0.5f * (width(accented.substr(0, 4)) + width(accented.substr(0, 6))) + ew, "\xC3\xA9\xC3\xA9" + ell},
            {accented, width(accented.substr(0, 6)) + ew, "\xC3\xA9\xC3\xA9\xC3\xA9" + ell},
            // Longer than the local buffer.
            {long_line, width(long_line.substr(0, 300)) + ew, std::string(300, 'x') + ell},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.substr(0, 20) + " in " + std::to_string(c.room));
            const std::string got = logged([&] { TlnGui::TextEllipsis(c.text.c_str(), c.room); });
            EXPECT_EQ(got.size(), c.shown.size());
            EXPECT_EQ(got, c.shown);
        }
        EXPECT_TRUE(drawn([] { TlnGui::TextEllipsis(nullptr, 10.0f); }).v.empty());
    });
}

TEST_F(TextHelpers, EllipsisDefaultsToTheAvailableWidth)
{
    frame([&] {
        const std::string text(200, 'w');
        const float room = ImGui::GetContentRegionAvail().x;
        const std::string shown = logged([&] { TlnGui::TextEllipsis(text.c_str(), 0.0f); });
        EXPECT_LT(shown.size(), text.size());
        EXPECT_LE(ImGui::GetItemRectSize().x, room);
        // Less than two letters' width may stay unused: with a 7 pixel letter and a room of 300,
        // the item must be wider than 286.
        EXPECT_GT(ImGui::GetItemRectSize().x, room - 2.0f * width("w"));
    });
}

TEST_F(TextHelpers, MegabyteTextsAreCutAndHighlightedWithinTheView)
{
    const std::string big(1 << 20, 'a');
    frame([&] {
        const std::string shown = logged([&] { TlnGui::TextEllipsis(big.c_str(), 100.0f); });
        EXPECT_LT(shown.size(), 20u);
        EXPECT_EQ(shown.substr(0, 4), "aaaa");
        // A million matches on one line: only what the window shows is drawn.
        bool found = false;
        const guitest::Drawn v = drawn([&] { found = TlnGui::TextHighlighted(big.c_str(), "a"); });
        EXPECT_TRUE(found);
        // A filled rectangle has at least four vertices, so highlighting all 1048576 matches would
        // take over four million; the limit allows about 5000 rectangles.
        EXPECT_LT(of(v, ImGuiCol_TextSelectedBg).size(), 20000u);
        EXPECT_FALSE(of(v, ImGuiCol_TextSelectedBg).empty());
        // A query that almost matches everywhere.
        std::string query(5000, 'a');
        query += 'b';
        EXPECT_FALSE(TlnGui::TextHighlighted(big.c_str(), query.c_str()));
    });
}

TEST_F(TextHelpers, HighlightsEveryMatchIgnoringTheCaseOfLatinLetters)
{
    struct Hit {
        int line, at, length; // bytes within the line
    };
    // In "aaab" the attempt at byte 0 fails on its third letter, and the search must resume at
    // byte 1 to find "aab". In the last case the capital accented letter fills bytes 0 and 1 and
    // the 't' byte 2, so only the small one at byte 3 matches. An empty or null query finds
    // nothing.
    struct Case {
        const char* text;
        const char* query;
        std::vector<Hit> hits;
    } cases[] = {
        {"Hello hello", "HELLO", {{0, 0, 5}, {0, 6, 5}}},
        {"aaaa", "aa", {{0, 0, 2}, {0, 2, 2}}}, // matches do not overlap
        {"aaab", "aab", {{0, 1, 3}}},
        {"one\ntwo one", "ONE", {{0, 0, 3}, {1, 4, 3}}},
        {"Hello", "xyz", {}},
        {"Hello", "", {}},
        {"Hello", nullptr, {}},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9", {{0, 3, 2}}}, // no folding beyond A..Z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.query ? c.query : "null"));
        frame([&] {
            const float lh = ImGui::GetTextLineHeight();
            // The same text without highlighting gives the baseline for the amount of text ink.
            guitest::Drawn plain = drawn([&] { ImGui::TextUnformatted(c.text); });
            ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + 100.0f));
            const ImVec2 p = ImGui::GetCursorScreenPos();
            bool found = false;
            // Colour 0 selects the style's TextSelectedBg, which the fill is looked up by.
            const guitest::Drawn v = drawn([&] { found = TlnGui::TextHighlighted(c.text, c.query, 0); });
            EXPECT_EQ(found, !c.hits.empty());
            const std::vector<ImVec2> fill = of(v, ImGuiCol_TextSelectedBg);
            // Text ink: the text once, plus each match once more when found.
            EXPECT_EQ(of(v, ImGuiCol_Text).size() > of(plain, ImGuiCol_Text).size(), !c.hits.empty());
            EXPECT_EQ(fill.empty(), c.hits.empty());
            std::vector<bool> covered(fill.size(), false);
            for (const Hit& h : c.hits) {
                const char* line = c.text;
                for (int n = 0; n < h.line; ++n) line = std::strchr(line, '\n') + 1;
                // CalcTextSizeA is used because ImGui::CalcTextSize rounds widths up to whole
                // pixels, which would shift the expected edges.
                const float x0 = p.x + ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0, line, line + h.at).x;
                const float x1 = x0 + ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0, line + h.at, line + h.at + h.length).x;
                const float y0 = p.y + static_cast<float>(h.line) * lh;
                for (size_t i = 0; i < fill.size(); ++i) {
                    const ImVec2 q = fill[i];
                    if (q.x >= x0 - 2.5f && q.x <= x1 + 2.5f && q.y >= y0 - 1.0f && q.y <= y0 + lh + 1.0f)
                        covered[i] = true;
                }
            }
            // Every highlight vertex belongs to an expected match.
            EXPECT_EQ(std::count(covered.begin(), covered.end(), true), static_cast<long>(fill.size()));
        });
    }
}

TEST_F(TextHelpers, HighlightedDefaultColourAndOwnColour)
{
    frame([&] {
        const guitest::Drawn v = drawn([] { TlnGui::TextHighlighted("Hello hello", "HELLO", mark); });
        size_t own = 0;
        // Alpha is masked off on both sides, so the count doesn't depend on the opacity the
        // highlight is drawn with.
        for (const ImDrawVert& d : v.v) own += (d.col & ~IM_COL32_A_MASK) == (mark & ~IM_COL32_A_MASK);
        EXPECT_GT(own, 0u);
        EXPECT_TRUE(of(v, ImGuiCol_TextSelectedBg).empty());
        EXPECT_FALSE(TlnGui::TextHighlighted(nullptr, "a"));
    });
}

TEST_F(TextHelpers, ValuesStartAtTheColumnOrAfterALongerLabel)
{
    frame([&] {
        const float sp = ImGui::GetStyle().ItemSpacing.x;
        const float avail = ImGui::GetContentRegionAvail().x;
        const char* wide = "A label far wider than its column";
        // The value starts at the larger of the column and the label's width plus one item
        // spacing. A column of 0 means 40 percent of the available width, so 300 gives 120. A null
        // label takes no room.
        struct Case {
            const char* label;
            float column;
            float value_x; // from the row's start
        } cases[] = {
            {"a", 100.0f, 100.0f},
            {wide, 20.0f, width(wide) + sp},
            {"a", 0.0f, std::floor(0.4f * avail)},
            {nullptr, 50.0f, 50.0f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label ? c.label : "null");
            const float x0 = ImGui::GetCursorScreenPos().x;
            TlnGui::LabelValue(c.label, "value", c.column);
            // The value is the last item submitted, so the item rectangle is its own and not the
            // label's.
            EXPECT_FLOAT_EQ(ImGui::GetItemRectMin().x - x0, c.value_x);
        }
        // Nothing is expected of a null value except that the call returns.
        TlnGui::LabelValue("label", nullptr, 0.0f);
        EXPECT_EQ(logged([] { TlnGui::LabelValueF("Speed", "%d km/h", 42); }), "Speed 42 km/h");
        EXPECT_FLOAT_EQ(ImGui::GetItemRectMin().x - origin.x, std::floor(0.4f * avail));
    });
}

TEST_F(TextHelpers, SeparatorBreaksRoundItsCentredLabel)
{
    frame([&] {
        const float avail = ImGui::GetContentRegionAvail().x;
        const ImVec2 p = ImGui::GetCursorScreenPos();
        // Without a label the line is unbroken, so its outermost vertices must reach both ends of
        // the available width.
        guitest::Drawn v = drawn([] { TlnGui::LabeledSeparator(nullptr); });
        std::vector<ImVec2> line = of(v, ImGuiCol_Separator);
        ASSERT_FALSE(line.empty());
        float lo = 1e9f, hi = -1e9f;
        for (const ImVec2& q : line) lo = std::fmin(lo, q.x), hi = std::fmax(hi, q.x);
        EXPECT_NEAR(lo, p.x, 1.0f);
        EXPECT_NEAR(hi, p.x + avail, 1.0f);

        v = drawn([] { TlnGui::LabeledSeparator("Section##hidden"); });
        line = of(v, ImGuiCol_Separator);
        // Only the part before "##" is shown and centred. With p.x 10, 300 available, a label 50
        // wide and a spacing of 8, the text starts at 135 and the line must be absent between 127
        // and 193, less a pixel of slack at each end. p still serves for this second row because
        // only its x is used.
        const float tx = std::floor(p.x + (avail - width("Section")) * 0.5f);
        const float sp = ImGui::GetStyle().ItemSpacing.x;
        bool left = false, right = false;
        for (const ImVec2& q : line) {
            EXPECT_FALSE(q.x > tx - sp + 1.0f && q.x < tx + width("Section") + sp - 1.0f) << q.x;
            left |= q.x < tx;
            right |= q.x > tx + width("Section");
        }
        // An empty gap alone would also pass if one half of the line were missing, so both sides
        // are required.
        EXPECT_TRUE(left && right);
        EXPECT_FALSE(of(v, ImGuiCol_TextDisabled).empty());
    });
}

} // namespace
