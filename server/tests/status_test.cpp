// Status queries on a real server over loopback UDP: which queries are
// answered, the per-address limit, and what the answer says.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "eng/log.h"
#include "eng/net/socket.h"
#include "game/proto/status.h"
#include "server/server.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"

namespace {

using tln::proto::StatusAnswer;

struct Asker {
    eng::net::UdpSocket socket;
    Asker() { EXPECT_TRUE(socket.open(0, 0x7F000001u, false)); }

    // Resizing after encoding pads a short query with zeros or cuts a long one, so the datagram
    // has exactly size bytes.
    void ask(uint16_t port, uint64_t nonce, size_t size = 256)
    {
        tln::proto::Bytes query = tln::proto::encode_status_query(nonce);
        query.resize(size, 0);
        socket.send_to({0x7F000001u, port}, query.data(), query.size());
    }

    // Every answer waiting, read after the server's tick.
    std::vector<StatusAnswer> answers()
    {
        std::vector<StatusAnswer> out;
        uint8_t buffer[600];
        eng::net::Address from;
        // Listens for the full 50 ms of real time even after an answer, so that surplus answers
        // are caught too.
        const double end = eng::now() + 0.05;
        while (eng::now() < end) {
            const int size = socket.receive(from, buffer, sizeof buffer);
            if (size < 0) {
                eng::sleep_for(0.001);
                continue;
            }
            EXPECT_EQ(size, 256);
            StatusAnswer answer;
            EXPECT_TRUE(tln::proto::read_status_answer({buffer, size_t(size)}, answer));
            out.push_back(answer);
        }
        return out;
    }
};

// Tests change options before start(), which hands them to the server. dir comes first because
// options is built from it, and is therefore destroyed after the server that keeps files there.
struct StatusQueries : ::testing::Test {
    tlns::test::TempFolder dir;
    tlns::ServerOptions options = tlns::test::test_server_options(dir);
    tlns::Server server;
    double t = 100.0;

    void start()
    {
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
    }
    uint16_t port() const { return server.host.socket.local_port; }
    // The real sleep lets datagrams reach the server's socket. The server's own time is t, moved
    // on by dt, so the limit per second is tested without waiting.
    void tick(double dt = 0.01)
    {
        eng::sleep_for(0.005);
        server.tick(t += dt);
    }
};

TEST_F(StatusQueries, AQueryOfAtLeast256BytesIsAnsweredWithTheServersState)
{
    options.name = "Status Test";
    // Two values too large for the answer, handled differently: 70000 slots are held at 0xFFFF (a
    // plain 16-bit cut would give 4464), while rank 0x1203 keeps its low byte, 0x03.
    options.slots = 70000;
    options.min_rank = 0x1203;
    options.password = "secret";
    start();
    Asker asker;
    asker.ask(port(), 11, 255);
    asker.ask(port(), 12, 256);
    asker.ask(port(), 13, 400);
    tick();
    const std::vector<StatusAnswer> answers = asker.answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].nonce, 12u);
    EXPECT_EQ(answers[1].nonce, 13u);
    const StatusAnswer& a = answers[0];
    EXPECT_EQ(a.protocol, 24u);
    EXPECT_EQ(a.build, 1u);
    EXPECT_EQ(a.players, 0);
    EXPECT_EQ(a.slots, 0xFFFF);
    EXPECT_EQ(a.min_rank, 0x03);
    EXPECT_TRUE(a.locked);
    EXPECT_EQ(a.map, "");
    EXPECT_EQ(a.name, "Status Test");
    EXPECT_EQ(a.digest, "");
    EXPECT_EQ(a.pack_bytes, 0u);
}

TEST_F(StatusQueries, FiveAnswersToOneAddressASecondAcrossItsPorts)
{
    start();
    Asker first, second;
    for (uint64_t n = 1; n <= 3; ++n)
        first.ask(port(), n);
    for (uint64_t n = 4; n <= 6; ++n)
        second.ask(port(), n);
    tick();
    const size_t answered = first.answers().size() + second.answers().size();
    EXPECT_EQ(answered, 5u);
    // Still the same window.
    first.ask(port(), 7);
    tick(0.5);
    EXPECT_TRUE(first.answers().empty());
    // A new window.
    first.ask(port(), 8);
    // The ticks fall at 100.01, 100.51 and 101.11, so this one is 1.1 s after the first answers.
    // Query 7 was dropped, not queued, which leaves 8 as the one answer.
    tick(0.6);
    const std::vector<StatusAnswer> later = first.answers();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].nonce, 8u);
}

TEST_F(StatusQueries, LongNameIsCutAndTheBusiestRoomNamesTheMap)
{
    options.name = std::string(60, 'N');
    start();
    auto room = [&](uint16_t number, const char* map, size_t seats) {
        auto r = std::make_unique<tlns::Room>();
        r->number = number;
        r->settings.map = map;
        r->seats.resize(seats);
        server.rooms[number] = std::move(r);
    };
    // Rooms 7 and 3 tie at three seats, and the lower number wins although 7 was added first. Room
    // 9 wins later, once it is replaced by one with four seats.
    room(7, "port", 3);
    room(3, "missile", 3);
    room(9, "crossroad", 2);
    Asker asker;
    asker.ask(port(), 1);
    tick();
    std::vector<StatusAnswer> answers = asker.answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].name, std::string(48, 'N'));
    EXPECT_EQ(answers[0].map, "missile");

    room(9, "crossroad", 4);
    asker.ask(port(), 2);
    tick();
    answers = asker.answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].map, "crossroad");
}

TEST_F(StatusQueries, OtherDatagramsGetNoAnswer)
{
    start();
    Asker asker;
    // Three datagrams stay under the limit of five, so the silence comes from their content: a
    // very short one, one that is long enough but no query, and an answer sent as if it were a
    // question.
    const std::vector<std::vector<uint8_t>> strangers = {
        {'Q', 'C', 'V'},
        std::vector<uint8_t>(256, 'x'),
        tln::proto::encode_status_answer({}),
    };
    for (const std::vector<uint8_t>& d : strangers)
        asker.socket.send_to({0x7F000001u, port()}, d.data(), d.size());
    tick();
    EXPECT_TRUE(asker.answers().empty());
}

} // namespace
