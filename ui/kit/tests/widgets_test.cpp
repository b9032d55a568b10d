// The kit's widgets in GUI frames without a renderer: the mouse is fed to
// the library directly, the sheets hold stand-in textures, and what the
// widgets draw is read from their draw lists.
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "eng/gfx/device.h"
#include "gui/hooks/library.h"
#include "gui/motion.h"
#include "ui/kit/modals.h"
#include "ui/kit/space.h"
#include "ui/kit/timers.h"

namespace {

// Size and handle are all the tests rely on: the size turns sprite rectangles into texture
// coordinates, and the handle identifies the sheet's draw commands afterwards.
struct StandInTexture : eng::Texture {
    uint64_t handle;
    StandInTexture(uint64_t h, int w, int hgt) : handle(h)
    {
        desc.width = w;
        desc.height = hgt;
    }
    uint64_t native_handle() const override { return handle; }
};

// A test queues mouse input, runs frames through frame() with its own draw function, then reads
// return values, the click count or the vertices left in the draw lists. The sheets are installed
// by address, so TearDown uninstalls them before `set` goes away, and it removes the hooks while
// the ImGui context still exists.
class Widgets : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    tln::ui::SheetSet set;
    int clicks = 0;
    double clock = 1.0;

    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = ImVec2(1600, 900);
        // Matches the step frame() adds to `clock`, so ImGui's time and the kit's timers advance
        // together.
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        tln::ui::apply_style(ImGui::GetStyle());
        TlnGui::ShutdownMotion();
        TlnGui::InstallLibraryHooks();
        tln::ui::set_scale_mode(0);
        // The area covers the display from its origin, which makes one UI unit one pixel here.
        // Mouse positions, widget rectangles and vertex positions can therefore be compared
        // directly.
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
        tln::ui::set_click_hook([this] { ++clicks; });
        // One 64 x 128 sheet with sprites of one to four frames.
        set.sheets.push_back({"main", "sheet.png"});
        // Frames are stacked downwards from the sheet's top, 16 pixels each, so frame n starts at
        // v = n * 16 / 128. The sprites may overlap because the tests read coordinates, not
        // pixels.
        auto add = [&](const char* name, int frames) {
            set.sprite_index[name].push_back(static_cast<uint32_t>(set.sprites.size()));
            set.sprites.push_back({name, 0, 0, 0, 16, 16 * frames});
        };
        add("one", 1);
        add("two", 2);
        add("three", 3);
        add("four", 4);
        set.textures.push_back(std::make_shared<StandInTexture>(42, 64, 128));
        tln::ui::set_sheets(&set);
    }
    void TearDown() override
    {
        tln::ui::set_sheets(nullptr);
        tln::ui::set_click_hook(nullptr);
        TlnGui::RemoveLibraryHooks();
        TlnGui::ShutdownMotion();
        ImGui::DestroyContext(context);
    }

    void mouse(float x, float y, bool down)
    {
        ImGuiIO& io = ImGui::GetIO();
        // These events are only queued; the next NewFrame applies them, so they take effect in the
        // following frame() call.
        io.AddMousePosEvent(x, y);
        io.AddMouseButtonEvent(0, down);
    }
    void frame(const std::function<void()>& draw)
    {
        // The time moves before drawing, so widgets in this frame already see the new value.
        clock += 1.0 / 60.0;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }
    // A full click at (x, y): the pointer arrives, presses, lets go, a frame each.
    void click_at(float x, float y, const std::function<void()>& draw)
    {
        // ImGui buttons by default fire on release over the item that took the press, so press and
        // release need separate frames. The draw function runs three times per click, and callers
        // therefore accumulate its results.
        mouse(x, y, false);
        frame(draw);
        mouse(x, y, true);
        frame(draw);
        mouse(x, y, false);
        frame(draw);
    }
    // The v of the first image vertex in the named window.
    static float drawn_v(const char* window)
    {
        // Indices are relative to the command's vertex offset, hence the sum below. An image
        // quad's first index is its top-left corner, so the result is the top edge of the frame
        // shown. -1 means that the window does not exist or drew nothing from the sheet.
        ImGuiWindow* w = ImGui::FindWindowByName(window);
        if (!w) return -1.0f;
        for (const ImDrawCmd& cmd : w->DrawList->CmdBuffer)
            // Not GetTexID: the font atlas is never uploaded here.
            if (!cmd.TexRef._TexData && cmd.TexRef._TexID == ImTextureID(42) && cmd.ElemCount > 0)
                return w->DrawList->VtxBuffer[static_cast<int>(cmd.VtxOffset) +
                                              w->DrawList->IdxBuffer[cmd.IdxOffset]]
                    .uv.y;
        return -1.0f;
    }
    // By colour, not alpha: windows fade in over their first frames.
    static bool has_colour(ImDrawList* list, ImU32 colour)
    {
        for (const ImDrawVert& v : list->VtxBuffer)
            if ((v.col & 0x00FFFFFF) == (colour & 0x00FFFFFF)) return true;
        return false;
    }
};

TEST_F(Widgets, SpriteButtonFramesFollowTheStateAndFallBack)
{
    // frames: normal, hover, held, disabled for sprites of 1 to 4 frames.
    const char* names[4] = {"one", "two", "three", "four"};
    // Where frames are missing, held falls back to hover, then normal, and disabled shows the
    // normal frame unless there are four. Held on "three" is frame 2, so the expected v is 2 *
    // 0.125 = 0.25.
    const int expected[4][4] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}, {0, 1, 2, 3}};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(names[n - 1]);
        float m = 16.0f / 128.0f; // one frame of the sheet's height
        auto draw = [&](bool enabled) {
            frame([&] {
                tln::ui::sprite_button("##sb", names[n - 1], enabled, n, "", 100, 100, 64, 32);
            });
        };
        // Each state is drawn twice because ImGui picks the hovered window in NewFrame from the
        // windows it already knows, so a new window can only react from its second frame.
        mouse(10, 10, false);
        draw(true);
        draw(true);
        EXPECT_FLOAT_EQ(drawn_v("##sb"), expected[n - 1][0] * m);
        mouse(120, 110, false);
        draw(true);
        draw(true);
        EXPECT_FLOAT_EQ(drawn_v("##sb"), expected[n - 1][1] * m);
        mouse(120, 110, true);
        draw(true);
        draw(true);
        EXPECT_FLOAT_EQ(drawn_v("##sb"), expected[n - 1][2] * m);
        mouse(120, 110, false);
        // The release is drawn while the button is still enabled, so the press is over before the
        // disabled frame is read and the next sprite begins.
        draw(true);
        mouse(10, 10, false);
        draw(false);
        draw(false);
        EXPECT_FLOAT_EQ(drawn_v("##sb"), expected[n - 1][3] * m);
    }
}

TEST_F(Widgets, AMissingSpriteShowsItsNameAndStillClicks)
{
    bool clicked = false;
    auto button = [&] {
        // Only one of the click's three frames returns true, so the result is gathered with |= and
        // not overwritten.
        clicked |= tln::ui::sprite_button("##missing", "no_such", true, 4, "", 200, 200, 80, 30);
    };
    auto draw = [&] { frame(button); };
    mouse(10, 10, false);
    draw();
    EXPECT_TRUE(has_colour(ImGui::FindWindowByName("##missing")->DrawList, 0xFF3E494D));
    // No image from the sheet may be drawn for an unknown name; only the placeholder's fill shows.
    EXPECT_EQ(drawn_v("##missing"), -1.0f);
    click_at(240, 215, button);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(clicks, 1);
    // Before any sheets are installed: the placeholder too.
    tln::ui::set_sheets(nullptr);
    draw();
    EXPECT_EQ(drawn_v("##missing"), -1.0f);
}

TEST_F(Widgets, DisabledTextButtonsNeverClickAndSuffixesKeepButtonsApart)
{
    int ok_a = 0, ok_b = 0, off = 0;
    auto page = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("page");
        ImGui::SetCursorScreenPos(ImVec2(100, 100));
        // ImGui hides what follows ## but hashes it into the id, so two buttons both labelled "OK"
        // keep separate state. Adding up the returned bools also proves that a click is reported
        // in exactly one frame.
        ok_a += tln::ui::text_button("OK##a", 0, true, 100, 30);
        ImGui::SetCursorScreenPos(ImVec2(300, 100));
        ok_b += tln::ui::text_button("OK##b", 1, true, 100, 30);
        ImGui::SetCursorScreenPos(ImVec2(500, 100));
        off += tln::ui::text_button("Off", 2, false, 100, 30);
        ImGui::End();
    };
    click_at(150, 115, page);
    EXPECT_EQ(ok_a, 1);
    EXPECT_EQ(ok_b, 0);
    EXPECT_EQ(clicks, 1);
    // Hover warmth is the button's own.
    for (int i = 0; i < 20; ++i) frame(page);
    ImGuiWindow* w = ImGui::FindWindowByName("page");
    ImGuiID a = w->GetID("OK##a"), b = w->GetID("OK##b");
    // The probe asks for the tweens under the buttons' own ids, with the target of a hovered
    // button for the first and of an idle one for the second.
    TlnGui::TweenSpec probe;
    probe.duration = 0.12f;
    EXPECT_GT(TlnGui::TweenFloat(a, probe, 1.0f), 0.9f);
    EXPECT_EQ(TlnGui::TweenFloat(b, probe, 0.0f), 0.0f);
    click_at(550, 115, page);
    EXPECT_EQ(off, 0);
    // The click hook must stay silent for a disabled button too, so the count is still the one
    // from the first click.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, TheLabelSizeFollowsTheButtonHeight)
{
    auto label_height = [&](float h) {
        float top = 1e9f, bottom = -1e9f;
        frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::Begin("sizes");
            ImDrawList* list = ImGui::GetWindowDrawList();
            tln::ui::text_button("##frame", 0, true, 200, h); // the frame alone
            int before = list->VtxBuffer.Size;
            // One visible letter is one quad of four vertices, so their vertical extent gives the
            // height of the drawn glyph.
            tln::ui::text_button("H##x", 0, true, 200, h);
            int with_label = list->VtxBuffer.Size;
            // The label's glyphs are the last vertices the button added.
            for (int i = with_label - 4; i < with_label; ++i) {
                top = std::min(top, list->VtxBuffer[i].pos.y);
                bottom = std::max(bottom, list->VtxBuffer[i].pos.y);
            }
            EXPECT_GT(with_label - before, list->VtxBuffer.Size - with_label);
            ImGui::End();
        });
        return bottom - top;
    };
    float tall = label_height(60), short_one = label_height(20);
    // The buttons differ threefold in height but the labels only by about 1.77, so a label does
    // not keep growing in step with its button.
    EXPECT_NEAR(tall / short_one, 17.0f / 9.6f, 0.2f);
}

TEST_F(Widgets, FittedPicturesCropEvenlyOrSqueeze)
{
    tln::ui::Picture wide;
    wide.id = 7;
    wide.width = 200;
    wide.height = 100;
    auto us = [&](bool crop) {
        ImDrawList* list = nullptr;
        float lo = 9, hi = -9;
        frame([&] {
            list = ImGui::GetForegroundDrawList();
            int first = list->VtxBuffer.Size;
            tln::ui::draw_image_fit(list, wide, 0xFFFFFFFF, crop, 100, 100, 100, 100);
            // The foreground list may already hold vertices, so only those added since `first` are
            // examined.
            for (int i = first; i < list->VtxBuffer.Size; ++i) {
                lo = std::min(lo, list->VtxBuffer[i].uv.x);
                hi = std::max(hi, list->VtxBuffer[i].uv.x);
            }
        });
        return std::pair<float, float>(lo, hi);
    };
    // A 200 x 100 picture in a square keeps the middle half of its width when cropped, u from 0.25
    // to 0.75. Squeezed, it keeps the full range from 0 to 1.
    EXPECT_FLOAT_EQ(us(true).first, 0.25f);
    EXPECT_FLOAT_EQ(us(true).second, 0.75f);
    EXPECT_FLOAT_EQ(us(false).first, 0.0f);
    EXPECT_FLOAT_EQ(us(false).second, 1.0f);
    // No picture: the dark fill.
    frame([&] {
        tln::ui::draw_image_fit(ImGui::GetForegroundDrawList(), tln::ui::Picture{}, 0xFFFFFFFF,
                                true, 0, 0, 10, 10);
        EXPECT_TRUE(has_colour(ImGui::GetForegroundDrawList(), 0xFF0A0C0C));
    });
}

TEST_F(Widgets, TheStepperWrapsAndOneItemDisablesIt)
{
    int index = 0, count = 3;
    auto page = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("stepper", nullptr, ImGuiWindowFlags_NoTitleBar);
        ImGui::SetCursorScreenPos(ImVec2(100, 100));
        tln::ui::stepper("s", "value", &index, count, 300, 30);
        ImGui::End();
    };
    click_at(115, 115, page); // "<"
    // Stepping back from 0 wraps to count - 1, here 2; stepping forward from 2 wraps to 0 again.
    EXPECT_EQ(index, 2);
    click_at(385, 115, page); // ">": 100 + 30 + 2 + 236 + 2 .. 400
    EXPECT_EQ(index, 0);
    click_at(385, 115, page);
    EXPECT_EQ(index, 1);
    // The page captures `count` by reference, so the same stepper now has a single item and
    // nowhere to step.
    count = 1;
    index = 0;
    click_at(115, 115, page);
    click_at(385, 115, page);
    EXPECT_EQ(index, 0);
}

TEST_F(Widgets, TheSegmentedSelectorChangesOnlyOnAnotherCell)
{
    int selected = 0, changes = 0;
    const std::vector<std::string_view> items = {"All", "Team", "Clan"};
    auto page = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("segments", nullptr, ImGuiWindowFlags_NoTitleBar);
        ImGui::SetCursorScreenPos(ImVec2(100, 100));
        changes += tln::ui::segmented("seg", items, &selected, 300, 30);
        ImGui::End();
    };
    // Three cells share 300 units from x = 100, so 150 lies in cell 0 and 350 in cell 2. Clicking
    // the selected cell must neither report a change nor call the click hook.
    click_at(150, 115, page); // the selected cell: nothing
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(clicks, 0);
    click_at(350, 115, page);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 1);
    const std::vector<std::string_view> none;
    // An empty list has no cells to divide the width among, and `selected` is still 2 here, so the
    // selector must return before using either.
    frame([&] { EXPECT_FALSE(tln::ui::segmented("empty", none, &selected, 300, 30)); });
}

TEST_F(Widgets, APanelWithoutATitleHasNoBandStripeOrText)
{
    int plain = 0, titled = 0;
    frame([&] {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        int first = list->VtxBuffer.Size;
        // The plain panel has to come first: the list accumulates over the frame and has_colour
        // scans all of it, so a stripe drawn earlier would spoil the check for its absence.
        tln::ui::draw_panel(list, "", false, 100, 100, 300, 200);
        plain = list->VtxBuffer.Size - first;
        EXPECT_FALSE(has_colour(list, 0xFF55ACD5));
        first = list->VtxBuffer.Size;
        tln::ui::draw_panel(list, "Title", true, 500, 100, 300, 200);
        titled = list->VtxBuffer.Size - first;
        EXPECT_TRUE(has_colour(list, 0xFF55ACD5));
        EXPECT_TRUE(has_colour(list, 0xE01B2A2E));
    });
    // The five letters of "Title" are a quad each, 20 vertices in all; the band and the stripe
    // must come on top of that.
    EXPECT_GT(titled, plain + 20);
}

TEST_F(Widgets, TheModalPopsInFromBelowAndSmaller)
{
    ImVec2 pos, size;
    bool open_now = true;
    auto draw = [&] {
        frame([&] {
            // Opens the modal in one frame only, since every further open_modal call would restart
            // the pop-in.
            if (open_now) tln::ui::open_modal("Ask");
            open_now = false;
            if (tln::ui::message_box("Ask", "Question", nullptr, 400, 200)) {
                pos = ImGui::GetWindowPos();
                size = ImGui::GetWindowSize();
                // The popup is ended only when message_box returned true, as ImGui requires for
                // its own popups.
                tln::ui::end_popup();
            }
        });
    };
    draw();
    // At rest the 400 x 200 box is centred in 1600 x 900 at (600, 350). It starts at 94% of its
    // size, 376 x 188, whose centred corner would be (612, 356); the y of 368 puts it 12 units
    // lower.
    EXPECT_FLOAT_EQ(pos.x, 612);
    EXPECT_FLOAT_EQ(pos.y, 368);
    EXPECT_FLOAT_EQ(size.x, 376);
    EXPECT_FLOAT_EQ(size.y, 188);
    // One jump of the clock finishes the animation without drawing the frames between, because the
    // pop-in follows the kit's time and not a frame count.
    clock += 0.3;
    draw();
    EXPECT_FLOAT_EQ(pos.x, 600);
    EXPECT_FLOAT_EQ(pos.y, 350);
    EXPECT_FLOAT_EQ(size.x, 400);
    // Opening again replays it.
    open_now = true;
    draw();
    EXPECT_FLOAT_EQ(size.x, 376);
}

// Needs no fixture: apply_style fills the style object it is given, and an ImGuiStyle can be built
// without a context.
TEST(WidgetStyle, PlainWidgetsTakeTheKitsLook)
{
    ImGuiStyle style;
    tln::ui::apply_style(style);
    EXPECT_EQ(style.FramePadding.x, 8);
    EXPECT_EQ(style.FrameRounding, 2);
    EXPECT_EQ(style.TabRounding, 0);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_NavCursor].x, 0.839f);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_ModalWindowDimBg].w, 0.55f);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_TableRowBgAlt].w, 0.025f);
}

} // namespace
