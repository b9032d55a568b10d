// The connection layer's datagram reader over arbitrary bytes: the handshake
// and disconnect fields, then a run of data packets into one connection.
//
//   input  the whole input is first read as one datagram; then it is cut
//          into chunks of [u16 length][bytes], each the body of a data
//          packet (from its sequence number on) under the right token.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "eng/net/connection.h"
#include "eng/net/datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace eng::net;
    std::span<const uint8_t> whole(data, size);
    (void)has_magic(whole);
    (void)read_u32_at(whole, 5);
    (void)read_u32_at(whole, 9);
    if (read_reason(whole).size() > kMaxReason) abort();

    constexpr uint32_t token = 0x1234567;
    Connection c(token, 0.0);
    // Small enough that held pieces reach it.
    c.max_held_bytes = 4000;
    c.queue(Bytes(3000, 1), true);
    c.queue(Bytes(10, 2), false);
    std::vector<Bytes> out;
    Bytes m;
    double now = 0.0;
    size_t at = 0;
    while (at + 2 <= size) {
        size_t n = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        if (n > size - at) n = size - at;
        Bytes d;
        write_head(d, kData);
        put_u32(d, token);
        d.insert(d.end(), data + at, data + at + n);
        at += n;
        Reader r{d.data(), d.size(), 9};
        c.receive(r, d.size(), now);
        while (c.pop_message(m))
            if (m.size() > kMaxMessage) abort();
        if (c.pieces_in.size() > kReliableWindow) abort();
        size_t held = 0;
        for (const auto& [id, piece] : c.pieces_in) held += piece.bytes.size();
        if (held != c.held_bytes || held > c.max_held_bytes) abort();
        now += 0.01;
        out.clear();
        c.build_packets(out, now);
        if (out.size() > size_t(kMaxPacketsPerFlush)) abort();
        for (const Bytes& p : out)
            if (p.size() > kMaxPacket) abort();
    }
    return 0;
}
