/*
 * Exercises QuasLink in two groups. The first uses no network: refusal without an identity, the
 * signature a request carries, and how an HTTP answer becomes a QuasReply. The second runs against
 * one QuasStandin shared by the suite, with a fresh key, folder and log capture per test, and
 * follows a match report from its file in the pending folder, through the post, to the file's
 * removal or survival. Replies from the network are delivered inside poll, so these tests drive
 * the link with poll_until, while the retry clock is just a number handed to retry_reports.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/crypto.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/service/quas_link.h"
#include "game/service/tickets.h"
#include "tests/quas_standin/standin.h"

namespace tlns {
namespace {

using tlntest::QuasStandin;
using tlntest::StandinFault;

// F_OK asks for existence alone, so a folder or an unreadable file counts as well.
bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Polls until the condition holds, for at most ten seconds.
bool poll_until(QuasLink& link, const std::function<bool()>& done)
{
    // 2000 sleeps of 5000 microseconds make up the ten seconds.
    for (int i = 0; i < 2000; ++i) {
        // Polling comes before the check, so the condition sees the effects of callbacks delivered
        // in this very round.
        link.poll();
        if (done()) return true;
        usleep(5000);
    }
    return false;
}

// [SECTION] Without the network

TEST(QuasLink, WithoutAnIdentityEveryRequestIsRefusedAtOnce)
{
    tln::KeyPair key = tln::KeyPair::generate();
    struct Case {
        bool start;
        // Each row lacks one thing: a call to start, a nonzero server id, or a key marked as
        // present.
        uint64_t id;
        bool key_present;
    } cases[] = {{false, 7, true}, {true, 0, true}, {true, 7, false}};
    for (const Case& c : cases) {
        QuasLink link;
        tln::KeyPair k = key;
        // The key bytes stay valid; only the flag changes, so the refusal in the third row hangs
        // on the flag alone.
        k.present = c.key_present;
        if (c.start) link.start("http://127.0.0.1:1", "", c.id, k);
        int calls = 0;
        QuasReply seen;
        // A value the link is not expected to report, so the 0 checked below must have been
        // written by the callback.
        seen.status = -1;
        auto keep = [&](const QuasReply& r) {
            seen = r;
            ++calls;
        };
        // No poll stands between this call and the check, so the refusal has to reach the callback
        // from inside post itself.
        link.post("/v1/server/heartbeat", eng::json::Value(), keep, quas_link_timeout);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.status, 0);
        EXPECT_EQ(seen.error, "this server is not registered with Quillon");
        EXPECT_EQ(seen.json.kind, eng::json::Kind::null);
        link.get("/v1/server/profile", keep, quas_link_timeout);
        EXPECT_EQ(calls, 2);
        QuasReply now = link.post_now("/v1/server/heartbeat", eng::json::Value(), 1.0);
        EXPECT_EQ(now.status, 0);
        EXPECT_EQ(now.error, "this server is not registered with Quillon");
        // The time is far beyond any retry interval, yet neither a retry nor a poll may deliver a
        // refusal a second time.
        link.retry_reports(1e9);
        link.poll();
        EXPECT_EQ(calls, 2);
    }
}

// The base URL has a path and a trailing slash. Joining must not double the slash, and the
// signature must cover /api/v1/server/report, not just the /v1/server/report that was passed in.
TEST(QuasLink, RequestIsSignedOverThePathOfItsWholeUrl)
{
    tln::KeyPair key = tln::KeyPair::generate();
    QuasLink link;
    link.start("https://quas.example/api/", "", 31, key);
    // The clock counts whole seconds and may tick during the call, so the timestamp is checked
    // against a range rather than one value.
    uint64_t before = uint64_t(std::time(nullptr));
    eng::net::HttpRequest r = link.make_request("POST", "/v1/server/report", "{\"a\":1}", 15.0);
    uint64_t after = uint64_t(std::time(nullptr));
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "https://quas.example/api/v1/server/report");
    EXPECT_EQ(r.body, "{\"a\":1}");
    EXPECT_EQ(r.timeout, 15.0);
    // The headers are read by position from here on, so any other count has to end the test now.
    ASSERT_EQ(r.headers.size(), 4u); // no Content-Type of its own
    EXPECT_EQ(r.headers[0], (std::pair<std::string, std::string>{"X-QUAS-Server", "31"}));
    EXPECT_EQ(r.headers[1].first, "X-QUAS-Time");
    uint64_t t = std::stoull(r.headers[1].second);
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
    // The signed text is rebuilt from the header values as sent; a link that signed one time and
    // sent another would fail the verification.
    std::string text =
        tln::canonical_request("POST", "/api/v1/server/report", t, r.headers[2].second, r.body);
    std::vector<uint8_t> sig;
    ASSERT_TRUE(
        eng::crypto::base64_decode(r.headers[3].second.data(), r.headers[3].second.size(), sig));
    // ed25519_verify receives a bare pointer without a length, so the 64 bytes must be certain
    // before the call.
    ASSERT_EQ(sig.size(), 64u);
    EXPECT_TRUE(
        eng::crypto::ed25519_verify(text.data(), text.size(), sig.data(), key.public_key.data()));
}

// A body that is not JSON turns an answered status into 502, even a 200, but status 0 stays 0. An
// empty body is no error by itself: 200 stays clean, while 404 gets the generic text. The
// service's own error text is used only when it is a string, so {"error":[1]} with 409 falls back
// to "QUAS refused (HTTP 409)".
TEST(QuasLink, ReplyFromAnAnswer)
{
    struct Case {
        int status;
        const char* body;
        int want_status;
        const char* error;
        bool object;
    } cases[] = {
        {200, "", 200, "", false},
        {201, "{\"ok\":true}", 201, "", true},
        {200, "not json", 502, "QUAS answered something that is not JSON", false},
        {503, "<html>", 502, "QUAS answered something that is not JSON", false},
        {0, "garbage", 0, "QUAS answered something that is not JSON", false},
        {400, "{\"error\":\"Bad report.\",\"code\":\"bad\"}", 400, "Bad report.", true},
        {404, "", 404, "QUAS refused (HTTP 404)", false},
        {409, "{\"error\":[1]}", 409, "QUAS refused (HTTP 409)", true},
        {500, "{}", 500, "QUAS refused (HTTP 500)", true},
    };
    for (const Case& c : cases) {
        eng::net::HttpResponse response;
        response.status = c.status;
        response.body = c.body;
        QuasReply r = QuasLink::parse_reply(response);
        EXPECT_EQ(r.status, c.want_status) << c.status << " " << c.body;
        EXPECT_EQ(r.error, c.error) << c.status << " " << c.body;
        if (c.want_status != 502 && c.object) {
            EXPECT_EQ(r.json.kind, eng::json::Kind::object);
        }
        if (!*c.body) {
            EXPECT_EQ(r.json.kind, eng::json::Kind::null);
        }
    }
    // With no answer at all the status keeps its default, and the transport's error text is passed
    // on unchanged.
    eng::net::HttpResponse failed;
    failed.error = "timed out";
    QuasReply r = QuasLink::parse_reply(failed);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "timed out");
}

// [SECTION] Against the stand-in service

class QuasLinkThread : public ::testing::Test {
protected:
    // One service for the whole suite. Tests share it, so SetUp has to clear the faults and
    // requests an earlier test left behind.
    static inline std::unique_ptr<QuasStandin> standin;

    static void SetUpTestSuite()
    {
        standin = std::make_unique<QuasStandin>();
        // A failed start leaves the pointer null, which SetUp reports as a failure of each test.
        if (!standin->start()) standin.reset();
    }
    static void TearDownTestSuite() { standin.reset(); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so no body
        // dereferences a null service.
        ASSERT_TRUE(standin) << "the stand-in service did not start";
        ASSERT_FALSE(dir.path.empty());
        standin->clear_faults();
        standin->clear_requests();
        key = tln::KeyPair::generate();
        id = standin->register_server(key);
        // Only the path is formed here. Starting a link creates the folder; tests that put files
        // there beforehand create it themselves.
        pending = dir.path + "/recordings/pending";
        // Lines with another prefix are ignored, so an empty list means the link was silent,
        // whatever else logged. An entry is the level, a space and the text, as in "1 QUAS: a
        // waiting match report was taken".
        eng::set_log_sink([this](int level, const std::string& text) {
            if (text.starts_with("QUAS: ")) logged.push_back(std::to_string(level) + " " + text);
        });
    }
    // The sink holds a pointer to this fixture and must be gone before the fixture is destroyed.
    void TearDown() override { eng::set_log_sink(nullptr); }

    // Has to agree with the names the link writes: match 57 becomes 57.json in the pending folder.
    std::string file(uint64_t match) const
    {
        return pending + "/" + std::to_string(match) + ".json";
    }

    // The map is the same for each report, so match_id is what tells two of them apart in
    // comparisons.
    static eng::json::Value report_of(uint64_t match)
    {
        eng::json::Value r;
        r["match_id"] = match;
        r["map"] = "station";
        return r;
    }

    // The status decides the report's fate: 400 makes the link drop it, 503 makes it keep the
    // file. The default body supplies the reason that a retry logs.
    static void fault(int status, const std::string& body = "{\"error\":\"Bad report.\"}")
    {
        StandinFault f;
        f.status = status;
        f.body = body;
        f.content_type = "application/json";
        standin->set_fault("/v1/server/report", f);
    }

    engtest::TempFolder dir{"quas-link"};
    tln::KeyPair key;
    uint64_t id = 0;
    std::string pending;
    std::vector<std::string> logged; // the sink runs on the polling thread
};

TEST_F(QuasLinkThread, SignedRequestsAreAcceptedAndOthersRefused)
{
    QuasLink link;
    link.start(standin->base(), "", id, key);
    QuasReply got;
    int calls = 0;
    link.post(
        "/v1/server/no-such-path", eng::json::Value(),
        [&](const QuasReply& r) {
            got = r;
            ++calls;
        },
        quas_link_timeout);
    // The reply cannot have been delivered yet, since no poll has run.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(poll_until(link, [&] { return calls == 1; }));
    EXPECT_EQ(got.status, 404) << "signed, so past the check to the missing route";
    EXPECT_EQ(got.error, "no such endpoint");
    std::vector<tlntest::StandinRequest> seen = standin->requests();
    ASSERT_EQ(seen.size(), 1u);
    // A default Value travels as the JSON text null, not as an empty body. The content type is
    // added on the way, as make_request sets none.
    EXPECT_EQ(seen[0].body, "null");
    EXPECT_EQ(seen[0].header("content-type"), "application/json");
    EXPECT_EQ(seen[0].header("x-quas-server"), std::to_string(id));

    QuasLink stranger;
    // The id is registered but the key is not the one it was registered with, so the 401 comes
    // from the signature and not from an unknown server.
    stranger.start(standin->base(), "", id, tln::KeyPair::generate());
    QuasReply refused = stranger.post_now("/v1/server/report", report_of(1), quas_link_timeout);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.error, "the request's signature does not check out");

    QuasReply now = link.post_now("/v1/server/report", report_of(2), quas_link_timeout);
    EXPECT_EQ(now.status, 200);
    EXPECT_EQ(now.json.find("ok").as_bool(false), true);
    ASSERT_FALSE(standin->reports().empty());
    EXPECT_EQ(standin->reports().back(), report_of(2));

    calls = 0;
    // A signature over the bare path would be answered with 401 as above; 404 shows the check was
    // passed.
    link.get(
        "/v1/server/profile?aid=5",
        [&](const QuasReply& r) {
            got = r;
            ++calls;
        },
        quas_link_timeout);
    ASSERT_TRUE(poll_until(link, [&] { return calls == 1; }));
    EXPECT_EQ(got.status, 404); // the query is part of the signed path
}

TEST_F(QuasLinkThread, TakenReportLeavesNoFile)
{
    QuasLink link;
    link.start(standin->base(), pending, id, key);
    EXPECT_TRUE(std::filesystem::is_directory(pending));
    int calls = 0;
    link.report(57, report_of(57), [&](const QuasReply& r) {
        EXPECT_EQ(r.status, 200);
        ++calls;
    });
    // No poll has run, so report itself wrote the file. It is on disk before any answer, and a
    // process that ends in between leaves it for a later retry.
    ASSERT_TRUE(exists(file(57)));
    EXPECT_EQ(eng::fs::read_text(file(57)).value_or(""), report_of(57).dump());
    EXPECT_EQ(link.waiting_reports(), 1u);
    ASSERT_TRUE(poll_until(link, [&] { return calls == 1; }));
    EXPECT_FALSE(exists(file(57)));
    EXPECT_EQ(link.waiting_reports(), 0u);
    ASSERT_FALSE(standin->reports().empty());
    EXPECT_EQ(standin->reports().back(), report_of(57));
    // A first post that succeeds is silent; its callback already tells the caller.
    EXPECT_TRUE(logged.empty());
}

TEST_F(QuasLinkThread, UnreachableReportWaitsForARetryAMinuteLater)
{
    QuasLink link;
    link.start("http://127.0.0.1:1", pending, id, key);
    int calls = 0;
    link.report(8, report_of(8), [&](const QuasReply& r) {
        EXPECT_EQ(r.status, 0);
        ++calls;
    });
    ASSERT_TRUE(poll_until(link, [&] { return calls == 1; }));
    EXPECT_TRUE(exists(file(8)));

    // The service comes back; the clock decides when the retry runs.
    link.start(standin->base(), pending, id, key);
    link.retry_reports(59.9);
    // Gives a post sent too early time to arrive; without the pause a count of zero would prove
    // little.
    usleep(100000);
    link.poll();
    EXPECT_EQ(standin->count("/v1/server/report"), 0u);
    EXPECT_TRUE(exists(file(8)));
    // The first retry falls due at exactly 60 on the caller's clock: 59.9 did nothing, 60.0 posts.
    link.retry_reports(60.0);
    ASSERT_TRUE(poll_until(link, [&] { return !exists(file(8)); }));
    EXPECT_EQ(standin->count("/v1/server/report"), 1u);
    EXPECT_EQ(logged, (std::vector<std::string>{"1 QUAS: a waiting match report was taken"}));
    link.retry_reports(119.9);
    link.poll();
    EXPECT_EQ(standin->count("/v1/server/report"), 1u);
}

// A 400 is the service's verdict on the report itself, so the file goes instead of being posted
// again.
TEST_F(QuasLinkThread, RefusedReportIsDroppedAndOnlyARetryLogsIt)
{
    fault(400);
    QuasLink link;
    link.start(standin->base(), pending, id, key);
    int calls = 0;
    link.report(9, report_of(9), [&](const QuasReply& r) {
        EXPECT_EQ(r.status, 400);
        ++calls;
    });
    ASSERT_TRUE(poll_until(link, [&] { return calls == 1; }));
    EXPECT_FALSE(exists(file(9)));
    EXPECT_TRUE(logged.empty());

    // Written straight into the folder, like a report left by an earlier run. No caller's callback
    // is attached to it, so the log line is the only sign of its refusal.
    ASSERT_TRUE(eng::fs::write_text_atomic(file(10), report_of(10).dump()));
    link.retry_reports(60);
    ASSERT_TRUE(poll_until(link, [&] { return !exists(file(10)); }));
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "1 QUAS: a waiting match report was refused: Bad report."}));
}

TEST_F(QuasLinkThread, ServiceTroubleKeepsTheFileForEveryRetry)
{
    fault(503, "{\"error\":\"Down.\"}");
    QuasLink link;
    link.start(standin->base(), pending, id, key);
    int calls = 0;
    link.report(11, report_of(11), [&](const QuasReply& r) {
        EXPECT_EQ(r.status, 503);
        ++calls;
    });
    ASSERT_TRUE(poll_until(link, [&] { return calls == 1; }));
    for (double now : {60.0, 120.0, 180.0}) {
        size_t before = standin->count("/v1/server/report");
        link.retry_reports(now);
        ASSERT_TRUE(
            poll_until(link, [&] { return standin->count("/v1/server/report") == before + 1; }));
        // The service may count a request before its reply is back at the link. The pause and the
        // poll let the link handle that reply, so the file check comes after its decision.
        usleep(50000);
        link.poll();
        EXPECT_TRUE(exists(file(11))) << now;
    }
    // The first post plus the retries at 60, 120 and 180.
    EXPECT_EQ(standin->count("/v1/server/report"), 4u);
    EXPECT_TRUE(logged.empty());

    fault(502, "<html>gateway</html>"); // not JSON: also the service's trouble
    link.retry_reports(240);
    ASSERT_TRUE(poll_until(link, [&] { return standin->count("/v1/server/report") == 5; }));
    usleep(50000);
    link.poll();
    EXPECT_TRUE(exists(file(11)));
}

// The extension is compared with its case, so report.JSON is left alone, and a bare .json does not
// count as having one.
TEST_F(QuasLinkThread, OnlyReadableJsonFilesWithTheExactExtensionAreRetried)
{
    std::filesystem::create_directories(pending);
    ASSERT_TRUE(eng::fs::write_text_atomic(pending + "/report.JSON", report_of(1).dump()));
    ASSERT_TRUE(eng::fs::write_text_atomic(pending + "/.json", report_of(2).dump()));
    ASSERT_TRUE(eng::fs::write_text_atomic(pending + "/noext", report_of(3).dump()));
    ASSERT_TRUE(eng::fs::write_text_atomic(pending + "/broken.json", "{\"match_id\":"));
    ASSERT_TRUE(eng::fs::write_text_atomic(pending + "/4.json", report_of(4).dump()));
    std::filesystem::create_directories(pending + "/folder.json");
    QuasLink link;
    link.start(standin->base(), pending, id, key);
    // Counting goes by name alone, so the truncated file and the folder are included although
    // neither is ever posted.
    EXPECT_EQ(link.waiting_reports(), 3u); // broken, 4 and the folder
    // The second round shows that broken.json is passed over again: the count below must still be
    // 1.
    for (double now : {60.0, 120.0}) {
        link.retry_reports(now);
        ASSERT_TRUE(poll_until(link, [&] { return !exists(pending + "/4.json"); }));
    }
    EXPECT_EQ(standin->count("/v1/server/report"), 1u);
    for (const char* kept : {"/report.JSON", "/.json", "/noext", "/broken.json"})
        EXPECT_TRUE(exists(pending + kept)) << kept;
    ASSERT_FALSE(standin->reports().empty());
    EXPECT_EQ(standin->reports().back(), report_of(4));
}

TEST_F(QuasLinkThread, StoringPastTheBoundDropsTheOldestWithALogLine)
{
    std::filesystem::create_directories(pending);
    ASSERT_TRUE(eng::fs::write_text_atomic(pending + "/broken.json", "{"));
    // Fills the folder exactly to the bound, with matches from 1001 upwards. The broken file takes
    // up no place in it.
    for (uint64_t match = 1; match <= reports_waiting_max; ++match)
        ASSERT_TRUE(eng::fs::write_text_atomic(file(1000 + match), report_of(1000 + match).dump()));
    EXPECT_TRUE(logged.empty());
    // Two more: the two oldest go, in their order; a name this link never
    // writes is not its to drop.
    EXPECT_EQ(QuasLink::store_report(pending, 5000, report_of(5000)), file(5000));
    // Age is the match number compared as a number, not the time of writing. Storing 5000 pushed
    // out 1001; storing 999 exceeds the bound again and 999 is now the lowest, so it goes at once.
    // As text, "1002" would sort before "999" and be dropped instead. The path is returned even
    // though the file is already gone.
    EXPECT_EQ(QuasLink::store_report(pending, 999, report_of(999)), file(999));
    EXPECT_FALSE(exists(file(1001)));
    EXPECT_FALSE(exists(file(999))) << "the oldest of all goes, even when stored last";
    EXPECT_TRUE(exists(file(1002)));
    EXPECT_TRUE(exists(file(5000)));
    EXPECT_TRUE(exists(pending + "/broken.json"));
    const std::string line = "2 QUAS: more than " + std::to_string(reports_waiting_max) +
                             " match reports wait; the oldest, ";
    EXPECT_EQ(logged, (std::vector<std::string>{line + "1001.json, is dropped",
                                                line + "999.json, is dropped"}));
    QuasLink link;
    link.start("http://127.0.0.1:1", pending, id, key);
    EXPECT_EQ(link.waiting_reports(), reports_waiting_max + 1); // and the broken one
}

TEST_F(QuasLinkThread, ARetryPostsASmallBatchOldestFirstAndTheNextFollowsOnceItWasTaken)
{
    std::filesystem::create_directories(pending);
    const uint64_t count = 2 * report_retry_batch + 3;
    // Written from the highest match down, so posting the oldest first cannot simply follow the
    // order of writing.
    for (uint64_t match = count; match >= 1; --match)
        ASSERT_TRUE(eng::fs::write_text_atomic(file(match), report_of(match).dump()));
    QuasLink link;
    link.start(standin->base(), pending, id, key);
    auto waiting = [&] { return link.waiting_reports(); };

    link.retry_reports(60.0);
    // The number falls only when poll handles a reply and removes the file, so reaching it means
    // the whole batch was settled.
    ASSERT_TRUE(poll_until(link, [&] { return waiting() == count - report_retry_batch; }));
    EXPECT_EQ(standin->count("/v1/server/report"), report_retry_batch);
    for (uint64_t match = 1; match <= report_retry_batch; ++match)
        EXPECT_FALSE(exists(file(match))) << match;

    link.retry_reports(60.0 + report_batch_gap - 0.1);
    link.poll();
    EXPECT_EQ(standin->count("/v1/server/report"), report_retry_batch) << "too soon";
    // After a batch that was taken whole, the next is due after report_batch_gap instead of the
    // full retry interval.
    link.retry_reports(60.0 + report_batch_gap);
    ASSERT_TRUE(poll_until(link, [&] { return waiting() == 3; }));
    EXPECT_EQ(standin->count("/v1/server/report"), 2 * report_retry_batch);

    // The service is in trouble: the batch is not settled, so the rest waits
    // for the next minute.
    fault(503, "{}");
    const double troubled = 60.0 + 2 * report_batch_gap;
    link.retry_reports(troubled);
    ASSERT_TRUE(poll_until(
        link, [&] { return standin->count("/v1/server/report") == 2 * report_retry_batch + 3; }));
    usleep(50000);
    link.poll();
    // The gap has passed, but the last batch met with 503, so nothing may be posted yet.
    link.retry_reports(troubled + report_batch_gap);
    link.poll();
    usleep(50000);
    EXPECT_EQ(standin->count("/v1/server/report"), 2 * report_retry_batch + 3);
    EXPECT_EQ(waiting(), 3u);
    standin->clear_faults();
    // After trouble the full interval applies, counted from the retry that failed.
    link.retry_reports(troubled + report_retry_seconds);
    ASSERT_TRUE(poll_until(link, [&] { return waiting() == 0; }));
}

// An empty folder path turns storage off: the report gets its one post, and after a 503 there is
// no file for a retry to find.
TEST_F(QuasLinkThread, WithoutAPendingFolderAReportIsPostedOnceAndNeverKept)
{
    fault(503, "{}");
    QuasLink link;
    link.start(standin->base(), "", id, key);
    int calls = 0;
    link.report(12, report_of(12), [&](const QuasReply&) { ++calls; });
    ASSERT_TRUE(poll_until(link, [&] { return calls == 1; }));
    EXPECT_EQ(link.waiting_reports(), 0u);
    link.retry_reports(60);
    usleep(100000);
    link.poll();
    EXPECT_EQ(standin->count("/v1/server/report"), 1u);
}

TEST_F(QuasLinkThread, ReportRetriedWhileItsFirstPostRunsGoesTwice)
{
    StandinFault slow;
    slow.delay = 0.3;
    // Only the first post is held back, for 0.3 seconds; the retry's post is answered normally.
    slow.times = 1;
    standin->set_fault("/v1/server/report", slow);
    QuasLink link;
    link.start(standin->base(), pending, id, key);
    int calls = 0;
    link.report(13, report_of(13), [&](const QuasReply& r) {
        EXPECT_EQ(r.status, 200);
        ++calls;
    });
    // The first post is still unanswered, so its file is still in the folder and the retry picks
    // it up. The service can therefore receive the same match twice.
    link.retry_reports(60);
    ASSERT_TRUE(
        poll_until(link, [&] { return calls == 1 && standin->count("/v1/server/report") == 2; }));
    // The line comes from the retry's reply, which may be handled after the service has counted
    // the request, so it needs a wait of its own.
    ASSERT_TRUE(poll_until(link, [&] { return logged.size() == 1; }));
    EXPECT_FALSE(exists(file(13)));
    std::vector<eng::json::Value> taken = standin->reports();
    ASSERT_GE(taken.size(), 2u);
    EXPECT_EQ(taken[taken.size() - 1], report_of(13));
    EXPECT_EQ(taken[taken.size() - 2], report_of(13));
}

TEST_F(QuasLinkThread, DestroyedLinkRunsNoCallbackAndKeepsItsFiles)
{
    StandinFault slow;
    slow.delay = 0.3;
    standin->set_fault("/v1/server/report", slow);
    // Each callback holds its own share of the counter, which therefore outlives the link, and
    // being atomic it would count correctly from another thread too.
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        QuasLink link;
        link.start(standin->base(), pending, id, key);
        for (uint64_t m = 20; m < 24; ++m)
            link.report(m, report_of(m), [ran](const QuasReply&) { ++*ran; });
        // Waits up to a second for a post to reach the service, without polling, so the link is
        // destroyed while a request is under way.
        for (int i = 0; i < 500 && standin->count("/v1/server/report") == 0; ++i)
            usleep(2000);
    }
    EXPECT_EQ(*ran, 0);
    // A file is removed only once a reply has been handled, so all four remain for the next link
    // started on this folder.
    for (uint64_t m = 20; m < 24; ++m)
        EXPECT_TRUE(exists(file(m))) << m;
}

} // namespace
} // namespace tlns
