// The GUI library's own widgets, windows and scrolling under the motion
// engine: a context of the library with the hooks installed, driven through
// its IO events at a fixed frame time, read back from its draw lists.
#include "gui/hooks/library.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "gui/motion.h"

namespace {

constexpr float dt = 0.01f;

const ImVec4 red(1, 0, 0, 1);
const ImVec4 blue(0, 0, 1, 1);

class LibraryHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr; // no settings file in the working folder
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        TlnGui::ShutdownMotion();
        TlnGui::InstallLibraryHooks();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = dt;
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.Fonts->AddFontDefault();
        ImGuiStyle& style = ImGui::GetStyle();
        style.Colors[ImGuiCol_Button] = red;
        style.Colors[ImGuiCol_ButtonHovered] = blue;
        style.Colors[ImGuiCol_ButtonActive] = ImVec4(0, 1, 0, 1);
        style.Colors[ImGuiCol_CheckMark] = ImVec4(0, 1, 1, 1);
    }
    void TearDown() override
    {
        TlnGui::RemoveLibraryHooks();
        TlnGui::ShutdownMotion();
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        ImGui::DestroyContext(ctx);
    }
    void frame(const std::function<void()>& body)
    {
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }
    // A fixed window holding `body`; the first item sits at (18, 35).
    std::function<void()> in_window(std::function<void()> body, const char* name = "W")
    {
        return [body, name] {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::SetNextWindowSize(ImVec2(300, 300));
            ImGui::Begin(name);
            body();
            ImGui::End();
        };
    }
    // A 100 x 30 button whose rectangle lands in `item`.
    std::function<void()> fade_button()
    {
        return in_window([this] {
            ImGui::Button("Fade", ImVec2(100, 30));
            item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        });
    }
    static ImDrawList* list_of(const char* name) { return ImGui::FindWindowByName(name)->DrawList; }
    // A 200 px high child of 200 lines in window `name`, settled; the child
    // lands in `list`.
    std::function<void()> settled_list(ImGuiWindow*& list, const char* name)
    {
        ImGuiWindow** out = &list;
        auto body = in_window([out] {
            ImGui::BeginChild("List", ImVec2(0, 200));
            for (int i = 0; i < 200; ++i) ImGui::Text("Line %d", i);
            *out = ImGui::GetCurrentWindow();
            ImGui::EndChild();
        }, name);
        for (int i = 0; i < 30; ++i) frame(body);
        return body;
    }
    // The left button pressed at `from` and moved up in six 10 px steps, a
    // frame each.
    void press_and_drag_up(const std::function<void()>& body, ImVec2 from)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(from.x, from.y);
        frame(body);
        io.AddMouseButtonEvent(0, true);
        frame(body);
        for (int i = 1; i <= 6; ++i) {
            io.AddMousePosEvent(from.x, from.y - 10.0f * i);
            frame(body);
        }
    }
    // The colour of the vertex drawn at `p` (the first one there).
    static ImU32 colour_at(const ImDrawList* list, ImVec2 p)
    {
        for (const ImDrawVert& v : list->VtxBuffer)
            if (std::fabs(v.pos.x - p.x) < 0.01f && std::fabs(v.pos.y - p.y) < 0.01f) return v.col;
        return 0;
    }
    ImGuiContext* ctx = nullptr;
    ImRect item;
};

float channel(ImU32 c, int shift)
{
    return (float)((c >> shift) & 0xFF);
}

TEST_F(LibraryHooks, UpdateMotionRunsAtTheEndOfEveryNewFrame)
{
    const double before = TlnGui::GetAnimationTime();
    for (int i = 0; i < 10; ++i) frame([] {});
    EXPECT_NEAR(TlnGui::GetAnimationTime() - before, 10 * dt, 1e-6);
}

TEST_F(LibraryHooks, HoverFadesInAndBackOut)
{
    auto body = fade_button();
    for (int i = 0; i < 30; ++i) frame(body); // the window's own fade-in is over
    const ImVec2 corner = item.Min;
    EXPECT_EQ(colour_at(list_of("W"), corner), ImGui::GetColorU32(red));
    ImGui::GetIO().AddMousePosEvent(item.GetCenter().x, item.GetCenter().y);
    // 0.08 s in: mid-fade after 0.04 s, at the hovered colour from 0.08 s.
    for (int i = 0; i < 4; ++i) frame(body);
    ImU32 mid = colour_at(list_of("W"), corner);
    EXPECT_GT(channel(mid, 16), 3.0f);         // some blue
    EXPECT_LT(channel(mid, 16), 255.0f - 3.0f); // not all of it
    EXPECT_GT(channel(mid, 0), 3.0f);          // some red left
    for (int i = 0; i < 4; ++i) frame(body);
    EXPECT_EQ(colour_at(list_of("W"), corner), ImGui::GetColorU32(blue));
    // 0.16 s back: still on the way at 0.12 s.
    ImGui::GetIO().AddMousePosEvent(600, 500);
    for (int i = 0; i < 12; ++i) frame(body);
    EXPECT_NE(colour_at(list_of("W"), corner), ImGui::GetColorU32(red));
    for (int i = 0; i < 4; ++i) frame(body);
    EXPECT_EQ(colour_at(list_of("W"), corner), ImGui::GetColorU32(red));
}

TEST_F(LibraryHooks, MotionOffSwitchesAtOnce)
{
    struct Case {
        const char* what;
        std::function<void(TlnGui::MotionSettings&)> set;
    } cases[] = {
        {"duration scale 0", [](TlnGui::MotionSettings& s) { s.duration_scale = 0.0f; }},
        {"colour animations off", [](TlnGui::MotionSettings& s) { s.colour_animations = false; }},
        {"no hooks", [](TlnGui::MotionSettings&) { TlnGui::RemoveLibraryHooks(); }},
    };
    for (const Case& c : cases) {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        TlnGui::ShutdownMotion();
        TlnGui::InstallLibraryHooks();
        c.set(*TlnGui::GetMotionSettings());
        ImGui::GetIO().AddMousePosEvent(600, 500);
        auto body = fade_button();
        frame(body);
        frame(body);
        ImGui::GetIO().AddMousePosEvent(item.GetCenter().x, item.GetCenter().y);
        frame(body);
        EXPECT_EQ(colour_at(list_of("W"), item.Min), ImGui::GetColorU32(blue)) << c.what;
        EXPECT_EQ(TlnGui::CountActiveTweens(), 0) << c.what;
    }
}

TEST_F(LibraryHooks, PressShrinksTheButtonToNinetySixPercent)
{
    float width = 0;
    auto body = in_window([&] {
        const ImDrawList* dl = ImGui::GetWindowDrawList();
        const int start = dl->VtxBuffer.Size;
        ImGui::Button("Press", ImVec2(100, 30));
        item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        float lo = 1e9f, hi = -1e9f;
        for (int i = start; i < dl->VtxBuffer.Size; ++i) {
            lo = std::fmin(lo, dl->VtxBuffer[i].pos.x);
            hi = std::fmax(hi, dl->VtxBuffer[i].pos.x);
        }
        width = hi - lo;
    });
    frame(body);
    frame(body);
    EXPECT_NEAR(width, 100.0f, 0.01f);
    ImGui::GetIO().AddMousePosEvent(item.GetCenter().x, item.GetCenter().y);
    frame(body);
    ImGui::GetIO().AddMouseButtonEvent(0, true);
    frame(body);
    frame(body);
    EXPECT_LT(width, 99.9f); // on the way: 0.05 s to get there
    EXPECT_GT(width, 96.0f);
    for (int i = 0; i < 6; ++i) frame(body);
    EXPECT_NEAR(width, 96.0f, 0.01f);
    ImGui::GetIO().AddMouseButtonEvent(0, false);
    for (int i = 0; i < 20; ++i) frame(body);
    EXPECT_NEAR(width, 100.0f, 0.01f);
}

// The horizontal extent of the check mark's stroke.
float mark_extent(const ImDrawList* dl, ImU32 col)
{
    float lo = 1e9f, hi = -1e9f;
    for (const ImDrawVert& v : dl->VtxBuffer)
        if ((v.col & 0x00FFFFFF) == (col & 0x00FFFFFF) && (v.col >> 24) > 0) {
            lo = std::fmin(lo, v.pos.x);
            hi = std::fmax(hi, v.pos.x);
        }
    return hi > lo ? hi - lo : 0.0f;
}

// The strongest alpha of the check mark's colour.
ImU32 mark_alpha(const ImDrawList* dl, ImU32 col)
{
    ImU32 a = 0;
    for (const ImDrawVert& v : dl->VtxBuffer)
        if ((v.col & 0x00FFFFFF) == (col & 0x00FFFFFF)) a = std::max(a, v.col >> 24);
    return a;
}

TEST_F(LibraryHooks, CheckMarkStrokesInOverItsDuration)
{
    // Full motion strokes the mark along its path over 0.12 s; reduced
    // motion fades the whole mark in over 0.06 s instead.
    struct Case {
        bool reduced;
        int frames_to_full;
    } cases[] = {{false, 12}, {true, 6}};
    for (const Case& c : cases) {
        TlnGui::GetMotionSettings()->reduced_motion = c.reduced;
        static bool value = false;
        value = false;
        const char* name = c.reduced ? "R" : "N";
        const ImU32 mark = ImGui::GetColorU32(ImVec4(0, 1, 1, 1));
        auto body = in_window([] { ImGui::Checkbox("Check", &value); }, name);
        for (int i = 0; i < 30; ++i) frame(body);
        EXPECT_EQ(mark_alpha(list_of(name), mark), 0u);
        value = true;
        frame(body);
        frame(body);
        const float early_extent = mark_extent(list_of(name), mark);
        const ImU32 early_alpha = mark_alpha(list_of(name), mark);
        for (int i = 2; i < c.frames_to_full; ++i) frame(body);
        const float full = mark_extent(list_of(name), mark);
        EXPECT_GT(full, 5.0f);
        EXPECT_EQ(mark_alpha(list_of(name), mark), 255u) << c.reduced;
        if (c.reduced) {
            EXPECT_GT(early_alpha, 0u);
            EXPECT_LT(early_alpha, 255u);
        } else {
            EXPECT_GT(early_extent, 0.0f);
            EXPECT_LT(early_extent, full * 0.8f);
            EXPECT_EQ(early_alpha, 255u);
        }
        frame(body);
        EXPECT_FLOAT_EQ(mark_extent(list_of(name), mark), full) << c.reduced;
    }
}

TEST_F(LibraryHooks, TheRadioDotGrowsAndFadesInOverItsDuration)
{
    static bool chosen = false;
    const ImU32 mark = ImGui::GetColorU32(ImVec4(0, 1, 1, 1));
    auto body = in_window([] { ImGui::RadioButton("Pick", chosen); });
    for (int i = 0; i < 30; ++i) frame(body);
    EXPECT_EQ(mark_alpha(list_of("W"), mark), 0u);
    chosen = true;
    for (int i = 0; i < 4; ++i) frame(body);
    // Part-way through 0.12 s: a smaller dot, not yet opaque, at least 0.35
    // of the full one.
    const float early = mark_extent(list_of("W"), mark);
    const ImU32 early_alpha = mark_alpha(list_of("W"), mark);
    for (int i = 4; i < 12; ++i) frame(body);
    const float full = mark_extent(list_of("W"), mark);
    EXPECT_EQ(mark_alpha(list_of("W"), mark), 255u);
    EXPECT_GT(early_alpha, 0u);
    EXPECT_LT(early_alpha, 255u);
    EXPECT_LT(early, full - 0.5f);
    EXPECT_GT(early, 0.35f * full - 0.5f);
}

TEST_F(LibraryHooks, ACloseButtonsHoverBackgroundFadesInFromTransparent)
{
    static bool open = true;
    ImVec2 close_centre;
    auto body = [&] {
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("Closable", &open);
        const ImGuiWindow* w = ImGui::GetCurrentWindow();
        const ImRect title = w->TitleBarRect();
        const float size = ImGui::GetFrameHeight();
        close_centre = ImVec2(title.Max.x - ImGui::GetStyle().FramePadding.x - size * 0.5f, title.Min.y + size * 0.5f);
        ImGui::End();
    };
    // The strongest alpha of ButtonHovered (blue) drawn in the title bar.
    auto hover_alpha = [] {
        ImU32 a = 0;
        for (const ImDrawVert& v : list_of("Closable")->VtxBuffer)
            if ((v.col & 0x00FFFFFF) == (ImGui::GetColorU32(blue) & 0x00FFFFFF) && v.pos.y < 40.0f) a = std::max(a, v.col >> 24);
        return a;
    };
    ImGui::GetIO().AddMousePosEvent(600, 500);
    for (int i = 0; i < 30; ++i) frame(body);
    EXPECT_EQ(hover_alpha(), 0u);
    ImGui::GetIO().AddMousePosEvent(close_centre.x, close_centre.y);
    frame(body);
    frame(body);
    frame(body);
    const ImU32 early = hover_alpha();
    EXPECT_GT(early, 0u);
    EXPECT_LT(early, 255u);
    for (int i = 0; i < 10; ++i) frame(body);
    EXPECT_EQ(hover_alpha(), 255u);
    // And back out over the return duration.
    ImGui::GetIO().AddMousePosEvent(600, 500);
    for (int i = 0; i < 4; ++i) frame(body);
    EXPECT_GT(hover_alpha(), 0u);
    EXPECT_LT(hover_alpha(), 255u);
    for (int i = 0; i < 16; ++i) frame(body);
    EXPECT_EQ(hover_alpha(), 0u);
}

TEST_F(LibraryHooks, ReducedMotionOpensTreesAtOnce)
{
    static bool open_now = false;
    auto body = in_window([] {
        ImGui::SetNextItemOpen(open_now, ImGuiCond_Always);
        if (ImGui::TreeNode("Node")) ImGui::TreePop();
    });
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    auto arrow_vertices = [&] {
        int n = 0;
        for (const ImDrawVert& v : list_of("W")->VtxBuffer) n += v.col == text && v.uv.x == ImGui::GetDrawListSharedData()->TexUvWhitePixel.x;
        return n;
    };
    for (int i = 0; i < 30; ++i) frame(body);
    const int at_rest = arrow_vertices();
    ASSERT_GT(at_rest, 0);
    // Full motion: while opening, the arrow is the rotated triangle.
    open_now = true;
    frame(body);
    EXPECT_TRUE(TlnGui::IsAnimating());
    open_now = false;
    for (int i = 0; i < 30; ++i) frame(body);
    TlnGui::GetMotionSettings()->reduced_motion = true;
    open_now = true;
    frame(body);
    frame(body);
    EXPECT_FALSE(TlnGui::IsAnimating());
    EXPECT_EQ(arrow_vertices(), at_rest);
}

TEST_F(LibraryHooks, ClosedWindowFadesForATenthOfASecond)
{
    static bool shown = true;
    auto body = [] {
        if (!shown) return;
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("Closing");
        ImGui::Text("Bye");
        ImGui::End();
    };
    for (int i = 0; i < 20; ++i) frame(body);
    shown = false;
    frame(body);
    ASSERT_EQ(ctx->ClosingWindowSnapshots.Size, 1);
    const ImDrawData* dd = ImGui::GetDrawData();
    bool copy_drawn = false;
    for (const ImDrawList* l : dd->CmdLists) copy_drawn |= l == ctx->ClosingWindowSnapshots[0].DrawLists[0];
    EXPECT_TRUE(copy_drawn);
    for (int i = 0; i < 8; ++i) frame(body);
    EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 1);
    for (int i = 0; i < 3; ++i) frame(body);
    EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 0);

    // A window that comes back drops its copy at once.
    shown = true;
    for (int i = 0; i < 5; ++i) frame(body);
    shown = false;
    frame(body);
    ASSERT_EQ(ctx->ClosingWindowSnapshots.Size, 1);
    shown = true;
    frame(body);
    EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 0);
}

// A change of screen, told to the library between two frames or inside a
// frame once the old page was drawn, as the application's screen switch is.
struct ScreenChange {
    const char* name;
    bool inside_frame;
};
constexpr ScreenChange screen_changes[] = {
    {"between frames", false},
    {"inside the frame, after the old page", true},
};

TEST_F(LibraryHooks, AChangeOfScreenLeavesNoCopyOfTheOldPage)
{
    static bool old_page = true, closed = true, shared = true;
    auto window = [](const char* name, float x) {
        ImGui::SetNextWindowPos(ImVec2(x, 10));
        ImGui::SetNextWindowSize(ImVec2(150, 100));
        ImGui::Begin(name);
        ImGui::Text("%s", name);
        ImGui::End();
    };
    auto body = [&] {
        if (old_page) window("Old page", 10);
        if (!closed) window("Closed just before", 170);
        if (shared) window("On every screen", 330);
    };
    for (const ScreenChange& c : screen_changes) {
        SCOPED_TRACE(c.name);
        old_page = shared = true;
        closed = false;
        for (int i = 0; i < 20; ++i) frame(body);
        // A window closed a frame before the change: its copy is fading.
        closed = true;
        frame(body);
        ASSERT_EQ(ctx->ClosingWindowSnapshots.Size, 1);
        if (c.inside_frame) {
            frame([&] {
                body();
                TlnGui::ForgetClosingWindows();
            });
        } else {
            TlnGui::ForgetClosingWindows();
        }
        EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 0);
        old_page = false;
        frame(body);
        EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 0);
        frame(body);
        EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 0);
        // What stays open past the change fades as ever when it closes.
        shared = false;
        frame(body);
        EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 1);
        for (int i = 0; i < 15; ++i) frame(body);
        ASSERT_EQ(ctx->ClosingWindowSnapshots.Size, 0);
    }
}

TEST_F(LibraryHooks, AModalThatClosesWithAChangeOfScreenLeavesNoFadingDim)
{
    // The old screen's modal is no longer drawn on the new one; the change
    // takes the focus away, which closes the popups.
    static bool modal = true;
    auto body = [] {
        if (!modal) return;
        if (!ImGui::IsPopupOpen("Modal")) ImGui::OpenPopup("Modal");
        if (ImGui::BeginPopupModal("Modal")) {
            ImGui::Text("Modal");
            ImGui::EndPopup();
        }
    };
    auto change = [] {
        ImGui::SetWindowFocus(nullptr);
        TlnGui::ForgetClosingWindows();
    };
    auto dim_drawn = [this] {
        for (const ImDrawList* l : ImGui::GetDrawData()->CmdLists)
            if (l == ctx->MotionDimDrawList) return true;
        return false;
    };
    for (const ScreenChange& c : screen_changes) {
        SCOPED_TRACE(c.name);
        modal = true;
        for (int i = 0; i < 30; ++i) frame(body);
        ASSERT_NE(ctx->MotionDimColor, 0u);
        if (c.inside_frame) {
            frame([&] {
                body();
                change();
            });
        } else {
            change();
        }
        modal = false;
        for (int i = 0; i < 3; ++i) {
            frame(body);
            EXPECT_FALSE(dim_drawn()) << "frame " << i;
        }
        EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 0);
        for (int i = 0; i < 30; ++i) frame(body);
    }
}

// What a renderer backend does with the frame's textures before it draws
// its commands, as the OpenGL one does: it creates and updates what asks
// for it and destroys what the atlas gave up once a frame has passed.
void honour_texture_requests()
{
    static ImTextureID next_id = 1;
    for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
        if (tex->Status == ImTextureStatus_WantCreate) {
            tex->SetTexID(next_id++);
            tex->SetStatus(ImTextureStatus_OK);
        } else if (tex->Status == ImTextureStatus_WantUpdates) {
            tex->SetStatus(ImTextureStatus_OK);
        } else if (tex->Status == ImTextureStatus_WantDestroy && tex->UnusedFrames > 0) {
            tex->SetTexID(ImTextureID_Invalid);
            tex->SetStatus(ImTextureStatus_Destroyed);
        }
    }
}

// The frame's draw commands that name a texture the backend no longer
// holds: one that is not among the frame's textures (the atlas freed it;
// found by address, never read) or one without an id (destroyed).
int commands_on_dead_textures()
{
    const ImVector<ImTextureData*>& alive = ImGui::GetPlatformIO().Textures;
    int dead = 0;
    for (const ImDrawList* l : ImGui::GetDrawData()->CmdLists)
        for (const ImDrawCmd& cmd : l->CmdBuffer) {
            ImTextureData* tex = cmd.TexRef._TexData;
            if (cmd.ElemCount == 0 || tex == nullptr) continue;
            if (!alive.contains(tex) || tex->TexID == ImTextureID_Invalid) ++dead;
        }
    return dead;
}

TEST_F(LibraryHooks, AClosingWindowsCopyNeverDrawsWithATextureTheAtlasGaveUp)
{
    // Text at sizes the atlas has not baked yet fills it past its size, and
    // it moves to a larger texture: as the page after a closed window does
    // when it draws new sizes, in the closing frame or while the copy fades.
    static bool shown = true, grow = false;
    auto body = [] {
        if (shown) {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::SetNextWindowSize(ImVec2(200, 100));
            ImGui::Begin("Closing");
            ImGui::Text("Bye");
            ImGui::End();
        }
        ImGui::SetNextWindowPos(ImVec2(300, 10));
        ImGui::Begin("Next page");
        if (grow)
            for (float size = 30; size <= 120; size += 6) {
                ImGui::PushFont(nullptr, size);
                ImGui::Text("The quick brown fox jumps over the lazy dog 0123456789");
                ImGui::PopFont();
            }
        ImGui::End();
    };
    for (const int grow_after : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "the atlas grows " << grow_after << " frames after the close");
        if (grow_after != 0) { // a fresh context: a small atlas with nothing baked
            TearDown();
            SetUp();
        }
        shown = true;
        grow = false;
        for (int i = 0; i < 5; ++i) {
            frame(body);
            honour_texture_requests();
        }
        const int texture_before = ImGui::GetIO().Fonts->TexData->UniqueID;
        shown = false;
        bool copy_seen = false;
        for (int i = 0; i < 15; ++i) {
            grow = i >= grow_after;
            frame(body);
            copy_seen |= i == 0 && ctx->ClosingWindowSnapshots.Size == 1;
            honour_texture_requests();
            EXPECT_EQ(commands_on_dead_textures(), 0) << "frame " << i;
        }
        EXPECT_TRUE(copy_seen);
        ASSERT_NE(ImGui::GetIO().Fonts->TexData->UniqueID, texture_before) << "the atlas never grew";
        EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 0);
    }
}

// The top of a window's drawing: its smallest vertex y.
float top_of(const ImDrawList* l)
{
    float top = 1e9f;
    for (const ImDrawVert& v : l->VtxBuffer) top = std::fmin(top, v.pos.y);
    return top;
}

TEST_F(LibraryHooks, PopupSlidesFourPixelsAndAPlainWindowOnlyFades)
{
    static bool open_popup = false;
    auto body = [] {
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("Plain");
        if (open_popup) {
            ImGui::OpenPopup("Pop");
            open_popup = false;
        }
        ImGui::SetNextWindowPos(ImVec2(300, 300));
        if (ImGui::BeginPopup("Pop")) {
            ImGui::Text("Popup");
            ImGui::EndPopup();
        }
        ImGui::End();
    };
    frame(body);
    // The plain window appeared on the first frame: drawn at its place, faded.
    const ImDrawList* plain = list_of("Plain");
    const float plain_top = top_of(plain);
    const ImU32 first_alpha = plain->VtxBuffer[0].col >> 24;
    for (int i = 0; i < 20; ++i) frame(body);
    EXPECT_FLOAT_EQ(top_of(plain), plain_top);
    EXPECT_LT(first_alpha, plain->VtxBuffer[0].col >> 24);
    open_popup = true;
    float first_top = 1e9f, rest_top = 0;
    for (int i = 0; i < 20; ++i) {
        frame(body);
        ImGuiWindow* pop = nullptr;
        for (ImGuiWindow* w : ctx->Windows)
            if (w->Flags & ImGuiWindowFlags_Popup) pop = w;
        if (pop && pop->Active && !pop->Hidden && first_top == 1e9f) first_top = top_of(pop->DrawList);
        if (i == 19) {
            ASSERT_NE(pop, nullptr);
            rest_top = top_of(pop->DrawList);
        }
    }
    // Drawn up to 4 px higher at first, then sliding down into place.
    EXPECT_LT(first_top, rest_top - 1.0f);
    EXPECT_GE(first_top, rest_top - 4.0f);
}

TEST_F(LibraryHooks, ScrollRequestsJumpWithoutSmoothScrolling)
{
    struct Case {
        bool smooth;
        bool jumps;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        TlnGui::GetMotionSettings()->animate_scroll_requests = true;
        TlnGui::GetMotionSettings()->smooth_scrolling = c.smooth;
        static bool request = false;
        static float scroll = 0;
        auto body = in_window([] {
            ImGui::BeginChild("List", ImVec2(0, 100));
            for (int i = 0; i < 200; ++i) ImGui::Text("Line %d", i);
            if (request) {
                ImGui::SetScrollY(500.0f);
                request = false;
            }
            scroll = ImGui::GetScrollY();
            ImGui::EndChild();
        }, c.smooth ? "S" : "J");
        frame(body);
        frame(body);
        request = true;
        frame(body);
        frame(body);
        if (c.jumps) {
            EXPECT_FLOAT_EQ(scroll, 500.0f);
        } else {
            EXPECT_GT(scroll, 0.0f);
            EXPECT_LT(scroll, 500.0f);
            for (int i = 0; i < 60; ++i) frame(body);
            EXPECT_FLOAT_EQ(scroll, 500.0f);
        }
    }
}

TEST_F(LibraryHooks, ModalDimFadesOutOverItsDuration)
{
    static bool modal = true;
    auto body = [] {
        if (modal) ImGui::OpenPopup("Modal");
        if (ImGui::BeginPopupModal("Modal")) {
            if (!modal) ImGui::CloseCurrentPopup();
            ImGui::Text("Modal");
            ImGui::EndPopup();
        }
    };
    for (int i = 0; i < 30; ++i) frame(body);
    EXPECT_FLOAT_EQ(ctx->DimBgRatio, 1.0f);
    EXPECT_NE(ctx->MotionDimColor, 0u);
    modal = false;
    frame(body);
    for (int i = 0; i < 8; ++i) frame(body);
    // 0.08 s of a 0.15 s fade: about half left (the library alone: none left).
    EXPECT_GT(ctx->DimBgRatio, 0.3f);
    EXPECT_LT(ctx->DimBgRatio, 0.6f);
    bool dim_list = false;
    for (const ImDrawList* l : ImGui::GetDrawData()->CmdLists) dim_list |= l == ctx->MotionDimDrawList;
    EXPECT_TRUE(dim_list);
    for (int i = 0; i < 10; ++i) frame(body);
    EXPECT_FLOAT_EQ(ctx->DimBgRatio, 0.0f);
    EXPECT_EQ(ctx->MotionDimColor, 0u);
}

// Two tabs; the second is selected on the frame `select_second` is set.
struct TabsFrame {
    bool select_second = false;
    float first_x = 0, second_x = 0, content_x = 0;
    void operator()()
    {
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Tabs");
        if (ImGui::BeginTabBar("Bar", ImGuiTabBarFlags_DrawSelectedOverline)) {
            if (ImGui::BeginTabItem("First")) ImGui::EndTabItem();
            first_x = ImGui::GetItemRectMin().x;
            const bool second = ImGui::BeginTabItem("Second", nullptr, select_second ? ImGuiTabItemFlags_SetSelected : 0);
            second_x = ImGui::GetItemRectMin().x;
            if (second) {
                const ImDrawList* dl = ImGui::GetWindowDrawList();
                const int start = dl->VtxBuffer.Size;
                ImGui::Text("Content");
                ImGui::EndTabItem(); // moves what the content drew
                content_x = 1e9f;
                for (int i = start; i < dl->VtxBuffer.Size; ++i) content_x = std::fmin(content_x, dl->VtxBuffer[i].pos.x);
            }
            ImGui::EndTabBar();
        }
        ImGui::End();
        select_second = false;
    }
};

// The left end of the overline: the leftmost vertex in its colour.
float overline_x(const ImDrawList* dl, ImU32 col)
{
    float x = 1e9f;
    for (const ImDrawVert& v : dl->VtxBuffer)
        if ((v.col & 0x00FFFFFF) == (col & 0x00FFFFFF) && (v.col >> 24) > 0) x = std::fmin(x, v.pos.x);
    return x;
}

TEST_F(LibraryHooks, TheOverlineGlidesAndTheNewContentSlidesIn)
{
    ImGui::GetStyle().Colors[ImGuiCol_TabSelectedOverline] = ImVec4(1, 0, 1, 1);
    const ImU32 magenta = ImGui::GetColorU32(ImVec4(1, 0, 1, 1));
    TabsFrame tabs;
    auto body = [&tabs] { tabs(); };
    for (int i = 0; i < 30; ++i) frame(body);
    const float at_first = overline_x(list_of("Tabs"), magenta);
    EXPECT_NEAR(at_first, tabs.first_x, 1.0f);
    tabs.select_second = true;
    frame(body);
    frame(body);
    frame(body);
    // On the way from the first tab to the second; the content comes from the right, faded.
    const float gliding = overline_x(list_of("Tabs"), magenta);
    EXPECT_GT(gliding, at_first + 1.0f);
    EXPECT_LT(gliding, tabs.second_x - 1.0f);
    const float sliding = tabs.content_x;
    for (int i = 0; i < 30; ++i) frame(body);
    EXPECT_NEAR(overline_x(list_of("Tabs"), magenta), tabs.second_x, 1.0f);
    EXPECT_GT(sliding, tabs.content_x + 1.0f);
    EXPECT_LE(sliding, tabs.content_x + 10.0f);
}

TEST_F(LibraryHooks, TouchDragScrollsAndAnOverscrollSpringsBack)
{
    ImGuiIO& io = ImGui::GetIO();
    io.AddMouseSourceEvent(ImGuiMouseSource_TouchScreen);
    ImGuiWindow* list = nullptr;
    auto body = settled_list(list, "T");
    ASSERT_NE(list, nullptr);
    const ImVec2 centre = list->InnerRect.GetCenter();

    // Dragging up by 60 px: the drag takes over once past twice the drag
    // threshold (the second 10 px step), and the 40 px after it scroll.
    press_and_drag_up(body, centre);
    for (int i = 0; i < 30; ++i) frame(body); // held still: no velocity left
    EXPECT_EQ(ctx->TouchScroll.State, 2);
    EXPECT_NEAR(list->Scroll.y, 40.0f, 1.0f);

    // Dragging 160 px the other way goes 120 px past the top, resisting.
    for (int i = 1; i <= 16; ++i) {
        io.AddMousePosEvent(centre.x, centre.y - 60.0f + 10.0f * i);
        frame(body);
    }
    for (int i = 0; i < 30; ++i) frame(body);
    const float shown = list->OverscrollOffset.y;
    EXPECT_LT(shown, -10.0f);
    EXPECT_GT(shown, -120.0f);
    EXPECT_LT(list->Scroll.y, 0.0f); // the content is drawn moved down

    io.AddMouseButtonEvent(0, false);
    for (int i = 0; i < 30; ++i) frame(body); // 0.3 s
    EXPECT_GT(list->OverscrollOffset.y, shown);
    EXPECT_LE(std::fabs(list->OverscrollOffset.y), 0.05f * std::fabs(shown) + 1.0f);
    for (int i = 0; i < 30; ++i) frame(body);
    EXPECT_EQ(list->OverscrollOffset.y, 0.0f);
    EXPECT_EQ(list->Scroll.y, 0.0f);
    EXPECT_EQ(ctx->TouchScroll.State, 0);
}

TEST_F(LibraryHooks, APlainMouseDoesNotDragScrollByDefault)
{
    ImGuiWindow* list = nullptr;
    auto body = settled_list(list, "M");
    ASSERT_NE(list, nullptr);
    press_and_drag_up(body, list->InnerRect.GetCenter());
    EXPECT_EQ(list->Scroll.y, 0.0f);
    EXPECT_EQ(ctx->TouchScroll.State, 0);
}

TEST_F(LibraryHooks, AClosingTreeKeepsItsChildrenClippedToWhatIsLeft)
{
    static bool open_now = true;
    static bool submitted = false;
    static float clip_height = 0;
    auto body = in_window([] {
        ImGui::SetNextItemOpen(open_now, ImGuiCond_Always);
        submitted = false;
        if (ImGui::TreeNode("Node")) {
            submitted = true;
            clip_height = ImGui::GetCurrentWindow()->ClipRect.Max.y - ImGui::GetCursorScreenPos().y;
            for (int i = 0; i < 5; ++i) ImGui::Text("Child %d", i);
            ImGui::TreePop();
        }
    }, "Tree");
    for (int i = 0; i < 30; ++i) frame(body);
    ASSERT_TRUE(submitted);
    const float full = clip_height; // the window's own clip: well below the children
    open_now = false;
    frame(body);
    frame(body);
    frame(body);
    EXPECT_TRUE(submitted); // still drawn while it closes
    EXPECT_LT(clip_height, full);
    EXPECT_GT(clip_height, 0.0f);
    const float closing = clip_height;
    frame(body);
    frame(body);
    EXPECT_LT(clip_height, closing);
    for (int i = 0; i < 12; ++i) frame(body); // 0.14 s in all
    EXPECT_FALSE(submitted);
    EXPECT_EQ(ctx->TreeRevealStack.Size, 0);
}

// The top edge of the navigation cursor: the smallest y of its colour.
float nav_top(const ImDrawList* dl, ImU32 col)
{
    float y = 1e9f;
    for (const ImDrawVert& v : dl->VtxBuffer)
        if ((v.col & 0x00FFFFFF) == (col & 0x00FFFFFF) && (v.col >> 24) > 0) y = std::fmin(y, v.pos.y);
    return y;
}

TEST_F(LibraryHooks, TheNavigationCursorGlidesToTheNextItem)
{
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::GetStyle().Colors[ImGuiCol_NavCursor] = ImVec4(1, 1, 0, 1);
    const ImU32 yellow = ImGui::GetColorU32(ImVec4(1, 1, 0, 1));
    static float first_top = 0, second_top = 0;
    auto body = in_window([] {
        ImGui::Button("One", ImVec2(100, 30));
        first_top = ImGui::GetItemRectMin().y;
        ImGui::Button("Two", ImVec2(100, 30));
        second_top = ImGui::GetItemRectMin().y;
    }, "Nav");
    for (int i = 0; i < 30; ++i) frame(body);
    ImGui::SetWindowFocus("Nav");
    auto press = [&](ImGuiKey key) {
        io.AddKeyEvent(key, true);
        frame(body);
        io.AddKeyEvent(key, false);
        frame(body);
    };
    press(ImGuiKey_DownArrow); // the cursor shows, on the second button
    for (int i = 0; i < 20; ++i) frame(body);
    const float at_second = nav_top(list_of("Nav"), yellow);
    ASSERT_LT(at_second, 1e9f);
    press(ImGuiKey_UpArrow);
    const float moving = nav_top(list_of("Nav"), yellow);
    for (int i = 0; i < 20; ++i) frame(body);
    const float at_first = nav_top(list_of("Nav"), yellow);
    // Settled, it sits where the library draws it; on the way, in between.
    EXPECT_NEAR(at_second - second_top, at_first - first_top, 0.01f);
    EXPECT_LT(moving, at_second - 0.5f);
    EXPECT_GT(moving, at_first + 0.5f);
}

TEST_F(LibraryHooks, AStoppedClockHidesNoWindow)
{
    TlnGui::GetMotionSettings()->time_scale = 0.0f;
    static bool shown = true;
    auto body = [] {
        if (!shown) return;
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("Paused");
        ImGui::End();
    };
    frame(body);
    frame(body);
    const ImU32 bg = ImGui::GetColorU32(ImGuiCol_WindowBg);
    bool full = false;
    for (const ImDrawVert& v : list_of("Paused")->VtxBuffer) full |= v.col == bg;
    EXPECT_TRUE(full);
    shown = false;
    frame(body);
    frame(body);
    EXPECT_EQ(ctx->ClosingWindowSnapshots.Size, 0);
}

} // namespace
