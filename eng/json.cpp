// The JSON value: construction, accessors, lookups and equality. Reading and
// writing text live in json_read.cpp and json_write.cpp.
#include "eng/json.h"

#include <cmath>

namespace eng::json {

const Value null_value;

namespace {

// Doubles whose magnitude stays within this bound truncate to a signed 64-bit
// integer without overflow.
constexpr double int_limit = 9.2e18;

bool double_fits_int(double d) { return std::isfinite(d) && std::fabs(d) <= int_limit; }

} // namespace

Value::Value(const Value& other)
    : kind(other.kind),
      boolean(other.boolean),
      integer(other.integer),
      number(other.number),
      is_integer(other.is_integer),
      text(other.text),
      items(other.items) {
    members.reserve(other.members.size());
    for (const auto& m : other.members)
        members.push_back(std::make_unique<Member>(*m));
}

// The source may be one of our own descendants (reply = reply.find("data")),
// which replacing our containers would destroy mid-copy: copy it whole first.
Value& Value::operator=(const Value& other) {
    if (this != &other)
        *this = Value(other);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other)
        return *this;
    kind = other.kind;
    boolean = other.boolean;
    integer = other.integer;
    number = other.number;
    is_integer = other.is_integer;
    // The source may be one of our own children: take its containers out
    // before our old ones (and with them the source) are destroyed.
    std::string new_text = std::move(other.text);
    std::vector<Value> new_items = std::move(other.items);
    std::vector<MemberPtr> new_members = std::move(other.members);
    other.text.clear();
    other.items.clear();
    other.members.clear();
    if (!members.empty())
        drop_members();
    members = std::move(new_members);
    items = std::move(new_items);
    text = std::move(new_text);
    return *this;
}

// Members that share a block are destroyed in a run and counted off it at
// once: one atomic step per object instead of one per member.
void Value::drop_members() noexcept {
    MemberPtr* it = members.data();
    MemberPtr* const end = it + members.size();
    while (it != end) {
        MemberDelete::Block* block = it->get_deleter().block;
        if (!block) {
            it++->reset();
            continue;
        }
        // A member moved out leaves an empty pointer behind.
        uint32_t run = 0;
        for (; it != end && it->get_deleter().block == block; ++it) {
            if (Member* m = it->release()) {
                m->~Member();
                ++run;
            }
        }
        if (run && block->alive.fetch_sub(run, std::memory_order_acq_rel) == run)
            ::operator delete(block);
    }
    members.clear();
}

bool Value::as_bool(bool fallback) const {
    switch (kind) {
    case Kind::boolean:
        return boolean;
    case Kind::number:
        return is_integer ? integer != 0 : number != 0.0;
    default:
        return fallback;
    }
}

int64_t Value::as_int(int64_t fallback) const {
    if (kind != Kind::number)
        return fallback;
    if (is_integer)
        return integer;
    return double_fits_int(number) ? int64_t(number) : fallback;
}

uint64_t Value::as_uint(uint64_t fallback) const {
    if (kind != Kind::number)
        return fallback;
    if (is_integer)
        return integer >= 0 ? uint64_t(integer) : fallback;
    if (!double_fits_int(number))
        return fallback;
    int64_t t = int64_t(number);
    return t >= 0 ? uint64_t(t) : fallback;
}

double Value::as_double(double fallback) const {
    if (kind != Kind::number)
        return fallback;
    return is_integer ? double(integer) : number;
}

std::string Value::as_string(std::string_view fallback) const {
    return kind == Kind::string ? text : std::string(fallback);
}

bool Value::has(std::string_view key) const {
    if (kind != Kind::object)
        return false;
    for (const auto& m : members)
        if (m->first == key)
            return true;
    return false;
}

const Value& Value::find(std::string_view key) const {
    if (kind != Kind::object)
        return null_value;
    for (const auto& m : members)
        if (m->first == key)
            return m->second;
    return null_value;
}

const Value& Value::at(size_t index) const {
    if (kind != Kind::array || index >= items.size())
        return null_value;
    return items[index];
}

Value& Value::operator[](std::string_view key) {
    if (kind != Kind::object)
        *this = Value(Kind::object);
    for (auto& m : members)
        if (m->first == key)
            return m->second;
    members.push_back(std::make_unique<Member>(std::string(key), Value()));
    return members.back()->second;
}

Value& Value::push_back(Value value) {
    if (kind != Kind::array)
        *this = Value(Kind::array);
    items.push_back(std::move(value));
    return items.back();
}

void Value::erase(std::string_view key) {
    if (kind != Kind::object)
        return;
    for (auto it = members.begin(); it != members.end(); ++it) {
        if ((*it)->first == key) {
            members.erase(it);
            return;
        }
    }
}

bool Value::operator==(const Value& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::null:
        return true;
    case Kind::boolean:
        return as_bool(false) == other.as_bool(false);
    case Kind::number:
        return as_double(0) == other.as_double(0) && as_int(0) == other.as_int(0);
    case Kind::string:
        return text == other.text;
    case Kind::array:
        if (items.size() != other.items.size())
            return false;
        for (size_t i = 0; i < items.size(); ++i)
            if (!(items[i] == other.items[i]))
                return false;
        return true;
    case Kind::object:
        if (members.size() != other.members.size())
            return false;
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i]->first != other.members[i]->first ||
                !(members[i]->second == other.members[i]->second))
                return false;
        return true;
    }
    return false;
}

} // namespace eng::json
