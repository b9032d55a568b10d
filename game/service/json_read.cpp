/*
 * Converts parsed JSON values to plain C++ values, answering a wrong kind or an unusable number
 * with a fallback instead of an error. The narrow unsigned readers in the header share
 * unsigned_value and differ in the bound they pass.
 */
#include "game/service/json_read.h"

#include <cmath>

#include "eng/text.h"
#include "game/rules/weapons.h"

namespace tln {

using eng::json::Kind;
using eng::json::Value;

std::string json_text(const Value& value, size_t max)
{
    if (value.kind != Kind::string) return {};
    return eng::clean_text(value.text, max);
}

uint16_t json_weapon_id(const Value& value)
{
    if (value.kind != Kind::string || value.text.empty()) return no_weapon;
    return weapon_id_from_text(value.text);
}

namespace json_read {

namespace {

// Past this the double no longer stands for a whole count the service sent.
constexpr double number_limit = 9.2e18;

} // namespace

// With u8's bound, 300 gives 255, while -1 gives the fallback rather than 0.
uint64_t unsigned_value(const Value& v, uint64_t fallback, uint64_t largest)
{
    if (v.kind != Kind::number) return fallback;
    uint64_t n = 0;
    if (v.is_integer) {
        if (v.integer < 0 || double(v.integer) > number_limit) return fallback;
        n = uint64_t(v.integer);
    } else {
        // The checks must come before the cast, since converting a NaN or out-of-range double to
        // an integer is undefined. 2.9 gives 2.
        if (!std::isfinite(v.number) || v.number < 0 || v.number > number_limit) return fallback;
        n = uint64_t(v.number);
    }
    return n < largest ? n : largest;
}

bool flag(const Value& v)
{
    if (v.kind == Kind::boolean) return v.boolean;
    if (v.kind == Kind::number) return v.is_integer ? v.integer != 0 : v.number != 0.0;
    return false;
}

const std::vector<Value>& elements(const Value& v)
{
    // Static, so the returned reference stays valid after the call.
    static const std::vector<Value> none;
    return v.kind == Kind::array ? v.items : none;
}

int64_t signed_value(const Value& v)
{
    if (v.kind != Kind::number) return 0;
    if (v.is_integer) return std::fabs(double(v.integer)) > number_limit ? 0 : v.integer;
    if (!std::isfinite(v.number) || std::fabs(v.number) > number_limit) return 0;
    return int64_t(v.number);
}

std::string raw_text(const Value& v)
{
    return v.kind == Kind::string ? v.text : std::string();
}

uint16_t weapon_or_id(const Value& v)
{
    // A string that names no weapon gives 0xFFFF and does not fall through to 0.
    if (v.kind == Kind::string) return json_weapon_id(v);
    return u16(v, 0);
}

} // namespace json_read

} // namespace tln
