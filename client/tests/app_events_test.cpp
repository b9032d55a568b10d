// The session's flags and queues turned into screens, toasts and settings,
// on an application without a window: each flag is consumed once, queues
// are drained, and every text from outside reaches the player as it stands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/tests/temp_folder.h"
#include "eng/log.h"
#include "gui/notifications.h"
#include "ui/kit/toasts.h"
#include "tests/quas_standin/standin.h"

namespace {

using tln::Screen;
using tln::Session;

// A notification reduced to what the player sees. The defaulted comparison lets a test check kind,
// text and order of a whole list in one expectation.
struct Toast {
    int kind; // TlnGui's
    std::string text;
    bool operator==(const Toast&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows the kinds and texts
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Toast& t)
{
    return out << "{" << t.kind << ", \"" << t.text << "\"}";
}

// Each test sets flags or queues on app.session by hand, calls run() for one pass of the handler,
// and then reads the screen, the settings and the notifications. GoogleTest builds a new fixture,
// and so a new App, for each test; the notification list is outside it and has to be cleared
// separately.
struct Events : ::testing::Test {
    tln::App app;

    void SetUp() override
    {
        TlnGui::ClearNotifications();
        app.test_mode = true; // no settings file is written
        // Nothing answers here: the server list asked for goes nowhere.
        app.session.set_service("http://127.0.0.1:9/", "");
        // On this screen toasts stay notifications, which toasts() and fresh() can read; in a
        // channel or its lobby they become chat lines instead.
        app.screen = Screen::servers;
    }
    void TearDown() override
    {
        // The sink is not part of the fixture and would stay set for the next test. TearDown runs
        // before the fixture's members are destroyed, so it is reset while app still exists.
        tln::ui::set_toast_sink(nullptr);
        TlnGui::ClearNotifications();
    }

    // Every notification posted since the start, closing ones too.
    static std::vector<Toast> toasts()
    {
        std::vector<Toast> out;
        for (int i = 0; i < TlnGui::GetNotificationCount(); ++i)
            if (const TlnGui::Notification* n = TlnGui::GetNotification(i))
                out.push_back({n->kind, n->text});
        return out;
    }
    // Reads and empties the list, so the next call returns only what was posted in between;
    // toasts() leaves the list as it is.
    static std::vector<Toast> fresh()
    {
        std::vector<Toast> out = toasts();
        TlnGui::ClearNotifications();
        return out;
    }
    // A single pass without a session update or a frame, so whatever changes was done by the
    // handler itself. Calling it twice shows whether an event was really consumed.
    void run() { app.handle_session_events(); }
    // A recording on screen, with a world whose loader has nothing to read.
    void watching(Screen back, bool own_packs)
    {
        // The handler looks at several marks of a recording: the world's kind, the replay, the
        // watching flag and the screen. They are set together here so that a test starts from a
        // consistent state.
        app.world = std::make_unique<tln::GameWorld>(app);
        app.world->showing_recording = true;
        app.replay.emplace();
        app.replay->return_screen = back;
        // Decides whether ending the recording must also ask for its packs to be unmounted.
        app.replay->own_packs = own_packs;
        app.watching_recording = true;
        app.screen = Screen::replay;
    }
};

constexpr int info = TlnGui::NotificationInfo, success = TlnGui::NotificationSuccess,
              warning = TlnGui::NotificationWarning, error = TlnGui::NotificationError;

// [SECTION] Account

TEST_F(Events, ASignInFailureEndsItsProgressToastOrShowsAnErrorAndIsTakenOnce)
{
    // The first pass has a progress toast to finish; the second has id 0, meaning none, and must
    // get an error toast of its own.
    for (bool sticky : {true, false}) {
        app.ui->signin_busy = true;
        app.ui->signin_toast = sticky ? uint32_t(tln::ui::toast_sticky("Signing in...")) : 0u;
        app.session.account_failed_event = true;
        // The percent signs would be altered or worse if the message were used as a format string;
        // they must come out unchanged.
        app.session.account_message = "Wrong password for %s%n.";
        run();
        EXPECT_FALSE(app.session.account_failed_event);
        EXPECT_FALSE(app.ui->signin_busy);
        EXPECT_EQ(app.ui->signin_toast, 0u);
        EXPECT_EQ(app.ui->signin_status, "Wrong password for %s%n.");
        std::vector<Toast> shown = fresh();
        if (sticky) {
            // Stops the test here if the count is wrong, because the next lines read and erase the
            // first element. The finished progress toast is still listed ahead of the error.
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].text, "Signing in...");
            shown.erase(shown.begin());
        }
        EXPECT_EQ(shown, (std::vector<Toast>{{error, "Wrong password for %s%n."}})) << sticky;
        // With the flag taken, a second pass has nothing left to tell.
        run();
        EXPECT_TRUE(toasts().empty());
    }
}

// The greeting uses the code name, then the user name, then no name at all. An empty code name or
// a free rename leads to the code name screen; otherwise the player goes to the server list.
TEST_F(Events, ASignInClosesTheWindowNamesThePlayerAndLeadsOnByTheCodeName)
{
    struct Case {
        std::string user, code_name;
        bool must_change;
        bool free_rename; // the service asks for the code name again
        std::string said;
        Screen screen;
    };
    const Case cases[] = {
        {"viper", "Viper", false, false, "Signed in as Viper.", Screen::servers},
        {"viper", "", false, false, "Signed in as viper.", Screen::codename},
        {"", "", true, false, "Signed in.", Screen::codename},
        {"viper", "Viper", false, true, "Signed in as Viper.", Screen::codename},
        {"viper", "", false, true, "Signed in as viper.", Screen::codename},
    };
    for (const Case& c : cases) {
        app.screen = Screen::servers;
        app.ui->signin_open = app.ui->signin_busy = true;
        // The remembered account is expected to be this typed name: in the third case the
        // session's user name is empty and the account must still become "viper".
        app.ui->typed_user = "viper";
        app.ui->typed_password = app.ui->typed_password_again = "secret";
        app.ui->password_change_open = false;
        app.ui->signin_toast = uint32_t(tln::ui::toast_sticky("Signing in..."));
        app.settings.remember = true;
        // Emptied for each case, so that a value left by the case before cannot satisfy the check.
        app.settings.account.clear();
        app.session.servers_pending = false;
        app.session.username = c.user;
        app.session.code_name = c.code_name;
        app.session.must_change_password = c.must_change;
        app.session.free_rename = c.free_rename;
        app.session.signed_in_event = true;
        // The time of asking for the server list is compared with this value below, which shows
        // that the sign-in itself asked for the list.
        app.frame_time = 41.5;
        run();
        EXPECT_FALSE(app.session.signed_in_event);
        EXPECT_FALSE(app.ui->signin_open || app.ui->signin_busy);
        EXPECT_TRUE(app.ui->typed_password.empty() && app.ui->typed_password_again.empty());
        EXPECT_EQ(app.ui->signin_toast, 0u);
        // The progress toast comes first in the list, so the outcome is the last entry.
        EXPECT_EQ(fresh().back(), (Toast{success, c.said}));
        EXPECT_EQ(app.settings.account, "viper");
        EXPECT_EQ(app.ui->password_change_open, c.must_change);
        EXPECT_EQ(app.screen, c.screen) << c.said << " free rename " << c.free_rename;
        EXPECT_EQ(app.session.servers_asked_at, 41.5);
    }

    // Choosing the code name welcomes the soldier and goes on to the list.
    app.session.code_name = "Viper";
    // The last case left the app on the code name screen, so the move to the server list checked
    // below is this event's doing.
    app.session.code_name_set_event = true;
    run();
    EXPECT_EQ(fresh(), (std::vector<Toast>{{success, "Welcome, Viper."}}));
    EXPECT_EQ(app.screen, Screen::servers);
    EXPECT_FALSE(app.session.code_name_set_event);
}

TEST_F(Events, AChangedPasswordClosesItsWindowAndEmptiesEveryTypedPassword)
{
    app.ui->password_change_open = true;
    app.ui->password_change_old = "old";
    app.ui->password_change_new = "new";
    // The sign-in window's password is a separate field from those of the change window and has to
    // be emptied with them.
    app.ui->typed_password = "old";
    app.session.password_changed_event = true;
    run();
    EXPECT_FALSE(app.ui->password_change_open);
    EXPECT_TRUE(app.ui->password_change_old.empty() && app.ui->password_change_new.empty() &&
                app.ui->typed_password.empty());
    EXPECT_EQ(fresh(), (std::vector<Toast>{{success, "Your password is changed."}}));
    EXPECT_FALSE(app.session.password_changed_event);
}

// On the boot screen both the screen and the world stay; from the lobby or a match the player goes
// to the server list and the world is dropped. An empty account message gives no toast.
TEST_F(Events, ASignOutOnTheBootScreenChangesNoScreenAndLeavesTheWorld)
{
    struct Case {
        Screen screen;
        std::string text;
        Screen after;
        bool world_kept;
        std::vector<Toast> said;
    };
    const Case cases[] = {
        {Screen::boot, "Your sign-in has run out: sign in again.", Screen::boot, true,
         {{warning, "Your sign-in has run out: sign in again."}}},
        {Screen::lobby, "", Screen::servers, false, {}},
        {Screen::match, "%s", Screen::servers, false, {{warning, "%s"}}},
    };
    for (const Case& c : cases) {
        app.screen = c.screen;
        app.world = std::make_unique<tln::GameWorld>(app);
        app.ui->joining = true;
        app.session.account_message = c.text;
        app.session.signed_out_event = true;
        run();
        EXPECT_FALSE(app.session.signed_out_event);
        EXPECT_FALSE(app.ui->joining);
        EXPECT_EQ(app.screen, c.after);
        EXPECT_EQ(app.world != nullptr, c.world_kept) << tln::screen_name(c.screen);
        EXPECT_EQ(fresh(), c.said) << tln::screen_name(c.screen);
        // The boot case keeps its world, so it is dropped by hand before the next case.
        app.world.reset();
    }
}

// Two copies on one kept sign-in: the second signs out, which ends the
// session the first is using. The first, in its lobby (where toasts become
// chat lines), is told on the server list it is taken to.
TEST_F(Events, ASessionEndedByAnotherCopyIsToldOnTheServerList)
{
    tlntest::QuasStandin standin;
    ASSERT_TRUE(standin.start());
    engtest::TempFolder scratch{"app-events-elsewhere"};
    const std::string token_file = scratch.path + "/session.dat";
    standin.add_user("viper", "secret", "token-viper", {1234, "Viper", 900, 3, 0, 7, 0});
    // A made-up clock, shared by both sessions through the lambda's reference, so it never runs
    // backwards for either of them.
    double t = 10.0;
    auto pump = [&](Session& session, const std::function<bool()>& done) {
        const double end = eng::now() + 10.0;
        while (eng::now() < end) {
            session.update(t += 1.0);
            if (done()) return true;
            eng::sleep_for(0.002);
        }
        return false;
    };
    Session& first = app.session;
    // Both sessions use this token file, which is how the second one can resume the sign-in the
    // first one made.
    first.set_service(standin.base(), token_file);
    first.qu_sign_in("viper", "secret", false, true);
    ASSERT_TRUE(pump(first, [&] { return !first.sign_in_pending; }));
    ASSERT_TRUE(first.signed_in);
    // Dropped by hand, since no handler pass has run yet; left set, it would be handled together
    // with the sign-out below and add a greeting.
    first.signed_in_event = false;
    Session second;
    second.set_service(standin.base(), token_file);
    ASSERT_TRUE(second.qu_resume());
    ASSERT_TRUE(pump(second, [&] { return !second.sign_in_pending; }));
    ASSERT_TRUE(second.signed_in);
    second.sign_out();
    // Waits until the sign-out request is finished, so that the service knows of it before the
    // first session is updated again.
    ASSERT_TRUE(pump(second, [&] { return second.quas.busy_count() == 0; }));

    app.go(Screen::lobby);
    // Only the first session is updated here: it has to find out from the service that its sign-in
    // is gone.
    ASSERT_TRUE(pump(first, [&] { return first.signed_out_event; }));
    // Discards whatever was posted so far, so the list checked below holds this one pass's toasts
    // only.
    fresh();
    run();
    EXPECT_EQ(app.screen, Screen::servers);
    EXPECT_EQ(fresh(), (std::vector<Toast>{{warning, "Your sign-in has run out: sign in again."}}));
}

// [SECTION] Joining and the server

TEST_F(Events, AFailedJoinIsToldOnceTheJoinIsOver)
{
    app.ui->joining = true;
    app.ui->join_toast = uint32_t(tln::ui::toast_sticky("Joining Far..."));
    app.session.failure_text = "The server is full.";
    app.session.failure_pending = true;
    // A refusal came while the link still stands: its close is yet to come.
    app.session.state = Session::connecting;
    run();
    EXPECT_TRUE(app.session.failure_pending);
    EXPECT_TRUE(app.ui->joining);

    app.session.state = Session::failed;
    run();
    EXPECT_FALSE(app.session.failure_pending);
    EXPECT_FALSE(app.ui->joining);
    EXPECT_EQ(app.ui->join_toast, 0u);
    EXPECT_EQ(app.ui->signin_status, "The server is full.");
    // The progress toast is listed as an info entry, followed by the error that ended it.
    EXPECT_EQ(fresh(), (std::vector<Toast>{{info, "Joining Far..."}, {error, "The server is full."}}));

    // Without a progress toast: an error toast of its own.
    app.session.failure_text = "Sign in to Quillon first.";
    app.session.failure_pending = true;
    // The state is still failed from above and join_toast is 0, so the error stands alone.
    run();
    EXPECT_EQ(fresh(), (std::vector<Toast>{{error, "Sign in to Quillon first."}}));
}

TEST_F(Events, AJoinedServerGoesToTheFrontOfTheTwelveRecentOnesUnlessItIsThisPc)
{
    // The two names differ on purpose: "Server n" from the pending entry must reach last_server,
    // and "Named n" from the session must appear in the notice. The expectations inside the lambda
    // hold for every join, this PC's included.
    auto join = [&](uint64_t id, bool this_pc) {
        app.screen = Screen::servers;
        app.ui->joining = true;
        app.ui->join_toast = uint32_t(tln::ui::toast_sticky("Joining..."));
        app.pending_server = tln::ServerEntry{};
        app.pending_server.name = "Server " + std::to_string(id);
        app.pending_server.this_pc = this_pc;
        app.session.state = Session::joined;
        app.session.server_name = "Named " + std::to_string(id);
        app.session.server_info.emplace();
        app.session.server_info->id = id;
        app.session.welcomed = true;
        run();
        EXPECT_FALSE(app.session.welcomed);
        EXPECT_FALSE(app.ui->joining);
        EXPECT_EQ(app.ui->join_toast, 0u);
        EXPECT_EQ(app.settings.last_server, "Server " + std::to_string(id));
        EXPECT_EQ(app.screen, Screen::channels);
    };
    // Fills the list to its limit; the newest comes first, so 12 leads and 1 is last.
    for (uint64_t id = 1; id <= 12; ++id)
        join(id, false);
    EXPECT_EQ(app.settings.recent,
              (std::vector<uint64_t>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // The success outcome lands in the channel list's notices.
    ASSERT_FALSE(app.session.lobby_chat.empty());
    EXPECT_EQ(app.session.lobby_chat.back().line.text, "Joined Named 12");
    EXPECT_EQ(app.session.lobby_chat.back().line.scope, 5);

    // A thirteenth server pushes out the oldest, id 1, and the length stays 12.
    join(13, false);
    EXPECT_EQ(app.settings.recent,
              (std::vector<uint64_t>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    // A server already in the list moves to the front instead of appearing twice, and nobody is
    // pushed out.
    join(7, false);
    EXPECT_EQ(app.settings.recent,
              (std::vector<uint64_t>{7, 13, 12, 11, 10, 9, 8, 6, 5, 4, 3, 2}));
    // This PC leaves the list untouched, although the lambda has checked that it still became
    // last_server.
    join(99, true);
    EXPECT_EQ(app.settings.recent,
              (std::vector<uint64_t>{7, 13, 12, 11, 10, 9, 8, 6, 5, 4, 3, 2}));
    join(0, false); // a server without an id
    EXPECT_EQ(app.settings.recent.front(), 7u);

    // A Welcome that no join of the player's waited for changes nothing.
    app.screen = Screen::lobby;
    // joining is false after the last join, so the flag is consumed without moving the player out
    // of the lobby.
    app.session.welcomed = true;
    run();
    EXPECT_FALSE(app.session.welcomed);
    EXPECT_EQ(app.screen, Screen::lobby);
}

TEST_F(Events, ChannelsAndRoomsMoveTheScreenOnlyWhereTheyShould)
{
    app.go(Screen::channels);
    app.session.channel_name = "Recruits %d";
    app.session.channel = 3;
    app.session.channel_joined = true;
    run();
    EXPECT_FALSE(app.session.channel_joined);
    EXPECT_EQ(app.screen, Screen::lobby);
    // An assertion rather than an expectation: back() on an empty list would be undefined
    // behaviour.
    ASSERT_FALSE(app.session.lobby_chat.empty());
    EXPECT_EQ(app.session.lobby_chat.back().line.text, "Entered Recruits %d");

    struct Case {
        Screen screen;
        Screen after;
    };
    // A change in the room brings the player there from the lobby or the shop, but must not pull
    // him out of a match being loaded, played or summed up, nor out of a recording.
    const Case cases[] = {
        {Screen::lobby, Screen::room},     {Screen::shop, Screen::room},
        {Screen::loading, Screen::loading}, {Screen::match, Screen::match},
        {Screen::result, Screen::result},  {Screen::replay, Screen::replay},
    };
    for (const Case& c : cases) {
        app.screen = c.screen;
        app.session.room_changed = true;
        run();
        EXPECT_FALSE(app.session.room_changed);
        EXPECT_EQ(app.screen, c.after) << tln::screen_name(c.screen);
    }
}

TEST_F(Events, LeavingTheRoomWhileWatchingARecordingOnlyChangesWhereItReturns)
{
    // The recording was started from a room that is about to go, so its return screen has to
    // change while the recording itself plays on.
    watching(Screen::room, false);
    app.session.channel = 3;
    app.session.room_left_reason = "The host closed the room.";
    app.session.room_left = true;
    run();
    EXPECT_FALSE(app.session.room_left);
    EXPECT_EQ(app.screen, Screen::replay);
    ASSERT_NE(app.world, nullptr);
    ASSERT_TRUE(app.replay);
    EXPECT_EQ(app.replay->return_screen, Screen::lobby);
    EXPECT_EQ(fresh(), (std::vector<Toast>{{warning, "The host closed the room."}}));

    // Channel 0 means none, so the way back leads to the channel list and not to a lobby. With an
    // empty reason there is nothing to tell.
    app.session.channel = 0;
    app.session.room_left_reason.clear();
    app.session.room_left = true;
    run();
    EXPECT_EQ(app.replay->return_screen, Screen::channels);
    EXPECT_TRUE(fresh().empty());

    // Not watching: the match world goes, and the lobby shows when in a channel.
    app.replay.reset();
    app.watching_recording = false;
    app.screen = Screen::result;
    app.session.channel = 3;
    app.session.room_left = true;
    run();
    EXPECT_EQ(app.world, nullptr);
    EXPECT_EQ(app.screen, Screen::lobby);
}

TEST_F(Events, ADisconnectNamesItsReasonAfterAColonOrEndsWithoutOne)
{
    struct Case {
        std::string reason;
        std::string said;
    };
    // An empty reason must not leave a colon hanging at the end, and percent signs in a reason are
    // shown as they are.
    const Case cases[] = {
        {"", "Disconnected from the server"},
        {"timed out", "Disconnected from the server: timed out"},
        {"%s%s", "Disconnected from the server: %s%s"},
    };
    for (const Case& c : cases) {
        app.screen = Screen::match;
        app.world = std::make_unique<tln::GameWorld>(app);
        app.session.link_lost_reason = c.reason;
        app.session.link_lost = true;
        run();
        EXPECT_FALSE(app.session.link_lost);
        EXPECT_EQ(app.world, nullptr);
        EXPECT_EQ(app.screen, Screen::servers);
        EXPECT_EQ(fresh(), (std::vector<Toast>{{error, c.said}}));
    }
    // A recording being watched ends with it, and its own packs go.
    watching(Screen::lobby, true);
    app.session.link_lost = true;
    run();
    EXPECT_FALSE(app.replay);
    EXPECT_FALSE(app.watching_recording);
    EXPECT_TRUE(app.pack_unmount_requested);
}

// In a channel or its lobby, toasts are the chat's lines: a lost link's
// must still reach the player on the server list he lands on, not the
// chat of the server that went away.
TEST_F(Events, ALostLinkIsToldOnTheServerListFromAChannelOrALobby)
{
    for (Screen from : {Screen::channels, Screen::lobby}) {
        app.go(from);
        // Emptied so that the check at the end sees only what this pass would add.
        app.session.lobby_chat.clear();
        app.session.link_lost_reason = "server shutting down";
        app.session.link_lost = true;
        run();
        EXPECT_EQ(app.screen, Screen::servers);
        EXPECT_EQ(fresh(), (std::vector<Toast>{
                               {error, "Disconnected from the server: server shutting down"}}));
        EXPECT_TRUE(app.session.lobby_chat.empty());
    }
}

// [SECTION] Queues

TEST_F(Events, EveryQueueIsDrainedIntoToastsOfItsKindInOrder)
{
    // In the shop toasts remain notifications, so their kinds can be checked; chat lines would not
    // be seen by fresh().
    app.screen = Screen::shop;
    // Kinds 0 to 3 are info, success, warning and error; 7 stands for an unknown kind, which must
    // fall back to info and still be shown.
    for (uint8_t kind : {0, 1, 2, 3, 7})
        app.session.notices.push_back({kind, "notice " + std::to_string(kind) + " %n"});
    app.session.shop_results.push_back({1, "Bought."});
    app.session.shop_results.push_back({0, "Not enough coins."});
    tln::ServiceReply repaired;
    repaired.ok = true;
    repaired.text = "Repaired.";
    tln::ServiceReply refused;
    // ok is left at its default, and the reply is expected to come out as a warning.
    refused.text = "Cannot sell that.";
    app.session.service_results = {repaired, refused};
    tln::PrizeReply prize;
    prize.ok = true;
    prize.text = "You won a helmet.";
    app.session.capsule_results = {prize};
    app.session.staff_results.push_back({1, "Kicked."});
    app.session.staff_results.push_back({0, "Not allowed."});
    app.ui->staff_reports_requested = true;
    run();
    // The order is fixed: notices, shop, service, capsule and staff results, each queue from its
    // front. A refusal in a result queue is a warning, not an error.
    EXPECT_EQ(fresh(), (std::vector<Toast>{
                           {info, "notice 0 %n"},
                           {success, "notice 1 %n"},
                           {warning, "notice 2 %n"},
                           {error, "notice 3 %n"},
                           {info, "notice 7 %n"},
                           {success, "Bought."},
                           {warning, "Not enough coins."},
                           {success, "Repaired."},
                           {warning, "Cannot sell that."},
                           {success, "You won a helmet."},
                           {success, "Kicked."},
                           {warning, "Not allowed."},
                       }));
    EXPECT_TRUE(app.session.notices.empty() && app.session.shop_results.empty() &&
                app.session.service_results.empty() && app.session.capsule_results.empty() &&
                app.session.staff_results.empty());
    EXPECT_FALSE(app.ui->staff_reports_requested);
}

// Both conditions matter: with the shop on screen and shop_kind 4 the results stay queued for the
// machine, and any other kind lets the handler turn them into toasts.
TEST_F(Events, CapsuleResultsWaitWhileTheCapsuleMachineShowsThem)
{
    tln::PrizeReply prize;
    prize.text = "Nothing this time.";
    app.session.capsule_results = {prize};
    app.screen = Screen::shop;
    app.ui->shop_kind = 4;
    run();
    // The second pass shows that waiting results are neither dropped nor told late by the handler.
    run();
    EXPECT_EQ(app.session.capsule_results.size(), 1u);
    EXPECT_TRUE(toasts().empty());
    app.ui->shop_kind = 3;
    run();
    EXPECT_TRUE(app.session.capsule_results.empty());
    EXPECT_EQ(fresh(), (std::vector<Toast>{{warning, "Nothing this time."}}));
}

TEST_F(Events, AKickVotesResultIsLeftToTheVoteBanner)
{
    app.session.vote.emplace();
    // A vote that is no longer running but has a text is a finished one. The handler must leave it
    // in place and post nothing, even on a second pass.
    app.session.vote->running = 0;
    app.session.vote->text = "Viper stays.";
    run();
    run();
    EXPECT_TRUE(toasts().empty());
    ASSERT_TRUE(app.session.vote);
    EXPECT_EQ(app.session.vote->text, "Viper stays.");
}

TEST_F(Events, TheLobbyChatKeepsItsLengthUnderAFloodOfToasts)
{
    app.go(Screen::lobby);
    // 1000 lines go in and "Bought 800" to "Bought 999" remain: the limit is 200, and the oldest
    // lines are dropped first.
    for (int i = 0; i < 1000; ++i)
        app.session.shop_results.push_back({1, "Bought " + std::to_string(i)});
    run();
    ASSERT_EQ(app.session.lobby_chat.size(), Session::chat_lines_max);
    EXPECT_EQ(app.session.lobby_chat.front().line.text, "Bought 800");
    EXPECT_EQ(app.session.lobby_chat.back().line.text, "Bought 999");
}

// [SECTION] Poll mode and the match set-up

TEST_F(Events, ThePollModeFollowsTheScreenAndTheFriendsWindow)
{
    struct Case {
        Screen screen;
        bool friends;
        tln::Session::PollMode mode;
    };
    // Loading and match poll for the match whether or not the friends window is open. Elsewhere
    // the open window selects chat polling and a closed one the menu's.
    const Case cases[] = {
        {Screen::loading, true, Session::poll_match}, {Screen::match, false, Session::poll_match},
        {Screen::lobby, true, Session::poll_chat},    {Screen::lobby, false, Session::poll_menu},
        {Screen::replay, false, Session::poll_menu},
    };
    for (const Case& c : cases) {
        app.screen = c.screen;
        app.ui->friends_open = c.friends;
        run();
        EXPECT_EQ(app.session.poll_mode, c.mode) << tln::screen_name(c.screen) << c.friends;
    }
}

TEST_F(Events, AMatchSetUpEndsARecordingAndStartsLoadingTheMatch)
{
    struct Case {
        uint32_t state;
        Screen back;
        bool own_packs;
    };
    // The set-up is taken both with a joined server and without one, and the packs are unmounted
    // only when the recording brought its own.
    const Case cases[] = {
        {Session::joined, Screen::room, true},
        {Session::none, Screen::room, false},
    };
    for (const Case& c : cases) {
        // This also puts the screen back to replay. The first case ends on the loading screen,
        // where the next set-up would be kept waiting.
        watching(c.back, c.own_packs);
        // The first case sets this flag, so without the reset the second could not show that it
        // stays false.
        app.pack_unmount_requested = false;
        app.session.state = c.state;
        app.session.match_load.emplace();
        app.session.match_load->room.map = "missile";
        run();
        EXPECT_FALSE(app.replay);
        EXPECT_FALSE(app.watching_recording);
        EXPECT_EQ(app.pack_unmount_requested, c.own_packs);
        EXPECT_FALSE(app.session.match_load);
        ASSERT_NE(app.world, nullptr);
        // The address may be the recording's world's again: its kind tells.
        EXPECT_FALSE(app.world->showing_recording);
        EXPECT_FALSE(app.world->watch_only);
        // The map travels from the set-up's room into the settings of the new world.
        EXPECT_EQ(app.world->settings.map, "missile");
        EXPECT_EQ(app.screen, Screen::loading);
    }

    // One arriving while the last still loads waits for the loading page.
    const tln::GameWorld* loading = app.world.get();
    // The screen is still loading from the last case, so this set-up must stay pending and the
    // world being loaded must not be replaced.
    app.session.match_load.emplace();
    run();
    EXPECT_TRUE(app.session.match_load);
    EXPECT_EQ(app.world.get(), loading);
}

} // namespace
