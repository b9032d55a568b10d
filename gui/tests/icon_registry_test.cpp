// The icon registry on a headless draw list: finding icons by name, ids and
// code points of registered icons, callbacks over built-in icons and new
// ones, and the limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/draw/icons/cache.h"
#include "gui/draw/icons/icons.h"
#include "gui/draw/icons/registry.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

const ImU32 white = IM_COL32(255, 255, 255, 255);

// Minus's own line, counting its calls.
void bar(const TlnGui::IconCanvas& canvas, void* calls)
{
    // Most registrations here pass nullptr as user data, so the count is optional.
    if (calls) ++*static_cast<int*>(calls);
    // The ends must match icon 115's line exactly, since a later test compares the two drawings
    // without tolerance.
    canvas.Line(4.6f, 12.0f, 19.4f, 12.0f);
}

// Adds no vertices, so an empty draw list shows that this callback took over from bar.
void nothing(const TlnGui::IconCanvas&, void*) {}

// The registry outlives a single test, so it is shut down on both sides of each one. The expected
// ids and counts rely on that: the first new name gets 1024 and the count starts at 256.
class Registry : public drawtest::DrawList {
protected:
    void SetUp() override
    {
        drawtest::DrawList::SetUp();
        TlnGui::ShutdownIconRegistry();
        reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
    }
    void TearDown() override
    {
        TlnGui::ShutdownIconRegistry();
        drawtest::DrawList::TearDown();
    }
    // Clears the list first, so the result holds the vertices of this one icon. Position and size
    // are fixed, which makes two results comparable point by point.
    std::vector<ImVec2> draw(int id)
    {
        reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
        TlnGui::AddIcon(list, id, ImVec2(100, 100), white, 48.0f, 0.0f);
        std::vector<ImVec2> out;
        for (const ImDrawVert& v : list->VtxBuffer) out.push_back(v.pos);
        return out;
    }
    // Compares positions exactly and ignores colours and texture coordinates. The size check comes
    // first because the loop indexes b by a's length.
    static bool same(const std::vector<ImVec2>& a, const std::vector<ImVec2>& b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
        return true;
    }
};

TEST_F(Registry, FindIconFoldsCaseAndSkipsAllButLettersAndDigits)
{
    // An assertion, because the rows expecting 1024 below mean nothing without this icon.
    ASSERT_GE(TlnGui::RegisterIcon("My Icon 2", bar, nullptr), 0);
    const struct {
        const char* name;
        int id;
    } cases[] = {
        {"ArrowLeft", 120},      {"arrow-left", 120},   {"ARROW_LEFT", 120}, {"Arrow Left", 120},
        {"TlnIcon_ArrowLeft", 120}, {" a.r.r.o.w l-e-f-t ", 120},
        {"tlnicon_check", -1}, // the prefix is case-sensitive; "tlniconcheck" is no name
        {"TlnIcon_", -1},        {"Check", 112},        {"Checks", -1},      {"Chec", -1},
        {"Close", 122},          {"Cross", 113},        {"People", 0},       {"Flask", 255},
        {"myicon2", 1024},       {"MY_ICON_2", 1024},   {"TlnIcon_My-Icon-2", 1024}, {"My Icon", -1},
        {"", -1},                {"---", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(TlnGui::FindIcon(c.name), c.id) << c.name;
    EXPECT_EQ(TlnGui::FindIcon(nullptr), -1);
    // One drawing, two icons: each keeps its own name.
    EXPECT_STREQ(TlnGui::GetIconName(TlnGui::FindIcon("close")), "Close");
    EXPECT_STREQ(TlnGui::GetIconName(TlnGui::FindIcon("cross")), "Cross");
}

TEST_F(Registry, NewNamesTakeIdsFrom1024WithTheirNamesCountsAndCodePoints)
{
    // Fetched once and read again after the registrations: the same array has to show the new
    // range in place.
    const ImWchar* ranges = TlnGui::GetIconGlyphRanges();
    EXPECT_EQ(std::vector<int>(ranges, ranges + 5), (std::vector<int>{0xE000, 0xE0FF, 0, 0, 0}));
    EXPECT_EQ(TlnGui::RegisterIcon("First", bar, nullptr), 1024);
    EXPECT_EQ(TlnGui::RegisterIcon("Second", bar, nullptr), 1025);
    // Code points are 0xE000 + id, so ids 1024 and 1025 give 0xE400 to 0xE401, both ends included.
    // The zero that ended the list moves behind the new pair.
    EXPECT_EQ(std::vector<int>(ranges, ranges + 5), (std::vector<int>{0xE000, 0xE0FF, 0xE400, 0xE401, 0}));
    EXPECT_EQ(TlnGui::GetIconCount(), 258);
    EXPECT_STREQ(TlnGui::GetIconName(1025), "Second");
    EXPECT_STREQ(TlnGui::GetIconName(112), "Check");
    for (int id : {-1, 256, 1023, 1026}) EXPECT_STREQ(TlnGui::GetIconName(id), "") << id;

    const struct {
        // Indices run without a gap while ids jump from 255 to 1024, so index 257 is id 1024 +
        // (257 - 256) = 1025.
        int index, id;
    } at[] = {{-1, -1}, {0, 0}, {255, 255}, {256, 1024}, {257, 1025}, {258, -1}};
    for (const auto& c : at) EXPECT_EQ(TlnGui::GetIconIdAt(c.index), c.id) << c.index;

    const struct {
        int id;
        unsigned glyph;
        const char* utf8;
    } glyphs[] = {{0, 0xE000, "\xEE\x80\x80"}, {255, 0xE0FF, "\xEE\x83\xBF"}, {1024, 0xE400, "\xEE\x90\x80"},
                  {1025, 0xE401, "\xEE\x90\x81"}, {1026, 0, ""}, {256, 0, ""}, {-1, 0, ""}};
    for (const auto& g : glyphs) {
        EXPECT_EQ(TlnGui::IconGlyph(g.id), g.glyph) << g.id;
        EXPECT_STREQ(TlnGui::IconGlyphUtf8(g.id), g.utf8) << g.id;
    }
}

TEST_F(Registry, ACallbackStandsInForABuiltInIconUntilItIsTakenBack)
{
    const std::vector<ImVec2> check = draw(112);
    int calls = 0;
    EXPECT_EQ(TlnGui::RegisterIcon("Check", bar, &calls), 112);
    const std::vector<ImVec2> replaced = draw(112);
    // One draw makes one call; registering alone makes none.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(same(replaced, check));
    EXPECT_TRUE(same(replaced, draw(115)));
    EXPECT_EQ(TlnGui::RegisterIcon("check", nullptr, nullptr), 112);
    EXPECT_TRUE(same(draw(112), check));
    EXPECT_STREQ(TlnGui::GetIconName(112), "Check");
    EXPECT_EQ(TlnGui::GetIconCount(), 256);
}

TEST_F(Registry, ARegisteredIconDrawsThroughItsCallbackWithItsUserData)
{
    int calls = 0;
    const int id = TlnGui::RegisterIcon("Bar", bar, &calls);
    ASSERT_EQ(id, 1024);
    EXPECT_FALSE(draw(id).empty());
    EXPECT_EQ(calls, 1);
    // Registering the name again replaces the drawing under the same id.
    EXPECT_EQ(TlnGui::RegisterIcon("BAR", nothing, nullptr), 1024);
    EXPECT_TRUE(draw(id).empty());
    // Unlike a built-in icon, a registered one has no drawing to fall back on: it keeps its id and
    // count but draws nothing.
    EXPECT_EQ(TlnGui::RegisterIcon("Bar", nullptr, nullptr), 1024);
    EXPECT_TRUE(draw(id).empty());
    EXPECT_EQ(TlnGui::GetIconCount(), 257);
    // Beyond the registry, and between the two ranges, nothing is drawn.
    for (int other : {1025, 1023, 256, 2048}) EXPECT_TRUE(draw(other).empty()) << other;
}

TEST_F(Registry, RegistrationIsRefusedForBadNamesAndPastTheLimit)
{
    EXPECT_EQ(TlnGui::RegisterIcon(nullptr, bar, nullptr), -1);
    EXPECT_EQ(TlnGui::RegisterIcon("", bar, nullptr), -1);
    // With no icon of that name there is nothing to take back, so a null callback is refused.
    EXPECT_EQ(TlnGui::RegisterIcon("Unknown", nullptr, nullptr), -1);
    // Refused calls use up no id, which is why the next name still gets 1024.
    EXPECT_EQ(TlnGui::GetIconCount(), 256);

    const std::string long_name(60, 'x');
    EXPECT_EQ(TlnGui::RegisterIcon(long_name.c_str(), bar, nullptr), 1024);
    // The 60 characters are cut to 47 rather than refused.
    EXPECT_EQ(std::strlen(TlnGui::GetIconName(1024)), 47u);
    // Starts at 1 because the long name already holds 1024; "icon5" therefore gets 1029.
    for (int k = 1; k < TlnGui::MaxRegisteredIcons; ++k)
        ASSERT_EQ(TlnGui::RegisterIcon(("icon" + std::to_string(k)).c_str(), bar, nullptr), 1024 + k);
    // Puts one entry in the cache, so that the zero after the refused call proves something.
    TlnGui::AddIcon(list, 112, ImVec2(50, 50), white, 20.0f, 0.0f);
    ASSERT_EQ(TlnGui::GetIconCacheSize(), 1);
    EXPECT_EQ(TlnGui::RegisterIcon("one too many", bar, nullptr), -1);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0); // cleared all the same
    EXPECT_EQ(TlnGui::GetIconCount(), 256 + TlnGui::MaxRegisteredIcons);
    // Entry 3 is the end of the second range: 0xE000 + 2047 = 0xE7FF, the last id when the
    // registry is full.
    EXPECT_EQ(TlnGui::GetIconGlyphRanges()[3], 0xE7FF);
    EXPECT_STREQ(TlnGui::IconGlyphUtf8(2047), "\xEE\x9F\xBF");
    // Known names still take new drawings.
    EXPECT_EQ(TlnGui::RegisterIcon("icon5", nothing, nullptr), 1029);
}

TEST_F(Registry, EveryChangeOfTheRegistryEmptiesTheCache)
{
    // Two different icons make two entries. Each use asserts the 2 first, so the 0 that follows
    // can only come from the registration between them.
    const auto fill_cache = [this] {
        TlnGui::AddIcon(list, 112, ImVec2(50, 50), white, 20.0f, 0.0f);
        TlnGui::AddIcon(list, 113, ImVec2(50, 50), white, 20.0f, 0.0f);
        return TlnGui::GetIconCacheSize();
    };
    ASSERT_EQ(fill_cache(), 2);
    TlnGui::RegisterIcon("Check", bar, nullptr);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0);
    // Icon 112 now draws through bar and still takes a cache entry.
    ASSERT_EQ(fill_cache(), 2);
    TlnGui::RegisterIcon("New", bar, nullptr);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0);
    ASSERT_EQ(fill_cache(), 2);
    // Taking a callback away counts as a change too, though no icon is added.
    TlnGui::RegisterIcon("New", nullptr, nullptr);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0);
}

} // namespace
