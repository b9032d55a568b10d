/*
 * Turns a byte buffer into a zlib stream appended to the caller's vector. One pass looks up
 * earlier places with the same three-byte hash, takes the longest match found there or emits a
 * literal, and feeds the resulting codes through a bit writer. That writer carries unfinished bits
 * from one code to the next, so it must be flushed before the byte-aligned checksum follows. The
 * hash chains live only for the one call.
 */
#include "gui/draw/deflate.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/draw/deflate_codes.h"

namespace TlnGui {

namespace {

constexpr int window_size = 32768;
constexpr int max_match = 258;
constexpr int max_chain = 64;

// Bits go out least significant first, a byte at a time.
struct BitWriter {
    ImVector<unsigned char>& Out;
    uint32_t Bits = 0;
    int Count = 0;

    // Fewer than 8 bits stay pending between calls, so `count` may go up to 25 before the 32-bit
    // buffer overflows. `value` must have no bits above `count`, or they would spill into the next
    // field.
    void put(uint32_t value, int count)
    {
        Bits |= value << Count;
        Count += count;
        while (Count >= 8) {
            Out.push_back((unsigned char)(Bits & 0xFF));
            Bits >>= 8;
            Count -= 8;
        }
    }
    // Huffman codes are defined most significant bit first.
    void put_code(uint32_t code, int length)
    {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        put(reversed, length);
    }
    void flush()
    {
        if (Count > 0) put(0, 8 - Count);
    }
};

void put_literal(BitWriter& w, int symbol)
{
    if (symbol < 144)
        w.put_code(0x30u + unsigned(symbol), 8);
    else if (symbol < 256)
        w.put_code(0x190u + unsigned(symbol - 144), 9);
    else if (symbol < 280)
        w.put_code(unsigned(symbol - 256), 7);
    else
        w.put_code(0xC0u + unsigned(symbol - 280), 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768, or the table searches run below index
// 0. Length 20 at distance 100 gives symbol 269 with extra value 1 in 2 bits, then distance code
// 13 with extra value 3 in 5 bits.
void put_match(BitWriter& w, int length, int distance)
{
    int code = 28;
    while (DeflateLengthBase[code] > length) --code;
    put_literal(w, 257 + code);
    if (DeflateLengthExtra[code]) w.put(unsigned(length - DeflateLengthBase[code]), DeflateLengthExtra[code]);
    int d = 29;
    while (DeflateDistanceBase[d] > distance) --d;
    w.put_code(unsigned(d), 5);
    if (DeflateDistanceExtra[d]) w.put(unsigned(distance - DeflateDistanceBase[d]), DeflateDistanceExtra[d]);
}

// Reads three bytes. The result stays below 32768, since the last XOR touches only the low 8 of 15
// bits, so it always indexes `head`.
inline int hash3(const unsigned char* p)
{
    return ((int(p[0]) * 31153 ^ int(p[1]) * 7735) & 0x7FFF) ^ int(p[2]);
}

// Equal bytes from the start, at most `limit`, eight at a time.
inline int match_length(const unsigned char* a, const unsigned char* b, int limit)
{
    int n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        // The lowest set bit lies in the first differing byte: bit 16 gives 16 >> 3 = 2 equal
        // bytes.
        if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3); // little-endian
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

uint32_t adler32(const unsigned char* data, int size)
{
    uint32_t a = 1, b = 0;
    // 5552 bytes keep both sums below 2^32 before the modulo.
    for (int i = 0; i < size;) {
        const int end = size - i > 5552 ? i + 5552 : size;
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

} // namespace

bool AppendZlibStream(const unsigned char* data, int size, ImVector<unsigned char>& out)
{
    if (size < 0 || (size > 0 && !data)) return false;
    // Fixed codes spend at most 9 bits on a literal.
    const int64_t worst = int64_t(out.Size) + int64_t(size) + int64_t(size) / 8 + 16;
    if (worst > INT32_MAX) return false;
    out.reserve(int(worst));
    out.push_back(0x78);
    out.push_back(0x01);
    BitWriter w{out};
    w.put(1, 1); // final block
    w.put(1, 2); // fixed codes

    // `head` holds the newest position for each hash and `prev` links each position to the one
    // before it, with -1 ending a chain.
    std::vector<int32_t> head(window_size, -1);
    std::vector<int32_t> prev(size_t(size > 0 ? size : 1), -1);
    auto insert = [&](int at) {
        const int h = hash3(data + at);
        prev[size_t(at)] = head[size_t(h)];
        head[size_t(h)] = at;
    };
    int i = 0;
    while (i < size) {
        if (i + 2 >= size) {
            put_literal(w, data[i]);
            ++i;
            continue;
        }
        const int limit = size - i < max_match ? size - i : max_match;
        int best = 0, best_distance = 0;
        int candidate = head[size_t(hash3(data + i))];
        // Positions fall along a chain, so the first one outside the window ends the search.
        // Skipped candidates count as steps too.
        for (int steps = 0; candidate >= 0 && i - candidate <= window_size && steps < max_chain; ++steps) {
            // A candidate that differs at the best length so far cannot beat
            // it; skipping it changes no choice.
            if (best > 0 && data[candidate + best] != data[i + best]) {
                candidate = prev[size_t(candidate)];
                continue;
            }
            const int length = match_length(data + candidate, data + i, limit);
            // Strictly longer only: on a tie the nearer candidate, met first, stays.
            if (length > best) {
                best = length;
                best_distance = i - candidate;
                if (best >= limit) break;
            }
            candidate = prev[size_t(candidate)];
        }
        // Inserted after the search, or the position would find itself at distance 0.
        insert(i);
        // Different triples can share a hash, so a candidate may match fewer than the three bytes
        // deflate needs.
        if (best < 3) {
            put_literal(w, data[i]);
            ++i;
            continue;
        }
        put_match(w, best, best_distance);
        // Positions inside the match become candidates for later data; the last two of the input
        // lack the three bytes to hash.
        for (int j = i + 1; j < i + best && j + 2 < size; ++j) insert(j);
        i += best;
    }
    // End of block. Empty input yields just 78 01 03 00 00 00 00 01.
    put_literal(w, 256);
    w.flush();
    const uint32_t adler = adler32(data, size);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(adler >> shift));
    return true;
}

} // namespace TlnGui
