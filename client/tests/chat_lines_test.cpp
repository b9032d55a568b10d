// Chat lines as every chat log shows them, the slash commands' refusals and
// their usage toasts, and the small time texts of the menus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/art.h"
#include "client/chat.h"
#include "client/tests/linked_app_rig.h"
#include "ui/kit/toasts.h"

namespace {

using tln::proto::ChatLine;

ChatLine line(uint8_t scope, const char* sender, const char* text, const char* target = "",
              const char* clan = "", uint8_t role = 0)
{
    ChatLine l;
    l.scope = scope;
    l.sender = sender;
    l.text = text;
    l.target = target;
    l.clan = clan;
    l.role = role;
    return l;
}

TEST(ChatLineForm, EachScopeReadsAndColoursAsTheLogShowsIt)
{
    struct Case {
        ChatLine in;
        const char* text;
        uint32_t colour;
    };
    const std::vector<Case> cases = {
        {line(4, "Vex", "psst", "Rook"), "[To Rook] psst", 0xffe296ec},
        {line(4, "Vex", "psst"), "[From Vex] psst", 0xffe296ec},
        // Whispers and clan lines carry no role tag.
        {line(4, "Mod", "hi", "", "Clan", 1), "[From Mod] hi", 0xffe296ec},
        {line(5, "ignored", "Rook has joined."), "Rook has joined.", 0xff5adc82},
        {line(6, "Vex", "gg", "", "", 2), "[Clan] Vex: gg", 0xffa8e278},
        {line(7, "Mod", "hello all", "", "Wolves", 1), "[Global] [MOD] Mod <Wolves>: hello all",
         0xff5cc4f0},
        {line(7, "Gm", "x", "", "", 9), "[Global] [GM] Gm: x", 0xff5cc4f0},
        {line(7, "Vex", "y"), "[Global] Vex: y", 0xff5cc4f0},
        {line(0, "Vex", "anyone?"), "[Vex] anyone?", 0xffffffff},
        {line(3, "Vex", "push", "", "", 2), "[GM] [Vex] push", 0xffffffff},
        {line(1, "Vex", "ready", "", "", 1), "[MOD] [Vex] ready", 0xffffffff},
        {line(8, "Vex", "odd scope"), "[Vex] odd scope", 0xffffffff},
        {line(255, "Vex", "z", "", "", 255), "[GM] [Vex] z", 0xffffffff},
        // What others type is kept as it stands: no format, no id.
        {line(0, "%s%n", "100% ##x %d\n"), "[%s%n] 100% ##x %d\n", 0xffffffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const tln::ChatLineText out = tln::format_chat_line(c.in);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.colour, c.colour);
    }
}

TEST(ChatLineForm, LinesAtTheProtocolsLimitsAreKeptWhole)
{
    const std::string text(tln::proto::chat_line_text_max, '\x01');
    ChatLine l = line(7, "", "", "", "");
    l.sender.assign(16, 'S');
    l.clan.assign(24, 'C');
    l.text = text;
    const tln::ChatLineText out = tln::format_chat_line(l);
    EXPECT_EQ(out.text, "[Global] " + l.sender + " <" + l.clan + ">: " + text);
}

TEST(ModeDescription, ModesOneToElevenHaveTheirTextAndTheRestNone)
{
    for (int mode : {0, 12, 13, 255}) EXPECT_EQ(tln::mode_description(uint8_t(mode)), nullptr) << mode;
    EXPECT_STREQ(tln::mode_description(7),
                 "Targets that stand and move. Nothing wears out and nothing counts.");
    EXPECT_STREQ(tln::mode_description(11),
                 "Pirates against marines on the Pirate Ship: hold the three strongholds for "
                 "points, open the treasure when it washes up.");
    std::vector<std::string> seen;
    for (int mode = 1; mode <= 11; ++mode) {
        const char* text = tln::mode_description(uint8_t(mode));
        ASSERT_NE(text, nullptr) << mode;
        for (const std::string& other : seen) EXPECT_NE(other, text) << mode;
        seen.push_back(text);
    }
    EXPECT_EQ(tln::mode_description(1), tln::mode_description(1)); // kept, not made anew
}

TEST(TimeLeftText, RoundsAsTheShopTellsIt)
{
    const std::vector<std::pair<uint32_t, const char*>> cases = {
        {0, "1 min left"},          {59, "1 min left"},         {119, "1 min left"},
        {120, "2 min left"},        {3599, "59 min left"},      {3600, "1 hours left"},
        {3601, "2 hours left"},     {86400, "24 hours left"},   {86401, "2 days left"},
        {604800, "7 days left"},    {0xFFFFFFFEu, "49711 days left"}, {0xFFFFFFFFu, "For good"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(tln::time_left_text(seconds), text) << seconds;
}

struct ChatApp : testing::Test {
    tln::App app;
    std::vector<std::string> toasts;

    void SetUp() override
    {
        tln::ui::set_toast_sink([this](int kind, const std::string& text) {
            EXPECT_EQ(kind, 0);
            toasts.push_back(text);
        });
    }
    void TearDown() override { tln::ui::set_toast_sink(nullptr); }
};

TEST_F(ChatApp, TimeAgoCountsFromTheServiceClock)
{
    app.session.clock_offset = -5000; // the service runs behind this PC
    const int64_t now = app.session.wall_time();
    const std::vector<std::pair<int64_t, const char*>> cases = {
        {59, "just now"},       {60, "1 min ago"},     {3599, "59 min ago"}, {3600, "1 h ago"},
        {86399, "23 h ago"},    {90000, "1 day ago"},  {172799, "1 day ago"},
        {200000, "2 days ago"}, {-3000, "just now"},
    };
    for (const auto& [ago, text] : cases)
        EXPECT_EQ(tln::time_ago_text(app, uint64_t(now - ago)), text) << ago;
    EXPECT_EQ(tln::time_ago_text(app, 0), "a while ago");
}

TEST_F(ChatApp, NothingGoesAndNothingShowsForAnEmptyLineOrBeforeTheJoin)
{
    for (tln::Session::State state : {tln::Session::none, tln::Session::connecting,
                                      tln::Session::link_up, tln::Session::joined}) {
        app.session.state = state;
        for (const char* typed : {"", "   ", "\t\r\n \0"})
            EXPECT_FALSE(tln::submit_chat_line(app, typed, 0)) << state;
        if (state != tln::Session::joined) {
            EXPECT_FALSE(tln::submit_chat_line(app, "hello", 0));
            EXPECT_FALSE(tln::submit_chat_line(app, "/zz", 0));
        }
    }
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ChatApp, ARefusedCommandSaysWhyInOneInformationToast)
{
    app.session.state = tln::Session::joined;
    struct Case {
        const char* typed;
        bool global_heard;
        const char* last_whisperer;
        const char* toast;
    };
    const std::vector<Case> cases = {
        {"/w", true, "", "Whisper: /w name text"},
        {"/w Rook", true, "", "Whisper: /w name text"},
        {"/W   Rook   ", true, "", "Whisper: /w name text"},
        {"/msg", true, "", "Whisper: /w name text"},
        {"/r", true, "", "Nobody has whispered you yet."},
        {"/r hello", true, "", "Nobody has whispered you yet."},
        {"/REPLY", true, "Vex", "Answer the last whisper: /r text"},
        {"/c", true, "", "Your clan: /c text"},
        {"/g", false, "", "Global chat: /g text"},
        {"/Global  hi", false, "", "Global chat is off: turn it on beside the chat box or in Options."},
        {"/t", true, "", "Your team: /t text"},
        {"/all   ", true, "", "Everyone here: /a text"},
        {"/", true, "", "Unknown command /: try /w /r /c /g /t /a"},
        {"/DANCE now", true, "", "Unknown command /dance: try /w /r /c /g /t /a"},
        {"/%n%s%x", true, "", "Unknown command /%n%s%x: try /w /r /c /g /t /a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app.session.global_chat = c.global_heard;
        app.session.last_whisperer = c.last_whisperer;
        toasts.clear();
        EXPECT_FALSE(tln::submit_chat_line(app, c.typed, 0));
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0], c.toast);
    }
}

} // namespace

namespace {

struct ChatSent : ChatApp {
    menutest::LinkedApp link;
    void SetUp() override
    {
        ChatApp::SetUp();
        link.join(app);
    }
};

TEST_F(ChatSent, EachLineGoesToItsScopeWithItsTargetAndText)
{
    struct Case {
        const char* typed;
        uint8_t default_scope;
        bool match_screen;
        bool in_room;
        uint8_t scope;
        const char* target;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"  hello there  ", 0, false, false, 0, "", "hello there"},
        {"ready?", 1, false, true, 1, "", "ready?"},
        {"/t  push  mid ", 0, false, false, 0, "", "push  mid"},
        {"/TEAM push", 1, false, true, 3, "", "push"},
        {"/t go", 2, true, false, 3, "", "go"},
        {"/a all of you", 0, false, true, 0, "", "all of you"},
        {"/All gg", 3, true, true, 2, "", "gg"},
        {"/g Hello World", 0, false, false, 7, "", "Hello World"},
        {"/Global %s %n ##x", 1, false, true, 7, "", "%s %n ##x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app.session.global_chat = 1;
        app.screen = c.match_screen ? tln::Screen::match : tln::Screen::lobby;
        if (c.in_room)
            app.session.room.emplace();
        else
            app.session.room.reset();
        link.received.clear();
        EXPECT_TRUE(tln::submit_chat_line(app, c.typed, c.default_scope));
        link.settle(app);
        const std::vector<tln::proto::Chat> sent = link.chats();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].scope, c.scope);
        EXPECT_EQ(sent[0].target, c.target);
        EXPECT_EQ(sent[0].text, c.text);
    }
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(link.standin.requests().size(), 0u);
}

TEST_F(ChatSent, WhispersAndClanLinesGoToTheServiceKeepingTheirCase)
{
    app.session.last_whisperer = "Vex";
    struct Case {
        const char* typed;
        const char* path;
        const char* to; // "" for the clan
        const char* text;
    };
    const std::vector<Case> cases = {
        {"/W   Rook   Meet me at B ", "/v1/whisper", "Rook", "Meet me at B"},
        {"/msg Rook  two  spaces", "/v1/whisper", "Rook", "two  spaces"},
        {"/m rook x", "/v1/whisper", "rook", "x"},
        {"/r On my way", "/v1/whisper", "Vex", "On my way"},
        {"/Clan  Wars tonight", "/v1/clan", "", "Wars tonight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        link.standin.clear_requests();
        link.received.clear();
        EXPECT_TRUE(tln::submit_chat_line(app, c.typed, 0));
        link.settle(app);
        const std::vector<tlntest::StandinRequest> asked = link.standin.requests_to(c.path);
        ASSERT_EQ(asked.size(), 1u);
        const eng::json::Value body = asked[0].json();
        EXPECT_EQ(body.find("text").as_string(), c.text);
        if (*c.to) {
            EXPECT_EQ(body.find("to").as_string(), c.to);
        }
        EXPECT_TRUE(link.chats().empty());
    }
}

TEST_F(ChatSent, ARefusedCommandSendsNothingAnywhere)
{
    app.session.global_chat = 0;
    for (const char* typed : {"/w Rook", "/r hi", "/c", "/g hi", "/t", "/a", "/", "/x y"}) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(tln::submit_chat_line(app, typed, 0));
    }
    link.settle(app);
    EXPECT_TRUE(link.chats().empty());
    EXPECT_TRUE(link.standin.requests().empty());
    EXPECT_EQ(toasts.size(), 8u);
}

} // namespace
