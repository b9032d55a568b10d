// The lenient reading rules shared by the central service's documents that
// the client keeps as records (friends, mail, clans, ID cards, rewards
// state, replies, accounts). A reader never fails: a member that is missing
// or of another kind takes the field's default, a number is clamped to its
// field's width, a text keeps only printable ASCII up to its maximum. Pure
// functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eng/json.h"

namespace tln {

// A string member cleaned to printable ASCII (32..126), at most `max`
// characters, trimmed of spaces; "" for a value that is not a string.
std::string json_text(const eng::json::Value& value, size_t max);

// The weapon a string names: its item code, code, name or a number written
// as text; 0xFFFF for an empty string, one that names none, or a value that
// is not a string.
uint16_t json_weapon_id(const eng::json::Value& value);

namespace json_read {

// A whole count of 0 or more, a fraction cut off, clamped to `largest`;
// `fallback` for a value that is not a number, a negative one, or one that
// is not finite or above 9.2e18.
uint64_t unsigned_value(const eng::json::Value& value, uint64_t fallback, uint64_t largest);

inline uint8_t u8(const eng::json::Value& v, uint8_t fallback = 0)
{
    return uint8_t(unsigned_value(v, fallback, UINT8_MAX));
}
inline uint16_t u16(const eng::json::Value& v, uint16_t fallback = 0)
{
    return uint16_t(unsigned_value(v, fallback, UINT16_MAX));
}
inline uint32_t u32(const eng::json::Value& v, uint32_t fallback = 0)
{
    return uint32_t(unsigned_value(v, fallback, UINT32_MAX));
}
inline uint64_t u64(const eng::json::Value& v, uint64_t fallback = 0)
{
    return unsigned_value(v, fallback, UINT64_MAX);
}

// true, false, or a number other than zero; anything else is false.
bool flag(const eng::json::Value& value);

// The elements of an array; none for a value of another kind.
const std::vector<eng::json::Value>& elements(const eng::json::Value& value);

// Each element of the array `key` of `object` read by `read`; none when the
// member is missing or not an array.
template <class Record, class Read>
std::vector<Record> read_array(const eng::json::Value& object, const char* key, Read read)
{
    const std::vector<eng::json::Value>& items = elements(object.find(key));
    std::vector<Record> out;
    out.reserve(items.size());
    for (const eng::json::Value& item : items)
        out.push_back(read(item));
    return out;
}

// A signed whole number, a fraction cut off; 0 for a value that is not a
// number, not finite, or above 9.2e18 in size.
int64_t signed_value(const eng::json::Value& value);

// A string member unchanged, "" for another kind.
std::string raw_text(const eng::json::Value& value);

// A string member as `json_weapon_id` reads it; otherwise a whole count
// clamped to 65,535, default 0.
uint16_t weapon_or_id(const eng::json::Value& value);

} // namespace json_read

} // namespace tln
