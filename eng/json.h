// The one in-memory form of JSON: a plain value that owns its whole tree,
// with a strict reader and a compact writer.
//
// Object members keep their order of insertion and are found by linear
// search, first match wins; the writer emits them in that order, so the text
// of a value is fixed to the byte (it is hashed and signed). Accessors never
// fail: a value of another kind yields the caller's fallback, and lookups
// that find nothing end on `null_value`.
//
// A value is not synchronised; one thread uses it at a time. `null_value` is
// immutable and may be read from any thread. Nothing here logs or allocates
// shared state; the reader keeps all its state in the call.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng::json {

enum class Kind : uint8_t { null, boolean, number, string, array, object };

// Every caller reads with this nesting limit.
constexpr int default_max_depth = 64;
// And with this bound on the values of one document (every element and
// member counts one), which bounds what a hostile text of any length may
// cost: a value takes about 112 bytes, twice that while its array grows. The
// largest real document, the service's list of 1,000 servers, has about
// 25,000.
constexpr size_t default_max_values = size_t(1) << 18;

struct Value;
using Member = std::pair<std::string, Value>;

// How a member is freed. One made on its own (std::make_unique converts) is
// deleted. The reader instead places the members of its objects side by side
// in blocks of about 16 KiB, so that an object's members cost no allocation
// of their own; a block goes with the last member in it, so a member kept
// from a read keeps its block. The count is atomic because members of one
// block may end up in values of two threads.
struct MemberDelete {
    struct alignas(16) Block {
        std::atomic<uint32_t> alive;
    };
    Block* block = nullptr;

    MemberDelete() = default;
    explicit MemberDelete(Block* b) : block(b) {}
    MemberDelete(std::default_delete<Member>) {}
    void operator()(Member* m) const;
};
using MemberPtr = std::unique_ptr<Member, MemberDelete>;

struct Value {
    Kind kind = Kind::null;
    bool boolean = false;
    int64_t integer = 0;
    double number = 0.0;
    bool is_integer = false;
    std::string text;
    std::vector<Value> items;
    // Each member lives on its own, so that adding one never moves the
    // others: v["new"] = v["old"] reads "old" after "new" was added.
    std::vector<MemberPtr> members;

    Value() = default;
    explicit Value(Kind k) : kind(k) {}
    Value(bool b) : kind(Kind::boolean), boolean(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T v) : kind(Kind::number) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            // Above the signed range the value would wrap negative; a double
            // keeps it right to 53 bits instead.
            if (v > uint64_t(INT64_MAX)) {
                number = double(v);
                return;
            }
        }
        integer = int64_t(v);
        number = double(integer);
        is_integer = true;
    }
    Value(double d) : kind(Kind::number), number(d) {}
    Value(float f) : Value(double(f)) {}
    Value(const char* s) : kind(Kind::string), text(s ? s : "") {}
    Value(std::string_view s) : kind(Kind::string), text(s) {}
    Value(const std::string& s) : kind(Kind::string), text(s) {}
    Value(std::string&& s) : kind(Kind::string), text(std::move(s)) {}

    Value(const Value& other);
    // Inline, because a growing array moves every element through it. The
    // source is left empty.
    Value(Value&& other) noexcept
        : kind(other.kind),
          boolean(other.boolean),
          integer(other.integer),
          number(other.number),
          is_integer(other.is_integer),
          text(std::move(other.text)),
          items(std::move(other.items)),
          members(std::move(other.members)) {}
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() {
        if (!members.empty())
            drop_members();
    }

    bool as_bool(bool fallback) const;
    int64_t as_int(int64_t fallback) const;
    uint64_t as_uint(uint64_t fallback) const;
    double as_double(double fallback) const;
    std::string as_string(std::string_view fallback = {}) const;

    bool has(std::string_view key) const;
    const Value& find(std::string_view key) const;
    const Value& at(size_t index) const;

    // A null value becomes an empty object (array) first; a value of any
    // other kind is replaced by an empty object (array), so the reference
    // handed back always belongs to this value. A member's reference lasts
    // until it is erased or this value is assigned or replaced; an element's
    // until the next element is added.
    Value& operator[](std::string_view key);
    Value& push_back(Value value);
    void erase(std::string_view key);

    bool operator==(const Value& other) const;

    std::string dump() const;

private:
    void drop_members() noexcept;
};

extern const Value null_value;

inline void MemberDelete::operator()(Member* m) const {
    if (!block) {
        delete m;
        return;
    }
    m->~Member();
    if (block->alive.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ::operator delete(block);
}

// Reads one JSON value from text[0, length). out is reset to null first; on
// failure it holds a partial tree that must not be used, and error (when
// given) receives a short text saying what was expected, or "too many
// values" past max_values. error is left untouched on success.
bool parse(const char* text, size_t length, Value& out, std::string* error = nullptr,
           int max_depth = default_max_depth, size_t max_values = default_max_values);
inline bool parse(std::string_view text, Value& out, std::string* error = nullptr,
                  int max_depth = default_max_depth, size_t max_values = default_max_values) {
    return parse(text.data(), text.size(), out, error, max_depth, max_values);
}

// The text as a JSON string literal, quotes included, escaped as dump does.
std::string quote(const char* text, size_t length);

} // namespace eng::json
