#include "eng/net/connection.h"

#include <algorithm>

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
}

// [SECTION] Building packets

double Connection::resend_timeout() const { return std::clamp(1.5 * double(rtt) + 0.03, 0.06, 1.0); }

void Connection::build_packets(std::vector<Bytes>& out, double now) {
    update_loss(now);
    const double rto = resend_timeout();
    const bool ack_now = ack_pending && now >= ack_due;
    const bool keepalive_now = last_keepalive < 0 || now - last_keepalive >= 0.25;
    const bool heartbeat_now = last_send < 0 || now - last_send >= 0.1 || keepalive_now;

    for (int count = 0; count < kMaxPacketsPerFlush; ++count) {
        // Built in a kept buffer: a flush that sends nothing allocates nothing.
        Bytes& p = building_;
        p.clear();
        p.reserve(kMaxPacket);
        write_head(p, kData);
        put_u32(p, token);
        put_u16(p, next_seq);
        put_u16(p, remote_seq);
        put_u32(p, received_any ? remote_bits : 0);
        scratch_ids_.clear();
        bool had_keepalive = false;
        bool wrote = false;
        bool more = false;

        if (count == 0 && keepalive_now) {
            put_byte(p, 4);
            put_byte(p, 0);
            had_keepalive = true;
            wrote = true;
            last_keepalive = now;
        }

        if (!reliable_out.empty()) {
            const uint16_t oldest = reliable_out.front().id;
            for (Piece& piece : reliable_out) {
                if (uint16_t(piece.id - oldest) > kReliableWindow - 1) break;
                if (piece.acked) continue;
                if (piece.last_sent >= 0 && now - piece.last_sent < rto) continue;
                const size_t len = piece.bytes.size();
                if (p.size() + len + varint_size(len) + 3 > kMaxPacket) {
                    more = true;
                    break;
                }
                put_byte(p, piece.flags);
                put_u16(p, piece.id);
                write_blob(p, piece.bytes.data(), len);
                if (piece.last_sent >= 0) ++resends;
                piece.last_sent = now;
                scratch_ids_.push_back(piece.id);
                wrote = true;
            }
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

        const bool send = count == 0 ? (heartbeat_now || ack_now || wrote) : wrote;
        if (!send) break;

        SentRecord& rec = sent[next_seq % kSentHistory];
        rec.seq = next_seq;
        rec.sent_time = now;
        rec.acked = false;
        rec.had_keepalive = had_keepalive;
        rec.ids.swap(scratch_ids_);
        ++next_seq;
        ++packets_sent;
        bytes_sent += p.size();
        out.push_back(std::move(p));
        p = Bytes();
        last_send = now;
        ack_pending = false;

        if (!more) break;
    }
}

void Connection::update_loss(double now) {
    if (now - last_loss_update < 0.5) return;
    last_loss_update = now;
    unsigned counted = 0, lost = 0;
    for (const SentRecord& rec : sent) {
        if (rec.sent_time < 0) continue;
        double age = now - rec.sent_time;
        if (age < 1.0 || age > 3.0) continue;
        ++counted;
        if (!rec.acked) ++lost;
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
            remote_seq = s;
        }
    }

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

    if (keepalive_came) {
        ack_pending = true;
        ack_due = now;
    } else if (message_came && !ack_pending) {
        ack_pending = true;
        ack_due = now + 0.015;
    }
}

void Connection::on_ack(uint16_t seq, double now) {
    SentRecord& rec = sent[seq % kSentHistory];
    if (rec.seq != seq || rec.sent_time < 0 || rec.acked) return;
    rec.acked = true;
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
    while (!reliable_out.empty() && reliable_out.front().acked) reliable_out.pop_front();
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
        pieces_in.emplace(id, PieceIn{flags, Bytes(bytes.begin(), bytes.end())});
    }
    for (;;) {
        auto it = pieces_in.find(next_in_id);
        if (it == pieces_in.end()) break;
        PieceIn piece = std::move(it->second);
        pieces_in.erase(it);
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
