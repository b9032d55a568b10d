/*
 * Posts notifications into a headless ImGui context, runs whole frames and checks what came of
 * them. Results are read in three places: the stored entry, looked up by id; the ImGui window that
 * carries the id in its name; and the vertices and list order of the finished frame. Posting and
 * dismissing change the entry at once, while windows, ageing and fades need frames, so the tests
 * count frames of 100 ms against durations in milliseconds. The limit, the corner and the motion
 * settings outlive a test, which is why the fixture sets them before each one.
 */
#include "gui/notifications.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>

#include "gui/hooks/library.h"
#include "gui/motion.h"

namespace {

// A GUI context without a renderer, its frames 0.1 s apart; the library
// runs the motion engine's update at the end of each new frame.
class Notifications : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;

    void SetUp() override
    {
        // The new context becomes current only when no other one is, so each test has to destroy
        // its own before the next starts. GetIO below relies on it.
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without an ini file no window position is loaded from or saved to disk, so an earlier
        // run cannot shift the places measured here.
        io.IniFilename = nullptr;
        // Tells ImGui that the backend serves texture requests, so the font atlas is filled on
        // demand. Without the flag NewFrame expects an atlas built beforehand, which nothing here
        // does.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        // The corner tests measure from this size: a right edge at 1600 - 20 = 1580 and a lower
        // edge at 900 - 20 = 880.
        io.DisplaySize = ImVec2(1600, 900);
        io.DeltaTime = 0.1f;
        io.Fonts->AddFontDefault();
        // Motion state left by an earlier test goes first. The settings then return to their
        // defaults, since one test below stretches the closing times to 30 seconds.
        TlnGui::ShutdownMotion();
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        TlnGui::InstallLibraryHooks();
        TlnGui::ClearNotifications();
        // Six can be overflowed with a handful of posts. Corner 2 is the top right, which the
        // dialogs of the later tests also cover.
        TlnGui::SetMaxNotifications(6);
        TlnGui::SetNotificationCorner(2);
    }
    void TearDown() override
    {
        // Entries and motion state are dropped while the context still exists, and the context
        // goes last. The limit and the corner do not belong to it, so they are set to 8 and 0 by
        // hand for whatever runs next.
        TlnGui::ClearNotifications();
        TlnGui::SetMaxNotifications(8);
        TlnGui::SetNotificationCorner(0);
        TlnGui::RemoveLibraryHooks();
        TlnGui::ShutdownMotion();
        ImGui::DestroyContext(context);
    }

    // Runs complete frames in the order ImGui demands: NewFrame, the drawing, then Render, which
    // leaves the draw data that later checks read. Each turn moves time on by 0.1 s, so frame(10)
    // is one second.
    static void frame(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            ImGui::NewFrame();
            TlnGui::RenderNotifications();
            ImGui::Render();
        }
    }
    // Id 12 gives the name "##notify_12". The result is null until that notification has been
    // drawn once. ImGui keeps a window after its last use, so a non-null result does not prove
    // that the notification still exists; entry() tells that.
    static ImGuiWindow* window_of(int id)
    {
        char name[32];
        std::snprintf(name, sizeof name, "##notify_%d", id);
        return ImGui::FindWindowByName(name);
    }
    // Scans the stored entries, fading ones included, and returns null once the id is gone. The
    // tests take null as proof of removal, and look the entry up again each time instead of
    // holding the pointer across frames.
    static const TlnGui::Notification* entry(int id)
    {
        for (int i = 0; i < TlnGui::GetNotificationCount(); ++i)
            if (TlnGui::GetNotification(i)->id == id) return TlnGui::GetNotification(i);
        return nullptr;
    }
    // Ignores the alpha byte, because a fade changes alpha but not the hue. The colour passed in
    // must have an alpha of 0, or the masked comparison can never match.
    static bool has_colour(ImGuiWindow* w, ImU32 rgb)
    {
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if ((v.col & 0x00FFFFFF) == rgb) return true;
        return false;
    }
};

TEST_F(Notifications, PostingKeepsTheTextTheKindAndADefaultDuration)
{
    int a = TlnGui::NotifyInfo("Joined %s", "Alpha");
    // A duration of 0 asks for the default, checked below as 3000 ms. The text goes through printf
    // formatting, so "%d%%" with 50 is stored as "50%".
    int b = TlnGui::Notify(TlnGui::NotificationError, 0.0f, "%d%%", 50);
    int c = TlnGui::NotifyWarningFor(1500.0f, "soon");
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_STREQ(entry(a)->text, "Joined Alpha");
    EXPECT_EQ(entry(a)->duration, 3000.0f);
    EXPECT_EQ(entry(b)->duration, 3000.0f);
    EXPECT_STREQ(entry(b)->text, "50%");
    EXPECT_EQ(entry(b)->kind, TlnGui::NotificationError);
    EXPECT_EQ(entry(c)->duration, 1500.0f);
    // A progress of -1 is the state without a progress bar.
    EXPECT_EQ(entry(c)->progress, -1.0f);
    std::string huge(10000, 'x');
    // Of the 10000 characters 255 are kept, so an overlong text is cut and not refused.
    int d = TlnGui::NotifySuccess("%s", huge.c_str());
    EXPECT_EQ(std::string(entry(d)->text).size(), 255u);
}

TEST_F(Notifications, BeyondTheLimitTheOldestFadesOut)
{
    int first = TlnGui::NotifyInfo("one");
    // With the first one this makes six live entries, exactly the limit, so nothing may be closing
    // yet.
    for (int i = 0; i < 5; ++i) TlnGui::NotifyInfo("more");
    frame(3);
    EXPECT_FALSE(entry(first)->closing);
    // The seventh post marks the oldest as closing inside the call itself. The entry stays in the
    // list until its fade is over.
    int seventh = TlnGui::NotifyInfo("seventh");
    EXPECT_TRUE(entry(first)->closing);
    // One frame is enough to give the new notification its window while the oldest is still
    // fading.
    frame(1);
    ASSERT_NE(window_of(seventh), nullptr);
    frame(4); // the 0.26 s fade
    EXPECT_EQ(entry(first), nullptr);
    EXPECT_EQ(TlnGui::GetNotificationCount(), 6);
}

// No frame runs in this test, so each change it sees happens inside the posting, limit and
// clearing calls.
TEST_F(Notifications, LimitsAreClampedAndSixtyFourEntriesAreKept)
{
    TlnGui::SetMaxNotifications(0);
    int a = TlnGui::NotifyInfo("a");
    TlnGui::NotifyInfo("b");
    EXPECT_TRUE(entry(a)->closing);
    TlnGui::ClearNotifications();
    // Clearing removes entries outright, with no fade to wait for.
    EXPECT_EQ(TlnGui::GetNotificationCount(), 0);
    TlnGui::SetMaxNotifications(100);
    int oldest = TlnGui::NotifyInfo("0");
    // Posts 63 more, which makes 64 with the oldest.
    for (int i = 1; i < 64; ++i) TlnGui::NotifyInfo("%d", i);
    EXPECT_FALSE(entry(oldest)->closing); // 64 live: the limit is 64, not 100
    TlnGui::NotifyInfo("64");
    // The 65th post drops the oldest at once. This differs from going over the limit in the test
    // above, where the oldest fades out first.
    EXPECT_EQ(TlnGui::GetNotificationCount(), 64);
    EXPECT_EQ(entry(oldest), nullptr);
}

TEST_F(Notifications, ADurationOfZeroShowsThreeSecondsThenFades)
{
    int id = TlnGui::Notify(TlnGui::NotificationInfo, 0.0f, "x");
    // 29 frames are 2900 ms, one frame short of the default 3000.
    frame(29);
    EXPECT_LT(entry(id)->elapsed, entry(id)->duration);
    frame(1);
    ASSERT_NE(entry(id), nullptr); // expired, fading
    // Three frames are 0.3 s, just past the 0.26 s fade.
    frame(3);
    EXPECT_EQ(entry(id), nullptr);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0); // its fade and place went with it
}

TEST_F(Notifications, HoveringKeepsItPastItsTime)
{
    // The 500 ms duration is five frames, so the 20 frames under the mouse further down would end
    // it four times over if hovering did not stop the clock.
    int id = TlnGui::NotifyInfoFor(500.0f, "hover me");
    frame(2);
    ImGuiWindow* w = window_of(id);
    ASSERT_NE(w, nullptr);
    // The window must have been drawn before this point, since its position and size are where the
    // mouse is sent.
    ImGui::GetIO().AddMousePosEvent(w->Pos.x + w->Size.x / 2, w->Pos.y + w->Size.y / 2);
    frame(2);
    EXPECT_TRUE(entry(id)->hovered);
    float at = entry(id)->elapsed;
    frame(20);
    ASSERT_NE(entry(id), nullptr);
    // Compared exactly: a paused age gets nothing added, not even a rounding error.
    EXPECT_EQ(entry(id)->elapsed, at);
    // The lower left is far from the top-right stack. The 12 frames after it, 1.2 s, cover what is
    // left of the 500 ms and the fade.
    ImGui::GetIO().AddMousePosEvent(5, 880);
    frame(12);
    EXPECT_EQ(entry(id), nullptr);
}

TEST_F(Notifications, TwoDrawsInOneFrameAgeOnce)
{
    int id = TlnGui::NotifyInfo("once");
    ImGui::NewFrame();
    TlnGui::RenderNotifications();
    TlnGui::RenderNotifications();
    ImGui::Render();
    // One frame is 100 ms however often the notifications are drawn in it; ageing on each draw
    // would give 200.
    EXPECT_FLOAT_EQ(entry(id)->elapsed, 100.0f);
}

TEST_F(Notifications, ProgressDismissalAndUnknownIds)
{
    int id = TlnGui::NotifyInfo("loading");
    // The value is returned and stored as given: 1.5 is not cut to 1.
    EXPECT_EQ(TlnGui::SetNotificationProgress(id, 1.5f), 1.5f);
    EXPECT_EQ(entry(id)->progress, 1.5f);
    frame(5);
    float with_bar = window_of(id)->Size.y;
    TlnGui::SetNotificationProgress(id, -1.0f);
    frame(5);
    // A negative progress takes the bar away, and the window shrinks by its height.
    EXPECT_LT(window_of(id)->Size.y, with_bar);
    // Neither 0 nor an id that was not handed out may reach the one entry there is. The two checks
    // after these calls would catch a fallback to the first or the latest entry.
    TlnGui::SetNotificationProgress(0, 0.5f);
    TlnGui::SetNotificationProgress(id + 99, 0.5f);
    TlnGui::DismissNotification(0);
    TlnGui::DismissNotification(id + 99);
    EXPECT_EQ(entry(id)->progress, -1.0f);
    EXPECT_FALSE(entry(id)->closing);
    TlnGui::DismissNotification(id);
    EXPECT_TRUE(entry(id)->closing);
}

TEST_F(Notifications, WindowsSitInTheirCornerAndWrapLongTexts)
{
    // The layout scales with the font size over 13, so with this font the pixel constants below
    // hold as they are.
    const float S = 13.0f / 13.0f; // the default font is 13 pixels
    int short_id = TlnGui::NotifyInfo("short");
    std::string words;
    // 40 times 11 characters are 440, of which the entry keeps 255, still enough for more than
    // three lines.
    for (int i = 0; i < 40; ++i) words += "many words ";
    int long_id = TlnGui::NotifyInfo("%s", words.c_str());
    // One second, so that windows which slide to their places have arrived before they are
    // measured.
    frame(10);
    ImGuiWindow* s = window_of(short_id);
    ImGuiWindow* l = window_of(long_id);
    ASSERT_TRUE(s && l);
    // A short text still gets the smallest width, 260; the long one below may grow to 400.
    EXPECT_FLOAT_EQ(s->Size.x, 260.0f * S);
    EXPECT_GT(l->Size.x, 350.0f * S); // wrapped, as wide as its words allow
    EXPECT_LE(l->Size.x, 400.0f * S);
    EXPECT_GT(l->Size.y, 3 * ImGui::GetTextLineHeight());
    // Top-right: the newest is nearest the corner, the older below it.
    EXPECT_FLOAT_EQ(l->Pos.x + l->Size.x, 1600.0f - 20.0f * S);
    EXPECT_FLOAT_EQ(l->Pos.y, 20.0f * S);
    // The older window starts below the newer one: the margin of 20, the height of the newer
    // window and a gap of 6. One pixel of tolerance is allowed here.
    EXPECT_NEAR(s->Pos.y, 20.0f * S + l->Size.y + 6.0f * S, 1.0f);

    TlnGui::ClearNotifications();
    TlnGui::SetNotificationCorner(1);
    int bottom_left = TlnGui::NotifyInfo("bottom left");
    frame(10);
    ImGuiWindow* b = window_of(bottom_left);
    EXPECT_FLOAT_EQ(b->Pos.x, 20.0f * S);
    // In a bottom corner the lower edge is the fixed one, so the check adds the height.
    EXPECT_FLOAT_EQ(b->Pos.y + b->Size.y, 900.0f - 20.0f * S);
}

TEST_F(Notifications, EachCornerHoldsItsStack)
{
    const float margin = 20.0f; // the default font is 13 pixels: S is 1
    // The corner number reads as two bits: 1 stands for left and 2 for top, so 3 is the top left
    // and 0 the bottom right.
    const struct {
        int corner;
        bool left, top;
    } cases[] = {
        {0, false, false}, // bottom-right
        {1, true, false},  // bottom-left
        {2, false, true},  // top-right
        {3, true, true},   // top-left
    };
    for (const auto& c : cases) {
        // Without this the notification of the previous corner would stay in the stack and share
        // the corner being measured.
        TlnGui::ClearNotifications();
        TlnGui::SetNotificationCorner(c.corner);
        const int id = TlnGui::NotifyInfo("corner %d", c.corner);
        frame(10);
        ImGuiWindow* w = window_of(id);
        ASSERT_TRUE(w) << c.corner;
        if (c.left)
            EXPECT_FLOAT_EQ(w->Pos.x, margin) << c.corner;
        else
            EXPECT_FLOAT_EQ(w->Pos.x + w->Size.x, 1600.0f - margin) << c.corner;
        if (c.top)
            EXPECT_FLOAT_EQ(w->Pos.y, margin) << c.corner;
        else
            EXPECT_FLOAT_EQ(w->Pos.y + w->Size.y, 900.0f - margin) << c.corner;
    }
}

TEST_F(Notifications, EachKindDrawsItsOwnColour)
{
    // The colours have an alpha of 0 because has_colour compares without alpha.
    const struct {
        int kind;
        ImU32 rgb;
    } cases[] = {
        {TlnGui::NotificationInfo, IM_COL32(0x42, 0x85, 0xF4, 0)},
        {TlnGui::NotificationSuccess, IM_COL32(0x34, 0xA8, 0x53, 0)},
        {TlnGui::NotificationWarning, IM_COL32(0xFB, 0xBC, 0x04, 0)},
        {TlnGui::NotificationError, IM_COL32(0xEA, 0x43, 0x35, 0)},
    };
    int ids[4];
    // 60000 ms keeps the four alive for the whole test, and they fit under the limit of six.
    for (int i = 0; i < 4; ++i)
        ids[i] = TlnGui::Notify(cases[i].kind, 60000.0f, "kind %d", cases[i].kind);
    frame(4);
    for (int i = 0; i < 4; ++i) {
        ImGuiWindow* w = window_of(ids[i]);
        ASSERT_TRUE(w) << cases[i].kind;
        // Each window is checked against all four colours, 16 checks in all, so a kind that drew a
        // second kind's colour as well as its own would fail.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(has_colour(w, cases[j].rgb), i == j)
                << cases[i].kind << " shows " << cases[j].kind;
    }
}

TEST_F(Notifications, KindsOutsideTheTableHaveNoIconAndTheDisabledColour)
{
    int info = TlnGui::NotifyInfo("info");
    // Kind 7 is none of the four named kinds. Its 1000 ms outlast the 400 ms of frames that
    // follow.
    int odd = TlnGui::Notify(7, 1000.0f, "seven");
    frame(4);
    ImVec4 d = ImGui::GetStyle().Colors[ImGuiCol_TextDisabled];
    // Uses ImGui's own conversion so that the rounding from float to byte is the same as in the
    // drawn vertices.
    ImU32 disabled = ImGui::ColorConvertFloat4ToU32(ImVec4(d.x, d.y, d.z, 1.0f)) & 0x00FFFFFF;
    // Shows that the search does find the info colour in this frame, which gives the next check,
    // that it is absent from the other window, its meaning.
    EXPECT_TRUE(has_colour(window_of(info), IM_COL32(0x42, 0x85, 0xF4, 0)));
    EXPECT_FALSE(has_colour(window_of(odd), IM_COL32(0x42, 0x85, 0xF4, 0)));
    EXPECT_TRUE(has_colour(window_of(odd), disabled));
}

TEST_F(Notifications, TheTimeLineTakesTheKindColourAtAFractionOfTheFade)
{
    int id = TlnGui::NotifyInfoFor(60000.0f, "running");
    frame(4); // faded in: a = 1; the mouse is elsewhere
    ImGuiWindow* w = window_of(id);
    ASSERT_TRUE(w);
    // Unlike has_colour this compares alpha too, since the alpha is what tells the time line from
    // the accent bar of the same hue.
    auto has_exact = [&](ImU32 col) {
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if (v.col == col) return true;
        return false;
    };
    // 0.45 x 255 = 114.75: the byte is truncated, not rounded.
    EXPECT_TRUE(has_exact(IM_COL32(0x42, 0x85, 0xF4, 114)));
    EXPECT_FALSE(has_exact(IM_COL32(0x42, 0x85, 0xF4, 115)));
    EXPECT_TRUE(has_exact(IM_COL32(0x42, 0x85, 0xF4, 255))); // the accent bar
}

// A page with a modal dialog over its whole right part, a text field in
// it holding the keyboard, then the notifications, as the client draws them.
struct ModalPage {
    // Set while the dialog is being drawn, so it is null until the first frame has run.
    ImGuiWindow* modal = nullptr;
    ImGuiID field = 0;

    void frame(bool press_on_empty_space)
    {
        ImGuiIO& io = ImGui::GetIO();
        // Input is queued before NewFrame, which hands it to the frame that starts there.
        io.AddMousePosEvent(1000, 600); // the dialog's empty space
        io.AddMouseButtonEvent(0, press_on_empty_space);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1600, 900));
        ImGui::Begin("Page", nullptr, ImGuiWindowFlags_NoDecoration);
        // Opening and beginning must both happen inside "Page", because a popup's id depends on
        // the window it is named in.
        if (!ImGui::IsPopupOpen("Dialog")) ImGui::OpenPopup("Dialog");
        ImGui::SetNextWindowPos(ImVec2(400, 0));
        ImGui::SetNextWindowSize(ImVec2(1200, 800));
        if (ImGui::BeginPopupModal("Dialog", nullptr, ImGuiWindowFlags_NoDecoration)) {
            modal = ImGui::GetCurrentWindow();
            static char text[32] = "";
            // Asks for the keyboard only in the frame the dialog appears. Asking again each frame
            // would hide a notification that stole it.
            if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
            ImGui::InputText("##name", text, sizeof text);
            // GetItemID refers to the last item, so it must directly follow the text field.
            field = ImGui::GetItemID();
            ImGui::EndPopup();
        }
        ImGui::End();
        TlnGui::RenderNotifications();
        ImGui::Render();
    }
};

// Where a window's list stands in the frame's draw data (-1: not drawn).
int drawn_at(const ImGuiWindow* w)
{
    // Lists are painted in this order, so a higher index lies on top. The draw data holds from
    // Render until the next NewFrame.
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdLists.Size; ++i)
        if (data->CmdLists[i] == w->DrawList) return i;
    return -1;
}

TEST_F(Notifications, AreDrawnOverAModalThatKeepsTheKeyboard)
{
    ModalPage page;
    page.frame(false);
    const int id = TlnGui::NotifyErrorFor(60000.0f, "There is no soldier called Nobody42.");
    page.frame(false);
    page.frame(false);
    ASSERT_NE(page.modal, nullptr);
    ImGuiWindow* toast = window_of(id);
    ASSERT_NE(toast, nullptr);
    // In the dialog's corner, where only the order says which shows.
    ASSERT_GT(toast->Pos.x, page.modal->Pos.x);
    ASSERT_LT(toast->Pos.y + toast->Size.y, page.modal->Pos.y + page.modal->Size.y);
    EXPECT_GT(drawn_at(toast), drawn_at(page.modal));
    // A notification that appears may take neither the focused window nor the active field, or
    // typing in the dialog would break off.
    EXPECT_EQ(GImGui->NavWindow, page.modal);
    EXPECT_EQ(GImGui->ActiveId, page.field);
    // A press on the dialog's empty space brings it to the front as that
    // frame ends, after the notifications were drawn.
    page.frame(true);
    EXPECT_GT(drawn_at(toast), drawn_at(page.modal));
    EXPECT_EQ(GImGui->NavWindow, page.modal);
    page.frame(false);
    EXPECT_GT(drawn_at(toast), drawn_at(page.modal));
}

// A page, and over it (while `modal` holds) a modal dialog with a button
// and a combo laid where the test puts them, then the notifications, as the
// client draws them. What the dialog and the page took is counted.
struct DialogPage {
    bool modal = true;
    ImRect button;          // the dialog's button (or the page's without a modal)
    ImRect combo;           // the dialog's combo, when not empty
    int pressed = 0;        // the button's clicks
    int chosen = -1;        // the combo's last choice
    ImRect items[4];        // where the combo's list drew its items
    ImGuiWindow* dialog = nullptr;

    void frame(ImVec2 mouse, bool down)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(mouse.x, mouse.y);
        io.AddMouseButtonEvent(0, down);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1600, 900));
        ImGui::Begin("Page", nullptr, ImGuiWindowFlags_NoDecoration);
        if (modal) {
            if (!ImGui::IsPopupOpen("Dialog")) ImGui::OpenPopup("Dialog");
            ImGui::SetNextWindowPos(ImVec2(400, 0));
            ImGui::SetNextWindowSize(ImVec2(1200, 800));
            // Cleared each frame, so a non-null value means that the dialog was drawn in this one.
            dialog = nullptr;
            if (ImGui::BeginPopupModal("Dialog", nullptr, ImGuiWindowFlags_NoDecoration)) {
                dialog = ImGui::GetCurrentWindow();
                contents();
                ImGui::EndPopup();
            }
        } else {
            contents();
        }
        ImGui::End();
        TlnGui::RenderNotifications();
        ImGui::Render();
    }
    // Places its items in screen coordinates, so the same rectangle lands on the same pixels
    // whether the dialog or the page holds it. A rectangle without width, the default, leaves its
    // item out.
    void contents()
    {
        if (button.GetWidth() > 0) {
            ImGui::SetCursorScreenPos(button.Min);
            if (ImGui::Button("Under", button.GetSize())) ++pressed;
        }
        if (combo.GetWidth() > 0) {
            static const char* const names[] = {"one", "two", "three", "four"};
            ImGui::SetCursorScreenPos(combo.Min);
            ImGui::SetNextItemWidth(combo.GetWidth());
            if (ImGui::BeginCombo("##pick", chosen >= 0 ? names[chosen] : "none")) {
                for (int i = 0; i < 4; ++i) {
                    // Four rows of 40 pixels make the list at least 160 high, enough to reach
                    // under a notification near the top.
                    if (ImGui::Selectable(names[i], chosen == i, 0, ImVec2(0, 40))) chosen = i;
                    items[i] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
                }
                ImGui::EndCombo();
            }
        }
    }
    // A press and release at a point, with frames for the GUI to see each.
    void click(ImVec2 at)
    {
        // The mouse arrives with the button up before the press. The button counts its click in
        // the last frame, on release.
        frame(at, false);
        frame(at, false);
        frame(at, true);
        frame(at, false);
    }
};

// The middle of a notification's close box, as the window draws it.
ImVec2 close_box_of(const ImGuiWindow* w)
{
    // The box is 5 in from the right and top edges, and 7 is half its side. For a window with its
    // right edge at 1580 and its top at 20 this gives (1568, 32).
    const float S = ImGui::GetFontSize() / 13.0f;
    return ImVec2(w->Pos.x + w->Size.x - 5.0f * S - 7.0f * S, w->Pos.y + 5.0f * S + 7.0f * S);
}

TEST_F(Notifications, OverAModalTheyLetTheMouseThroughToTheDialogAndEndByTheirTime)
{
    DialogPage page;
    // The dialog is already open when the notification is posted, so the notification has to come
    // up over it.
    page.frame(ImVec2(5, 880), false);
    const int id = TlnGui::NotifyWarningFor(3000.0f, "No soldier is called Nobody42.");
    page.frame(ImVec2(5, 880), false);
    page.frame(ImVec2(5, 880), false);
    ImGuiWindow* toast = window_of(id);
    ASSERT_NE(toast, nullptr);
    ASSERT_NE(page.dialog, nullptr);
    // The dialog's button lies right under the whole notification, its
    // close box too.
    page.button = toast->Rect();
    const ImVec2 box = close_box_of(toast);
    ASSERT_TRUE(page.button.Contains(box));
    page.click(box);
    EXPECT_EQ(page.pressed, 1);
    ASSERT_NE(entry(id), nullptr);
    EXPECT_FALSE(entry(id)->closing);
    EXPECT_FALSE(entry(id)->hovered);
    // Under the mouse it goes on ageing and goes at its time.
    const float at = entry(id)->elapsed;
    page.frame(box, false);
    EXPECT_GT(entry(id)->elapsed, at);
    // About 700 ms have passed by now. The remaining 2300 ms and the fade fit well into 40 frames,
    // 4 s, and the loop stops as soon as the entry is gone.
    for (int i = 0; i < 40 && entry(id); ++i) page.frame(box, false);
    EXPECT_EQ(entry(id), nullptr);
}

TEST_F(Notifications, OverAModalACombosListUnderThemChoosesWhatIsClicked)
{
    DialogPage page;
    page.frame(ImVec2(5, 880), false);
    const int id = TlnGui::NotifyInfoFor(60000.0f, "Saved.");
    page.frame(ImVec2(5, 880), false);
    page.frame(ImVec2(5, 880), false);
    ImGuiWindow* toast = window_of(id);
    ASSERT_NE(toast, nullptr);
    // The combo's box just above the notification: its list opens over it.
    page.combo = ImRect(ImVec2(toast->Pos.x, 0), ImVec2(toast->Pos.x + toast->Size.x, 18));
    page.click(ImVec2(toast->Pos.x + 20, 9));
    ASSERT_TRUE(ImGui::IsPopupOpen("##ComboPopup", ImGuiPopupFlags_AnyPopupId));
    // Stays -1 if no row holds the centre of the notification; the assertion below then stops the
    // test before the value is used as an index.
    int under = -1;
    for (int i = 0; i < 4; ++i)
        if (page.items[i].Contains(toast->Rect().GetCenter())) under = i;
    ASSERT_GE(under, 0) << "the list does not reach under the notification";
    page.click(page.items[under].GetCenter());
    EXPECT_EQ(page.chosen, under);
    EXPECT_NE(entry(id), nullptr);
}

TEST_F(Notifications, WithoutAModalTheyTakeTheirOwnClicksAndPauseUnderTheMouse)
{
    DialogPage page;
    // The contents now go on the page itself, so the button under the notification belongs to an
    // ordinary window and the outcome is the opposite of the modal case.
    page.modal = false;
    page.frame(ImVec2(5, 880), false);
    const int id = TlnGui::NotifyInfoFor(3000.0f, "Entered Channel 1");
    page.frame(ImVec2(5, 880), false);
    page.frame(ImVec2(5, 880), false);
    ImGuiWindow* toast = window_of(id);
    ASSERT_NE(toast, nullptr);
    page.button = toast->Rect();
    const ImVec2 middle = toast->Rect().GetCenter();
    page.frame(middle, false);
    page.frame(middle, false);
    EXPECT_TRUE(entry(id)->hovered);
    const float at = entry(id)->elapsed;
    page.frame(middle, false);
    EXPECT_EQ(entry(id)->elapsed, at);
    page.click(close_box_of(toast));
    // The click closes the notification and does not reach the button right beneath it.
    EXPECT_EQ(page.pressed, 0);
    ASSERT_NE(entry(id), nullptr);
    EXPECT_TRUE(entry(id)->closing);
}

TEST_F(Notifications, StayOverAClosingModalsFadingDimAndCopy)
{
    // At 0.1 s a frame, 30 s leaves the copy and the dim hardly faded over the three frames
    // examined.
    TlnGui::GetMotionSettings()->window_close_duration = 30.0f;
    TlnGui::GetMotionSettings()->dim_fade_out_duration = 30.0f;
    DialogPage page;
    page.button = ImRect(ImVec2(500, 300), ImVec2(700, 340));
    for (int i = 0; i < 4; ++i) page.frame(ImVec2(5, 880), false);
    const int id = TlnGui::NotifyInfoFor(60000.0f, "Your own server is running on this PC.");
    page.frame(ImVec2(5, 880), false);
    page.frame(ImVec2(5, 880), false);
    ImGuiWindow* toast = window_of(id);
    ASSERT_NE(toast, nullptr);
    // Must come before the next frame, which would otherwise open the dialog again. Of the two
    // calls below, the first closes popups above a modal and the second the modal itself.
    page.modal = false;
    ImGui::ClosePopupsExceptModals();
    ImGui::ClosePopupToLevel(0, true);
    for (int shown = 0; shown < 3; ++shown) {
        page.frame(ImVec2(5, 880), false);
        const ImGuiContext& g = *GImGui;
        ASSERT_FALSE(g.ClosingWindowSnapshots.empty()) << "no fading copy on frame " << shown;
        const ImDrawData* data = ImGui::GetDrawData();
        // Ends as the highest index of a list that belongs to the fade, either the dim's own or
        // one of the copied window lists. Being above that one means being above them all.
        int last_fade = -1;
        for (int i = 0; i < data->CmdLists.Size; ++i) {
            bool fade = data->CmdLists[i] == g.MotionDimDrawList;
            for (const ImGuiWindowSnapshot& snap : g.ClosingWindowSnapshots)
                for (const ImDrawList* copy : snap.DrawLists) fade = fade || copy == data->CmdLists[i];
            if (fade) last_fade = i;
        }
        ASSERT_GE(last_fade, 0);
        EXPECT_GT(drawn_at(toast), last_fade) << "frame " << shown;
        // The count and the vector describe the same lists, and a renderer may read either, so
        // they must agree after lists were added.
        EXPECT_EQ(data->CmdListsCount, data->CmdLists.Size);
    }
}

} // namespace
