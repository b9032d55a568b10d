#include "gui/draw/inflate.h"

#include <cstdint>
#include <cstring>

#include "gui/draw/deflate_codes.h"

namespace TlnGui {

namespace {

constexpr int max_bits = 15;
constexpr int max_literal_codes = 288; // HLIT allows 257 + 31
constexpr int max_distance_codes = 32; // HDIST allows 1 + 31
constexpr int window_size = 32768;

constexpr uint8_t code_length_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Bits come least significant first; a byte is taken only when a bit of it
// is needed, so a stored block's "rest of the byte" is what is left here.
struct BitReader {
    const unsigned char* Data;
    int Size;
    int Pos = 0;
    uint32_t Buffer = 0;
    int Count = 0;
    bool Failed = false;

    bool need(int n)
    {
        while (Count < n) {
            if (Pos >= Size) {
                Failed = true;
                return false;
            }
            Buffer |= uint32_t(Data[Pos++]) << Count;
            Count += 8;
        }
        return true;
    }
    int bits(int n) // n <= 16
    {
        if (n == 0 || !need(n)) return 0;
        const int v = int(Buffer & ((1u << n) - 1u));
        Buffer >>= n;
        Count -= n;
        return v;
    }
    int bit()
    {
        if (Count == 0) {
            if (Pos >= Size) {
                Failed = true;
                return 0;
            }
            Buffer = Data[Pos++];
            Count = 8;
        }
        const int v = int(Buffer & 1u);
        Buffer >>= 1;
        --Count;
        return v;
    }
};

// A canonical code: how many codes of each length, and the symbols in code
// order.
struct Huffman {
    int16_t Count[max_bits + 1];
    int16_t Symbol[max_literal_codes];
};

// 0 for a complete code (or one without codes), above 0 for an incomplete
// one, below 0 for lengths that ask for more codes than exist.
int build(Huffman& h, const uint8_t* lengths, int n)
{
    std::memset(h.Count, 0, sizeof(h.Count));
    for (int s = 0; s < n; ++s) ++h.Count[lengths[s]];
    if (h.Count[0] == n) return 0;
    int left = 1;
    for (int len = 1; len <= max_bits; ++len) {
        left <<= 1;
        left -= h.Count[len];
        if (left < 0) return left;
    }
    int16_t offsets[max_bits + 1];
    offsets[1] = 0;
    for (int len = 1; len < max_bits; ++len) offsets[len + 1] = int16_t(offsets[len] + h.Count[len]);
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) h.Symbol[offsets[lengths[s]]++] = int16_t(s);
    return left;
}

// Incomplete codes are refused, as zlib refuses them, but for a code of one
// symbol of length 1.
bool usable(int built, const Huffman& h, int n)
{
    return built == 0 || (built > 0 && h.Count[0] + h.Count[1] == n);
}

// One symbol, a bit at a time; -1 when no code of up to 15 bits matches or
// the input ran out.
int decode(BitReader& in, const Huffman& h)
{
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= max_bits; ++len) {
        code |= in.bit();
        if (in.Failed) return -1;
        const int count = h.Count[len];
        if (code - count < first) return h.Symbol[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

struct FixedCodes {
    Huffman Literals;
    Huffman Distances;
    FixedCodes()
    {
        uint8_t lengths[288];
        for (int s = 0; s < 144; ++s) lengths[s] = 8;
        for (int s = 144; s < 256; ++s) lengths[s] = 9;
        for (int s = 256; s < 280; ++s) lengths[s] = 7;
        for (int s = 280; s < 288; ++s) lengths[s] = 8;
        build(Literals, lengths, 288);
        for (int s = 0; s < 30; ++s) lengths[s] = 5;
        build(Distances, lengths, 30);
    }
};

const FixedCodes& fixed_codes()
{
    static const FixedCodes codes; // thread-safe first use
    return codes;
}

// What was inflated: the first `Keep` bytes in the caller's vector, and the
// last 32 KiB of what lies past them in a ring, for matches to reach back.
struct Output {
    ImVector<unsigned char>& Kept;
    int64_t Keep;
    int64_t Total = 0;
    ImVector<unsigned char> Window;

    Output(ImVector<unsigned char>& kept, int64_t keep) : Kept(kept), Keep(keep) {}

    // Storage for the kept bytes below `end`; the vector's size follows
    // what was stored so that growing keeps it.
    void room(int64_t end)
    {
        if (end > Keep) end = Keep;
        if (end <= Kept.Capacity) return;
        Kept.Size = int(Total < Keep ? Total : Keep);
        int64_t grown = Kept.Capacity < 65536 ? 65536 : int64_t(Kept.Capacity) * 2;
        if (grown < end) grown = end;
        if (grown > Keep) grown = Keep;
        Kept.reserve(int(grown));
    }
    unsigned char at(int64_t pos) const
    {
        return pos < Keep ? Kept.Data[pos] : Window.Data[pos & (window_size - 1)];
    }
    void put(unsigned char b)
    {
        if (Total < Keep) {
            room(Total + 1);
            Kept.Data[Total] = b;
        } else {
            if (Window.Size == 0) Window.resize(window_size);
            Window.Data[Total & (window_size - 1)] = b;
        }
        ++Total;
    }
    void copy(int distance, int length)
    {
        if (Total + length <= Keep) {
            room(Total + length);
            // Byte by byte: an overlapping match repeats what it copies.
            unsigned char* dst = Kept.Data + Total;
            const unsigned char* src = dst - distance;
            for (int i = 0; i < length; ++i) dst[i] = src[i];
            Total += length;
            return;
        }
        for (int i = 0; i < length; ++i) put(at(Total - distance));
    }
};

bool codes(BitReader& in, Output& out, const Huffman& literals, const Huffman& distances)
{
    for (;;) {
        int symbol = decode(in, literals);
        if (symbol < 0) return false;
        if (symbol < 256) {
            out.put((unsigned char)symbol);
            continue;
        }
        if (symbol == 256) return true;
        symbol -= 257;
        if (symbol >= 29) return false;
        const int length = DeflateLengthBase[symbol] + in.bits(DeflateLengthExtra[symbol]);
        const int d = decode(in, distances);
        if (d < 0 || d >= 30) return false;
        const int distance = DeflateDistanceBase[d] + in.bits(DeflateDistanceExtra[d]);
        if (in.Failed || distance > out.Total) return false;
        out.copy(distance, length);
    }
}

bool stored(BitReader& in, Output& out)
{
    in.bits(in.Count & 7);
    const int length = in.bits(16);
    in.bits(16); // NLEN, not compared
    if (in.Failed) return false;
    // No bits are left buffered here: every read leaves fewer than 8, and
    // the two 16-bit reads started on a byte boundary.
    if (length > in.Size - in.Pos) return false;
    const unsigned char* src = in.Data + in.Pos;
    const int64_t direct = out.Keep - out.Total;
    if (direct >= length) {
        out.room(out.Total + length);
        // An empty stored block may come before anything is kept, when the
        // buffer is still null: memcpy is not to be handed null even for 0.
        if (length > 0) std::memcpy(out.Kept.Data + out.Total, src, size_t(length));
        out.Total += length;
    } else {
        for (int i = 0; i < length; ++i) out.put(src[i]);
    }
    in.Pos += length;
    return true;
}

bool dynamic(BitReader& in, Output& out)
{
    const int nlen = in.bits(5) + 257;
    const int ndist = in.bits(5) + 1;
    const int ncode = in.bits(4) + 4;
    if (in.Failed) return false;
    uint8_t lengths[max_literal_codes + max_distance_codes] = {};
    for (int i = 0; i < ncode; ++i) lengths[code_length_order[i]] = uint8_t(in.bits(3));
    if (in.Failed) return false;
    Huffman lencode;
    if (build(lencode, lengths, 19) != 0) return false;

    int index = 0;
    while (index < nlen + ndist) {
        const int symbol = decode(in, lencode);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[index++] = uint8_t(symbol);
            continue;
        }
        int repeat;
        uint8_t value = 0;
        if (symbol == 16) {
            if (index == 0) return false;
            value = lengths[index - 1];
            repeat = 3 + in.bits(2);
        } else if (symbol == 17) {
            repeat = 3 + in.bits(3);
        } else {
            repeat = 11 + in.bits(7);
        }
        if (in.Failed || index + repeat > nlen + ndist) return false;
        while (repeat--) lengths[index++] = value;
    }
    if (lengths[256] == 0) return false; // no end-of-block code

    Huffman literals, distances;
    if (!usable(build(literals, lengths, nlen), literals, nlen)) return false;
    if (!usable(build(distances, lengths + nlen, ndist), distances, ndist)) return false;
    return codes(in, out, literals, distances);
}

} // namespace

bool Inflate(const unsigned char* data, int size, int keep, ImVector<unsigned char>& out)
{
    out.resize(0);
    if (!data || size <= 0) return false;
    BitReader in{data, size};
    Output o(out, keep > 0 ? keep : 0);
    bool last = false;
    while (!last) {
        last = in.bits(1) != 0;
        const int type = in.bits(2);
        if (in.Failed) return false;
        bool ok = false;
        switch (type) {
        case 0: ok = stored(in, o); break;
        case 1: ok = codes(in, o, fixed_codes().Literals, fixed_codes().Distances); break;
        case 2: ok = dynamic(in, o); break;
        default: break;
        }
        if (!ok) return false;
    }
    out.Size = int(o.Total < o.Keep ? o.Total : o.Keep);
    return true;
}

} // namespace TlnGui
