// The shape of every tagged decoder of the message codecs: open the body
// when the id matches, read it, and accept only a clean read of every byte.
// Internal to game/proto.
#pragma once

#include <span>

#include "game/proto/framing.h"

namespace tln::proto::detail {

template <class ReadBody>
bool decode_with(std::span<const uint8_t> message, Msg id, ReadBody&& read_body) {
    Reader in;
    if (!open_body(message, id, in)) return false;
    read_body(in);
    return in.accepted();
}

// The same for a message of exactly `total` bytes, id included.
template <class ReadBody>
bool decode_exact(std::span<const uint8_t> message, Msg id, size_t total, ReadBody&& read_body) {
    return message.size() == total && decode_with(message, id, read_body);
}

} // namespace tln::proto::detail
