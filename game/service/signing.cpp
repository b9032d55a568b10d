/*
 * Makes or loads the server's key pair and signs requests with it. sign_request draws a nonce, has
 * canonical_request lay out the text, signs that text and returns the headers. The time and nonce
 * in the headers must be the very ones in the signed text, or the signature will not match.
 */
#include "game/service/signing.h"

#include "eng/crypto.h"
#include "eng/text.h"

namespace tln {

KeyPair KeyPair::generate()
{
    KeyPair pair;
    eng::crypto::random_bytes(pair.seed.data(), pair.seed.size());
    pair.public_key = eng::crypto::ed25519_public_key(pair.seed.data());
    pair.present = true;
    return pair;
}

bool KeyPair::from_hex(std::string_view text, KeyPair& out)
{
    std::string_view digits = eng::trim(text);
    // Decoded into a local first, so a bad text leaves out as it was. The public key is derived
    // from the seed, so the two always belong together.
    std::array<uint8_t, 32> seed{};
    if (!eng::crypto::from_hex(digits.data(), digits.size(), seed.data(), seed.size()))
        return false;
    out.seed = seed;
    out.public_key = eng::crypto::ed25519_public_key(seed.data());
    out.present = true;
    return true;
}

std::string KeyPair::public_key_hex() const
{
    return eng::crypto::to_hex(public_key.data(), public_key.size());
}

std::string canonical_request(std::string_view method, std::string_view path, uint64_t time,
                              std::string_view nonce, std::string_view body)
{
    eng::crypto::Sha256Digest digest = eng::crypto::sha256_text(body);
    std::string text;
    // The 96 covers the rest: 64 digest digits, at most 20 digits of time and 4 line feeds make
    // 88.
    text.reserve(method.size() + path.size() + nonce.size() + 96);
    text.append(method).append("\n");
    text.append(path).append("\n");
    text.append(std::to_string(time)).append("\n");
    text.append(nonce).append("\n");
    text.append(eng::crypto::to_hex(digest.data(), digest.size()));
    return text;
}

eng::net::HttpHeaders sign_request(uint64_t server_id, const KeyPair& key, std::string_view method,
                                   uint64_t time, std::string_view path, std::string_view body)
{
    uint8_t nonce_bytes[16];
    eng::crypto::random_bytes(nonce_bytes, sizeof nonce_bytes);
    std::string nonce = eng::crypto::to_hex(nonce_bytes, sizeof nonce_bytes);
    std::string text = canonical_request(method, path, time, nonce, body);
    eng::crypto::Ed25519Signature sig =
        eng::crypto::ed25519_sign(text.data(), text.size(), key.seed.data(), key.public_key.data());
    return {
        {"X-QUAS-Server", std::to_string(server_id)},
        {"X-QUAS-Time", std::to_string(time)},
        {"X-QUAS-Nonce", std::move(nonce)},
        {"X-QUAS-Sig", eng::crypto::base64_encode(sig.data(), sig.size(), false)},
    };
}

std::string url_path(std::string_view url)
{
    if (url.starts_with("https://"))
        url.remove_prefix(8);
    else if (url.starts_with("http://"))
        url.remove_prefix(7);
    size_t slash = url.find('/');
    if (slash == std::string_view::npos) return "/";
    return std::string(url.substr(slash));
}

} // namespace tln
