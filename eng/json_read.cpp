// The JSON reader: recursive descent over the caller's bytes with one index.
//
//   value   := ws ( object | array | string | "null" | "true" | "false" | number ) ws
//   object  := '{' ws '}' | '{' member ( ',' member )* '}'
//   member  := ws string ws ':' ws value ws
//   array   := '[' ws ']' | '[' value ( ',' value )* ']'
//   string  := '"' ( byte 0x20..0xFF except '"' '\' | escape )* '"'
//   escape  := '\' ( '"' '\' '/' 'b' 'f' 'n' 'r' 't' | 'u' hex hex hex hex )
//   number  := '-'? run of [0-9+-.eE], then checked as a 64-bit integer or a
//              finite decimal ( '-'? digits with one optional '.' and at least
//              one digit, then optional ( 'e' | 'E' ) sign? digit+ )
//   ws      := ( ' ' | '\t' | '\n' | '\r' )*
//
// The depth of a value is bounded by the caller's limit, which also bounds
// the recursion; the count of values by another, which bounds the tree's
// memory whatever the text's length. Strings are not checked for valid UTF-8; escapes of lone
// surrogates become U+FFFD. The first fault found is the one reported.
#include "eng/json.h"

#include <charconv>
#include <cmath>

#include "eng/crypto.h"
#include "eng/text.h"

namespace eng::json {

namespace {

struct Reader {
    const char* p;
    size_t n;
    size_t pos = 0;
    int max_depth;
    size_t values_left;
    const char* error = nullptr;

    bool fail(const char* text) {
        if (!error)
            error = text;
        return false;
    }

    bool at_end() const { return pos >= n; }
    unsigned char peek() const { return static_cast<unsigned char>(p[pos]); }

    void skip_ws() {
        while (pos < n) {
            char c = p[pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++pos;
        }
    }

    bool literal(const char* word, size_t len) {
        if (n - pos < len)
            return fail("bad literal");
        for (size_t i = 0; i < len; ++i)
            if (p[pos + i] != word[i])
                return fail("bad literal");
        pos += len;
        return true;
    }

    bool value(Value& out, int depth);
    bool array(Value& out, int depth);
    bool object(Value& out, int depth);
    bool string(std::string& out);
    bool hex4(unsigned& unit);
    bool number(Value& out);
};

bool Reader::value(Value& out, int depth) {
    if (depth > max_depth)
        return fail("nested too deeply");
    if (values_left == 0)
        return fail("too many values");
    --values_left;
    if (at_end())
        return fail("unexpected end");
    switch (p[pos]) {
    case '[':
        return array(out, depth);
    case '{':
        return object(out, depth);
    case '"':
        out.kind = Kind::string;
        return string(out.text);
    case 'n':
        return literal("null", 4);
    case 't':
        out.kind = Kind::boolean;
        out.boolean = true;
        return literal("true", 4);
    case 'f':
        out.kind = Kind::boolean;
        return literal("false", 5);
    default:
        return number(out);
    }
}

bool Reader::array(Value& out, int depth) {
    ++pos;
    out.kind = Kind::array;
    skip_ws();
    if (!at_end() && p[pos] == ']') {
        ++pos;
        return true;
    }
    for (;;) {
        skip_ws();
        out.items.emplace_back();
        if (!value(out.items.back(), depth + 1))
            return false;
        skip_ws();
        if (at_end())
            return fail("expected ',' or ']'");
        char c = p[pos++];
        if (c == ']')
            return true;
        if (c != ',')
            return fail("expected ',' or ']'");
    }
}

bool Reader::object(Value& out, int depth) {
    ++pos;
    out.kind = Kind::object;
    skip_ws();
    if (!at_end() && p[pos] == '}') {
        ++pos;
        return true;
    }
    // Room for a typical record's member pointers up front (64 bytes) saves
    // the first three growth steps.
    out.members.reserve(8);
    for (;;) {
        skip_ws();
        if (at_end() || p[pos] != '"')
            return fail("expected a key");
        out.members.push_back(std::make_unique<Member>());
        Member& member = *out.members.back();
        if (!string(member.first))
            return false;
        skip_ws();
        if (at_end() || p[pos] != ':')
            return fail("expected ':'");
        ++pos;
        skip_ws();
        if (!value(member.second, depth + 1))
            return false;
        skip_ws();
        if (at_end())
            return fail("expected ',' or '}'");
        char c = p[pos++];
        if (c == '}')
            return true;
        if (c != ',')
            return fail("expected ',' or '}'");
    }
}

// At the first of the four digits after "\u".
bool Reader::hex4(unsigned& unit) {
    if (n - pos < 4)
        return fail("short \\u escape");
    uint8_t bytes[2];
    if (!crypto::from_hex(p + pos, 4, bytes, 2))
        return fail("bad \\u escape");
    unit = unsigned(bytes[0]) << 8 | bytes[1];
    pos += 4;
    return true;
}

constexpr char32_t replacement = 0xFFFD;

bool Reader::string(std::string& out) {
    ++pos;
    for (;;) {
        // Copy the run of plain bytes in one go.
        size_t start = pos;
        while (pos < n) {
            unsigned char c = peek();
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            ++pos;
        }
        out.append(p + start, pos - start);
        if (at_end())
            return fail("unterminated string");
        unsigned char c = peek();
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c < 0x20)
            return fail("control character in a string");
        // A backslash.
        if (n - pos < 2)
            return fail("unterminated string");
        char e = p[pos + 1];
        pos += 2;
        switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            unsigned unit;
            if (!hex4(unit))
                return false;
            char32_t cp = unit;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (n - pos >= 2 && p[pos] == '\\' && p[pos + 1] == 'u') {
                    pos += 2;
                    unsigned low;
                    if (!hex4(low))
                        return false;
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        cp = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
                    else
                        cp = replacement;
                } else {
                    cp = replacement;
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                cp = replacement;
            }
            out += utf32_to_utf8(&cp, 1);
            break;
        }
        default:
            return fail("bad escape");
        }
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool number_char(char c) {
    return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Whether s is a complete decimal number: '-'? digits with at most one '.'
// and at least one digit, then an optional exponent with at least one digit.
bool decimal_form(const char* s, size_t len) {
    size_t i = 0;
    if (i < len && s[i] == '-')
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < len; ++i) {
        if (is_digit(s[i]))
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < len && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exp_digits = 0;
        while (i < len && is_digit(s[i])) {
            ++i;
            ++exp_digits;
        }
        if (exp_digits == 0)
            return false;
    }
    return i == len;
}

bool Reader::number(Value& out) {
    size_t start = pos;
    if (p[pos] == '-')
        ++pos;
    size_t run = pos;
    // Most numbers are short integers: up to 18 digits always fit in 64 bits,
    // so they are read in the one pass that finds where they end. Anything
    // else goes the long way below, from the start.
    {
        uint64_t v = 0;
        size_t i = pos;
        while (i < n && i - run < 18 && is_digit(p[i]))
            v = v * 10 + uint64_t(p[i++] - '0');
        if (i > run && (i == n || !number_char(p[i]))) {
            pos = i;
            out.kind = Kind::number;
            out.integer = start == run ? int64_t(v) : -int64_t(v);
            out.number = double(out.integer);
            out.is_integer = true;
            return true;
        }
    }
    bool only_digits = true;
    while (pos < n && number_char(p[pos])) {
        only_digits = only_digits && is_digit(p[pos]);
        ++pos;
    }
    const char* s = p + start;
    size_t len = pos - start;
    if (pos == run)
        return fail("bad number");
    if (only_digits) {
        int64_t i;
        auto r = std::from_chars(s, s + len, i);
        if (r.ec == std::errc() && r.ptr == s + len) {
            out.kind = Kind::number;
            out.integer = i;
            out.number = double(i);
            out.is_integer = true;
            return true;
        }
    }
    if (!decimal_form(s, len))
        return fail("bad number");
    double d;
    auto r = std::from_chars(s, s + len, d, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s + len || !std::isfinite(d))
        return fail("bad number");
    out.kind = Kind::number;
    out.number = d;
    return true;
}

} // namespace

bool parse(const char* text, size_t length, Value& out, std::string* error, int max_depth,
           size_t max_values) {
    out = Value();
    Reader r{text, length, 0, max_depth, max_values};
    bool ok = false;
    r.skip_ws();
    if (r.value(out, 0)) {
        r.skip_ws();
        ok = r.at_end() || r.fail("text after the value");
    }
    if (!ok && error)
        *error = r.error ? r.error : "malformed JSON";
    return ok;
}

} // namespace eng::json
