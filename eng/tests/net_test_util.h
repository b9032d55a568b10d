// Shared pieces of the network tests: hand-built datagrams, raw sockets on
// 127.0.0.1 that play the other end, and waits for the loopback device.
#pragma once

#include <sched.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/message.h"
#include "eng/net/address.h"
#include "eng/net/connection.h"
#include "eng/net/datagram.h"
#include "eng/net/socket.h"

namespace nettest {

using eng::net::Bytes;

constexpr uint32_t kLoopback = 0x7F000001;

inline Bytes data_packet(uint32_t token, uint16_t seq, uint16_t ack, uint32_t bits) {
    Bytes p;
    eng::net::write_head(p, eng::net::kData);
    eng::net::put_u32(p, token);
    eng::net::put_u16(p, seq);
    eng::net::put_u16(p, ack);
    eng::net::put_u32(p, bits);
    return p;
}

inline void add_unreliable(Bytes& p, const Bytes& m) {
    eng::net::put_byte(p, 0);
    eng::net::write_blob(p, m.data(), m.size());
}

inline void add_reliable(Bytes& p, uint16_t id, uint8_t flags, const Bytes& m) {
    eng::net::put_byte(p, flags);
    eng::net::put_u16(p, id);
    eng::net::write_blob(p, m.data(), m.size());
}

inline void feed(eng::net::Connection& c, const Bytes& packet, double now) {
    eng::net::Reader r{packet.data(), packet.size(), 9};
    c.receive(r, packet.size(), now);
}

inline std::vector<Bytes> drain(eng::net::Connection& c) {
    std::vector<Bytes> out;
    Bytes m;
    while (c.pop_message(m)) out.push_back(m);
    return out;
}

inline Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The loopback device may hand a datagram on a moment after sendto returns
// when the machine is busy, so positive waits spin (bounded) on real time.
template <typename Pred>
bool spin_until(Pred pred, double seconds = 3.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        sched_yield();
    }
    return true;
}

// A bare socket on 127.0.0.1 that plays a client or a server by hand.
struct RawPeer {
    eng::net::UdpSocket socket;
    std::vector<std::pair<eng::net::Address, Bytes>> inbox;

    RawPeer() { socket.open(0, kLoopback, false); }
    eng::net::Address address() const { return {kLoopback, socket.local_port}; }
    void send(const eng::net::Address& to, const Bytes& b) { socket.send_to(to, b.data(), b.size()); }
    void pull() {
        uint8_t buf[4096];
        eng::net::Address from;
        int n;
        while ((n = socket.receive(from, buf, sizeof buf)) >= 0) inbox.emplace_back(from, Bytes(buf, buf + n));
    }
    // Waits until `count` datagrams are in the inbox.
    bool wait_for(size_t count, double seconds = 3.0) {
        return spin_until([&] { pull(); return inbox.size() >= count; }, seconds);
    }
    std::vector<Bytes> of_kind(uint8_t kind) const {
        std::vector<Bytes> out;
        for (const auto& [from, b] : inbox)
            if (b.size() >= 5 && eng::net::has_magic(b) && b[4] == kind) out.push_back(b);
        return out;
    }
};

// Collects log lines for the test's lifetime.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        eng::set_log_sink([this](int, const std::string& text) { lines.push_back(text); });
    }
    ~LogCapture() { eng::set_log_sink(nullptr); }
    bool has(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

} // namespace nettest
