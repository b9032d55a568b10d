// The table form of the message tests: each case is a filled record, its
// encoded bytes and its decoder, and the generic rules every decoder must
// keep (round trip, the malformed forms, strings one byte over their
// maximum) run over a whole table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "eng/message.h"
#include "game/proto/framing.h"

namespace tln::proto::test_cases {

using Span = std::span<const uint8_t>;

inline std::string fill(char c, size_t n)
{
    return std::string(n, c);
}

struct StringField {
    char letter;
    size_t max;
};

struct MessageCase {
    const char* name;
    Bytes bytes;                          // the filled record, encoded
    std::function<bool(Span)> round_trip; // decodes into a fresh record and compares
    std::function<bool(Span)> decodes;
    std::vector<StringField> strings;
};

template <class T, class Decode>
MessageCase make_case(const char* name, const T& record, Bytes bytes, Decode decode,
                      std::vector<StringField> strings = {})
{
    MessageCase c;
    c.name = name;
    c.bytes = std::move(bytes);
    c.round_trip = [record, decode](Span m) {
        T got{};
        return decode(m, got) && got == record;
    };
    c.decodes = [decode](Span m) {
        T got{};
        return decode(m, got);
    };
    c.strings = std::move(strings);
    return c;
}

// The bytes with the string of letter `c` and length `max` one byte longer.
inline Bytes grow_string(const Bytes& bytes, char c, size_t max)
{
    Bytes prefix;
    eng::net::put_varint(prefix, max);
    prefix.insert(prefix.end(), max, uint8_t(c));
    auto at = std::search(bytes.begin(), bytes.end(), prefix.begin(), prefix.end());
    if (at == bytes.end()) return {};
    Bytes out(bytes.begin(), at);
    eng::net::put_varint(out, max + 1);
    out.insert(out.end(), max + 1, uint8_t(c));
    out.insert(out.end(), at + long(prefix.size()), bytes.end());
    return out;
}

inline void expect_round_trips(const std::vector<MessageCase>& cases)
{
    for (const MessageCase& c : cases)
        EXPECT_TRUE(c.round_trip(c.bytes)) << c.name;
}

inline void expect_malformed_refused(const std::vector<MessageCase>& cases)
{
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.bytes.size(), 2u);
        EXPECT_FALSE(c.decodes(Span{})) << "empty";
        Bytes cut(c.bytes.begin(), c.bytes.end() - 1);
        EXPECT_FALSE(c.decodes(cut)) << "one byte short";
        Bytes body_only(c.bytes.begin(), c.bytes.begin() + 1);
        EXPECT_FALSE(c.decodes(body_only)) << "id alone";
        Bytes extra = c.bytes;
        extra.push_back(0);
        EXPECT_FALSE(c.decodes(extra)) << "one byte too many";
        Bytes other = c.bytes;
        other[0] = uint8_t(other[0] + 1);
        EXPECT_FALSE(c.decodes(other)) << "another id";
    }
}

inline void expect_long_strings_refused(const std::vector<MessageCase>& cases)
{
    for (const MessageCase& c : cases) {
        for (const StringField& s : c.strings) {
            SCOPED_TRACE(std::string(c.name) + " string '" + s.letter + "'");
            const Bytes grown = grow_string(c.bytes, s.letter, s.max);
            ASSERT_FALSE(grown.empty()) << "string not found at its maximum";
            EXPECT_FALSE(c.decodes(grown));
        }
    }
}

} // namespace tln::proto::test_cases
