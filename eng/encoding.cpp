// Hexadecimal, Base64 (RFC 4648), constant-time comparison and random bytes.
//
// Base64 packs each 3-byte group into four 6-bit digits, most significant
// first:
//   bytes   aaaaaaaa bbbbbbbb cccccccc
//   digits  aaaaaa aabbbb bbbbcc cccccc
// A final group of one byte gives 2 digits, of two bytes 3 digits; the
// standard form pads those to 4 with '=', the URL form does not.
#include "eng/crypto.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace eng::crypto {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";
constexpr char base64_standard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char base64_url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Both alphabets at once: '+' and '-' are 62, '/' and '_' are 63.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

} // namespace

void random_bytes(void* buffer, size_t length) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t filled = 0;
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (filled < length) {
            ssize_t got = ::read(fd, out + filled, length - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            filled += size_t(got);
        }
        ::close(fd);
    }
    if (filled < length) {
        // The device file is what failed, so the run-time's own default
        // source (the processor's generator or the kernel's call) is used
        // rather than the same path again.
        std::random_device device;
        for (; filled < length; ++filled) out[filled] = uint8_t(device());
    }
}

std::string to_hex(const void* bytes, size_t length) {
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    std::string text(2 * length, '0');
    for (size_t i = 0; i < length; ++i) {
        text[2 * i] = hex_digits[in[i] >> 4];
        text[2 * i + 1] = hex_digits[in[i] & 15];
    }
    return text;
}

bool from_hex(const char* text, size_t text_length, uint8_t* out, size_t out_length) {
    if (text_length != 2 * out_length) return false;
    for (size_t i = 0; i < out_length; ++i) {
        int hi = hex_value(text[2 * i]);
        int lo = hex_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}

bool equal_constant_time(const void* a, size_t a_length, const void* b, size_t b_length) {
    if (a_length != b_length) return false;
    const volatile uint8_t* x = static_cast<const uint8_t*>(a);
    const volatile uint8_t* y = static_cast<const uint8_t*>(b);
    uint8_t diff = 0;
    for (size_t i = 0; i < a_length; ++i) diff |= x[i] ^ y[i];
    return diff == 0;
}

std::string base64_encode(const void* bytes, size_t length, bool url) {
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    const char* alphabet = url ? base64_url : base64_standard;
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    size_t rest = length - i;
    if (rest) {
        uint32_t group = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 63];
        if (rest == 2) text += alphabet[(group >> 6) & 63];
        if (!url) text.append(3 - rest, '=');
    }
    return text;
}

bool base64_decode(const char* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(length / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '=') return true;
        int v = base64_value(text[i]);
        if (v < 0) return false;
        bits = (bits << 6 | uint32_t(v)) & 0xffffff;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(uint8_t(bits >> count));
        }
    }
    return true;
}

} // namespace eng::crypto
