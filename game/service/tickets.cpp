/*
 * Checks and makes signed tickets, and keeps the public keys they are checked with. A ticket is
 * three parts joined by dots: the payload in Base64, a key id and the signature in Base64. Keys
 * come from the build, and a service at a local address may publish more, which ticket_keys lays
 * over the built-in ones. check_ticket splits the text, verifies the payload bytes, then parses
 * them, in that order. The published table is the one piece of shared state that changes, and its
 * mutex guards each access.
 */
#include "game/service/tickets.h"

#include <mutex>
#include <vector>

#include "eng/text.h"

#ifndef TLN_TICKET_KEY_1
#error "TLN_TICKET_KEY_1 comes from the build configuration (game/CMakeLists.txt)"
#endif
#ifndef TLN_TICKET_KEY_2
#error "TLN_TICKET_KEY_2 comes from the build configuration (game/CMakeLists.txt)"
#endif

namespace tln {
namespace {

struct PublishedKeys {
    std::mutex mutex;
    TicketKeys keys;
    bool published = false;
};

// A function-local static is built on first use, and the language makes that safe across threads,
// so callers need no start-up order.
PublishedKeys& published_keys()
{
    static PublishedKeys table;
    return table;
}

// Accepts 0 to ticket_key_slots - 1, which is what lets callers index the key arrays with the id
// unchecked.
bool read_key_id(std::string_view text, int& id)
{
    int value = 0;
    if (!eng::parse_int(text, value) || value < 0 || value >= ticket_key_slots) return false;
    id = value;
    return true;
}

bool decode(std::string_view text, std::vector<uint8_t>& out)
{
    return eng::crypto::base64_decode(text.data(), text.size(), out);
}

bool decode_signature(std::string_view text, eng::crypto::Ed25519Signature& out)
{
    std::vector<uint8_t> bytes;
    // The length must match exactly before the copy, as out is a fixed array.
    if (!decode(text, bytes) || bytes.size() != out.size()) return false;
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return true;
}

// Expects an id that passed read_key_id and whose slot is marked present; both callers test that
// first.
bool verify(const TicketKeys& keys, int id, const void* bytes, size_t length,
            const eng::crypto::Ed25519Signature& sig)
{
    return eng::crypto::ed25519_verify(bytes, length, sig.data(), keys.key[size_t(id)].data());
}

// Always returns false, so a caller can give its reason and leave in one statement. reason may be
// null.
bool fail(std::string* reason, const char* text)
{
    if (reason) *reason = text;
    return false;
}

// Dotted digits only: "127.evil.example" is a name that may resolve anywhere.
bool is_loopback_ipv4(std::string_view host)
{
    if (host.size() <= 4 || !host.starts_with("127.")) return false;
    for (char c : host.substr(4))
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    return true;
}

} // namespace

std::string join_url(std::string_view base, std::string_view path)
{
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    std::string url(base);
    if (!path.starts_with('/')) url += '/';
    url.append(path);
    return url;
}

bool is_local_address(std::string_view address)
{
    if (address.starts_with("https://"))
        address.remove_prefix(8);
    else if (address.starts_with("http://"))
        address.remove_prefix(7);
    // With user information the request goes to the host after the "@", so
    // "127.0.0.1@example.com" must not count as this machine.
    std::string_view authority = address.substr(0, address.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return false;

    std::string_view host;
    if (address.starts_with('[')) {
        host = address.substr(1);
        // An IPv6 address holds colons itself, so it ends at the bracket: "[::1]:8080" gives
        // "::1".
        host = host.substr(0, host.find(']'));
    } else {
        host = address.substr(0, address.find_first_of("/:"));
    }
    // A bare "::1" without brackets also ends here, because its host is cut at the first colon and
    // comes out empty.
    if (host.empty()) return false;
    return host == "::1" || host == "127.0.0.1" || eng::equals_nocase(host, "localhost") ||
           is_loopback_ipv4(host);
}

const TicketKeys& builtin_ticket_keys()
{
    static const TicketKeys table = [] {
        TicketKeys keys;
        // Indexed by key id. Slots 0 and 3 have no built-in key, so a ticket with either id passes
        // only if that key was published.
        const char* hex[ticket_key_slots] = {nullptr, TLN_TICKET_KEY_1, TLN_TICKET_KEY_2, nullptr};
        for (int id = 0; id < ticket_key_slots; ++id) {
            if (!hex[id]) continue;
            std::string_view digits = hex[id];
            // A key text that does not decode leaves its slot absent instead of stopping the
            // program.
            keys.present[size_t(id)] = eng::crypto::from_hex(digits.data(), digits.size(),
                                                             keys.key[size_t(id)].data(), 32);
        }
        return keys;
    }();
    return table;
}

// Returns a copy, so the signature check runs without the lock and a later publication cannot
// change the keys halfway through it.
TicketKeys ticket_keys()
{
    TicketKeys keys = builtin_ticket_keys();
    PublishedKeys& pub = published_keys();
    std::lock_guard<std::mutex> lock(pub.mutex);
    if (!pub.published) return keys;
    // Merged slot by slot: a published key replaces the built-in one with the same id, and the
    // other built-in keys stay valid.
    for (size_t id = 0; id < ticket_key_slots; ++id) {
        if (!pub.keys.present[id]) continue;
        keys.key[id] = pub.keys.key[id];
        keys.present[id] = true;
    }
    return keys;
}

bool ticket_keys_from_config(std::string_view base, const eng::json::Value& keys)
{
    // Keys are taken only from a service on this machine; any other address leaves the table as it
    // was.
    if (!is_local_address(base)) return false;
    TicketKeys table;
    if (keys.kind == eng::json::Kind::object) {
        for (const auto& member : keys.members) {
            const auto& [name, value] = *member;
            int id = 0;
            if (!read_key_id(name, id) || value.kind != eng::json::Kind::string) continue;
            // Decoded into a local, so text that fails partway never reaches the table.
            eng::crypto::Ed25519PublicKey key{};
            if (!eng::crypto::from_hex(value.text.data(), value.text.size(), key.data(),
                                       key.size()))
                continue;
            table.key[size_t(id)] = key;
            table.present[size_t(id)] = true;
        }
    }
    PublishedKeys& pub = published_keys();
    std::lock_guard<std::mutex> lock(pub.mutex);
    // Replaces the whole earlier publication. The table is built before locking, and if no member
    // was usable an empty one is stored and the result is still true.
    pub.keys = table;
    pub.published = true;
    return true;
}

void forget_ticket_keys()
{
    PublishedKeys& pub = published_keys();
    std::lock_guard<std::mutex> lock(pub.mutex);
    pub.keys = TicketKeys{};
    pub.published = false;
}

bool check_ticket(std::string_view text, Ticket& out, std::string* reason)
{
    const char* not_a_ticket = "not a ticket";
    size_t first = text.find('.');
    if (first == std::string_view::npos) return fail(reason, not_a_ticket);
    size_t second = text.find('.', first + 1);
    if (second == std::string_view::npos) return fail(reason, not_a_ticket);

    int id = 0;
    if (!read_key_id(text.substr(first + 1, second - first - 1), id))
        return fail(reason, not_a_ticket);
    std::vector<uint8_t> payload;
    eng::crypto::Ed25519Signature sig{};
    if (!decode(text.substr(0, first), payload) || !decode_signature(text.substr(second + 1), sig))
        return fail(reason, not_a_ticket);

    // One copy serves both the presence test and the check, so they cannot see different tables.
    TicketKeys keys = ticket_keys();
    if (!keys.present[size_t(id)])
        return fail(reason, "a ticket signed with a key this build does not know");
    // The signature covers the decoded payload bytes, not their Base64 text, and is checked before
    // the parser sees them.
    if (!verify(keys, id, payload.data(), payload.size(), sig))
        return fail(reason, "a ticket whose signature does not check out");

    eng::json::Value doc;
    if (!eng::json::parse(reinterpret_cast<const char*>(payload.data()), payload.size(), doc,
                          nullptr, eng::json::default_max_depth) ||
        doc.find("v").as_int(0) != 1)
        return fail(reason, "a ticket this build cannot read");

    // Numbers keep their low bits when narrowed; the role is capped first.
    auto u = [&doc](const char* key) { return doc.find(key).as_uint(0); };
    out.aid = u("aid");
    out.cn = doc.find("cn").as_string();
    out.xp = uint32_t(u("xp"));
    // Goes through unsigned types to keep the low 32 bits: -1 becomes 4294967295 and then -1
    // again.
    out.rank = int32_t(uint32_t(uint64_t(doc.find("rank").as_int(0))));
    out.grole = uint8_t(std::min<uint64_t>(u("grole"), 3));
    out.sid = u("sid");
    out.iat = u("iat");
    out.exp = u("exp");
    out.nonce = doc.find("nonce").as_string();
    out.rev = uint32_t(u("rev"));
    out.gmute = u("gmute");
    const eng::json::Value& intent = doc.find("intent");
    // The intent is optional; without it friend_id, channel and room keep what the caller passed
    // in.
    if (intent.kind == eng::json::Kind::object) {
        out.friend_id = intent.find("friend").as_uint(0);
        out.channel = uint8_t(intent.find("channel").as_uint(0));
        out.room = uint32_t(intent.find("room").as_uint(0));
    }

    // Missing numbers were read as 0, so 0 counts as absent here. out is already filled at this
    // point, so its content means nothing after a false result.
    if (out.aid == 0 || out.sid == 0 || out.nonce.size() < 16 || out.cn.empty())
        return fail(reason, "a ticket with parts missing");
    return true;
}

std::string make_ticket(const eng::json::Value& payload, const KeyPair& key, int key_id)
{
    // Dumped once, so the bytes signed are the very bytes encoded.
    std::string text = payload.dump();
    eng::crypto::Ed25519Signature sig =
        eng::crypto::ed25519_sign(text.data(), text.size(), key.seed.data(), key.public_key.data());
    std::string ticket = eng::crypto::base64_encode(text.data(), text.size(), true);
    ticket += '.';
    ticket += std::to_string(key_id);
    ticket += '.';
    ticket += eng::crypto::base64_encode(sig.data(), sig.size(), true);
    return ticket;
}

// Checks a signature that travels apart from its bytes, in the form "1.Base64": the key id, a dot,
// then the signature.
bool check_signature(const void* bytes, size_t length, std::string_view signature)
{
    size_t dot = signature.find('.');
    if (dot == std::string_view::npos) return false;
    int id = 0;
    eng::crypto::Ed25519Signature sig{};
    if (!read_key_id(signature.substr(0, dot), id) ||
        !decode_signature(signature.substr(dot + 1), sig))
        return false;
    TicketKeys keys = ticket_keys();
    return keys.present[size_t(id)] && verify(keys, id, bytes, length, sig);
}

} // namespace tln
