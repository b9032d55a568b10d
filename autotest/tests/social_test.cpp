// The social scenario's stages on a bare application joined to a loopback
// host and signed in at the stand-in service, its clock set by the test:
// the invitations declined at the start and the lists' summary, the three
// waits that end the run, the friends window and inbox walk against the
// stand-in's social fixture, the two clan branches and what each asks the
// service, the chat counts, the invited soldier and the match's global
// chat, the Clan War channel and its clan room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "autotest/stages.h"
#include "autotest/tests/linked_stage_rig.h"
#include "client/screen.h"
#include "client/ui_state.h"
#include "game/proto/lobby.h"
#include "game/service/self_test_fixture.h"

namespace {

namespace at = tln::autotest;
using tln::proto::Msg;

struct Social : autotesttest::LinkedStageRig {
    Social() : LinkedStageRig(at::social_stage) {}

    // Steps the clock on in frames of 50 ms for `seconds`, the service's
    // replies arriving between them.
    void play(double seconds)
    {
        // The end is fixed before the first step, so a settle inside the loop does not lengthen
        // the play. The last frame may pass the end by part of a frame.
        const double end = app.frame_time + seconds;
        while (app.frame_time < end) {
            at_time(app.frame_time + 0.05);
            // Settling only while a request is under way lets a reply land before the next frame,
            // so a stage sees it at a repeatable moment of the clock.
            if (app.session.quas.busy_count() != 0) link.settle(app);
        }
    }
    // Gives up quietly at the limit or when the run quits, so a caller that depends on the stage
    // has to check autotest_step itself. Each play(0.05) is one frame, which stops the clock on
    // the first frame that shows the wanted stage.
    void play_until(int32_t stage, double limit = 20.0)
    {
        const double end = app.frame_time + limit;
        while (app.autotest_step != stage && app.frame_time < end && !app.quit) play(0.05);
    }
    // Exactly one such line must stand in the log: a line said twice fails as surely as one never
    // said. Cases that may repeat a line therefore clear the log first. Lines looked for at level
    // 3 go through log.count directly.
    bool said(const std::string& line) { return log.count(1, "autotest: social: " + line) == 1; }
    // The service's lists of the fixture, as the session asks for them.
    void fetch_lists()
    {
        app.session.request_friends();
        app.session.request_mail();
        app.session.request_clan();
        link.settle(app);
        // A fatal assertion in a helper returns from the helper only; the calling test carries on
        // with its next statement.
        ASSERT_TRUE(app.session.friends && app.session.mail && app.session.clan);
    }
    // The clan requests that reached the service, by operation word and
    // code name, in the order sent.
    std::vector<std::string> clan_ops()
    {
        // Requests still on their way must arrive before the list is read, or they would turn up
        // in the next call's result instead.
        link.settle(app);
        std::vector<std::string> out;
        for (const tlntest::StandinRequest& r : link.standin.requests_to("/v1/clan")) {
            // Fetching the clan uses the same path, so only the posted changes are kept.
            if (r.method != "POST") continue;
            const eng::json::Value body = r.json();
            // An absent field reads as empty, which leaves the separators in place: an accept
            // without a name gives "accept /", a promotion "promote Marlow/", an opening "set_open
            // /open".
            out.push_back(body.find("op").as_string() + " " + body.find("code_name").as_string() +
                          "/" + body.find("text").as_string());
        }
        // Forgetting the requests makes each call report only what was sent since the one before.
        // It drops the requests on the other paths too.
        link.standin.clear_requests();
        std::sort(out.begin(), out.end()); // three workers: any order of arrival
        return out;
    }
};

// State 1 is a soldier asking to be a friend, and the summary counts it separately; 0 is what an
// accepted entry holds.
tln::FriendEntry friend_named(const char* name, uint8_t state)
{
    tln::FriendEntry f;
    f.name = name;
    f.state = state;
    return f;
}

tln::MailItem mail(uint32_t id, const char* from, bool system, bool read)
{
    tln::MailItem m;
    m.id = id;
    m.from = from;
    m.system = system;
    m.read = read;
    return m;
}

// The name is filled in for a member only, so the state of a clanless soldier has an empty name.
// The rank, the lists and the open flag keep their defaults until a case sets them.
tln::proto::ClanState clan(bool member)
{
    tln::proto::ClanState c;
    c.member = member;
    if (member) c.name = at::fixture_clan;
    return c;
}

tln::proto::RoomInvited invitation(uint16_t room, const char* from, const char* title,
                                   uint8_t players, uint8_t max)
{
    tln::proto::RoomInvited r;
    r.room = room;
    r.inviter = from;
    r.title = title;
    r.players = players;
    r.max_players = max;
    return r;
}

// [SECTION] The start

TEST_F(Social, TheStartDeclinesEachWaitingInvitationInTurnThenSumsUpTheLists)
{
    // One of the two friends has state 1 and two of the three mails are unread, which gives the "2
    // on the friend list (1 asking), 2 unread messages" expected at the end.
    app.session.friends = tln::FriendList{{friend_named("Tobin", 0), friend_named("Wrenna", 1)}};
    app.session.mail = tln::Mailbox{{mail(1, "Wrenna", false, false), mail(2, "Quillon", true, false),
                                     mail(3, "Marlow", false, true)}};
    app.session.clan = clan(true);
    app.session.room_invitations = {invitation(3, "Tobin", "Tobin's corner", 1, 8),
                                    invitation(5, "Kestrel", "Late night", 2, 16)};
    // The stage begins at 10.0, so its wait of 1.5 s is over only after 11.5.
    enter(900, 10.0);
    at_time(11.5); // 1.5 s: not more
    EXPECT_TRUE(app.screenshot_request.empty());
    at_time(11.51);
    EXPECT_EQ(app.screenshot_request, "S00_room_invitation");
    EXPECT_TRUE(said("invited by Tobin to room 3 'Tobin's corner' (1 / 8)"));
    // One invitation is answered per wait and the stage stays at 900, so two of them hold the
    // summary back by two further waits.
    EXPECT_EQ(app.session.room_invitations.size(), 1u);
    EXPECT_EQ(app.autotest_step, 900);
    EXPECT_EQ(app.autotest_time, 11.51); // the wait starts again
    // Taken away by hand so that the next check can tell a new picture request from the old one.
    app.screenshot_request.clear();
    at_time(12.9);
    EXPECT_TRUE(app.screenshot_request.empty());
    // 13.02 is 1.51 s after the restart at 11.51, while 12.9 was only 1.39 s after it. The summary
    // follows in the same way at 14.53, once no invitation is left.
    at_time(13.02);
    EXPECT_TRUE(said("invited by Kestrel to room 5 'Late night' (2 / 16)"));
    EXPECT_TRUE(app.session.room_invitations.empty());
    at_time(14.53);
    EXPECT_EQ(app.screenshot_request, "S01_lobby");
    EXPECT_TRUE(said("2 on the friend list (1 asking), 2 unread messages; clan Dryrunners"));
    EXPECT_EQ(app.ui->lobby_tab, 3);
    EXPECT_EQ(app.autotest_step, 901);

    // The log alone would not prove that the inviters were told, so the answers are decoded from
    // what the host received: accept is 0 for both rooms, in the order the invitations waited.
    std::vector<std::pair<uint16_t, uint8_t>> answers;
    for (const tln::proto::Bytes& m : link.received) {
        tln::proto::RoomInviteAnswer a;
        if (m[0] == uint8_t(Msg::RoomInviteAnswer) && tln::proto::decode_room_invite_answer(m, a))
            answers.emplace_back(a.room, a.accept);
    }
    EXPECT_EQ(answers, (std::vector<std::pair<uint16_t, uint8_t>>{{3, 0}, {5, 0}}));
}

TEST_F(Social, TheSummaryCountsWhatArrivedAndNamesTheClanOrNone)
{
    struct Case {
        std::vector<tln::FriendEntry> friends;
        std::vector<tln::MailItem> items;
        bool member;
        const char* line;
    };
    // The second case holds a friend of state 3, who counts on the list but not among those
    // asking, and a read mail, which leaves 0 unread. The third shows that mail from the makers
    // counts as unread like any other.
    const Case cases[] = {
        {{}, {}, false, "0 on the friend list (0 asking), 0 unread messages; clan (none)"},
        {{friend_named("A", 1), friend_named("B", 1), friend_named("C", 3)},
         {mail(1, "A", false, true)},
         false,
         "3 on the friend list (2 asking), 0 unread messages; clan (none)"},
        {{friend_named("A", 0)},
         {mail(1, "A", false, false), mail(2, "Quillon", true, false)},
         true,
         "1 on the friend list (0 asking), 2 unread messages; clan Dryrunners"},
    };
    for (const Case& c : cases) {
        app.session.friends = tln::FriendList{c.friends};
        app.session.mail = tln::Mailbox{c.items};
        app.session.clan = clan(c.member);
        enter(900, 0.0);
        // With no invitation waiting, a single wait of 1.5 s leads straight to the summary.
        at_time(1.6);
        EXPECT_TRUE(said(c.line)) << c.line;
        EXPECT_EQ(app.autotest_step, 901) << c.line;
    }
}

TEST_F(Social, TheStartEndsTheRunWhenAListNeverComes)
{
    struct Case {
        bool friends, mail, clan;
    };
    // Besides nothing at all and the friends alone, each list is missing once while the other two
    // are there, so no single list can be left out of the check.
    const Case cases[] = {{false, false, false}, {true, false, false}, {true, true, false},
                          {false, true, true}, {true, false, true}};
    const std::string line = "autotest: social: the server never sent the friends, the inbox "
                             "and the clan  <-- FAILED";
    for (const Case& c : cases) {
        // The case before ended the run; without this the check at 8.0 would see the old flag.
        app.quit = false;
        app.session.friends.reset();
        app.session.mail.reset();
        app.session.clan.reset();
        // An empty list has arrived all the same: what the stage waits for is the presence of the
        // list, not its content.
        if (c.friends) app.session.friends = tln::FriendList{};
        if (c.mail) app.session.mail = tln::Mailbox{};
        if (c.clan) app.session.clan = clan(false);
        log.clear();
        enter(900, 0.0);
        // The limit is strict: at exactly 8 s the stage still waits, and just past it the run ends
        // without leaving stage 900.
        at_time(8.0);
        EXPECT_FALSE(app.quit);
        at_time(8.01);
        EXPECT_TRUE(app.quit) << c.friends << c.mail << c.clan;
        EXPECT_EQ(log.count(3, line), 1);
        EXPECT_EQ(app.autotest_step, 900);
    }
}

// [SECTION] Friends and mail against the stand-in's fixture

TEST_F(Social, TheFriendsWalkAcceptsTheRequestReadsAndSavesTheMailAndFindsTheMakers)
{
    // "Me" is the soldier signed in, so the seeded friends, mail and clan are the player's own.
    link.standin.seed_social_fixture("Me");
    fetch_lists();
    enter(901, 0.0);
    std::vector<std::string> shots;
    std::vector<int> tabs;
    // Stage 960 lasts many frames; the flag has the mailbox asked for once instead of on every one
    // of them.
    bool settled = false;
    // The time bound keeps a walk that sticks in some stage from looping forever; the picture list
    // then shows how far it came.
    while (app.autotest_step != 907 && app.frame_time < 30.0) {
        at_time(app.frame_time + 0.05);
        if (app.autotest_step == 960 && !settled) {
            // The read and the save race each other to the service and
            // back; the mailbox asked for afterwards is the settled one.
            link.settle(app);
            app.session.request_mail();
            link.settle(app);
            settled = true;
        }
        if (!app.screenshot_request.empty()) {
            shots.push_back(app.screenshot_request);
            // The tab is noted in the same frame as the picture request, before a later stage can
            // change it.
            tabs.push_back(app.ui->friends_tab);
            app.screenshot_request.clear();
        }
        if (app.session.quas.busy_count() != 0) link.settle(app);
    }
    EXPECT_EQ(shots, (std::vector<std::string>{"S02_lobby_friend_tab", "S03_friends",
                                               "S04_friends_requests", "S05_friends_blocked",
                                               "S06_friends_inbox", "S06b_friends_inbox_saved",
                                               "S06c_friends_system_mail", "S07_friends_after"}));
    // Each picture shows the tab the stage before set.
    EXPECT_EQ(tabs, (std::vector<int>{0, 1, 2, 3, 3, 4, 0, 0}));
    EXPECT_EQ(app.ui->add_friend_name, at::fixture_first_account);
    // Three wait at first; accepting one request and reading one message takes two away, which
    // leaves the 1 told at the end.
    EXPECT_TRUE(said("3 wait on the Friends plate"));
    EXPECT_TRUE(said("1 from Quillon, 1 saved"));
    EXPECT_TRUE(said("a request accepted and a message read: 1 wait on the Friends plate now"));
    EXPECT_EQ(log.count(3, "autotest: social: no system mail in the inbox  <-- FAILED"), 0);
    EXPECT_EQ(app.ui->selected_mail, 2u); // the makers'
    EXPECT_FALSE(app.ui->friends_open);
    EXPECT_TRUE(app.ui->clans_open);
    EXPECT_EQ(app.ui->clans_tab, 0);
    // The time of the last browse has been put at least 100 s behind the clock, not at the present
    // moment.
    EXPECT_LE(app.ui->clans_browsed, app.frame_time - 100.0);

    const eng::json::Value friends = link.standin.friends("Me");
    ASSERT_EQ(friends.find("entries").items.size(), 2u);
    // The fallback of 9 makes an entry without a state fail, where a fallback of 0 would let it
    // pass as an accepted friend.
    for (const eng::json::Value& f : friends.find("entries").items)
        EXPECT_EQ(f.find("state").as_uint(9), 0u) << f.find("name").as_string();
    const eng::json::Value mailbox = link.standin.mail("Me");
    for (const eng::json::Value& m : mailbox.find("items").items) {
        // Mail 1 alone was read and saved at the service. Mail 2, the one left selected in the
        // window, must still be unread there.
        const bool first = m.find("id").as_uint(0) == 1;
        EXPECT_EQ(m.find("read").as_bool(false), first);
        EXPECT_EQ(m.find("saved").as_bool(false), first);
    }
}

TEST_F(Social, AnInboxWithoutTheMakersMailSaysSoAndGoesOn)
{
    struct Case {
        bool inbox;
        std::vector<tln::MailItem> items;
        const char* counts;
        bool missing;
    };
    // An inbox that never came and one holding no system mail are reported alike. In the third
    // case mails 4 and 5 both count, read or not, and the first of them is the one selected.
    const Case cases[] = {
        {false, {}, "0 from Quillon, 0 saved", true},
        {true, {mail(4, "Wrenna", false, false)}, "0 from Quillon, 0 saved", true},
        {true,
         {mail(4, "Quillon", true, false), mail(5, "Quillon", true, true), mail(6, "A", false, false)},
         "2 from Quillon, 0 saved",
         false},
    };
    const std::string missing = "autotest: social: no system mail in the inbox  <-- FAILED";
    for (const Case& c : cases) {
        log.clear();
        app.session.mail.reset();
        if (c.inbox) app.session.mail = tln::Mailbox{c.items};
        // Cleared so that a selection left by the case before cannot pass for one made in this
        // case.
        app.ui->selected_mail = 0;
        enter(960, 0.0);
        at_time(1.01);
        EXPECT_TRUE(said(c.counts)) << c.counts;
        EXPECT_EQ(log.count(3, missing), c.missing ? 1 : 0) << c.counts;
        EXPECT_EQ(app.ui->selected_mail, c.missing ? 0u : 4u);
        EXPECT_EQ(app.ui->friends_tab, 4);
        // The missing mail is logged as a failure but does not stop the walk: the stage after is
        // the same in every case.
        EXPECT_EQ(app.autotest_step, 961);
    }
}

// [SECTION] The clan

TEST_F(Social, TheClanStateChoosesTheBranch)
{
    struct Case {
        bool arrived, member;
        int32_t next;
    };
    // A clan state that has not arrived keeps the stage at 907. One that has arrived leads to 920
    // without membership and to 908 with it.
    const Case cases[] = {{false, false, 907}, {true, false, 920}, {true, true, 908}};
    for (const Case& c : cases) {
        log.clear();
        app.session.clan.reset();
        app.ui->clan_invite_text.clear();
        if (c.arrived) {
            tln::proto::ClanState state = clan(c.member);
            // Rank 4 is told as "Owner", and the three resized lists supply the 3 members, 1
            // application and 2 log lines of the expected text.
            state.my_rank = 4;
            state.members.resize(3);
            state.applicants.resize(1);
            state.log.resize(2);
            app.session.clan = state;
        }
        enter(907, 0.0);
        at_time(1.2);
        EXPECT_EQ(app.autotest_step, 907);
        at_time(1.21);
        EXPECT_EQ(app.autotest_step, c.next);
        const bool line = said("in Dryrunners as its Owner: 3 members, 1 applications, 2 log lines, "
                               "closed");
        // Compared both ways: the line has to appear for a member and must be absent in the other
        // two cases.
        EXPECT_EQ(line, c.next == 908);
        EXPECT_EQ(app.ui->clan_invite_text, c.next == 908 ? at::fixture_third_account : "");
    }
}

TEST_F(Social, InItsOwnClanTheWalkPromotesTakesInAndOpensButNeverApplies)
{
    link.standin.seed_social_fixture("Me");
    fetch_lists();
    enter(907, 0.0);
    play_until(911);
    ASSERT_EQ(app.autotest_step, 911);
    // Nothing may be changed at the service until stage 911 has run, so the three operations found
    // next belong to that stage.
    EXPECT_TRUE(clan_ops().empty());
    play_until(912);
    EXPECT_TRUE(app.ui->clan_notice_editing);
    EXPECT_EQ(app.ui->clan_notice_text, "Scrims on Fridays. Recruits welcome.");
    // The accept names nobody: the service takes the oldest application.
    EXPECT_EQ(clan_ops(), (std::vector<std::string>{"accept /", "promote Marlow/", "set_open /open"}));
    // The three replies come in any order; the clan's own document settles it.
    app.session.request_clan();
    link.settle(app);
    play_until(930);
    // The clan starts with 2 members and 1 application. The accepted applicant makes it 3 and 0,
    // the promotion makes Marlow a Lieutenant, and set_open turns it from closed to open.
    EXPECT_TRUE(said("Marlow is now a Lieutenant; 3 members, 0 applications waiting; the clan is open"));
    // The call before emptied the record, so this is everything sent since: the notice alone, and
    // in neither list an apply.
    EXPECT_EQ(clan_ops(), (std::vector<std::string>{"notice /Scrims on Fridays. Recruits welcome."}));
    EXPECT_FALSE(app.ui->clan_notice_editing);
    EXPECT_FALSE(app.ui->clans_open);
}

// The state is set by hand with open true and no applicants. The opening becomes its opposite and
// the accept is dropped, while the promotion goes out although the member list is empty.
TEST_F(Social, AnOpenClanIsClosedAndNoApplicationMeansNoAccept)
{
    tln::proto::ClanState state = clan(true);
    state.open = true;
    app.session.clan = state;
    enter(911, 0.0);
    at_time(1.51);
    EXPECT_EQ(clan_ops(), (std::vector<std::string>{"promote Marlow/", "set_open /closed"}));
}

TEST_F(Social, AClanThatRefusesEveryChangeIsReportedAsItStandsAndTheWalkGoesOn)
{
    link.standin.seed_social_fixture("Me");
    fetch_lists();
    tlntest::StandinFault refusal;
    refusal.status = 403;
    refusal.content_type = "application/json";
    refusal.body = R"({"error":"Your rank cannot do that.","code":"no_right"})";
    // Set after the lists are fetched, because the clan itself is read from this same path and
    // would be refused as well.
    link.standin.set_fault("/v1/clan", refusal);
    enter(911, 0.0);
    play_until(930);
    EXPECT_EQ(app.autotest_step, 930);
    // These are the values from before the three requests: Marlow still a Member, 2 members, 1
    // application, closed. The report follows the clan's state, not what was asked for.
    EXPECT_TRUE(said("Marlow is now a Member; 2 members, 1 applications waiting; the clan is closed"));
}

TEST_F(Social, WithoutAClanTheWalkAsksToJoinTheFixtureClanAndNeverPromotes)
{
    struct Case {
        bool open;
        const char* outcome;
    };
    const Case cases[] = {{false, "an application waits"}, {true, "in at once (it is open)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        log.clear();
        // The fixture clan is someone else's here; its Owner opens it.
        link.standin.seed_social_fixture("Boss");
        link.standin.add_account("token-boss", {78, "Boss", 0, 0, 0, 1, 0});
        // The clan is opened by a real request under the owner's token, since the signed-in
        // soldier is no member of it.
        if (c.open) {
            eng::net::HttpRequest r;
            r.method = "POST";
            r.url = link.standin.base() + "/v1/clan";
            r.headers = {{"Authorization", "Bearer token-boss"}};
            r.body = R"({"op":"set_open","text":"open"})";
            ASSERT_EQ(eng::net::http_request(r).status, 200);
        }
        fetch_lists();
        // Drops the owner's set_open and the fetches, so that clan_ops further down shows the
        // walk's own requests only.
        link.standin.clear_requests();
        ASSERT_FALSE(app.session.clan->member);
        enter(907, 0.0);
        play_until(921);
        EXPECT_EQ(app.ui->clans_filter, at::fixture_clan);
        play_until(930);
        EXPECT_TRUE(said("no clan: 0 clans listed"));
        EXPECT_TRUE(said(std::string("asked to join Dryrunners: ") + c.outcome));
        // The clan's name travels in the text field and the code name stays empty, hence the slash
        // in front. No promotion may appear next to it.
        EXPECT_EQ(clan_ops(), (std::vector<std::string>{"apply /Dryrunners"}));
        EXPECT_EQ(app.ui->clans_tab, 3);
        EXPECT_FALSE(app.ui->clans_open);
    }
}

TEST_F(Social, TheAnswerToAnApplicationIsToldThreeWays)
{
    struct Case {
        bool member;
        const char* applied;
        const char* outcome;
    };
    // Membership is told first; failing that, an application noted in the state; with neither, the
    // line is marked as failed. All three go on to stage 930.
    const Case cases[] = {{true, "", "in at once (it is open)"},
                          {false, "Dryrunners", "an application waits"},
                          {false, "", "nothing waits  <-- FAILED"}};
    for (const Case& c : cases) {
        tln::proto::ClanState state = clan(c.member);
        state.applied = c.applied;
        app.session.clan = state;
        enter(923, 0.0);
        at_time(1.21);
        EXPECT_TRUE(said(std::string("asked to join Dryrunners: ") + c.outcome)) << c.outcome;
        EXPECT_EQ(app.screenshot_request, "S10_clan_asked");
        EXPECT_EQ(app.autotest_step, 930);
    }
}

// [SECTION] Chat and the invitation

TEST_F(Social, TheSoldierMenuOpensOnTheFirstOtherSoldierThenTheChatKindsGoOut)
{
    // The player's own entry is in the lobby as well, under the lower id, so the menu must pass
    // over 4 and open on 9.
    app.session.own_id = 4;
    app.session.lobby_users[4] = {4, "Me", 0, 0, "", 0, 0};
    app.session.lobby_users[9] = {9, "Tobin", 0, 0, "Dryrunners", 0, 0};
    app.session.clan = clan(true);
    enter(930, 0.0);
    at_time(0.61);
    EXPECT_EQ(app.ui->lobby_tab, 0);
    EXPECT_TRUE(app.ui->soldier_menu_open);
    EXPECT_EQ(app.ui->soldier_menu_name, "Tobin");
    EXPECT_EQ(app.ui->soldier_menu_soldier, 9u);
    // 1.32 is 0.71 s after the menu opened at 0.61. The same step asks for the picture, closes the
    // menu and sends the chat.
    at_time(1.32);
    EXPECT_EQ(app.screenshot_request, "S13_soldier_menu");
    EXPECT_FALSE(app.ui->soldier_menu_open);
    EXPECT_TRUE(app.ui->soldier_menu_name.empty());
    link.settle(app);
    std::vector<std::pair<uint8_t, std::string>> sent;
    for (const tln::proto::Chat& c : link.chats()) sent.emplace_back(c.scope, c.text);
    // Scope 7 is the global line and 0 the lobby's; the order is part of the check, global first.
    EXPECT_EQ(sent, (std::vector<std::pair<uint8_t, std::string>>{{7, "Autotest reporting in"},
                                                                  {0, "hello lobby"}}));
}

TEST_F(Social, TheWhisperAndTheClanLineGoToTheServiceOnlyForAClanMember)
{
    for (bool member : {true, false}) {
        SCOPED_TRACE(member);
        app.session.clan = clan(member);
        // Without this the whisper of the first round would be counted again in the second.
        link.standin.clear_requests();
        enter(931, 0.0);
        at_time(0.71);
        link.settle(app);
        const std::vector<tlntest::StandinRequest> whispers = link.standin.requests_to("/v1/whisper");
        // Fatal, because the lines after it index the first whisper.
        ASSERT_EQ(whispers.size(), 1u);
        EXPECT_EQ(whispers[0].json().find("to").as_string(), at::fixture_first_account);
        EXPECT_EQ(whispers[0].json().find("text").as_string(), "thanks for the invite");
        const std::vector<tlntest::StandinRequest> clan_lines = link.standin.requests_to("/v1/clan");
        // The whisper goes out in both rounds, while the clan line depends on membership and so
        // must be absent in the second.
        EXPECT_EQ(clan_lines.size(), member ? 1u : 0u);
        if (member) {
            EXPECT_EQ(clan_lines[0].json().find("op").as_string(), "chat");
        }
    }
}

TEST_F(Social, TheLobbysChatIsCountedByKindAndNeedsAWhisperAndTwoGlobalLines)
{
    struct Case {
        std::vector<uint8_t> scopes;
        const char* line;
    };
    // Scopes 0, 4, 6 and 7 count as lobby, whisper, clan and global. The 5 in the third case is
    // counted nowhere, and of 8, 7 and 1 in the last case two count as global. A missing lobby or
    // clan line is no failure, but no whisper or fewer than two global lines is.
    const Case cases[] = {
        {{0, 0, 4, 6, 7, 7}, "the lobby's chat holds 2 lobby, 1 whisper, 1 clan, 2 global lines"},
        {{0, 7, 7}, "the lobby's chat holds 1 lobby, 0 whisper, 0 clan, 2 global lines  <-- FAILED"},
        {{4, 7, 5}, "the lobby's chat holds 0 lobby, 1 whisper, 0 clan, 1 global lines  <-- FAILED"},
        {{4, 8, 7, 1}, "the lobby's chat holds 0 lobby, 1 whisper, 0 clan, 2 global lines"},
    };
    for (const Case& c : cases) {
        app.session.lobby_chat.clear();
        for (uint8_t scope : c.scopes) {
            tln::Session::ChatEntry e;
            e.line.scope = scope;
            app.session.lobby_chat.push_back(e);
        }
        // Each case makes the stage create a room; clearing here leaves only the last case's
        // request for the checks after the loop.
        link.received.clear();
        enter(932, 0.0);
        at_time(5.0);
        EXPECT_EQ(app.autotest_step, 932);
        at_time(5.01);
        EXPECT_TRUE(said(c.line)) << c.line;
        EXPECT_EQ(app.screenshot_request, "S14_lobby_chat");
        EXPECT_EQ(app.autotest_step, 933);
    }
    link.settle(app);
    tln::proto::RoomSettings made;
    // The first byte names the message and is compared before decoding, so other messages are
    // never handed to the room decoder.
    ASSERT_TRUE(std::any_of(link.received.begin(), link.received.end(), [&](const auto& m) {
        return m[0] == uint8_t(Msg::CreateRoom) && tln::proto::decode_create_room(m, made);
    }));
    EXPECT_EQ(made.name, "Autotest social");
    EXPECT_EQ(made.mode, 1);
    EXPECT_EQ(made.map, "crossroad");
    EXPECT_EQ(made.goal, 100);
    EXPECT_EQ(made.time_limit, 10);
    // The player limit is left at the protocol's default instead of being chosen by the stage.
    EXPECT_EQ(made.max_players, tln::proto::RoomSettings{}.max_players);
}

tln::proto::SeatInfo seat(uint32_t id, bool ready, bool host)
{
    tln::proto::SeatInfo s;
    s.id = id;
    s.ready = ready;
    s.host = host;
    return s;
}

TEST_F(Social, TheRoomWaitsForTheInvitedSoldierAndCountsTheGlobalLinesHeard)
{
    struct Case {
        std::vector<tln::proto::SeatInfo> seats;
        int global_lines;
        double moves_at; // the first elapsed time at which the stage acts
        const char* line;
    };
    // A guest who is ready lets the stage act soon after 4 s. One who is not ready, or no guest at
    // all, holds it until just past 9 s. A guest who is merely present still counts as having
    // come, and one global line is enough here.
    const Case cases[] = {
        {{seat(1, false, true), seat(2, true, false)}, 2, 4.05,
         "the soldier invited came; in the room, 2 global lines heard"},
        {{seat(1, false, true), seat(2, false, false)}, 1, 9.05,
         "the soldier invited came; in the room, 1 global lines heard"},
        {{seat(1, false, true)}, 0, 9.05,
         "the soldier invited did NOT come  <-- FAILED; in the room, 0 global lines heard  <-- FAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app.screen = tln::Screen::room;
        app.session.room = tln::proto::RoomState{};
        app.session.room->seats = c.seats;
        app.session.room_chat.clear();
        for (int i = 0; i < c.global_lines; ++i) {
            tln::Session::ChatEntry e;
            e.line.scope = 7;
            app.session.room_chat.push_back(e);
        }
        link.received.clear();
        enter(938, 0.0);
        // Steps up to the frame before the expected one, for 4.05 up to about 4.00. The 0.01 taken
        // off keeps the rounding of the summed steps from running the deciding frame inside the
        // loop.
        for (double t = 0.05; t < c.moves_at - 0.01; t += 0.05) at_time(t);
        EXPECT_EQ(app.autotest_step, 938);
        at_time(c.moves_at);
        EXPECT_EQ(app.autotest_step, 934);
        EXPECT_TRUE(said(c.line));
        EXPECT_EQ(app.screenshot_request, "S15b_room_chat");
        link.settle(app);
        // The match is started in every case, even when the invited soldier did not come.
        EXPECT_EQ(link.count(Msg::StartMatch), 1u);
    }
}

TEST_F(Social, TheInvitationGoesToTheSecondFixtureAccountFromTheRoom)
{
    app.screen = tln::Screen::lobby;
    enter(933, 0.0);
    // Time alone does not move the stage on: the lobby is still showing, so it waits for the room
    // screen.
    at_time(2.0);
    EXPECT_EQ(app.autotest_step, 933); // no room yet
    app.screen = tln::Screen::room;
    at_time(3.01);
    EXPECT_TRUE(app.ui->room_invite_open);
    EXPECT_EQ(app.ui->invite_code_name, at::fixture_second_account);
    EXPECT_EQ(app.autotest_step, 937);
    // 0.81 s after the invitation window opened at 3.01: the picture is asked for, the window
    // closes and the invitation is sent.
    at_time(3.82);
    EXPECT_EQ(app.screenshot_request, "S15_room_invite");
    EXPECT_FALSE(app.ui->room_invite_open);
    EXPECT_EQ(app.autotest_step, 938);
    link.settle(app);
    std::vector<std::string> invited;
    for (const tln::proto::Bytes& m : link.received) {
        std::string name;
        if (m[0] == uint8_t(Msg::RoomInvite) && tln::proto::decode_room_invite(m, name))
            invited.push_back(name);
    }
    // The whole list is compared, so a second invitation or one to another name fails too.
    EXPECT_EQ(invited, (std::vector<std::string>{at::fixture_second_account}));
}

TEST_F(Social, InTheMatchOnlyAnotherSoldiersFreshGlobalLineCounts)
{
    struct Line {
        uint8_t scope;
        const char* sender;
        double at; // App clock
    };
    struct Case {
        std::vector<Line> lines;
        double now;
        bool heard;
    };
    // The stage begins at 100.
    const Case cases[] = {
        {{{7, "Tobin", 101.0}}, 102.0, true},
        {{{7, "Tobin", 99.9}}, 101.0, false},  // before the stage began
        {{{7, "Me", 101.0}}, 102.0, false},    // the player's own
        {{{2, "Tobin", 101.0}}, 102.0, false}, // not global
        {{{7, "Tobin", 101.0}}, 105.0, false}, // 4 s old
        {{{7, "Tobin", 100.0}}, 103.99, true},
    };
    for (const Case& c : cases) {
        log.clear();
        app.session.room_chat.clear();
        for (const Line& l : c.lines) {
            tln::Session::ChatEntry e;
            e.line.scope = l.scope;
            e.line.sender = l.sender;
            e.time = l.at;
            app.session.room_chat.push_back(e);
        }
        enter(935, 100.0);
        at_time(c.now);
        EXPECT_EQ(app.autotest_step, c.heard ? 936 : 935) << c.now;
        EXPECT_EQ(said("in the match, global chat from the others is heard"), c.heard);
    }
    // With no line at all the stage waits 12 s, reports the failure and still goes on to 936, so
    // silence does not end the run.
    app.session.room_chat.clear();
    enter(935, 100.0);
    at_time(112.0);
    EXPECT_EQ(app.autotest_step, 935);
    at_time(112.01);
    EXPECT_TRUE(said("in the match, global chat from the others is NOT heard  <-- FAILED"));
    EXPECT_EQ(app.autotest_step, 936);
}

TEST_F(Social, TheMatchLineIsSaidOnceTheMatchShows)
{
    app.screen = tln::Screen::loading;
    enter(934, 0.0);
    // Five seconds of loading change nothing; the stage moves on the first frame that shows the
    // match, and the global line goes out with that step.
    at_time(5.0);
    EXPECT_EQ(app.autotest_step, 934);
    app.screen = tln::Screen::match;
    at_time(5.1);
    EXPECT_EQ(app.autotest_step, 935);
    link.settle(app);
    const std::vector<tln::proto::Chat> sent = link.chats();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scope, 7);
    EXPECT_EQ(sent[0].text, "in a match now");
}

// Stage 934 has no limit of its own that ends the run, unlike 900 after 8 s and 940 and 941 after
// 10 s.
TEST_F(Social, AMatchThatNeverBeginsIsLeftToTheWatchdog)
{
    expect_watchdog_in_room(934);
}

// [SECTION] Clan War

TEST_F(Social, TheClanWarChannelIsEnteredAsAMemberOfTheClan)
{
    struct Case {
        const char* clan;
        const char* line;
    };
    const Case cases[] = {
        {"Dryrunners", "into Clan War (ch 7) as a member of Dryrunners"},
        {"", "into Clan War (ch 7) as a member of no clan  <-- FAILED"},
    };
    for (const Case& c : cases) {
        // The clan's name is taken from the profile here, not from the session's clan state that
        // the earlier stages use.
        app.session.profile.clan = c.clan;
        // The soldier starts in a room, which stage 939 has to leave before it joins channel 7.
        app.session.room = tln::proto::RoomState{};
        link.received.clear();
        enter(939, 0.0);
        at_time(1.51);
        EXPECT_EQ(app.autotest_step, 940);
        link.settle(app);
        EXPECT_EQ(link.count(Msg::LeaveRoom), 1u);
        EXPECT_EQ(link.byte_requests(Msg::JoinChannel), (std::vector<uint8_t>{7}));
        // The arrival is set by hand: stage 940 needs the lobby screen and channel 7 before it
        // goes on.
        app.screen = tln::Screen::lobby;
        app.session.channel = 7;
        link.received.clear();
        at_time(3.0);
        EXPECT_EQ(app.autotest_step, 940); // 1.5 s in the stage: not more
        at_time(3.02);
        EXPECT_TRUE(said(c.line));
        EXPECT_EQ(app.autotest_step, 941);
        link.settle(app);
        tln::proto::RoomSettings made;
        ASSERT_TRUE(std::any_of(link.received.begin(), link.received.end(), [&](const auto& m) {
            return m[0] == uint8_t(Msg::CreateRoom) && tln::proto::decode_create_room(m, made);
        }));
        // With no clan the name begins with the space, " at home". The failed membership is only
        // reported, and the room is asked for all the same.
        EXPECT_EQ(made.name, std::string(c.clan) + " at home");
        EXPECT_EQ(made.mode, 0);
        EXPECT_EQ(made.clan_match, 1);
    }
}

TEST_F(Social, TheClanBattleRoomIsJudgedByItsFirstClan)
{
    struct Case {
        uint8_t clan_match;
        const char* first;
        const char* second;
        const char* line;
    };
    // Two things must hold: clan_match is set, and the first name is the profile's clan. The
    // second name affects the wording only, an empty one reading "any clan". Without clan_match
    // the room is called a Team Battle and fails even with the right name.
    const Case cases[] = {
        {1, "Dryrunners", "", "the room there is a Clan Battle: Dryrunners against any clan"},
        {1, "Dryrunners", "Wolves", "the room there is a Clan Battle: Dryrunners against Wolves"},
        {1, "Wolves", "", "the room there is a Clan Battle: Wolves against any clan  <-- FAILED"},
        {0, "Dryrunners", "", "the room there is a Team Battle: Dryrunners against any clan  <-- FAILED"},
    };
    app.session.profile.clan = "Dryrunners";
    app.screen = tln::Screen::room;
    for (const Case& c : cases) {
        app.session.room = tln::proto::RoomState{};
        app.session.room->settings.mode = 0;
        app.session.room->settings.clan_match = c.clan_match;
        app.session.room->settings.clan_names[0] = c.first;
        app.session.room->settings.clan_names[1] = c.second;
        // Closed again for each case, so the check below proves that this pass opened the window.
        app.ui->clans_open = false;
        enter(941, 0.0);
        at_time(1.51);
        EXPECT_TRUE(said(c.line)) << c.line;
        EXPECT_EQ(app.screenshot_request, "S17_clan_battle_room");
        EXPECT_TRUE(app.ui->clans_open);
        EXPECT_EQ(app.autotest_step, 942);
    }
    // Goes on from the last case, whose stage 942 began at 1.51: 2.7 is 1.19 s into it and 2.72 is
    // 1.21 s. The final picture is asked for in the same step that ends the run.
    at_time(2.7);
    EXPECT_FALSE(app.quit);
    at_time(2.72);
    EXPECT_EQ(app.screenshot_request, "S18_clan_card_battles");
    EXPECT_TRUE(app.quit);
}

TEST_F(Social, TheClanWarChannelAndItsRoomEndTheRunWhenTheyNeverCome)
{
    struct Case {
        int32_t stage;
        const char* line;
    };
    const Case cases[] = {
        {940, "autotest: social: the Clan War channel never opened  <-- FAILED"},
        {941, "autotest: social: the Clan Battle room never opened  <-- FAILED"},
    };
    app.screen = tln::Screen::lobby;
    // A channel other than 7 and no room leave both stages without what they wait for.
    app.session.channel = 10;
    app.session.room.reset();
    for (const Case& c : cases) {
        app.quit = false;
        enter(c.stage, 0.0);
        // At exactly 10 s both still wait. Past it the run quits with the step unchanged, so the
        // stage that stuck can be read from it.
        at_time(10.0);
        EXPECT_FALSE(app.quit);
        at_time(10.01);
        EXPECT_TRUE(app.quit);
        EXPECT_EQ(log.count(3, c.line), 1);
        EXPECT_EQ(app.autotest_step, c.stage);
    }
}

} // namespace
