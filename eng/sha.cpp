// SHA-256 and SHA-512 (FIPS 180-4) over byte-aligned input of any length.
//
// Message padding, per block size B (64 bytes for SHA-256, 128 for SHA-512)
// and length field size W (8 and 16 bytes):
//   message bytes | 0x80 | zero bytes | message length in bits, big-endian, W bytes
// with the zeros chosen so the total is a multiple of B. Words are read and
// the digest written big-endian.
#include "eng/crypto.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

#include "eng/sha_blocks.h"

namespace eng::crypto {
namespace {

// [SECTION] SHA-256

constexpr uint32_t k256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

inline uint32_t rotr32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

inline uint32_t load_be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// One round: d and h take the new e and a. Ch as g ^ (e & (f ^ g)) and Maj
// as (a & b) | (c & (a | b)) are the same functions in fewer operations.
inline void round256(uint32_t a, uint32_t b, uint32_t c, uint32_t& d, uint32_t e, uint32_t f,
                     uint32_t g, uint32_t& h, uint32_t kw) {
    uint32_t t1 = h + (rotr32(e, 6) ^ rotr32(e, 11) ^ rotr32(e, 25)) + (g ^ (e & (f ^ g))) + kw;
    uint32_t t2 = (rotr32(a, 2) ^ rotr32(a, 13) ^ rotr32(a, 22)) + ((a & b) | (c & (a | b)));
    d += t1;
    h = t1 + t2;
}

void sha256_block_portable(uint32_t h[8], const uint8_t* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr32(w[i - 15], 7) ^ rotr32(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr32(w[i - 2], 17) ^ rotr32(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    // Eight rounds a pass with the names rotated instead of the values moved.
    for (int i = 0; i < 64; i += 8) {
        round256(a, b, c, d, e, f, g, hh, k256[i + 0] + w[i + 0]);
        round256(hh, a, b, c, d, e, f, g, k256[i + 1] + w[i + 1]);
        round256(g, hh, a, b, c, d, e, f, k256[i + 2] + w[i + 2]);
        round256(f, g, hh, a, b, c, d, e, k256[i + 3] + w[i + 3]);
        round256(e, f, g, hh, a, b, c, d, k256[i + 4] + w[i + 4]);
        round256(d, e, f, g, hh, a, b, c, k256[i + 5] + w[i + 5]);
        round256(c, d, e, f, g, hh, a, b, k256[i + 6] + w[i + 6]);
        round256(b, c, d, e, f, g, hh, a, k256[i + 7] + w[i + 7]);
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d;
    h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
}

// The same compression on the processor's SHA extensions (present on most
// x86-64 processors since about 2017), chosen at run time. The state is kept
// as the two halves those instructions take, ABEF and CDGH.
[[gnu::target("sha,sse4.1")]] void sha256_block_extensions(uint32_t h[8], const uint8_t* block) {
    const __m128i swap_bytes = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);
    __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0xB1);
    __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4)), 0x1B);
    __m128i s0 = _mm_alignr_epi8(t, s1, 8);
    s1 = _mm_blend_epi16(s1, t, 0xF0);
    const __m128i abef = s0, cdgh = s1;
    __m128i w[4];
    for (int i = 0; i < 16; ++i) {
        __m128i m;
        if (i < 4) {
            m = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), swap_bytes);
        } else {
            m = _mm_sha256msg1_epu32(w[i & 3], w[(i + 1) & 3]);
            m = _mm_add_epi32(m, _mm_alignr_epi8(w[(i + 3) & 3], w[(i + 2) & 3], 4));
            m = _mm_sha256msg2_epu32(m, w[(i + 3) & 3]);
        }
        w[i & 3] = m;
        __m128i kw = _mm_add_epi32(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(k256 + 4 * i)));
        s1 = _mm_sha256rnds2_epu32(s1, s0, kw);
        s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(kw, 0x0E));
    }
    s0 = _mm_add_epi32(s0, abef);
    s1 = _mm_add_epi32(s1, cdgh);
    t = _mm_shuffle_epi32(s0, 0x1B);
    s1 = _mm_shuffle_epi32(s1, 0xB1);
    s0 = _mm_blend_epi16(t, s1, 0xF0);
    s1 = _mm_alignr_epi8(s1, t, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), s0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), s1);
}

// CPUID leaf 7 EBX bit 29 is SHA, leaf 1 ECX bit 19 SSE4.1 (read directly:
// not every compiler's __builtin_cpu_supports knows "sha").
bool have_sha_extensions() {
    static const bool have = [] {
        unsigned a, b, c, d;
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 19)))
            return false;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29));
    }();
    return have;
}

void sha256_block(uint32_t h[8], const uint8_t* block) {
    if (have_sha_extensions())
        sha256_block_extensions(h, block);
    else
        sha256_block_portable(h, block);
}

// [SECTION] SHA-512

constexpr uint64_t k512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc,
    0x3956c25bf348b538, 0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118,
    0xd807aa98a3030242, 0x12835b0145706fbe, 0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235, 0xc19bf174cf692694,
    0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5,
    0x983e5152ee66dfab, 0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2, 0xd5a79147930aa725, 0x06ca6351e003826f, 0x142929670a0e6e70,
    0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed, 0x53380d139d95b3df,
    0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30,
    0xd192e819d6ef5218, 0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8, 0x1e376c085141ab53, 0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373, 0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b,
    0xca273eceea26619c, 0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178,
    0x06f067aa72176fba, 0x0a637dc5a2c898a6, 0x113f9804bef90dae, 0x1b710b35131c471b,
    0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc, 0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

inline uint64_t rotr64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

inline uint64_t load_be64(const uint8_t* p) {
    return (uint64_t(load_be32(p)) << 32) | load_be32(p + 4);
}

inline void round512(uint64_t a, uint64_t b, uint64_t c, uint64_t& d, uint64_t e, uint64_t f,
                     uint64_t g, uint64_t& h, uint64_t kw) {
    uint64_t t1 = h + (rotr64(e, 14) ^ rotr64(e, 18) ^ rotr64(e, 41)) + (g ^ (e & (f ^ g))) + kw;
    uint64_t t2 = (rotr64(a, 28) ^ rotr64(a, 34) ^ rotr64(a, 39)) + ((a & b) | (c & (a | b)));
    d += t1;
    h = t1 + t2;
}

void sha512_block(uint64_t h[8], const uint8_t* block) {
    uint64_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = load_be64(block + 8 * i);
    for (int i = 16; i < 80; ++i) {
        uint64_t s0 = rotr64(w[i - 15], 1) ^ rotr64(w[i - 15], 8) ^ (w[i - 15] >> 7);
        uint64_t s1 = rotr64(w[i - 2], 19) ^ rotr64(w[i - 2], 61) ^ (w[i - 2] >> 6);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint64_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    // Eight rounds a pass with the names rotated instead of the values moved.
    for (int i = 0; i < 80; i += 8) {
        round512(a, b, c, d, e, f, g, hh, k512[i + 0] + w[i + 0]);
        round512(hh, a, b, c, d, e, f, g, k512[i + 1] + w[i + 1]);
        round512(g, hh, a, b, c, d, e, f, k512[i + 2] + w[i + 2]);
        round512(f, g, hh, a, b, c, d, e, k512[i + 3] + w[i + 3]);
        round512(e, f, g, hh, a, b, c, d, k512[i + 4] + w[i + 4]);
        round512(d, e, f, g, hh, a, b, c, k512[i + 5] + w[i + 5]);
        round512(c, d, e, f, g, hh, a, b, k512[i + 6] + w[i + 6]);
        round512(b, c, d, e, f, g, hh, a, k512[i + 7] + w[i + 7]);
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d;
    h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
}

// [SECTION] Padding, shared by both

// Runs every whole block straight from the input, then the one or two padded
// tail blocks from a local buffer; the input is never copied whole.
template <size_t Block, size_t LengthField, typename Word, void (*Compress)(Word*, const uint8_t*)>
void hash_blocks(Word h[8], const uint8_t* data, size_t length) {
    size_t whole = length - length % Block;
    for (size_t off = 0; off < whole; off += Block) Compress(h, data + off);

    uint8_t tail[2 * Block] = {};
    size_t rest = length - whole;
    if (rest) std::memcpy(tail, data + whole, rest);
    tail[rest] = 0x80;
    size_t tail_size = rest + 1 + LengthField <= Block ? Block : 2 * Block;
    // A byte length below 2^61 always fits; the upper bits of a 128-bit
    // field stay zero.
    uint64_t bits = uint64_t(length) << 3;
    for (int i = 0; i < 8; ++i) tail[tail_size - 1 - i] = uint8_t(bits >> (8 * i));
    Compress(h, tail);
    if (tail_size == 2 * Block) Compress(h, tail + Block);
}

} // namespace

namespace detail {

bool sha256_block_extensions_available() { return have_sha_extensions(); }

void sha256_blocks(bool extensions, uint32_t h[8], const uint8_t* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i)
        (extensions ? sha256_block_extensions : sha256_block_portable)(h, blocks + 64 * i);
}

} // namespace detail

Sha256Digest sha256(const void* data, size_t length) {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    hash_blocks<64, 8, uint32_t, sha256_block>(h, static_cast<const uint8_t*>(data), length);
    Sha256Digest out;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(h[i] >> (24 - 8 * j));
    return out;
}

Sha256Digest sha256_text(std::string_view text) { return sha256(text.data(), text.size()); }

Sha512Digest sha512(const void* data, size_t length) {
    uint64_t h[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                     0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                     0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
    hash_blocks<128, 16, uint64_t, sha512_block>(h, static_cast<const uint8_t*>(data), length);
    Sha512Digest out;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) out[8 * i + j] = uint8_t(h[i] >> (56 - 8 * j));
    return out;
}

} // namespace eng::crypto
