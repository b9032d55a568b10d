// The session's per-frame costs: one LobbyState of a full channel (100
// rooms, 300 soldiers) handled, a burst of 4096 match messages queued for
// the match world, and an update that reads 200 status answers of listed
// servers from its socket. Each should stay well under a millisecond: they
// run inside the frame. Then the central service's replies: the signed list
// of 500 servers (its parse on the service client's worker, and its handling
// in the frame: the signature, the rebuild and the 500 status queries sent)
// and a poll reply of 100 events; and 10,000 replies of the shop's small
// services, each with the player's profile, through their one handler
// (each should take well under 50 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/session/session.h"
#include "eng/log.h"
#include "eng/net/socket.h"
#include "game/proto/lobby.h"
#include "game/proto/match_world.h"
#include "game/proto/status.h"
#include "game/service/signing.h"
#include "game/service/tickets.h"
#include "eng/crypto.h"

namespace {

tln::proto::Bytes full_channel()
{
    tln::proto::LobbyState state;
    for (uint16_t i = 1; i <= 100; ++i) {
        tln::proto::RoomSummary room;
        room.number = i;
        room.name = "Room number " + std::to_string(i);
        room.map = "missile";
        room.host = "Host" + std::to_string(i);
        room.players = 8;
        room.max_players = 16;
        state.rooms.push_back(room);
    }
    for (uint32_t i = 1; i <= 300; ++i) {
        tln::proto::LobbyUser user;
        user.id = 1000 + i;
        user.name = "Soldier" + std::to_string(i);
        user.xp = 50000 + i;
        user.room = uint16_t(i % 101);
        user.clan = "Clan" + std::to_string(i % 7);
        state.users.push_back(user);
    }
    return tln::proto::encode_lobby_state(state);
}

void BM_LobbyStateOfAFullChannel(benchmark::State& state)
{
    const tln::proto::Bytes message = full_channel();
    tln::Session session;
    session.state = tln::Session::joined;
    for (auto _ : state) {
        session.on_message(message, 1.0);
        benchmark::DoNotOptimize(session.rooms.size());
    }
    if (session.rooms.size() != 100 || session.lobby_users.size() != 300)
        state.SkipWithError("the lobby did not read whole");
    state.counters["bytes"] = double(message.size());
}
BENCHMARK(BM_LobbyStateOfAFullChannel)->Unit(benchmark::kMicrosecond);

void BM_MatchMessagesQueued(benchmark::State& state)
{
    std::vector<tln::proto::Bytes> messages;
    for (int i = 0; i < 4096; ++i) {
        tln::proto::Damage damage;
        damage.attacker = uint32_t(i);
        damage.victim = 7;
        messages.push_back(tln::proto::encode_damage(damage));
    }
    tln::Session session;
    session.state = tln::Session::joined;
    for (auto _ : state) {
        for (const tln::proto::Bytes& m : messages)
            session.on_message(m, 1.0);
        benchmark::DoNotOptimize(session.match_queue.size());
    }
    if (session.match_queue.size() != 4096) state.SkipWithError("the queue is not at its cap");
    state.SetItemsProcessed(int64_t(state.iterations()) * 4096);
}
BENCHMARK(BM_MatchMessagesQueued)->Unit(benchmark::kMicrosecond);

// Lists `count` entries, all at the answering socket's port.
void list_at(tln::Session& session, const eng::net::UdpSocket& answerer, size_t count, bool named)
{
    for (uint64_t i = 1; i <= count; ++i) {
        tln::ServerEntry entry;
        entry.id = i;
        if (named) entry.name = "Listed " + std::to_string(i);
        entry.address = "127.0.0.1";
        entry.port = answerer.local_port;
        session.servers.push_back(entry);
    }
}

// Answers status queries on the socket with `answer` (its nonce taken from
// each query) until `count` were answered or `seconds` passed; returns how
// many were.
size_t answer_queries(eng::net::UdpSocket& answerer, size_t count, double seconds,
                      tln::proto::StatusAnswer answer)
{
    uint8_t buffer[512];
    eng::net::Address from;
    size_t answered = 0;
    const double end = eng::now() + seconds;
    while (answered < count && eng::now() < end) {
        const int size = answerer.receive(from, buffer, sizeof buffer);
        if (size < 0) continue;
        if (!tln::proto::read_status_query({buffer, size_t(size)}, answer.nonce)) continue;
        const tln::proto::Bytes bytes = tln::proto::encode_status_answer(answer);
        answerer.send_to(from, bytes.data(), bytes.size());
        ++answered;
    }
    return answered;
}

// 200 listed entries on one answering socket; every iteration queries them
// all and answers (outside the timing), then times the update that reads
// the answers.
void BM_UpdateReadsStatusAnswers(benchmark::State& state)
{
    eng::net::UdpSocket answerer;
    if (!answerer.open(0, 0x7F000001u, false)) {
        state.SkipWithError("no socket");
        return;
    }
    tln::Session session;
    list_at(session, answerer, 200, true);
    session.status_queries_per_update = 200; // all sent at once, outside the timing
    tln::proto::StatusAnswer answer;
    answer.players = 12;
    answer.slots = 32;
    answer.map = "missile";
    answer.name = "A listed server";
    answer.digest = std::string(64, 'a');
    double t = 10.0;
    size_t answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.query_servers(t);
        answer_queries(answerer, 200, 1.0, answer);
        eng::sleep_for(0.005); // let every answer reach the socket
        t += 0.01;
        state.ResumeTiming();
        session.update(t);
        state.PauseTiming();
        answered += 200 - session.status_queries.size();
        state.ResumeTiming();
    }
    if (answered != 200 * size_t(state.iterations())) state.SkipWithError("answers were lost");
}
BENCHMARK(BM_UpdateReadsStatusAnswers)->Unit(benchmark::kMicrosecond);

// The list as the service sends it, signed by a key this process takes as
// the service's (as it does from a service on this machine).
tln::QuReply signed_list(size_t count)
{
    static const tln::KeyPair key = tln::KeyPair::generate();
    eng::json::Value keys;
    keys["0"] = key.public_key_hex();
    tln::ticket_keys_from_config("http://127.0.0.1:1", keys);
    eng::json::Value doc;
    eng::json::Value& list = doc["servers"];
    list = eng::json::Value(eng::json::Kind::array);
    for (size_t i = 1; i <= count; ++i) {
        eng::json::Value e;
        e["id"] = uint64_t(i);
        e["name"] = "Listed server number " + std::to_string(i);
        e["region"] = "EU";
        e["description"] = "A server for the benchmark, with a line of text about itself.";
        e["owner"] = "Owner" + std::to_string(i);
        e["motd"] = "Welcome!";
        e["address"] = "127.0.0.1";
        e["port"] = uint64_t(20000 + i);
        e["tier"] = i % 3;
        e["official"] = i % 10 == 0;
        e["players"] = i % 40;
        e["slots"] = 64;
        e["manifest"] = std::string(64, 'c');
        e["pack_bytes"] = 1000000;
        e["build"] = 1;
        list.push_back(std::move(e));
    }
    doc["time"] = int64_t(1700000000);
    tln::QuReply reply;
    reply.status = 200;
    reply.body = doc.dump();
    reply.json = std::move(doc);
    const eng::crypto::Ed25519Signature sig = eng::crypto::ed25519_sign(
        reply.body.data(), reply.body.size(), key.seed.data(), key.public_key.data());
    reply.sig = "0." + eng::crypto::base64_encode(sig.data(), sig.size(), false);
    return reply;
}

void BM_ServerListParsedOnTheWorker(benchmark::State& state)
{
    const tln::QuReply reply = signed_list(size_t(state.range(0)));
    for (auto _ : state) {
        eng::json::Value doc;
        benchmark::DoNotOptimize(eng::json::parse(reply.body, doc));
    }
    state.counters["bytes"] = double(reply.body.size());
}
BENCHMARK(BM_ServerListParsedOnTheWorker)->Arg(500)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_ServerListHandled(benchmark::State& state)
{
    const tln::QuReply reply = signed_list(500);
    tln::Session session;
    for (auto _ : state) {
        session.on_server_list(reply);
        benchmark::DoNotOptimize(session.servers.size());
    }
    if (session.servers.size() != 500 || !session.servers_error.empty())
        state.SkipWithError("the list did not check out");
}
BENCHMARK(BM_ServerListHandled)->Unit(benchmark::kMicrosecond);

// A refresh of a long list frame by frame: the reply's frame (signature,
// entries kept, the first queries), then each update that sends the next
// queries, until every kept entry was asked. The counters give the worst
// frame seen over all iterations; the queries go to closed ports on this
// machine, so nothing answers.
void BM_ServerListRefreshFrames(benchmark::State& state)
{
    const tln::QuReply reply = signed_list(size_t(state.range(0)));
    double worst_reply = 0.0, worst_update = 0.0;
    size_t frames = 0, kept = 0;
    double t = 10.0;
    for (auto _ : state) {
        tln::Session session;
        session.now = t;
        double start = eng::now();
        session.on_server_list(reply);
        worst_reply = std::max(worst_reply, eng::now() - start);
        frames = 1;
        while (session.status_queries.size() < session.servers.size()) {
            t += 0.016;
            start = eng::now();
            session.update(t);
            worst_update = std::max(worst_update, eng::now() - start);
            ++frames;
        }
        kept = session.servers.size();
    }
    state.counters["kept"] = double(kept);
    state.counters["frames"] = double(frames);
    state.counters["worst_reply_frame_ms"] = worst_reply * 1000.0;
    state.counters["worst_update_frame_ms"] = worst_update * 1000.0;
}
BENCHMARK(BM_ServerListRefreshFrames)->Arg(500)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The update that reads a whole list's answers: 4096 listed entries, one
// answering socket; each iteration queries them all (outside the timing,
// paced as a refresh is) and times the updates that read the answers.
void BM_UpdateReadsAnswersOfAFullList(benchmark::State& state)
{
    eng::net::UdpSocket answerer;
    if (!answerer.open(0, 0x7F000001u, false)) {
        state.SkipWithError("no socket");
        return;
    }
    const size_t count = tln::Session::listed_servers_max;
    tln::Session session;
    list_at(session, answerer, count, false);
    session.status_queries_per_update = count; // all at once, outside the timing
    tln::proto::StatusAnswer answer;
    answer.players = 12;
    answer.map = "missile";
    double t = 10.0;
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        session.query_servers(t);
        answer_queries(answerer, count, 5.0, answer);
        eng::sleep_for(0.02);
        state.ResumeTiming();
        while (!session.status_queries.empty() && t < 12.0) {
            const double start = eng::now();
            session.update(t += 0.001);
            worst = std::max(worst, eng::now() - start);
        }
        t = 10.0;
    }
    state.counters["worst_update_ms"] = worst * 1000.0;
}
BENCHMARK(BM_UpdateReadsAnswersOfAFullList)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_PollReplyOf100Events(benchmark::State& state)
{
    static const char* kinds[] = {"whisper", "notice", "clan_invite", "gift", "mail"};
    eng::json::Value doc;
    doc["cursor"] = 12;
    eng::json::Value& events = doc["events"];
    events = eng::json::Value(eng::json::Kind::array);
    for (int i = 0; i < 100; ++i) {
        eng::json::Value e;
        e["kind"] = kinds[i % 5];
        eng::json::Value& d = e["data"];
        d["from"] = "Soldier" + std::to_string(i);
        d["text"] = "A line of text that one soldier sends another now and then.";
        d["clan"] = "Clan" + std::to_string(i % 9);
        d["name"] = "Gold Rifle";
        d["kind"] = 1;
        events.push_back(std::move(e));
    }
    tln::QuReply reply;
    reply.status = 200;
    reply.json = std::move(doc);
    tln::Session session;
    for (auto _ : state) {
        session.on_poll_reply(reply);
        benchmark::DoNotOptimize(session.notices.size());
        state.PauseTiming();
        session.notices.clear();
        session.clan_invitations.clear();
        state.ResumeTiming();
    }
    if (session.lobby_chat.empty()) state.SkipWithError("the whispers were not added");
}
BENCHMARK(BM_PollReplyOf100Events)->Unit(benchmark::kMicrosecond);

void BM_ServiceRepliesWithAProfile(benchmark::State& state)
{
    constexpr int replies = 10000;
    eng::json::Value me;
    me["id"] = 77;
    me["code_name"] = "Soldier77";
    me["free_rename"] = false;
    me["global_role"] = 0;
    me["xp"] = 123456;
    me["sp"] = 98765;
    me["coins"] = 40;
    me["presence"] = 1;
    me["messages_from"] = 0;
    me["invites"] = true;
    eng::json::Value& limit = me["xp_limit"];
    limit["levels_left"] = 20;
    limit["reached"] = false;
    limit["resets"] = 1767225600;
    me["rev"] = 41;
    tln::QuReply reply;
    reply.status = 200;
    reply.json["ok"] = true;
    reply.json["weapon"] = "A013";
    reply.json["text"] = "Your weapon is as good as new.";
    reply.json["me"] = std::move(me);
    tln::Session session;
    for (auto _ : state) {
        for (int i = 0; i < replies; ++i)
            session.on_service_reply(reply, tln::proto::RequestOp::repair);
        benchmark::DoNotOptimize(session.service_results.size());
        state.PauseTiming();
        session.service_results.clear();
        state.ResumeTiming();
    }
    if (session.account_id != 77 || session.sp != 98765) state.SkipWithError("no profile read");
    // Seconds for one reply.
    state.counters["per_reply"] = benchmark::Counter(
        double(replies) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ServiceRepliesWithAProfile)->Unit(benchmark::kMillisecond);

} // namespace
