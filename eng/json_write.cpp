// The compact JSON writer. Its output for a given value is fixed to the byte
// because the central service hashes and signs it:
//
//   null / true / false    the literal
//   integer                decimal, '-' before negative values
//   double                 shortest text that reads back to the same double,
//                          fixed unless scientific is shorter (tie: fixed),
//                          exponent as e, sign, two or more digits;
//                          NaN and infinities as null
//   string, key            '"' bytes '"' with \" \\ \b \t \n \f \r, other
//                          bytes below 0x20 as \u00xx, everything else raw
//   array                  '[' items joined by ',' ']'
//   object                 '{' key ':' value joined by ',' '}', stored order
#include "eng/json.h"

#include <emmintrin.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace eng::json {

namespace {

// The one output string, written through a cursor: the string is grown in
// steps ahead of the cursor and cut to the written length at the end, so
// each piece is a plain store instead of a checked append. Every piece asks
// for its whole room once, then stores without looking.
struct Out {
    std::string& s;
    char* cur;
    char* end;

    explicit Out(std::string& text) : s(text), cur(text.data()), end(text.data() + text.size()) {}

    char* room(size_t k) {
        if (size_t(end - cur) < k) [[unlikely]]
            grow(k);
        return cur;
    }
    [[gnu::noinline]] void grow(size_t k) {
        size_t len = size_t(cur - s.data());
        s.resize(std::max(2 * s.size(), len + k + 256));
        cur = s.data() + len;
        end = s.data() + s.size();
    }
    void finish() { s.resize(size_t(cur - s.data())); }
};

// The longest any one byte of a text becomes (\u00xx).
constexpr size_t longest_escape = 6;
// Texts are written in pieces of at most this many bytes, so that the room
// asked for ahead stays small however long the text is.
constexpr size_t piece_bytes = 4096;

char* write_escape(char* w, unsigned char c) {
    static const char hex[] = "0123456789abcdef";
    *w++ = '\\';
    switch (c) {
    case '"': *w++ = '"'; break;
    case '\\': *w++ = '\\'; break;
    case '\b': *w++ = 'b'; break;
    case '\t': *w++ = 't'; break;
    case '\n': *w++ = 'n'; break;
    case '\f': *w++ = 'f'; break;
    case '\r': *w++ = 'r'; break;
    default:
        std::memcpy(w, "u00", 3);
        w[3] = hex[c >> 4];
        w[4] = hex[c & 15];
        w += 5;
    }
    return w;
}

// Which of 16 bytes need an escape: below 0x20, a double quote, a backslash.
unsigned escape_mask(__m128i v) {
    const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(below, _mm_or_si128(quote, backslash))));
}

// Copies p[0, len) escaped to w, which has room for longest_escape * len
// bytes. Runs of 16 are checked at once and stored whole before the check
// decides how many of them count; room for that store is there, because 16
// or more bytes still to come have six times as much room ahead.
char* write_text_bytes(char* w, const char* p, size_t len) {
    const char* const e = p + len;
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
        const unsigned m = escape_mask(v);
        if (m == 0) {
            p += 16;
            w += 16;
            continue;
        }
        const unsigned plain = unsigned(__builtin_ctz(m));
        p += plain;
        w += plain;
        w = write_escape(w, static_cast<unsigned char>(*p++));
    }
    for (; p < e; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            *w++ = char(c);
        else
            w = write_escape(w, c);
    }
    return w;
}

// The text between double quotes; before it, when lead is not zero, that
// byte (the comma before a member), and after it, when trail is not zero,
// that byte (the colon after a key).
void write_string(Out& out, const char* s, size_t len, char lead = 0, char trail = 0) {
    if (len <= piece_bytes) [[likely]] {
        char* w = out.room(longest_escape * len + 4);
        *w = lead;
        w += lead != 0;
        *w++ = '"';
        w = write_text_bytes(w, s, len);
        *w++ = '"';
        *w = trail;
        out.cur = w + (trail != 0);
        return;
    }
    char* w = out.room(2);
    *w = lead;
    w += lead != 0;
    *w++ = '"';
    out.cur = w;
    for (size_t done = 0; done < len; done += piece_bytes) {
        size_t piece = std::min(len - done, piece_bytes);
        w = out.room(longest_escape * piece + 2);
        out.cur = write_text_bytes(w, s + done, piece);
    }
    w = out.room(2);
    *w++ = '"';
    *w = trail;
    out.cur = w + (trail != 0);
}

// Room for any number or literal: an integer takes at most 20 bytes, the
// shortest form of a double at most 24.
constexpr size_t scalar_room = 32;

void write_scalar(Out& out, const Value& v) {
    char* w = out.room(scalar_room);
    switch (v.kind) {
    case Kind::null:
        std::memcpy(w, "null", 4);
        out.cur = w + 4;
        return;
    case Kind::boolean:
        if (v.boolean) {
            std::memcpy(w, "true", 4);
            out.cur = w + 4;
        } else {
            std::memcpy(w, "false", 5);
            out.cur = w + 5;
        }
        return;
    case Kind::number:
        if (v.is_integer) {
            out.cur = std::to_chars(w, w + scalar_room, v.integer).ptr;
        } else if (!std::isfinite(v.number)) {
            std::memcpy(w, "null", 4);
            out.cur = w + 4;
        } else {
            // The plain form is exactly "shortest, fixed unless scientific is
            // shorter" with printf's exponent style.
            out.cur = std::to_chars(w, w + scalar_room, v.number).ptr;
        }
        return;
    default:
        return;
    }
}

void write_value(Out& out, const Value& v);

// Scalars and texts are written in place; only arrays and objects recurse.
void write_element(Out& out, const Value& v) {
    if (v.kind < Kind::string)
        write_scalar(out, v);
    else if (v.kind == Kind::string)
        write_string(out, v.text.data(), v.text.size());
    else
        write_value(out, v);
}

void write_value(Out& out, const Value& v) {
    switch (v.kind) {
    case Kind::array: {
        const size_t n = v.items.size();
        *out.room(1) = '[';
        ++out.cur;
        for (size_t i = 0; i < n; ++i) {
            if (i) {
                *out.room(1) = ',';
                ++out.cur;
            }
            write_element(out, v.items[i]);
        }
        *out.room(1) = ']';
        ++out.cur;
        return;
    }
    case Kind::object: {
        const size_t n = v.members.size();
        *out.room(1) = '{';
        ++out.cur;
        for (size_t i = 0; i < n; ++i) {
            const Member& m = *v.members[i];
            // Each member lives on its own: fetch the next one while this
            // one is written.
            if (i + 1 < n)
                __builtin_prefetch(v.members[i + 1].get());
            write_string(out, m.first.data(), m.first.size(), i ? ',' : 0, ':');
            write_element(out, m.second);
        }
        *out.room(1) = '}';
        ++out.cur;
        return;
    }
    default:
        write_element(out, v);
        return;
    }
}

} // namespace

std::string Value::dump() const {
    std::string text;
    Out out(text);
    write_value(out, *this);
    out.finish();
    return text;
}

std::string quote(const char* text, size_t length) {
    std::string quoted;
    Out out(quoted);
    write_string(out, text, length);
    out.finish();
    return quoted;
}

} // namespace eng::json
