// The command palette in GUI frames without a renderer: keys, characters
// and clicks go in through the GUI library's input events, and what it
// shows is read from the frame's draw data.
#include "gui/command_palette.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "gui/tests/gui_frame_fixture.h"

namespace {

struct Ran {
    std::vector<int> ids;
};

void record(void* user)
{
    auto* p = static_cast<std::pair<Ran*, int>*>(user);
    p->first->ids.push_back(p->second);
}

class Palette : public guitest::GuiFrame {
protected:
    Ran ran;
    std::vector<std::pair<Ran*, int>> users = std::vector<std::pair<Ran*, int>>(8);
    std::vector<ImVec2> wanted_uvs; // the glyphs of `wanted`, when set
    const char* wanted = nullptr;
    int added = 0; // commands registered through add(), each runs as its index

    void SetUp() override
    {
        GuiFrame::SetUp();
        TlnGui::ClearCommands();
        TlnGui::CloseCommandPalette();
    }
    void TearDown() override
    {
        TlnGui::ClearCommands();
        TlnGui::CloseCommandPalette();
        GuiFrame::TearDown();
    }
    void add(const char* name, const char* hint = nullptr)
    {
        const int slot = added++;
        ASSERT_LT(slot, int(users.size()));
        users[size_t(slot)] = {&ran, slot};
        TlnGui::Command c;
        c.name = name;
        c.hint = hint;
        c.callback = record;
        c.user_data = &users[size_t(slot)];
        ASSERT_TRUE(TlnGui::RegisterCommand(c));
    }
    // A frame with a window, then the palette as the host shows it.
    void show()
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration);
        if (wanted) wanted_uvs = glyphs(wanted);
        ImGui::End();
        TlnGui::ShowCommandPalette();
        ImGui::Render();
    }
    void key(ImGuiKey k, bool ctrl = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(k, true);
        show();
        io.AddKeyEvent(k, false);
        if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
        show();
    }
    void type(const char* text)
    {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        show();
    }
    void click(ImVec2 at)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at.x, at.y);
        show();
        io.AddMouseButtonEvent(0, true);
        show();
        io.AddMouseButtonEvent(0, false);
        show();
    }
    // Ctrl+K and a frame for the search field to take the keyboard.
    void open()
    {
        key(ImGuiKey_K, true);
        ASSERT_TRUE(TlnGui::IsCommandPaletteOpen());
        show();
    }
    // The texture coordinates of the text's glyphs, as the font draws them.
    static std::vector<ImVec2> glyphs(const char* text)
    {
        ImDrawList scratch(ImGui::GetDrawListSharedData());
        scratch._ResetForNewFrame();
        scratch.PushClipRectFullScreen();
        scratch.PushTexture(ImGui::GetIO().Fonts->TexRef);
        scratch.AddText(ImVec2(0, 0), IM_COL32_WHITE, text);
        std::vector<ImVec2> uv;
        for (const ImDrawVert& v : scratch.VtxBuffer) uv.push_back(v.uv);
        return uv;
    }
    // Whether the last frame drew the glyphs in a row, and their colours.
    bool drew(const std::vector<ImVec2>& uv, std::vector<ImU32>* colours = nullptr) const
    {
        const ImDrawData* data = ImGui::GetDrawData();
        for (const ImDrawList* list : data->CmdLists) {
            const int n = list->VtxBuffer.Size, m = int(uv.size());
            for (int i = 0; i + m <= n; ++i) {
                int k = 0;
                while (k < m && list->VtxBuffer[i + k].uv.x == uv[size_t(k)].x &&
                       list->VtxBuffer[i + k].uv.y == uv[size_t(k)].y)
                    ++k;
                if (k < m) continue;
                if (colours)
                    for (int j = 0; j < m; ++j) colours->push_back(list->VtxBuffer[i + j].col);
                return true;
            }
        }
        return false;
    }
    bool shows(const char* text)
    {
        wanted = text;
        show();
        wanted = nullptr;
        return drew(wanted_uvs);
    }
    static int vertices_of(ImU32 colour)
    {
        int n = 0;
        for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists)
            for (const ImDrawVert& v : list->VtxBuffer)
                if ((v.col & ~IM_COL32_A_MASK) == (colour & ~IM_COL32_A_MASK)) ++n;
        return n;
    }
    static ImU32 highlight() { return ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.85f, 0.3f, 1.0f)); }
    // The centre of result row `i` in the results child.
    static ImVec2 row(int i)
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ImGuiWindow* popup = g.OpenPopupStack.back().Window;
        ImGuiWindow* child = popup->DC.ChildWindows[0];
        const float h = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
        return ImVec2(child->Pos.x + 60, child->Pos.y + i * h + 0.5f * ImGui::GetTextLineHeight());
    }
    static int open_popups() { return ImGui::GetCurrentContext()->OpenPopupStack.Size; }
};

TEST_F(Palette, WithNoCommandsItOpensEmptyAndCountsZero)
{
    show();
    EXPECT_FALSE(TlnGui::IsCommandPaletteOpen());
    open();
    for (int i = 0; i < 10; ++i) show(); // faded in
    EXPECT_EQ(TlnGui::GetCommandPaletteResultCount(), 0);
    EXPECT_TRUE(shows("0 commands"));
    key(ImGuiKey_Enter);
    EXPECT_TRUE(TlnGui::IsCommandPaletteOpen());
    EXPECT_EQ(open_popups(), 1);
}

TEST_F(Palette, ScoresOfTheRules)
{
    struct Case {
        const char* name;
        const char* hint;
        const char* query;
        int score;
    } cases[] = {
        {"Open file", nullptr, "op", 1000},    // at the start
        {"Open file", nullptr, "FILE", 1000},  // after a space, any case
        {"Stop", nullptr, "op", 600},          // inside
        {"Quit", "exit the game", "exit", 500}, // in the hint only
        {"Open file", nullptr, "of", 13},      // O (9 - 3), f after a space (9 - 3), + 1
        {"Save-as", nullptr, "sas", 12},       // S (6), a in the run (4), s a new run (4 - 3), + 1
        {"file:open", nullptr, "fo", 13},      // o after ':' (9 - 3)
        {"Quit", "exit the game", "etg", 14},  // the hint's: e (6), t (4 - 3), g after a space (6), + 1
        {"Go", nullptr, "gone", 0},            // the name ends first
        {"Stop", nullptr, "xyz", 0},
        {nullptr, nullptr, "a", 0},
        {nullptr, nullptr, "", 1},             // an empty query lists everything
        {"a@b", nullptr, "A`B", 1000},         // bit 0x20 ignored on every byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " / " + c.query);
        TlnGui::Command command;
        command.name = c.name;
        command.hint = c.hint;
        EXPECT_EQ(TlnGui::ScoreCommand(command, c.query), c.score);
    }
}

TEST_F(Palette, TypingRanksOpenFileAboveStopAndHighlightsTheMatch)
{
    add("Stop");
    add("Open file");
    add("Quit");
    open();
    // An empty query lists all in registration order.
    ASSERT_EQ(TlnGui::GetCommandPaletteResultCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TlnGui::GetCommandPaletteResult(i), i);
    type("op");
    ASSERT_EQ(TlnGui::GetCommandPaletteResultCount(), 2);
    int score = 0;
    EXPECT_EQ(TlnGui::GetCommandPaletteResult(0, &score), 1);
    EXPECT_EQ(score, 1000);
    EXPECT_EQ(TlnGui::GetCommandPaletteResult(1, &score), 0);
    EXPECT_EQ(score, 600);
    for (int i = 0; i < 10; ++i) show();
    EXPECT_TRUE(shows("2 commands"));
    // "Op" of Open file and "op" of Stop, and nothing else, in the highlight.
    std::vector<ImU32> colours;
    wanted = "Op";
    show();
    wanted = nullptr;
    ASSERT_TRUE(drew(wanted_uvs, &colours));
    for (ImU32 c : colours) EXPECT_EQ(c & ~IM_COL32_A_MASK, highlight() & ~IM_COL32_A_MASK);
    EXPECT_EQ(vertices_of(highlight()), int(glyphs("Opop").size()));
}

TEST_F(Palette, AMatchThroughTheHintAloneIsNotHighlighted)
{
    add("Quit", "exit the game");
    open();
    type("exit");
    for (int i = 0; i < 10; ++i) show();
    ASSERT_EQ(TlnGui::GetCommandPaletteResultCount(), 1);
    EXPECT_TRUE(shows("Quit"));
    EXPECT_TRUE(shows("1 command"));
    EXPECT_FALSE(shows("1 commands"));
    EXPECT_EQ(vertices_of(highlight()), 0);
}

TEST_F(Palette, ArrowsWrapAndEnterRunsTheSelectedCommand)
{
    add("First");
    add("Second");
    add("Third");
    open();
    struct Step {
        ImGuiKey key;
        int selected;
    } steps[] = {
        {ImGuiKey_UpArrow, 2}, // Up on the first selects the last
        {ImGuiKey_UpArrow, 1},
        {ImGuiKey_DownArrow, 2},
        {ImGuiKey_DownArrow, 0}, // Down on the last wraps to the first
        {ImGuiKey_DownArrow, 1},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(TlnGui::GetCommandPaletteSelection(), s.selected);
    }
    key(ImGuiKey_Enter);
    EXPECT_EQ(ran.ids, std::vector<int>{1});
    EXPECT_FALSE(TlnGui::IsCommandPaletteOpen());
    EXPECT_EQ(open_popups(), 0);
    // Reopened, the query is empty and the selection back on the first.
    open();
    EXPECT_EQ(TlnGui::GetCommandPaletteSelection(), 0);
    EXPECT_EQ(TlnGui::GetCommandPaletteResultCount(), 3);
}

TEST_F(Palette, EachWayOfClosing)
{
    add("First");
    add("Second");
    struct Case {
        const char* what;
        int ran; // the command run, -1 none
    } cases[] = {{"ctrl+k", -1}, {"escape", -1}, {"outside", -1}, {"row", 1}, {"call", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ran.ids.clear();
        open();
        for (int i = 0; i < 5; ++i) show();
        const std::string what = c.what;
        if (what == "ctrl+k") key(ImGuiKey_K, true);
        if (what == "escape") key(ImGuiKey_Escape);
        if (what == "outside") click(ImVec2(5, 5));
        if (what == "row") click(row(1));
        if (what == "call") {
            TlnGui::CloseCommandPalette();
            show();
        }
        EXPECT_FALSE(TlnGui::IsCommandPaletteOpen());
        EXPECT_EQ(open_popups(), 0);
        EXPECT_EQ(ran.ids.empty() ? -1 : ran.ids[0], c.ran);
        show();
        EXPECT_FALSE(TlnGui::IsCommandPaletteOpen());
    }
}

TEST_F(Palette, RegisteringWhileOpenListsAtOnceAndTheRegistryStopsAt512)
{
    open();
    type("sec");
    EXPECT_EQ(TlnGui::GetCommandPaletteResultCount(), 0);
    add("Second");
    EXPECT_EQ(TlnGui::GetCommandPaletteResultCount(), 1);
    TlnGui::Command c;
    c.name = "Filler";
    for (int i = 1; i < TlnGui::CommandPaletteCapacity; ++i) ASSERT_TRUE(TlnGui::RegisterCommand(c));
    TlnGui::Command late;
    late.name = "Second late";
    EXPECT_FALSE(TlnGui::RegisterCommand(late));
    EXPECT_EQ(TlnGui::GetCommandPaletteResultCount(), 1);
    TlnGui::ClearCommands();
    EXPECT_EQ(TlnGui::GetCommandPaletteResultCount(), 0);
    EXPECT_TRUE(TlnGui::RegisterCommand(late));
}

TEST_F(Palette, AQueryOfThreeHundredBytesKeeps255)
{
    const std::string a255(255, 'a'), a254(254, 'a');
    add(a255.c_str());
    add(a254.c_str());
    open();
    type(std::string(300, 'a').c_str());
    // 255 kept: the 254-letter name no longer holds it, the 255-letter one does.
    ASSERT_EQ(TlnGui::GetCommandPaletteResultCount(), 1);
    EXPECT_EQ(TlnGui::GetCommandPaletteResult(0), 0);
}

TEST_F(Palette, ACallbackMayClearAndReopen)
{
    static bool reopened = false;
    TlnGui::Command c;
    c.name = "Again";
    c.callback = [](void*) {
        TlnGui::ClearCommands();
        TlnGui::OpenCommandPalette();
        reopened = true;
    };
    ASSERT_TRUE(TlnGui::RegisterCommand(c));
    open();
    key(ImGuiKey_Enter);
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(TlnGui::IsCommandPaletteOpen());
    show();
    EXPECT_EQ(open_popups(), 1);
    EXPECT_EQ(TlnGui::GetCommandPaletteResultCount(), 0);
}

} // namespace
