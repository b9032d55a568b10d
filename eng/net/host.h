// The server end of the connection layer: one UDP socket, a table of peers
// each with its own Connection, the handshake that admits or refuses
// clients, per-address and per-peer limits, time-outs, and the events
// (connected, disconnected with a reason, message) the game server drains
// once per tick.
//
// What a stranger can make it spend is bounded: one poll reads at most
// `max_datagrams_per_poll` datagrams, rejects are rate-limited per address,
// and a peer is dropped when it holds too much out of order or stops
// acknowledging while it still sends.
//
// Belongs to the game server's thread and takes no lock. Reads no clock: the
// owner passes `now` to poll and flush. Knows nothing of the game's messages:
// it delivers and sends byte strings by peer id. Datagrams without the magic
// go to `raw_handler`. Datagram layouts are in datagram.h and connection.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/message.h"
#include "eng/net/address.h"
#include "eng/net/connection.h"
#include "eng/net/socket.h"

namespace eng::net {

struct Event {
    enum Kind : uint32_t { kConnected = 0, kDisconnected = 1, kMessage = 2 };
    uint32_t kind = kConnected;
    uint32_t peer = 0;
    Bytes bytes;        // kMessage only
    std::string reason; // kDisconnected only
};

using RawHandler = std::function<void(const Address&, std::span<const uint8_t>)>;

struct Host {
    struct Peer {
        uint32_t id = 0;
        Address address;
        uint32_t nonce = 0;
        std::unique_ptr<Connection> connection;
        float message_allowance = 0.0f;
        float packet_allowance = 0.0f;
        double last_charge = 0.0;
    };
    struct AddressStats {
        uint32_t connections = 0;
        std::vector<double> attempts;
        std::vector<double> rejects;  // times of reject datagrams sent
    };

    RawHandler raw_handler;
    UdpSocket socket;
    bool running = false;
    uint32_t max_peers = 0;
    uint32_t version = 0;
    uint32_t next_peer_id = 1;
    uint64_t token_seed = 0;
    uint32_t max_per_address = 16;
    uint32_t max_attempts_per_minute = 30;
    float message_rate = 256.0f;
    float message_burst = 768.0f;
    float packet_rate = 256.0f;
    float packet_burst = 768.0f;
    bool limit_loopback = false;
    // A reject answers 13 bytes with about a hundred, so a spoofed sender
    // gets only this many per address a minute; 0 = no limit.
    uint32_t max_rejects_per_minute = 30;
    // One poll reads at most this many datagrams; the rest wait for the
    // next tick, so a flood cannot stall the server's tick.
    uint32_t max_datagrams_per_poll = 2048;
    // Bytes a peer may have held ahead of a missing reliable piece.
    size_t max_held_bytes = 256 * 1024;
    std::unordered_map<uint32_t, Peer> peers;
    std::unordered_map<Address, uint32_t, AddressHash> peer_by_address;
    std::unordered_map<uint32_t, AddressStats> address_stats;
    double last_sweep = 0.0;
    std::vector<Event> pending_events;

    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    bool start(uint16_t port, uint32_t max_peers, uint32_t version, uint32_t bind_ip = 0);
    void stop();
    void poll(std::vector<Event>& events, double now);
    void flush(double now);
    void send(uint32_t peer, Bytes message, bool reliable);
    void drop_peer(uint32_t peer, const std::string& reason);

    Address peer_address(uint32_t peer) const;
    // A copy: a pointer into the peer would dangle once poll removes it.
    std::optional<float> peer_rtt(uint32_t peer) const;
    // Reliable pieces (of at most kMaxPiece bytes) not yet acknowledged.
    uint64_t pending_reliable(uint32_t peer) const;
    // Reliable messages not yet wholly acknowledged, however many pieces each.
    uint64_t pending_reliable_messages(uint32_t peer) const;

    void remove_peer(uint32_t peer, const std::string& reason, bool notify);
    // The refusal text, or null when the address may connect.
    const char* check_address(const Address& address, double now);
    bool charge_peer(Peer& peer, uint32_t messages, double now);
    void reject(uint32_t nonce, const Address& address, const std::string& reason);
    // Whether a reject may go to the address now (and counts it when so).
    bool may_reject(const Address& address, double now);
    bool send_raw(const Address& address, const Bytes& bytes);

private:
    void handle_connect(std::span<const uint8_t> d, const Address& from, std::vector<Event>& events, double now);
    void handle_data(std::span<const uint8_t> d, Peer& peer, std::vector<Event>& events, double now);
    void take_pending(std::vector<Event>& events);
    uint32_t make_token(uint32_t nonce) const;

    uint8_t receive_buffer_[2048];
    std::vector<Bytes> messages_;  // one data packet's messages, reused
    std::vector<Bytes> packets_;   // one peer's packets of a flush, reused
    std::vector<uint32_t> expired_;
    std::vector<std::pair<uint32_t, const char*>> stalled_;
};

} // namespace eng::net
