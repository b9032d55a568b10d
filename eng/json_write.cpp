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

#include <charconv>
#include <cmath>

namespace eng::json {

namespace {

void write_string(std::string& out, const char* s, size_t len) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    size_t run = 0;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(s + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\f': out.append("\\f"); break;
        case '\r': out.append("\\r"); break;
        default: {
            char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(esc, 6);
        }
        }
    }
    out.append(s + run, len - run);
    out.push_back('"');
}

void write_number(std::string& out, const Value& v) {
    char buf[32];
    std::to_chars_result r;
    if (v.is_integer) {
        r = std::to_chars(buf, buf + sizeof buf, v.integer);
    } else {
        if (!std::isfinite(v.number)) {
            out.append("null");
            return;
        }
        // The plain form is exactly "shortest, fixed unless scientific is
        // shorter" with printf's exponent style.
        r = std::to_chars(buf, buf + sizeof buf, v.number);
    }
    out.append(buf, size_t(r.ptr - buf));
}

void write_value(std::string& out, const Value& v) {
    switch (v.kind) {
    case Kind::null:
        out.append("null");
        return;
    case Kind::boolean:
        out.append(v.boolean ? "true" : "false");
        return;
    case Kind::number:
        write_number(out, v);
        return;
    case Kind::string:
        write_string(out, v.text.data(), v.text.size());
        return;
    case Kind::array:
        out.push_back('[');
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i)
                out.push_back(',');
            write_value(out, v.items[i]);
        }
        out.push_back(']');
        return;
    case Kind::object:
        out.push_back('{');
        for (size_t i = 0; i < v.members.size(); ++i) {
            if (i)
                out.push_back(',');
            write_string(out, v.members[i]->first.data(), v.members[i]->first.size());
            out.push_back(':');
            write_value(out, v.members[i]->second);
        }
        out.push_back('}');
        return;
    }
}

} // namespace

std::string Value::dump() const {
    std::string out;
    write_value(out, *this);
    return out;
}

std::string quote(const char* text, size_t length) {
    std::string out;
    write_string(out, text, length);
    return out;
}

} // namespace eng::json
