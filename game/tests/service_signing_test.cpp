/*
 * Checks key pairs and the signing of requests, from reading a seed to the four headers of a
 * signed request. KeyPair derives its public key from a 32-byte seed. canonical_request joins
 * method, path, time, nonce and body hash into one text, and sign_request picks the nonce, signs
 * that text and returns the headers. To verify, the other side rebuilds the same text with the
 * nonce from the header, as the tests do here.
 */
#include <gtest/gtest.h>

#include <string>

#include "eng/crypto.h"
#include "game/service/signing.h"
#include "game/service/tickets.h"

namespace tln {
namespace {

// RFC 8032, section 7.1, test 1.
constexpr const char* rfc_seed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
// The public key that belongs to rfc_seed, so that derivation is checked against a published
// result and not against the code itself.
constexpr const char* rfc_public =
    "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
// SHA-256 of no bytes, the last line of a request without a body.
constexpr const char* empty_sha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

KeyPair rfc_pair()
{
    KeyPair pair;
    EXPECT_TRUE(KeyPair::from_hex(rfc_seed, pair));
    return pair;
}

TEST(KeyPair, FromHexDerivesThePublicKeyAndIgnoresBlanksAround)
{
    KeyPair pair;
    EXPECT_FALSE(pair.present);
    ASSERT_TRUE(KeyPair::from_hex(std::string(" ") + rfc_seed + "\n", pair));
    EXPECT_TRUE(pair.present);
    EXPECT_EQ(pair.public_key_hex(), rfc_public);
    // 32 bytes give back 64 lower-case digits, so the text must equal the seed it was read from.
    EXPECT_EQ(eng::crypto::to_hex(pair.seed.data(), 32), rfc_seed);

    KeyPair upper;
    std::string shout = rfc_seed;
    for (char& c : shout)
        c = char(toupper(c));
    ASSERT_TRUE(KeyPair::from_hex(shout, upper));
    EXPECT_EQ(upper.public_key, pair.public_key);
}

TEST(KeyPair, FromHexRefusesAnyOtherTextAndLeavesThePairAsItWas)
{
    const std::string seed = rfc_seed;
    std::string bad_digit = seed;
    // The wrong digit comes after twenty good bytes, so a reader that stores bytes while decoding
    // would leave a changed seed behind.
    bad_digit[40] = 'g';
    // The first two cases miss the 64 digits by one either way. The last has a blank in the
    // middle, where only blanks around the text are ignored.
    const std::string cases[] = {seed.substr(0, 63),
                                 seed + "0",
                                 bad_digit,
                                 "",
                                 "   ",
                                 seed.substr(0, 32) + " " + seed.substr(32)};
    for (const std::string& text : cases) {
        // Starting from a usable pair makes a partial write visible: a failed read must not cost
        // the caller the key already held.
        KeyPair pair = KeyPair::generate();
        const KeyPair before = pair;
        EXPECT_FALSE(KeyPair::from_hex(text, pair)) << text;
        EXPECT_EQ(pair.seed, before.seed) << text;
        EXPECT_EQ(pair.public_key, before.public_key) << text;
        EXPECT_TRUE(pair.present) << text;
    }
    KeyPair empty;
    EXPECT_FALSE(KeyPair::from_hex(seed.substr(1), empty));
    EXPECT_FALSE(empty.present);
}

TEST(KeyPair, GenerateMakesAFreshUsablePair)
{
    KeyPair a = KeyPair::generate(), b = KeyPair::generate();
    EXPECT_TRUE(a.present);
    EXPECT_NE(a.seed, b.seed);
    // Derived again from the seed, to show that the two halves belong together.
    EXPECT_EQ(a.public_key, eng::crypto::ed25519_public_key(a.seed.data()));
    EXPECT_EQ(a.public_key_hex().size(), 64u);
}

TEST(CanonicalRequest, FiveLinesWithTheBodyHashLast)
{
    // The first four lines end with a line feed and the hash does not. An empty body still gets
    // its hash, so the text keeps five lines.
    EXPECT_EQ(
        canonical_request("GET", "/v1/status", 1700000000, "00112233445566778899aabbccddeeff", ""),
        std::string("GET\n/v1/status\n1700000000\n00112233445566778899aabbccddeeff\n") +
            empty_sha256);
    std::string post = canonical_request("POST", "/x?a=1", 5, "n", "abc");
    EXPECT_EQ(post, "POST\n/x?a=1\n5\nn\n"
                    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(SignRequest, FourHeadersInOrderThatVerifyOverTheCanonicalText)
{
    KeyPair key = rfc_pair();
    // The server number is 2^64 - 1, which has to appear in full, without a sign or rounding.
    eng::net::HttpHeaders h =
        sign_request(18446744073709551615ull, key, "POST", 1700000123, "/v1/server/report", "{}");
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].first, "X-QUAS-Server");
    EXPECT_EQ(h[0].second, "18446744073709551615");
    EXPECT_EQ(h[1].first, "X-QUAS-Time");
    EXPECT_EQ(h[1].second, "1700000123");
    EXPECT_EQ(h[2].first, "X-QUAS-Nonce");
    ASSERT_EQ(h[2].second.size(), 32u);
    EXPECT_EQ(h[2].second.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(h[3].first, "X-QUAS-Sig");
    // 64 bytes in base64 take 88 characters: 63 bytes fill 84, and the last byte takes four more,
    // two of them "=".
    ASSERT_EQ(h[3].second.size(), 88u);
    EXPECT_TRUE(h[3].second.ends_with("=="));

    std::vector<uint8_t> sig;
    ASSERT_TRUE(eng::crypto::base64_decode(h[3].second.data(), h[3].second.size(), sig));
    ASSERT_EQ(sig.size(), 64u);
    // The nonce is chosen inside sign_request, so the signed text can only be rebuilt with the one
    // from the header.
    std::string text =
        canonical_request("POST", "/v1/server/report", 1700000123, h[2].second, "{}");
    EXPECT_TRUE(
        eng::crypto::ed25519_verify(text.data(), text.size(), sig.data(), key.public_key.data()));
    // Any other body, path or time breaks it.
    for (std::string other :
         {canonical_request("POST", "/v1/server/report", 1700000123, h[2].second, "{ }"),
          canonical_request("POST", "/v1/server/reports", 1700000123, h[2].second, "{}"),
          canonical_request("POST", "/v1/server/report", 1700000124, h[2].second, "{}"),
          canonical_request("GET", "/v1/server/report", 1700000123, h[2].second, "{}")})
        EXPECT_FALSE(eng::crypto::ed25519_verify(other.data(), other.size(), sig.data(),
                                                 key.public_key.data()));
}

TEST(SignRequest, TwoRequestsInTheSameSecondGetFreshNoncesAndSignatures)
{
    KeyPair key = KeyPair::generate();
    eng::net::HttpHeaders a = sign_request(7, key, "GET", 1700000000, "/v1/status", "");
    eng::net::HttpHeaders b = sign_request(7, key, "GET", 1700000000, "/v1/status", "");
    // Ed25519 gives the same signature for the same key and text, so with all arguments equal only
    // the nonce can make the two requests differ.
    EXPECT_NE(a[2].second, b[2].second);
    EXPECT_NE(a[3].second, b[3].second);
}

TEST(UrlPath, FromTheFirstSlashAfterTheHostQueryIncluded)
{
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"https://quas.example/api/v1/server/report", "/api/v1/server/report"},
        {"http://127.0.0.1:8080/v1/status?x=1&y=/2", "/v1/status?x=1&y=/2"},
        {"https://quas.example", "/"},
        {"https://quas.example:8443", "/"},
        {"quas.example/v1", "/v1"},
        // Only the two schemes are dropped.
        {"ftp://quas.example/x", "//quas.example/x"},
        {"HTTPS://quas.example/x", "//quas.example/x"},
        {"", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(url_path(c.url), c.path) << c.url;
    // The base's own "/api" is part of the path once the two are joined.
    EXPECT_EQ(url_path(join_url("https://quas.example/api/", "/v1/server/report")),
              "/api/v1/server/report");
}

} // namespace
} // namespace tln
