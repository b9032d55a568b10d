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

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace eng::json {

namespace {

// The one output string, written through a cursor: the string is grown in
// steps ahead of the cursor and cut to the written length at the end, so
// each piece is a plain store instead of a checked append.
struct Out {
    std::string& s;
    size_t len;

    char* room(size_t k) {
        if (s.size() - len < k)
            s.resize(std::max(2 * s.size(), len + k + 256));
        return s.data() + len;
    }
    void put(char c) { *room(1) = c, ++len; }
    void put(const char* t, size_t k) {
        std::memcpy(room(k), t, k);
        len += k;
    }
    template <size_t N>
    void put(const char (&t)[N]) { put(t, N - 1); }
};

// Writes in pieces of up to 4 KiB of the text, so that the room asked for
// ahead (six bytes for each, the longest escape) stays small however long
// the text is.
void write_string(Out& out, const char* s, size_t len) {
    static const char hex[] = "0123456789abcdef";
    out.put('"');
    for (size_t done = 0; done < len;) {
        size_t piece = std::min(len - done, size_t(4096));
        const char* p = s + done;
        char* w = out.room(6 * piece);
        char* const begin = w;
        // Byte by byte: the texts are mostly short, where a copy call per
        // run of plain bytes costs more than the stores.
        for (size_t i = 0; i < piece; ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (c >= 0x20 && c != '"' && c != '\\') {
                *w++ = char(c);
                continue;
            }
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
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = hex[c >> 4];
                *w++ = hex[c & 15];
            }
        }
        out.len += size_t(w - begin);
        done += piece;
    }
    out.put('"');
}

void write_number(Out& out, const Value& v) {
    char buf[32];
    std::to_chars_result r;
    if (v.is_integer) {
        r = std::to_chars(buf, buf + sizeof buf, v.integer);
    } else {
        if (!std::isfinite(v.number)) {
            out.put("null");
            return;
        }
        // The plain form is exactly "shortest, fixed unless scientific is
        // shorter" with printf's exponent style.
        r = std::to_chars(buf, buf + sizeof buf, v.number);
    }
    out.put(buf, size_t(r.ptr - buf));
}

void write_value(Out& out, const Value& v) {
    switch (v.kind) {
    case Kind::null:
        out.put("null");
        return;
    case Kind::boolean:
        if (v.boolean)
            out.put("true");
        else
            out.put("false");
        return;
    case Kind::number:
        write_number(out, v);
        return;
    case Kind::string:
        write_string(out, v.text.data(), v.text.size());
        return;
    case Kind::array:
        out.put('[');
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i)
                out.put(',');
            write_value(out, v.items[i]);
        }
        out.put(']');
        return;
    case Kind::object:
        out.put('{');
        for (size_t i = 0; i < v.members.size(); ++i) {
            if (i)
                out.put(',');
            write_string(out, v.members[i]->first.data(), v.members[i]->first.size());
            out.put(':');
            write_value(out, v.members[i]->second);
        }
        out.put('}');
        return;
    }
}

} // namespace

std::string Value::dump() const {
    std::string text;
    Out out{text, 0};
    write_value(out, *this);
    text.resize(out.len);
    return text;
}

std::string quote(const char* text, size_t length) {
    std::string quoted;
    Out out{quoted, 0};
    write_string(out, text, length);
    quoted.resize(out.len);
    return quoted;
}

} // namespace eng::json
