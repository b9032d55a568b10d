// The message writer and reader: the byte rules shared by every network
// message, the connection layer's own datagram fields and recording blocks.
//
//   item         bytes
//   byte         1
//   u16/u32/u64  2/4/8, little-endian
//   f32          the IEEE 754 bit pattern as a u32 (NaN and infinities kept)
//   varint       unsigned LEB128, low 7-bit group first, bit 7 = more follows;
//                1 to 10 bytes
//   blob         varint byte count, then the bytes (texts: UTF-8, no zero)
//   Vec3         x, y, z as three f32
//
// Writing only appends to the caller's buffer and never fails. The reader
// never reads outside its span: a read that cannot complete sets `bad`
// (never cleared) and returns 0 or nothing, so callers read field after
// field and test `bad` once at the end. Any thread; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/vec3.h"

namespace eng::net {

using Bytes = std::vector<uint8_t>;

void put_byte(Bytes& out, uint8_t value);
void put_u16(Bytes& out, uint16_t value);
void put_u32(Bytes& out, uint32_t value);
void put_u64(Bytes& out, uint64_t value);
void put_f32(Bytes& out, float value);
void put_varint(Bytes& out, uint64_t value);
// No maximum of its own: callers with a field maximum cut the text first.
void write_blob(Bytes& out, const void* bytes, size_t count);
inline void write_blob(Bytes& out, std::string_view text) { write_blob(out, text.data(), text.size()); }
void write_vec3(Bytes& out, const Vec3& v);

// Bytes that put_varint appends for this value (1 to 10).
size_t varint_size(uint64_t value);

struct Reader {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
    bool bad = false;

    uint8_t byte();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    float f32();
    uint64_t varint();
    // The next blob of at most `max` bytes; empty and `bad` when the count is
    // above `max` or above the bytes left (`pos` then stays after the count).
    std::string blob(uint64_t max);

    uint64_t left() const { return pos < size ? size - pos : 0; }
};

} // namespace eng::net
