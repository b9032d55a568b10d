/*
 * Builds and reads the fixed-size status query and answer datagrams. Both begin with a four-byte
 * magic and an eight-byte nonce, which lets an answer be matched to its query. The fields after
 * them carry no tags, so the answer's writer and reader must keep the same order and widths.
 */
#include "game/proto/status.h"

#include <cstring>

namespace tln::proto {

namespace {

// Reads bytes 4 to 11, lowest first: 02 01 and six zeros give 258. The caller must have checked
// the length.
uint64_t nonce_at(std::span<const uint8_t> datagram)
{
    uint64_t nonce = 0;
    for (int i = 0; i < 8; ++i)
        nonce |= uint64_t(datagram[4 + i]) << (8 * i);
    return nonce;
}

void cut_blob(Bytes& out, const std::string& text, size_t max)
{
    // The reader refuses a text over its bound, so an uncut one would cost the whole answer.
    eng::net::write_blob(out, std::string_view(text).substr(0, max));
}

} // namespace

Bytes encode_status_query(uint64_t nonce)
{
    Bytes out;
    out.reserve(status_datagram_size);
    out.insert(out.end(), {'Q', 'C', 'V', 'Q'});
    write_u64(out, nonce);
    out.resize(status_datagram_size, 0);
    return out;
}

bool read_status_query(std::span<const uint8_t> datagram, uint64_t& nonce)
{
    // The length test comes first so that memcmp has four bytes to read.
    if (datagram.size() < status_datagram_size || std::memcmp(datagram.data(), "QCVQ", 4) != 0)
        return false;
    nonce = nonce_at(datagram);
    return true;
}

Bytes encode_status_answer(const StatusAnswer& answer)
{
    Bytes out;
    out.reserve(status_datagram_size);
    out.insert(out.end(), {'Q', 'C', 'V', 'A'});
    write_u64(out, answer.nonce);
    write_u32(out, answer.protocol);
    write_u32(out, answer.build);
    write_u16(out, answer.players);
    write_u16(out, answer.slots);
    write_byte(out, answer.min_rank);
    write_u32(out, answer.pack_bytes);
    write_flag(out, answer.locked);
    cut_blob(out, answer.map, status_map_max);
    cut_blob(out, answer.name, status_name_max);
    cut_blob(out, answer.digest, status_digest_max);
    // This only pads: 30 fixed bytes, three one-byte counts and at most 144 text bytes make 177.
    out.resize(status_datagram_size, 0);
    return out;
}

bool read_status_answer(std::span<const uint8_t> datagram, StatusAnswer& out)
{
    if (datagram.size() < status_answer_min || datagram.size() > status_datagram_size ||
        std::memcmp(datagram.data(), "QCVA", 4) != 0)
        return false;
    Reader in(datagram.subspan(12));
    StatusAnswer read;
    read.nonce = nonce_at(datagram);
    read.protocol = in.u32();
    read.build = in.u32();
    read.players = in.u16();
    read.slots = in.u16();
    read.min_rank = in.byte();
    read.pack_bytes = in.u32();
    read.locked = in.byte() != 0;
    read.map = in.blob(status_map_max);
    read.name = in.blob(status_name_max);
    read.digest = in.blob(status_digest_max);
    // Zero padding may follow the texts, so unread bytes are accepted. On failure `out` keeps its
    // old value.
    if (in.bad) return false;
    out = std::move(read);
    return true;
}

} // namespace tln::proto
