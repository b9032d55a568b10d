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
//
// An array's elements and an object's members are gathered on the reader's
// own stacks and moved into the value once its end is found, so that each
// list is allocated once at its final size instead of growing step by step,
// and the members of all the objects share a few large allocations.
#include "eng/json.h"

#include <emmintrin.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "eng/crypto.h"
#include "eng/text.h"

namespace eng::json {

namespace {

void reset_scalars(Value& v) {
    v.kind = Kind::null;
    v.boolean = false;
    v.integer = 0;
    v.number = 0.0;
    v.is_integer = false;
}

// A reused slot was moved from, so its text and lists are empty: only the
// scalars need resetting. Assigning a fresh value here instead costs a tenth
// of the whole read.
void reset_slot(Value& v) { reset_scalars(v); }
void reset_slot(Member& m) {
    m.first.clear();
    reset_scalars(m.second);
}

// Room for the members of the objects of one read, taken from blocks of 112,
// so that most objects cost no allocation of their own. A block goes with the
// last member placed in it; the slab holds one count of the block it is
// filling until it moves on. An object larger than a quarter of a block gets
// a block of its own, so moving on wastes at most a quarter of one.
class MemberSlab {
public:
    MemberSlab() = default;
    MemberSlab(const MemberSlab&) = delete;
    MemberSlab& operator=(const MemberSlab&) = delete;
    ~MemberSlab() { leave(); }

    std::pair<MemberDelete::Block*, Member*> take(size_t count) {
        if (count > room_) {
            if (count > capacity / 4) {
                MemberDelete::Block* own = make_block(count, uint32_t(count));
                return {own, reinterpret_cast<Member*>(own + 1)};
            }
            leave();
            block_ = make_block(capacity, 1);
            next_ = reinterpret_cast<Member*>(block_ + 1);
            room_ = capacity;
        }
        // Only this read has seen the block's members so far.
        block_->alive.store(block_->alive.load(std::memory_order_relaxed) + uint32_t(count),
                            std::memory_order_relaxed);
        Member* at = next_;
        next_ += count;
        room_ -= count;
        return {block_, at};
    }

private:
    static constexpr size_t capacity = 112;

    static MemberDelete::Block* make_block(size_t members, uint32_t alive) {
        void* raw = ::operator new(sizeof(MemberDelete::Block) + members * sizeof(Member));
        auto* block = new (raw) MemberDelete::Block;
        block->alive.store(alive, std::memory_order_relaxed);
        return block;
    }
    void leave() {
        if (block_ && block_->alive.fetch_sub(1, std::memory_order_acq_rel) == 1)
            ::operator delete(block_);
        block_ = nullptr;
        room_ = 0;
    }

    MemberDelete::Block* block_ = nullptr;
    Member* next_ = nullptr;
    size_t room_ = 0;
};

// Elements of the arrays (members of the objects) being read, innermost
// last. Slots live in chunks that never move, so a slot handed to a nested
// read stays put while that read pushes more; a slot whose value was moved
// out is reused.
template <class T>
class Stack {
public:
    size_t size() const { return size_; }
    T& push() {
        if (size_ == chunks_.size() * chunk)
            chunks_.push_back(std::make_unique<T[]>(chunk));
        T& slot = (*this)[size_++];
        reset_slot(slot);
        return slot;
    }
    T& operator[](size_t i) { return chunks_[i / chunk][i % chunk]; }
    // Moves elements [from, size) to the end of items and drops them.
    void pop_into(size_t from, std::vector<Value>& items) {
        items.reserve(items.size() + (size_ - from));
        for (size_t i = from; i < size_; ++i)
            items.push_back(std::move((*this)[i]));
        size_ = from;
    }
    // Moves members [from, size) to the end of members, into room the
    // slab gives, and drops them.
    void pop_into(size_t from, std::vector<MemberPtr>& members, MemberSlab& slab) {
        const size_t count = size_ - from;
        auto [block, slots] = slab.take(count);
        members.reserve(members.size() + count);
        for (size_t i = 0; i < count; ++i)
            members.emplace_back(new (slots + i) Member(std::move((*this)[from + i])), MemberDelete(block));
        size_ = from;
    }
    // After a failure: whatever was read is the caller's to drop.
    void drop_to(size_t from) {
        for (size_t i = from; i < size_; ++i)
            (*this)[i] = T();
        size_ = from;
    }

private:
    static constexpr size_t chunk = 64;
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

struct Reader {
    const char* p;
    size_t n;
    size_t pos = 0;
    int max_depth;
    size_t values_left;
    const char* error = nullptr;
    Stack<Value> elements;
    Stack<Member> members;
    MemberSlab slab;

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
    bool number_slow(Value& out, size_t start, size_t run);
    bool convert_decimal(Value& out, const char* s, size_t len);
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
    const size_t base = elements.size();
    for (;;) {
        skip_ws();
        if (!value(elements.push(), depth + 1))
            break;
        skip_ws();
        if (at_end()) {
            fail("expected ',' or ']'");
            break;
        }
        char c = p[pos++];
        if (c == ']') {
            elements.pop_into(base, out.items);
            return true;
        }
        if (c != ',') {
            fail("expected ',' or ']'");
            break;
        }
    }
    elements.drop_to(base);
    return false;
}

bool Reader::object(Value& out, int depth) {
    ++pos;
    out.kind = Kind::object;
    skip_ws();
    if (!at_end() && p[pos] == '}') {
        ++pos;
        return true;
    }
    const size_t base = members.size();
    auto finish = [&](bool ok) {
        if (ok)
            members.pop_into(base, out.members, slab);
        else
            members.drop_to(base);
        return ok;
    };
    for (;;) {
        skip_ws();
        if (at_end() || p[pos] != '"')
            return finish(fail("expected a key"));
        Member& member = members.push();
        if (!string(member.first))
            return finish(false);
        skip_ws();
        if (at_end() || p[pos] != ':')
            return finish(fail("expected ':'"));
        ++pos;
        skip_ws();
        if (!value(member.second, depth + 1))
            return finish(false);
        skip_ws();
        if (at_end())
            return finish(fail("expected ',' or '}'"));
        char c = p[pos++];
        if (c == '}')
            return finish(true);
        if (c != ',')
            return finish(fail("expected ',' or '}'"));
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
        // Copy the run of plain bytes in one go, finding its end sixteen
        // bytes at a time: a quote, a backslash or a byte below 0x20.
        size_t start = pos;
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                      control = _mm_set1_epi8(0x1F);
        while (n - pos >= 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
            __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                        _mm_cmpeq_epi8(_mm_min_epu8(x, control), x));
            int mask = _mm_movemask_epi8(stop);
            if (mask != 0) {
                pos += size_t(__builtin_ctz(unsigned(mask)));
                break;
            }
            pos += 16;
        }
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

void set_integer(Value& out, int64_t v) {
    out.kind = Kind::number;
    out.integer = v;
    out.number = double(v);
    out.is_integer = true;
}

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

// Powers of ten a double holds exactly.
constexpr double exact_tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Most numbers are plain: digits, maybe a fraction, maybe an exponent. They
// are read in the one pass that finds where they end. An integer of up to 18
// digits always fits in 64 bits. A decimal whose digits fit in 53 bits,
// scaled by a power of ten up to 22, is one correctly rounded product or
// quotient of two exact doubles, so it has the same bits the full conversion
// would give. Anything else goes the long way, from the start.
bool Reader::number(Value& out) {
    const size_t start = pos;
    const bool negative = p[pos] == '-';
    const size_t run = negative ? pos + 1 : pos;
    size_t i = run;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0, exponent = 0;
    bool point = false, exponent_part = false;
    while (i < n && is_digit(p[i])) {
        mantissa = mantissa * 10 + uint64_t(p[i++] - '0');
        ++digits;
    }
    if (i < n && p[i] == '.') {
        point = true;
        ++i;
        while (i < n && is_digit(p[i])) {
            mantissa = mantissa * 10 + uint64_t(p[i++] - '0');
            ++fraction;
        }
        digits += fraction;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        exponent_part = true;
        ++i;
        const bool down = i < n && p[i] == '-';
        if (i < n && (p[i] == '+' || p[i] == '-'))
            ++i;
        const size_t first = i;
        while (i < n && is_digit(p[i])) {
            if (exponent < 10000)
                exponent = exponent * 10 + (p[i] - '0');
            ++i;
        }
        if (i == first)
            return number_slow(out, start, run);
        if (down)
            exponent = -exponent;
    }
    if (digits == 0 || (i < n && number_char(p[i])))
        return number_slow(out, start, run);
    if (!point && !exponent_part) {
        if (digits > 18)
            return number_slow(out, start, run);
        pos = i;
        set_integer(out, negative ? -int64_t(mantissa) : int64_t(mantissa));
        return true;
    }
    const int scale = exponent - fraction;
    if (digits > 19 || mantissa > (uint64_t(1) << 53) || scale < -22 || scale > 22) {
        // The text has the decimal form already; the full conversion only
        // has to round it.
        pos = i;
        return convert_decimal(out, p + start, i - start);
    }
    double d = double(mantissa);
    d = scale < 0 ? d / exact_tens[-scale] : d * exact_tens[scale];
    pos = i;
    out.kind = Kind::number;
    out.number = negative ? -d : d;
    return true;
}

// From the start again: the longest run of number bytes, checked as a whole.
bool Reader::number_slow(Value& out, size_t start, size_t run) {
    pos = run;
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
            set_integer(out, i);
            return true;
        }
    }
    if (!decimal_form(s, len))
        return fail("bad number");
    return convert_decimal(out, s, len);
}

// A text of the decimal form, rounded to the nearest double; beyond the
// double range, or non-zero digits that round to zero, it is refused.
bool Reader::convert_decimal(Value& out, const char* s, size_t len) {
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
    Reader r{text, length, 0, max_depth, max_values, nullptr, {}, {}, {}};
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
