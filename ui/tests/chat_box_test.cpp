// The chat box on the channel page: the scope's prefix before a typed line,
// the whisper's receiver kept for the next line, a refused line left for
// correction, the scope clamped to the box's kind, and the global switch
// writing the settings file and telling the server.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/app.h"
#include "eng/files.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/space.h"
#include "ui/kit/toasts.h"
#include "ui/menus/channels.h"
#include "ui/menus/chat_box.h"
#include "ui/menus/soldier_menu.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::proto::Msg;

// "Page1" of the fixture: input 12 at (30, 650)-(380, 670), the log 13 at
// (30, 420)-(470, 640), whose switch sits at (358, 423)-(448, 441).
struct ChatBox : menutest::MenuPageRig {
    // What the page told the player, in order, caught by the sink instead of being shown.
    std::vector<std::string> toasts;
    void SetUp() override
    {
        MenuPageRig::SetUp();
        tln::channel_search_text().clear(); // kept from any page drawn before
        app.screen = tln::Screen::channels;
        draw = [this] { tln::channels_page(app); };
        // The sink is shared by the program and holds this fixture's address, so TearDown has to
        // remove it before the fixture goes away.
        tln::ui::set_toast_sink([this](int, const std::string& text) { toasts.push_back(text); });
        run(3);
    }
    void TearDown() override
    {
        tln::ui::set_toast_sink(nullptr);
        // The path is static as well. The test of the global switch points it into its temp
        // folder, and it must not stay there for the tests that follow.
        tln::Settings::set_path("");
        MenuPageRig::TearDown();
    }
    // Sends one line as a player would: click the input, type, press Enter. A double click would
    // select text in the field and the typing would replace it, but a receiver kept from an
    // earlier whisper has to survive the click.
    void say(const char* text)
    {
        run(20); // so that this click is no double click with the one before
        click_at(200, 660);
        type(text);
        key(ImGuiKey_Enter);
        link.settle(app);
    }
};

TEST_F(ChatBox, EachScopePutsItsPrefixBeforeThePlainLine)
{
    // With global chat off, the lines in Global mode would be refused instead of sent.
    app.session.global_chat = 1;
    struct Case {
        int mode;
        const char* typed;
        uint8_t scope; // 255: to the service
        const char* left;
    };
    // Mode 0 gives scope 0 and mode 3 gives scope 7. A line that starts with a slash brings its
    // own prefix, so "/g" reaches scope 7 even from mode 2, whose plain lines go to the clan
    // service. On this page "/t" ends up in scope 0.
    const std::vector<Case> cases = {
        {0, "hello all", 0, ""},
        {3, "hello world", 7, ""},
        {2, "/g slash lines go as typed", 7, ""},
        {4, "team in the lobby", 7, ""}, // clamped to Global
        {0, "/t no room here", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app.ui->chat_mode = c.mode;
        app.ui->chat_text.clear();
        // Emptied for each case, so that exactly one chat message can be expected after the line.
        link.received.clear();
        say(c.typed);
        const std::vector<tln::proto::Chat> sent = link.chats();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].scope, c.scope);
        EXPECT_EQ(app.ui->chat_text, c.left);
        // The clamped mode is written back to the state: the case that starts with 4 must leave at
        // most 3.
        EXPECT_LE(app.ui->chat_mode, 3);
    }
    // What is left in the link is the last case's message. "/t no room here" must arrive without
    // its prefix.
    const std::string said = link.chats().empty() ? "" : link.chats()[0].text;
    EXPECT_EQ(said, "no room here");
}

TEST_F(ChatBox, AWhisperKeepsItsReceiverAndTheClanLineGoesToTheService)
{
    app.ui->chat_mode = 1;
    // In mode 1 the first word is the receiver and the rest is the text.
    say("Rook meet at B");
    std::vector<tlntest::StandinRequest> asked = link.standin.requests_to("/v1/whisper");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].json().find("to").as_string(), "Rook");
    EXPECT_EQ(asked[0].json().find("text").as_string(), "meet at B");
    // The name and one space stay, so the next typed words follow them: "again" makes the field
    // "Rook again", which is split in the same way.
    EXPECT_EQ(app.ui->chat_text, "Rook ");
    // The next line goes to the same receiver.
    say("again");
    EXPECT_EQ(app.ui->chat_text, "Rook ");
    asked = link.standin.requests_to("/v1/whisper");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].json().find("text").as_string(), "again");

    app.ui->chat_mode = 2;
    // The kept "Rook " would otherwise become the start of the clan line.
    app.ui->chat_text.clear();
    say("wars tonight");
    asked = link.standin.requests_to("/v1/clan");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].json().find("text").as_string(), "wars tonight");
    EXPECT_EQ(app.ui->chat_text, "");
}

TEST_F(ChatBox, WhisperFromASoldiersMenuGivesTheFieldTheKeyboardAfterTheName)
{
    // The menu is drawn after the page in the same frame, so the page's chat field is there to
    // take the keyboard when Whisper is chosen.
    draw = [this] {
        tln::channels_page(app);
        tln::soldier_menu(app);
    };
    move_to(600, 300);
    tln::open_soldier_menu(app, 0, "Rook", "");
    run(3);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // The popup must be on the stack before back() is read, and ImGui fills in its Window only
    // once the popup has been drawn; hence the frames run above.
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImGuiWindow* menu = g.OpenPopupStack.back().Window;
    ASSERT_NE(menu, nullptr);
    // ImGui makes an item's id from its label, seeded with the window's id, so the entry can be
    // recognised without knowing where it lies.
    const ImGuiID whisper = ImHashStr("Whisper", 0, menu->ID);
    bool chosen = false;
    // Walks the pointer down the menu in steps of 4 pixels until the wanted entry is hovered. This
    // way the test does not depend on the menu's row height or on the order of its entries.
    for (float y = menu->Rect().Min.y + 1; y < menu->Rect().Max.y && !chosen; y += 4) {
        ImGui::GetIO().AddMousePosEvent(menu->Rect().Min.x + 20, y);
        // The hovered id is worked out while a frame is drawn, so each new position needs one
        // before it can be read.
        run();
        if (g.HoveredId != whisper) continue;
        press();
        chosen = true;
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(app.ui->chat_mode, 1);
    run(3);
    // Typed at once, with no click on the field.
    type("meet at B");
    // The cursor has to stand behind the name. At the start of the field the typed words would
    // come before "Rook", and the first of them would become the receiver.
    EXPECT_EQ(app.ui->chat_text, "Rook meet at B");
    key(ImGuiKey_Enter);
    link.settle(app);
    const std::vector<tlntest::StandinRequest> asked = link.standin.requests_to("/v1/whisper");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].json().find("to").as_string(), "Rook");
    EXPECT_EQ(asked[0].json().find("text").as_string(), "meet at B");
}

TEST_F(ChatBox, ARefusedLineStaysForCorrection)
{
    app.session.global_chat = 0;
    app.ui->chat_mode = 3;
    say("anyone?");
    EXPECT_EQ(app.ui->chat_text, "anyone?");
    // Compared as a whole list: the refusal is told once, with nothing else beside it.
    EXPECT_EQ(toasts, std::vector<std::string>{
                          "Global chat is off: turn it on beside the chat box or in Options."});
    app.ui->chat_mode = 1;
    app.ui->chat_text.clear();
    // A receiver without any text is no whisper, so the line is refused and the name stays in the
    // field.
    say("Rook");
    EXPECT_EQ(app.ui->chat_text, "Rook");
    // Covers both refused lines: neither the game server nor the service received anything.
    EXPECT_TRUE(link.chats().empty());
    EXPECT_TRUE(link.standin.requests().empty());
}

TEST_F(ChatBox, TheGlobalSwitchFlipsWritesTheSettingsAndTellsTheServer)
{
    const std::string path = temp.path + "/settings.cfg";
    tln::Settings::set_path(path);
    // The choice is held twice, in the session and in the settings. Both start switched off, and
    // the click must change the two together.
    app.session.global_chat = 0;
    app.settings.global_chat = false;
    link.received.clear();
    // The middle of the switch: (358 + 448) / 2 = 403 and (423 + 441) / 2 = 432.
    click_at(403, 432);
    link.settle(app);
    EXPECT_TRUE(app.settings.global_chat);
    EXPECT_EQ(app.session.global_chat, 1);
    const std::optional<std::string> saved = eng::fs::read_text(path);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("global_chat"), std::string::npos);
    tln::Settings read;
    // Set to false before loading, so that true can only come from the saved text and not from a
    // default.
    read.global_chat = false;
    tln::Settings::load_text(read, *saved);
    EXPECT_TRUE(read.global_chat);

    click_at(403, 432);
    link.settle(app);
    EXPECT_FALSE(app.settings.global_chat);
    std::vector<tln::proto::ChatPrefs> sent;
    for (const tln::proto::Bytes& m : link.received) {
        tln::proto::ChatPrefs prefs;
        // The first byte names the message's kind. Other messages that arrived in the meantime are
        // passed over.
        if (m[0] == uint8_t(Msg::ChatPrefs) && tln::proto::decode_chat_prefs(m, prefs))
            sent.push_back(prefs);
    }
    // One message for each click, in the order of the clicks: on, then off.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].global_chat, 1);
    EXPECT_EQ(sent[1].global_chat, 0);
}

TEST_F(ChatBox, TheLogsLinesStartBelowTheGlobalSwitch)
{
    // A first line long enough to reach the log's right side on any font.
    std::string line;
    // Twelve times 29 characters, 348 in all.
    for (int i = 0; i < 12; ++i)
        line += "a long first line of the log ";
    app.session.lobby_chat.push_back({});
    app.session.lobby_chat.back().line.text = line;
    run(3);
    const ImGuiWindow* log = nullptr;
    const ImGuiWindow* global = nullptr;
    // ImGui names a child window after its parent, followed by a slash, its own label and an id,
    // so both are found by the middle part of their names.
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        // ImGui keeps windows that are no longer drawn in this list; only those of the current
        // frame have a position worth comparing.
        if (!w->Active) continue;
        if (std::strstr(w->Name, "/##log_")) log = w;
        if (std::strstr(w->Name, "/##global_switch_")) global = w;
    }
    ASSERT_TRUE(log);
    ASSERT_TRUE(global);
    EXPECT_GE(log->Pos.y, global->Pos.y + global->Size.y - 0.5f);
    // 441 is the lower edge of the switch in page units. The half pixel here and below allows for
    // rounding on the way to the screen.
    EXPECT_GE(log->Pos.y, tln::ui::classic_to_screen(0, 420 + 21).y - 0.5f);
    EXPECT_LE(log->Pos.y + log->Size.y, tln::ui::classic_to_screen(0, 640).y + 0.5f);
}

// The older box of plain widgets, in its own panel at (100, 100) 600 x 400
// UI units: the lobby's line goes to the lobby and the input empties.
TEST_F(ChatBox, TheOlderBoxSendsTheLobbyLineAsTypedAndEmptiesItsInput)
{
    draw = [this] { tln::draw_old_chat_box(app, false, 100, 100, 600, 400); };
    run(3);
    // The middle of the panel's width, 20 units above its lower edge at 500. Mouse events take
    // screen pixels, so the point is converted first.
    const ImVec2 field = tln::ui::to_screen(400, 100 + 400 - 20);
    ImGui::GetIO().AddMousePosEvent(field.x, field.y);
    run(2);
    press();
    type("  hello %s  ");
    key(ImGuiKey_Enter);
    link.settle(app);
    const std::vector<tln::proto::Chat> sent = link.chats();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scope, 0);
    // The spaces at both ends and the "%s" must arrive as typed: the line is neither trimmed nor
    // used as a format.
    EXPECT_EQ(sent[0].text, "  hello %s  ");
    EXPECT_EQ(app.ui->chat_text, "");
}

} // namespace
