/*
 * Checks the wire encoding in both directions: what the writers append to a Bytes vector is
 * compared with literal bytes, then read back through a Reader that moves `pos` forward from the
 * front. A failed read sets `bad`, and later reads leave it set. The tests on malformed input also
 * pin where `pos` stops, because that differs by field: a short fixed-width read runs to the end,
 * while a refused blob stays just after its count.
 */
#include "eng/message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using eng::net::Bytes;
using eng::net::Reader;

namespace {

// The Reader gets only a pointer and a size, so `b` must outlive it and must not grow while it is
// being read.
Reader reader_over(const Bytes& b) { return Reader{b.data(), b.size()}; }

struct VarintCase {
    uint64_t value;
    Bytes wire;
};

// Seven bits go in each byte, lowest first, with the top bit saying another follows. 300 has low
// bits 0x2C, written as 0xAC, and 300 >> 7 leaves 0x02. Pairs such as 127 and 128 sit on either
// side of a length change.
const VarintCase kVarints[] = {
    {0, {0x00}},
    {1, {0x01}},
    {127, {0x7F}},
    {128, {0x80, 0x01}},
    {300, {0xAC, 0x02}},
    {16383, {0xFF, 0x7F}},
    {16384, {0x80, 0x80, 0x01}},
    {0xFFFFFFFFull, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    {std::numeric_limits<uint64_t>::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
};

} // namespace

TEST(Message, VarintsHaveTheirLeb128FormAndReadBack) {
    for (const auto& c : kVarints) {
        Bytes b;
        eng::net::put_varint(b, c.value);
        EXPECT_EQ(b, c.wire) << c.value;
        EXPECT_EQ(eng::net::varint_size(c.value), c.wire.size()) << c.value;
        Reader r = reader_over(b);
        EXPECT_EQ(r.varint(), c.value);
        EXPECT_FALSE(r.bad);
        EXPECT_EQ(r.pos, r.size);
    }
}

TEST(Message, FixedWidthFieldsAreLittleEndian) {
    Bytes b;
    eng::net::put_byte(b, 0xAB);
    eng::net::put_u16(b, 0x1234);
    eng::net::put_u32(b, 0xDEADBEEF);
    eng::net::put_u64(b, 0x0102030405060708ull);
    eng::net::put_f32(b, 1.0f);
    // 1.0f has the bits 0x3F800000, hence the last four bytes.
    const Bytes want = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0x08, 0x07, 0x06, 0x05,
                        0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(b, want);

    Reader r = reader_over(b);
    EXPECT_EQ(r.byte(), 0xAB);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.u64(), 0x0102030405060708ull);
    EXPECT_EQ(r.f32(), 1.0f);
    EXPECT_FALSE(r.bad);
    EXPECT_EQ(r.pos, r.size);
}

TEST(Message, FloatsKeepTheirBitPatternIncludingNanAndInfinity) {
    const float values[] = {0.0f, -0.0f, 3.5f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::nanf("0x123")};
    for (float f : values) {
        Bytes b;
        eng::net::put_f32(b, f);
        Reader r = reader_over(b);
        float back = r.f32();
        // Bits are compared because NaN is unequal to itself and -0.0f equals 0.0f.
        EXPECT_EQ(std::memcmp(&back, &f, 4), 0);
    }
}

TEST(Message, Vec3IsThreeFloats) {
    Bytes b;
    eng::net::write_vec3(b, eng::Vec3{1, 2, 3});
    const Bytes want = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    EXPECT_EQ(b, want);
}

TEST(Message, BlobsCarryTheirLength) {
    Bytes b;
    eng::net::write_blob(b, "", 0);
    EXPECT_EQ(b, Bytes{0x00});
    eng::net::write_blob(b, std::string_view("hey"));
    std::string big(200, 'x');
    eng::net::write_blob(b, big.data(), big.size());
    // 200 is above 127, so its count takes two bytes where the other blobs need one.
    EXPECT_EQ(b.size(), 1u + 4u + 2u + 200u);

    Reader r = reader_over(b);
    // A failed blob also returns "", so only `bad` tells the two apart.
    EXPECT_EQ(r.blob(10), "");
    EXPECT_FALSE(r.bad);
    EXPECT_EQ(r.blob(3), "hey");
    EXPECT_EQ(r.blob(200), big);
    EXPECT_FALSE(r.bad);
    EXPECT_EQ(r.pos, r.size);
}

TEST(Message, BlobAboveItsMaximumOrTheBytesLeftIsBad) {
    Bytes b;
    eng::net::write_blob(b, std::string_view("hello"));
    {
        Reader r = reader_over(b);
        EXPECT_EQ(r.blob(4), "");
        EXPECT_TRUE(r.bad);
        EXPECT_EQ(r.pos, 1u);  // just after the count
    }
    {
        // The count still says 5 but 4 bytes remain; the limit of 100 allows it, so the bytes left
        // decide.
        Bytes cut(b.begin(), b.end() - 1);
        Reader r = reader_over(cut);
        EXPECT_EQ(r.blob(100), "");
        EXPECT_TRUE(r.bad);
        EXPECT_EQ(r.pos, 1u);
    }
}

TEST(Message, ShortFixedWidthReadFailsAndPoisonsTheRest) {
    const Bytes b = {1, 2, 3};
    Reader r = reader_over(b);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_TRUE(r.bad);
    EXPECT_EQ(r.pos, r.size);
    EXPECT_EQ(r.byte(), 0u);
    EXPECT_TRUE(r.bad);
}

TEST(Message, EveryReadFailsOnAnEmptySpan) {
    Reader r{nullptr, 0};
    EXPECT_EQ(r.byte(), 0u);
    EXPECT_EQ(r.u16(), 0u);
    EXPECT_EQ(r.u64(), 0u);
    EXPECT_EQ(r.f32(), 0.0f);
    EXPECT_EQ(r.varint(), 0u);
    EXPECT_EQ(r.blob(10), "");
    EXPECT_TRUE(r.bad);
    EXPECT_EQ(r.pos, 0u);
}

TEST(Message, CutOffVarintKeepsTheBitsGathered) {
    const Bytes b = {0xAC, 0x82};  // both bytes say another follows
    Reader r = reader_over(b);
    // Unlike a short fixed-width read, this returns what it has: 44 + 256 = 300.
    EXPECT_EQ(r.varint(), 0x2Cu | (0x02u << 7));
    EXPECT_TRUE(r.bad);
    EXPECT_EQ(r.pos, r.size);
}

TEST(Message, TenthVarintByteWithMoreBitIsBad) {
    Bytes b(9, 0xFF);
    b.push_back(0x81);
    b.push_back(0x05);
    Reader r = reader_over(b);
    // Here the nine full groups are dropped and zero comes back, with `pos` just after the tenth
    // byte.
    EXPECT_EQ(r.varint(), 0u);
    EXPECT_TRUE(r.bad);
    EXPECT_EQ(r.pos, 10u);
    // Later reads still return values; the flag alone spoils the message.
    EXPECT_EQ(r.byte(), 0x05);
    EXPECT_TRUE(r.bad);
}

TEST(Message, TenthVarintByteGivesOnlyBit63) {
    Bytes b(9, 0x80);
    b.push_back(0x7F);
    Reader r = reader_over(b);
    // Nine groups fill bits 0 to 62, so only the lowest bit of 0x7F fits; the other six are
    // dropped without an error.
    EXPECT_EQ(r.varint(), 1ull << 63);
    EXPECT_FALSE(r.bad);
}
