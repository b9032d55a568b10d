// The draw cache, lazy and animated-height regions, glyph preloading and the
// software screenshots, in GUI frames without a renderer.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/image.h"
#include "gui/draw_cache.h"
#include "gui/motion.h"
#include "gui/tests/gui_frame_fixture.h"

namespace {

using guitest::Drawn;
namespace stdfs = std::filesystem;

// Fixture for the draw cache, lazy, height and glyph tests: the frames of guitest::GuiFrame with
// an empty cache, the mouse far away and a settled window, so that a region records or replays for
// the reason a test sets up and no other.
class DrawCache : public guitest::GuiFrame {
protected:
    void SetUp() override
    {
        GuiFrame::SetUp();
        // The cache knows its context by address, and this test's context
        // can sit where the last test's was: shown none for a moment, it
        // starts again from nothing, its frame and style hash forgotten.
        ImGuiContext* own = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(nullptr);
        TlnGui::ClearDrawCache();
        ImGui::SetCurrentContext(own);
        TlnGui::ClearDrawCache();
        // The mouse over a region keeps it recording, so it starts far outside every window.
        ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
        for (int i = 0; i < 20; ++i) frame([] {}); // the window's fade-in is over
    }
    void TearDown() override
    {
        // The regions go while this test's context is still the current one, before the base class
        // tears down.
        TlnGui::ClearDrawCache();
        GuiFrame::TearDown();
    }

    // Text, a widget and raw drawing together, so a replay has to bring back all three kinds. The
    // circle does not move the layout cursor; the Dummy after it does.
    static void content()
    {
        ImGui::Text("Cached text %d", 42);
        ImGui::Button("A button", ImVec2(120, 30));
        ImGui::GetWindowDrawList()->AddCircleFilled(ImGui::GetCursorScreenPos(), 10.0f, IM_COL32(200, 50, 50, 255));
        ImGui::Dummy(ImVec2(20, 20));
    }

    // What one frame did: recorded is BeginDrawCache's answer, and drawn holds the region's
    // vertices whether its body ran or the cache replayed them.
    struct Result {
        bool recorded = false;
        Drawn drawn;
        ImVec2 after; // the cursor after the region
    };
    // One frame with the cached region at the window's top (after `before`).
    Result region(const std::function<void()>& before = [] {}, const std::function<void()>& inside = content,
                  bool force = false)
    {
        Result r;
        frame([&] {
            // Runs outside the capture, so what it draws moves the region without entering the
            // vertices that are compared.
            before();
            r.drawn = drawn([&] {
                r.recorded = TlnGui::BeginDrawCache("region", force);
                // False means the cache has already put out the vertices and moved the cursor. The
                // body is then skipped, and EndDrawCache with it, since it pairs with a true
                // Begin.
                if (r.recorded) {
                    inside();
                    TlnGui::EndDrawCache();
                }
            });
            r.after = ImGui::GetCursorScreenPos();
        });
        return r;
    }
    // Compares positions, texture coordinates and colours with no tolerance: a replay has to give
    // the recorded values themselves, not close ones.
    static bool same_vertices(const Drawn& a, const Drawn& b)
    {
        if (a.v.size() != b.v.size()) return false;
        for (size_t i = 0; i < a.v.size(); ++i)
            if (a.v[i].pos.x != b.v[i].pos.x || a.v[i].pos.y != b.v[i].pos.y || a.v[i].uv.x != b.v[i].uv.x ||
                a.v[i].uv.y != b.v[i].uv.y || a.v[i].col != b.v[i].col)
                return false;
        return true;
    }
    static int replays()
    {
        // Starts at -1 so that a count that was never written cannot pass for zero. The count is
        // of one frame, not a running total: three replaying frames in a row give 1 every time.
        int n = -1;
        TlnGui::GetDrawCacheStats(nullptr, &n);
        return n;
    }
    // The regions the cache holds now, nested ones included, whether or not they were drawn in the
    // last frame.
    static int regions()
    {
        int n = -1;
        TlnGui::GetDrawCacheStats(&n, nullptr);
        return n;
    }
};

TEST_F(DrawCache, ARegionRecordsOnceAndReplaysTheSameVerticesFromItsSecondFrame)
{
    const Result first = region();
    EXPECT_TRUE(first.recorded);
    EXPECT_EQ(replays(), 0);
    // Without a minimum, two empty captures would compare equal and the test would prove nothing.
    ASSERT_GT(first.drawn.v.size(), 20u);
    for (int i = 0; i < 3; ++i) {
        const Result again = region();
        EXPECT_FALSE(again.recorded);
        EXPECT_EQ(replays(), 1);
        EXPECT_TRUE(same_vertices(again.drawn, first.drawn));
        // What follows the region must not shift when its body is skipped, so the cursor has to
        // land where the recording left it.
        EXPECT_EQ(again.after.x, first.after.x);
        EXPECT_EQ(again.after.y, first.after.y);
    }
    EXPECT_EQ(regions(), 1);
}

TEST_F(DrawCache, AReplayAcrossThe16BitVertexLimitRebasesItsIndices)
{
    // Lets a draw list with 16-bit indices go on past 65,536 vertices by opening a command with a
    // new VtxOffset.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    frame([] {});
    // 63,000 vertices before the region; the region's own 8,000 cross the
    // limit, so the list starts a new vertex offset inside it.
    auto before = [] {
        ImDrawList* d = ImGui::GetWindowDrawList();
        for (int i = 0; i < 15750; ++i) d->AddRectFilled(ImVec2(1, 1), ImVec2(2, 2), IM_COL32(1, 2, 3, 255));
    };
    auto inside = [] {
        ImDrawList* d = ImGui::GetWindowDrawList();
        // A rectangle is 4 vertices, so the 63,000 before leave room for at most 634 of these
        // 2,000 under the limit. Position and colour change with i, so an index that is off names
        // a visibly different vertex.
        for (int i = 0; i < 2000; ++i)
            d->AddRectFilled(ImVec2(float(i % 300), float(i / 300)), ImVec2(float(i % 300) + 1, float(i / 300) + 1),
                             IM_COL32(i & 0xFF, 9, 9, 255));
        ImGui::Dummy(ImVec2(300, 8));
    };
    // Every index of the frame in draw order, as the vertex it names.
    auto indexed = [] {
        std::vector<ImDrawVert> out;
        bool offset_seen = false;
        // The draw data is that of the last finished frame and the next frame replaces it, so the
        // recording's indices have to be read before the replay's frame runs.
        const ImDrawList* list = ImGui::GetDrawData()->CmdLists[0];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            offset_seen |= cmd.VtxOffset > 0;
            for (unsigned k = 0; k < cmd.ElemCount; ++k) {
                // An index counts from its command's VtxOffset, not from the start of the buffer:
                // with an offset of 65,000, a stored 3 names vertex 65,003.
                const unsigned v = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)];
                EXPECT_LT(v, unsigned(list->VtxBuffer.Size));
                // EXPECT_LT does not stop the test, so a bad index must be kept from reading past
                // the buffer.
                if (v < unsigned(list->VtxBuffer.Size)) out.push_back(list->VtxBuffer[int(v)]);
            }
        }
        // If no command had an offset, the limit was not crossed and the comparison would say
        // nothing about rebasing.
        EXPECT_TRUE(offset_seen);
        return Drawn{out};
    };
    const Result first = region(before, inside);
    ASSERT_TRUE(first.recorded);
    const Drawn recorded = indexed();
    const Result replay = region(before, inside);
    ASSERT_FALSE(replay.recorded);
    // Equal vertices are not enough here, as the indices could still point at the wrong ones; the
    // comparison through the indices below settles that.
    EXPECT_TRUE(same_vertices(replay.drawn, first.drawn));
    const Drawn replayed = indexed();
    // 15,750 + 2,000 rectangles of 6 indices make 106,500, so both groups are in the list.
    EXPECT_GT(replayed.v.size(), 100000u);
    EXPECT_TRUE(same_vertices(replayed, recorded));
}

TEST_F(DrawCache, HoveringKeepsItRecordingUntil31FramesAfterTheMouseLeft)
{
    region();
    ASSERT_FALSE(region().recorded);
    // Just inside the region's top left corner. The region was replaying a frame ago, so the
    // recordings that follow come from the hover.
    ImGui::GetIO().MousePos = ImVec2(origin.x + 5, origin.y + 5);
    EXPECT_TRUE(region().recorded);
    EXPECT_TRUE(region().recorded);
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    // The last hovered frame was the one before: 30 more frames record.
    for (int i = 1; i <= 30; ++i) EXPECT_TRUE(region().recorded) << i;
    // With the last hovered frame as n, frames n + 1 to n + 30 record and n + 31 is the first to
    // replay.
    EXPECT_FALSE(region().recorded);
}

TEST_F(DrawCache, AMoveOfOnePixelAFontSizeOrAStyleValueRecordsAgain)
{
    // One way to change the look or place of a region. An entry uses change for a state that
    // lasts, or before and after for one that has to be set up again in every frame.
    struct Case {
        const char* name;
        std::function<void()> change; // once, between two frames
        std::function<void()> before; // every frame from the change on
        std::function<void()> after;
    };
    const auto nothing = [] {};
    // Some entries, such as the tooltip delay, alter nothing that the region draws. They still
    // have to cause a recording, because the style counts as a whole and not by what a region uses
    // of it.
    const Case cases[] = {
        {"one pixel down", nothing, [] { ImGui::Dummy(ImVec2(0, 1)); }, nothing},
        {"one pixel right", nothing, [] { ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 1); }, nothing},
        {"a font size", nothing, [] { ImGui::PushFont(nullptr, 21.0f); }, [] { ImGui::PopFont(); }},
        {"a style size", [] { ImGui::GetStyle().FrameRounding += 1.0f; }, nothing, nothing},
        {"a style colour", [] { ImGui::GetStyle().Colors[ImGuiCol_Button].x *= 0.5f; }, nothing, nothing},
        {"a style flag", [] { ImGui::GetStyle().AntiAliasedFill = !ImGui::GetStyle().AntiAliasedFill; }, nothing,
         nothing},
        {"a tooltip delay", [] { ImGui::GetStyle().HoverDelayNormal += 0.1f; }, nothing, nothing},
        {"a size the library keeps unread", [] { ImGui::GetStyle().SeparatorSize += 1.0f; }, nothing, nothing},
        {"the framebuffer scale", [] { ImGui::GetIO().DisplayFramebufferScale = ImVec2(2, 2); }, nothing, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from default looks and an empty cache; otherwise the change of one
        // case would still be in force in the next.
        TlnGui::ClearDrawCache();
        ImGui::GetStyle() = ImGuiStyle();
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(1, 1);
        region();
        ASSERT_FALSE(region().recorded);
        c.change();
        bool recorded[2] = {};
        // Written out instead of calling region(), because after() has to run inside the same
        // frame once the region is closed: a pushed font must be popped before the frame ends.
        for (bool& r : recorded)
            frame([&] {
                c.before();
                r = TlnGui::BeginDrawCache("region");
                if (r) {
                    content();
                    TlnGui::EndDrawCache();
                }
                c.after();
            });
        EXPECT_TRUE(recorded[0]);
        // A change costs one recording. If the second frame recorded too, the cache would be
        // comparing against the old look for good.
        EXPECT_FALSE(recorded[1]) << "the changed look replays from its second frame";
    }
    ImGui::GetStyle() = ImGuiStyle();
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(1, 1);
}

TEST_F(DrawCache, TheStylesPaddingBytesNeverCount)
{
    // The bytes between the last flag and the next float belong to no field.
    const size_t from = offsetof(ImGuiStyle, AntiAliasedFill) + sizeof(bool);
    const size_t to = offsetof(ImGuiStyle, CurveTessellationTol);
    // Without a gap there would be nothing to overwrite, and with the two in reverse order the
    // unsigned to - from would wrap to a huge length for memset.
    ASSERT_LT(from, to);
    region();
    ASSERT_FALSE(region().recorded);
    // The fields keep their values and only the gap between them changes, so a comparison over the
    // raw bytes of the whole style would record here.
    std::memset(reinterpret_cast<unsigned char*>(&ImGui::GetStyle()) + from, 0xAB, to - from);
    EXPECT_FALSE(region().recorded);
}

TEST_F(DrawCache, ARegionWithADrawCallbackNeverReplays)
{
    auto with_callback = [] {
        content();
        // The callback does nothing; its presence in the region is what counts. The text after it
        // makes the region go on in a further draw command.
        ImGui::GetWindowDrawList()->AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, nullptr);
        ImGui::Text("after the callback");
    };
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(region([] {}, with_callback).recorded) << i;
    // Without it the same region replays again.
    region();
    // The frame before had to record, as the callback had left nothing to replay; this one can use
    // that recording.
    EXPECT_FALSE(region().recorded);
}

TEST_F(DrawCache, ForcingRecordsEveryFrameAndClearingDropsEveryRegion)
{
    region();
    // The region was ready to replay, so this recording is due to the flag alone. The next line
    // shows that a forced recording serves the frame after it like any other.
    EXPECT_TRUE(region([] {}, content, true).recorded);
    EXPECT_FALSE(region().recorded);
    TlnGui::ClearDrawCache();
    EXPECT_EQ(regions(), 0);
    EXPECT_TRUE(region().recorded);
}

TEST_F(DrawCache, AFrameWithoutTheRegionMakesItRecordAgain)
{
    region();
    // One frame without the call is enough; the region need not have been dropped from the cache.
    frame([] {});
    EXPECT_TRUE(region().recorded);
    EXPECT_FALSE(region().recorded);
}

TEST_F(DrawCache, NestedRegionsDrawEveryFrameInsideAnOuterOneThatReplays)
{
    int inner_recorded = 0;
    auto nested = [&] {
        ImGui::Text("outer");
        // The levels open inside one another without closing, so at the deepest point eleven
        // regions are open, the outer one included.
        for (int depth = 0; depth < 10; ++depth) {
            char label[16];
            std::snprintf(label, sizeof label, "inner%d", depth);
            if (!TlnGui::BeginDrawCache(label)) return; // never: nested regions do not replay
            ++inner_recorded;
            ImGui::Text("level %d", depth);
        }
        // One End for every Begin above; the outer region's own End follows in region().
        for (int depth = 0; depth < 10; ++depth) TlnGui::EndDrawCache();
    };
    const Result first = region([] {}, nested);
    EXPECT_TRUE(first.recorded);
    EXPECT_EQ(inner_recorded, 10);
    const Result replay = region([] {}, nested);
    EXPECT_FALSE(replay.recorded);
    // Still 10: the outer replay skips the whole body, so no inner Begin is reached, yet the
    // vertices below include what the inner regions drew.
    EXPECT_EQ(inner_recorded, 10);
    EXPECT_TRUE(same_vertices(replay.drawn, first.drawn));
    // The outer region and ten inner ones. Those inside keep their entries although they do not
    // replay on their own.
    EXPECT_EQ(regions(), 11);
}

TEST_F(DrawCache, AnEndWithNothingOpenDoesNothing)
{
    frame([] {
        // No Begin came before any of these. The text after them shows that the window is still
        // open and can be drawn into.
        TlnGui::EndDrawCache();
        TlnGui::EndLazy();
        TlnGui::EndAnimatedHeight();
        ImGui::Text("still drawing");
    });
    EXPECT_EQ(regions(), 0);
}

TEST_F(DrawCache, RegionsUnusedFor120FramesGoAtTheNextSweep)
{
    frame([] {
        if (TlnGui::BeginDrawCache("once")) TlnGui::EndDrawCache();
    });
    EXPECT_EQ(regions(), 1);
    // Goes 80 frames past the limit of 120, which leaves time for a sweep to come round. "region"
    // is used in all of them and so never grows old.
    for (int i = 0; i < 200; ++i) region();
    EXPECT_EQ(regions(), 1); // "region" stayed, "once" went
    frame([] {
        EXPECT_TRUE(TlnGui::BeginDrawCache("once"));
        TlnGui::EndDrawCache();
    });
    // A return after a gap records in any case, so the recording above does not prove the removal;
    // the count rising from 1 to 2 does.
    EXPECT_EQ(regions(), 2);
}

TEST_F(DrawCache, AnotherGuiContextStartsWithNoRegions)
{
    region();
    EXPECT_EQ(regions(), 1);
    ImGuiContext* mine = ImGui::GetCurrentContext();
    ImGuiContext* other = ImGui::CreateContext();
    // CreateContext leaves an existing current context in place, so the new one has to be made
    // current by hand.
    ImGui::SetCurrentContext(other);
    EXPECT_EQ(regions(), 0);
    ImGui::DestroyContext(other);
    // Destroying the current context leaves none current, so this one has to be set again before
    // any further ImGui call.
    ImGui::SetCurrentContext(mine);
    // Coming back does not bring the old regions back: the cache serves one context at a time and
    // forgets its regions at the switch.
    EXPECT_EQ(regions(), 0);
    EXPECT_TRUE(region().recorded);
}

// [SECTION] Lazy and animated heights

TEST_F(DrawCache, ALazyRegionFarOutsideTheViewTakesItsLastMeasuredSize)
{
    // The cursor moves by an item's height plus this spacing, so every expected advance below
    // includes it.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // The view is 400 high; half of it is the margin on either side.
    bool submitted = false;
    float advance = 0;
    // Places the region offset pixels down. With the view of 400 and its margin of 200, an offset
    // of 500 is near enough to be submitted and 2000 is not.
    auto lazy = [&](float offset, float estimate) {
        frame([&] {
            ImGui::Dummy(ImVec2(0, offset));
            const float y0 = ImGui::GetCursorScreenPos().y;
            submitted = TlnGui::BeginLazy("lazy", estimate);
            if (submitted) {
                ImGui::Dummy(ImVec2(50, 123));
                TlnGui::EndLazy();
            }
            advance = ImGui::GetCursorScreenPos().y - y0;
        });
    };
    // Never measured so far, so the estimate of 77 takes the region's place.
    lazy(2000, 77);
    EXPECT_FALSE(submitted);
    EXPECT_FLOAT_EQ(advance, 77 + spacing);
    lazy(2000, 0); // the frame height stands in
    EXPECT_FLOAT_EQ(advance, ImGui::GetFrameHeight() + spacing);
    lazy(500, 77); // below the view but within half a view
    EXPECT_TRUE(submitted);
    EXPECT_FLOAT_EQ(advance, 123 + spacing);
    // The 123 measured while it was submitted now wins over the estimate of 77.
    lazy(2000, 77);
    EXPECT_FALSE(submitted);
    EXPECT_FLOAT_EQ(advance, 123 + spacing);
    frame([&] {
        ImGui::Dummy(ImVec2(0, 2000));
        EXPECT_FALSE(TlnGui::BeginLazy("lazy", 77));
        // The width is remembered as well: the item standing in for the region is as wide as the
        // Dummy was.
        EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, 50);
    });
}

TEST_F(DrawCache, AnAnimatedHeightKeepsTheOldHeightOnTheChangeAndEasesToTheNew)
{
    float content_height = 100;
    float advance = 0, clip_height = -1;
    auto animated = [&] {
        frame([&] {
            const float y0 = ImGui::GetCursorScreenPos().y;
            TlnGui::BeginAnimatedHeight("grow", 0.2f);
            // Read after Begin, this is the height at which the content gets cut off. It has to
            // agree with the height that the layout advances by.
            clip_height = ImGui::GetWindowDrawList()->GetClipRectMax().y - y0;
            ImGui::Dummy(ImVec2(100, content_height));
            TlnGui::EndAnimatedHeight();
            advance = ImGui::GetCursorScreenPos().y - y0 - ImGui::GetStyle().ItemSpacing.y;
        });
    };
    animated();
    EXPECT_FLOAT_EQ(advance, 100); // the first frame shows the natural height
    animated();
    EXPECT_FLOAT_EQ(advance, 100);
    EXPECT_FLOAT_EQ(clip_height, 100);
    // The frame of the change still shows 100, since the new height becomes known when the content
    // has been submitted, after the clip was set.
    content_height = 200;
    animated();
    EXPECT_FLOAT_EQ(advance, 100);
    std::vector<float> heights;
    // 30 frames of 10 ms make 300 ms, past the 200 ms of the animation, so the last height must be
    // the target itself. Entry 8 is the ninth frame, 90 ms in, and must still be short of it.
    for (int i = 0; i < 30; ++i) {
        animated();
        heights.push_back(advance);
        EXPECT_NEAR(clip_height, advance, 1.0f); // the layout truncates
    }
    EXPECT_GT(heights.front(), 100);
    EXPECT_LT(heights.front(), 200);
    for (size_t i = 1; i < heights.size(); ++i) EXPECT_GE(heights[i], heights[i - 1]);
    EXPECT_LT(heights[8], 200); // 0.2 s at 10 ms a frame
    EXPECT_FLOAT_EQ(heights.back(), 200);
}

TEST_F(DrawCache, WithMotionOffAnAnimatedHeightFollowsAtOnce)
{
    // Scales every duration to nothing. The one frame of delay stays, as it comes from measuring
    // the content and not from easing.
    TlnGui::GetMotionSettings()->duration_scale = 0;
    float content_height = 100, advance = 0;
    auto animated = [&] {
        frame([&] {
            const float y0 = ImGui::GetCursorScreenPos().y;
            TlnGui::BeginAnimatedHeight("grow", 0.2f);
            ImGui::Dummy(ImVec2(100, content_height));
            TlnGui::EndAnimatedHeight();
            advance = ImGui::GetCursorScreenPos().y - y0 - ImGui::GetStyle().ItemSpacing.y;
        });
    };
    animated();
    content_height = 40;
    animated(); // the frame of the change keeps the old height
    EXPECT_FLOAT_EQ(advance, 100);
    animated();
    EXPECT_FLOAT_EQ(advance, 40);
}

// [SECTION] Glyphs

TEST_F(DrawCache, PreloadingBakesEachNewGlyphOnce)
{
    frame([] {
        ImFont* font = ImGui::GetFont();
        EXPECT_EQ(TlnGui::PreloadGlyphRange(0x10000, 0x10010, nullptr, 0), 0);
        // A range that ends before it starts is empty and bakes nothing.
        EXPECT_EQ(TlnGui::PreloadGlyphRange('Z', 'A', nullptr, 0), 0);
        EXPECT_EQ(TlnGui::PreloadGlyphRange('A', 'Z', font, 37.0f), 26);
        // The same letters at the same size are there already. The return value counts newly baked
        // glyphs, not the characters asked for.
        EXPECT_EQ(TlnGui::PreloadGlyphRange('A', 'Z', font, 37.0f), 0);
        EXPECT_EQ(TlnGui::PreloadGlyphs(nullptr, font, 37.0f), 0);
        EXPECT_EQ(TlnGui::PreloadGlyphs("ABBA", font, 37.0f), 0);
        // Five characters but four glyphs, as the l comes twice; the capitals baked above do not
        // cover the small letters.
        EXPECT_EQ(TlnGui::PreloadGlyphs("hello", font, 37.0f), 4);
        // Past 0xFFFF nothing is baked; below 32 neither.
        EXPECT_EQ(TlnGui::PreloadGlyphs("\xF0\x9F\x98\x80\t\n", font, 37.0f), 0);
    });
}

TEST_F(DrawCache, AMalformedSequenceGivesTheReplacementAndDecodingResumesAtTheBadByte)
{
    struct Case {
        const char* text;
        const char* resumed; // glyphs that must be baked afterwards
    };
    // The literals are split where a letter follows a hex escape: b to e are hex digits and would
    // otherwise become part of it. The last entry is well formed and checks that a whole sequence
    // leaves its neighbours intact.
    const Case cases[] = {
        {"a\xE2\x82" "b", "ab"}, {"\x80" "c", "c"}, {"\xC3" "d", "d"}, {"\xF0\x9F" "e", "e"}, {"x\xC3\xA9y", "xy"},
    };
    float size = 40.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Baked glyphs belong to a size, so a letter loaded by an earlier case cannot make this
        // one pass.
        size += 1.0f; // a size of its own, baked from nothing
        frame([&] {
            ImFont* font = ImGui::GetFont();
            const int added = TlnGui::PreloadGlyphs(c.text, font, size);
            ImFontBaked* baked = font->GetFontBaked(size);
            for (const char* p = c.resumed; *p; ++p) EXPECT_TRUE(baked->IsGlyphLoaded(ImWchar(*p))) << *p;
            // A lower bound, because the replacement glyph may be baked as well and add to the
            // count.
            EXPECT_GE(added, int(std::strlen(c.resumed)));
        });
    }
}

// [SECTION] Screenshots

class Screenshot : public DrawCache {
protected:
    std::string folder;
    void SetUp() override
    {
        DrawCache::SetUp();
        // mkdtemp writes the folder's name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tln_shot_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // With an error code remove_all reports a failure there instead of throwing, so the rest
        // of the teardown still runs.
        stdfs::remove_all(folder, ec);
        DrawCache::TearDown();
    }
    // The frame with a second window at (200, 150) whose body `body` draws.
    void shot_frame(ImGuiWindowFlags flags, const std::function<void()>& body)
    {
        frame([&] {
            // Closes the window that frame() opened. The Begin below has no End here, since the
            // one that frame() makes closes it, and so the pairs balance.
            ImGui::End();
            ImGui::SetNextWindowPos(ImVec2(200, 150));
            ImGui::SetNextWindowSize(ImVec2(300, 200));
            ImGui::Begin("shot", nullptr, flags);
            body();
        });
    }
    static bool load(const std::string& path, eng::Image& out)
    {
        const auto bytes = eng::fs::read_file(path);
        std::string error;
        // The bytes are tested first, so a file that could not be read gives false and is not
        // dereferenced.
        return bytes && eng::decode_image(bytes->data(), bytes->size(), out, &error);
    }
};

TEST_F(Screenshot, AWindowThatDrewNothingVisibleWritesNoFile)
{
    const std::string path = folder + "/empty.png";
    for (int i = 0; i < 3; ++i)
        shot_frame(ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground, [] {
            // With an alpha of 0 the rectangle adds nothing to the draw list, and the flags take
            // away the window's own background and decoration.
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(210, 160), ImVec2(260, 200), IM_COL32(255, 0, 0, 0));
        });
    EXPECT_FALSE(TlnGui::SaveWindowScreenshot("shot", path.c_str(), IM_COL32_BLACK));
    EXPECT_FALSE(TlnGui::SaveWindowScreenshot("no such window", path.c_str(), IM_COL32_BLACK));
    EXPECT_FALSE(TlnGui::SaveWindowScreenshot(nullptr, path.c_str(), IM_COL32_BLACK));
    EXPECT_FALSE(TlnGui::SaveWindowScreenshot("shot", nullptr, IM_COL32_BLACK));
    // Checked after all four calls: none of the refusals may leave a file behind.
    EXPECT_FALSE(stdfs::exists(path));
}

TEST_F(Screenshot, AWindowShotHoldsItsChildrenCroppedToWhatTheWindowDrew)
{
    const ImU32 red = IM_COL32(255, 0, 0, 255), green = IM_COL32(0, 255, 0, 255);
    auto body = [&] {
        // 140 x 90 pixels, the size the picture must have. Its top left corner at (220, 170)
        // becomes pixel (0, 0).
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(220, 170), ImVec2(360, 260), red);
        ImGui::SetCursorScreenPos(ImVec2(300, 200));
        ImGui::BeginChild("inner", ImVec2(100, 100), 0, ImGuiWindowFlags_NoBackground);
        // Partly past the window's own drawing: that part is cropped away.
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(330, 230), ImVec2(390, 250), green);
        ImGui::EndChild();
    };
    // A new window fades in, so the shot waits until its colours are at full strength.
    for (int i = 0; i < 20; ++i) shot_frame(ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground, body);
    const std::string path = folder + "/window.png";
    ASSERT_TRUE(TlnGui::SaveWindowScreenshot("shot", path.c_str(), IM_COL32(0, 0, 64, 255)));
    eng::Image image;
    ASSERT_TRUE(load(path, image));
    EXPECT_EQ(image.width, 140u);
    EXPECT_EQ(image.height, 90u);
    auto px = [&](int x, int y) {
        const uint8_t* p = &image.pixels[(size_t(y) * image.width + size_t(x)) * 4];
        return IM_COL32(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(px(0, 0), red);
    EXPECT_EQ(px(139, 89), red);
    EXPECT_EQ(px(115, 65), green); // the child's, at (335, 235)
    // Column 139 is x = 359, the last one kept; the green goes on to 390 and loses its right 30
    // pixels.
    EXPECT_EQ(px(139, 65), green);
    // The main window is another window: not in the shot of this one.
    const std::string other = folder + "/widgets.png";
    ASSERT_TRUE(TlnGui::SaveWindowScreenshot("widgets", other.c_str(), IM_COL32(0, 0, 64, 255)));
    ASSERT_TRUE(load(other, image));
    // Its border's anti-aliased lines reach a pixel or two past its edges.
    EXPECT_NEAR(double(image.width), 600, 2);
    EXPECT_NEAR(double(image.height), 400, 2);
    EXPECT_NE(px(250, 200), red);
}

TEST_F(Screenshot, AFrameShotHasTheDisplaySize)
{
    shot_frame(0, [] { ImGui::Button("Shot"); });
    const std::string path = folder + "/frame.png";
    ASSERT_TRUE(TlnGui::SaveFrameScreenshot(path.c_str(), IM_COL32(10, 20, 30, 255)));
    EXPECT_FALSE(TlnGui::SaveFrameScreenshot(nullptr, IM_COL32_BLACK));
    eng::Image image;
    ASSERT_TRUE(load(path, image));
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
    // The blue byte of the bottom right pixel. No window reaches there, so it shows that the
    // background colour fills the picture to its last pixel.
    EXPECT_EQ(image.pixels[(599 * 800 + 799) * 4 + 2], 30);
}

} // namespace
