// Client to host over real sockets on 127.0.0.1: messages per second and
// bytes on the wire per message, for small unreliable messages and for
// 1 KiB reliable ones, sent in bursts of up to 32 a frame (the rate of a
// pack or recording download), directly or through a relay that drops 5 %
// of the datagrams each way. Each iteration is one frame: the client queues
// a batch, flushes, the host polls and flushes its acknowledgements, the
// client polls. Time is advanced by hand, one server tick (1/120 s) a
// frame; the figures are in real time.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "eng/net/client.h"
#include "eng/net/datagram.h"
#include "eng/net/host.h"

namespace {

using eng::net::Address;
using eng::net::Bytes;
using eng::net::Event;

constexpr uint32_t kVersion = 24;
constexpr uint32_t kLoopback = 0x7F000001;

// Sits between client and host and drops a share of what passes each way.
struct LossyRelay {
    eng::net::UdpSocket client_side, host_side;
    Address client, host;
    std::mt19937 rng{7};
    double loss = 0.0;
    uint8_t buffer[2048];

    bool open(const Address& host_address) {
        host = host_address;
        return client_side.open(0, kLoopback, false) && host_side.open(0, kLoopback, false);
    }
    Address address() const { return {kLoopback, client_side.local_port}; }
    void pump() {
        std::uniform_real_distribution<double> u(0, 1);
        Address from;
        int n;
        while ((n = client_side.receive(from, buffer, int(sizeof buffer))) >= 0) {
            client = from;
            if (u(rng) >= loss) host_side.send_to(host, buffer, size_t(n));
        }
        while ((n = host_side.receive(from, buffer, int(sizeof buffer))) >= 0)
            if (client.port != 0 && u(rng) >= loss) client_side.send_to(client, buffer, size_t(n));
    }
};

struct Pair {
    eng::net::Host host;
    eng::net::Client client;
    LossyRelay relay;
    bool relayed = false;
    std::vector<Event> host_events, client_events;
    double t = 1.0;
    bool ok = false;

    explicit Pair(double loss) {
        if (!host.start(0, 4, kVersion, kLoopback)) return;
        // The per-peer rate limits would drop a client this fast: measure
        // the layer itself.
        host.message_rate = 0;
        host.packet_rate = 0;
        // A client uploads little; this one plays a download's sender, whose
        // receiver may hold a whole window behind a lost piece.
        host.max_held_bytes = size_t(eng::net::kReliableWindow) * eng::net::kMaxPiece;
        Address to{kLoopback, host.socket.local_port};
        if (loss > 0) {
            if (!relay.open(to)) return;
            relay.loss = loss;
            relayed = true;
            to = relay.address();
        }
        client.connect(to, kVersion, t);
        for (int i = 0; i < 100000 && !(client.state == eng::net::Client::connected && !host.peers.empty()); ++i) {
            frame();
            sched_yield();
        }
        ok = client.state == eng::net::Client::connected;
    }
    void pump() {
        if (relayed) relay.pump();
    }
    void frame() {
        client.poll(client_events, t);
        pump();
        host.poll(host_events, t);
        host.flush(t);
        pump();
        client.flush(t);
        t += 1.0 / 120;
    }
    std::string lost_reason;
    size_t take_messages() {
        size_t n = 0;
        for (const Event& e : host_events) n += e.kind == Event::kMessage;
        for (const Event& e : client_events)
            if (e.kind == Event::kDisconnected) lost_reason = e.reason;
        host_events.clear();
        client_events.clear();
        return n;
    }
};

void run(benchmark::State& state, size_t message_size, bool reliable, double loss) {
    Pair pair(loss);
    if (!pair.ok) {
        state.SkipWithError("no loopback link");
        return;
    }
    const int batch = int(state.range(0));
    const Bytes message(message_size, 0x5A);
    const uint64_t bytes_before = pair.client.connection->bytes_sent;
    size_t delivered = 0, queued = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) pair.client.send(message, reliable);
        queued += size_t(batch);
        pair.frame();
        delivered += pair.take_messages();
    }
    // Let what is still in flight land, outside the timing.
    for (int i = 0; i < 4000 && delivered < queued && pair.client.connection; ++i) {
        pair.frame();
        delivered += pair.take_messages();
        sched_yield();
    }
    if (!pair.client.connection) {
        state.SkipWithError(("link lost: " + pair.lost_reason).c_str());
        return;
    }
    const double wire = double(pair.client.connection->bytes_sent - bytes_before);
    state.SetItemsProcessed(int64_t(delivered));
    state.counters["wire_bytes_per_msg"] = delivered ? wire / double(delivered) : 0.0;
    state.counters["delivered_pct"] = queued ? 100.0 * double(delivered) / double(queued) : 0.0;
    state.counters["resends"] = double(pair.client.connection->resends);
    state.counters["resends_per_msg"] = delivered ? double(pair.client.connection->resends) / double(delivered) : 0.0;
}

// The sender alone, in memory: 1,000 pieces in flight and not yet due, 32
// new ones a flush, the 32 oldest acknowledged after it.
void BM_BuildPacketsWith1000InFlight(benchmark::State& state) {
    eng::net::Connection c(1, 0.0);
    std::vector<Bytes> out;
    const Bytes piece(1000, 0x5A);
    for (int i = 0; i < 1000; ++i) c.queue(piece, true);
    while (c.reliable_out.back().last_sent < 0) {
        out.clear();
        c.build_packets(out, 1.0);
    }
    size_t packets = 0;
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i) c.queue(piece, true);
        out.clear();
        c.build_packets(out, 1.0);
        packets += out.size();
        for (int i = 0; i < 32; ++i) c.reliable_out.pop_front();
    }
    state.SetItemsProcessed(int64_t(packets));
}

// 100,000 connect requests of a wrong version from 100 ports on another
// thread while the host polls once a tick: the longest single poll, with a
// budget of 2,048 datagrams a poll and with none (0: read until empty).
void BM_HostPollUnderConnectFlood(benchmark::State& state) {
    constexpr int kFlood = 100000;
    for (auto _ : state) {
        eng::net::Host host;
        if (!host.start(0, 516, kVersion, kLoopback)) {
            state.SkipWithError("no host");
            return;
        }
        host.max_datagrams_per_poll = uint32_t(state.range(0));
        const Address to{kLoopback, host.socket.local_port};
        std::atomic<bool> done{false};
        std::thread flooder([&] {
            std::vector<std::unique_ptr<eng::net::UdpSocket>> ports;
            for (int i = 0; i < 100; ++i) {
                ports.push_back(std::make_unique<eng::net::UdpSocket>());
                ports.back()->open(0, kLoopback, false);
            }
            const Bytes c = eng::net::connect_datagram(1, kVersion + 1);
            for (int i = 0; i < kFlood; ++i) ports[size_t(i) % ports.size()]->send_to(to, c.data(), c.size());
            done = true;
        });
        std::vector<Event> events;
        double t = 1.0, longest = 0.0;
        int polls = 0, after = 0;
        while (after < 50) {  // then what is left in the socket drains
            const auto begin = std::chrono::steady_clock::now();
            host.poll(events, t);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            longest = std::max(longest, took);
            events.clear();
            t += 1.0 / 120;
            ++polls;
            if (done) ++after;
        }
        flooder.join();
        state.counters["longest_poll_ms"] = longest * 1000.0;
        state.counters["polls"] = polls;
    }
}

void BM_SmallUnreliable(benchmark::State& state) { run(state, 16, false, 0.0); }
void BM_Reliable1KiB(benchmark::State& state) { run(state, 1024, true, 0.0); }
void BM_Reliable1KiBLoss5(benchmark::State& state) { run(state, 1024, true, 0.05); }

} // namespace

BENCHMARK(BM_BuildPacketsWith1000InFlight);
BENCHMARK(BM_HostPollUnderConnectFlood)->Arg(2048)->Arg(0)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallUnreliable)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_Reliable1KiB)->Arg(1)->Arg(4)->Arg(8)->Arg(11)->Arg(12)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_Reliable1KiBLoss5)->Arg(1)->Arg(8)->Arg(16)->Arg(24);
