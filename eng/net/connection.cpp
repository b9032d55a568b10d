#include "eng/net/connection.h"

#include <algorithm>
#include <cmath>

#include "eng/log.h"
#include "eng/net/datagram.h"

namespace eng::net {

Connection::Connection(uint32_t token_, double now) : token(token_), last_receive(now) {}

// [SECTION] Queueing

void Connection::queue(Bytes message, bool reliable) {
    if (!reliable && message.size() <= kMaxUnreliable) {
        if (unreliable_out.size() >= kMaxUnreliableQueued) unreliable_out.pop_front();
        unreliable_out.push_back(std::move(message));
        return;
    }
    if (!reliable) log_message(2, "Unreliable message of %zu bytes sent reliably instead", message.size());
    // The peer would latch "message too large" and stop hearing us: refuse
    // it here, where the sender can see why.
    if (message.size() > kMaxMessage) {
        log_message(2, "Reliable message of %zu bytes is above the %zu-byte limit: not sent", message.size(),
                    kMaxMessage);
        return;
    }
    size_t at = 0;
    do {
        size_t n = std::min(kMaxPiece, message.size() - at);
        Piece p;
        p.id = next_reliable_id++;
        p.flags = at + n < message.size() ? 3 : 1;
        if (n == message.size()) {
            p.bytes = std::move(message);  // the common single-piece case copies nothing
        } else {
            p.bytes.assign(message.begin() + ptrdiff_t(at), message.begin() + ptrdiff_t(at + n));
        }
        reliable_out.push_back(std::move(p));
        at += n;
    } while (at < message.size());
    ++reliable_messages_out;
}

// [SECTION] Building packets

double Connection::resend_timeout() const { return std::clamp(1.5 * double(rtt) + 0.03, 0.06, 1.0); }

double Connection::resend_wait(uint8_t backoffs) const {
    const double base = resend_timeout();
    return std::min(std::ldexp(base, std::min(int(backoffs), 16)), std::max(base, kMaxResendWait));
}

const char* Connection::send_fault(double now) const {
    if (reliable_out.size() > kMaxReliableQueued) return "send queue full";
    if (!reliable_out.empty()) {
        const Piece& oldest = reliable_out.front();
        if (oldest.first_sent >= 0 && now - oldest.first_sent > kMaxUnackedAge) return "not acknowledging";
    }
    return nullptr;
}

void Connection::begin_packet(Bytes& p, uint16_t ack, uint32_t bits) {
    p.clear();
    p.reserve(kMaxPacket);
    write_head(p, kData);
    put_u32(p, token);
    put_u16(p, next_seq);
    put_u16(p, ack);
    put_u32(p, bits);
    scratch_ids_.clear();
    building_ack_ = ack;
}

void Connection::finish_packet(Bytes& p, std::vector<Bytes>& out, double now, bool had_keepalive) {
    SentRecord& rec = sent[next_seq % kSentHistory];
    rec.seq = next_seq;
    rec.sent_time = now;
    rec.acked = false;
    rec.had_keepalive = had_keepalive;
    rec.ids.swap(scratch_ids_);
    rec.sample = -1;
    // Sampled rather than read back from `sent`: at more than 1024 packets a
    // second that ring is overwritten before a record is a second old.
    if (until_sample == 0) {
        loss_samples[next_sample] = LossSample{now, next_seq, false};
        rec.sample = int16_t(next_sample);
        next_sample = (next_sample + 1) % kLossSamples;
        if (sample_stride > 1) {
            sample_dice ^= sample_dice << 13;
            sample_dice ^= sample_dice >> 17;
            sample_dice ^= sample_dice << 5;
            until_sample = sample_dice % (2 * sample_stride - 1);
        }
    } else {
        --until_sample;
    }
    ++next_seq;
    ++packets_sent;
    bytes_sent += p.size();
    out.push_back(std::move(p));
    p = Bytes();
    last_send = now;
    if (received_any) ack_sent = building_ack_;
    if (building_ack_ == remote_seq) {
        ack_pending = false;
        unacked_in = 0;
    }
}

void Connection::send_extra_acks(std::vector<Bytes>& out, int& count, double now) {
    if (!received_any) return;
    const uint16_t owed = uint16_t(remote_seq - ack_sent);
    if (owed <= 33 || owed >= 32768) return;
    uint16_t lo = owed > kReceivedHistory ? uint16_t(remote_seq - (kReceivedHistory - 1)) : uint16_t(ack_sent + 1);
    // Each extra ack reports the newest packet taken in that still lets its
    // bits reach back to `lo`; the flush's own packets then report the rest.
    while (count < kMaxExtraAcks && uint16_t(remote_seq - lo) > 32) {
        int k = 0;
        while (k <= 32 && !was_received(uint16_t(lo + 32 - k))) ++k;
        if (k > 32) {
            lo = uint16_t(lo + 33);
            continue;
        }
        const uint16_t a = uint16_t(lo + 32 - k);
        begin_packet(building_, a, bits_before(a));
        finish_packet(building_, out, now, false);
        ++count;
        lo = uint16_t(a + 1);
    }
}

void Connection::build_packets(std::vector<Bytes>& out, double now) {
    update_loss(now);
    const bool ack_now = ack_pending && now >= ack_due;
    const bool keepalive_now = last_keepalive < 0 || now - last_keepalive >= 0.25;
    const bool heartbeat_now = last_send < 0 || now - last_send >= 0.1 || keepalive_now;

    int count = 0;
    send_extra_acks(out, count, now);

    // A piece counts as lost once its wait has passed and the peer has
    // acknowledged a later packet of ours. Without such an ack (the link is
    // down, or the peer acknowledges nothing) it goes again only after twice
    // its wait, and its wait doubles each time; past its free resends it
    // doubles with such an ack too.
    enum Due { kNotDue, kDue, kDueBackingOff };
    auto due = [&](const Piece& piece) {
        if (piece.acked) return kNotDue;
        if (piece.last_sent < 0) return kDue;
        const double waited = now - piece.last_sent;
        const double wait = resend_wait(piece.backoffs);
        if (waited < wait) return kNotDue;
        const bool later_acked = ack_heard && int16_t(newest_ack - piece.seq) > 0;
        if (!later_acked && waited < 2 * wait) return kNotDue;
        return !later_acked || piece.resent >= kFreeResends ? kDueBackingOff : kDue;
    };

    // One walk of `reliable_out` for the whole flush: a packet goes on from
    // the piece where the one before stopped.
    size_t walk = 0;
    bool window_ended = false;
    const uint16_t oldest = reliable_out.empty() ? 0 : reliable_out.front().id;

    for (bool first = true; count < kMaxPacketsPerFlush; ++count, first = false) {
        // Built in a kept buffer: a flush that sends nothing allocates nothing.
        Bytes& p = building_;
        begin_packet(p, remote_seq, received_any ? remote_bits : 0);
        bool had_keepalive = false;
        bool wrote = false;
        bool more = false;

        if (first && keepalive_now) {
            put_byte(p, 4);
            put_byte(p, 0);
            had_keepalive = true;
            wrote = true;
            last_keepalive = now;
        }

        while (!window_ended && walk < reliable_out.size()) {
            Piece& piece = reliable_out[walk];
            if (uint16_t(piece.id - oldest) > kReliableWindow - 1) {
                window_ended = true;
                break;
            }
            const Due d = due(piece);
            if (d == kNotDue) {
                ++walk;
                continue;
            }
            const size_t len = piece.bytes.size();
            if (p.size() + len + varint_size(len) + 3 > kMaxPacket) {
                more = true;
                break;
            }
            put_byte(p, piece.flags);
            put_u16(p, piece.id);
            write_blob(p, piece.bytes.data(), len);
            if (piece.last_sent >= 0) {
                ++resends;
                if (piece.resent < 255) ++piece.resent;
            }
            if (d == kDueBackingOff && piece.backoffs < 255) ++piece.backoffs;
            if (piece.first_sent < 0) piece.first_sent = now;
            piece.last_sent = now;
            piece.seq = next_seq;
            scratch_ids_.push_back(piece.id);
            wrote = true;
            ++walk;
        }

        while (!unreliable_out.empty()) {
            const Bytes& m = unreliable_out.front();
            if (p.size() + m.size() + varint_size(m.size()) + 1 > kMaxPacket) {
                more = true;
                break;
            }
            put_byte(p, 0);
            write_blob(p, m.data(), m.size());
            unreliable_out.pop_front();
            wrote = true;
        }

        const bool send = first ? (heartbeat_now || ack_now || wrote) : wrote;
        if (!send) break;
        finish_packet(p, out, now, had_keepalive);
        if (!more) break;
    }
}

void Connection::update_loss(double now) {
    if (now - last_loss_update < 0.5) return;
    const double rate = double(packets_sent - packets_at_loss_update) / (now - last_loss_update);
    sample_stride = uint32_t(std::clamp(std::ceil(rate * kLossSampleSpan / double(kLossSamples)), 1.0, 65536.0));
    packets_at_loss_update = packets_sent;
    last_loss_update = now;
    unsigned counted = 0, lost = 0;
    for (const LossSample& sample : loss_samples) {
        if (sample.sent_time < 0) continue;
        double age = now - sample.sent_time;
        if (age < 1.0 || age > 3.0) continue;
        ++counted;
        if (!sample.acked) ++lost;
    }
    loss = counted ? float(lost) / float(counted) : 0.0f;
}

// [SECTION] Taking packets in

void Connection::receive(Reader& r, uint64_t datagram_length, double now) {
    if (error) return;
    const uint16_t s = r.u16();
    const uint16_t a = r.u16();
    const uint32_t bits = r.u32();
    if (r.bad) return;

    if (!received_any) {
        received_any = true;
        remote_seq = s;
        remote_bits = 0;
        ack_sent = uint16_t(s - 1);
    } else {
        const uint16_t d = uint16_t(s - remote_seq);
        if (d == 0) return;
        if (d >= 32768) {
            const uint16_t k = uint16_t(remote_seq - s);
            if (k > 32) return;
            const uint32_t bit = 1u << (k - 1);
            if (remote_bits & bit) return;
            remote_bits |= bit;
        } else {
            if (d > 32)
                remote_bits = 0;
            else if (d == 32)
                remote_bits = 1u << 31;
            else
                remote_bits = (remote_bits << d) | (1u << (d - 1));
            // The packets skipped over have not arrived (yet).
            if (d >= kReceivedHistory)
                received_ring.fill(0);
            else
                for (uint16_t q = uint16_t(remote_seq + 1); q != s; ++q)
                    received_ring[(q % kReceivedHistory) / 64] &= ~(uint64_t(1) << (q % 64));
            remote_seq = s;
        }
    }
    mark_received(s);
    ++unacked_in;

    last_receive = now;
    ++packets_received;
    bytes_received += datagram_length;

    // Ack 0 with no bits is also what a peer that has taken nothing in yet
    // writes; read as "packet 0 arrived" it would drop the reliable pieces of
    // a lost packet 0 for good. A real ack of packet 0 alone comes again in
    // the bits of the peer's next packets.
    if (a != 0 || bits != 0) {
        on_ack(a, now);
        for (unsigned i = 0; i < 32; ++i)
            if (bits & (1u << i)) on_ack(uint16_t(a - 1 - i), now);
    }

    bool keepalive_came = false;
    bool message_came = false;
    while (r.left() > 0) {
        const uint8_t flags = r.byte();
        const uint16_t id = (flags & 1) ? r.u16() : 0;
        const uint64_t len = r.varint();
        if (r.bad || len > r.left()) break;
        std::span<const uint8_t> bytes(r.data + r.pos, size_t(len));
        r.pos += len;
        if (flags & 4) {
            keepalive_came = true;
            continue;
        }
        if (flags & 1)
            on_reliable_piece(id, flags, bytes);
        else
            delivered.emplace_back(bytes.begin(), bytes.end());
        message_came = true;
        if (delivered.size() > kMaxDelivered && !error) {
            error = "flooding";
            return;
        }
        if (error) return;
    }

    if (keepalive_came || (message_came && unacked_in >= kAckAfterPackets)) {
        ack_pending = true;
        ack_due = now;
    } else if (message_came && !ack_pending) {
        ack_pending = true;
        ack_due = now + 0.015;
    }
}

bool Connection::was_received(uint16_t seq) const {
    return (received_ring[(seq % kReceivedHistory) / 64] >> (seq % 64)) & 1;
}

void Connection::mark_received(uint16_t seq) {
    received_ring[(seq % kReceivedHistory) / 64] |= uint64_t(1) << (seq % 64);
}

uint32_t Connection::bits_before(uint16_t seq) const {
    uint32_t bits = 0;
    for (unsigned i = 0; i < 32; ++i) {
        const uint16_t q = uint16_t(seq - 1 - i);
        // Beyond the ring's reach a bit belongs to a newer packet.
        if (uint16_t(remote_seq - q) >= kReceivedHistory) break;
        if (was_received(q)) bits |= 1u << i;
    }
    return bits;
}

void Connection::on_ack(uint16_t seq, double now) {
    SentRecord& rec = sent[seq % kSentHistory];
    if (rec.seq != seq || rec.sent_time < 0) return;
    if (!ack_heard || int16_t(seq - newest_ack) > 0) newest_ack = seq;
    ack_heard = true;
    if (rec.acked) return;
    rec.acked = true;
    if (rec.sample >= 0) {
        LossSample& sample = loss_samples[size_t(rec.sample)];
        if (sample.seq == seq && sample.sent_time == rec.sent_time) sample.acked = true;
    }
    if (rec.had_keepalive) {
        const float sample = float(now - rec.sent_time);
        if (rtt_valid)
            rtt += 0.1f * (sample - rtt);
        else
            rtt = sample;
        rtt_valid = true;
    }
    if (reliable_out.empty()) return;
    const uint16_t oldest = reliable_out.front().id;
    for (uint16_t id : rec.ids) {
        // Every id was sent within the window of the oldest piece then; one
        // further off was acknowledged and removed already, so it must not
        // alias a newer piece once the queue holds more than 65536 pieces.
        const uint16_t offset = uint16_t(id - oldest);
        if (offset < kReliableWindow && offset < reliable_out.size()) reliable_out[offset].acked = true;
    }
    while (!reliable_out.empty() && reliable_out.front().acked) {
        if (!(reliable_out.front().flags & 2)) --reliable_messages_out;  // its last piece
        reliable_out.pop_front();
    }
}

void Connection::on_reliable_piece(uint16_t id, uint8_t flags, std::span<const uint8_t> bytes) {
    if (uint16_t(id - next_in_id) > kReliableWindow - 1) return;
    if (pieces_in.count(id)) return;
    // Appends one piece in order; false once the message grew too large.
    auto take = [this](uint8_t piece_flags, std::span<const uint8_t> piece) {
        if (assembling.size() + piece.size() > kMaxMessage) {
            error = "message too large";
            assembling.clear();
            pieces_in.clear();
            held_bytes = 0;
            return false;
        }
        assembling.insert(assembling.end(), piece.begin(), piece.end());
        if (!(piece_flags & 2)) {
            delivered.push_back(std::move(assembling));
            assembling.clear();
        }
        ++next_in_id;
        return true;
    };
    // The piece expected next, the usual case, skips the map.
    if (id == next_in_id) {
        if (!take(flags, bytes)) return;
    } else {
        // Pieces ahead of a gap count as no message until it fills, so what
        // they may hold is bounded here.
        if (held_bytes + bytes.size() > max_held_bytes) {
            error = "too much held out of order";
            pieces_in.clear();
            held_bytes = 0;
            return;
        }
        held_bytes += bytes.size();
        pieces_in.emplace(id, PieceIn{flags, Bytes(bytes.begin(), bytes.end())});
    }
    for (;;) {
        auto it = pieces_in.find(next_in_id);
        if (it == pieces_in.end()) break;
        PieceIn piece = std::move(it->second);
        pieces_in.erase(it);
        held_bytes -= piece.bytes.size();
        if (!take(piece.flags, piece.bytes)) return;
    }
}

bool Connection::pop_message(Bytes& out) {
    if (delivered.empty()) return false;
    out = std::move(delivered.front());
    delivered.pop_front();
    return true;
}

} // namespace eng::net
