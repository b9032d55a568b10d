#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "game/service/quas_client.h"
#include "game/service/tickets.h"
#include "tests/quas_standin/standin.h"

extern char** environ;

namespace tln {
namespace {

using tlntest::QuasStandin;
using tlntest::StandinFault;

// [SECTION] Without the network

TEST(QuasClient, WithoutAnAddressTheCallbackRunsAtOnce)
{
    // Once with set_base() never called and once with an empty address; both must behave the same.
    for (bool with_pool : {false, true}) {
        QuasClient client;
        if (with_pool) client.set_base("");
        bool ran = false;
        QuReply seen;
        client.get(
            "/v1/status",
            [&](const QuReply& r) {
                ran = true;
                seen = r;
            },
            quas_timeout);
        // No poll() has run yet: with no address there is nothing to wait for, so get() calls back
        // before it returns.
        ASSERT_TRUE(ran) << with_pool;
        EXPECT_EQ(seen.status, 0);
        EXPECT_EQ(seen.error, "Quillon's address is not set.");
        EXPECT_TRUE(seen.body.empty() && seen.sig.empty() && seen.code.empty());
        EXPECT_EQ(seen.json.kind, eng::json::Kind::null);
        // The reply's error keeps the exact cause, while the player is given a general sentence
        // for status 0.
        EXPECT_EQ(quas_error_text(seen),
                  "Quillon's services cannot be reached; try again shortly.");
        // A null callback is accepted too, and the request must not stay counted as busy, or an
        // owner waiting for the count to reach zero would wait in vain.
        client.post("/v1/poll", eng::json::Value(), nullptr, quas_timeout); // nothing at all
        EXPECT_EQ(client.busy_count(), 0u);
        client.poll();
        client.drain(0.1);
    }
}

TEST(QuasClient, RequestsCarryJsonTypeOnlyWithABodyAndTheTokenWhenSet)
{
    QuasClient client;
    // The address ends in two slashes and one of the paths below has no leading slash; all are
    // joined with exactly one slash.
    client.set_base("https://quas.example/api//");
    eng::net::HttpRequest get = client.build_request("GET", "/v1/me", "", quas_timeout);
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.url, "https://quas.example/api/v1/me");
    EXPECT_TRUE(get.body.empty());
    // No body and no token, so neither the type nor the authorization header is sent.
    EXPECT_TRUE(get.headers.empty());
    EXPECT_EQ(get.timeout, 15.0);

    client.token = "tok-123";
    eng::net::HttpRequest post =
        client.build_request("POST", "v1/session", "{}", quas_sign_in_timeout);
    EXPECT_EQ(post.url, "https://quas.example/api/v1/session");
    EXPECT_EQ(post.body, "{}");
    // Compared as an ordered list: the type first, then the token.
    EXPECT_EQ(post.headers, (eng::net::HttpHeaders{{"Content-Type", "application/json"},
                                                   {"Authorization", "Bearer tok-123"}}));
    EXPECT_EQ(post.timeout, 30.0);
    EXPECT_EQ(client.build_request("POST", "/v1/poll", "{}", quas_last_presence_timeout).timeout,
              3.0);
}

TEST(QuasClient, ReplyFromAnAnswer)
{
    struct Case {
        int status;
        const char* body;
        // The status the reply carries. It differs from the one sent when a body cannot be parsed,
        // which gives 502 even for a 404.
        int want_status;
        const char* error;
        const char* code;
        // What quas_error_text() shows; nullptr where that wording is not checked.
        const char* player_text;
    } cases[] = {
        {200, "", 200, "", "", nullptr},
        {204, "{\"a\":1}", 204, "", "", nullptr},
        {200, "<html>", 502, "Quillon answered something that could not be read.", "",
         "Quillon's services are down; try again shortly."},
        {404, "<html>", 502, "Quillon answered something that could not be read.", "", nullptr},
        {404, "{\"error\":\"No such player.\",\"code\":\"no_player\"}", 404, "No such player.",
         "no_player", "No such player."},
        {403, "", 403, "Quillon refused that (HTTP 403).", "", "Quillon refused that (HTTP 403)."},
        {403, "{\"error\":5,\"code\":7}", 403, "Quillon refused that (HTTP 403).", "", nullptr},
        {401, "{\"error\":\"\",\"code\":\"signed_out\"}", 401, "", "signed_out",
         "Quillon refused that."},
        {503, "{\"error\":\"Maintenance.\"}", 503, "Maintenance.", "",
         "Quillon's services are down; try again shortly."},
        {500, "", 500, "Quillon refused that (HTTP 500).", "",
         "Quillon's services are down; try again shortly."},
    };
    // An empty body is accepted as it is, but one that is not JSON turns the reply into a 502. A
    // missing error, or one that is no text, is replaced by a sentence with the number, whereas an
    // empty text is kept and the player gets the short refusal. For 500, 502 and 503 the player
    // sees that the services are down, even where the service sent its own words.
    for (const Case& c : cases) {
        eng::net::HttpResponse response;
        response.status = c.status;
        response.body = c.body;
        // The signature header comes twice and the first one counts, so sig must be 0.abc. The
        // unrelated header before it must not disturb the search.
        response.headers = {{"x-other", "1"}, {"x-quas-sig", "0.abc"}, {"x-quas-sig", "1.def"}};
        QuReply r = QuasClient::make_reply(response);
        EXPECT_EQ(r.status, c.want_status) << c.status << " " << c.body;
        EXPECT_EQ(r.error, c.error) << c.status << " " << c.body;
        EXPECT_EQ(r.code, c.code) << c.status << " " << c.body;
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.sig, "0.abc");
        // Whole-number division leaves the class of the status: 204 gives 2 and is ok, 502 gives 5
        // and is not.
        EXPECT_EQ(r.ok(), c.want_status / 100 == 2);
        if (c.player_text) {
            EXPECT_EQ(quas_error_text(r), c.player_text) << c.status;
        }
    }
    eng::net::HttpResponse failed;
    // An error means that no answer came at all, so the reply has status 0 and the body left in
    // the response is thrown away.
    failed.error = "could not connect";
    failed.body = "left over";
    QuReply r = QuasClient::make_reply(failed);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "could not connect");
    EXPECT_TRUE(r.body.empty() && r.sig.empty());
    EXPECT_EQ(r.json.kind, eng::json::Kind::null);
}

// [SECTION] Against the stand-in service

class QuasClientThread : public ::testing::Test {
protected:
    // Started once for the suite and shared by its tests. It is null when the start failed, which
    // SetUp turns into a failure with a readable reason.
    static inline std::unique_ptr<QuasStandin> standin;

    static void SetUpTestSuite()
    {
        standin = std::make_unique<QuasStandin>();
        if (!standin->start()) standin.reset();
    }
    static void TearDownTestSuite() { standin.reset(); }

    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps gtest from running the test body, so the bodies can use
        // standin without checking it.
        ASSERT_TRUE(standin) << "the stand-in service did not start";
        standin->clear_faults();
        standin->clear_requests();
        // Only key 0 is published, which makes a signature by key 3 one that the client cannot
        // know.
        standin->publish({0});
        standin->set_ticket_plan({});
        standin->set_list_signing({});
        // Keys taken by an earlier test would let signatures pass before this test has fetched
        // any.
        forget_ticket_keys();
        client.set_base(standin->base());
        client.token = "standin-token";
    }
    void TearDown() override { forget_ticket_keys(); }

    // Makes a request behave like a blocking call: it sends, then drains until the callback has
    // filled got. The callback writes to local variables, so the function has to wait for it
    // before returning. 200 rounds of 0.1 seconds are about 20 seconds, which leaves room for the
    // default time-out of 15 to end the request first.
    QuReply fetch(const char* method, const std::string& path, const std::string& body = "",
                  double timeout = quas_timeout)
    {
        QuReply got;
        bool ran = false;
        client.send(
            method, path, body,
            [&](const QuReply& r) {
                got = r;
                ran = true;
            },
            timeout);
        for (int i = 0; i < 200 && !ran; ++i)
            client.drain(0.1);
        EXPECT_TRUE(ran) << path;
        return got;
    }

    QuReply ticket_for(uint64_t server)
    {
        return fetch("POST", "/v1/ticket", "{\"server\":" + std::to_string(server) + "}");
    }

    // Has to run before a signature can check out: the keys come from the status answer and are
    // taken together with the client's address. A failed ASSERT in here ends this helper and not
    // the test that called it.
    void take_published_keys()
    {
        QuReply status = fetch("GET", "/v1/status");
        ASSERT_TRUE(status.ok());
        ASSERT_TRUE(ticket_keys_from_config(client.base(), status.json.find("keys")));
    }

    // gtest builds a new fixture object for each test, so no token or pending request carries
    // over, unlike the faults and keys that SetUp clears.
    QuasClient client;
};

TEST_F(QuasClientThread, GoodReplyKeepsBodyJsonAndHeaders)
{
    QuReply r = fetch("GET", "/v1/status");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "");
    // The fallback is false, so a missing member cannot pass for true.
    EXPECT_EQ(r.json.find("registration_open").as_bool(false), true);
    // The raw body must stay next to the parsed json because signatures are checked over those
    // bytes; parsing it again shows that both say the same.
    eng::json::Value again;
    ASSERT_TRUE(eng::json::parse(r.body, again));
    EXPECT_EQ(again, r.json);

    std::vector<tlntest::StandinRequest> seen = standin->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/v1/status");
    EXPECT_EQ(seen[0].header("authorization"), "Bearer standin-token");
    EXPECT_EQ(seen[0].header("content-type"), "");
    EXPECT_TRUE(seen[0].body.empty());
}

TEST_F(QuasClientThread, PostOfNullSendsAnEmptyObjectAndNoTokenWhenSignedOut)
{
    client.token.clear();
    bool ran = false;
    client.post(
        "/v1/poll", eng::json::Value(), [&](const QuReply&) { ran = true; }, quas_timeout);
    client.drain(5);
    ASSERT_TRUE(ran);
    std::vector<tlntest::StandinRequest> seen = standin->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // A null Value goes out as an empty object, so the body is not empty and the JSON type header
    // comes with it. With the token cleared there is no authorization header.
    EXPECT_EQ(seen[0].body, "{}");
    EXPECT_EQ(seen[0].header("content-type"), "application/json");
    EXPECT_EQ(seen[0].header("authorization"), "");
}

TEST_F(QuasClientThread, FailedAnswersThroughTheWholeRoad)
{
    // The same rules as in the table of answers above, this time with a real exchange over HTTP.
    // The unreadable page is still kept in body, so the cause can be looked at.
    StandinFault html;
    html.status = 200;
    html.body = "<html>busy</html>";
    standin->set_fault("/v1/me", html);
    QuReply r = fetch("GET", "/v1/me");
    EXPECT_EQ(r.status, 502);
    EXPECT_EQ(r.error, "Quillon answered something that could not be read.");
    EXPECT_EQ(r.body, "<html>busy</html>");

    r = fetch("GET", "/v1/nowhere");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.error, "no such endpoint");
    EXPECT_EQ(r.code, "not_found");

    client.token = "stale";
    r = ticket_for(9001);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.code, "signed_out");
}

TEST_F(QuasClientThread, NoAnswerIsStatusZero)
{
    QuasClient closed;
    // Nothing is expected to listen on port 1 of the local machine, so no answer can come.
    closed.set_base("http://127.0.0.1:1");
    QuReply got;
    // No reply has status -1, so a callback that never ran cannot be mistaken for the expected 0.
    got.status = -1;
    closed.get(
        "/v1/status", [&](const QuReply& r) { got = r; }, quas_timeout);
    closed.drain(10);
    EXPECT_EQ(got.status, 0);
    EXPECT_NE(got.error, "");
    EXPECT_TRUE(got.body.empty() && got.sig.empty());
    EXPECT_EQ(got.json.kind, eng::json::Kind::null);
    EXPECT_EQ(quas_error_text(got), "Quillon's services cannot be reached; try again shortly.");
}

TEST_F(QuasClientThread, SilentServiceRunsIntoTheRequestsOwnTimeOut)
{
    StandinFault silent;
    silent.silent = true;
    standin->set_fault("/v1/poll", silent);
    // One second is far below the 20 or so that fetch() waits, so it is the request's own limit
    // that ends it.
    QuReply r = fetch("POST", "/v1/poll", "{}", 1.0);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error, "");
    standin->clear_faults();
}

TEST_F(QuasClientThread, RepliesArriveOnlyWhenPolledOnThePollingThread)
{
    std::thread::id ran_on;
    int calls = 0;
    client.get(
        "/v1/status",
        [&](const QuReply&) {
            ran_on = std::this_thread::get_id();
            ++calls;
        },
        quas_timeout);
    for (int i = 0; i < 500 && standin->count("/v1/status") == 0; ++i)
        usleep(2000);
    usleep(50000);
    EXPECT_EQ(calls, 0);
    // A request stays busy until its callback has been delivered, even if the answer has arrived.
    EXPECT_GE(client.busy_count(), 1u);
    client.drain(5);
    EXPECT_EQ(calls, 1);
    // The callback runs on the thread that calls drain(), so it may touch that thread's data
    // without a lock.
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_EQ(client.busy_count(), 0u);
}

TEST_F(QuasClientThread, SetBaseAgainMovesOnlyLaterRequests)
{
    QuasStandin second;
    ASSERT_TRUE(second.start());
    StandinFault slow;
    // Keeps the first request under way while the address is changed.
    slow.delay = 0.3;
    standin->set_fault("/v1/me", slow);
    int done = 0;
    client.get(
        "/v1/me", [&](const QuReply&) { ++done; }, quas_timeout);
    client.set_base(second.base());
    client.get(
        "/v1/me", [&](const QuReply&) { ++done; }, quas_timeout);
    for (int i = 0; i < 100 && done < 2; ++i)
        client.drain(0.1);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(standin->count("/v1/me"), 1u);
    EXPECT_EQ(second.count("/v1/me"), 1u);
}

TEST_F(QuasClientThread, DestroyedClientRunsNoCallbackAfterwards)
{
    StandinFault slow;
    slow.delay = 0.3;
    standin->set_fault("/v1/me", slow);
    // Shared with the callbacks and atomic, so one that ran too late would still find a living
    // counter and show up in the check.
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        QuasClient doomed;
        doomed.set_base(standin->base());
        for (int i = 0; i < 5; ++i)
            doomed.get(
                "/v1/me", [ran](const QuReply&) { ++*ran; }, quas_timeout);
        // Waits until at least one request has arrived, so that the destructor runs with work
        // still under way; the 0.3 second delay holds the answers back.
        for (int i = 0; i < 500 && standin->count("/v1/me") == 0; ++i)
            usleep(2000);
    }
    // Nobody polled, and the destructor must not deliver the replies either: the objects a
    // callback refers to may already be gone by then.
    EXPECT_EQ(*ran, 0);
}

// [SECTION] Tickets and the server list from the stand-in

TEST_F(QuasClientThread, IssuedTicketsVerifyOrAreRefusedWithTheirReason)
{
    take_published_keys();
    QuReply r = ticket_for(9001);
    ASSERT_TRUE(r.ok()) << r.error;
    Ticket t;
    std::string reason;
    ASSERT_TRUE(check_ticket(r.json.find("ticket").as_string(), t, &reason)) << reason;
    EXPECT_EQ(t.aid, 1001u);
    EXPECT_EQ(t.cn, "Tester");
    EXPECT_EQ(t.sid, 9001u);
    EXPECT_EQ(t.nonce.size(), 32u);
    uint64_t now = uint64_t(std::time(nullptr));
    // The clock is read after the ticket was issued, so the expiry must not lie before it.
    EXPECT_GE(t.exp, now);

    // The signature check does not look at the clock or the server: the
    // game server compares those fields itself.
    tlntest::StandinTicketPlan expired;
    // Issued 3720 seconds ago and expired 3600 seconds ago: a ticket that was valid for two
    // minutes, an hour in the past.
    expired.exp_offset = -3600;
    expired.iat_offset = -3720;
    standin->set_ticket_plan(expired);
    ASSERT_TRUE(check_ticket(ticket_for(9001).json.find("ticket").as_string(), t));
    // Even with 60 seconds added the expiry lies in the past, and check_ticket() still accepted
    // it, so a caller has to compare exp and sid after a good signature.
    EXPECT_LT(t.exp + 60, now);
    tlntest::StandinTicketPlan elsewhere;
    elsewhere.sid = 4242;
    standin->set_ticket_plan(elsewhere);
    ASSERT_TRUE(check_ticket(ticket_for(9001).json.find("ticket").as_string(), t));
    EXPECT_EQ(t.sid, 4242u);

    struct Case {
        // The first number picks the key. 0 is published and 3 is not, and the reason must tell
        // these apart: each flag spoils a signature made with the known key, while key 3 is
        // reported as unknown.
        tlntest::StandinSigning signing;
        const char* reason;
    } cases[] = {
        {{0, false, true}, "a ticket whose signature does not check out"},
        {{3, false, false}, "a ticket signed with a key this build does not know"},
        {{0, true, false}, "a ticket whose signature does not check out"},
    };
    for (const Case& c : cases) {
        tlntest::StandinTicketPlan plan;
        plan.signing = c.signing;
        standin->set_ticket_plan(plan);
        std::string text = ticket_for(9001).json.find("ticket").as_string();
        // Emptied so that a reason left over from the case before cannot pass for this one.
        reason.clear();
        EXPECT_FALSE(check_ticket(text, t, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(QuasClientThread, ServerListSignatureChecksOutOnlyFromAKnownKey)
{
    QuReply unverified = fetch("GET", "/v1/servers");
    // The list is properly signed, but no keys have been taken yet, so the check must refuse it.
    EXPECT_FALSE(check_signature(unverified.body.data(), unverified.body.size(), unverified.sig));
    take_published_keys();

    eng::json::Value servers(eng::json::Kind::array);
    // push_back() gives back the new element, and indexing that null Value by a name makes it an
    // object.
    servers.push_back(eng::json::Value())["id"] = 9001;
    standin->set_servers(servers);
    QuReply r = fetch("GET", "/v1/servers");
    ASSERT_TRUE(r.ok());
    // The part before the dot names the key, here 0.
    ASSERT_TRUE(r.sig.starts_with("0."));
    EXPECT_TRUE(check_signature(r.body.data(), r.body.size(), r.sig));
    EXPECT_EQ(r.json.find("servers").at(0).find("id").as_uint(0), 9001u);

    for (tlntest::StandinSigning bad :
         {tlntest::StandinSigning{0, false, true}, tlntest::StandinSigning{3, false, false},
          tlntest::StandinSigning{0, true, false}}) {
        standin->set_list_signing(bad);
        r = fetch("GET", "/v1/servers");
        // The request still succeeds: the client does not check the signature itself. A caller who
        // relies on the list has to call check_signature() on the raw body.
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(check_signature(r.body.data(), r.body.size(), r.sig));
    }
}

TEST(QuasStandinProgram, ServesOnThePortItPrintsUntilTerminated)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's standard output becomes the write end of the pipe, from which the port is
    // read; the read end is of no use to it and is closed there.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = TLN_QUAS_STANDIN_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its copy of the write end. Otherwise the pipe would stay open
    // after an early exit of the program, and the loop below would wait its full ten seconds
    // instead of seeing the end.
    close(out[1]);
    ASSERT_EQ(spawned, 0) << program;
    std::string line;
    // The line is read byte by byte up to its line break, with at most ten seconds of waiting for
    // each byte, so a silent program cannot hang the test.
    pollfd p{out[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // atoi gives 0 for an empty line or a text, which the check for a port above 0 then reports
    // together with the line.
    int port = std::atoi(line.c_str());
    EXPECT_GT(port, 0) << line;

    QuasClient client;
    client.set_base("http://127.0.0.1:" + std::to_string(port));
    QuReply got;
    client.get("/v1/status", [&](const QuReply& r) { got = r; }, quas_timeout);
    client.drain(10);
    EXPECT_EQ(got.status, 200) << got.error;
    EXPECT_EQ(got.json.find("keys").find("0").as_string().size(), 64u);

    kill(pid, SIGTERM);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WIFEXITED is false for a process killed by a signal, so the program must catch SIGTERM and
    // leave by itself with code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// [SECTION] The remembered sign-in file

TEST(RememberedSignIn, FileIsPrivateFromCreationAndReplacedWhole)
{
    engtest::TempFolder dir("signin");
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/session.dat";
    mode_t old_mask = umask(0); // even a careless umask gets no wider rights
    // A stale temporary file with wide rights must not keep them.
    ASSERT_TRUE(eng::fs::write_text_atomic(path + ".tmp.keep", "x"));
    // Moves the stale file to the name the save uses for its own temporary file, the path with
    // .tmp added; the chmod then gives everybody the right to read and write it.
    rename((path + ".tmp.keep").c_str(), (path + ".tmp").c_str());
    chmod((path + ".tmp").c_str(), 0666);
    ASSERT_TRUE(save_private_file(path, "secret-token", 12));
    // The mask belongs to the whole process, so it is put back for the other tests.
    umask(old_mask);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 07777 masks off the file type and leaves the permission bits. 0600 lets only the owner read
    // and write, although the stale file had 0666 and the mask was 0.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(load_small_file(path), "secret-token");
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);

    ASSERT_TRUE(save_private_file(path, "t2", 2));
    // The new text is shorter than the old one, so equality also shows that no tail of the old
    // text remains.
    EXPECT_EQ(load_small_file(path), "t2");
    // Saving nothing deletes the file, and doing so a second time still counts as success.
    ASSERT_TRUE(save_private_file(path, nullptr, 0));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(save_private_file(path, nullptr, 0)); // already gone
}

TEST(RememberedSignIn, FailedWriteKeepsTheOldFile)
{
    engtest::TempFolder dir("signin");
    const std::string path = dir.path + "/session.dat";
    ASSERT_TRUE(save_private_file(path, "old", 3));
    // The temporary file's name is taken by a folder: the write cannot start.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    // New text goes to the temporary file first, so a failure at that point is reported and leaves
    // the real file as it was.
    EXPECT_FALSE(save_private_file(path, "new", 3));
    EXPECT_EQ(load_small_file(path), "old");
}

TEST(RememberedSignIn, SmallFileIsOneTo8192Bytes)
{
    engtest::TempFolder dir("signin");
    const std::string path = dir.path + "/f";
    struct Case {
        size_t size;
        // 8192 is the largest size that is read. A file of 8193 bytes gives an empty text and not
        // its first 8192 bytes, so a caller never works on a cut one.
        bool whole;
    } cases[] = {{1, true}, {8192, true}, {8193, false}, {0, false}, {100000, false}};
    for (const Case& c : cases) {
        std::string text(c.size, 'a');
        // A different last byte shows that the text was read to its end. The size is checked first
        // because back() on an empty string is undefined.
        if (c.size) text.back() = 'z';
        ASSERT_TRUE(eng::fs::write_text_atomic(path, text));
        EXPECT_EQ(load_small_file(path), c.whole ? text : std::string()) << c.size;
    }
    // A missing file and a folder also read as empty, so a caller cannot tell them from a file
    // that is empty or too large.
    EXPECT_EQ(load_small_file(dir.path + "/missing"), "");
    EXPECT_EQ(load_small_file(dir.path), "");
    remove_file(path);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    remove_file(path); // a missing file is ignored
}

} // namespace
} // namespace tln
