/*
 * Writes values as message bytes and reads them back. Fixed-width fields pass through one shift
 * loop in each direction, so the byte order does not depend on the machine, and floats travel as
 * their 32-bit pattern. Blobs put a varint length in front, which the reader checks against its
 * span before it copies anything.
 */
#include "eng/message.h"

#include <cstring>

namespace eng::net {

namespace {

template <size_t N>
void put_le(Bytes& out, uint64_t value) {
    uint8_t b[N];
    // Low byte first: put_u16 of 0x1234 appends 0x34, then 0x12.
    for (size_t i = 0; i < N; ++i) b[i] = uint8_t(value >> (8 * i));
    out.insert(out.end(), b, b + N);
}

} // namespace

void put_byte(Bytes& out, uint8_t value) { out.push_back(value); }
void put_u16(Bytes& out, uint16_t value) { put_le<2>(out, value); }
void put_u32(Bytes& out, uint32_t value) { put_le<4>(out, value); }
void put_u64(Bytes& out, uint64_t value) { put_le<8>(out, value); }

void put_f32(Bytes& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put_u32(out, bits);
}

// Takes 7 bits a round, lowest first: 300 leaves as 0xAC (low bits 0x2C plus the more-follows
// bit), then 0x02. Zero still takes one byte.
void put_varint(Bytes& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(uint8_t(value & 0x7F) | 0x80);
        value >>= 7;
    }
    out.push_back(uint8_t(value));
}

// Must count as put_varint writes: Connection adds this size up before writing, to keep a packet
// within its limit.
size_t varint_size(uint64_t value) {
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

void write_blob(Bytes& out, const void* bytes, size_t count) {
    put_varint(out, count);
    // An empty blob is the single byte 0, and `bytes` may then be null.
    if (count) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        out.insert(out.end(), p, p + count);
    }
}

void write_vec3(Bytes& out, const Vec3& v) {
    put_f32(out, v.x);
    put_f32(out, v.y);
    put_f32(out, v.z);
}

namespace {

// A short fixed-width read poisons the rest of the span too, so a caller that
// reads on after it gets nothing but zeros.
template <size_t N>
uint64_t read_le(Reader& r) {
    if (r.left() < N) {
        r.bad = true;
        r.pos = r.size;
        return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < N; ++i) v |= uint64_t(r.data[r.pos + i]) << (8 * i);
    r.pos += N;
    return v;
}

} // namespace

uint8_t Reader::byte() { return uint8_t(read_le<1>(*this)); }
uint16_t Reader::u16() { return uint16_t(read_le<2>(*this)); }
uint32_t Reader::u32() { return uint32_t(read_le<4>(*this)); }
uint64_t Reader::u64() { return read_le<8>(*this); }

float Reader::f32() {
    uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint64_t Reader::varint() {
    uint64_t result = 0;
    for (unsigned i = 0; i < 10; ++i) {
        if (left() == 0) {
            bad = true;
            pos = size;
            return result;
        }
        uint8_t b = data[pos++];
        // At shift 63 only bit 0 of the tenth byte still fits.
        result |= uint64_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) return result;
    }
    // A tenth byte that still asks for more is longer than a 64-bit value can need; `pos` stays
    // after it.
    bad = true;
    return 0;
}

std::string Reader::blob(uint64_t max) {
    uint64_t count = varint();
    if (count > max || count > left()) {
        bad = true;
        return {};
    }
    if (count == 0) return {};
    std::string s(reinterpret_cast<const char*>(data + pos), size_t(count));
    pos += count;
    return s;
}

} // namespace eng::net
