// One link of the connection layer, the same at both ends: it queues
// outgoing messages, builds the data packets of one flush, and takes apart
// received data packets into delivered messages. Reliable messages are cut
// into pieces, resent until acknowledged and delivered once and in order;
// unreliable ones are sent once and delivered at most once, in any order.
//
// Belongs to its owner's thread (the host's peers on the server thread, the
// client's on the main thread) and takes no lock. Reads no clock: every call
// that needs the time takes `now` (seconds of the monotonic clock). Never
// touches a socket: the owner sends what build_packets returns.
//
//   data packet  offset size field
//                0      4    magic "TLN1"
//                4      1    kind 4
//                5      4    token
//                9      2    sequence number (u16, wrapping, from 0)
//                11     2    ack: newest sequence number taken in (0 before any)
//                13     4    ack bits: bit i = packet (ack - 1 - i) taken in
//                17     ...  entries to the end of the datagram
//
//   entry        flags   1 byte  1 reliable piece, 2 more pieces follow (with 1),
//                                4 keep-alive (sent alone as 04 00), 0 unreliable
//                id      u16     only when flags bit 0 is set
//                length  varint
//                bytes   length
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <vector>

#include "eng/message.h"

namespace eng::net {

constexpr size_t kMaxPacket = 1200;
constexpr size_t kPacketHead = 17;
constexpr size_t kMaxPiece = 1000;
constexpr size_t kMaxUnreliable = 1100;
constexpr size_t kMaxUnreliableQueued = 257;
constexpr uint16_t kReliableWindow = 1024;
constexpr size_t kSentHistory = 1024;
constexpr size_t kMaxMessage = 65536;
constexpr size_t kMaxDelivered = 4096;
constexpr int kMaxPacketsPerFlush = 32;

struct Connection {
    struct Piece {
        uint16_t id = 0;
        uint8_t flags = 1;
        Bytes bytes;
        double last_sent = -1.0;
        bool acked = false;
    };
    struct SentRecord {
        uint16_t seq = 0;
        double sent_time = -1.0;
        bool acked = false;
        bool had_keepalive = false;
        std::vector<uint16_t> ids;
    };
    struct PieceIn {
        uint8_t flags = 0;
        Bytes bytes;
    };

    uint32_t token = 0;
    float rtt = 0.1f;
    float loss = 0.0f;
    uint64_t bytes_sent = 0;
    uint64_t bytes_received = 0;
    uint32_t packets_sent = 0;
    uint32_t packets_received = 0;
    uint32_t resends = 0;
    double last_receive = 0.0;
    double last_send = -1.0;
    double last_keepalive = -1.0;
    bool rtt_valid = false;
    double last_loss_update = 0.0;
    uint16_t next_seq = 0;
    uint16_t next_reliable_id = 0;
    std::deque<Piece> reliable_out;
    std::deque<Bytes> unreliable_out;
    std::array<SentRecord, kSentHistory> sent;
    bool received_any = false;
    uint16_t remote_seq = 0;
    uint32_t remote_bits = 0;
    bool ack_pending = false;
    double ack_due = 0.0;
    uint16_t next_in_id = 0;
    std::unordered_map<uint16_t, PieceIn> pieces_in;
    Bytes assembling;
    std::deque<Bytes> delivered;
    // Latched: "flooding" or "message too large".
    const char* error = nullptr;

    Connection(uint32_t token, double now);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void queue(Bytes message, bool reliable);
    void build_packets(std::vector<Bytes>& out, double now);
    // `r` stands just after the token (offset 9) of a data packet whose token
    // the owner has already compared.
    void receive(Reader& r, uint64_t datagram_length, double now);
    bool pop_message(Bytes& out);

    void update_loss(double now);
    void on_ack(uint16_t seq, double now);
    void on_reliable_piece(uint16_t id, uint8_t flags, std::span<const uint8_t> bytes);

    double resend_timeout() const;

private:
    Bytes building_;                     // the packet being built
    std::vector<uint16_t> scratch_ids_;  // its reliable ids; swapped into `sent`
};

} // namespace eng::net
