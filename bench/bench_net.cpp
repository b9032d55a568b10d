// Client to host over real sockets on 127.0.0.1: messages per second and
// bytes on the wire per message, for small unreliable messages and for
// 1 KiB reliable ones. Each iteration is one frame: the client queues a
// batch, flushes, the host polls and flushes its acknowledgements, the
// client polls. Time is advanced by hand, one server tick (1/120 s) a
// frame; the figures are in real time.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <vector>

#include "eng/net/client.h"
#include "eng/net/host.h"

namespace {

using eng::net::Bytes;
using eng::net::Event;

constexpr uint32_t kVersion = 24;

struct Pair {
    eng::net::Host host;
    eng::net::Client client;
    std::vector<Event> host_events, client_events;
    double t = 1.0;
    bool ok = false;

    Pair() {
        if (!host.start(0, 4, kVersion, 0x7F000001)) return;
        // The per-peer rate limits would drop a client this fast: measure
        // the layer itself.
        host.message_rate = 0;
        host.packet_rate = 0;
        client.connect({0x7F000001, host.socket.local_port}, kVersion, t);
        for (int i = 0; i < 100000 && !(client.state == eng::net::Client::connected && !host.peers.empty()); ++i) {
            frame();
            sched_yield();
        }
        ok = client.state == eng::net::Client::connected;
    }
    void frame() {
        client.poll(client_events, t);
        host.poll(host_events, t);
        host.flush(t);
        client.flush(t);
        t += 1.0 / 120;
    }
    size_t take_messages() {
        size_t n = 0;
        for (const Event& e : host_events) n += e.kind == Event::kMessage;
        host_events.clear();
        client_events.clear();
        return n;
    }
};

void run(benchmark::State& state, size_t message_size, bool reliable) {
    Pair pair;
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
    for (int i = 0; i < 2000 && delivered < queued; ++i) {
        pair.frame();
        delivered += pair.take_messages();
        sched_yield();
    }
    if (!pair.client.connection) {
        state.SkipWithError("link lost");
        return;
    }
    const double wire = double(pair.client.connection->bytes_sent - bytes_before);
    state.SetItemsProcessed(int64_t(delivered));
    state.counters["wire_bytes_per_msg"] = delivered ? wire / double(delivered) : 0.0;
    state.counters["delivered_pct"] = queued ? 100.0 * double(delivered) / double(queued) : 0.0;
    state.counters["resends"] = double(pair.client.connection->resends);
}

void BM_SmallUnreliable(benchmark::State& state) { run(state, 16, false); }
void BM_Reliable1KiB(benchmark::State& state) { run(state, 1024, true); }

} // namespace

BENCHMARK(BM_SmallUnreliable)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_Reliable1KiB)->Arg(1)->Arg(4)->Arg(8)->Arg(16);
