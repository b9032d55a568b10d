// The match chat and the radio menu on the GUI's draw lists: the lines'
// fade, count, heads and places; the field typed into with the GUI's own
// key events, and what each mode sends, read back from a listening
// loopback host and the stand-in service; Escape; the radio panel by group
// and pad.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "client/chat.h"
#include "client/tests/linked_app_rig.h"
#include "client/tests/mode_hud_rig.h"
#include "client/tests/world_play_rig.h"
#include "game/rules/radio.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/text_field.h"

using modetest::colour_bounds;
using modetest::has_colour;

namespace {

// Matches the radio panel's body by exact colour. Dear ImGui packs colours as alpha, blue, green,
// red from the top byte down, so the alpha here is 0xDB; a new shade for the panel has to be
// carried over to this constant.
constexpr uint32_t panel_fill = 0xDB1C1E1E;
constexpr float line_y = 0.55f * 900; // the newest line's top

// Packs palette entry n with its opacity scaled by f. The tests tell apart drawn elements by these
// packed values, so two elements that share an entry can only be separated by position.
uint32_t palette(int n, float f = 1.0f) { return tln::ui::palette()[size_t(n)].packed(f); }

// The kind is stored as the line's scope, and the time is on the frame clock, so callers write
// now() - age to make a line of a given age.
tln::Session::ChatEntry entry(uint8_t kind, const std::string& sender, const std::string& text,
                              double time, uint8_t team = 2)
{
    tln::Session::ChatEntry e;
    e.line.scope = kind;
    e.line.sender = sender;
    e.line.team = team;
    e.line.text = text;
    e.time = time;
    return e;
}

// Draws the chat and the radio menu without a server. log() hands out the session's own queue by
// reference, so whatever a test puts there is what the next chat() draws.
struct MatchChat : testing::Test {
    playtest::Rig r;
    modetest::HudFrame gui;

    void SetUp() override { r.app.session.room = tln::proto::RoomState{}; }
    std::deque<tln::Session::ChatEntry>& log() { return r.app.session.room_chat; }
    double now() const { return r.app.frame_time; }
    std::vector<ImDrawVert> chat() { return gui.drawn([&] { r.w.draw_chat(); }); }
    std::vector<ImDrawVert> radio() { return gui.drawn([&] { r.w.radio_menu(); }, true); }
    // The tops of the lines drawn in that colour, newest first.
    static std::vector<float> line_tops(const std::vector<ImDrawVert>& v, uint32_t colour,
                                        float origin = line_y, float pitch = 20)
    {
        // Each vertex is floored to the row it lies in, so all the glyphs of a line fall together.
        // With origin 495 and pitch 20, a vertex at y 480 gives floor(-0.75) = -1 and so the row
        // at 475. The 0.001 keeps a vertex lying exactly on a row's top from slipping into the row
        // above. Descending order puts the lowest row first, which is the newest line.
        std::set<float, std::greater<float>> tops;
        for (const ImDrawVert& p : v)
            if (p.col == colour) tops.insert(std::floor((p.pos.y - origin) / pitch + 0.001f) * pitch + origin);
        return {tops.begin(), tops.end()};
    }
};

// [SECTION] Lines

TEST_F(MatchChat, ALineFadesInItsTenthSecondUnlessTheFieldIsOpen)
{
    // Opacity runs from full at 9 s to nothing at 10 s: at 9.5 s half is left, and 0.5 x 255 cuts
    // to 127. An open field overrides age altogether, so even a 40 s old line is drawn in full.
    // Kinds 2 and 5 go through the same ages because their colours come from different places.
    struct Case {
        uint8_t kind;
        double age;
        bool open;
        int alpha; // -1: not drawn
    } const cases[] = {
        {2, 3.0, false, 255}, {2, 9.0, false, 255}, {2, 9.5, false, 127}, {2, 10.0, false, -1},
        {2, 40.0, false, -1}, {2, 10.0, true, 255},  {2, 40.0, true, 255},  {5, 9.5, false, 127},
        {5, 10.0, false, -1}, {5, 10.0, true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << ", age " << c.age << ", open " << c.open);
        log() = {entry(c.kind, "", "Server restarts soon", now() - c.age)};
        r.w.chat_open = c.open;
        const std::vector<ImDrawVert> v = chat();
        // Reset ahead of the early continue, so that the field is closed again whichever way the
        // case ends.
        r.w.chat_open = false;
        if (c.alpha < 0) {
            EXPECT_TRUE(v.empty());
            continue;
        }
        const float f = float(c.alpha) / 255.0f;
        // From kind 4 on, the line's colour comes from format_chat_line; its own alpha byte is
        // masked off and the expected one put in. Lower kinds use palette entry 12, where the
        // extra 0.001 keeps 127/255 from being cut to 126 when it is turned back into a byte.
        const uint32_t colour = c.kind >= 4
                                    ? (tln::format_chat_line(log()[0].line).colour & 0xFFFFFFu) | uint32_t(c.alpha) << 24
                                    : palette(12, f + 0.001f);
        EXPECT_TRUE(has_colour(v, colour));
        EXPECT_EQ(line_tops(v, colour), std::vector<float>{line_y});
        EXPECT_NEAR(colour_bounds(v, colour).x, 18, 1.5f);
    }
}

// The window of six is taken first and the faded lines are dropped from it afterwards. With the
// two newest of ten faded, the window holds those two and four fresh ones, so four are drawn; the
// older fresh lines do not move up to fill the places.
TEST_F(MatchChat, OnlyTheSixNewestLinesCountEvenWhenSomeHaveFaded)
{
    struct Case {
        const char* what;
        std::vector<double> ages; // oldest first
        size_t drawn;
    } const cases[] = {
        {"ten fresh", std::vector<double>(10, 1.0), 6},
        {"newest two faded", {1, 1, 1, 1, 1, 1, 1, 1, 12, 12}, 4},
        {"three in all", {1, 1, 1}, 3},
        {"all six newest faded", {1, 1, 1, 1, 12, 12, 12, 12, 12, 12}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log().clear();
        for (double age : c.ages) log().push_back(entry(2, "", "line", now() - age));
        const std::vector<float> tops = line_tops(chat(), palette(12));
        ASSERT_EQ(tops.size(), c.drawn);
        // Skipped lines leave no gap: the newest drawn sits lowest.
        for (size_t i = 0; i < tops.size(); ++i) EXPECT_FLOAT_EQ(tops[i], line_y - 20.0f * float(i));
    }
}

// Kind 3 puts "(Team) " in front, and a sender adds the name and a colon. With neither, the head
// is empty, nothing is drawn in the team colour and the text starts at the left edge, 18.
TEST_F(MatchChat, AnOrdinaryLineReadsItsHeadInTheTeamColourThenTheText)
{
    struct Case {
        uint8_t kind;
        const char* sender;
        uint8_t team;
        const char* head;
    } const cases[] = {
        {3, "Harrow", 0, "(Team) Harrow: "}, {2, "Harrow", 1, "Harrow: "}, {3, "", 1, "(Team) "},
        {0, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        log() = {entry(c.kind, c.sender, "push mid", now(), c.team)};
        float head_width = 0;
        const std::vector<ImDrawVert> v = gui.drawn([&] {
            r.w.draw_chat();
            // Measured inside the drawn frame, where the fonts are ready, and with the bold face
            // at size 14, which the head must use for the positions below to agree.
            head_width = tln::ui::measure_text(tln::ui::font_bold(), c.head, 14).x;
        });
        const uint32_t team = tln::ui::team_colour(c.team).packed(1.0f);
        const ImVec4 head = colour_bounds(v, team);
        if (*c.head) {
            EXPECT_NEAR(head.x, 18, 2.5f); // '(' stands off its origin
            // A trailing space draws nothing: the head ends before its width.
            EXPECT_LE(head.z, 18 + head_width);
            EXPECT_GT(head.z, 18 + head_width - 12);
        } else {
            EXPECT_FALSE(has_colour(v, team));
        }
        // The text starts after the full measured head, trailing space included, although that
        // space leaves no vertices of its own.
        EXPECT_NEAR(colour_bounds(v, palette(12)).x, 18 + head_width, 1.5f);
    }
}

// Two lines of 10 kB with the longest senders used here, one of an ordinary kind and one of kind
// 7. The kind 7 entry is the newer, so the ordinary one must sit exactly one row up, at 475; had
// either wrapped, its row or its height would give it away. A glyph takes four vertices, so the
// last bound allows fewer than one of the two texts would need if drawn whole.
TEST_F(MatchChat, AHugeLineStaysOneLineAndCostsOnlyWhatShows)
{
    log() = {entry(2, std::string(64, 'S'), std::string(10240, 'x'), now()),
             entry(7, std::string(64, 'G'), std::string(10240, 'y'), now())};
    const std::vector<ImDrawVert> v = chat();
    EXPECT_EQ(line_tops(v, palette(12)), std::vector<float>{line_y - 20});
    const ImVec4 text = colour_bounds(v, palette(12));
    EXPECT_LT(text.w - text.y, 20);
    // What lies past the picture's edge costs no glyphs.
    EXPECT_LT(v.size(), 10240u * 4);
}

// [SECTION] Radio menu

TEST_F(MatchChat, RadioPanelGrowsWithTheGroupAndThePad)
{
    // The heights follow 22 a line plus 40, and another 22 for the pad's hint: one line gives 62,
    // or 84 with the pad, and six lines with the pad give 22 x 6 + 62 = 194.
    struct Case {
        int group;
        bool pad;
        float height;
    } const cases[] = {{3, false, 62}, {3, true, 84}, {0, false, 22 * 7 + 40}, {1, true, 22 * 6 + 62}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << ", pad " << c.pad);
        r.w.radio_group = c.group;
        // Lines count from 0, so this selects the second one. Group 3 has no second line, which is
        // why the mark is checked only when n is above 1.
        r.w.radio_line = 1;
        r.app.pad_active = c.pad;
        const std::vector<ImDrawVert> v = radio();
        const ImVec4 b = colour_bounds(v, panel_fill);
        EXPECT_FLOAT_EQ(b.x, 16);
        EXPECT_FLOAT_EQ(b.y, 0.62f * 900);
        EXPECT_FLOAT_EQ(b.z, 316);
        EXPECT_FLOAT_EQ(b.w - b.y, c.height);
        // One number and one message a line.
        const size_t n = size_t(tln::radio_group_size(c.group));
        // Rows are counted from the first line's top at 558 + 34 = 592 with the panel's pitch of
        // 22, in place of the chat's origin and pitch.
        const float first = 0.62f * 900 + 34;
        EXPECT_EQ(line_tops(v, palette(11), first, 22).size(), n);
        EXPECT_EQ(line_tops(v, palette(12), first, 22).size(), n);
        // The pad's underlay marks the selected line, and its hint line shows.
        const ImVec4 mark = colour_bounds(v, palette(6));
        if (c.pad && n > 1) {
            EXPECT_FLOAT_EQ(mark.y, 0.62f * 900 + 34 + 22 - 1);
            EXPECT_FLOAT_EQ(mark.x, 22);
            EXPECT_FLOAT_EQ(mark.z, 310);
        }
        // The panel's title mark shares the hint's gold.
        const bool hint = std::any_of(v.begin(), v.end(), [&](const ImDrawVert& p) {
            // Only gold within the bottom 25 units counts as the hint; without the height test the
            // title's mark would pass for it in every case.
            return p.col == palette(9) && p.pos.y > b.w - 25;
        });
        EXPECT_EQ(hint, c.pad);
    }
    // A group of -1 means the menu is closed, and then not one vertex may be left.
    r.w.radio_group = -1;
    EXPECT_TRUE(radio().empty());
}

// [SECTION] The field

struct MatchChatField : MatchChat {
    menutest::LinkedApp link;

    void SetUp() override
    {
        // The base puts in an empty room, so it has to run before the join; the other way round it
        // would overwrite the room of a session already joined.
        MatchChat::SetUp();
        link.join(r.app);
        r.app.session.global_chat = true;
    }
    void frame() { chat(); }
    // Opens the field in that mode, types the text with the GUI's key
    // events and presses Enter.
    void type_and_enter(uint32_t mode, const std::string& text)
    {
        r.w.chat_open = true;
        r.w.chat_scope = mode;
        // Two frames pass before typing because the field has to be drawn and take the keyboard
        // focus first. Dear ImGui drops typed characters at the end of a frame if no field has
        // used them.
        frame();
        frame();
        ImGuiIO& io = ImGui::GetIO();
        io.AddInputCharactersUTF8(text.c_str());
        frame();
        io.AddKeyEvent(ImGuiKey_Enter, true);
        frame();
        // The release gets a frame of its own, so that Enter in the next call counts as a new
        // press and not as a key still held.
        io.AddKeyEvent(ImGuiKey_Enter, false);
        frame();
    }
    std::vector<std::string> clan_lines() const
    {
        std::vector<std::string> out;
        for (const tlntest::StandinRequest& q : link.standin.requests_to("/v1/clan"))
            out.push_back(q.json().find("text").as_string());
        return out;
    }
};

TEST_F(MatchChatField, EnterSendsByModeAndClosesTheField)
{
    // Modes 0, 1 and 3 reach the host as scopes 2, 3 and 7, mode 2 goes to the clan service, and
    // the out-of-range mode 9 acts like 3. A "/c " prefix beats the mode. An empty line is sent
    // nowhere but still closes the field.
    struct Case {
        uint32_t mode;
        const char* typed;
        int scope; // of the Chat the server gets; -1 none
        const char* clan; // the clan line the service gets; null none
    } const cases[] = {
        {0, "push mid", 2, nullptr},       {1, "push mid", 3, nullptr}, {2, "hold here", -1, "hold here"},
        {3, "gg all", 7, nullptr},         {3, "/c hold", -1, "hold"},  {0, "/c hold", -1, "hold"},
        {1, "/t flank left", 3, nullptr}, {2, "", -1, nullptr},        {9, "gg all", 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.typed);
        // Both receivers are emptied for each case, since the checks below expect exactly one
        // message or none.
        link.received.clear();
        link.standin.clear_requests();
        type_and_enter(c.mode, c.typed);
        // Checked before the link settles: Enter itself closes and empties the field, without
        // waiting for an answer.
        EXPECT_FALSE(r.w.chat_open);
        EXPECT_TRUE(r.w.chat_text.empty());
        link.settle(r.app);
        const std::vector<tln::proto::Chat> sent = link.chats();
        if (c.scope < 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].scope, c.scope);
            // A prefix such as "/t " is three characters long and is not sent: "/t flank left"
            // arrives as "flank left".
            EXPECT_EQ(sent[0].text, std::string(c.typed).substr(*c.typed == '/' ? 3 : 0));
        }
        EXPECT_EQ(clan_lines(), c.clan ? std::vector<std::string>{c.clan} : std::vector<std::string>{});
    }
}

TEST_F(MatchChatField, AFullFieldTakesNoMoreAndSendsWhole)
{
    // The closing "b" shows which end gives way: a field that dropped its oldest text to make room
    // would end in "b". Clan mode is used so that the line can be read back whole from the
    // service.
    type_and_enter(2, std::string(300, 'a') + "b");
    link.settle(r.app);
    EXPECT_EQ(clan_lines(), std::vector<std::string>{std::string(tln::ui::text_field_bytes, 'a')});
}

TEST_F(MatchChatField, EscapeGoingDownClosesTheFieldAndDropsTheText)
{
    // Closing depends on the key going down, not on its being down. went_down catches a press and
    // release that both fall between two frames, where keys and previous_keys are equal; a key
    // already held when the field opens must not close it.
    struct Case {
        const char* what;
        bool down, before, went_down;
        bool closes;
    } const cases[] = {
        {"pressed this frame", true, false, false, true},
        {"pressed and let go within the frame", false, false, true, true},
        {"held from before", true, true, false, false},
        {"not pressed", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.chat_open = true;
        r.w.chat_scope = 0;
        r.w.chat_text = "half a thou";
        // A reference to the window's live input, so the three flags for key 27, Escape, must be
        // set before the frame that reads them.
        eng::input::Input& in = r.app.window.input;
        in.keys[27] = c.down;
        in.previous_keys[27] = c.before;
        in.went_down[27] = c.went_down;
        frame();
        in = eng::input::Input{};
        EXPECT_EQ(r.w.chat_open, !c.closes);
        EXPECT_EQ(r.w.chat_text.empty(), c.closes);
        link.settle(r.app);
        EXPECT_TRUE(link.chats().empty());
        // A frame with the field closed separates the cases, so that the next one opens a new
        // field and does not carry on with this one.
        r.w.chat_open = false;
        frame();
    }
}

} // namespace
