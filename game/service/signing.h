// The game server's Ed25519 key pair and the signing of its requests to the
// central service.
//
// Every request of a game server carries four headers that prove which
// registered server sent it:
//
//   header          value
//   X-QUAS-Server   the server's id, unsigned decimal
//   X-QUAS-Time     Unix seconds when the request was built, decimal
//   X-QUAS-Nonce    16 fresh random bytes, 32 lower-case hex digits
//   X-QUAS-Sig      standard Base64 (with "=") of the 64-byte Ed25519
//                   signature of the canonical text: 88 characters
//
// The canonical text is five lines joined by single line feeds, none after
// the last: method, signed path (query included), time, nonce, and the
// SHA-256 of the body as 64 lower-case hex digits.
//
// The seed never leaves memory: nothing here writes, logs or sends it. No
// shared state; any thread may call anything here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "eng/http.h"

namespace tln {

struct KeyPair {
    std::array<uint8_t, 32> seed{};
    std::array<uint8_t, 32> public_key{};
    bool present = false;

    // A fresh pair from the random source; never fails.
    static KeyPair generate();
    // The seed as 64 hex digits (either case), blanks and line ends around it
    // allowed. False, with `out` untouched, on any other text.
    static bool from_hex(std::string_view text, KeyPair& out);

    // The public key as 64 lower-case hex digits, the form the service is
    // told. The seed has no such writer on purpose.
    std::string public_key_hex() const;
};

// The five lines that are signed.
std::string canonical_request(std::string_view method, std::string_view path, uint64_t time,
                              std::string_view nonce, std::string_view body);

// The four headers above, in that order, with a fresh nonce.
eng::net::HttpHeaders sign_request(uint64_t server_id, const KeyPair& key, std::string_view method,
                                   uint64_t time, std::string_view path, std::string_view body);

// The path that is signed: the URL from the first "/" after its host to the
// end, query included; "/" when there is none.
std::string url_path(std::string_view url);

} // namespace tln
