/*
 * Converts, folds, slices, formats and parses text with free functions that keep no state between
 * calls. The trimming here sits underneath the splitter, the three parsers and the outside-text
 * filter, so its idea of whitespace decides what they accept at both ends. The caseless prefix,
 * suffix and keyword tests likewise rest on one byte-by-byte comparison with ASCII folding.
 * Functions that return a view only narrow the caller's view, so the caller's storage must outlive
 * the result, while those that return a string own their bytes.
 */
#include "eng/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

// [SECTION] UTF-8 and UTF-32

std::u32string utf8_to_utf32(std::string_view text)
{
    std::u32string out;
    // One code point takes at least one byte, so the byte count is an upper bound and the loop
    // does not reallocate.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        size_t len = 1;
        uint32_t value = b;
        // The lead byte alone sets the length and supplies the top bits. E2 82 AC starts with 2,
        // becomes 0x82 after the second byte and 0x20AC after the third.
        if (b >= 0xF0) {
            len = 4;
            value = b & 0x07;
        } else if (b >= 0xE0) {
            len = 3;
            value = b & 0x0F;
        } else if (b >= 0xC0) {
            len = 2;
            value = b & 0x1F;
        }
        if (len == 1) {
            out.push_back(value);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text becomes U+FFFD and uses up one byte only, so
        // the bytes after it are examined again on their own.
        if (i + len > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        for (size_t k = 1; k < len; ++k)
            value = (value << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += len;
    }
    return out;
}

std::string utf32_to_utf8(const char32_t* cps, size_t count)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = cps[i];
        // The size of the value picks one to four bytes, with six bits in each continuation byte.
        // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c <= 0xFFFF) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>((0xF0 | (c >> 18)) & 0xFF));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// [SECTION] Case, trimming, splitting, comparing

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

bool is_space(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

} // namespace

std::string to_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

std::string to_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = upper(c);
    return out;
}

std::string_view trim(std::string_view text)
{
    // The second loop stops at b, so text that is all whitespace gives an empty view and e - b
    // cannot wrap.
    size_t b = 0, e = text.size();
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// Pieces are trimmed before the empty test, so a piece of blanks counts as empty. With skip_empty
// off, "a," gives "a" and an empty piece, and empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char sep, bool skip_empty)
{
    std::vector<std::string_view> out;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find(sep, pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = trim(text.substr(pos, end - pos));
        if (!(skip_empty && piece.empty())) out.push_back(piece);
        // A separator that was found lies below text.size(), so this ends the loop only after the
        // last piece.
        if (end >= text.size()) break;
        pos = end + 1;
    }
    return out;
}

bool equals(std::string_view a, std::string_view b) { return a == b; }

bool equals_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equals_nocase(text.substr(0, prefix.size()), prefix);
}

bool ends_with_nocase(std::string_view text, std::string_view suffix)
{
    // The size test must come first, because the subtraction below would wrap for a suffix longer
    // than the text.
    return text.size() >= suffix.size() &&
           equals_nocase(text.substr(text.size() - suffix.size()), suffix);
}

// [SECTION] Numbers and formatting

std::string group_thousands(uint64_t value)
{
    // The largest 64-bit value has 20 digits, so it fits with its NUL.
    char digits[24];
    int n = snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    std::string out;
    out.reserve(static_cast<size_t>(n) + static_cast<size_t>(n) / 3);
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits remains. 1234567 has n = 7, so
        // commas precede i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy, taken beforehand.
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // vsnprintf also writes a NUL, so the string is one byte larger for the call and is cut
        // back afterwards. A negative n, meaning a formatting error, leaves the result empty.
        out.resize(static_cast<size_t>(n) + 1);
        vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

bool parse_int(std::string_view text, int& out)
{
    std::string s(trim(text));
    if (s.empty()) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x1F" is 31 and "010" is 8.
    long v = strtol(s.c_str(), &end, 0);
    // The end of the text, not the first NUL inside it.
    if (end == s.c_str() || end != s.c_str() + s.size()) return false;
    // Only the low 32 bits are kept, so where long has 64 bits "0xFFFFFFFF" is accepted and gives
    // -1.
    out = static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long>(v)));
    return true;
}

bool parse_float(std::string_view text, float& out)
{
    std::string s(trim(text));
    if (s.empty()) return false;
    char* end = nullptr;
    // strtof takes the decimal point from the current C locale and also accepts "inf" and "nan".
    float v = strtof(s.c_str(), &end);
    if (end == s.c_str() || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

bool parse_bool(std::string_view text, bool& out)
{
    std::string_view t = trim(text);
    for (std::string_view yes : {"1", "true", "yes", "on"}) {
        if (equals_nocase(t, yes)) {
            out = true;
            return true;
        }
    }
    if (equals_nocase(t, "0") || equals_nocase(t, "false") || t == "no" || t == "off") {
        out = false;
        return true;
    }
    return false;
}

// [SECTION] Paths as text

namespace {

size_t last_separator(std::string_view text) { return text.find_last_of("/\\"); }

} // namespace

std::string_view path_name(std::string_view text)
{
    size_t p = last_separator(text);
    return p == std::string_view::npos ? text : text.substr(p + 1);
}

std::string_view path_stem(std::string_view text)
{
    // The directory part goes first, so a dot in a folder name is not taken for an extension. Only
    // the last extension is cut: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty stem.
    std::string_view name = path_name(text);
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view path_parent(std::string_view text)
{
    size_t p = last_separator(text);
    // The separator itself is dropped, so "/x" gives an empty parent, just as a bare name does.
    return p == std::string_view::npos ? std::string_view() : text.substr(0, p);
}

// [SECTION] Outside text

std::string clean_text(std::string_view text, size_t max_len)
{
    std::string out;
    out.reserve(text.size() < max_len ? text.size() : max_len);
    for (char c : text) {
        // The limit counts kept bytes before the final trim, so leading blanks use it up: "  abc"
        // with max_len 3 gives "a". Dropped bytes leave no gap, so a tab between two letters joins
        // them.
        if (out.size() >= max_len) break;
        uint8_t b = static_cast<uint8_t>(c);
        if (b >= 32 && b <= 126) out.push_back(c);
    }
    return std::string(trim(out));
}

} // namespace eng
