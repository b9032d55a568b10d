// Trust in the central service: the ticket keys, join tickets, detached
// signatures, and the two address helpers both service clients share.
//
// A join ticket is text of three parts joined by ".":
//
//   part       form
//   payload    Base64 (URL alphabet, no "=") of the ticket's JSON text
//   key id     0 to 3 in decimal: the slot of the key that signed it
//   signature  Base64 (URL alphabet, no "=") of the 64-byte Ed25519
//              signature over exactly the payload's decoded bytes
//
// On reading, either alphabet is taken and a "=" ends an encoded part. A
// detached signature (the "x-quas-sig" header of the server list) is
// "<key id>.<Base64 signature>" over the body's bytes as received.
//
// Keys: four slots. Slots 1 and 2 are built in (the build's configuration);
// a service on this machine may publish keys that replace or add to them.
// The published table is process-wide under one mutex and handed out as a
// copy, so the client's main thread and the game server's thread may check
// and publish at the same time. Nothing here logs; nothing looks at a clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "eng/crypto.h"
#include "eng/json.h"
#include "game/service/signing.h"

namespace tln {

constexpr int ticket_key_slots = 4;

struct TicketKeys {
    std::array<eng::crypto::Ed25519PublicKey, ticket_key_slots> key{};
    std::array<bool, ticket_key_slots> present{};
};

// The verified fields of a join ticket, in the order they are read.
struct Ticket {
    uint64_t aid = 0;
    std::string cn;
    uint32_t xp = 0;
    int32_t rank = 0;
    uint8_t grole = 0; // at most 3
    uint64_t sid = 0;
    uint64_t iat = 0;
    uint64_t exp = 0;
    std::string nonce;
    uint32_t rev = 0;
    uint64_t gmute = 0;
    // The "intent" object: whom or where the player wants to reach.
    uint64_t friend_id = 0;
    uint8_t channel = 0;
    uint32_t room = 0;
};

// The base without its trailing "/"s, one "/" unless the path brings it,
// then the path.
std::string join_url(std::string_view base, std::string_view path);

// Whether a service address names this machine: localhost (any case),
// 127.x, or ::1, after an optional "https://" or "http://".
bool is_local_address(std::string_view address);

// Built once per process, thread-safe on first use.
const TicketKeys& builtin_ticket_keys();
// The built-in table with every published slot laid over it.
TicketKeys ticket_keys();
// Takes the "keys" member of a local service's status document as the whole
// published table; refuses (false, nothing changed) when `base` is not local.
bool ticket_keys_from_config(std::string_view base, const eng::json::Value& keys);
void forget_ticket_keys();

// Verifies and reads a join ticket. On failure `reason` (when given) names
// why; after a failure past the signature `out` may be partly filled.
bool check_ticket(std::string_view text, Ticket& out, std::string* reason = nullptr);
// Signs a payload under a key id; a ticket made so passes the signature
// steps of check_ticket when that slot holds the pair's public key.
std::string make_ticket(const eng::json::Value& payload, const KeyPair& key, int key_id);

// A detached signature over `length` bytes; false for any fault at all.
bool check_signature(const void* bytes, size_t length, std::string_view signature);

} // namespace tln
