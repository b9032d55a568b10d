// The staff panel and the player windows against a game server of this
// program on its own thread, linked to the stand-in central service, with
// other soldiers as sessions of their own: a report made in the report
// window reaches the staff, the Reports tab lists a report and resolves it,
// and a kick vote runs from the kick-vote window and the banner's keys to
// its result.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/service/tickets.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "tests/quas_standin/standin.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/votes.h"
#include "ui/tests/bare_menu_rig.h"
#include "gui/notifications.h"
#include "ui/tests/staff_rig.h"

namespace {

using tln::Session;

struct StaffServerThread : menutest::BareMenuRig {
    engtest::TempFolder scratch{"staff-server"};
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    std::vector<std::unique_ptr<Session>> others;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        ASSERT_TRUE(standin.start());
        options =
            tlns::test::linked_server_options(scratch.path, standin, tln::KeyPair::generate());
        prepare();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(server.run(options, &error)) << error;
    }
    // Before the server starts: files it finds in its folders.
    virtual void prepare() {}
    void TearDown() override
    {
        others.clear();
        app.session.leave_server("done");
        server.stop();
        standin.stop();
        tln::forget_ticket_keys();
        BareMenuRig::TearDown();
    }

    void link(Session& s, uint64_t account, const std::string& name, int global_role)
    {
        const std::string token = "token-" + std::to_string(account);
        standin.add_account(token, {account, name, 0, 0, global_role, 1, 0});
        s.cache_folder = scratch.path + "/cache" + std::to_string(account);
        s.set_service(standin.base(), "");
        s.quas.token = token;
        s.signed_in = true;
        s.code_name = name;
        const std::string address = "127.0.0.1:" + std::to_string(server.host.socket.local_port);
        EXPECT_TRUE(s.connect(address, options.server_id, "", eng::now()));
    }
    Session& other(uint64_t account, const std::string& name, int global_role = 0)
    {
        others.push_back(std::make_unique<Session>());
        link(*others.back(), account, name, global_role);
        return *others.back();
    }
    // A GUI frame of the application at the real clock, its windows drawn
    // as the screen dispatcher draws them, and every session stepped.
    void step()
    {
        clock = eng::now();
        app.frame_time = clock;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        tln::UiState& u = *app.ui;
        if (u.staff_open) tln::staff_panel(app);
        if (u.report_open) tln::report_modal(app);
        if (u.vote_call_open) tln::vote_call_modal(app);
        if (app.session.room) tln::vote_banner(app);
        ImGui::Render();
        app.window.input.went_down[0x70] = app.window.input.went_down[0x71] = 0;
        for (Session* s : all()) {
            s->update(eng::now());
            s->flush(eng::now());
        }
    }
    std::vector<Session*> all()
    {
        std::vector<Session*> out{&app.session};
        for (auto& s : others)
            out.push_back(s.get());
        return out;
    }
    bool until(const std::function<bool()>& done, double seconds = 10.0)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            step();
            if (done()) return true;
            eng::sleep_for(0.002);
        }
        return false;
    }
    void press(float cx, float cy)
    {
        const ImVec2 p = tln::ui::classic_to_screen(cx, cy);
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        step();
        step();
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        step();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        step();
    }
    // Everyone welcomed and in the first channel open to all.
    void into_a_channel()
    {
        ASSERT_TRUE(until([&] {
            for (Session* s : all())
                if (!s->welcomed || s->channels.empty()) return false;
            return true;
        })) << app.session.failure_text;
        const auto open =
            std::find_if(app.session.channels.begin(), app.session.channels.end(),
                         [](const tln::proto::ChannelInfo& c) { return c.may_enter; });
        ASSERT_NE(open, app.session.channels.end());
        const uint8_t number = open->id;
        for (Session* s : all())
            s->enter_channel(number);
        ASSERT_TRUE(until([&] {
            for (Session* s : all())
                if (s->channel != number) return false;
            return true;
        }));
    }
    bool drawn_in(uint32_t colour, float left, float top, float right, float bottom) const
    {
        return menutest::drawn_in_last_frame(colour, left, top, right, bottom);
    }
};

TEST_F(StaffServerThread, AReportFromTheWindowReachesTheServersStaff)
{
    link(app.session, 6201, "Bravo", 0);    // the reporter, at the window
    Session& staff = other(6202, "Sol", 1); // a global moderator
    other(6203, "Charlie");
    into_a_channel();
    ASSERT_TRUE(until([&] { return app.session.lobby_users.size() >= 3; }));

    // Bravo's report window lists the lobby: Charlie is the second other.
    app.ui->report_open = true;
    for (int i = 0; i < 20; ++i)
        step();
    const std::vector<tln::ReportCandidate> who = tln::report_candidates(app);
    const auto charlie = std::find_if(
        who.begin(), who.end(), [](const tln::ReportCandidate& c) { return c.name == "Charlie"; });
    ASSERT_NE(charlie, who.end());
    press(380, 207 + 24.0f * float(charlie - who.begin()) + 12);
    press(514, 208 + 24 * 0 + 9); // "Cheating"
    app.ui->report_note = "sees through walls";
    press(580, 569); // "Report"
    ASSERT_TRUE(until([&] { return !app.session.staff_results.empty(); }));
    EXPECT_EQ(app.session.staff_results.back().result, 1) << app.session.staff_results.back().text;
    EXPECT_EQ(app.session.staff_results.back().text,
              "Reported Charlie. Thank you: staff will review it.");

    // What the server keeps, as its staff see it.
    ASSERT_TRUE(until([&] { return staff.profile.role != 0; }));
    staff.staff_list_reports(1);
    ASSERT_TRUE(until([&] { return staff.report_list && !staff.report_list->empty(); }));
    const tln::proto::ReportEntry& r = staff.report_list->front();
    EXPECT_EQ(r.target, "Charlie");
    EXPECT_EQ(r.target_ref, "#6203");
    EXPECT_EQ(r.reason, 0);
    EXPECT_EQ(r.note, "sees through walls");
    EXPECT_EQ(r.reporter, "Bravo (#6201)");
}

TEST_F(StaffServerThread, TheReportsTabListsLooksUpAndMarksActioned)
{
    link(app.session, 6301, "Sol", 1); // a global moderator: staff here
    Session& reporter = other(6302, "Bravo");
    other(6303, "Charlie");
    into_a_channel();
    reporter.report_player(0, "Charlie", 1, "spam");
    ASSERT_TRUE(until([&] { return !reporter.staff_results.empty(); }));
    ASSERT_EQ(reporter.staff_results.back().result, 1) << reporter.staff_results.back().text;
    ASSERT_NE(app.session.profile.role, 0);

    // Opened as F9 opens it (its conditions are the screen dispatcher's).
    app.ui->staff_open = true;
    app.ui->staff_reports_requested = false;
    ASSERT_TRUE(
        until([&] { return app.session.report_list && !app.session.report_list->empty(); }));
    ASSERT_EQ(app.session.report_list->front().target, "Charlie");
    const uint32_t id = app.session.report_list->front().id;
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_TRUE(drawn_in(tln::staff::light, 108, 185, 528, 219)) << "an open report's row";

    press(300, 185 + 17); // the first row
    EXPECT_EQ(app.ui->staff_selected_report, id);
    EXPECT_TRUE(drawn_in(tln::staff::good, 628, 286, 916, 304)) << "\"Open\"";

    press(630, 429); // "Look up the account"
    EXPECT_EQ(app.ui->staff_tab, tln::staff_tab_accounts);
    ASSERT_TRUE(until([&] { return app.session.account_card.has_value(); }));
    EXPECT_EQ(app.session.account_card->code_name, "Charlie");
    EXPECT_EQ(app.session.account_card->ref, "#6303");

    app.ui->staff_tab = tln::staff_tab_reports;
    for (int i = 0; i < 4; ++i)
        step();
    press(630, 463); // "Mark actioned"
    // Asked for again, open reports only: the actioned one has left the list.
    ASSERT_TRUE(until([&] {
        return app.session.report_list &&
               std::none_of(app.session.report_list->begin(), app.session.report_list->end(),
                            [&](const tln::proto::ReportEntry& e) { return e.id == id; });
    }));
    for (int i = 0; i < 4; ++i)
        step();
    EXPECT_FALSE(drawn_in(tln::staff::good, 628, 286, 916, 304)) << "nothing selected";
    // All reports: it is there, actioned.
    press(120, 167); // "Open reports only" off
    ASSERT_TRUE(until([&] {
        return app.session.report_list && !app.session.report_list->empty() &&
               app.session.report_list->front().id == id;
    }));
    EXPECT_EQ(app.session.report_list->front().status, 1);
}

TEST_F(StaffServerThread, AKickVoteFromTheWindowAndTheBannerToItsResult)
{
    link(app.session, 6401, "Alpha", 0);
    Session& bravo = other(6402, "Bravo");
    Session& charlie = other(6403, "Charlie");
    Session& delta = other(6404, "Delta");
    into_a_channel();
    tln::proto::RoomSettings settings;
    settings.name = "Votes";
    settings.mode = 2; // Single Battle: everyone votes
    ASSERT_TRUE(app.session.create_room(settings));
    ASSERT_TRUE(until([&] { return app.session.room.has_value(); }));
    for (Session* s : {&bravo, &charlie, &delta}) {
        ASSERT_TRUE(s->join_room(app.session.room->room, "", 0));
        ASSERT_TRUE(until([&] { return s->room.has_value(); }));
    }
    ASSERT_TRUE(until([&] { return app.session.room->seats.size() == 4; }));

    // Alpha calls a vote on Delta in the window.
    app.ui->vote_call_open = true;
    for (int i = 0; i < 20; ++i)
        step();
    const std::vector<tln::ReportCandidate> who = tln::report_candidates(app);
    ASSERT_EQ(who.size(), 3u);
    const auto d = std::find_if(who.begin(), who.end(),
                                [](const tln::ReportCandidate& c) { return c.name == "Delta"; });
    ASSERT_NE(d, who.end());
    press(450, 229 + 26.0f * float(d - who.begin()) + 13);
    press(531, 549); // "Call the vote"
    EXPECT_FALSE(app.ui->vote_call_open);
    ASSERT_TRUE(until([&] { return bravo.vote && bravo.vote->running && app.session.vote; }));
    EXPECT_EQ(bravo.vote->caller_name, "Alpha");
    EXPECT_EQ(bravo.vote->target_name, "Delta");
    tln::VoteBannerText banner = tln::vote_banner_text(app, app.session.vote_time);
    EXPECT_EQ(banner.title, "VOTE: remove Delta from the room?");
    EXPECT_EQ(banner.count, "Called by Alpha.  Yes 1, No 0 (2 of 3 needed).  30 s");
    EXPECT_EQ(banner.prompt, "You have voted.");

    // Two noes: it fails, and the banner shows the result.
    bravo.cast_vote(0);
    charlie.cast_vote(0);
    ASSERT_TRUE(until([&] { return app.session.vote && !app.session.vote->running; }));
    EXPECT_EQ(tln::vote_banner_text(app, app.frame_time).title, "The vote to remove Delta failed.");

    // Bravo calls another; Alpha answers with F1 and F2 in one frame.
    bravo.call_vote(uint32_t(delta.own_id));
    ASSERT_TRUE(until([&] {
        return app.session.vote && app.session.vote->running && app.session.vote->may_vote;
    }));
    EXPECT_EQ(tln::vote_banner_text(app, app.frame_time).prompt, "");
    app.window.input.went_down[0x70] = app.window.input.went_down[0x71] = 1;
    step();
    EXPECT_EQ(app.session.vote->may_vote, 0);
    // Bravo's yes and one more make the majority: a no would have left it running.
    ASSERT_TRUE(until([&] { return app.session.vote && !app.session.vote->running; }));
    EXPECT_EQ(app.session.vote->yes, 2);
    EXPECT_EQ(app.session.vote->no, 0);
    EXPECT_EQ(tln::vote_banner_text(app, app.frame_time).title, "Delta was voted out of the room.");
    ASSERT_TRUE(until([&] { return !delta.room.has_value(); }));

    // The banner clears the result itself once five seconds have passed.
    const double shown = app.session.vote_time;
    ImGui::NewFrame();
    app.frame_time = shown + 5.01;
    tln::vote_banner(app);
    ImGui::Render();
    EXPECT_FALSE(app.session.vote.has_value());
}

// The Shop tab's coin price typed into its field and saved: a Game Master's
// save comes back from the server as its shop; a moderator's is refused.
struct StaffShopSave : StaffServerThread {
    void open_coins_page()
    {
        app.ui->staff_open = true;
        app.ui->staff_tab = tln::staff_tab_shop;
        app.ui->staff_shop_page = 1;
        for (int i = 0; i < 10; ++i)
            step();
        ASSERT_EQ(app.ui->staff_tab, tln::staff_tab_shop);
    }
    void type_coin_price(const char* text)
    {
        press(278, 223);
        menutest::retype_field([this] { step(); }, text);
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiKey_Enter, true);
        step();
        io.AddKeyEvent(ImGuiKey_Enter, false);
        step();
    }
};

TEST_F(StaffShopSave, AGameMastersSaveComesBackAsTheServersShop)
{
    link(app.session, 6601, "Sol", 2);
    into_a_channel();
    ASSERT_TRUE(until([&] { return app.session.profile.role >= 2 && app.session.server_shop; }));
    ASSERT_EQ(app.session.server_shop->coin_price, 3000u);
    open_coins_page();
    type_coin_price("4321");
    ASSERT_TRUE(app.ui->staff_shop_dirty);
    EXPECT_EQ(app.ui->staff_shop->coin_price, 4321u);
    press(831, 659); // "Save to the server"
    ASSERT_TRUE(until([&] { return app.session.server_shop->coin_price == 4321u; }));
    ASSERT_TRUE(until([&] { return !app.session.staff_results.empty(); }));
    EXPECT_EQ(app.session.staff_results.back().result, 1);
    EXPECT_EQ(app.session.staff_results.back().text, "The shop is saved, and in use now.");
    step();
    EXPECT_FALSE(app.ui->staff_shop_dirty);
    EXPECT_EQ(*app.ui->staff_shop, *app.session.server_shop);
    EXPECT_TRUE(drawn_in(tln::staff::grey, 108, 650, 606, 669)) << "As the server has it.";
}

TEST_F(StaffShopSave, ARefusedSaveLeavesTheServersShopAndSaysSo)
{
    link(app.session, 6701, "Mod", 1); // a global moderator: staff level 1 here
    into_a_channel();
    ASSERT_TRUE(until([&] { return app.session.profile.role == 1 && app.session.server_shop; }));
    // As if this client thought itself a Game Master: the server decides.
    app.session.profile.role = 2;
    open_coins_page();
    type_coin_price("4321");
    press(831, 659);
    EXPECT_FALSE(app.ui->staff_shop_dirty);
    ASSERT_TRUE(until([&] { return !app.session.staff_results.empty(); }));
    EXPECT_EQ(app.session.staff_results.back().result, 0);
    EXPECT_EQ(app.session.staff_results.back().text,
              "Only the Owner, Server Admins and Game Masters change the shop.");
    TlnGui::ClearNotifications();
    app.handle_session_events();
    ASSERT_GE(TlnGui::GetNotificationCount(), 1);
    EXPECT_STREQ(TlnGui::GetNotification(TlnGui::GetNotificationCount() - 1)->text,
                 "Only the Owner, Server Admins and Game Masters change the shop.");
    app.session.profile.role = 2;
    step();
    EXPECT_EQ(app.session.server_shop->coin_price, 3000u);
    EXPECT_EQ(app.ui->staff_shop->coin_price, 3000u) << "the edit is gone";
}

// A report made in a recorded match, and that match's recording kept by the
// server.
struct StaffServerThreadWithRecording : StaffServerThread {
    static constexpr uint32_t match = 4242;
    std::vector<uint8_t> recording;

    void prepare() override
    {
        namespace fs = std::filesystem;
        options.recordings_dir = scratch.path + "/recordings";
        fs::create_directories(options.recordings_dir);
        fs::create_directories(options.accounts_dir);
        // Larger than one part of a download.
        for (size_t i = 0; i < 100000; ++i)
            recording.push_back(uint8_t(i * 7 + i / 251));
        ASSERT_TRUE(eng::fs::write_file_atomic(options.recordings_dir + "/4242.replay",
                                               recording.data(), recording.size()));
        const std::string now = std::to_string(uint64_t(std::time(nullptr)));
        ASSERT_TRUE(eng::fs::write_text_atomic(
            options.recordings_dir + "/4242.info",
            "[recording]\nmatch = 4242\nstarted = " + now +
                "\nmap = missile\nmode = 2\nseconds = 60\nbytes = 100000\n"));
        ASSERT_TRUE(eng::fs::write_text_atomic(
            options.accounts_dir + "/reports.cfg",
            "[report]\nid = 1\nreporter = 6502\nreporter_name = Bravo\ntarget = 6503\n"
            "target_name = Charlie\nreason = 0\nstate = 0\ntime = " +
                now + "\nmatch = 4242\n"));
    }
};

TEST_F(StaffServerThreadWithRecording, WatchTheMatchDownloadsItsRecording)
{
    link(app.session, 6501, "Sol", 1);
    into_a_channel();
    ASSERT_TRUE(until([&] { return app.session.profile.role != 0; }));
    app.ui->staff_open = true;
    ASSERT_TRUE(until([&] { return app.session.report_list && !app.session.report_list->empty(); }))
        << app.session.report_list.has_value();
    ASSERT_EQ(app.session.report_list->front().recording, match);
    for (int i = 0; i < 20; ++i)
        step();
    press(300, 185 + 17);
    press(825, 429); // "Watch the match"
    EXPECT_EQ(app.ui->staff_tab, tln::staff_tab_recordings);
    EXPECT_EQ(app.ui->staff_selected_match, match);
    // With the panel shut nothing takes the download from the session.
    app.ui->staff_open = false;
    ASSERT_TRUE(until([&] { return app.session.replay_done || !app.session.replay_error.empty(); }))
        << app.session.replay_received << " of " << app.session.replay_total;
    EXPECT_EQ(app.session.replay_error, "");
    EXPECT_EQ(app.session.replay_match, match);
    EXPECT_EQ(app.session.replay_bytes, recording);
}

} // namespace
