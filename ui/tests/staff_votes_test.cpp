// The report and kick-vote windows and the vote banner on a joined session:
// the candidates in the lobby and in rooms with and without sides, what the
// windows send, and the banner's texts, keys and times.
#include <string>
#include <vector>

#include "game/proto/lobby.h"
#include "game/proto/round_score.h"
#include "game/proto/staff.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/votes.h"
#include "ui/tests/staff_rig.h"

namespace {

using menutest::StaffRig;
using tln::ReportCandidate;
using tln::proto::Msg;

// Tests fill app.session with a lobby or a room, raise flags in app.ui, and let step draw frames
// through the rig's draw function. Clicks go to fixed points of the windows, and take or
// byte_requests then gives what reached the loopback server, so a button is judged by its message
// as well as by the flags it leaves. The candidates and the banner's texts are also asked for
// directly, without a frame, the latter at a time the test chooses. The player has this id
// throughout, and the candidate lists must leave it out.
constexpr int own = 3;
// The seats below follow the mode: without sides everybody has team 2; with sides the teams are 0
// and 1, and 3 is an observer.
constexpr uint8_t single_battle = 2, team_battle = 0;

tln::proto::SeatInfo seat(uint32_t id, const char* name, uint8_t team)
{
    tln::proto::SeatInfo s;
    s.id = id;
    s.name = name;
    s.team = team;
    return s;
}

void in_room(tln::Session& s, uint8_t mode, std::vector<tln::proto::SeatInfo> seats)
{
    // A new room replaces the one before it, so no seats carry over between cases. lobby_users is
    // left alone, and a room's candidates must not come from it.
    s.room.emplace();
    s.room->settings.mode = mode;
    s.room->seats = std::move(seats);
}

void in_lobby(tln::Session& s)
{
    s.room.reset();
    s.lobby_users.clear();
    // Put in as 9, 3, 5, while the tests expect 5 before 9: the list goes by id, not by arrival.
    for (auto [id, name] : {std::pair<uint32_t, const char*>{9, "Rook"}, {own, "Me"}, {5, "Vex"}}) {
        tln::proto::LobbyUser& user = s.lobby_users[id];
        user.id = id;
        user.name = name;
    }
}

struct Votes : StaffRig {
    void SetUp() override
    {
        StaffRig::SetUp();
        // Must match the seat made with own, or the player would turn up among the candidates.
        app.session.own_id = own;
        // The flags are read anew in every frame, so a test opens a window by raising its flag and
        // sees it close when the window drops it. The banner is drawn in a room only.
        draw = [this] {
            if (app.ui->report_open) tln::report_modal(app);
            if (app.ui->vote_call_open) tln::vote_call_modal(app);
            if (app.session.room) tln::vote_banner(app);
        };
    }
};

TEST_F(Votes, CandidatesComeFromTheRoomOrTheLobby)
{
    struct Case {
        const char* what;
        std::function<void(tln::Session&)> place;
        std::vector<ReportCandidate> want;
    };
    const std::vector<Case> cases = {
        {"in the lobby: every other player, none to vote on",
         in_lobby,
         {{5, "Vex", "not in your room", false}, {9, "Rook", "not in your room", false}}},
        {"a room without sides: every other member",
         [](tln::Session& s) {
             in_room(s, single_battle, {seat(own, "Me", 2), seat(5, "Vex", 2), seat(9, "Rook", 2)});
         },
         {{5, "Vex", "", true}, {9, "Rook", "", true}}},
        {"a room with sides: the other side and the observers cannot be voted on",
         [](tln::Session& s) {
             in_room(
                 s, team_battle,
                 {seat(5, "Vex", 1), seat(own, "Me", 0), seat(9, "Rook", 0), seat(11, "Eye", 3)});
         },
         {{5, "Vex", "the other side", false},
          {9, "Rook", "", true},
          {11, "Eye", "observing", false}}},
        {"sides, but the player is not among the members",
         [](tln::Session& s) {
             // Vex and Rook are on different teams, yet both can be voted on: with the player's
             // own seat absent there is no side to compare theirs with.
             in_room(s, team_battle, {seat(5, "Vex", 1), seat(9, "Rook", 0)});
         },
         {{5, "Vex", "", true}, {9, "Rook", "", true}}},
        {"an empty room",
         [](tln::Session& s) { in_room(s, team_battle, {seat(own, "Me", 0)}); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.place(app.session);
        const std::vector<ReportCandidate> got = tln::report_candidates(app);
        // Stops here on a wrong count, because the loop indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, c.want[i].id);
            EXPECT_EQ(got[i].name, c.want[i].name);
            EXPECT_EQ(got[i].note, c.want[i].note);
            EXPECT_EQ(got[i].selectable, c.want[i].selectable);
        }
    }
}

// The report window's list rows, reason radios and buttons.
float report_row(int i)
{
    // Middle of row i, counted from 0: row 1 is 207 + 24 + 12 = 243.
    return 207 + 24.0f * float(i) + 12;
}
constexpr float report_x = 580, cancel_x = 696, buttons_y = 569;

TEST_F(Votes, TheReportWindowSendsWhoWhyAndWhatAndForgetsWhoAndWhat)
{
    in_lobby(app.session);
    app.ui->report_open = true;
    step(20);
    // With nobody picked the button explains itself, and pressing it sends nothing.
    EXPECT_EQ(help_at(report_x, buttons_y), "Pick who.");
    press(report_x, buttons_y);
    EXPECT_TRUE(take(Msg::ReportPlayer).empty()) << "nobody picked";

    press(380, report_row(1)); // Rook: a lobby player may be picked
    EXPECT_EQ(app.ui->report_soldier, 9u);
    EXPECT_EQ(app.ui->report_code_name, "Rook");
    // Radios are 24 apart, so index 4 is at 208 + 96 + 9 = 313.
    press(514, 208 + 24 * 4 + 9); // "Offensive name"
    EXPECT_EQ(app.ui->report_reason, 4);
    // Set directly instead of typed, so the cut to 200 is not left to the keyboard path. The two
    // frames after it let the window take the text in before the click.
    app.ui->report_note = std::string(300, 'n'); // more than the field holds
    step(2);
    press(report_x, buttons_y);
    const std::vector<tln::proto::Bytes> sent = take(Msg::ReportPlayer);
    ASSERT_EQ(sent.size(), 1u);
    tln::proto::ReportPlayer r;
    ASSERT_TRUE(tln::proto::decode_report_player(sent[0], r));
    EXPECT_EQ(r.target, 9u);
    EXPECT_EQ(r.name, "Rook");
    EXPECT_EQ(r.reason, 4);
    EXPECT_EQ(r.note, std::string(200, 'n'));
    EXPECT_FALSE(app.ui->report_open);
    EXPECT_EQ(app.ui->report_soldier, 0u);
    // Who and what are cleared so that the next report cannot carry this one's player or note.
    EXPECT_TRUE(app.ui->report_note.empty());
    EXPECT_EQ(app.ui->report_reason, 4) << "the reason stays for the next report";
}

// Cancel drops the window's flag and nothing else, so opening it again finds the same player and
// note. Sending, in the test above, clears them.
TEST_F(Votes, CancelClosesTheReportWindowKeepingItsChoices)
{
    in_room(app.session, single_battle, {seat(own, "Me", 2), seat(5, "Vex", 2)});
    app.ui->report_open = true;
    app.ui->report_soldier = 5;
    app.ui->report_code_name = "Vex";
    app.ui->report_note = "aimbot";
    step(20);
    press(cancel_x, buttons_y);
    EXPECT_FALSE(app.ui->report_open);
    EXPECT_EQ(app.ui->report_soldier, 5u);
    EXPECT_EQ(app.ui->report_note, "aimbot");
    EXPECT_TRUE(take(Msg::ReportPlayer).empty());
}

TEST_F(Votes, AnEmptyListSaysSoInBothWindows)
{
    // The player is the room's only member, which leaves no candidates.
    in_room(app.session, single_battle, {seat(own, "Me", 2)});
    app.ui->report_open = true;
    step(20);
    EXPECT_TRUE(drawn_in(tln::staff::grey, 278, 230, 492, 250));
    // One window at a time, since both draw their grey text in the same part of the screen.
    app.ui->report_open = false;
    app.ui->vote_call_open = true;
    step(20);
    EXPECT_TRUE(drawn_in(tln::staff::grey, 328, 260, 696, 280));
    EXPECT_EQ(help_at(531, 549), "");
}

float vote_row(int i)
{
    // Middle of row i, counted from 0: row 1 is 229 + 26 + 13 = 268.
    return 229 + 26.0f * float(i) + 13;
}
constexpr float call_x = 531, call_y = 549;

TEST_F(Votes, OnlyASelectableCandidateCanBeVotedOn)
{
    struct Case {
        const char* what;
        std::function<void(tln::Session&)> place;
        int row;         // of the candidates, which leave out the player
        uint32_t target; // 0: the click picks nobody
    };
    // The candidates come out as Vex, Rook, Eye, so rows 0, 1 and 2 are the other side, one's own
    // side and an observer. Rook's row 1 is the one that can be picked.
    const auto sides = [](tln::Session& s) {
        in_room(s, team_battle,
                {seat(own, "Me", 0), seat(5, "Vex", 1), seat(9, "Rook", 0), seat(11, "Eye", 3)});
    };
    const std::vector<Case> cases = {
        {"a lobby player", in_lobby, 0, 0},
        {"the other side", sides, 0, 0},
        {"one's own side", sides, 1, 9},
        {"an observer", sides, 2, 0},
        {"anyone in a room without sides",
         [](tln::Session& s) {
             in_room(s, single_battle, {seat(own, "Me", 2), seat(5, "Vex", 2)});
         },
         0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.place(app.session);
        app.ui->vote_call_open = true;
        // Cleared for every case, so a player found here afterwards was picked by this click.
        app.ui->vote_soldier = 0;
        step(20);
        press(450, vote_row(c.row)); // rows as report_candidates gives them

        EXPECT_EQ(app.ui->vote_soldier, c.target);
        // Drops what came in while the window was opening, so take sees what the button itself
        // sent.
        link.received.clear();
        press(call_x, call_y);
        const std::vector<tln::proto::Bytes> sent = take(Msg::CallVote);
        if (c.target == 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(app.ui->vote_call_open);
            // A refused call leaves the window open, so it is closed by hand, with two frames
            // drawn without it, before the next case opens it anew.
            app.ui->vote_call_open = false;
            step(2);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        uint32_t target = 0;
        ASSERT_TRUE(tln::proto::decode_call_vote(sent[0], target));
        EXPECT_EQ(target, c.target);
        EXPECT_FALSE(app.ui->vote_call_open);
        EXPECT_EQ(app.ui->vote_soldier, 0u);
    }
}

// A vote on Vex that the player may still answer. Passing may_vote 0 makes it already answered,
// and target own makes it about the player.
tln::proto::VoteState running(float seconds, uint8_t may_vote = 1, int32_t target = 5)
{
    tln::proto::VoteState v;
    v.running = 1;
    v.target = target;
    v.target_name = "Vex";
    v.caller_name = "Rook";
    v.yes = 1;
    v.no = 0;
    v.needed = 2;
    v.voters = 3;
    v.seconds_left = seconds;
    v.may_vote = may_vote;
    return v;
}

TEST_F(Votes, TheBannerCountsDownAndEndsASecondPastTheVoteOrFiveAfterAResult)
{
    struct Case {
        const char* what;
        tln::proto::VoteState vote;
        double after;
        bool ended;
        const char* title;
        const char* count;
        const char* prompt;
    };
    // Without running set, the text alone is shown as the title, with no count or prompt.
    tln::proto::VoteState result;
    result.text = "The vote to remove Vex failed.";
    const char* question = "VOTE: remove Vex from the room?";
    const std::vector<Case> cases = {
        {"the start", running(30), 0.0, false, question,
         "Called by Rook.  Yes 1, No 0 (2 of 3 needed).  30 s", ""},
        {"rounded to whole seconds", running(30), 10.4, false, question,
         "Called by Rook.  Yes 1, No 0 (2 of 3 needed).  20 s", ""},
        {"never below 0", running(30), 30.6, false, question,
         "Called by Rook.  Yes 1, No 0 (2 of 3 needed).  0 s", ""},
        {"one second past the length", running(30), 31.0, false, question,
         "Called by Rook.  Yes 1, No 0 (2 of 3 needed).  0 s", ""},
        {"just past that", running(30), 31.01, true, "", "", ""},
        {"already voted", running(30, 0), 1.0, false, question,
         "Called by Rook.  Yes 1, No 0 (2 of 3 needed).  29 s", "You have voted."},
        {"about the player", running(30, 0, own), 1.0, false, question,
         "Called by Rook.  Yes 1, No 0 (2 of 3 needed).  29 s", "This vote is about you."},
        {"a result", result, 5.0, false, "The vote to remove Vex failed.", "", ""},
        {"a result gone", result, 5.01, true, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.session.vote = c.vote;
        app.session.vote_time = 100.0;
        const tln::VoteBannerText t = tln::vote_banner_text(app, 100.0 + c.after);
        EXPECT_EQ(t.ended, c.ended);
        // The texts of an ended banner are not compared; the empty strings in those cases only
        // fill the table.
        if (c.ended) continue;
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.prompt, c.prompt);
    }
}

TEST_F(Votes, TheBannerClearsTheVoteItselfOnceItsTimeIsUp)
{
    in_room(app.session, single_battle, {seat(own, "Me", 2), seat(5, "Vex", 2)});
    app.session.vote = running(2);
    app.session.vote_time = clock;
    // 60 frames make 1 s. Adding 2.1 then gives 3.1, past the vote's 2 s and the one second after
    // it, and a single frame must clear the vote.
    step(60);
    EXPECT_TRUE(app.session.vote.has_value()) << "1 s into a 2 s vote";
    clock += 2.1;
    step();
    EXPECT_FALSE(app.session.vote.has_value());
}

TEST_F(Votes, F1AndF2InOneFrameCastOneYes)
{
    struct Case {
        const char* what;
        bool f1, f2;
        // A key counts when it is down now and was up in the frame before, so one held from
        // earlier casts nothing.
        bool f1_was_down; // held from the frame before
        std::vector<uint8_t> cast;
    };
    const std::vector<Case> cases = {
        {"F1", true, false, false, {1}},          {"F2", false, true, false, {0}},
        {"both at once", true, true, false, {1}}, {"F1 held from before", true, false, true, {}},
        {"neither", false, false, false, {}},
    };
    in_room(app.session, single_battle, {seat(own, "Me", 2), seat(5, "Vex", 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh vote for every case, because a cast sets may_vote to 0 and would silence the
        // keys in the next one.
        app.session.vote = running(30);
        app.session.vote_time = clock;
        step(2);
        link.received.clear();
        eng::input::Input& in = app.window.input;
        // 0x70 and 0x71 are the Windows key codes of F1 and F2. F1 votes yes, sent as 1, and F2
        // no, sent as 0; with both down one message goes out, the yes.
        in.keys[0x70] = c.f1;
        in.previous_keys[0x70] = c.f1_was_down;
        in.keys[0x71] = c.f2;
        step();
        // Held on: the next frame casts nothing more.
        in.previous_keys[0x70] = c.f1;
        in.previous_keys[0x71] = c.f2;
        step();
        // Both frames' keys are released, so the next case starts with nothing held.
        in.keys[0x70] = in.keys[0x71] = in.previous_keys[0x70] = in.previous_keys[0x71] = 0;
        for (int i = 0; i < 4; ++i)
            link.step(app);
        EXPECT_EQ(link.byte_requests(Msg::CastVote), c.cast);
        if (!c.cast.empty()) {
            // The player's own copy of the vote changes as the key is taken, without a reply from
            // the server in this test.
            EXPECT_EQ(app.session.vote->may_vote, 0) << "the banner now says so";
        }
    }
}

TEST_F(Votes, OverAnOpenStaffPanelTheWindowsStackAndTakeTheirClicks)
{
    in_room(app.session, single_battle, {seat(own, "Me", 2), seat(5, "Vex", 2)});
    app.session.profile.role = 1;
    draw = [this] {
        // As the screen dispatcher draws them.
        if (app.ui->staff_open) tln::staff_panel(app);
        // With the panel open this function draws no vote window, so in the loop below the panel
        // has to draw them itself for their Cancel to work.
        if (!app.ui->staff_open) {
            if (app.ui->report_open) tln::report_modal(app);
            if (app.ui->vote_call_open) tln::vote_call_modal(app);
        }
    };
    struct Case {
        const char* what;
        // Points at the window's own flag in app.ui, so one loop can open either window and see it
        // close.
        bool* flag;
        float cancel_x, cancel_y;
    };
    const std::vector<Case> cases = {
        {"the report window", &app.ui->report_open, cancel_x, buttons_y},
        {"the kick-vote window", &app.ui->vote_call_open, 646, 549},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.ui->staff_open = true;
        *c.flag = true;
        step(20);
        EXPECT_NE(open_window("Staff"), nullptr);
        press(c.cancel_x, c.cancel_y);
        EXPECT_FALSE(*c.flag);
        EXPECT_TRUE(app.ui->staff_open) << "the panel stays under it";
        // A few frames more, in case the click that closed the window reaches the panel late and
        // closes that too.
        step(4);
        EXPECT_TRUE(app.ui->staff_open);
    }
    // With the panel closed the window shows alone.
    app.ui->report_open = true;
    app.ui->staff_open = false;
    step(20);
    press(cancel_x, buttons_y);
    EXPECT_FALSE(app.ui->report_open);
}

} // namespace
