// The texts the HTTP client judges or takes apart: addresses (from settings,
// the command line and the service) and the header lines a server sends.
//   byte 0     0: check_url, 1: split_header_line (mod 2)
//   bytes 1..  the text
#include "eng/http.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        std::string error;
        if (eng::net::check_url(text, &error)) {
            if (!error.empty()) __builtin_trap();
            if (text.rfind("https://", 0) != 0 && text.rfind("http://", 0) != 0) __builtin_trap();
        } else if (error.size() < text.size() || error.compare(error.size() - text.size(), text.size(), text) != 0) {
            __builtin_trap();
        }
    } else {
        std::pair<std::string, std::string> field;
        if (eng::net::split_header_line(text, field)) {
            for (char c : field.first)
                if (c >= 'A' && c <= 'Z') __builtin_trap();
            if (text.find(':') == std::string::npos) __builtin_trap();
        }
    }
    return 0;
}
