// The clan invitation modal driven by real clicks: yes, no and the close
// box each answer the oldest invitation once, the next shows on the next
// frame; and the frame's dispatcher holds invitations back, not lost,
// while the Options window is open.
#include <string>
#include <vector>

#include "client/ui_state.h"
#include "eng/text.h"
#include "ui/tests/clans_rig.h"

namespace {

using menutest::ClansWindow;

// Puts invitations in the session's queue, clicks the modal that draws the front one, and reads
// back what reached the service. invite() appends and the modal answers from the front, so the
// order of the invite() calls is the order of the answers. A step draws the invitation modal
// alone; a test that needs another window in the same frame passes its own drawing to frame().
// answers() turns the posted bodies into short strings and uses them up, so a second call tells of
// later requests alone.
struct ClanInvitation : ClansWindow {
    void invite(const char* clan, const char* from, uint16_t members)
    {
        tln::ClanRef r;
        r.clan = clan;
        r.from = from;
        r.members = members;
        app.session.clan_invitations.push_back(r);
    }
    void draw_window() override { tln::clan_invitation_modal(app); }
    // Gives one "op:clan:yes" or "op:clan:no" for each body posted to the clan path. A body
    // without an "accept" field reads as no.
    std::vector<std::string> answers()
    {
        std::vector<std::string> out;
        for (const eng::json::Value& b : link.service_bodies(app, "/v1/clan"))
            out.push_back(b.find("op").as_string() + ":" + b.find("clan").as_string() + ":" +
                          (b.find("accept").as_bool(false) ? "yes" : "no"));
        return out;
    }
};

TEST_F(ClanInvitation, EachAnswerTakesTheOldestAndTheNextShowsOnTheNextFrame)
{
    struct Case {
        const char* what;
        float x, y;
        const char* answer;
    };
    // Points are in classic coordinates. The close box is expected to send the same refusal as no,
    // so closing the window does not leave the invitation waiting.
    const std::vector<Case> cases = {
        {"yes", 465, 440, "answer:Wolves:yes"},
        {"no", 558, 440, "answer:Wolves:no"},
        {"the close box", 708, 292, "answer:Wolves:no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one session, and each leaves Bears in the queue. Without the clear, the
        // next case would answer that Bears first instead of its own Wolves.
        app.session.clan_invitations.clear();
        invite("Wolves", "Alpha", 1);
        invite("Bears", "Bruno", 2);
        for (int i = 0; i < 4; ++i) step();
        ASSERT_TRUE(drawn_window("Clan invitation"));
        press(c.x, c.y);
        EXPECT_EQ(answers(), std::vector<std::string>{c.answer});
        // One click takes one entry: Wolves is gone and Bears has moved to the front.
        ASSERT_EQ(app.session.clan_invitations.size(), 1u);
        EXPECT_EQ(app.session.clan_invitations.front().clan, "Bears");
        step();
        EXPECT_TRUE(drawn_window("Clan invitation"));
        // The second is not answered by the frames that show it.
        for (int i = 0; i < 4; ++i) step();
        EXPECT_TRUE(answers().empty());
        EXPECT_EQ(app.session.clan_invitations.size(), 1u);
    }
}

TEST_F(ClanInvitation, NothingShowsWithAnEmptyQueue)
{
    for (int i = 0; i < 4; ++i) step();
    EXPECT_FALSE(drawn_window("Clan invitation"));
    // Clicks where yes would be, to show that an empty queue leaves no button behind that could
    // still send.
    press(465, 440);
    EXPECT_TRUE(answers().empty());
}

TEST_F(ClanInvitation, AHundredQueuedAreAnsweredOneAFrameAtMost)
{
    for (int i = 0; i < 100; ++i) invite(eng::format("C%d", int(i)).c_str(), "Alpha", uint16_t(i));
    for (int i = 0; i < 4; ++i) step();
    // The mouse stays over no for the whole test, so each round needs button events alone.
    hover(558, 440);
    size_t answered = 0;
    for (int round = 0; round < 3; ++round) {
        // Down and up get a frame each, making one whole click a round. If one click could answer
        // two invitations, the size check below would fail at once.
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        step();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        step();
        ++answered;
        // After the first round 99 are left and C1 is in front; after the third, 97 and C3. No
        // reply is waited for, so the entry has to leave the queue with the click itself.
        EXPECT_EQ(app.session.clan_invitations.size(), 100u - answered);
        EXPECT_EQ(app.session.clan_invitations.front().clan, eng::format("C%d", int(answered)));
        step();
        step();
    }
    EXPECT_EQ(answers().size(), answered);
}

TEST_F(ClanInvitation, TheOptionsWindowHoldsInvitationsBack)
{
    // Goes through draw_screen because the holding back is done there; calling the modal directly
    // would show the invitation whatever the Options window does.
    app.screen = tln::Screen::lobby;
    invite("Wolves", "Alpha", 3);
    app.ui->options_open = true;
    for (int i = 0; i < 4; ++i) frame([&] { app.draw_screen(); });
    EXPECT_FALSE(drawn_window("Clan invitation"));
    EXPECT_EQ(app.session.clan_invitations.size(), 1u);
    app.ui->options_open = false;
    for (int i = 0; i < 4; ++i) frame([&] { app.draw_screen(); });
    EXPECT_TRUE(drawn_window("Clan invitation"));
    EXPECT_EQ(app.session.clan_invitations.size(), 1u);
}

} // namespace

namespace {

TEST_F(ClanInvitation, OverTheClansWindowBothShowAndYesAnswers)
{
    // A default state counts as being in no clan, and tab 4 is valid in that view, so the clans
    // window keeps it.
    app.session.clan = tln::proto::ClanState{};
    app.ui->clans_open = true;
    app.ui->clans_tab = 4;
    invite("Wolves", "Alpha", 3);
    // The invitation is drawn after the clans window, so that it opens over it.
    auto both = [&] {
        tln::clans_modal(app);
        tln::clan_invitation_modal(app);
    };
    for (int i = 0; i < 6; ++i) frame(both);
    EXPECT_TRUE(drawn_window("Clan invitation"));
    EXPECT_TRUE(drawn_window("Clan"));
    // The mouse is driven by hand here: the fixture's own steps draw the invitation alone and
    // would leave the clans window out of those frames.
    const ImVec2 p = tln::ui::classic_to_screen(465, 440);
    ImGui::GetIO().AddMousePosEvent(p.x, p.y);
    frame(both);
    frame(both);
    ImGui::GetIO().AddMouseButtonEvent(0, true);
    frame(both);
    ImGui::GetIO().AddMouseButtonEvent(0, false);
    frame(both);
    EXPECT_EQ(answers(), std::vector<std::string>{"answer:Wolves:yes"});
    // More frames after the answer show that closing the invitation did not take the clans window
    // down with it.
    for (int i = 0; i < 3; ++i) frame(both);
    EXPECT_TRUE(drawn_window("Clan"));
    EXPECT_TRUE(app.ui->clans_open);
}

} // namespace
