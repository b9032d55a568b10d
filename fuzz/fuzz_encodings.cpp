// Outside text and signatures reach base64_decode, from_hex and
// ed25519_verify straight from the network. The input is split as
//   byte 0        which decoder (mod 3)
//   bytes 1..     the text, or for verify: public key (32) | signature (64) | message
#include "eng/crypto.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* rest = data + 1;
    size_t n = size - 1;
    const char* text = reinterpret_cast<const char*>(rest);
    switch (data[0] % 3) {
    case 0: {
        std::vector<uint8_t> out;
        if (eng::crypto::base64_decode(text, n, out)) {
            for (bool url : {false, true}) {
                std::string again = eng::crypto::base64_encode(out.data(), out.size(), url);
                std::vector<uint8_t> back;
                if (!eng::crypto::base64_decode(again.data(), again.size(), back) || back != out)
                    __builtin_trap();
            }
        }
        break;
    }
    case 1: {
        std::vector<uint8_t> out(n / 2);
        if (eng::crypto::from_hex(text, n, out.data(), out.size()) &&
            eng::crypto::to_hex(out.data(), out.size()).size() != n)
            __builtin_trap();
        break;
    }
    default:
        if (n >= 96) eng::crypto::ed25519_verify(rest + 96, n - 96, rest + 32, rest);
        break;
    }
    return 0;
}
