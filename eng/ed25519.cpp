// Ed25519, pure variant (RFC 8032 section 5.1): key from seed, signing and
// verification over edwards25519.
//
// Encodings, all little-endian:
//   field element   32 bytes, value mod p = 2^255 - 19; bit 255 of a point
//                   encoding holds the sign (low bit) of x, bits 0..254 y
//   scalar          32 bytes, value mod L = 2^252 + 27742317777372353535851937790883648493
//   signature       R (32, encoded point) | S (32, scalar below L)
//
// Sections:
//   [SECTION] Field arithmetic   five 51-bit limbs, products in 128 bits
//   [SECTION] Points             extended coordinates, complete formulas
//   [SECTION] Scalars            reduction mod L
//   [SECTION] Public operations
//
// Nothing is precomputed: the base point is made from its coordinates at each
// use and scalar multiplication is a ladder over all 256 bits that swaps its
// two points by a mask, so secret bits choose no branch and no address.
#include "eng/crypto.h"

#include <cstring>

namespace eng::crypto {
namespace {

// [SECTION] Field arithmetic

using u64 = uint64_t;
using u128 = unsigned __int128;

constexpr u64 mask51 = (u64(1) << 51) - 1;

// Limb i weighs 2^(51 i). A carried element has limbs under 2^52; fe_add
// leaves its sum uncarried, and fe_mul and fe_sq take limbs under 2^54,
// whose 128-bit products still leave room.
struct Fe {
    u64 v[5];
};

constexpr Fe fe_zero = {{0, 0, 0, 0, 0}};
constexpr Fe fe_one = {{1, 0, 0, 0, 0}};
constexpr Fe fe_d = {{0x34dca135978a3, 0x1a8283b156ebd, 0x5e7a26001c029, 0x739c663a03cbb,
                      0x52036cee2b6ff}};
constexpr Fe fe_d2 = {{0x69b9426b2f159, 0x35050762add7a, 0x3cf44c0038052, 0x6738cc7407977,
                       0x2406d9dc56dff}};
constexpr Fe fe_sqrtm1 = {{0x61b274a0ea0b0, 0x0d5a5fc8f189d, 0x7ef5e9cbd0c60, 0x78595a6804c9e,
                           0x2b8324804fc1d}};
constexpr Fe base_x = {{0x62d608f25d51a, 0x412a4b4f6592a, 0x75b7171a4b31d, 0x1ff60527118fe,
                        0x216936d3cd6e5}};
constexpr Fe base_y = {{0x6666666666658, 0x4cccccccccccc, 0x1999999999999, 0x3333333333333,
                        0x6666666666666}};

inline void fe_carry(Fe& h) {
    u64 c;
    c = h.v[0] >> 51; h.v[0] &= mask51; h.v[1] += c;
    c = h.v[1] >> 51; h.v[1] &= mask51; h.v[2] += c;
    c = h.v[2] >> 51; h.v[2] &= mask51; h.v[3] += c;
    c = h.v[3] >> 51; h.v[3] &= mask51; h.v[4] += c;
    c = h.v[4] >> 51; h.v[4] &= mask51; h.v[0] += 19 * c;
}

// Left uncarried: the sum of two carried elements (limbs under 2^52) has
// limbs under 2^53, which fe_sub, fe_mul and fe_sq all take; it only ever
// feeds those or one more fe_add (limbs under 2^54).
inline Fe fe_add(const Fe& f, const Fe& g) {
    Fe h;
    for (int i = 0; i < 5; ++i) h.v[i] = f.v[i] + g.v[i];
    return h;
}

// Adds 8p before subtracting so no limb wraps for g under 2^54; the carry
// brings every limb back under 2^52.
inline Fe fe_sub(const Fe& f, const Fe& g) {
    Fe h;
    h.v[0] = f.v[0] + 0x3fffffffffff68 - g.v[0];
    for (int i = 1; i < 5; ++i) h.v[i] = f.v[i] + 0x3ffffffffffff8 - g.v[i];
    fe_carry(h);
    return h;
}

inline Fe fe_neg(const Fe& f) { return fe_sub(fe_zero, f); }

// Folds the carry c out of limb 4 (weight 2^255 = 19) back into limb 0. With
// limbs under 2^54 going in, c nears 2^64, so 19 c is taken in 128 bits.
inline Fe fe_fold_top(Fe h, u64 c) {
    u128 t = u128(h.v[0]) + u128(19) * c;
    h.v[0] = u64(t) & mask51;
    h.v[1] += u64(t >> 51);
    return h;
}

// Takes limbs under 2^54; gives limbs under 2^52.
[[gnu::always_inline]] inline Fe fe_mul(const Fe& f, const Fe& g) {
    const u64 f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
    const u64 g0 = g.v[0], g1 = g.v[1], g2 = g.v[2], g3 = g.v[3], g4 = g.v[4];
    // 2^255 = 19 mod p, so a product landing at limb 5 + i folds into limb i.
    const u64 g1_19 = 19 * g1, g2_19 = 19 * g2, g3_19 = 19 * g3, g4_19 = 19 * g4;
    u128 r0 = u128(f0) * g0 + u128(f1) * g4_19 + u128(f2) * g3_19 + u128(f3) * g2_19 + u128(f4) * g1_19;
    u128 r1 = u128(f0) * g1 + u128(f1) * g0 + u128(f2) * g4_19 + u128(f3) * g3_19 + u128(f4) * g2_19;
    u128 r2 = u128(f0) * g2 + u128(f1) * g1 + u128(f2) * g0 + u128(f3) * g4_19 + u128(f4) * g3_19;
    u128 r3 = u128(f0) * g3 + u128(f1) * g2 + u128(f2) * g1 + u128(f3) * g0 + u128(f4) * g4_19;
    u128 r4 = u128(f0) * g4 + u128(f1) * g3 + u128(f2) * g2 + u128(f3) * g1 + u128(f4) * g0;
    Fe h;
    r1 += u64(r0 >> 51); h.v[0] = u64(r0) & mask51;
    r2 += u64(r1 >> 51); h.v[1] = u64(r1) & mask51;
    r3 += u64(r2 >> 51); h.v[2] = u64(r2) & mask51;
    r4 += u64(r3 >> 51); h.v[3] = u64(r3) & mask51;
    h.v[4] = u64(r4) & mask51;
    return fe_fold_top(h, u64(r4 >> 51));
}

// f * f with the symmetric products taken once: 15 multiplications for 25.
[[gnu::always_inline]] inline Fe fe_sq(const Fe& f) {
    const u64 f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
    const u64 f0_2 = 2 * f0, f1_2 = 2 * f1;
    const u64 f3_19 = 19 * f3, f4_19 = 19 * f4;
    u128 r0 = u128(f0) * f0 + u128(f1_2) * f4_19 + u128(2 * f2) * f3_19;
    u128 r1 = u128(f0_2) * f1 + u128(2 * f2) * f4_19 + u128(f3) * f3_19;
    u128 r2 = u128(f0_2) * f2 + u128(f1) * f1 + u128(2 * f3) * f4_19;
    u128 r3 = u128(f0_2) * f3 + u128(f1_2) * f2 + u128(f4) * f4_19;
    u128 r4 = u128(f0_2) * f4 + u128(f1_2) * f3 + u128(f2) * f2;
    Fe h;
    r1 += u64(r0 >> 51); h.v[0] = u64(r0) & mask51;
    r2 += u64(r1 >> 51); h.v[1] = u64(r1) & mask51;
    r3 += u64(r2 >> 51); h.v[2] = u64(r2) & mask51;
    r4 += u64(r3 >> 51); h.v[3] = u64(r3) & mask51;
    h.v[4] = u64(r4) & mask51;
    return fe_fold_top(h, u64(r4 >> 51));
}

Fe fe_sq_times(Fe f, int times) {
    for (int i = 0; i < times; ++i) f = fe_sq(f);
    return f;
}

// z^(2^250 - 1), shared by the inverse and the square root; z11 gets z^11.
Fe fe_pow_2_250_minus_1(const Fe& z, Fe& z11) {
    Fe z2 = fe_sq(z);
    Fe z9 = fe_mul(fe_sq_times(z2, 2), z);
    z11 = fe_mul(z9, z2);
    Fe t = fe_mul(fe_sq(z11), z9);               // 2^5 - 1
    Fe e10 = fe_mul(fe_sq_times(t, 5), t);       // 2^10 - 1
    Fe e20 = fe_mul(fe_sq_times(e10, 10), e10);  // 2^20 - 1
    Fe e40 = fe_mul(fe_sq_times(e20, 20), e20);  // 2^40 - 1
    Fe e50 = fe_mul(fe_sq_times(e40, 10), e10);  // 2^50 - 1
    Fe e100 = fe_mul(fe_sq_times(e50, 50), e50); // 2^100 - 1
    Fe e200 = fe_mul(fe_sq_times(e100, 100), e100);
    return fe_mul(fe_sq_times(e200, 50), e50);   // 2^250 - 1
}

// z^(p - 2) = z^(2^255 - 21).
Fe fe_invert(const Fe& z) {
    Fe z11;
    Fe e250 = fe_pow_2_250_minus_1(z, z11);
    return fe_mul(fe_sq_times(e250, 5), z11);
}

// z^((p - 5) / 8) = z^(2^252 - 3).
Fe fe_pow_p58(const Fe& z) {
    Fe z11;
    Fe e250 = fe_pow_2_250_minus_1(z, z11);
    return fe_mul(fe_sq_times(e250, 2), z);
}

// Bit 255 is ignored; a value at or above p is taken mod p.
Fe fe_from_bytes(const uint8_t s[32]) {
    u64 w[4];
    for (int i = 0; i < 4; ++i) {
        w[i] = 0;
        for (int j = 7; j >= 0; --j) w[i] = (w[i] << 8) | s[8 * i + j];
    }
    Fe h;
    h.v[0] = w[0] & mask51;
    h.v[1] = ((w[0] >> 51) | (w[1] << 13)) & mask51;
    h.v[2] = ((w[1] >> 38) | (w[2] << 26)) & mask51;
    h.v[3] = ((w[2] >> 25) | (w[3] << 39)) & mask51;
    h.v[4] = (w[3] >> 12) & mask51;
    return h;
}

// The unique representative below p.
void fe_to_bytes(uint8_t s[32], Fe h) {
    fe_carry(h);
    fe_carry(h);
    // h is now below 2^255 + 19 * 2, so at most one p has to come off: q is 1
    // exactly when h + 19 reaches 2^255.
    u64 q = (h.v[0] + 19) >> 51;
    q = (h.v[1] + q) >> 51;
    q = (h.v[2] + q) >> 51;
    q = (h.v[3] + q) >> 51;
    q = (h.v[4] + q) >> 51;
    h.v[0] += 19 * q;
    u64 c;
    c = h.v[0] >> 51; h.v[0] &= mask51; h.v[1] += c;
    c = h.v[1] >> 51; h.v[1] &= mask51; h.v[2] += c;
    c = h.v[2] >> 51; h.v[2] &= mask51; h.v[3] += c;
    c = h.v[3] >> 51; h.v[3] &= mask51; h.v[4] += c;
    h.v[4] &= mask51;
    u64 w[4] = {
        h.v[0] | (h.v[1] << 51),
        (h.v[1] >> 13) | (h.v[2] << 38),
        (h.v[2] >> 26) | (h.v[3] << 25),
        (h.v[3] >> 39) | (h.v[4] << 12),
    };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) s[8 * i + j] = uint8_t(w[i] >> (8 * j));
}

inline int fe_is_negative(const Fe& f) {
    uint8_t s[32];
    fe_to_bytes(s, f);
    return s[0] & 1;
}

bool fe_equal(const Fe& f, const Fe& g) {
    uint8_t a[32], b[32];
    fe_to_bytes(a, f);
    fe_to_bytes(b, g);
    return equal_constant_time(a, 32, b, 32);
}

// Swaps f and g when bit is 1, without a branch.
inline void fe_cswap(Fe& f, Fe& g, u64 bit) {
    u64 mask = 0 - bit;
    for (int i = 0; i < 5; ++i) {
        u64 x = mask & (f.v[i] ^ g.v[i]);
        f.v[i] ^= x;
        g.v[i] ^= x;
    }
}

// [SECTION] Points

// Extended twisted Edwards coordinates: x = X/Z, y = Y/Z, x y = T/Z, on
// -x^2 + y^2 = 1 + d x^2 y^2. The formulas are complete on this curve, so
// the ladder may add a point to itself or to the neutral element.
struct Point {
    Fe X, Y, Z, T;
};

Point point_identity() { return {fe_zero, fe_one, fe_one, fe_zero}; }

Point point_base() { return {base_x, base_y, fe_one, fe_mul(base_x, base_y)}; }

Point point_add(const Point& p, const Point& q) {
    Fe a = fe_mul(fe_sub(p.Y, p.X), fe_sub(q.Y, q.X));
    Fe b = fe_mul(fe_add(p.Y, p.X), fe_add(q.Y, q.X));
    Fe c = fe_mul(fe_mul(p.T, fe_d2), q.T);
    Fe zz = fe_mul(p.Z, q.Z);
    Fe d = fe_add(zz, zz);
    Fe e = fe_sub(b, a), f = fe_sub(d, c), g = fe_add(d, c), h = fe_add(b, a);
    return {fe_mul(e, f), fe_mul(g, h), fe_mul(f, g), fe_mul(e, h)};
}

// The usual doubling with E, F, G and H each taken negated: the four products
// are the same, and the negations cost nothing while saving three carried
// subtractions.
Point point_double(const Point& p) {
    Fe a = fe_sq(p.X);
    Fe b = fe_sq(p.Y);
    Fe zz = fe_sq(p.Z);
    Fe c = fe_add(zz, zz);
    Fe h = fe_add(a, b);                       // -H = A + B
    Fe e = fe_sub(h, fe_sq(fe_add(p.X, p.Y))); // -E = A + B - (X + Y)^2
    Fe g = fe_sub(a, b);                       // -G = A - B
    Fe f = fe_add(g, c);                       // -F = C - G
    return {fe_mul(e, f), fe_mul(g, h), fe_mul(f, g), fe_mul(e, h)};
}

inline void point_cswap(Point& p, Point& q, u64 bit) {
    fe_cswap(p.X, q.X, bit);
    fe_cswap(p.Y, q.Y, bit);
    fe_cswap(p.Z, q.Z, bit);
    fe_cswap(p.T, q.T, bit);
}

// [scalar]p for a 256-bit little-endian scalar. Ladder invariant: q - r = p.
// Each step works on the points swapped by its bit; the swap back is merged
// into the next step's, so one swap by the exclusive-or of the two bits.
Point point_mul(const uint8_t scalar[32], const Point& p) {
    Point r = point_identity();
    Point q = p;
    u64 swapped = 0;
    for (int i = 255; i >= 0; --i) {
        u64 bit = (scalar[i >> 3] >> (i & 7)) & 1;
        point_cswap(r, q, bit ^ swapped);
        swapped = bit;
        q = point_add(r, q);
        r = point_double(r);
    }
    point_cswap(r, q, swapped);
    return r;
}

void point_encode(uint8_t s[32], const Point& p) {
    Fe zinv = fe_invert(p.Z);
    Fe x = fe_mul(p.X, zinv);
    Fe y = fe_mul(p.Y, zinv);
    fe_to_bytes(s, y);
    s[31] |= uint8_t(fe_is_negative(x) << 7);
}

// RFC 8032 section 5.1.3, except that only a missing square root refuses the
// key: x = 0 with the sign bit set and y at or above p are let through.
bool point_decode(Point& out, const uint8_t s[32]) {
    Fe y = fe_from_bytes(s);
    Fe yy = fe_sq(y);
    Fe u = fe_sub(yy, fe_one);
    Fe v = fe_add(fe_mul(yy, fe_d), fe_one);
    Fe v3 = fe_mul(fe_sq(v), v);
    Fe v7 = fe_mul(fe_sq(v3), v);
    Fe x = fe_mul(fe_mul(u, v3), fe_pow_p58(fe_mul(u, v7)));
    Fe vxx = fe_mul(v, fe_sq(x));
    if (!fe_equal(vxx, u)) {
        if (!fe_equal(vxx, fe_neg(u))) return false;
        x = fe_mul(x, fe_sqrtm1);
    }
    if (fe_is_negative(x) != (s[31] >> 7)) x = fe_neg(x);
    out = {x, y, fe_one, fe_mul(x, y)};
    return true;
}

// [SECTION] Scalars

constexpr uint8_t order_l[32] = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
};

// Reduces x, 64 base-256 digits (each below 2^22: at most 32 byte products
// summed), mod L into 32 bytes. Uses 2^252 = -(L - 2^252) mod L to fold the
// top digits down one at a time; no branch depends on the value.
void reduce_mod_l(uint8_t out[32], int64_t x[64]) {
    for (int i = 63; i >= 32; --i) {
        // Digit i weighs 2^(8i) = 16 * 2^252 * 2^(8(i-32)).
        int64_t carry = 0;
        int j = i - 32;
        for (; j < i - 12; ++j) {
            x[j] += carry - 16 * x[i] * order_l[j - (i - 32)];
            carry = (x[j] + 128) >> 8;
            x[j] -= carry * 256;
        }
        x[j] += carry;
        x[i] = 0;
    }
    int64_t carry = 0;
    for (int j = 0; j < 32; ++j) {
        x[j] += carry - (x[31] >> 4) * order_l[j];
        carry = x[j] >> 8;
        x[j] &= 255;
    }
    for (int j = 0; j < 32; ++j) x[j] -= carry * order_l[j];
    for (int i = 0; i < 32; ++i) {
        x[i + 1] += x[i] >> 8;
        out[i] = uint8_t(x[i] & 255);
    }
}

void reduce_digest(uint8_t out[32], const Sha512Digest& h) {
    int64_t x[64];
    for (int i = 0; i < 64; ++i) x[i] = h[i];
    reduce_mod_l(out, x);
}

// (r + k a) mod L.
void mul_add_mod_l(uint8_t out[32], const uint8_t k[32], const uint8_t a[32], const uint8_t r[32]) {
    int64_t x[64] = {};
    for (int i = 0; i < 32; ++i) x[i] = r[i];
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) x[i + j] += int64_t(k[i]) * a[j];
    reduce_mod_l(out, x);
}

// S is public, so an early exit costs nothing.
bool scalar_below_l(const uint8_t s[32]) {
    for (int i = 31; i >= 0; --i) {
        if (s[i] < order_l[i]) return true;
        if (s[i] > order_l[i]) return false;
    }
    return false;
}

struct ExpandedSeed {
    uint8_t scalar[32];
    uint8_t prefix[32];
};

ExpandedSeed expand_seed(const uint8_t seed[32]) {
    Sha512Digest h = sha512(seed, 32);
    ExpandedSeed e;
    std::memcpy(e.scalar, h.data(), 32);
    std::memcpy(e.prefix, h.data() + 32, 32);
    e.scalar[0] &= 248;
    e.scalar[31] &= 127;
    e.scalar[31] |= 64;
    std::memset(h.data(), 0, h.size());
    return e;
}

// SHA-512(first | second | message) mod L, hashed from one buffer; first
// may be absent.
void hash_to_scalar(uint8_t out[32], const uint8_t* first, const uint8_t* second,
                    const void* message, size_t length) {
    size_t head = first ? 64 : 32;
    std::vector<uint8_t> buf(head + length);
    if (first) std::memcpy(buf.data(), first, 32);
    std::memcpy(buf.data() + head - 32, second, 32);
    if (length) std::memcpy(buf.data() + head, message, length);
    reduce_digest(out, sha512(buf.data(), buf.size()));
}

} // namespace

// [SECTION] Public operations

Ed25519PublicKey ed25519_public_key(const uint8_t seed[32]) {
    ExpandedSeed e = expand_seed(seed);
    Ed25519PublicKey pk;
    point_encode(pk.data(), point_mul(e.scalar, point_base()));
    std::memset(&e, 0, sizeof e);
    return pk;
}

Ed25519Signature ed25519_sign(const void* message, size_t length, const uint8_t seed[32],
                              const uint8_t public_key[32]) {
    ExpandedSeed e = expand_seed(seed);
    uint8_t r[32];
    hash_to_scalar(r, nullptr, e.prefix, message, length);
    Ed25519Signature sig;
    point_encode(sig.data(), point_mul(r, point_base()));
    uint8_t k[32];
    hash_to_scalar(k, sig.data(), public_key, message, length);
    mul_add_mod_l(sig.data() + 32, k, e.scalar, r);
    std::memset(&e, 0, sizeof e);
    std::memset(r, 0, sizeof r);
    return sig;
}

bool ed25519_verify(const void* message, size_t length, const uint8_t signature[64],
                    const uint8_t public_key[32]) {
    if (!scalar_below_l(signature + 32)) return false;
    Point a;
    if (!point_decode(a, public_key)) return false;
    Point minus_a = {fe_neg(a.X), a.Y, a.Z, fe_neg(a.T)};
    uint8_t k[32];
    hash_to_scalar(k, signature, public_key, message, length);
    Point check = point_add(point_mul(signature + 32, point_base()), point_mul(k, minus_a));
    uint8_t encoded[32];
    point_encode(encoded, check);
    return equal_constant_time(encoded, 32, signature, 32);
}

} // namespace eng::crypto
