/*
 * Checks the hexadecimal, Base64, random, SHA-2 and Ed25519 functions of eng::crypto in three
 * ways: against published values, against libsodium as a second implementation, and with damaged
 * input that has to be refused. Bulk data mostly comes from generators with fixed seeds, so a
 * length, bit or round named in a failure comes back on the next run. Published vectors pass
 * between text and bytes through hex_bytes and hex_of, so a fault in the hexadecimal functions
 * shows in the later sections too. Tests that call libsodium run sodium_init first; repeated calls
 * are allowed and return 1, hence the check for at least 0.
 */
#include "eng/crypto.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "eng/sha_blocks.h"

namespace {

using namespace eng::crypto;

// The size is rounded down, so text with an odd number of digits reaches from_hex with lengths
// that do not match and is reported. The check is an EXPECT because ASSERT macros need a function
// returning void; after a failure the caller still gets a vector of the expected size.
std::vector<uint8_t> hex_bytes(const std::string& hex) {
    std::vector<uint8_t> out(hex.size() / 2);
    EXPECT_TRUE(from_hex(hex.data(), hex.size(), out.data(), out.size())) << hex;
    return out;
}

template <size_t N>
std::string hex_of(const std::array<uint8_t, N>& a) {
    // N is deduced from the array, so one helper serves 32-byte digests and keys as well as
    // 64-byte digests and signatures.
    return to_hex(a.data(), a.size());
}

// [SECTION] Hexadecimal and comparison

TEST(Hex, WritesTwoLowerCaseDigitsPerByteHighNibbleFirst) {
    // 0x0f and 0xf0 would swap if the nibbles were written in the wrong order, and 0x00 shows that
    // leading zeros are kept.
    const uint8_t bytes[] = {0x00, 0xab, 0x0f, 0xf0, 0x9c};
    EXPECT_EQ(to_hex(bytes, 2), "00ab");
    EXPECT_EQ(to_hex(bytes, 5), "00ab0ff09c");
    EXPECT_EQ(to_hex(bytes, 0), "");
}

TEST(Hex, ReadsEitherCaseAndRefusesBadDigitsOrLengths) {
    uint8_t out[2] = {};
    EXPECT_TRUE(from_hex("aBcD", 4, out, 2));
    EXPECT_EQ(out[0], 0xab);
    EXPECT_EQ(out[1], 0xcd);
    EXPECT_TRUE(from_hex("", 0, out, 0));

    // Refusal has two grounds: a character that is no digit, in the high or low place ("g0", "0g",
    // and the x of "0x"), and a text length that is not exactly twice out_length. "abc" fails with
    // room for one byte and for two, so an odd digit is neither dropped nor padded.
    struct Case {
        const char* text;
        size_t out_length;
    } bad[] = {{"0g", 1}, {"abc", 1}, {"abc", 2}, {"ab", 2}, {"ab ", 1}, {"g0", 1}, {"0x", 1}};
    for (const Case& c : bad) EXPECT_FALSE(from_hex(c.text, strlen(c.text), out, c.out_length)) << c.text;
}

// Pairs are converted from left to right: "12" is stored, "zz" stops the work, and out[1] keeps
// its old zero. A caller that gets false therefore holds a partly written buffer. The third byte
// is not checked, so nothing is promised about it.
TEST(Hex, BytesBeforeABadPairAreAlreadyWritten) {
    uint8_t out[3] = {0, 0, 0};
    EXPECT_FALSE(from_hex("12zz56", 6, out, 3));
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0);
}

TEST(EqualConstantTime, ComparesLengthThenEveryByte) {
    const uint8_t a[] = {1, 2, 3, 4};
    const uint8_t b[] = {1, 2, 3, 5};
    EXPECT_TRUE(equal_constant_time(a, 4, a, 4));
    EXPECT_FALSE(equal_constant_time(a, 4, b, 4));
    // The arrays differ only at index 3, so a length of 3 must give equality; reading one byte too
    // many would show here.
    EXPECT_TRUE(equal_constant_time(a, 3, b, 3));
    EXPECT_FALSE(equal_constant_time(a, 3, a, 4));
    EXPECT_TRUE(equal_constant_time(nullptr, 0, nullptr, 0));
    // Different lengths are refused before a byte is read.
    EXPECT_FALSE(equal_constant_time(nullptr, 4, a, 3));
}

// [SECTION] Base64

TEST(Base64, EncodesBothAlphabetsWithAndWithoutPadding) {
    // One, two and three input bytes leave two, one and no pads. The bytes 0xfb 0xff split into
    // the six-bit values 62, 63 and 60, which are '+', '/' and '8' in the standard alphabet; the
    // URL alphabet changes just the first two, to '-' and '_', and drops the pad.
    struct Case {
        std::vector<uint8_t> bytes;
        const char* standard;
        const char* url;
    } cases[] = {
        {{}, "", ""},
        {{'f'}, "Zg==", "Zg"},
        {{'f', 'o'}, "Zm8=", "Zm8"},
        {{'f', 'o', 'o'}, "Zm9v", "Zm9v"},
        {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy", "Zm9vYmFy"},
        {{0xfb, 0xff}, "+/8=", "-_8"},
        {{0xfb, 0xff, 0xbf}, "+/+/", "-_-_"},
        {{0x00}, "AA==", "AA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes.data(), c.bytes.size(), false), c.standard);
        EXPECT_EQ(base64_encode(c.bytes.data(), c.bytes.size(), true), c.url);
    }
}

// A digit carries six bits, so a lone last digit yields no byte: "Z" gives nothing and "Zm9vY"
// gives only "foo". "Zh" is 011001 100001, of which the first eight bits are 'f' and the last four
// are dropped. Nothing after the first '=' is looked at, so even characters from neither alphabet
// pass there.
TEST(Base64, DecodeAcceptsEitherAlphabetMixedAndEndsAtTheFirstPad) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"+/8=", {0xfb, 0xff}},
        {"-_8", {0xfb, 0xff}},
        {"+_-/", {0xfb, 0xff, 0xbf}},
        {"Zg==", {'f'}},
        {"Zg=garbage here!", {'f'}},
        {"Zg", {'f'}},
        {"Z", {}},
        {"Zh", {'f'}}, // leftover bits are dropped whatever their value
        {"", {}},
        {"=", {}},
        {"Zm9vYmFy", {'f', 'o', 'o', 'b', 'a', 'r'}},
        {"Zm9vY", {'f', 'o', 'o'}},
    };
    for (const Case& c : cases) {
        // The vector starts with old contents to show that decoding replaces them instead of
        // appending.
        std::vector<uint8_t> out = {9, 9, 9};
        EXPECT_TRUE(base64_decode(c.text, strlen(c.text), out)) << c.text;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(Base64, CharacterOutsideBothAlphabetsFailsKeepingWhatCameBefore) {
    using namespace std::string_literals;
    // The s suffix makes std::string literals that keep their full length; as a plain C string,
    // the text with \0 inside would end after "Zm9v" and decode without error.
    const std::string bad[] = {"Zm9v Zg"s, "Zm9v\nZg"s, "Zm9v.Zg"s, "Zm9v*"s, "Zm9v\0Zg"s, "Zm9v\xffZg"s};
    for (const std::string& text : bad) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(base64_decode(text.data(), text.size(), out)) << text;
        EXPECT_EQ(out, (std::vector<uint8_t>{'f', 'o', 'o'})) << text;
    }
}

// Lengths 0 to 199 pass through each remainder of division by three many times. The decoder is not
// told which form it gets, so the unpadded URL text has to decode from its length alone.
TEST(Base64, RoundTripsEveryLengthInBothForms) {
    std::mt19937 rng(7);
    for (size_t n = 0; n < 200; ++n) {
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes) b = uint8_t(rng());
        for (bool url : {false, true}) {
            std::string text = base64_encode(bytes.data(), n, url);
            std::vector<uint8_t> back;
            ASSERT_TRUE(base64_decode(text.data(), text.size(), back));
            EXPECT_EQ(back, bytes) << n << " url " << url;
        }
    }
}

// [SECTION] Random bytes

TEST(RandomBytes, FillsTheWholeBufferWithFreshBytes) {
    // Two independent 64-byte buffers are equal with probability 2^-512, so a match between b and
    // c means repeated output.
    std::vector<uint8_t> a(1 << 20, 0), b(64, 0), c(64, 0);
    random_bytes(a.data(), a.size());
    random_bytes(b.data(), b.size());
    random_bytes(c.data(), c.size());
    random_bytes(nullptr, 0);
    EXPECT_NE(b, c);
    // A million uniform bytes miss some value with probability about 2^-1400.
    std::vector<int> seen(256, 0);
    // Values are marked, not counted, so the number of ones is the number of distinct byte values
    // seen.
    for (uint8_t v : a) seen[v] = 1;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
    // The tail is reached too, not only the start.
    EXPECT_NE(std::vector<uint8_t>(a.end() - 64, a.end()), std::vector<uint8_t>(64, 0));
}

// [SECTION] SHA-256 and SHA-512

TEST(Sha, MatchesTheFipsExamples) {
    // This text is 56 bytes, one more than fits in a 64-byte SHA-256 block beside the 0x80 byte
    // and the 8-byte length, so padding spills into a second block. The next one, at 112 bytes,
    // does the same to SHA-512, whose 128-byte block holds at most 111 bytes with its 16-byte
    // length.
    const std::string m448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string m896 =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
        "mnopqrstnopqrstu";
    // A million bytes are exactly 15625 blocks of 64, so the last SHA-256 block is padding alone;
    // SHA-512 ends with half a block of text.
    const std::string million(1000000, 'a');
    struct Case {
        const std::string* text;
        const char* sha256;
        const char* sha512;
    };
    const std::string empty, abc = "abc";
    const Case cases[] = {
        {&empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {&abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {&m448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
        {&m896, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {&million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex_of(sha256(c.text->data(), c.text->size())), c.sha256) << c.text->size();
        EXPECT_EQ(hex_of(sha256_text(*c.text)), c.sha256) << c.text->size();
        EXPECT_EQ(hex_of(sha512(c.text->data(), c.text->size())), c.sha512) << c.text->size();
    }
}

// Every length up to three blocks crosses each padding boundary (55/56 and
// 63/64 bytes for SHA-256, 111/112 and 127/128 for SHA-512).
TEST(Sha, AgreesWithLibsodiumAtEveryLengthAcrossThePaddingBoundaries) {
    ASSERT_GE(sodium_init(), 0);
    std::mt19937 rng(11);
    // Three SHA-512 blocks are 384 bytes, so 400 goes past the last boundary for both hashes. Each
    // length hashes a prefix of the same data, and the loop includes 0 and 400 themselves.
    std::vector<uint8_t> data(400);
    for (auto& b : data) b = uint8_t(rng());
    for (size_t n = 0; n <= data.size(); ++n) {
        Sha256Digest ref256;
        Sha512Digest ref512;
        crypto_hash_sha256(ref256.data(), data.data(), n);
        crypto_hash_sha512(ref512.data(), data.data(), n);
        ASSERT_EQ(sha256(data.data(), n), ref256) << n;
        ASSERT_EQ(sha512(data.data(), n), ref512) << n;
    }
}

// sha256 takes the processor's SHA extensions where they exist, so the tests
// above run only one of the two codes: here both compress the same blocks
// from the same states, the portable one on every machine.
TEST(Sha, ProcessorExtensionsAndPortableCodeGiveTheSameState) {
    std::mt19937 rng(12);
    std::vector<uint8_t> blocks(64 * 40);
    for (auto& b : blocks) b = uint8_t(rng());
    uint32_t start[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // One block of "abc" padded: the FIPS example's state.
    uint8_t abc[64] = {'a', 'b', 'c', 0x80};
    // The message is 3 bytes, or 24 bits. SHA-256 keeps the bit length big-endian in the last
    // eight bytes of the block, so a small length touches byte 63 alone.
    abc[63] = 24;
    // These are the eight words of the published digest of "abc", compared as numbers, so the byte
    // order of the final output plays no part.
    const uint32_t abc_state[8] = {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223,
                                   0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad};
    for (bool extensions : {false, true}) {
        // Calling the extension code on a processor without it would be an illegal instruction, so
        // that pass is left out there and the portable pass stands alone.
        if (extensions && !eng::crypto::detail::sha256_block_extensions_available()) continue;
        uint32_t h[8];
        std::memcpy(h, start, sizeof h);
        eng::crypto::detail::sha256_blocks(extensions, h, abc, 1);
        EXPECT_TRUE(std::equal(h, h + 8, abc_state)) << extensions;
        uint32_t a[8], b[8];
        std::memcpy(a, start, sizeof a);
        std::memcpy(b, start, sizeof b);
        // One state word is replaced by the same random value on both sides, so the two codes are
        // also compared from a state other than the standard start.
        a[3] = b[3] = uint32_t(rng());
        // The reference side is always portable. Each of the 40 blocks starts from the state the
        // one before left, so a difference in any block carries through to the end.
        eng::crypto::detail::sha256_blocks(false, a, blocks.data(), 40);
        eng::crypto::detail::sha256_blocks(extensions, b, blocks.data(), 40);
        EXPECT_TRUE(std::equal(a, a + 8, b)) << extensions;
    }
}

// [SECTION] Ed25519

struct RfcVector {
    // The strings are lower-case hexadecimal because hex_of's output is compared with them as
    // text. A signature is 128 digits: the first 64 are R, the rest S.
    const char* seed;
    const char* public_key;
    const char* message;
    const char* signature;
};

// RFC 8032 section 7.1, tests 1, 2, 3 and SHA(abc).
const RfcVector rfc_vectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    {"833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
     "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"},
};

// Each vector runs the whole chain: the public key comes from the seed, that derived key goes into
// signing, and both go into verifying. A wrong key therefore tends to bring failures in the
// signature check as well; look at the key first.
TEST(Ed25519, GivesTheRfcPublicKeysAndSignatures) {
    for (const RfcVector& v : rfc_vectors) {
        std::vector<uint8_t> seed = hex_bytes(v.seed), msg = hex_bytes(v.message);
        Ed25519PublicKey pk = ed25519_public_key(seed.data());
        EXPECT_EQ(hex_of(pk), v.public_key);
        Ed25519Signature sig = ed25519_sign(msg.data(), msg.size(), seed.data(), pk.data());
        EXPECT_EQ(hex_of(sig), v.signature);
        EXPECT_TRUE(ed25519_verify(msg.data(), msg.size(), sig.data(), pk.data()));
    }
}

// Holds all that is needed to verify a message or sign it again. Members are values, so tests can
// copy a signature or message, damage the copy and keep the original good.
struct Signed {
    std::vector<uint8_t> seed, message;
    Ed25519PublicKey pk;
    Ed25519Signature sig;
};

// The seed bytes are drawn before the message, so rng_seed alone decides the key pair and
// message_length only changes how much is drawn afterwards. Swapping the two loops would change
// the keys of the tests that use it.
Signed make_signed(uint32_t rng_seed, size_t message_length) {
    std::mt19937 rng(rng_seed);
    Signed s;
    s.seed.resize(32);
    s.message.resize(message_length);
    for (auto& b : s.seed) b = uint8_t(rng());
    for (auto& b : s.message) b = uint8_t(rng());
    s.pk = ed25519_public_key(s.seed.data());
    s.sig = ed25519_sign(s.message.data(), s.message.size(), s.seed.data(), s.pk.data());
    return s;
}

TEST(Ed25519, AnySingleBitFlipInMessageROrSFails) {
    Signed s = make_signed(3, 24);
    // The untouched signature must verify first, or every refusal below would prove nothing.
    ASSERT_TRUE(ed25519_verify(s.message.data(), s.message.size(), s.sig.data(), s.pk.data()));
    for (size_t bit = 0; bit < 8 * s.message.size(); ++bit) {
        std::vector<uint8_t> m = s.message;
        m[bit / 8] ^= uint8_t(1 << (bit % 8));
        EXPECT_FALSE(ed25519_verify(m.data(), m.size(), s.sig.data(), s.pk.data())) << "message bit " << bit;
    }
    // Bits 0 to 255 lie in R and 256 to 511 in S. Bit 300, for example, is bit 4 of byte 37 and is
    // reported as S bit 44. A new copy each time keeps it to a single flip.
    for (size_t bit = 0; bit < 512; ++bit) {
        Ed25519Signature sig = s.sig;
        sig[bit / 8] ^= uint8_t(1 << (bit % 8));
        EXPECT_FALSE(ed25519_verify(s.message.data(), s.message.size(), sig.data(), s.pk.data()))
            << (bit < 256 ? "R" : "S") << " bit " << bit % 256;
    }
}

TEST(Ed25519, SignatureDependsOnTheGivenPublicKeyAndIsDeterministic) {
    Signed s = make_signed(4, 10);
    Signed other = make_signed(5, 0);
    // Signing takes no random input, so the same seed, message and key must give the same 64 bytes
    // again.
    EXPECT_EQ(ed25519_sign(s.message.data(), s.message.size(), s.seed.data(), s.pk.data()), s.sig);
    // A public key that is not the seed's goes into the hash unchanged, so the
    // result verifies under neither key.
    Ed25519Signature wrong = ed25519_sign(s.message.data(), s.message.size(), s.seed.data(), other.pk.data());
    // By RFC 8032, R depends on the seed and message alone, while the public key enters the hash
    // from which S is made; the two signatures differ in S.
    EXPECT_NE(wrong, s.sig);
    EXPECT_FALSE(ed25519_verify(s.message.data(), s.message.size(), wrong.data(), other.pk.data()));
    EXPECT_FALSE(ed25519_verify(s.message.data(), s.message.size(), wrong.data(), s.pk.data()));
    EXPECT_FALSE(ed25519_verify(s.message.data(), s.message.size(), s.sig.data(), other.pk.data()));
}

// The order L of the base point, least significant byte first as S is stored. The last byte, 0x10
// at index 31, contributes 2^252.
const uint8_t order_l[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                             0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

TEST(Ed25519, SAtOrAboveTheGroupOrderIsRefused) {
    Signed s = make_signed(6, 32);
    // S + L fits in 32 bytes (both are below 2^253) and satisfies the
    // equation, since [S + L]B = [S]B; only the range check stops it.
    Ed25519Signature plus_l = s.sig;
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
        // Schoolbook addition on bytes, lowest first. For example 0xf0 + 0xed is 0x1dd: 0xdd is
        // stored and 1 carried into the next byte. The final carry must be 0, or the stored value
        // would not be S + L.
        unsigned sum = plus_l[32 + i] + order_l[i] + carry;
        plus_l[32 + i] = uint8_t(sum);
        carry = sum >> 8;
    }
    ASSERT_EQ(carry, 0u);
    EXPECT_FALSE(ed25519_verify(s.message.data(), s.message.size(), plus_l.data(), s.pk.data()));

    // L itself is the smallest value out of range. The equation does not hold for it either, so
    // the case above is the one that isolates the range check.
    Ed25519Signature exactly_l = s.sig;
    std::memcpy(exactly_l.data() + 32, order_l, 32);
    EXPECT_FALSE(ed25519_verify(s.message.data(), s.message.size(), exactly_l.data(), s.pk.data()));
}

TEST(Ed25519, PublicKeyWithoutASquareRootIsRefused) {
    Signed s = make_signed(7, 8);
    // y = 2 gives (y^2 - 1) / (d y^2 + 1) with no square root mod p.
    uint8_t no_root[32] = {2};
    // The signature and message are good for s.pk, and just the key is exchanged. The libsodium
    // call below confirms independently that these bytes are not a valid point.
    EXPECT_FALSE(ed25519_verify(s.message.data(), s.message.size(), s.sig.data(), no_root));
    ASSERT_GE(sodium_init(), 0);
    EXPECT_EQ(crypto_core_ed25519_is_valid_point(no_root), 0);
}

// Small-order keys and y encoded at or above p get no further test. With the
// neutral element as the key, [k]A vanishes and R = encode([S]B) verifies any
// message; libsodium refuses these keys, so they are kept out of the
// differential test below.
TEST(Ed25519, SmallOrderAndNonCanonicalKeysAreNotRefused) {
    ASSERT_GE(sodium_init(), 0);
    uint8_t s_scalar[32];
    crypto_core_ed25519_scalar_random(s_scalar);
    Ed25519Signature sig;
    // The noclamp form multiplies by the scalar exactly as given. Clamping would change it, and R
    // would no longer equal [S]B for the S copied in below.
    ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(sig.data(), s_scalar), 0);
    std::memcpy(sig.data() + 32, s_scalar, 32);

    uint8_t identity[32] = {1};
    // p + 1 = 2^255 - 18, which is y = 1 again, written at or above p.
    uint8_t identity_above_p[32];
    std::memset(identity_above_p, 0xff, 32);
    // All ones with a top byte of 0x7f is 2^255 - 1; lowering the first byte from 0xff to 0xee
    // subtracts 17, which gives 2^255 - 18.
    identity_above_p[0] = 0xee;
    identity_above_p[31] = 0x7f;
    const char msg[] = "any message at all";
    EXPECT_TRUE(ed25519_verify(msg, sizeof msg, sig.data(), identity));
    EXPECT_TRUE(ed25519_verify(msg, sizeof msg, sig.data(), identity_above_p));
    EXPECT_NE(crypto_sign_verify_detached(sig.data(), reinterpret_cast<const uint8_t*>(msg), sizeof msg, identity), 0);
}

// Thousands of random seeds and messages: the same public keys, signatures,
// digests and verdicts as libsodium, on good and on tampered signatures.
TEST(Ed25519, AgreesWithLibsodiumOnRandomSeedsAndMessages) {
    ASSERT_GE(sodium_init(), 0);
    std::mt19937_64 rng(20261227);
    const int rounds = 2000;
    int tampered_accepted = 0;
    for (int round = 0; round < rounds; ++round) {
        uint8_t seed[32];
        for (auto& b : seed) b = uint8_t(rng());
        // Lengths run from 0 to 299, so empty messages occur and the longest take more than two
        // SHA-512 blocks.
        std::vector<uint8_t> msg(rng() % 300);
        for (auto& b : msg) b = uint8_t(rng());

        uint8_t ref_pk[32], ref_sk[64], ref_sig[64];
        // libsodium's 64-byte secret key is the seed followed by the public key; ed25519_sign
        // takes those two parts as separate arguments.
        crypto_sign_seed_keypair(ref_pk, ref_sk, seed);
        crypto_sign_detached(ref_sig, nullptr, msg.data(), msg.size(), ref_sk);

        Ed25519PublicKey pk = ed25519_public_key(seed);
        ASSERT_EQ(0, std::memcmp(pk.data(), ref_pk, 32)) << "round " << round;
        Ed25519Signature sig = ed25519_sign(msg.data(), msg.size(), seed, pk.data());
        ASSERT_EQ(0, std::memcmp(sig.data(), ref_sig, 64)) << "round " << round;
        ASSERT_TRUE(ed25519_verify(msg.data(), msg.size(), sig.data(), pk.data())) << "round " << round;

        Sha256Digest ref256;
        Sha512Digest ref512;
        crypto_hash_sha256(ref256.data(), msg.data(), msg.size());
        crypto_hash_sha512(ref512.data(), msg.data(), msg.size());
        ASSERT_EQ(sha256(msg.data(), msg.size()), ref256);
        ASSERT_EQ(sha512(msg.data(), msg.size()), ref512);

        // One random flip in the signature, or in the message when it has one.
        std::vector<uint8_t> tm = msg;
        Ed25519Signature ts = sig;
        // Positions below 512 fall in the signature and the rest in the message. With an empty
        // message the remainder is always below 512, so tm is not indexed. Position 530 is message
        // bit 18: byte 2, bit 2. Using where % 8 unchanged works because 512 is a multiple of 8.
        size_t where = rng() % (512 + 8 * msg.size());
        if (where < 512)
            ts[where / 8] ^= uint8_t(1 << (where % 8));
        else
            tm[(where - 512) / 8] ^= uint8_t(1 << (where % 8));
        bool ours = ed25519_verify(tm.data(), tm.size(), ts.data(), pk.data());
        // libsodium returns 0 for a good signature, so the comparison turns its result into the
        // same sense as ours.
        bool theirs = crypto_sign_verify_detached(ts.data(), tm.data(), tm.size(), pk.data()) == 0;
        ASSERT_EQ(ours, theirs) << "round " << round << " flip " << where;
        tampered_accepted += ours;
    }
    // The verdicts were equal in each round, so a zero here means that neither implementation
    // accepted a flipped bit.
    EXPECT_EQ(tampered_accepted, 0);
}

} // namespace
