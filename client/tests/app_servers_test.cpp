// The server list and the roads onto a server: saved entries, the list with
// This PC first, signing in, joining, adding a server by address, this PC's
// own server started on the reply of the stand-in central service and
// joined over real UDP, switching servers and the self-test's shop roll.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/live_app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "server/server.h"

namespace {

using tln::ServerEntry;

// [SECTION] Entries and the list

TEST(ServerEntries, ASavedAddressSplitsAtItsLastColonAndItsPortIsChecked)
{
    // Far longer than a real host or port, to show that neither is cut short nor overflows on the
    // way through the parser.
    const std::string long_host(10240, 'h');
    const std::string long_port = "h:" + std::string(10240, '9');
    struct Case {
        std::string address;
        std::string host;
        uint16_t port;
    };
    // The text after the last colon is the port if all of it reads as a number, held to 1..65535;
    // otherwise the port is 27240. So "h:12x" gives 27240 and not 12, "h:-5" gives 1 and ":70000"
    // gives 65535. The text before that colon stays the host even when the port is no good, as
    // "a:b:c" shows with "a:b".
    const Case cases[] = {
        {"game.example.net", "game.example.net", 27240},
        {"game.example.net:27000", "game.example.net", 27000},
        {"h:", "h", 27240},
        {"h:x", "h", 27240},
        {"h:12x", "h", 27240},
        {":0", "", 1},
        {":70000", "", 65535},
        {"a:b:c", "a:b", 27240},
        {"a:b:99", "a:b", 99},
        {":010", "", 10},       // decimal, not octal
        {"h: 0x100 ", "h", 256}, // blanks and the hex form
        {"h:4294967297", "h", 65535}, // would wrap to 1 in 32 bits
        {"h:-5", "h", 1},
        {long_port, "h", 65535},
        {long_host, long_host, 27240},
        {"", "", 27240},
    };
    for (const Case& c : cases) {
        // The name is made of printf directives, so using it as a format anywhere on the way would
        // change it or crash.
        const ServerEntry entry = ServerEntry::from_saved({"%n%s", c.address});
        EXPECT_EQ(entry.address, c.host) << c.address.substr(0, 40);
        EXPECT_EQ(entry.port, c.port) << c.address.substr(0, 40);
        EXPECT_EQ(entry.name, "%n%s");
        EXPECT_TRUE(entry.saved);
        EXPECT_FALSE(entry.this_pc);
        EXPECT_FALSE(entry.online);
        // -1 stands for no answer yet; tests further down wait for ping_ms to reach 0 or more.
        EXPECT_EQ(entry.ping_ms, -1);
        EXPECT_EQ(entry.id, 0u);
    }
    // The text is built from the parsed host and port and not kept from the input: "010" comes
    // back as 10, and a port that could not be read comes back as 27240.
    EXPECT_EQ(ServerEntry::from_saved({"x", ":010"}).address_text(), ":10");
    EXPECT_EQ(ServerEntry::from_saved({"x", "a:b:c"}).address_text(), "a:b:27240");
    EXPECT_EQ(ServerEntry::from_saved({"x", "10.0.0.2:27001"}).address_text(), "10.0.0.2:27001");
}

TEST(ServerEntries, ThisPcComesFirstAndIsOnlineExactlyWhileItsServerExists)
{
    tln::App app;
    std::vector<ServerEntry> list = app.server_list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "This PC (play and host here)");
    EXPECT_EQ(list[0].address_text(), "127.0.0.1:27240");
    EXPECT_TRUE(list[0].this_pc);
    EXPECT_FALSE(list[0].online);
    EXPECT_EQ(list[0].id, 0u);
    EXPECT_EQ(list[0].ping_ms, -1);

    app.session.servers.push_back(ServerEntry::from_saved({"One", "one:1"}));
    app.session.servers.push_back(ServerEntry::from_saved({"Two", "two:2"}));
    // The server is made but never run, which is enough: the entry is online as long as the
    // pointer is set.
    app.local_server = std::make_unique<tlns::Server>();
    app.local_server_id = 77;
    list = app.server_list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].this_pc);
    EXPECT_TRUE(list[0].online);
    EXPECT_EQ(list[0].id, 77u);
    // Saved entries follow This PC in the order in which they were added.
    EXPECT_EQ(list[1].name, "One");
    EXPECT_EQ(list[2].name, "Two");
    app.local_server.reset();
    // The list is built anew by each call, so dropping the server shows at once.
    EXPECT_FALSE(app.server_list()[0].online);
}

// [SECTION] Signing in, joining and adding a server

using ServerRoads = apptest::LiveApp;

TEST_F(ServerRoads, ASecondSignInCancelsTheFirstToastAndTheSessionSignsIn)
{
    app->ui->typed_user = "viper";
    app->ui->typed_password = "secret";
    app->ui->signin_status = "Wrong password.";
    app->sign_in(false);
    // Checked before any frame runs: the call itself sets the busy flag, clears the old error and
    // raises the toast.
    EXPECT_TRUE(app->ui->signin_busy);
    EXPECT_EQ(app->ui->signin_status, "");
    const uint32_t first = app->ui->signin_toast;
    EXPECT_NE(first, 0u);
    EXPECT_EQ(notifications(), std::vector<std::string>{"Signing in..."});
    // No frame has run since the first call, so that sign-in is still under way. Its toast turns
    // into "Cancelled." and a new one with another id takes over.
    app->sign_in(false);
    EXPECT_NE(app->ui->signin_toast, first);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Cancelled.", "Signing in..."}));
    ASSERT_TRUE(frames_until([this] { return app->session.signed_in; }));
    EXPECT_EQ(app->session.username, "viper");

    app->ui->typed_user = "newcomer";
    // With true the same typed fields create an account, which goes to a path of its own on the
    // service.
    app->sign_in(true);
    EXPECT_TRUE(showing("Creating your account..."));
    ASSERT_TRUE(frames_until([this] { return standin.count("/v1/account/create") == 1; }));
}

TEST_F(ServerRoads, JoiningWhileSignedOutOpensTheSignInWindowAndNothingElse)
{
    // The address is from a range reserved for documentation, so a join that went out by mistake
    // would reach no real server.
    const ServerEntry entry = ServerEntry::from_saved({"Far", "192.0.2.1:27001"});
    app->join_server(entry, "");
    EXPECT_TRUE(app->ui->signin_open);
    EXPECT_FALSE(app->ui->joining);
    // 0 means that no join toast is up.
    EXPECT_EQ(app->ui->join_toast, 0u);
    EXPECT_EQ(app->session.state, tln::Session::none);
    EXPECT_TRUE(app->pending_server.name.empty());
    EXPECT_TRUE(notifications().empty());
    // No identity is asked for either: the check for being signed in comes before all other work.
    EXPECT_EQ(standin.count("/v1/thispc"), 0u);
}

TEST_F(ServerRoads, JoiningAnEntryConnectsToItsAddressAndNamesItAsItStands)
{
    ASSERT_TRUE(sign_in());
    ServerEntry entry = ServerEntry::from_saved({"%n%s", "127.0.0.1:9"});
    // The id doesn't come from the saved text. It is set by hand to follow it into the session's
    // listed_server_id.
    entry.id = 4242;
    app->ui->signin_status = "old";
    app->join_server(entry, "pw");
    EXPECT_TRUE(app->ui->joining);
    EXPECT_EQ(app->ui->join_started, app->frame_time);
    EXPECT_EQ(app->ui->signin_status, "");
    EXPECT_EQ(app->pending_server.name, "%n%s");
    // The name has to appear letter for letter, so it may reach the toast only as an argument and
    // never as the format.
    EXPECT_TRUE(showing("Joining %n%s..."));
    // Read before any frame runs, so it doesn't matter whether something answers on that port.
    EXPECT_EQ(app->session.state, tln::Session::connecting);
    EXPECT_EQ(app->session.server_address, "127.0.0.1:9");
    EXPECT_EQ(app->session.listed_server_id, 4242u);
    EXPECT_EQ(app->session.server_password, "pw");

    // A second join replaces the first one's toast.
    const uint32_t first = app->ui->join_toast;
    entry.name = "Next";
    app->join_server(entry, "");
    // Ids are compared as well as texts: the first toast must end as "Cancelled." and not just be
    // renamed for the second join.
    EXPECT_NE(app->ui->join_toast, first);
    EXPECT_TRUE(showing("Cancelled."));
    EXPECT_TRUE(showing("Joining Next..."));
    EXPECT_FALSE(showing("Joining %n%s..."));

    // A saved address no resolver takes fails the join and nothing else.
    app->join_server(ServerEntry::from_saved({"Long", std::string(10240, 'h') + ":27001"}), "");
    // The failure is there as soon as join_server() returns, with no frame run in between.
    EXPECT_EQ(app->session.state, tln::Session::failed);
    EXPECT_FALSE(app->session.failure_text.empty());
}

TEST_F(ServerRoads, AServerAddedByAddressIsAskedAndItsAnswerFillsTheEntry)
{
    tlns::ServerOptions other;
    // This server has to run without the central service: it needs no identity, has no base
    // address and isn't listed.
    other.identity_required = false;
    other.base_url.clear();
    other.name = "Across the hall";
    other.listed = false;
    // Port 0 lets the system pick a free one, so the address can be put together only after run(),
    // from the socket's real port.
    other.port = 0;
    // Its files have a folder of their own, apart from those of the app under test.
    other.accounts_dir = scratch.path + "/other/accounts";
    other.staff_file = scratch.path + "/other/staff.cfg";
    other.channels_file = scratch.path + "/other/channels.cfg";
    other.recordings_dir.clear();
    tlns::Server server;
    std::string error;
    ASSERT_TRUE(server.run(other, &error)) << error;
    const std::string address = "127.0.0.1:" + std::to_string(server.host.socket.local_port);

    app->frame(); // the page adds it inside a frame, at that frame's time
    const size_t before = app->session.servers.size();
    app->add_direct_server({"Typed in", address});
    // The entry is in the list at once, before the server has answered; the answer fills it in
    // during later frames.
    ASSERT_EQ(app->session.servers.size(), before + 1);
    EXPECT_TRUE(app->session.servers.back().saved);
    ASSERT_TRUE(frames_until([this] { return app->session.servers.back().ping_ms >= 0; }));
    // Taken only after the frames have run, since a reference into the list would not survive the
    // list growing.
    const ServerEntry& entry = app->session.servers.back();
    EXPECT_TRUE(entry.online);
    EXPECT_EQ(entry.players, 0u);
    EXPECT_EQ(entry.slots, other.slots);
    EXPECT_EQ(entry.name, "Typed in"); // the player's own name stands
    EXPECT_EQ(entry.answered_name, "Across the hall");
    EXPECT_EQ(entry.address_text(), address);
    server.stop();
}

// [SECTION] This PC's server

struct ThisPc : apptest::LiveApp {
    // Relies on This PC being first in the list. It returns a copy, so a test has to call it again
    // to see a change.
    ServerEntry this_pc() { return app->server_list().at(0); }
    bool joined()
    {
        // Allows 20 seconds, because the wait can cover the service's reply and the server's start
        // as well as the join itself.
        return frames_until([this] { return app->session.state == tln::Session::joined; }, 20.0);
    }
    std::string program() const { return scratch.path + "/program"; }
    // The players this PC's server counts, as its status answer gives them
    // (its own state is its thread's); -1 when it does not answer.
    int players_here()
    {
        // Needs a running local_server, whose real port it reads.
        ServerEntry probe = ServerEntry::from_saved(
            {"probe", "127.0.0.1:" + std::to_string(app->local_server->host.socket.local_port)});
        // The answer is looked for in the session's list, so the probe has to be in it. At the
        // back it is easy to watch and to take out again.
        app->session.servers.push_back(probe);
        app->session.query_server(probe, app->frame_time);
        // Runs whole frames, so the app's other work goes on while this waits.
        const bool answered =
            frames_until([this] { return app->session.servers.back().ping_ms >= 0; }, 5.0);
        const int players = answered ? int(app->session.servers.back().players) : -1;
        // Taken out whether or not an answer came, so that the next call starts with a fresh probe
        // at -1 and the list stays as the test left it.
        app->session.servers.pop_back();
        return players;
    }
};

TEST_F(ThisPc, JoiningStartsTheServerOnTheServicesIdentityAndJoinsIt)
{
    ASSERT_TRUE(sign_in());
    app->join_server(this_pc(), "");
    // The server can't start yet: it needs the id that the service's reply brings.
    EXPECT_TRUE(app->local_start_pending);
    EXPECT_TRUE(showing("Joining This PC (play and host here)..."));
    // Told before the join ends: the channel list it leads to clears the
    // notifications.
    ASSERT_TRUE(frames_until([this] { return app->local_server != nullptr; }, 20.0));
    EXPECT_TRUE(showing("Your own server is running on this PC."));
    ASSERT_TRUE(joined()) << app->session.failure_text;

    const std::vector<tlntest::StandinRequest> posted = standin.requests_to("/v1/thispc");
    ASSERT_EQ(posted.size(), 1u);
    const eng::json::Value body = posted[0].json();
    ASSERT_EQ(body.kind, eng::json::Kind::object);
    // The public key is the only thing sent to the service.
    EXPECT_EQ(body.members.size(), 1u);
    const std::string key = body.find("pubkey").as_string();
    // 32 bytes as lower-case hex digits, two for each byte.
    ASSERT_EQ(key.size(), 64u);
    // The cast is needed because isdigit() is undefined for a negative char.
    for (char c : key)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << key;

    ASSERT_NE(app->local_server, nullptr);
    EXPECT_FALSE(app->local_start_pending);
    EXPECT_NE(app->local_server_id, 0u);
    const tlns::ServerOptions& used = app->local_server->options;
    // The server runs under the id from the reply and with the very key whose public half was
    // posted, so the two belong together.
    EXPECT_EQ(used.server_id, app->local_server_id);
    EXPECT_EQ(used.key.public_key_hex(), key);
    EXPECT_EQ(used.base_url, standin.base());
    EXPECT_EQ(used.name, "This PC");
    EXPECT_EQ(used.motd, "You are playing on your own PC. Friends on your network can join you "
                         "here. Nothing played here counts toward your rank, record or SP.");
    // Kept off the public list but not bound to loopback alone, so other PCs on the network can
    // still reach it, as the message above tells the player.
    EXPECT_FALSE(used.listed);
    EXPECT_TRUE(used.this_pc);
    EXPECT_FALSE(used.loopback_only);
    // In a test run the files stay beside the program. PlayersThisPc below covers the other case.
    EXPECT_EQ(used.accounts_dir, program() + "/thispc/accounts");
    EXPECT_EQ(used.staff_file, program() + "/thispc/staff.cfg");
    EXPECT_EQ(used.channels_file, program() + "/thispc/channels.cfg");
    EXPECT_EQ(used.shop_file, program() + "/thispc/shop.cfg");
    EXPECT_EQ(used.recordings_dir, program() + "/recordings");
    EXPECT_TRUE(used.packs_dir.empty());
    EXPECT_EQ(used.data_dir, app->data.root());
    EXPECT_EQ(app->screen, tln::Screen::channels);
    // The port is read from the running server, since it isn't 27240 when another program holds
    // that one.
    EXPECT_EQ(app->session.server_address,
              "127.0.0.1:" + std::to_string(app->local_server->host.socket.local_port));
    EXPECT_EQ(app->session.listed_server_id, app->local_server_id);

    const ServerEntry listed = this_pc();
    EXPECT_TRUE(listed.online);
    EXPECT_EQ(listed.id, app->local_server_id);

    // Joining again only reconnects to the server that runs.
    tlns::Server* running = app->local_server.get();
    app->join_server(this_pc(), "");
    // Already connecting when the call returns: with a server running there is no reply to wait
    // for.
    EXPECT_EQ(app->session.state, tln::Session::connecting);
    ASSERT_TRUE(joined()) << app->session.failure_text;
    // The same object and still one request: the second join made neither a new server nor a new
    // identity.
    EXPECT_EQ(app->local_server.get(), running);
    EXPECT_EQ(standin.count("/v1/thispc"), 1u);
}

// A player's run, outside test mode: the files go to the user's data
// folder, and those an older build left beside the program move there.
struct PlayersThisPc : ThisPc {
    // Set in the constructor, which gtest runs before SetUp().
    PlayersThisPc() { test_run = false; }
};

TEST_F(PlayersThisPc, KeepsItsFilesInTheDataFolderAndMovesTheOldOnesThereOnce)
{
    const std::string old_note = program() + "/thispc/notes.txt";
    const std::string old_match = program() + "/recordings/notes.txt";
    // Puts one file into each of the two old folders, so that there is something to move from
    // both.
    for (const std::string& path : {old_note, old_match}) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("kept", f);
        std::fclose(f);
    }
    ASSERT_TRUE(sign_in());
    app->join_server(this_pc(), "");
    ASSERT_TRUE(frames_until([this] { return app->local_server != nullptr; }, 20.0));
    ASSERT_TRUE(joined()) << app->session.failure_text;
    // The data folder of this test lies in its scratch folder, so the player's real files are not
    // touched.
    const std::string home = scratch.path + "/data-home/tessaline";
    const tlns::ServerOptions& used = app->local_server->options;
    EXPECT_EQ(used.accounts_dir, home + "/thispc/accounts");
    EXPECT_EQ(used.staff_file, home + "/thispc/staff.cfg");
    EXPECT_EQ(used.channels_file, home + "/thispc/channels.cfg");
    EXPECT_EQ(used.shop_file, home + "/thispc/shop.cfg");
    EXPECT_EQ(used.recordings_dir, home + "/recordings");
    EXPECT_TRUE(std::filesystem::exists(home + "/thispc/notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(home + "/recordings/notes.txt"));
    // The old folders have to be gone as well: the files are moved, not copied.
    EXPECT_FALSE(std::filesystem::exists(program() + "/thispc"));
    EXPECT_FALSE(std::filesystem::exists(program() + "/recordings"));
}

TEST_F(ThisPc, WithItsPortTakenTheServerAndTheJoinUseAnother)
{
    // Held by the test itself, as another program would hold it. Another
    // process can hold it for a while (this PC's server of a test running
    // beside this one) and let it go at any moment, which would free it for
    // the server started here: the test waits until the port is its own.
    const int held = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(27240);
    // Bound on every address of the PC, so that it collides with a server on loopback as well as
    // with one on all addresses.
    bound.sin_addr.s_addr = htonl(INADDR_ANY);
    const double give_up = eng::now() + 120.0;
    bool holding = false;
    // A failed bind() leaves the socket unbound, so the same one can be tried again every 0.05
    // seconds until the time is up.
    while (!(holding = bind(held, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0) &&
           eng::now() < give_up)
        eng::sleep_for(0.05);
    // Closed before the check below, because a failed ASSERT leaves the function at once.
    if (!holding) close(held);
    ASSERT_TRUE(holding) << "UDP port 27240 stayed taken by another process for two minutes";

    ASSERT_TRUE(sign_in());
    app->join_server(this_pc(), "");
    // The result is kept so that the port is released first; asserting here would leave it held
    // for the tests that follow.
    const bool ok = joined();
    close(held);
    ASSERT_TRUE(ok) << app->session.failure_text;
    ASSERT_NE(app->local_server, nullptr);
    const uint16_t port = app->local_server->host.socket.local_port;
    // The app has to learn the real port from the server, or the join would go to the socket held
    // here.
    EXPECT_NE(port, 27240);
    EXPECT_EQ(app->session.server_address, "127.0.0.1:" + std::to_string(port));
}

TEST_F(ThisPc, ARefusedOrUnreadableReplyStartsNothingAndTheNextGoodOneWorks)
{
    const std::string no_identity =
        "Could not start a server on this PC: This server has no identity: run it once with "
        "--register <code> (the code is on Quillon's web control panel) to make its key and get "
        "its id.";
    struct Case {
        int status;
        std::string body;
        const char* type;
        std::string shown;
    };
    // Two kinds of failure. A 503 and a body that isn't JSON both count as the service being down,
    // even when the status is 200. JSON without a usable number in server_id is a readable reply,
    // so the start goes on and ends at the server's own complaint that it has no identity.
    const Case cases[] = {
        {503, "{\"error\": \"down for a moment\"}", "application/json",
         "Quillon's services are down; try again shortly."},
        {200, "<html>not json</html>", "text/html",
         "Quillon's services are down; try again shortly."},
        {200, "{\"server_id\":\"x\"}", "application/json", no_identity},
        {200, "{}", "application/json", no_identity},
    };
    ASSERT_TRUE(sign_in());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        tlntest::StandinFault fault;
        fault.status = c.status;
        fault.body = c.body;
        fault.content_type = c.type;
        // Spent on one request, so each round sets its own fault and the last join of the test
        // gets a good reply.
        fault.times = 1;
        standin.set_fault("/v1/thispc", fault);
        // Requests that meet a fault are counted too, so each round compares with the count before
        // it.
        const size_t asked = standin.count("/v1/thispc");
        app->join_server(this_pc(), "");
        // The flag falls once the reply has been dealt with, so the checks below see the final
        // state.
        ASSERT_TRUE(frames_until([this] { return !app->local_start_pending; }));
        EXPECT_EQ(standin.count("/v1/thispc"), asked + 1);
        EXPECT_EQ(app->local_server, nullptr);
        EXPECT_FALSE(app->ui->joining);
        EXPECT_EQ(app->ui->join_toast, 0u);
        EXPECT_TRUE(showing(c.shown));
        // The join toast must not stay up: the failure takes its place.
        EXPECT_FALSE(showing("Joining This PC (play and host here)..."));
        EXPECT_FALSE(this_pc().online);
        // A failed start never gets as far as connecting, so the session is untouched and not
        // marked as failed.
        EXPECT_EQ(app->session.state, tln::Session::none);
    }
    // Without a join toast the failure is an error toast of its own.
    TlnGui::ClearNotifications();
    tlntest::StandinFault fault;
    fault.status = 503;
    fault.body = "{}";
    fault.times = 1;
    standin.set_fault("/v1/thispc", fault);
    // Called directly and not through join_server(), so there is no join toast to carry the
    // message.
    app->start_local();
    ASSERT_TRUE(frames_until([this] { return !app->local_start_pending; }));
    EXPECT_EQ(notifications(),
              std::vector<std::string>{"Quillon's services are down; try again shortly."});

    // The earlier failures must leave nothing behind that would block a new start.
    app->join_server(this_pc(), "");
    ASSERT_TRUE(joined()) << app->session.failure_text;
    EXPECT_NE(app->local_server, nullptr);
}

TEST_F(ThisPc, AStartWaitingForItsReplyIsNotAskedTwice)
{
    tlntest::StandinFault silent;
    // The request arrives and is counted but gets no reply, which keeps the start pending for as
    // long as the test needs.
    silent.silent = true;
    standin.set_fault("/v1/thispc", silent);
    ASSERT_TRUE(sign_in());
    app->join_server(this_pc(), "");
    // The first request has to have arrived before the others are tried, or the count of 1 below
    // would prove nothing.
    ASSERT_TRUE(frames_until([this] { return standin.count("/v1/thispc") == 1; }));
    // Both ways to a start are tried while one is pending.
    app->start_local();
    app->join_server(this_pc(), "");
    // Frames run so that a second request, if one had been made, would have the time to show in
    // the count.
    for (int i = 0; i < 20; ++i)
        app->frame();
    EXPECT_TRUE(app->local_start_pending);
    EXPECT_EQ(standin.count("/v1/thispc"), 1u);
    EXPECT_EQ(app->local_server, nullptr);
    // The service going away answers the request as unreachable.
    standin.stop();
    // Losing the service has to end the wait, or the pending flag would block each later start.
    ASSERT_TRUE(frames_until([this] { return !app->local_start_pending; }, 20.0));
    EXPECT_EQ(app->local_server, nullptr);
    // The join that waited for this start ends with it.
    EXPECT_FALSE(app->ui->joining);
}

TEST_F(ThisPc, AnApplicationClosedBeforeTheReplyStartsNoServer)
{
    std::mutex mutex;
    std::vector<std::string> started;
    // The lambda holds the two locals by reference, so the sink has to be taken away before they
    // go out of scope.
    eng::set_log_sink([&](int, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        // rfind() with position 0 matches only at the start, so this picks the lines beginning
        // with Server and a quote, and no others that mention a server.
        if (text.rfind("Server \"", 0) == 0) started.push_back(text);
    });
    tlntest::StandinFault slow;
    // Leaves time to close the app after the request has arrived and before its reply.
    slow.delay = 0.3;
    standin.set_fault("/v1/thispc", slow);
    ASSERT_TRUE(sign_in());
    app->join_server(this_pc(), "");
    // Makes sure that a request is really in flight; closing earlier would test nothing.
    ASSERT_TRUE(frames_until([this] { return standin.count("/v1/thispc") == 1; }));
    // The signed-in session's destructor waits for what is in flight and
    // delivers it.
    app.reset();
    eng::set_log_sink(nullptr);
    std::lock_guard<std::mutex> lock(mutex);
    // Compared with an empty list and not just by size, so a failure prints the line that was
    // logged.
    EXPECT_EQ(started, std::vector<std::string>{});
}

TEST_F(ThisPc, SwitchingLeavesTheMatchAndTheServerAndJoinsTheOtherEntry)
{
    ASSERT_TRUE(sign_in());
    app->join_server(this_pc(), "");
    ASSERT_TRUE(joined()) << app->session.failure_text;
    // The starting point: without one player counted here, the 0 at the end would not show that
    // anyone left.
    ASSERT_EQ(players_here(), 1);
    // A world made by hand stands in for a running match, so that the switch has one to take down.
    app->world = std::make_unique<tln::GameWorld>(*app);
    app->go(tln::Screen::lobby);

    ServerEntry other = ServerEntry::from_saved({"Elsewhere", "127.0.0.1:9"});
    other.id = 99;
    app->switch_server(other);
    // The world goes within the call itself, before any frame runs.
    EXPECT_EQ(app->world, nullptr);
    EXPECT_EQ(app->screen, tln::Screen::servers);
    EXPECT_EQ(app->pending_server.name, "Elsewhere");
    EXPECT_EQ(app->session.server_address, "127.0.0.1:9");
    // The session already belongs to the new entry, while the old server still has to hear of the
    // leave.
    EXPECT_EQ(app->session.listed_server_id, 99u);
    EXPECT_TRUE(showing("Joining Elsewhere..."));
    // The server saw the player leave.
    int players = -1;
    // The leave reaches the server in its own time, so it is asked up to 50 times. An answer that
    // doesn't come gives -1 and is simply asked for again.
    for (int i = 0; i < 50 && players != 0; ++i)
        players = players_here();
    EXPECT_EQ(players, 0);
}

TEST_F(ThisPc, TheShopRollGoesToALocalServiceAndTheRunningServer)
{
    app->set_dev_shop_roll(5); // no server yet: only the service hears it
    ASSERT_TRUE(frames_until([this] { return standin.count("/v1/dev/settings") == 1; }));
    EXPECT_EQ(standin.requests_to("/v1/dev/settings")[0].json().find("dev_shop_roll").as_int(0), 5);

    ASSERT_TRUE(sign_in());
    app->join_server(this_pc(), "");
    ASSERT_TRUE(frames_until([this] { return app->local_server != nullptr; }, 20.0));
    app->set_dev_shop_roll(-3);
    // The roll is handed over within the call, so no frame is needed. It is atomic because the
    // server reads it on its own thread.
    EXPECT_EQ(app->local_server->forced_roll.load(), -3);
    ASSERT_TRUE(frames_until([this] { return standin.count("/v1/dev/settings") == 2; }));
    // Index 1 is the second request, and the negative value has to arrive unchanged.
    EXPECT_EQ(standin.requests_to("/v1/dev/settings")[1].json().find("dev_shop_roll").as_int(0),
              -3);

    // A service elsewhere is never told; the server still is.
    app->session.quas.set_base("https://quas.example.net/");
    app->set_dev_shop_roll(12);
    EXPECT_EQ(app->local_server->forced_roll.load(), 12);
    // A few frames give a request sent by mistake the chance to show.
    for (int i = 0; i < 10; ++i)
        app->frame();
    // Still the two from before the base address changed.
    EXPECT_EQ(standin.count("/v1/dev/settings"), 2u);
}

} // namespace
