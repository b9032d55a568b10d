/*
 * Checks who may publish ticket keys and how join tickets and detached signatures are verified
 * with them. The table has four slots: built-in keys fill 1 and 2, and ticket_keys_from_config
 * lays the keys of a local service over them for the whole process. check_ticket and
 * check_signature take the slot number from the text they are given, so most tests publish a key
 * of their own first. A ticket is payload, slot and signature joined by dots, and is refused with
 * a different reason for bad shape, unknown key, wrong signature, unreadable payload or missing
 * parts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "eng/crypto.h"
#include "game/service/tickets.h"

namespace tln {
namespace {

// The published table is process-wide: every test starts and ends without it.
class TicketKeysTest : public ::testing::Test {
protected:
    void SetUp() override { forget_ticket_keys(); }
    void TearDown() override { forget_ticket_keys(); }

    // Gives the same pair for the same n: the seed is 63 zeros and the digit n + 1, so pair(0)
    // ends in 1 and pair(1) in 2. n must stay within 0 to 8, since '1' + 9 is ':' and no hex
    // digit.
    static KeyPair pair(int n)
    {
        KeyPair p;
        std::string hex(64, '0');
        hex[63] = char('1' + n);
        EXPECT_TRUE(KeyPair::from_hex(hex, p));
        return p;
    }
    // Members are appended directly instead of being set by name, so a document can hold the same
    // name twice, as the test of repeated slots needs.
    static eng::json::Value keys_doc(std::initializer_list<std::pair<const char*, std::string>> m)
    {
        eng::json::Value doc(eng::json::Kind::object);
        for (const auto& [name, hex] : m)
            doc.members.push_back(std::make_unique<eng::json::Member>(name, eng::json::Value(hex)));
        return doc;
    }
    // The base has to be local or the keys would be refused. Each call replaces the table
    // published before, so afterwards only this key stands beside the built-in ones. ASSERT_TRUE
    // leaves only this helper on failure; the calling test goes on.
    static void publish(int slot, const KeyPair& key)
    {
        ASSERT_TRUE(ticket_keys_from_config(
            "http://127.0.0.1:1",
            keys_doc({{std::to_string(slot).c_str(), key.public_key_hex()}})));
    }
    // A payload that check_ticket accepts, so a test can change one member and know what caused
    // the refusal. The negative rank and the gmute of 2^40 also show whether sign and width
    // survive.
    static eng::json::Value payload()
    {
        eng::json::Value p;
        p["v"] = 1;
        p["aid"] = 1001;
        p["cn"] = "Tester";
        p["xp"] = 4200;
        p["rank"] = -2;
        p["grole"] = 1;
        p["sid"] = 9001;
        p["iat"] = 1700000000;
        p["exp"] = 1700000120;
        p["nonce"] = "0123456789abcdef";
        p["rev"] = 3;
        p["gmute"] = uint64_t(1) << 40;
        p["intent"]["friend"] = 77;
        p["intent"]["channel"] = 2;
        p["intent"]["room"] = 12;
        return p;
    }
    // For tickets that must be refused. The starting text would show up in the comparison if a
    // refusal gave no reason.
    static std::string reason_of(const std::string& ticket)
    {
        Ticket t;
        std::string reason = "untouched";
        EXPECT_FALSE(check_ticket(ticket, t, &reason)) << ticket;
        return reason;
    }
};

// [SECTION] Addresses

TEST(JoinUrl, ExactlyOneSlashBetweenBaseAndPath)
{
    struct Case {
        const char* base;
        const char* path;
        const char* url;
    } cases[] = {
        {"https://q.example//", "/v1/status", "https://q.example/v1/status"},
        {"https://q.example", "v1/status", "https://q.example/v1/status"},
        {"https://q.example/api/", "/v1/x", "https://q.example/api/v1/x"},
        {"https://q.example", "", "https://q.example/"},
        {"", "/v1/status", "/v1/status"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(join_url(c.base, c.path), c.url) << c.base << " " << c.path;
}

TEST(IsLocalAddress, OnlyThisMachine)
{
    const char* local[] = {
        "http://LocalHost:8080/v1",
        "http://127.10.0.1/",
        "https://[::1]:8443/x",
        "127.0.0.1",
        "localhost",
        "https://127.0.0.1",
        "http://[::1]",
    };
    for (const char* a : local)
        EXPECT_TRUE(is_local_address(a)) << a;
    // The right to publish ticket keys hangs on this answer, so a form that does not plainly name
    // this machine counts as remote, such as "127" alone or an address with no host before the
    // port.
    const char* remote[] = {
        "http://127/",
        "http://localhost.example.com/",
        "ftp://localhost/",
        "HTTP://localhost/",
        "",
        "http://",
        "https://[::2]:80/",
        "https://quas.example/",
        "http://10.0.0.1",
        "https://:443/",
        "127",
        "http://::1", // unbracketed: the host ends at the first ":"
        // Not in the rule as first written, but each of these is answered by
        // another machine: a name under 127.* resolves anywhere, and user
        // information sends the request to the host after the "@".
        "https://127.evil.example/",
        "https://127.0.0.1.evil.example/",
        "https://127.0.0.1@evil.example/",
        "http://localhost:80@evil.example/",
    };
    for (const char* a : remote)
        EXPECT_FALSE(is_local_address(a)) << a;
}

// [SECTION] Key tables

TEST_F(TicketKeysTest, BuiltInKeysFillSlotsOneAndTwo)
{
    const TicketKeys& builtin = builtin_ticket_keys();
    EXPECT_FALSE(builtin.present[0]);
    EXPECT_TRUE(builtin.present[1]);
    EXPECT_TRUE(builtin.present[2]);
    EXPECT_FALSE(builtin.present[3]);
    EXPECT_NE(builtin.key[1], builtin.key[2]);
    // With nothing published, the table in use is the built-in one.
    TicketKeys effective = ticket_keys();
    EXPECT_EQ(effective.present, builtin.present);
    EXPECT_EQ(effective.key, builtin.key);
}

TEST_F(TicketKeysTest, LocalServicePublishesKeysThatReplaceOrAdd)
{
    // Copied before publishing, so that slot 2 can be compared with what it held at the start.
    const TicketKeys builtin = builtin_ticket_keys();
    KeyPair a = pair(0), b = pair(1), c = pair(2);
    // Slot 1 replaces a built-in key, 0 and 3 are added, and 2 is not named and keeps its own.
    ASSERT_TRUE(
        ticket_keys_from_config("http://localhost:8080", keys_doc({{"1", a.public_key_hex()},
                                                                   {"0", b.public_key_hex()},
                                                                   {"3", c.public_key_hex()},
                                                                   {"3", a.public_key_hex()}})));
    TicketKeys k = ticket_keys();
    EXPECT_EQ(k.present, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(k.key[0], b.public_key);
    EXPECT_EQ(k.key[1], a.public_key);
    EXPECT_EQ(k.key[2], builtin.key[2]);
    EXPECT_EQ(k.key[3], a.public_key); // the later member wins

    // Publishing again replaces the whole table; empty leaves the built-ins.
    ASSERT_TRUE(ticket_keys_from_config("http://127.0.0.1", eng::json::Value()));
    k = ticket_keys();
    EXPECT_EQ(k.present, builtin.present);
    EXPECT_EQ(k.key, builtin.key);
}

TEST_F(TicketKeysTest, MalformedMembersAreSkippedTheRestTaken)
{
    KeyPair a = pair(0), b = pair(1);
    std::string hex = a.public_key_hex();
    // A name must be a slot from 0 to 3 and a value 64 hex digits. The keys for slot 0 are one
    // digit short, one too long and wrong in the last two digits. The good member stands last, to
    // show that reading goes on after the bad ones.
    eng::json::Value doc = keys_doc({{"4", hex},
                                     {"-1", hex},
                                     {"x", hex},
                                     {"", hex},
                                     {"0", hex.substr(0, 63)},
                                     {"0", hex + "0"},
                                     {"0", hex.substr(0, 62) + "zz"},
                                     {"3", b.public_key_hex()}});
    doc.members.push_back(std::make_unique<eng::json::Member>("0", eng::json::Value(12)));
    ASSERT_TRUE(ticket_keys_from_config("http://127.0.0.1", doc));
    TicketKeys k = ticket_keys();
    // None of the bad values may leave slot 0 marked as present, not even one that decodes up to
    // its last byte.
    EXPECT_FALSE(k.present[0]);
    EXPECT_TRUE(k.present[3]);
    EXPECT_EQ(k.key[3], b.public_key);
}

TEST_F(TicketKeysTest, ServiceElsewhereCanNeverPublish)
{
    KeyPair a = pair(0), b = pair(1);
    // A key goes in from a local base first, so the test can see that a refused call leaves the
    // published table alone and does not only return false.
    publish(0, a);
    for (const char* base : {"https://quas.example", "https://127.0.0.1@evil.example", ""})
        EXPECT_FALSE(ticket_keys_from_config(base, keys_doc({{"0", b.public_key_hex()}}))) << base;
    TicketKeys k = ticket_keys();
    ASSERT_TRUE(k.present[0]);
    EXPECT_EQ(k.key[0], a.public_key);
    forget_ticket_keys();
    // Forgetting drops the published key, and slot 0 has no built-in one to fall back on.
    EXPECT_FALSE(ticket_keys().present[0]);
}

TEST_F(TicketKeysTest, ConcurrentPublishersAndReadersSeeWholeTables)
{
    KeyPair a = pair(0), b = pair(1);
    std::atomic<bool> torn{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            // Both slots get the same key in one call, and the calls alternate between a and b. A
            // table whose slots 0 and 3 differ would therefore be half of one publication and half
            // of another.
            const KeyPair& k = i % 2 ? a : b;
            ticket_keys_from_config("http://127.0.0.1", keys_doc({{"0", k.public_key_hex()},
                                                                  {"3", k.public_key_hex()}}));
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // One copy is taken and then examined. Two calls could fall on either side of a
        // publication and rightly differ.
        TicketKeys k = ticket_keys();
        if (k.present[0] != k.present[3] || k.key[0] != k.key[3]) torn = true;
    }
    // The thread uses a and b by reference, so it has to end before this function does.
    writer.join();
    EXPECT_FALSE(torn);
}

// [SECTION] Join tickets

TEST_F(TicketKeysTest, MadeTicketVerifiesAndReadsEveryField)
{
    KeyPair key = pair(0);
    publish(0, key);
    eng::json::Value p = payload();
    // The reader brings 7 down to 3, the value expected below.
    p["grole"] = 7;
    p["xp"] = (uint64_t(1) << 32) + 5; // low bits kept
    p["extra"] = "ignored";
    std::string text = make_ticket(p, key, 0);
    // A ticket uses the URL form of base64 without fill, so it needs no escaping in an address.
    // The two dots part payload, slot and signature.
    EXPECT_EQ(text.find_first_of("=+/"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 2);

    Ticket t;
    std::string reason = "untouched";
    ASSERT_TRUE(check_ticket(text, t, &reason));
    // Success does not write the reason, so it means something only after a false result.
    EXPECT_EQ(reason, "untouched");
    EXPECT_EQ(t.aid, 1001u);
    EXPECT_EQ(t.cn, "Tester");
    EXPECT_EQ(t.xp, 5u);
    EXPECT_EQ(t.rank, -2);
    EXPECT_EQ(t.grole, 3);
    EXPECT_EQ(t.sid, 9001u);
    EXPECT_EQ(t.iat, 1700000000u);
    EXPECT_EQ(t.exp, 1700000120u);
    EXPECT_EQ(t.nonce, "0123456789abcdef");
    EXPECT_EQ(t.rev, 3u);
    EXPECT_EQ(t.gmute, uint64_t(1) << 40);
    EXPECT_EQ(t.friend_id, 77u);
    EXPECT_EQ(t.channel, 2);
    EXPECT_EQ(t.room, 12u);
    Ticket again;
    // The reason is optional: a null pointer is accepted.
    EXPECT_TRUE(check_ticket(text, again, nullptr));

    // Standard alphabet and "=" fill read as well.
    std::string json = p.dump();
    // The signature covers the JSON bytes and not their base64 text, which is why the same payload
    // can be sent in either alphabet and still verify.
    eng::crypto::Ed25519Signature sig =
        eng::crypto::ed25519_sign(json.data(), json.size(), key.seed.data(), key.public_key.data());
    std::string standard = eng::crypto::base64_encode(json.data(), json.size(), false) + ".0." +
                           eng::crypto::base64_encode(sig.data(), sig.size(), false);
    EXPECT_TRUE(check_ticket(standard, t));
}

TEST_F(TicketKeysTest, MalformedTicketsAreNotTickets)
{
    KeyPair key = pair(0);
    publish(0, key);
    std::string good = make_ticket(payload(), key, 0);
    size_t d1 = good.find('.'), d2 = good.find('.', d1 + 1);
    std::string pay = good.substr(0, d1), sig = good.substr(d2 + 1);
    std::vector<uint8_t> sig_bytes;
    ASSERT_TRUE(eng::crypto::base64_decode(sig.data(), sig.size(), sig_bytes));
    // sig63 holds the first 63 bytes and sig65 all 64 with one more added, so the length is missed
    // by one on each side.
    std::string sig63 = eng::crypto::base64_encode(sig_bytes.data(), 63, true);
    sig_bytes.push_back(1);
    std::string sig65 = eng::crypto::base64_encode(sig_bytes.data(), 65, true);
    // These fail on their shape alone: too few or too many parts, a slot that is empty, no number
    // or outside 0 to 3, a signature that is not 64 bytes, or a character base64 does not have.
    // Slot 4 is malformed, whereas slot 3 without a key has a reason of its own.
    const std::string cases[] = {
        "",
        "abc",
        pay + "." + sig,
        pay + ".4." + sig,
        pay + ".x." + sig,
        pay + ".." + sig,
        pay + ".-1." + sig,
        pay + ".0." + sig63,
        pay + ".0." + sig65,
        pay + ".0." + sig + ".x",
        pay.substr(0, 10) + "*" + pay.substr(11) + ".0." + sig,
    };
    for (const std::string& c : cases)
        EXPECT_EQ(reason_of(c), "not a ticket") << c;
}

TEST_F(TicketKeysTest, UnknownKeyForgedOrAlteredTicketsAreRefused)
{
    KeyPair key = pair(0), other = pair(1);
    // Nothing is published yet, so slot 0 is empty and even a correctly signed ticket is refused.
    EXPECT_EQ(reason_of(make_ticket(payload(), key, 0)),
              "a ticket signed with a key this build does not know");
    publish(0, key);
    // Publishing slot 0 does not help a ticket that names slot 3.
    EXPECT_EQ(reason_of(make_ticket(payload(), key, 3)),
              "a ticket signed with a key this build does not know");
    // The slot is known here, but the ticket was signed with another key than the one published in
    // it.
    EXPECT_EQ(reason_of(make_ticket(payload(), other, 0)),
              "a ticket whose signature does not check out");
    // A built-in slot whose seed nobody here holds.
    EXPECT_EQ(reason_of(make_ticket(payload(), key, 1)),
              "a ticket whose signature does not check out");

    std::string good = make_ticket(payload(), key, 0);
    std::string json = payload().dump();
    // Changing "Tester" to "Uester" leaves valid JSON of the same length, so only the signature
    // can tell.
    json[json.find("Tester")] = 'U';
    // From the first dot on, the slot and signature of the good ticket are reused unchanged.
    std::string altered =
        eng::crypto::base64_encode(json.data(), json.size(), true) + good.substr(good.find('.'));
    EXPECT_EQ(reason_of(altered), "a ticket whose signature does not check out");
}

TEST_F(TicketKeysTest, SignedButUnreadableOrIncompleteTickets)
{
    KeyPair key = pair(0);
    publish(0, key);
    // make_ticket takes a Value, so text that is not valid JSON has to be signed by hand. The
    // signature is correct, which leaves the reading of the payload as the only ground for
    // refusal.
    auto signed_text = [&](const std::string& json) {
        eng::crypto::Ed25519Signature s = eng::crypto::ed25519_sign(
            json.data(), json.size(), key.seed.data(), key.public_key.data());
        return eng::crypto::base64_encode(json.data(), json.size(), true) + ".0." +
               eng::crypto::base64_encode(s.data(), s.size(), true);
    };
    eng::json::Value v2 = payload();
    // Only the version differs from a ticket that passes.
    v2["v"] = 2;
    EXPECT_EQ(reason_of(make_ticket(v2, key, 0)), "a ticket this build cannot read");
    EXPECT_EQ(reason_of(signed_text("{\"v\":1,")), "a ticket this build cannot read");
    EXPECT_EQ(reason_of(signed_text("[1]")), "a ticket this build cannot read");
    // The brackets are balanced, but the text is deeply nested and in any case not an object.
    EXPECT_EQ(reason_of(signed_text(std::string(100, '[') + std::string(100, ']'))),
              "a ticket this build cannot read");

    struct Case {
        const char* member;
        eng::json::Value value;
    } cases[] = {
        {"nonce", "0123456789abcde"},   {"cn", ""}, {"cn", 5}, {"aid", -4}, {"aid", 0}, {"sid", 0},
        {"nonce", 12345678901234567.0},
    };
    for (const Case& c : cases) {
        eng::json::Value p = payload();
        p[c.member] = c.value;
        Ticket t;
        t.friend_id = 5;
        std::string reason;
        EXPECT_FALSE(check_ticket(make_ticket(p, key, 0), t, &reason)) << c.member;
        EXPECT_EQ(reason, "a ticket with parts missing") << c.member;
        // A refused ticket can already have filled part of t, so its fields count only when
        // check_ticket returns true.
        EXPECT_EQ(t.rev, 3u) << "fields are written as they are read";
    }

    // An intent that is not an object leaves the fields as they were.
    eng::json::Value p = payload();
    p["intent"] = "join";
    Ticket t;
    t.friend_id = 5;
    t.room = 6;
    // An intent of the wrong kind does not refuse the ticket, unlike a wrong aid, sid, cn or
    // nonce.
    ASSERT_TRUE(check_ticket(make_ticket(p, key, 0), t));
    EXPECT_EQ(t.friend_id, 5u);
    EXPECT_EQ(t.room, 6u);
}

// [SECTION] Detached signatures

TEST_F(TicketKeysTest, DetachedSignatureOverTheBytesAsReceived)
{
    KeyPair key = pair(0), other = pair(1);
    publish(0, key);
    const std::string body = "{\"servers\":[]}";
    // Returns only the base64 text, in the standard alphabet with fill. The cases below put the
    // slot and dot in front themselves.
    auto sign = [&](const KeyPair& k, const std::string& bytes) {
        eng::crypto::Ed25519Signature s = eng::crypto::ed25519_sign(
            bytes.data(), bytes.size(), k.seed.data(), k.public_key.data());
        return eng::crypto::base64_encode(s.data(), s.size(), false);
    };
    std::string sig = sign(key, body);
    EXPECT_TRUE(check_signature(body.data(), body.size(), "0." + sig));
    std::string url_form = sig;
    // Turns the same signature into the URL alphabet by swapping two characters, and the "=" fill
    // stays. Both forms must verify.
    for (char& c : url_form)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    EXPECT_TRUE(check_signature(body.data(), body.size(), "0." + url_form));

    std::vector<uint8_t> raw;
    eng::crypto::base64_decode(sig.data(), sig.size(), raw);
    // Covers a missing slot, slots outside 0 to 3, slot 3 with no key, a second dot, a stray
    // character and a signature of 63 bytes. The last two are well formed but made with another
    // key or over a body with one more blank, which matters because bytes are compared and not
    // JSON meaning.
    const std::string refused[] = {
        "",
        sig,
        "-1." + sig,
        "4." + sig,
        "3." + sig,
        "0." + sig.substr(0, 40) + "." + sig.substr(40),
        "0.x" + sig,
        "0." + eng::crypto::base64_encode(raw.data(), 63, false),
        "0." + sign(other, body),
        "0." + sign(key, body + " "),
    };
    for (const std::string& s : refused)
        EXPECT_FALSE(check_signature(body.data(), body.size(), s)) << s;
    std::string altered = body;
    // Flipping the lowest bit turns the first "e" of "servers" into "d". The body is still valid
    // JSON of the same length, so the refusal rests on the signature.
    altered[3] ^= 1;
    EXPECT_FALSE(check_signature(altered.data(), altered.size(), "0." + sig));
}

} // namespace
} // namespace tln
