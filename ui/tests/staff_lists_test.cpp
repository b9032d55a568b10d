// The Recordings and Servers tabs on a session joined to a loopback server
// and signed in at the stand-in service: their list asked once a visit,
// the recording picked, downloaded and played, and what the staff of each
// tier may do to a registered server.
#include <functional>

#include "game/proto/staff.h"
#include "ui/staff/tabs.h"
#include "ui/tests/staff_tab_rig.h"

namespace {

using tln::proto::Msg;

// Entries differ in their match number alone, so a test can tell from the number which row was
// picked.
tln::proto::RecordingEntry recording(uint32_t match)
{
    tln::proto::RecordingEntry e;
    e.match = match;
    e.started = 1700000000;
    e.map = "missile";
    e.seconds = 300;
    e.bytes = 4096;
    e.names = "Vex, Rook";
    return e;
}

// The list is put into the session by hand. Row i holds match 11 + i, so a click on row 1 picks
// match 12.
struct RecordingsTab : menutest::StaffTabRig {
    void SetUp() override
    {
        StaffTabRig::SetUp();
        app.session.recording_entries = std::vector{recording(11), recording(12), recording(13)};
    }
    // Reads the matches out of the messages sent since the last look and passes over those of
    // other kinds. Looking takes the messages away, so a second call sees only newer ones.
    std::vector<uint32_t> replays_asked()
    {
        std::vector<uint32_t> out;
        for (const tln::proto::Bytes& m : to_server()) {
            uint32_t match = 0;
            if (tln::proto::decode_staff_request_replay(m, match)) out.push_back(match);
        }
        return out;
    }
    // The middle of a list row: rows are 36 high from 185 down, so row 1 is clicked at 239.
    static float row_y(int i) { return 185 + 36.0f * float(i) + 18; }
};

TEST_F(RecordingsTab, TheListIsAskedOnceAVisitAndByRefresh)
{
    show(tln::staff_tab_recordings);
    for (int i = 0; i < 5; ++i)
        step();
    // Five more frames must not ask again, or an open panel would send a request with each frame.
    EXPECT_EQ(link.count(Msg::StaffListRecordings), 1u);
    EXPECT_EQ(to_server().size(), 1u);
    press(871, 166);
    // Refresh sends nothing itself. It clears the mark, and the next frame asks as it would on a
    // new visit.
    EXPECT_FALSE(app.ui->staff_reports_requested);
    step();
    const std::vector<tln::proto::Bytes> again = to_server();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(tln::proto::decode_staff_list_recordings(again[0]));
}

TEST_F(RecordingsTab, WatchAsksForThePickedMatchOutsideAMatch)
{
    struct Case {
        tln::Screen screen;
        bool asks;
    } const cases[] = {
        {tln::Screen::lobby, true},  {tln::Screen::recordings, true}, {tln::Screen::loading, false},
        {tln::Screen::match, false}, {tln::Screen::result, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tln::screen_name(c.screen));
        *app.ui = tln::UiState{};
        // Marked as asked, so the request for the list does not mix with the replay requests
        // looked for below.
        app.ui->staff_reports_requested = true;
        // Ends a download left by the case before, which could hold Watch back.
        app.session.replay_active = false;
        app.screen = c.screen;
        show(tln::staff_tab_recordings);
        // Called to throw away what showing the tab has sent.
        to_server();
        press(866, 653); // nothing picked yet
        EXPECT_TRUE(replays_asked().empty());
        press(400, row_y(1));
        EXPECT_EQ(app.ui->staff_selected_match, 12u);
        press(851, 653);
        // In a match, while loading and on the result screen nothing may be sent although a
        // recording is picked, and the button's help gives the reason.
        EXPECT_EQ(replays_asked(), c.asks ? std::vector<uint32_t>{12} : std::vector<uint32_t>{});
        if (!c.asks) {
            EXPECT_EQ(help_at(851, 653), "Leave the match first.");
        }
    }
}

// Half of match 13 has arrived, 500 of 1000 bytes, so a second request would start the same
// download again. An error lifts the block even though the download is still marked active.
TEST_F(RecordingsTab, WatchWaitsWhileThatMatchDownloadsAndAgainAfterAFailure)
{
    app.ui->staff_reports_requested = true;
    app.ui->staff_selected_match = 13;
    app.session.replay_active = true;
    app.session.replay_match = 13;
    app.session.replay_total = 1000;
    app.session.replay_received = 500;
    app.session.replay_stall_seconds = 1e9; // a download set up by hand, its clock never started
    show(tln::staff_tab_recordings);
    to_server();
    press(851, 653);
    EXPECT_TRUE(replays_asked().empty());
    app.session.replay_error = "The recording is gone.";
    press(851, 653);
    EXPECT_EQ(replays_asked(), std::vector<uint32_t>{13});
}

// Showing the tab is enough: a finished download is taken without another click. The bytes are
// handed on and the panel closes even if they turn out not to be a recording, which is why the
// failure has to be told by a notification.
TEST_F(RecordingsTab, ACompleteDownloadIsTakenClosesThePanelAndPlays)
{
    app.ui->staff_reports_requested = true;
    app.ui->staff_selected_match = 12;
    app.session.replay_active = true;
    app.session.replay_match = 12;
    app.session.replay_done = true;
    app.session.replay_bytes = {1, 2, 3}; // no recording: the App says it cannot be read
    show(tln::staff_tab_recordings);
    EXPECT_FALSE(app.session.replay_active);
    EXPECT_TRUE(app.session.replay_bytes.empty());
    EXPECT_FALSE(app.ui->staff_open);
    bool told = false;
    for (int i = 0; i < TlnGui::GetNotificationCount(); ++i)
        told = told || std::string_view(TlnGui::GetNotification(i)->text).find("cannot be read") !=
                           std::string_view::npos;
    EXPECT_TRUE(told);
}

TEST_F(RecordingsTab, HostileListsDrawWithoutHarm)
{
    std::vector<tln::proto::RecordingEntry> many;
    // The largest time, zero and 2^63 take turns, so the date text is tried at both ends of the
    // range.
    const uint64_t times[] = {UINT64_MAX, 0, uint64_t(1) << 63};
    for (uint32_t i = 0; i < 260; ++i) {
        tln::proto::RecordingEntry e = recording(i);
        e.started = times[i % 3];
        e.names = std::string(400, '\n');
        e.map = "\x01\x02\x1b[2J";
        // Goes round past 255, so the 260 entries cover every value of the byte.
        e.mode = uint8_t(i);
        many.push_back(e);
    }
    app.session.recording_entries = many;
    app.ui->staff_reports_requested = true;
    show(tln::staff_tab_recordings);
    press(400, row_y(2));
    EXPECT_EQ(app.ui->staff_selected_match, 2u);
    // The list empties under a selection, so the next frame must not look up the picked match as
    // if it were still there.
    app.session.recording_entries->clear();
    step();
    EXPECT_EQ(app.ui->staff_selected_match, 2u); // a vanished pick stays asked for, unlisted
}

// The states are used below as follows: a server in state 0 can be revoked, one in state 1
// restored, and one in state 2 is closed.
tln::Session::StaffServer registered(uint64_t id, uint8_t tier, uint8_t state)
{
    tln::Session::StaffServer s;
    s.id = id;
    s.name = "Server " + std::to_string(id);
    s.address = "10.0.0.1:27240";
    s.tier = tier;
    s.state = state;
    return s;
}

struct ServersTab : menutest::StaffTabRig {
    void SetUp() override { StaffTabRig::SetUp(); }
    // The viewer of that tier with three servers listed, the first picked.
    void viewer(uint8_t tier)
    {
        *app.ui = tln::UiState{};
        app.session.profile.global_role = tier;
        show(tln::staff_tab_servers);
        // The tab's own request for the list has to finish first, or its answer could replace the
        // servers set below.
        link.settle(app);
        // Forgets the requests made so far, so the tests count operations alone.
        link.standin.clear_requests();
        app.session.staff_servers =
            std::vector{registered(4, 1, 0), registered(5, 0, 1), registered(6, 2, 2)};
        step();
        press(300, 203);
        EXPECT_EQ(app.ui->staff_selected_server, 4u);
    }
    std::vector<eng::json::Value> ops() { return to_service("/v1/staff/server"); }
};

// The tab is first drawn on its own for a viewer without a global role, then within the panel for
// role 1, which asks once and not again in later frames.
TEST_F(ServersTab, NothingIsAskedWithoutAGlobalRole)
{
    app.session.profile.global_role = 0;
    alone = tln::servers_tab;
    show(tln::staff_tab_servers);
    EXPECT_TRUE(to_service("/v1/staff/servers").empty());
    alone = nullptr;
    app.session.profile.global_role = 1;
    show(tln::staff_tab_servers);
    EXPECT_EQ(to_service("/v1/staff/servers").size(), 1u);
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_TRUE(to_service("/v1/staff/servers").empty());
}

// Server 4 starts at tier 1. One click left gives 0; for a viewer of tier 3 one click right gives
// 2, and a second stays there. Where the choice ends on the tier the server already has, Set sends
// nothing, so the Game Master's click to the right has no effect.
TEST_F(ServersTab, TheTierChoiceStopsAtEachViewersTop)
{
    struct Case {
        uint8_t viewer;
        int rights; // right arrow clicks from Verified
        bool sends;
        double tier;
    } const cases[] = {
        {2, 1, false, 0}, // a Game Master stays at Verified: nothing to set
        {2, -1, true, 0}, {3, 1, true, 2}, {3, 2, true, 2}, {1, -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.viewer) << " " << c.rights);
        viewer(c.viewer);
        for (int i = 0; i < std::abs(c.rights); ++i)
            press(c.rights > 0 ? 771 : 585, 265);
        press(851, 265);
        const std::vector<eng::json::Value> sent = ops();
        // Checked before the request is read, since the lines below take the first element.
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u);
        if (!c.sends) continue;
        EXPECT_EQ(sent[0].find("op").as_string(), "tier");
        EXPECT_EQ(sent[0].find("server").as_double(0), 4);
        EXPECT_EQ(sent[0].find("tier").as_double(-1), c.tier);
    }
}

// Broadcasting takes tier 1, keeping open tier 2, and revoking, restoring and closing tier 3.
// Closing also needs a reason that is not blank and a second click, and does nothing to a server
// already closed. Revoke and Restore share one place, and the server's state decides which it is.
TEST_F(ServersTab, OperationsByTier)
{
    struct Case {
        const char* what;
        uint8_t viewer;
        int row;
        const char* reason;
        float x, y;
        int clicks;
        const char* op; // null: nothing sent
        const char* path;
    } const cases[] = {
        {"broadcast", 1, 0, "  hello  ", 661, 299, 1, "command", "/v1/staff/server"},
        {"broadcast of blanks", 1, 0, "   ", 661, 299, 1, nullptr, "/v1/staff/server"},
        {"keep open by a moderator", 1, 0, "", 661, 331, 1, nullptr, "/v1/staff/server"},
        {"keep open", 2, 0, "", 661, 331, 1, "keep_open", "/v1/staff/server"},
        {"revoke by a game master", 2, 0, "", 661, 363, 1, nullptr, "/v1/staff/server"},
        {"revoke", 3, 0, "", 661, 363, 1, "revoke", "/v1/staff/server"},
        {"restore", 3, 1, "", 661, 363, 1, "restore", "/v1/staff/server"},
        {"close without a reason", 3, 0, "", 833, 363, 2, nullptr, "/v1/staff/server"},
        {"close of blanks", 3, 0, " \t ", 833, 363, 2, nullptr, "/v1/staff/server"},
        {"close, one click", 3, 0, "cheats", 833, 363, 1, nullptr, "/v1/staff/server"},
        {"close", 3, 0, " cheats ", 833, 363, 2, "close", "/v1/staff/server"},
        {"close a closed one", 3, 2, "cheats", 833, 363, 2, nullptr, "/v1/staff/server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        viewer(c.viewer);
        // The first row is already picked by viewer, so only the others need a click: row 1 at
        // 239, row 2 at 275.
        if (c.row != 0) press(300, 185 + 36.0f * float(c.row) + 18);
        app.ui->staff_server_reason = c.reason;
        // Draws a frame with the reason in place before the first click, as the buttons depend on
        // it.
        step();
        for (int i = 0; i < c.clicks; ++i)
            press(c.x, c.y);
        const std::vector<eng::json::Value> sent = to_service(c.path);
        ASSERT_EQ(sent.size(), c.op ? 1u : 0u);
        if (!c.op) continue;
        EXPECT_EQ(sent[0].find("op").as_string(), c.op);
        // Outer blanks are cut before sending: "  hello  " goes out as "hello". An operation that
        // needs no reason sends an empty one.
        const std::string reason = tln::trim_blanks(c.reason);
        // A broadcast travels as a general command with its words under "text"; the other
        // operations carry the same box's contents under "reason".
        if (std::string(c.op) == "command") {
            EXPECT_EQ(sent[0].find("cmd").as_string(), "broadcast");
            EXPECT_EQ(sent[0].find("text").as_string(), reason);
        } else {
            EXPECT_EQ(sent[0].find("reason").as_string(), reason);
        }
    }
}

} // namespace
