// Hashing, signatures and encodings: SHA-256 and SHA-512 (FIPS 180-4),
// Ed25519 in its pure form (RFC 8032), Base64 in the standard and URL
// alphabets (RFC 4648), lower-case hexadecimal, constant-time comparison and
// random bytes.
//
// Everything here is the engine's own code and keeps no state: every function
// works only on its arguments, so any thread may call any of them at any
// time. Nothing logs or throws; only from_hex, equal_constant_time,
// ed25519_verify and base64_decode can say no, by returning false. Signing
// and verifying copy what they hash into one buffer, so they allocate once.
//
// Sizes: SHA-256 digest 32 bytes, SHA-512 digest 64; an Ed25519 seed (the
// private key as RFC 8032 defines it) 32, a public key 32, a signature 64
// (R then S).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::crypto {

using Sha256Digest = std::array<uint8_t, 32>;
using Sha512Digest = std::array<uint8_t, 64>;
using Ed25519PublicKey = std::array<uint8_t, 32>;
using Ed25519Signature = std::array<uint8_t, 64>;

// Fills the whole buffer from /dev/urandom; whatever that device cannot give
// comes from the C++ run-time's random device instead. Never fails.
void random_bytes(void* buffer, size_t length);

// Two lower-case digits per byte, high nibble first.
std::string to_hex(const void* bytes, size_t length);
// True when the text is exactly 2 x out_length digits (either case) and all
// were read. On a bad pair the bytes before it have already been written.
bool from_hex(const char* text, size_t text_length, uint8_t* out, size_t out_length);

// False at once when the lengths differ; otherwise looks at every byte.
bool equal_constant_time(const void* a, size_t a_length, const void* b, size_t b_length);

Sha256Digest sha256(const void* data, size_t length);
Sha256Digest sha256_text(std::string_view text);
Sha512Digest sha512(const void* data, size_t length);

Ed25519PublicKey ed25519_public_key(const uint8_t seed[32]);
// The public key goes into the hash unchanged and is not checked against the
// seed: a wrong one gives a signature that does not verify.
Ed25519Signature ed25519_sign(const void* message, size_t length, const uint8_t seed[32],
                              const uint8_t public_key[32]);
// Refuses S >= L first, then a public key with no square root for its y;
// small-order keys and non-canonical y are accepted. The equation is checked
// without the cofactor: encode([S]B - [k]A) must equal R byte for byte.
bool ed25519_verify(const void* message, size_t length, const uint8_t signature[64],
                    const uint8_t public_key[32]);

// url false: "+/" and "=" padding; url true: "-_" and no padding.
std::string base64_encode(const void* bytes, size_t length, bool url);
// Accepts both alphabets, even mixed. The first '=' ends the text
// successfully; any other character outside the alphabets fails. Leftover
// bits of a final partial group are dropped. `out` is emptied first and on
// failure holds what was decoded before the bad character.
bool base64_decode(const char* text, size_t length, std::vector<uint8_t>& out);

} // namespace eng::crypto
