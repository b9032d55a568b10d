#include "eng/net/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "eng/tests/net_test_util.h"

using eng::net::Bytes;
using eng::net::Connection;
using namespace nettest;

namespace {

constexpr uint32_t kToken = 0x1234567;

std::vector<Bytes> flush(Connection& c, double now) {
    std::vector<Bytes> out;
    c.build_packets(out, now);
    return out;
}

// The entries of a packet, for checking what a flush wrote.
struct Entry {
    uint8_t flags;
    uint16_t id;
    Bytes bytes;
};

std::vector<Entry> entries_of(const Bytes& packet) {
    std::vector<Entry> out;
    eng::net::Reader r{packet.data(), packet.size(), eng::net::kPacketHead};
    while (r.left() > 0) {
        Entry e{};
        e.flags = r.byte();
        if (e.flags & 1) e.id = r.u16();
        uint64_t n = r.varint();
        e.bytes.assign(r.data + r.pos, r.data + r.pos + n);
        r.pos += n;
        out.push_back(e);
    }
    EXPECT_FALSE(r.bad);
    return out;
}

std::vector<Entry> all_entries(const std::vector<Bytes>& packets) {
    std::vector<Entry> out;
    for (const Bytes& p : packets)
        for (Entry& e : entries_of(p))
            if (!(e.flags & 4)) out.push_back(std::move(e));
    return out;
}

Bytes filled(size_t n, uint8_t seed = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
    return b;
}

} // namespace

// [SECTION] Queueing and pieces

TEST(NetConnection, UnreliableUpTo1100BytesStaysUnreliableLargerGoesReliable) {
    LogCapture log;
    Connection c(kToken, 0);
    c.queue(filled(1100), false);
    EXPECT_EQ(c.unreliable_out.size(), 1u);
    EXPECT_TRUE(c.reliable_out.empty());
    EXPECT_FALSE(log.has("sent reliably"));

    c.queue(filled(1101), false);
    EXPECT_TRUE(log.has("Unreliable message of 1101 bytes sent reliably instead"));
    ASSERT_EQ(c.reliable_out.size(), 2u);
    EXPECT_EQ(c.reliable_out[0].bytes.size(), 1000u);
    EXPECT_EQ(c.reliable_out[0].flags, 3);
    EXPECT_EQ(c.reliable_out[1].bytes.size(), 101u);
    EXPECT_EQ(c.reliable_out[1].flags, 1);
    EXPECT_EQ(uint16_t(c.reliable_out[1].id - c.reliable_out[0].id), 1);
}

// What the receiving end would refuse, stopping the link, never leaves.
TEST(NetConnection, ReliableMessageAboveTheLimitIsRefusedAndLogged) {
    LogCapture log;
    Connection a(kToken, 0);
    a.queue(Bytes(eng::net::kMaxMessage + 1, 1), true);
    EXPECT_TRUE(a.reliable_out.empty());
    EXPECT_TRUE(log.has("Reliable message of 65537 bytes is above the 65536-byte limit: not sent"));
    a.queue(Bytes(eng::net::kMaxMessage, 1), true);
    EXPECT_EQ(a.reliable_out.size(), 66u);
}

TEST(NetConnection, EmptyReliableMessageIsOnePieceDeliveredEmpty) {
    Connection a(kToken, 0), b(kToken, 0);
    a.queue({}, true);
    ASSERT_EQ(a.reliable_out.size(), 1u);
    EXPECT_EQ(a.reliable_out[0].flags, 1);
    auto packets = flush(a, 0);
    ASSERT_EQ(packets.size(), 1u);
    auto e = all_entries(packets);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].flags, 1);
    EXPECT_TRUE(e[0].bytes.empty());
    feed(b, packets[0], 0);
    auto got = drain(b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].empty());
}

TEST(NetConnection, UnreliableQueueKeepsTheNewest257) {
    Connection c(kToken, 0);
    for (int i = 0; i < 300; ++i) c.queue(Bytes{uint8_t(i), uint8_t(i >> 8)}, false);
    ASSERT_EQ(c.unreliable_out.size(), 257u);
    EXPECT_EQ(c.unreliable_out.front(), (Bytes{43, 0}));
    EXPECT_EQ(c.unreliable_out.back(), (Bytes{uint8_t(299), 1}));
}

TEST(NetConnection, LargeReliableMessageArrivesWholeInAnyOrder) {
    Connection a(kToken, 0), b(kToken, 0);
    const Bytes msg = filled(3500, 3);
    a.queue(msg, true);
    auto packets = flush(a, 0);
    ASSERT_EQ(packets.size(), 4u);
    std::vector<size_t> sizes;
    for (const auto& e : all_entries(packets)) sizes.push_back(e.bytes.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{1000, 1000, 1000, 500}));
    for (const Bytes& p : packets) EXPECT_LE(p.size(), eng::net::kMaxPacket);

    const size_t order[] = {2, 3, 1, 0};
    for (size_t k = 0; k < 4; ++k) {
        feed(b, packets[order[k]], 0.01);
        auto got = drain(b);
        if (k < 3) {
            EXPECT_TRUE(got.empty()) << k;
        } else {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], msg);
        }
    }
    feed(b, packets[0], 0.02);  // a late copy delivers nothing more
    EXPECT_TRUE(drain(b).empty());
}

TEST(NetConnection, AMessageCountsAsWaitingUntilItsLastPieceIsAcknowledged) {
    Connection a(kToken, 0), b(kToken, 0);
    a.queue(filled(2500, 1), true);  // three pieces
    a.queue(filled(10, 2), true);
    a.queue(Bytes{}, true);
    EXPECT_EQ(a.reliable_out.size(), 5u);
    EXPECT_EQ(a.reliable_messages_out, 3u);
    auto packets = flush(a, 0);
    ASSERT_GE(packets.size(), 3u);

    // Two of the first message's three pieces arrive: it still waits.
    feed(b, packets[0], 0.01);
    feed(b, packets[1], 0.01);
    for (const Bytes& q : flush(b, 0.05)) feed(a, q, 0.05);
    EXPECT_EQ(a.reliable_out.size(), 3u);
    EXPECT_EQ(a.reliable_messages_out, 3u);

    for (size_t i = 2; i < packets.size(); ++i) feed(b, packets[i], 0.06);
    EXPECT_EQ(drain(b).size(), 3u);
    for (const Bytes& q : flush(b, 0.1)) feed(a, q, 0.1);
    EXPECT_TRUE(a.reliable_out.empty());
    EXPECT_EQ(a.reliable_messages_out, 0u);
}

TEST(NetConnection, HeldPiecesAreDeliveredInIdOrderOnceTheGapFills) {
    Connection b(kToken, 0);
    b.next_in_id = 4;
    Bytes p = data_packet(kToken, 0, 0, 0);
    for (uint16_t id : {5, 6, 7}) add_reliable(p, id, 1, Bytes{uint8_t(id)});
    feed(b, p, 0);
    EXPECT_TRUE(drain(b).empty());
    Bytes q = data_packet(kToken, 1, 0, 0);
    add_reliable(q, 4, 1, Bytes{4});
    feed(b, q, 0);
    EXPECT_EQ(drain(b), (std::vector<Bytes>{{4}, {5}, {6}, {7}}));
    EXPECT_EQ(b.next_in_id, 8);
    EXPECT_TRUE(b.pieces_in.empty());
}

TEST(NetConnection, ReliableIdsOutsideTheReceiveWindowAreIgnored) {
    Connection b(kToken, 0);
    Bytes p = data_packet(kToken, 0, 0, 0);
    add_reliable(p, 1024, 1, Bytes{1});
    add_reliable(p, 1023, 1, Bytes{2});
    add_reliable(p, 65535, 1, Bytes{3});  // behind the window: an old duplicate
    feed(b, p, 0);
    EXPECT_EQ(b.pieces_in.size(), 1u);
    EXPECT_TRUE(b.pieces_in.count(1023));
}

TEST(NetConnection, ReassemblyAboveTheLimitStopsTheConnection) {
    struct Case {
        size_t size;
        const char* error;
    };
    for (Case c : {Case{65536, nullptr}, Case{65537, "message too large"}}) {
        Connection a(kToken, 0), b(kToken, 0);
        a.queue(filled(65536), true);
        if (c.size > 65536) {
            // This end refuses such a message, so another sender is played:
            // the last piece says more follow, and one more byte does.
            a.reliable_out.back().flags = 3;
            a.queue(filled(c.size - 65536), true);
        }
        double t = 0;
        while (!a.reliable_out.empty() && t < 5) {
            for (const Bytes& p : flush(a, t)) feed(b, p, t);
            for (const Bytes& p : flush(b, t)) feed(a, p, t);
            t += 0.1;
            if (b.error) break;
        }
        auto got = drain(b);
        if (c.error) {
            EXPECT_STREQ(b.error, c.error);
            EXPECT_TRUE(got.empty());
            // Latched: later packets are ignored whole.
            double before = b.last_receive;
            Bytes p = data_packet(kToken, 999, 0, 0);
            add_unreliable(p, Bytes{1});
            feed(b, p, t + 1);
            EXPECT_EQ(b.last_receive, before);
            EXPECT_TRUE(drain(b).empty());
        } else {
            EXPECT_EQ(b.error, nullptr);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].size(), c.size);
        }
    }
}

TEST(NetConnection, MoreThan4096WaitingMessagesIsFlooding) {
    Connection b(kToken, 0);
    uint16_t seq = 0;
    while (!b.error && seq < 20) {
        Bytes p = data_packet(kToken, seq++, 0, 0);
        while (p.size() + 2 <= eng::net::kMaxPacket) add_unreliable(p, {});
        feed(b, p, 0);
    }
    EXPECT_STREQ(b.error, "flooding");
    EXPECT_EQ(b.delivered.size(), 4097u);
}

TEST(NetConnection, EntryRunningPastThePacketKeepsTheEntriesBefore) {
    Connection b(kToken, 0);
    Bytes p = data_packet(kToken, 0, 0, 0);
    add_unreliable(p, Bytes{1, 2});
    eng::net::put_byte(p, 0);
    eng::net::put_varint(p, 50);
    p.push_back(9);
    feed(b, p, 0);
    EXPECT_EQ(drain(b), (std::vector<Bytes>{{1, 2}}));
}

TEST(NetConnection, KeepAliveBitWinsAndUnreliableIgnoresBit1) {
    Connection b(kToken, 0);
    Bytes p = data_packet(kToken, 0, 0, 0);
    eng::net::put_byte(p, 5);  // reliable and keep-alive: a keep-alive
    eng::net::put_u16(p, 0);
    eng::net::write_blob(p, "zz");
    eng::net::put_byte(p, 2);  // "more" without "reliable": unreliable
    eng::net::write_blob(p, "u");
    feed(b, p, 0);
    EXPECT_EQ(drain(b), (std::vector<Bytes>{text_bytes("u")}));
    EXPECT_EQ(b.next_in_id, 0);
    EXPECT_TRUE(b.ack_pending);
    EXPECT_EQ(b.ack_due, 0.0);
}

// [SECTION] Sequence window

TEST(NetConnection, DuplicateAndStalePacketsAreIgnoredWhole) {
    Connection b(kToken, 0);
    auto packet = [](uint16_t seq) {
        Bytes p = data_packet(kToken, seq, 0, 0);
        add_unreliable(p, Bytes{uint8_t(seq)});
        return p;
    };
    feed(b, packet(100), 1);
    feed(b, packet(100), 2);
    EXPECT_EQ(b.packets_received, 1u);
    EXPECT_EQ(b.last_receive, 1.0);
    feed(b, packet(67), 3);  // 33 behind
    EXPECT_EQ(b.packets_received, 1u);
    feed(b, packet(68), 4);  // 32 behind
    EXPECT_EQ(b.packets_received, 2u);
    EXPECT_EQ(b.remote_bits, 1u << 31);
    feed(b, packet(68), 5);
    EXPECT_EQ(b.packets_received, 2u);
    EXPECT_EQ(b.bytes_received, 2 * packet(100).size());
    EXPECT_EQ(drain(b), (std::vector<Bytes>{{100}, {68}}));
}

TEST(NetConnection, SequenceJumpsShiftTheAckBits) {
    struct Case {
        std::vector<uint16_t> seqs;
        uint16_t remote_seq;
        uint32_t bits;
    };
    const Case cases[] = {
        {{0, 1}, 1, 0x1},
        {{0, 1, 3}, 3, 0x6},
        {{0, 1, 41}, 41, 0},
        {{0, 32}, 32, 1u << 31},
        {{0, 33}, 33, 0},
        {{65535, 2}, 2, 0x4},  // across the wrap
        {{10, 8, 9}, 10, 0x3},
    };
    for (const Case& c : cases) {
        Connection b(kToken, 0);
        for (uint16_t s : c.seqs) feed(b, data_packet(kToken, s, 0, 0), 0);
        EXPECT_EQ(b.remote_seq, c.remote_seq);
        EXPECT_EQ(b.remote_bits, c.bits) << c.seqs.back();
    }
}

TEST(NetConnection, PacketsBeforeAnyReceiveCarryNoAcksAndAcknowledgeNothing) {
    Connection a(kToken, 0), b(kToken, 0);
    a.queue(text_bytes("hello"), true);
    auto lost = flush(a, 0);  // a's packet 0 never arrives
    ASSERT_EQ(lost.size(), 1u);
    auto from_b = flush(b, 0);
    ASSERT_EQ(from_b.size(), 1u);
    const Bytes& p = from_b[0];
    EXPECT_EQ(Bytes(p.begin() + 11, p.begin() + 17), Bytes(6, 0));
    feed(a, p, 0.03);
    EXPECT_FALSE(a.sent[0].acked);
    ASSERT_EQ(a.reliable_out.size(), 1u);

    // No later packet of a's was acknowledged either, so the piece goes
    // again only after twice its wait of 0.18 s.
    EXPECT_TRUE(all_entries(flush(a, 0.35)).empty());
    auto resent = flush(a, 0.37);
    ASSERT_EQ(resent.size(), 1u);
    feed(b, resent[0], 0.37);
    EXPECT_EQ(drain(b), (std::vector<Bytes>{text_bytes("hello")}));
    for (const Bytes& q : flush(b, 0.4)) feed(a, q, 0.4);
    EXPECT_TRUE(a.reliable_out.empty());
}

TEST(NetConnection, AckOfPacketZeroAloneArrivesThroughTheNextBits) {
    Connection a(kToken, 0), b(kToken, 0);
    auto p0 = flush(a, 0);
    feed(b, p0[0], 0);
    auto ack0 = flush(b, 0);  // ack 0, no bits: not taken as an acknowledgement
    feed(a, ack0[0], 0.01);
    EXPECT_FALSE(a.sent[0].acked);
    auto p1 = flush(a, 0.1);
    feed(b, p1[0], 0.1);
    for (const Bytes& q : flush(b, 0.1)) feed(a, q, 0.11);
    EXPECT_TRUE(a.sent[0].acked);
    EXPECT_TRUE(a.sent[1].acked);
}

// [SECTION] Flushes, acknowledgements and timing

TEST(NetConnection, IdleFlushesSendHeartbeatsAndKeepAlives) {
    struct Step {
        double now;
        int packets;
        size_t size;
    };
    const Step steps[] = {
        {0.00, 1, 19}, {0.05, 0, 0}, {0.10, 1, 17}, {0.15, 0, 0},
        {0.20, 1, 17}, {0.25, 1, 19}, {0.30, 0, 0}, {0.40, 1, 17},
    };
    Connection c(kToken, 0);
    for (const Step& s : steps) {
        auto out = flush(c, s.now);
        ASSERT_EQ(int(out.size()), s.packets) << s.now;
        if (s.packets) {
            EXPECT_EQ(out[0].size(), s.size) << s.now;
        }
    }
    EXPECT_EQ(c.next_seq, 5);
    EXPECT_EQ(c.packets_sent, 5u);
    EXPECT_EQ(c.bytes_sent, 19u + 17 + 17 + 19 + 17);
}

TEST(NetConnection, MessagesAreAcknowledgedAfter15MsKeepAlivesAtOnce) {
    Connection b(kToken, 0);
    flush(b, 0.95);
    Bytes p = data_packet(kToken, 0, 0, 0);
    add_unreliable(p, Bytes{1});
    feed(b, p, 1.0);
    EXPECT_TRUE(flush(b, 1.005).empty());
    auto out = flush(b, 1.015);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 17u);

    Connection k(kToken, 0);
    flush(k, 0.95);
    Bytes q = data_packet(kToken, 0, 0, 0);
    q.push_back(4);
    q.push_back(0);
    feed(k, q, 1.0);
    EXPECT_EQ(flush(k, 1.0).size(), 1u);
}

// The piece's packet 0 is lost and the peer acknowledges packet 1 sent
// after it: from then on the piece goes again once its wait has passed.
TEST(NetConnection, ResendTimeoutFollowsRttWithinItsClamp) {
    struct Case {
        float rtt;
        double rto;
    };
    for (Case c : {Case{0.02f, 0.06}, Case{0.1f, 0.18}, Case{0.5f, 0.78}, Case{1.0f, 1.0}}) {
        Connection a(kToken, 0);
        a.rtt = c.rtt;
        EXPECT_NEAR(a.resend_timeout(), c.rto, 1e-6);
        a.queue(filled(10), true);
        ASSERT_EQ(all_entries(flush(a, 10.0)).size(), 1u);
        a.queue(Bytes{1}, false);
        ASSERT_EQ(flush(a, 10.001).size(), 1u);
        feed(a, data_packet(kToken, 0, 1, 0), 10.002);
        EXPECT_TRUE(all_entries(flush(a, 10.0 + c.rto - 0.001)).empty()) << c.rtt;
        EXPECT_EQ(all_entries(flush(a, 10.0 + c.rto + 0.0001)).size(), 1u) << c.rtt;
        EXPECT_EQ(a.resends, 1u);
    }
}

// With no acknowledgement of any later packet a piece waits twice its wait
// before it goes again, and each such resend doubles the wait, up to 2 s
// (or the time-out itself when that is longer).
TEST(NetConnection, ResendsBackOffWhileNothingIsAcknowledged) {
    Connection a(kToken, 0);
    a.rtt = 0.02f;  // time-out 0.06 s
    EXPECT_NEAR(a.resend_wait(0), 0.06, 1e-9);
    EXPECT_NEAR(a.resend_wait(1), 0.12, 1e-9);
    EXPECT_NEAR(a.resend_wait(5), 1.92, 1e-9);
    EXPECT_NEAR(a.resend_wait(6), 2.0, 1e-9);
    EXPECT_NEAR(a.resend_wait(200), 2.0, 1e-9);
    a.queue(filled(10), true);
    std::vector<double> sent_at;
    for (double t = 0; t < 12.0; t += 0.005)
        if (!all_entries(flush(a, t)).empty()) sent_at.push_back(t);
    // 0, then after 0.12, 0.24, 0.48 ... (twice each wait), then every 4 s.
    ASSERT_GE(sent_at.size(), 6u);
    for (size_t i = 1; i < sent_at.size(); ++i) {
        const double want = 2 * a.resend_wait(uint8_t(i - 1));
        EXPECT_NEAR(sent_at[i] - sent_at[i - 1], want, 0.006) << i;
    }
    EXPECT_LT(sent_at.size(), 10u);

    // A backing-off piece that spills into the flush's next packet backs off once.
    Connection b(kToken, 0);
    b.rtt = 0.02f;
    b.queue(filled(1000), true);
    b.queue(filled(1000), true);
    ASSERT_EQ(flush(b, 0).size(), 2u);
    ASSERT_EQ(all_entries(flush(b, 0.13)).size(), 2u);
    EXPECT_EQ(b.reliable_out[0].backoffs, 1);
    EXPECT_EQ(b.reliable_out[1].backoffs, 1);
}

TEST(NetConnection, RttStartsAtFirstSampleThenSmooths) {
    Connection a(kToken, 0), b(kToken, 0);
    EXPECT_FLOAT_EQ(a.rtt, 0.1f);
    feed(b, flush(a, 0)[0], 0);  // a's packet 0 carries a keep-alive
    feed(a, flush(b, 0)[0], 0);
    feed(b, flush(a, 0.1)[0], 0.1);
    feed(a, flush(b, 0.1)[0], 0.12);  // acknowledges packets 1 and 0
    EXPECT_NEAR(a.rtt, 0.12f, 1e-6);

    auto p = flush(a, 0.25);  // the next keep-alive
    feed(b, p[0], 0.25);
    feed(a, flush(b, 0.25)[0], 0.40);
    EXPECT_NEAR(a.rtt, 0.12f + 0.1f * (0.15f - 0.12f), 1e-6);
    EXPECT_TRUE(a.rtt_valid);
}

TEST(NetConnection, OutOfOrderAcksWaitForTheOldestPiece) {
    Connection a(kToken, 0), b(kToken, 0);
    for (int i = 0; i < 3; ++i) a.queue(filled(1000, uint8_t(i)), true);
    auto packets = flush(a, 0);
    ASSERT_EQ(packets.size(), 3u);
    Bytes ack12 = data_packet(kToken, 0, 2, 0x1);  // packets 2 and 1, not 0
    feed(a, ack12, 0.01);
    ASSERT_EQ(a.reliable_out.size(), 3u);
    EXPECT_FALSE(a.reliable_out[0].acked);
    EXPECT_TRUE(a.reliable_out[1].acked);
    EXPECT_TRUE(a.reliable_out[2].acked);
    // Only the unacknowledged piece goes again.
    auto again = all_entries(flush(a, 1.0));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id, 0);
    feed(a, data_packet(kToken, 1, 3, 0x7), 1.01);  // packet 3 and 2, 1, 0
    EXPECT_TRUE(a.reliable_out.empty());
}

TEST(NetConnection, LossCountsPacketsOneToThreeSecondsOld) {
    Connection a(kToken, 0), b(kToken, 0);
    for (int i = 0; i < 10; ++i) {
        auto out = flush(a, 0.1 * i + 0.1);
        if (i % 2 == 0)
            for (auto& p : out) feed(b, p, 0.1 * i + 0.1);
    }
    for (const Bytes& p : flush(b, 1.1)) feed(a, p, 1.1);
    a.update_loss(2.1);
    EXPECT_NEAR(a.loss, 0.5f, 1e-6);
    a.update_loss(2.3);  // within 0.5 s of the last update: kept
    EXPECT_NEAR(a.loss, 0.5f, 1e-6);
    a.update_loss(10);
    EXPECT_EQ(a.loss, 0.0f);

    // Both ends of the window count: 1 s and 3 s old, not 0.5 s or 3.5 s.
    Connection c(kToken, 0);
    for (double t : {6.5, 7.0, 9.0, 9.5}) ASSERT_EQ(flush(c, t).size(), 1u);
    feed(c, data_packet(kToken, 0, 2, 0), 9.6);  // acknowledges the one sent at 9.0
    c.update_loss(10.0);
    EXPECT_NEAR(c.loss, 0.5f, 1e-6);
}

TEST(NetConnection, AFlushBuildsAtMost32Packets) {
    Connection a(kToken, 0);
    for (int i = 0; i < 40; ++i) a.queue(filled(1000), true);
    auto out = flush(a, 0);
    EXPECT_EQ(out.size(), 32u);
    EXPECT_EQ(a.reliable_out.size(), 40u);
    EXPECT_EQ(all_entries(flush(a, 0.001)).size(), 8u);
}

TEST(NetConnection, OnlyPiecesWithin1024OfTheOldestAreSent) {
    Connection a(kToken, 0);
    for (int i = 0; i < 1100; ++i) a.queue(Bytes{uint8_t(i)}, true);
    size_t sent = 0;
    for (int k = 0; k < 3; ++k) sent += all_entries(flush(a, 0.001 * k)).size();
    EXPECT_EQ(sent, 1024u);
}

TEST(NetConnection, HalfAnAckWindowOfPacketsIsAcknowledgedAtOnce) {
    for (uint32_t packets : {15u, 16u}) {
        Connection b(kToken, 0);
        flush(b, 0.95);
        for (uint16_t s = 0; s < packets; ++s) {
            Bytes p = data_packet(kToken, s, 0, 0);
            add_unreliable(p, Bytes{1});
            feed(b, p, 1.0);
        }
        // 15 wait the usual 15 ms; the 16th makes the acknowledgement due.
        EXPECT_EQ(flush(b, 1.001).size(), packets >= eng::net::kAckAfterPackets ? 1u : 0u) << packets;
    }
}

// A flush owing acknowledgements for more than 33 packets reports the older
// ones in ack-only packets first, each ack naming a packet that arrived.
TEST(NetConnection, AFlushOwingMoreThanOneAckWindowSendsExtraAcks) {
    Connection b(kToken, 0);
    flush(b, 0.95);
    for (uint16_t s = 0; s <= 80; ++s) {
        Bytes p = data_packet(kToken, s, 0, 0);
        add_unreliable(p, Bytes{1});
        if (s != 40) feed(b, p, 1.0);
    }
    auto out = flush(b, 1.0);
    ASSERT_EQ(out.size(), 3u);
    // Every packet but 40 is reported by one of the three acks.
    std::vector<bool> reported(81, false);
    for (const Bytes& p : out) {
        eng::net::Reader r{p.data(), p.size(), 11};
        const uint16_t ack = r.u16();
        const uint32_t bits = r.u32();
        ASSERT_LE(ack, 80);
        EXPECT_NE(ack, 40);
        reported[ack] = true;
        for (unsigned i = 0; i < 32; ++i)
            if ((bits >> i) & 1) {
                ASSERT_GE(ack, i + 1);
                EXPECT_NE(ack - 1 - i, 40u);
                reported[ack - 1 - i] = true;
            }
    }
    for (unsigned s = 0; s <= 80; ++s) EXPECT_EQ(reported[s], s != 40) << s;
    EXPECT_TRUE(flush(b, 1.001).empty()) << "nothing more is owed";
}

// Bursts of 32 packets a flush, received by an end that flushes once every
// one, two or four of the sender's flushes: nothing is resent on a link that
// loses nothing.
TEST(NetConnection, BurstsAreNeverResentWithoutLoss) {
    for (int receiver_every : {1, 2, 4}) {
        Connection a(kToken, 0), b(kToken, 0);
        size_t delivered = 0;
        double t = 1.0;
        for (int frame = 0; frame < 600; ++frame, t += 1.0 / 120) {
            for (int i = 0; i < 16; ++i) a.queue(filled(1024, uint8_t(i)), true);
            for (const Bytes& p : flush(a, t)) feed(b, p, t);
            delivered += drain(b).size();
            if (frame % receiver_every == 0)
                for (const Bytes& p : flush(b, t)) feed(a, p, t);
        }
        EXPECT_EQ(delivered, 600u * 16) << receiver_every;
        EXPECT_EQ(a.resends, 0u) << receiver_every;
    }
}

// 5 % of the packets are never acknowledged; the estimate finds it whether
// the link carries 100 or 20,000 packets a second.
TEST(NetConnection, LossEstimateHoldsAtAnyPacketRate) {
    for (int per_second : {100, 2000, 20000}) {
        Connection a(kToken, 0), b(kToken, 0);
        const int per_flush = std::max(1, per_second / 100);
        unsigned n = 0;
        for (int step = 0; step < 500; ++step) {
            const double t = 1.0 + step * 0.01;
            // One unreliable message a flush: each takes a packet of its own.
            for (int i = 0; i < per_flush; ++i) {
                a.queue(Bytes{1}, false);
                for (const Bytes& p : flush(a, t))
                    if (n++ % 20 != 7) feed(b, p, t);
            }
            drain(b);
            for (const Bytes& p : flush(b, t)) feed(a, p, t);
        }
        EXPECT_NEAR(a.loss, 0.05f, 0.025f) << per_second;
    }
}

// A peer that sends packets but acknowledges nothing (ack 0, no bits) while
// the sender queues a reliable message every tick: resends back off, and
// after 12 s the oldest piece says to give the peer up.
TEST(NetConnection, PeerThatNeverAcknowledgesIsGivenUpWithBoundedTraffic) {
    Connection a(kToken, 0);
    double t = 0;
    double faulted_at = -1;
    uint16_t seq = 0;
    for (int tick = 0; tick < 120 * 20 && faulted_at < 0; ++tick, t = tick / 120.0) {
        a.queue(filled(100), true);
        feed(a, data_packet(kToken, seq++, 0, 0), t);
        flush(a, t);
        if (const char* fault = a.send_fault(t)) {
            EXPECT_STREQ(fault, "not acknowledging");
            faulted_at = t;
        }
    }
    EXPECT_NEAR(faulted_at, eng::net::kMaxUnackedAge, 0.02);
    // Without the back-off every piece went again every 60 ms: about 6.8 MB
    // by then. With it, each piece goes at most about ten times.
    EXPECT_LT(a.bytes_sent, 1500000u);
    EXPECT_LT(a.resends, 1440u * 10);
}

// A peer that acknowledges every packet of ours except those that carry a
// reliable piece: past eight resends the piece backs off all the same.
TEST(NetConnection, PeerThatAcknowledgesOnlyPacketsWithoutPiecesGetsBackedOff) {
    Connection a(kToken, 0);
    a.rtt = 0.02f;  // time-out 0.06 s
    a.queue(filled(10), true);
    uint16_t their_seq = 0;
    int piece_sends = 0;
    std::vector<uint16_t> acked;
    for (double t = 0; t < 12.0; t += 0.01) {
        a.queue(Bytes{1}, false);
        for (const Bytes& p : flush(a, t)) {
            bool has_piece = false;
            for (const Entry& e : entries_of(p)) has_piece |= (e.flags & 1) != 0;
            eng::net::Reader r{p.data(), p.size(), 9};
            const uint16_t seq = r.u16();
            if (has_piece)
                ++piece_sends;
            else
                acked.push_back(seq);
        }
        if (!acked.empty()) {
            feed(a, data_packet(kToken, their_seq++, acked.back(), 0), t);
            acked.clear();
        }
    }
    // At the plain time-out it would have gone about 200 times.
    EXPECT_GT(piece_sends, 4);
    EXPECT_LT(piece_sends, 25);
    EXPECT_STREQ(a.send_fault(12.01), "not acknowledging");
}

TEST(NetConnection, SendQueuePastItsCapIsAFault) {
    Connection a(kToken, 0);
    for (size_t i = 0; i < eng::net::kMaxReliableQueued; ++i) a.queue(Bytes{1}, true);
    EXPECT_EQ(a.send_fault(0), nullptr);
    a.queue(Bytes{1}, true);
    EXPECT_STREQ(a.send_fault(0), "send queue full");
}

// An honest peer on a link losing 20 % each way gets every message through,
// in order, and is never taken for one that acknowledges nothing.
TEST(NetConnection, HonestPeerAt20PercentLossGetsEverythingThrough) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    Connection a(kToken, 0), b(kToken, 0);
    uint32_t next_expected = 0, queued = 0;
    double t = 0;
    for (int tick = 0; tick < 120 * 60; ++tick, t = tick / 120.0) {
        if (tick < 120 * 50)
            for (int i = 0; i < 3; ++i) {
                Bytes m;
                eng::net::put_u32(m, queued++);
                m.resize(100 + queued % 900, 0x33);
                a.queue(std::move(m), true);
            }
        for (const Bytes& p : flush(a, t))
            if (u(rng) >= 0.2) feed(b, p, t);
        for (const Bytes& m : drain(b)) {
            eng::net::Reader r{m.data(), m.size()};
            ASSERT_EQ(r.u32(), next_expected);
            ++next_expected;
        }
        for (const Bytes& p : flush(b, t))
            if (u(rng) >= 0.2) feed(a, p, t);
        ASSERT_EQ(a.send_fault(t), nullptr) << t;
    }
    EXPECT_EQ(next_expected, queued);
    EXPECT_TRUE(a.reliable_out.empty());
    EXPECT_NEAR(a.loss, 0.2f, 0.1f);
}

// Pieces ahead of a gap are held; past the bound the connection stops.
TEST(NetConnection, BytesHeldOutOfOrderAreBounded) {
    Connection b(kToken, 0);
    b.max_held_bytes = 5000;
    uint16_t seq = 0;
    for (uint16_t id = 1; id <= 5; ++id) {
        Bytes p = data_packet(kToken, seq++, 0, 0);
        add_reliable(p, id, 1, Bytes(1000, 1));
        feed(b, p, 0);
    }
    EXPECT_EQ(b.held_bytes, 5000u);
    EXPECT_EQ(b.error, nullptr);
    Bytes first = data_packet(kToken, seq++, 0, 0);
    add_reliable(first, 0, 1, Bytes(10, 1));
    feed(b, first, 0);
    EXPECT_EQ(drain(b).size(), 6u);
    EXPECT_EQ(b.held_bytes, 0u) << "delivered pieces no longer count";

    for (uint16_t id = 7; id <= 12; ++id) {
        Bytes p = data_packet(kToken, seq++, 0, 0);
        add_reliable(p, id, 1, Bytes(1000, 1));
        feed(b, p, 0);
    }
    EXPECT_STREQ(b.error, "too much held out of order");
    EXPECT_TRUE(b.pieces_in.empty());
    EXPECT_EQ(b.held_bytes, 0u);
    // The default holds a whole receive window of largest pieces.
    EXPECT_EQ(Connection(kToken, 0).max_held_bytes, size_t(eng::net::kReliableWindow) * eng::net::kMaxPiece);
}

// [SECTION] A whole link in memory

// Many reliable and unreliable messages over a link that drops, repeats and
// reorders packets, long enough for sequence numbers and reliable ids to wrap.
TEST(NetConnection, LossyLinkDeliversReliableOnceInOrderAcrossWraps) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0, 1);
    Connection a(kToken, 0), b(kToken, 0);
    a.next_seq = 64000;  // so that sequence numbers wrap at both ends
    b.next_seq = 65300;
    std::vector<Bytes> held_for_a, held_for_b;
    auto carry = [&](const std::vector<Bytes>& packets, Connection& to, double now) {
        std::vector<Bytes>& held = &to == &a ? held_for_a : held_for_b;
        for (const Bytes& p : packets) {
            double x = u(rng);
            if (x < 0.2) continue;
            if (x < 0.25) feed(to, p, now);
            if (x > 0.9) {
                held.push_back(p);
                continue;
            }
            feed(to, p, now);
        }
        if (held.size() > 3 || u(rng) < 0.3) {
            std::shuffle(held.begin(), held.end(), rng);
            for (const Bytes& p : held) feed(to, p, now);
            held.clear();
        }
    };

    const uint32_t total = 70000;
    uint32_t next_out = 0, next_expected = 0, unreliable_seen = 0, unreliable_sent = 0;
    std::vector<bool> unreliable_got(20000, false);
    double t = 0;
    for (int step = 0; step < 200000 && next_expected < total; ++step, t += 0.01) {
        for (int i = 0; i < 200 && next_out < total; ++i, ++next_out) {
            Bytes m{0x01};
            eng::net::put_u32(m, next_out);
            m.resize(5 + next_out % 13, uint8_t(next_out));
            a.queue(std::move(m), true);
        }
        if (unreliable_sent < unreliable_got.size()) {
            Bytes m{0xEE};
            eng::net::put_u32(m, unreliable_sent++);
            a.queue(std::move(m), false);
        }
        std::vector<Bytes> out;
        a.build_packets(out, t);
        carry(out, b, t);
        out.clear();
        b.build_packets(out, t);
        carry(out, a, t);
        Bytes m;
        while (b.pop_message(m)) {
            eng::net::Reader r{m.data(), m.size()};
            if (m.size() == 5 && m[0] == 0xEE) {
                r.byte();
                uint32_t n = r.u32();
                ASSERT_LT(n, unreliable_got.size());
                ASSERT_FALSE(unreliable_got[n]) << "unreliable message " << n << " delivered twice";
                unreliable_got[n] = true;
                ++unreliable_seen;
                continue;
            }
            ASSERT_EQ(r.byte(), 0x01);
            uint32_t n = r.u32();
            ASSERT_EQ(n, next_expected);
            ASSERT_EQ(m.size(), 5 + n % 13);
            ++next_expected;
        }
        ASSERT_EQ(a.error, nullptr);
        ASSERT_EQ(b.error, nullptr);
    }
    EXPECT_EQ(next_expected, total);
    EXPECT_GT(unreliable_seen, 0u);
    EXPECT_LT(unreliable_seen, unreliable_sent);
    EXPECT_GT(a.resends, 0u);
    EXPECT_LT(a.next_seq, 64000);
    EXPECT_LT(b.next_seq, 65300);
}
