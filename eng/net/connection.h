// One link of the connection layer, the same at both ends: it queues
// outgoing messages, builds the data packets of one flush, and takes apart
// received data packets into delivered messages. Reliable messages are cut
// into pieces, resent until acknowledged and delivered once and in order;
// unreliable ones are sent once and delivered at most once, in any order.
//
// A piece counts as lost once its resend time-out has passed and the peer
// has acknowledged a later packet; without any such ack it waits twice as
// long, backing off. `send_fault` tells the owner when a peer has taken
// nothing in for too long.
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
// A packet's ack reports 33 packets. A receiver acknowledges once half that
// many arrived unacknowledged, and a flush that owes acknowledgements for
// more than 33 packets sends extra ack-only packets for the older ones
// (at most this many), so that a sender bursting faster than the receiver
// flushes never sees arrived packets as lost.
constexpr uint32_t kAckAfterPackets = 16;
constexpr int kMaxExtraAcks = 8;
constexpr size_t kReceivedHistory = 1024;
// A piece resent with no sign that the peer takes anything in waits twice
// as long each time, up to this; so does one lost more than kFreeResends
// times while later packets were acknowledged (a peer that acknowledges
// only what carries no reliable piece).
constexpr double kMaxResendWait = 2.0;
constexpr uint8_t kFreeResends = 8;
// A peer is given up when its oldest unacknowledged piece was first sent
// this long ago, or when this many pieces wait for it.
constexpr double kMaxUnackedAge = 12.0;
constexpr size_t kMaxReliableQueued = 8192;
// Loss is estimated over sampled packets: every packet at low rates, every
// n-th one at high rates, n set from the rate so that the ring of samples
// reaches 4 s back. The gaps between samples vary at random around n, so
// that no pattern in the losses lines up with the sampling.
constexpr size_t kLossSamples = 1024;
constexpr double kLossSampleSpan = 4.0;

struct Connection {
    struct Piece {
        uint16_t id = 0;
        uint8_t flags = 1;
        Bytes bytes;
        double last_sent = -1.0;
        double first_sent = -1.0;
        uint16_t seq = 0;    // the packet that carried it last
        uint8_t backoffs = 0;  // doublings of its wait
        uint8_t resent = 0;    // times sent again
        bool acked = false;
    };
    struct SentRecord {
        uint16_t seq = 0;
        double sent_time = -1.0;
        bool acked = false;
        bool had_keepalive = false;
        int16_t sample = -1;  // its loss sample, when it has one
        std::vector<uint16_t> ids;
    };
    struct LossSample {  // 16 bytes: 1024 of them per connection
        double sent_time = -1.0;
        uint16_t seq = 0;
        bool acked = false;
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
    // Reliable messages with a piece still in `reliable_out`: a message of
    // many pieces counts once, for senders that pace whole messages.
    size_t reliable_messages_out = 0;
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
    // Latched: "flooding", "message too large" or "too much held out of order".
    const char* error = nullptr;

    // Bytes of `pieces_in`, and the most it may hold. The default is what a
    // full receive window of largest pieces takes; the host sets less.
    size_t held_bytes = 0;
    size_t max_held_bytes = size_t(kReliableWindow) * kMaxPiece;
    // The newest packet of ours the peer acknowledged: a piece counts as lost
    // only once the peer has acknowledged a packet sent after it.
    bool ack_heard = false;
    uint16_t newest_ack = 0;
    // The peer's packets taken in: bit (seq mod 1024), for acks of older ones.
    std::array<uint64_t, kReceivedHistory / 64> received_ring{};
    uint16_t ack_sent = 0;      // the newest of its packets our acks reported
    uint32_t unacked_in = 0;    // its packets taken in since we last sent one
    std::array<LossSample, kLossSamples> loss_samples;
    size_t next_sample = 0;
    uint32_t sample_stride = 1;
    uint32_t until_sample = 0;
    uint32_t sample_dice = 0x9E3779B9u;  // spaces samples at random around the stride
    uint32_t packets_at_loss_update = 0;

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
    // The wait before a piece goes again: the resend time-out, doubled per
    // back-off, at most kMaxResendWait (or the time-out when longer).
    double resend_wait(uint8_t backoffs) const;
    // Why the owner should give this link up on the sending side: "not
    // acknowledging" or "send queue full"; null while all is well.
    const char* send_fault(double now) const;

private:
    void begin_packet(Bytes& p, uint16_t ack, uint32_t bits);
    void finish_packet(Bytes& p, std::vector<Bytes>& out, double now, bool had_keepalive);
    void send_extra_acks(std::vector<Bytes>& out, int& count, double now);
    bool was_received(uint16_t seq) const;
    void mark_received(uint16_t seq);
    uint32_t bits_before(uint16_t seq) const;

    Bytes building_;                     // the packet being built
    uint16_t building_ack_ = 0;          // the ack it carries
    std::vector<uint16_t> scratch_ids_;  // its reliable ids; swapped into `sent`
};

} // namespace eng::net
