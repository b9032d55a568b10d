/*
 * Builds the handshake and disconnect datagrams as byte strings and reads their fields back. Each
 * builder writes the shared head, then one u32 that ties the datagram to an attempt or a link,
 * then a version, a token or a reason. The readers check the size before they touch a field, so a
 * short datagram gives an empty result.
 */
#include "eng/net/datagram.h"

#include <cstring>

namespace eng::net {

bool has_magic(std::span<const uint8_t> d) { return d.size() >= 4 && memcmp(d.data(), kMagic, 4) == 0; }

void write_head(Bytes& out, uint8_t kind) {
    for (uint8_t b : kMagic) out.push_back(b);
    out.push_back(kind);
}

Bytes connect_datagram(uint32_t nonce, uint32_t version) {
    Bytes b;
    b.reserve(13);
    write_head(b, kConnect);
    put_u32(b, nonce);
    put_u32(b, version);
    return b;
}

Bytes accept_datagram(uint32_t nonce, uint32_t token) {
    Bytes b;
    b.reserve(13);
    write_head(b, kAccept);
    put_u32(b, nonce);
    put_u32(b, token);
    return b;
}

Bytes reject_datagram(uint32_t nonce, std::string_view reason) {
    Bytes b;
    // Nine bytes are the magic, the kind and the u32; the blob adds its length prefix and the
    // text, so a 20-character reason takes 9 + 1 + 20 = 30.
    b.reserve(9 + varint_size(reason.size()) + reason.size());
    write_head(b, kReject);
    put_u32(b, nonce);
    write_blob(b, reason);
    return b;
}

Bytes disconnect_datagram(uint32_t token, std::string_view reason) {
    Bytes b;
    b.reserve(9 + varint_size(reason.size()) + reason.size());
    write_head(b, kDisconnect);
    put_u32(b, token);
    write_blob(b, reason);
    return b;
}

void send_disconnect(UdpSocket& socket, const Address& to, uint32_t token, std::string_view reason) {
    Bytes d = disconnect_datagram(token, reason);
    for (int i = 0; i < 3; ++i) socket.send_to(to, d.data(), d.size());
}

std::optional<uint32_t> read_u32_at(std::span<const uint8_t> d, size_t offset) {
    if (d.size() < offset + 4) return std::nullopt;
    Reader r{d.data(), d.size(), offset};
    return r.u32();
}

std::string read_reason(std::span<const uint8_t> d) {
    if (d.size() < 9) return {};
    Reader r{d.data(), d.size(), 9};
    std::string reason = r.blob(kMaxReason);
    return r.bad ? std::string() : reason;
}

} // namespace eng::net
