// Join tickets as a game server receives them in Join. The first byte picks
// the road: even, the rest is a ticket text as sent; odd, the rest is a
// ticket's JSON text, which the target signs itself so that the reader
// behind the signature is reached. Whatever passes must carry the fields the
// check promises: a non-zero aid and sid, a nonce of 16 bytes or more, a
// code name, a role of at most 3.
#include "game/service/tickets.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const tln::KeyPair& fuzz_key()
{
    static const tln::KeyPair key = [] {
        tln::KeyPair k;
        tln::KeyPair::from_hex(std::string(63, '0') + "7", k);
        eng::json::Value keys;
        keys["0"] = k.public_key_hex();
        tln::ticket_keys_from_config("http://127.0.0.1", keys);
        return k;
    }();
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tln::KeyPair& key = fuzz_key();
    if (size == 0) return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text = rest;
    if (data[0] & 1) {
        eng::crypto::Ed25519Signature sig = eng::crypto::ed25519_sign(
            rest.data(), rest.size(), key.seed.data(), key.public_key.data());
        text = eng::crypto::base64_encode(rest.data(), rest.size(), true) + ".0." +
               eng::crypto::base64_encode(sig.data(), sig.size(), true);
    }
    tln::Ticket ticket;
    std::string reason;
    if (tln::check_ticket(text, ticket, &reason)) {
        if (ticket.aid == 0 || ticket.sid == 0 || ticket.nonce.size() < 16 || ticket.cn.empty() ||
            ticket.grole > 3 || !reason.empty())
            abort();
    } else if (reason.empty()) {
        abort();
    }
    return 0;
}
