// What any local process can make the local service scripts/run starts
// spend: the passwords it hashes under its lock, the request bodies it
// reads, and the requests it keeps a record of.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eng/http.h"
#include "eng/json.h"
#include "game/rules/rewards.h"
#include "game/rules/weapons.h"
#include "game/tests/standin_requests.h"
#include "tests/quas_standin/request_gate.h"
#include "tests/quas_standin/standin.h"

namespace {

using tlntest::QuasStandin;
using tlntest::StandinAccount;

using standintest::json_of;

eng::net::HttpResponse post(const QuasStandin& standin, const std::string& path,
                            const std::string& body, const std::string& token = {})
{
    return standintest::request(standin, "POST", path, body, token, 60);
}

std::string sign_in_body(const std::string& name, const std::string& password)
{
    eng::json::Value body(eng::json::Kind::object);
    body["username"] = name;
    body["password"] = password;
    return body.dump();
}

std::string change_body(const std::string& old_password, const std::string& new_password)
{
    eng::json::Value body(eng::json::Kind::object);
    body["old"] = old_password;
    body["new"] = new_password;
    return body.dump();
}

// [SECTION] Passwords

TEST(StandinLimits, APasswordLongerThanAnyTheServiceTakesIsRefusedBeforeItIsHashed)
{
    QuasStandin standin;
    // Accounts only a test can make: through the service no password is
    // longer than 255 bytes. That even their own password is refused shows
    // it is refused before it is hashed and compared.
    const std::string longest(255, 'p'), too_long(256, 'q');
    standin.add_user("edge", longest, "edge-token", StandinAccount{6001, "Edge"});
    standin.add_user("over", too_long, "over-token", StandinAccount{6002, "Over"});
    ASSERT_TRUE(standin.start());

    struct Case {
        const char* what;
        const char* path;
        std::string body, token;
        int status;
        const char* code; // what the client is told; "" for none
    } cases[] = {
        {"a sign-in at the bound", "/v1/session", sign_in_body("edge", longest), "", 200, ""},
        {"a sign-in past it", "/v1/session", sign_in_body("over", too_long), "", 401, "bad_login"},
        {"an old password past it", "/v1/account/password", change_body(too_long, "fresh-pw-1"),
         "over-token", 403, "bad_password"},
        {"a new password past it", "/v1/account/password",
         change_body(longest, std::string(256, 'n')), "edge-token", 400, "bad_request"},
        {"no new password", "/v1/account/password", change_body(longest, ""), "edge-token", 400,
         "bad_request"},
    };
    for (const Case& c : cases) {
        auto r = post(standin, c.path, c.body, c.token);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_EQ(json_of(r).find("code").as_string(), c.code) << c.what;
        if (c.status != 200) {
            EXPECT_FALSE(json_of(r).find("error").as_string().empty()) << c.what;
        }
    }
    EXPECT_EQ(
        json_of(post(standin, "/v1/account/password", change_body(longest, too_long), "edge-token"))
            .find("error")
            .as_string(),
        "A password has at most 255 characters.")
        << "the text the create refusal gives";

    // The refused changes changed nothing; one within the bound goes through.
    EXPECT_EQ(post(standin, "/v1/session", sign_in_body("edge", longest)).status, 200);
    ASSERT_EQ(
        post(standin, "/v1/account/password", change_body(longest, "fresh-pw-2"), "edge-token")
            .status,
        200);
    EXPECT_EQ(post(standin, "/v1/session", sign_in_body("edge", "fresh-pw-2")).status, 200);
    EXPECT_EQ(post(standin, "/v1/session", sign_in_body("edge", longest)).status, 401);
}

// [SECTION] Request bodies

// The status line the service answers a request's head with, sent alone
// on a socket of its own; empty when none comes within 30 s.
std::string answer_to_head(int port, const std::string& head)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string line;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        send(fd, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size())) {
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 30000) == 1 && recv(fd, &c, 1, 0) == 1 && c != '\r')
            line += c;
    }
    close(fd);
    return line;
}

// The rewards configuration at every limit, its texts all quotation marks
// (each written as two bytes): the largest body the staff tools send.
tln::RewardsConfig largest_rewards_config()
{
    tln::RewardsConfig c;
    c.set_defaults();
    tln::Quest quest;
    quest.text = std::string(80, '"');
    quest.sp = quest.xp = 100000;
    quest.target = 65535;
    quest.weight = 1000;
    c.quests.assign(tln::rewards_quests_max, quest);
    tln::Event event;
    event.name = std::string(40, '"');
    event.banner = std::string(160, '"');
    event.start = 4000000000ull;
    event.end = event.start + 86400;
    event.quests.assign(tln::event_quests_max, quest);
    c.events.assign(tln::rewards_events_max, event);
    for (tln::RewardBox& box : c.boxes)
        box.prizes.assign(tln::box_prizes_max, tln::BoxPrize{tln::BoxPrizeKind::Part, 1000, 1000000,
                                                             1000000, std::string(80, '"')});
    tln::RewardsConfig::normalise(c);
    return c;
}

TEST(StandinLimits, ABodyPastTheBoundOrOfNoStatedLengthIsRefusedUnreadAndTheLargestRealOneTaken)
{
    QuasStandin standin;
    standin.add_account("gm-token", StandinAccount{3001, "Marshal", 0, 0, 2, 1, 0});
    ASSERT_TRUE(standin.start());

    // Past the bound: answered before any route reads it.
    const std::string sign_in = R"({"username":"nobody","password":""})";
    const std::string at_bound =
        sign_in + std::string(QuasStandin::request_body_most - sign_in.size(), ' ');
    EXPECT_EQ(post(standin, "/v1/session", at_bound + ' ').status, 413);
    EXPECT_EQ(standin.count("/v1/session"), 0u);
    auto taken = post(standin, "/v1/session", at_bound);
    EXPECT_EQ(taken.status, 401) << "a body at the bound reaches its route: " << taken.body;
    EXPECT_EQ(standin.count("/v1/session"), 1u);

    // A body of no stated length would be read whole, however long.
    const std::string head = "POST /v1/session HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\n";
    const struct {
        const char* what;
        std::string head;
    } unsized[] = {
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n"},
        {"no length", head + "\r\n"},
    };
    for (const auto& c : unsized)
        EXPECT_EQ(answer_to_head(standin.port(), c.head), "HTTP/1.1 411 Length Required") << c.what;
    EXPECT_EQ(standin.count("/v1/session"), 1u);
    EXPECT_EQ(answer_to_head(standin.port(), "GET /v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
              "HTTP/1.1 200 OK")
        << "a request without a body needs no length";

    // The largest body the program sends, well within the bound.
    eng::json::Value body(eng::json::Kind::object);
    body["config"] = tln::RewardsConfig::to_json(largest_rewards_config());
    const std::string text = body.dump();
    auto saved = post(standin, "/v1/staff/rewards", text, "gm-token");
    ASSERT_EQ(saved.status, 200) << text.size() << " bytes: " << saved.body.substr(0, 200);
    EXPECT_EQ(json_of(saved).find("config").dump(), body.find("config").dump());
}

// [SECTION] The record of requests

TEST(StandinLimits, TheRecordOfALongRunningServiceHoldsABoundedNumberOfBytes)
{
    QuasStandin standin;
    standin.set_request_limit(1000);
    ASSERT_TRUE(standin.start());
    // A JSON text near the largest body taken.
    std::string big(QuasStandin::request_body_most - 64, 'x');
    big.front() = big.back() = '"';
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(post(standin, "/v1/poll", big).status, 401);
    ASSERT_EQ(post(standin, "/v1/poll", "\"last\"").status, 401);
    size_t bytes = 0;
    const auto kept = standin.requests();
    for (const auto& r : kept)
        bytes += r.body.size();
    EXPECT_LE(bytes, QuasStandin::requests_bytes_most);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().body, "\"last\"") << "the newest is kept";
    EXPECT_GE(kept.size(), 2u) << "no more is forgotten than the bound needs";

    // Without a limit, as the tests have it, every request stays.
    standin.set_request_limit(0);
    standin.clear_requests();
    for (int i = 0; i < 5; ++i)
        post(standin, "/v1/poll", big);
    EXPECT_EQ(standin.requests().size(), 5u);
}

} // namespace

// [SECTION] What one account adds to the accounts file

// A kit's slot is a weapon code, whatever packs add; every route keeps only
// what the accounts file reads back, so one account's share of the file is
// bounded and a refusal names the size.
TEST(StandinLimits, AKitSlotHoldsAWeaponCodeAndALongerOneIsRefusedNamingItsSize)
{
    QuasStandin standin;
    standin.add_account("kit-token", StandinAccount{6101, "Kit"});
    ASSERT_TRUE(standin.start());
    auto kit = [&](const std::vector<std::string>& slots) {
        eng::json::Value weapons(eng::json::Kind::array);
        for (const std::string& slot : slots) weapons.push_back(eng::json::Value(slot));
        eng::json::Value body(eng::json::Kind::object);
        body["weapons"] = std::move(weapons);
        return post(standin, "/v1/loadout", body.dump(), "kit-token");
    };
    auto held = [&] {
        const eng::json::Value me =
            json_of(standintest::request(standin, "GET", "/v1/me", "", "kit-token"));
        std::vector<std::string> slots;
        for (const eng::json::Value& slot : me.find("record").find("loadout").items)
            slots.push_back(slot.as_string());
        return slots;
    };
    // Every weapon of the catalogue, and a pack weapon's code at its longest.
    std::vector<std::string> codes;
    for (const tln::WeaponInfo& weapon : tln::weapons())
        if (!weapon.item_code.empty()) codes.push_back(weapon.item_code);
    codes.push_back("x:" + std::string(24, 'p') + ":" + std::string(40, 'n'));
    ASSERT_GT(codes.size(), 6u);
    for (size_t at = 0; at < codes.size(); at += 6) {
        std::vector<std::string> slots(6, "");
        for (size_t i = 0; i < 6 && at + i < codes.size(); ++i) slots[i] = codes[at + i];
        EXPECT_EQ(kit(slots).status, 200) << slots[0];
        EXPECT_EQ(held(), slots);
    }
    const std::vector<std::string> kept = held();
    struct Case {
        std::string slot;
        std::string text;
    } cases[] = {
        {std::string(68, 'A'), "at most 67 characters; slot 2 has 68."},
        {std::string(4100000, 'A'), "at most 67 characters; slot 2 has 4100000."},
        {"A006\" ", "Slot 2 of the kit names no weapon."},
    };
    for (const Case& c : cases) {
        auto refused = kit({"A006", c.slot, "", "", "", ""});
        EXPECT_EQ(refused.status, 400) << c.text;
        EXPECT_EQ(json_of(refused).find("code").as_string(), "bad_loadout");
        const std::string text = json_of(refused).find("error").as_string();
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(held(), kept) << "a refused kit changes nothing";
    }
}

TEST(StandinLimits, AStaffRenameKeepsTheCodeNameFieldsSize)
{
    QuasStandin standin;
    standin.add_account("gm-token", StandinAccount{6201, "Marshal", 0, 0, 2});
    standin.add_account("player-token", StandinAccount{6202, "Player"});
    ASSERT_TRUE(standin.start());
    auto rename = [&](const std::string& name) {
        eng::json::Value body(eng::json::Kind::object);
        body["account"] = "#6202";
        body["field"] = "code_name";
        body["text"] = name;
        return post(standin, "/v1/staff/edit", body.dump(), "gm-token");
    };
    EXPECT_EQ(rename(std::string(16, 'R')).status, 200);
    for (const std::string& name : {std::string(17, 'R'), std::string(4000000, 'R'), std::string()}) {
        auto refused = rename(name);
        EXPECT_EQ(refused.status, 400) << name.size();
        EXPECT_NE(json_of(refused).find("error").as_string().find(std::to_string(name.size())),
                  std::string::npos);
    }
    EXPECT_EQ(json_of(standintest::request(standin, "GET", "/v1/me", "", "player-token"))
                  .find("code_name")
                  .as_string(),
              std::string(16, 'R'));
}

// [SECTION] Slow and endless requests

int connected_socket(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Local programs that send a request's head a byte at a time, each byte
// well within the HTTP library's wait for one read, for `bytes` rounds.
// These pauses are the clients' behaviour, not the test's waiting.
class SlowSenders {
public:
    SlowSenders(int port, int count, int bytes)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = connected_socket(port);
            EXPECT_GE(fd, 0);
            const std::string start = "GET /v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
            if (fd >= 0) send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            fds_.push_back(fd);
        }
        thread_ = std::thread([this, bytes] {
            std::unique_lock<std::mutex> lock(mutex_);
            for (int round = 0; round < bytes && !quit_; ++round) {
                for (int fd : fds_)
                    if (fd >= 0) send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                cv_.wait_for(lock, std::chrono::milliseconds(500), [this] { return quit_; });
            }
            done_ = true;
        });
    }
    ~SlowSenders()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    bool done()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }

private:
    std::vector<int> fds_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool quit_ = false, done_ = false;
};

// More slow senders than the library's pool has workers, on any machine's
// core count: the service answers the others and stops at once all the
// same, while they are still sending.
TEST(StandinLimits, SlowSendersCostOnlyThemselvesAndAStopWaitsForNone)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    const int count = int(std::max(8u, std::thread::hardware_concurrency())) + 8;
    SlowSenders slow(standin.port(), count, 40);
    auto status = standintest::request(standin, "GET", "/v1/status", "", {}, 60);
    EXPECT_EQ(status.status, 200) << status.error;
    EXPECT_FALSE(slow.done()) << "answered only once the slow senders had sent everything";
    standin.stop();
    EXPECT_FALSE(slow.done()) << "the stop waited for the slow senders";
}

// A head that never ends is refused once it passes the bound, so the
// service holds no more of it than that.
TEST(StandinLimits, AHeadPastItsBoundIsRefusedAndItsConnectionClosed)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    const std::string start = "GET /v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: ";
    const size_t most = tlntest::RequestGate::head_most;
    // Exactly one byte past the bound, all of it read: the answer comes whole.
    EXPECT_EQ(answer_to_head(standin.port(), start + std::string(most + 1 - start.size(), 'a')),
              "HTTP/1.1 431 Request Header Fields Too Large");
    // A head of exactly the bound, in lines the library takes (8 KiB each).
    std::string at_bound = "GET /v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int line = 0; at_bound.size() + 4096 + 2 < most; ++line)
        at_bound += "X-Pad-" + std::to_string(line) + ": " + std::string(4000, 'a') + "\r\n";
    at_bound += "X-End: " + std::string(most - at_bound.size() - 7 - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(at_bound.size(), most);
    EXPECT_EQ(answer_to_head(standin.port(), at_bound), "HTTP/1.1 200 OK")
        << "a head at the bound is taken";

    // A line of 256 MiB with no end: the connection is closed long before.
    const int fd = connected_socket(standin.port());
    ASSERT_GE(fd, 0);
    const std::string chunk(64 << 10, 'a');
    size_t sent = 0;
    bool closed = false;
    send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    while (sent < (size_t(256) << 20)) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 30000) != 1) break;
        const ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            closed = true;
            break;
        }
        sent += size_t(n);
    }
    close(fd);
    EXPECT_TRUE(closed) << sent << " bytes were taken";
    // What the two sockets' buffers hold on top of the bound, at most.
    EXPECT_LT(sent, size_t(32) << 20);
    EXPECT_EQ(standintest::request(standin, "GET", "/v1/status", "").status, 200);
}
