/*
 * Exercises the JSON value type, the parser and the writer, first apart and then in round trips.
 * Two helpers carry the reading tests: one expects success and returns the value, the other
 * returns the error text. Expected results are mostly compared as compact dumps, so a change in
 * the writer shows up in tests of values and of reading too. The rest covers what a dump cannot
 * show: addresses and lifetimes of members, exact bits of doubles, limits on depth and value
 * count, and peak memory measured in a child process.
 */
#include "eng/json.h"
#include "eng/platform.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using eng::json::Kind;
using eng::json::Value;

// Records a failure without stopping the test, and returns whatever the parser left in the value.
Value read_ok(std::string_view text) {
    Value v;
    std::string error;
    EXPECT_TRUE(eng::json::parse(text, v, &error)) << "text: " << text << " error: " << error;
    return v;
}

// Folds every outcome into one string: "(read)" when the text was accepted, and "untouched" when
// parsing failed without setting an error. Either one then shows up as a mismatch against the
// expected message.
std::string read_error(std::string_view text, int max_depth = eng::json::default_max_depth) {
    Value v;
    std::string error = "untouched";
    if (eng::json::parse(text, v, &error, max_depth))
        return "(read)";
    return error;
}

// Wraps the inner text in that many arrays: nested(2, "1") is "[[1]]".
std::string nested(int arrays, std::string_view inner) {
    return std::string(size_t(arrays), '[') + std::string(inner) + std::string(size_t(arrays), ']');
}

// [SECTION] The value model

TEST(JsonValue, LookupsThatFindNothingEndOnTheNullValue) {
    Value obj(Kind::object);
    obj["a"] = 1;
    Value arr(Kind::array);
    arr.push_back(1);
    Value str("text");
    // Addresses are compared, not contents: a miss has to return the one shared null value. That
    // lets lookups be chained without checks, as in find("a").find("b"), and lets the accessor at
    // the end supply its fallback.
    EXPECT_EQ(&obj.find("missing"), &eng::json::null_value);
    EXPECT_EQ(&arr.find("a"), &eng::json::null_value);
    EXPECT_EQ(&str.find("a"), &eng::json::null_value);
    EXPECT_EQ(obj.find("missing").as_int(7), 7);
    EXPECT_EQ(&Value(Kind::object).find("a").find("b"), &eng::json::null_value);
    EXPECT_EQ(&arr.at(1), &eng::json::null_value);
    // Members are not reachable by index. The object has one member and at(0) still finds nothing.
    EXPECT_EQ(&obj.at(0), &eng::json::null_value);
    EXPECT_EQ(arr.at(0).as_int(0), 1);
    EXPECT_TRUE(obj.has("a"));
    EXPECT_FALSE(obj.has("b"));
    EXPECT_FALSE(arr.has("a"));
}

TEST(JsonValue, AccessorsConvertOrFallBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions are cut toward zero. A double outside the 64-bit range, such as 1e19 against a
    // maximum of about 9.22e18, gives the fallback, and so does NaN.
    EXPECT_EQ(Value(3.99).as_int(-1), 3);
    EXPECT_EQ(Value(-3.99).as_int(-1), -3);
    EXPECT_EQ(Value(1e19).as_int(-1), -1);
    EXPECT_EQ(Value(nan).as_int(-1), -1);
    EXPECT_EQ(Value(int64_t(-5)).as_int(0), -5);
    EXPECT_EQ(Value("5").as_int(9), 9);

    EXPECT_EQ(Value(-1).as_uint(42), 42u);
    // The sign is judged after the fraction is cut: -0.5 becomes 0 and is accepted, while -1.5
    // becomes -1 and gives the fallback.
    EXPECT_EQ(Value(-0.5).as_uint(42), 0u);
    EXPECT_EQ(Value(-1.5).as_uint(42), 42u);
    EXPECT_EQ(Value(7.9).as_uint(42), 7u);
    EXPECT_EQ(Value(INT64_MAX).as_uint(0), uint64_t(INT64_MAX));

    EXPECT_FALSE(Value(0).as_bool(true));
    EXPECT_FALSE(Value(0.0).as_bool(true));
    EXPECT_TRUE(Value(2.5).as_bool(false));
    // NaN is not equal to zero and so counts as true. Text is never converted, so the string
    // "true" gives whichever fallback was passed.
    EXPECT_TRUE(Value(nan).as_bool(false));
    EXPECT_TRUE(Value("true").as_bool(true));
    EXPECT_FALSE(Value("true").as_bool(false));
    EXPECT_TRUE(Value(true).as_bool(false));

    EXPECT_EQ(Value(5).as_double(0), 5.0);
    EXPECT_EQ(Value(Kind::array).as_double(1.5), 1.5);
    EXPECT_EQ(Value(5).as_string("x"), "x");
    EXPECT_EQ(Value("abc").as_string("x"), "abc");
}

TEST(JsonValue, ConstructionSetsKindAndIntegerFlag) {
    Value i(3);
    EXPECT_EQ(i.kind, Kind::number);
    EXPECT_TRUE(i.is_integer);
    // An integer is also kept as a double, so code that reads number works for both sorts.
    EXPECT_EQ(i.number, 3.0);
    Value u(uint32_t(4000000000u));
    EXPECT_TRUE(u.is_integer);
    EXPECT_EQ(u.integer, 4000000000);
    // The flag follows the type given, not the value: 3.0 is whole but is not marked as an
    // integer.
    Value d(3.0);
    EXPECT_FALSE(d.is_integer);
    EXPECT_EQ(Value(Kind::array).kind, Kind::array);
    EXPECT_TRUE(Value(Kind::array).items.empty());
    EXPECT_EQ(Value(std::string("s")).kind, Kind::string);
    EXPECT_EQ(Value(false).kind, Kind::boolean);
}

TEST(JsonValue, UnsignedAboveTheSignedRangeKeepsItsMagnitude) {
    // The value does not fit the signed integer field, so it is held as a double, where 2^64 - 1
    // rounds up to 2^64. An integer accessor can no longer return it and gives the fallback.
    Value big(UINT64_MAX);
    EXPECT_EQ(big.kind, Kind::number);
    EXPECT_FALSE(big.is_integer);
    EXPECT_EQ(big.as_double(0), 18446744073709551616.0);
    EXPECT_EQ(big.as_uint(1), 1u); // beyond what an integer accessor can give
}

TEST(JsonValue, IndexOperatorAddsAMemberOnce) {
    Value v;
    // Indexing a null value turns it into an object and adds a null member under the key. Indexing
    // again finds that same member, at the same address.
    Value& k = v["k"];
    EXPECT_EQ(v.kind, Kind::object);
    ASSERT_EQ(v.members.size(), 1u);
    EXPECT_EQ(k.kind, Kind::null);
    EXPECT_EQ(&v["k"], &k);
    EXPECT_EQ(v.members.size(), 1u);
    v["k"] = 2;
    EXPECT_EQ(v.find("k").as_int(0), 2);
}

TEST(JsonValue, PushBackMakesAnArray) {
    Value v;
    v.push_back(Value("x"));
    EXPECT_EQ(v.kind, Kind::array);
    ASSERT_EQ(v.items.size(), 1u);
    EXPECT_EQ(v.at(0).as_string(), "x");
    EXPECT_EQ(&v.at(1), &eng::json::null_value);
}

TEST(JsonValue, WrongKindBecomesTheContainerAsked) {
    Value s("text");
    // A value of another kind gives up its old content when used as a container. Indexing clears
    // the text, and push_back below drops the number.
    s["a"] = 1;
    EXPECT_EQ(s.kind, Kind::object);
    EXPECT_TRUE(s.text.empty());
    EXPECT_EQ(s.dump(), "{\"a\":1}");
    Value n(5);
    n.push_back(true);
    EXPECT_EQ(n.dump(), "[true]");
}

TEST(JsonValue, EraseRemovesTheFirstMatchAndKeepsOrder) {
    Value v = read_ok(R"({"a":1,"b":2,"a":3})");
    // Only the first member with the key goes. The later duplicate stays, the order is kept, and a
    // missing key changes nothing.
    v.erase("a");
    EXPECT_EQ(v.dump(), R"({"b":2,"a":3})");
    v.erase("zz");
    EXPECT_EQ(v.dump(), R"({"b":2,"a":3})");
}

TEST(JsonValue, EqualityIsDeepAndOrdered) {
    // Member order is part of equality, so the same pairs in another order are different.
    EXPECT_FALSE(read_ok(R"({"a":1,"b":2})") == read_ok(R"({"b":2,"a":1})"));
    EXPECT_TRUE(read_ok(R"({"a":[1,{"c":null}],"b":"x"})") == read_ok(R"({"a":[1,{"c":null}],"b":"x"})"));
    // An integer and a double of the same value are equal, whatever the flag says.
    EXPECT_TRUE(read_ok("[1]") == read_ok("[1.0]"));
    EXPECT_FALSE(read_ok("[1]") == read_ok("[1,2]"));
    EXPECT_FALSE(read_ok("1") == read_ok("\"1\""));
    EXPECT_FALSE(read_ok(R"({"a":1})") == read_ok(R"({"a":2})"));
    Value nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);
    // Two integers whose doubles coincide are still different numbers.
    EXPECT_FALSE(Value(int64_t(1) << 53) == Value((int64_t(1) << 53) + 1));
    // Beyond the integer range doubles compare alone.
    EXPECT_TRUE(Value(1e19) == Value(1e19));
    EXPECT_FALSE(Value(1e19) == Value(2e19));
}

TEST(JsonValue, CopyIsDeepAndMoveEmptiesTheSource) {
    Value a = read_ok(R"({"list":[1,2,{"s":"t"}]})");
    Value b = a;
    b["list"].push_back(4);
    EXPECT_EQ(a.dump(), R"({"list":[1,2,{"s":"t"}]})");
    EXPECT_EQ(b.dump(), R"({"list":[1,2,{"s":"t"},4]})");

    Value src("moved text");
    Value dst;
    dst = std::move(src);
    EXPECT_EQ(dst.text, "moved text");
    // A moved-from value keeps its kind and loses only its content.
    EXPECT_EQ(src.kind, Kind::string);
    EXPECT_TRUE(src.text.empty());
}

TEST(JsonValue, MoveAssignFromOwnChild) {
    Value v = read_ok(R"([{"a":[1,2]}])");
    // The source lies inside the value being overwritten. Its content must be taken out before the
    // old items are destroyed, or the assignment would read freed memory.
    v = std::move(v.items[0]);
    EXPECT_EQ(v.dump(), R"({"a":[1,2]})");
    v = std::move(v["a"]);
    EXPECT_EQ(v.dump(), "[1,2]");
}

TEST(JsonValue, CopyAssignFromOwnDescendant) {
    Value v = read_ok(R"({"data":{"list":[1,{"s":"a text long enough to live on the heap"}]},"z":1})");
    // The same danger with a copy: the descendant has to be copied in full before the tree that
    // owns it is released. Each step picks something deeper, ending with a bare string.
    v = v.find("data");
    EXPECT_EQ(v.dump(), R"({"list":[1,{"s":"a text long enough to live on the heap"}]})");
    v = v.find("list").at(1);
    EXPECT_EQ(v.dump(), R"({"s":"a text long enough to live on the heap"})");
    v = v.find("s");
    EXPECT_EQ(v.kind, Kind::string);
    EXPECT_EQ(v.text, "a text long enough to live on the heap");
    const Value& self = v;
    // Assigning a value to itself must not clear the text before it is copied.
    v = self;
    EXPECT_EQ(v.text, "a text long enough to live on the heap");
}

// Adding the new member may move the others; the value assigned must be
// read from where it lives, not from where it was.
TEST(JsonValue, MemberAssignedToANewMemberOfTheSameObject) {
    // Trying 0 to 11 earlier members makes the insertion fall both where the member list has room
    // and where it has to grow.
    for (int before = 0; before < 12; ++before) {
        Value v(Kind::object);
        for (int i = 0; i < before; ++i)
            v[std::to_string(i) + "m"] = i;
        v["old"] = "a text long enough to live on the heap, not in the string";
        // The right side is evaluated first and gives a reference to the old member; the left side
        // then adds a member. The reference has to survive that growth.
        v["new"] = v["old"];
        EXPECT_EQ(v.find("new").as_string(), v.find("old").as_string()) << before;
        v["tree"] = read_ok(R"({"a":[1,2,{"b":"c"}]})");
        v["copy"] = v["tree"]["a"];
        EXPECT_EQ(v.find("copy").dump(), R"([1,2,{"b":"c"}])") << before;
        // A reference to a member stays good while the object grows, because the list holds
        // pointers to members and not the members themselves.
        Value& kept = v["old"];
        for (int i = 0; i < 20; ++i)
            v[std::to_string(i) + "more"] = i;
        EXPECT_EQ(&kept, &v["old"]) << before;
    }
}

TEST(JsonValue, ElementPushedFromTheSameArray) {
    // The argument is a reference into the array that is growing. Different starting sizes make
    // some pushes move the storage, and the element must be read before its old place is freed.
    for (int before = 1; before < 12; ++before) {
        Value v(Kind::array);
        for (int i = 0; i < before; ++i)
            v.push_back("element " + std::to_string(i) + " with a text that lives on the heap");
        v.push_back(v.at(0));
        EXPECT_EQ(v.at(size_t(before)).as_string(), v.at(0).as_string());
        Value o;
        o["list"] = v;
        o["list"].push_back(o["list"].at(1));
        // v already holds before + 1 elements, so the element pushed here has index before + 1.
        EXPECT_EQ(o.find("list").at(size_t(before) + 1).as_string(), v.at(1).as_string());
    }
}

// [SECTION] Reading

struct Bad {
    const char* text;
    const char* error;
};

TEST(JsonRead, RefusesWithTheExpectedText) {
    const Bad cases[] = {
        {"", "unexpected end"},
        {"   ", "unexpected end"},
        {"[", "unexpected end"},
        {"1 2", "text after the value"},
        {"{} x", "text after the value"},
        {"[1,]", "bad number"},
        {"[1 2]", "expected ',' or ']'"},
        {"[1", "expected ',' or ']'"},
        {"{\"a\" 1}", "expected ':'"},
        {"{\"a\"", "expected ':'"},
        {"{1:2}", "expected a key"},
        {"{\"a\":1,}", "expected a key"},
        {"{", "expected a key"},
        {"{\"a\":1 \"b\":2}", "expected ',' or '}'"},
        {"{\"a\":1", "expected ',' or '}'"},
        {"{\"a\":}", "bad number"},
        {"nul", "bad literal"},
        {"nulL", "bad literal"},
        {"tru", "bad literal"},
        {"fals", "bad literal"},
        {"falsy", "bad literal"},
        {"[nullx]", "expected ',' or ']'"},
        {"truex", "text after the value"},
        {"1e400", "bad number"},
        {"-1e400", "bad number"},
        {"1e-400", "bad number"},
        {"+1", "bad number"},
        {"1e", "bad number"},
        {"1e+", "bad number"},
        {"--1", "bad number"},
        {"1-2", "bad number"},
        {"-", "bad number"},
        {"-x", "bad number"},
        {".", "bad number"},
        {"1.2.3", "bad number"},
        {"1e5e5", "bad number"},
        {"0x10", "text after the value"},
        {"Infinity", "bad number"},
        {"NaN", "bad number"},
        {"]", "bad number"},
        {",", "bad number"},
        {"\"abc", "unterminated string"},
        {"\"abc\\", "unterminated string"},
        {"\"a\tb\"", "control character in a string"},
        {"\"a\nb\"", "control character in a string"},
        {"[\"\\q\"]", "bad escape"},
        {"\"\\x41\"", "bad escape"},
        {"\"\\u12\"", "short \\u escape"},
        {"\"\\u12\" ", "bad \\u escape"},
        {"\"\\u12", "short \\u escape"},
        {"\"\\u12G4\"", "bad \\u escape"},
        {"\"\\ud83d\\u12x4\"", "bad \\u escape"},
        {"\"\\ud83d\\u1", "short \\u escape"},
        {"\xEF\xBB\xBF{}", "bad number"},
        {"\f1", "bad number"},
    };
    for (const Bad& c : cases)
        EXPECT_EQ(read_error(c.text), c.error) << "text: " << c.text;
}

TEST(JsonRead, ErrorTextIsUntouchedOnSuccessAndTheOutIsReset) {
    Value v("old");
    std::string error = "before";
    // A success must leave the caller's error string alone, so its content alone does not tell
    // whether parsing failed. The target is cleared first and keeps nothing of the old text.
    ASSERT_TRUE(eng::json::parse("[]", v, &error));
    EXPECT_EQ(error, "before");
    EXPECT_EQ(v.kind, Kind::array);
    EXPECT_TRUE(v.text.empty());
    EXPECT_FALSE(eng::json::parse("[1,", v, nullptr)); // no error text asked for
}

TEST(JsonRead, LengthBoundsTheTextAndZeroBytesAreOrdinary) {
    const char text[] = "[1,2]trailing";
    Value v;
    // Only five bytes are handed over, so the rest of the array is never seen.
    ASSERT_TRUE(eng::json::parse(text, 5, v));
    EXPECT_EQ(v.dump(), "[1,2]");
    // A zero byte does not end the text: inside a string it is a control
    // character like any other byte below 0x20.
    EXPECT_EQ(read_error(std::string("\"a\0b\"", 5)), "control character in a string");
    EXPECT_EQ(read_error(std::string("1\0", 2)), "text after the value");
    // A null pointer with length 0 is treated as empty text: refused, not read through.
    EXPECT_FALSE(eng::json::parse(nullptr, 0, v));
}

TEST(JsonRead, WhitespaceIsTheFourBytesOnly) {
    // Space, tab, CR and LF are skipped between any two tokens. A form feed is not, and appears
    // among the refusals above.
    Value v = read_ok(" \t\r\n{ \"a\" \n:\t[ 1 , 2 ] , \"b\" : { } }\r\n ");
    EXPECT_EQ(v.dump(), R"({"a":[1,2],"b":{}})");
    EXPECT_EQ(read_ok("  42  ").as_int(0), 42);
}

TEST(JsonRead, IntegersAndDoubles) {
    struct Num {
        const char* text;
        bool is_integer;
        int64_t integer;
        double number;
    };
    // A number is an integer when it has no point or exponent and fits 64 signed bits. One past
    // either end, 9223372036854775808 or -9223372036854775809, becomes a double, and "1.5e3" stays
    // a double though it equals 1500. Leading zeros are allowed. "0e500" is accepted because zero
    // digits cannot overflow.
    const Num cases[] = {
        {"0", true, 0, 0},
        {"007", true, 7, 7},
        {"-0", true, 0, 0},
        {"-12", true, -12, -12},
        {"9223372036854775807", true, INT64_MAX, 9223372036854775807.0},
        {"-9223372036854775808", true, INT64_MIN, -9223372036854775808.0},
        {"9223372036854775808", false, 0, 9223372036854775808.0},
        {"-9223372036854775809", false, 0, -9223372036854775808.0},
        {"100000000000000000000000", false, 0, 1e23},
        {"1.5e3", false, 0, 1500},
        {"1.", false, 0, 1},
        {".5", false, 0, 0.5},
        {"-.5", false, 0, -0.5},
        {"1E2", false, 0, 100},
        {"1e-2", false, 0, 0.01},
        {"2.5E+2", false, 0, 250},
        {"0e500", false, 0, 0},
        {"1.7976931348623157e308", false, 0, 1.7976931348623157e308},
        {"4.9e-324", false, 0, 4.9e-324},
    };
    for (const Num& c : cases) {
        Value v = read_ok(c.text);
        EXPECT_EQ(v.kind, Kind::number) << c.text;
        EXPECT_EQ(v.is_integer, c.is_integer) << c.text;
        // The integer field is compared only when the flag says it is in use.
        if (c.is_integer) {
            EXPECT_EQ(v.integer, c.integer) << c.text;
        }
        EXPECT_EQ(v.number, c.number) << c.text;
    }
}

// Decimals read to the bits of the full conversion, on both sides of the
// one-pass reading's limits: 53-bit digits and powers of ten up to 22.
TEST(JsonRead, DecimalsGiveTheBitsOfTheFullConversion) {
    // The reference result, converted by the standard library from the same characters.
    auto full = [](const std::string& text) {
        double d = 0;
        std::from_chars(text.data(), text.data() + text.size(), d, std::chars_format::general);
        return d;
    };
    // Compares bytes because == would treat -0.0 and 0.0 as equal.
    auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Values sit on both sides of the limits: 9007199254740992 is 2^53 and the next whole number
    // has no exact double; 1e22 is the largest power of ten a double holds exactly, and 1e23 is
    // not exact. The smallest and largest doubles are here too.
    const char* edges[] = {
        "0.1", "-0.0", "-0e0", "0.0e-5", "123456789012345.6", "9007199254740992.0", "9007199254740993.0",
        "90071992547409.93", "1e22", "1e23", "1e-22", "1e-23", "123.456e-5", "0.000001", "12345678901234567890.5",
        "0.0000000000000000000000001", "0.30000000000000004", "1.7976931348623157e308", "4.9e-324",
        "5e-324", "2.2250738585072011e-308", "2.2250738585072014e-308", "1E+22", "8.5e21", "-3.25e-2",
    };
    for (const char* text : edges) {
        Value v = read_ok(text);
        EXPECT_FALSE(v.is_integer) << text;
        EXPECT_TRUE(same_bits(v.number, full(text))) << text << " read " << v.number;
    }
    // Shortest, fixed and scientific texts of many doubles, as writers make them.
    unsigned seed = 99;
    // A fixed seed and wrapping unsigned arithmetic give repeatable numbers without a random
    // device.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    char buf[64];
    for (int i = 0; i < 20000; ++i) {
        // The power of ten runs from -20 to 19. The largest result is near 2e28, or 29 digits when
        // written in fixed form, which fits the 64-byte buffer.
        const double d = double(int32_t(next())) / double(1 + next() % 100000) * std::pow(10.0, int(next() % 40) - 20);
        const std::chars_format formats[] = {std::chars_format::general, std::chars_format::fixed,
                                             std::chars_format::scientific};
        for (std::chars_format f : formats) {
            char* end = std::to_chars(buf, buf + sizeof buf, d, f).ptr;
            std::string text(buf, end);
            // Text with no point and no exponent would be read as an integer, so ".0" is added to
            // keep it on the path for decimals.
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            Value v = read_ok(text);
            ASSERT_TRUE(same_bits(v.number, full(text))) << text << " read " << v.number;
        }
    }
    // Past the limits, refused as before: overflow to infinity and
    // underflow of non-zero digits to zero.
    EXPECT_EQ(read_error("1.7976931348623159e308"), "bad number");
    EXPECT_EQ(read_error("-1e309"), "bad number");
    EXPECT_EQ(read_error("1e-400"), "bad number");
    EXPECT_EQ(read_error("1.5e"), "bad number");
    EXPECT_EQ(read_error("1.5.2"), "bad number");
    EXPECT_EQ(read_error("1.5e3e1"), "bad number");
    // Numbers inside an array must stop exactly at the comma, space or bracket, and the plain 7
    // must still become an integer.
    Value list = read_ok("[1.5,-2e3, 0.25 ,7]");
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.items[1].number, -2000.0);
    EXPECT_EQ(list.items[2].number, 0.25);
    EXPECT_EQ(list.items[3].integer, 7);
}

TEST(JsonRead, EscapesAndSurrogates) {
    struct Esc {
        const char* text;
        // A std::string and not a pointer, because one expected result is a single zero byte.
        std::string bytes;
    };
    const Esc cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
        {R"("\u0000")", std::string("\0", 1)},
        {R"("\u07FF\u0800")", "\xDF\xBF\xE0\xA0\x80"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
        {R"("\ud83d")", "\xEF\xBF\xBD"},
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},
        {R"("\ud83d\u0041")", "\xEF\xBF\xBD"},
        {R"("\ude00")", "\xEF\xBF\xBD"},
        {R"("\ud83d\n")", "\xEF\xBF\xBD\n"},
        {"\"\xFF\x7F\xC3\x28\"", "\xFF\x7F\xC3\x28"},
    };
    for (const Esc& c : cases) {
        Value v = read_ok(c.text);
        EXPECT_EQ(v.kind, Kind::string) << c.text;
        EXPECT_EQ(v.text, c.bytes) << c.text;
    }
}

TEST(JsonRead, NestingLimit) {
    // Depth counts the containers around a value. The 1 inside 64 arrays is at depth 64 and is
    // allowed. Of 65 empty arrays the innermost is also at depth 64, so one more array passes when
    // nothing is inside it.
    EXPECT_EQ(read_ok(nested(64, "1")).kind, Kind::array);
    EXPECT_EQ(read_error(nested(65, "1")), "nested too deeply");
    EXPECT_EQ(read_ok(nested(65, "")).kind, Kind::array);
    EXPECT_EQ(read_error(nested(66, "")), "nested too deeply");
    std::string objects;
    for (int i = 0; i < 64; ++i)
        objects += "{\"k\":";
    // Objects count like arrays: 64 of them around a value fail with a limit of 63 and pass below
    // with the default.
    EXPECT_EQ(read_error(objects + "1" + std::string(64, '}'), 63), "nested too deeply");
    Value v;
    EXPECT_TRUE(eng::json::parse(objects + "1" + std::string(64, '}'), v));
    // The outermost value is at depth 0, so a negative limit refuses even that.
    EXPECT_EQ(read_error("1", -1), "nested too deeply");
    // A hostile depth far past the limit fails without exhausting the stack.
    EXPECT_EQ(read_error(std::string(1 << 20, '[')), "nested too deeply");
}

// The list of servers the service hands out, at its largest, with every
// field of a server row.
std::string server_list(int servers) {
    Value root;
    Value& list = root["servers"];
    for (int i = 0; i < servers; ++i) {
        // push_back returns the element it added. The reference is used only within this round,
        // before the next push can move the items.
        Value& s = list.push_back(Value(Kind::object));
        s["id"] = uint64_t(1000000 + i);
        s["name"] = "Server " + std::to_string(i) + " of the long weekend league";
        s["region"] = "eu-west";
        s["description"] = std::string(120, 'd');
        s["owner"] = "owner" + std::to_string(i);
        s["motd"] = std::string(200, 'm');
        s["address"] = "203.0.113." + std::to_string(i % 250);
        s["port"] = 27240;
        s["tier"] = i % 4;
        s["official"] = i % 7 == 0;
        s["locked"] = i % 5 == 0;
        s["players"] = i % 33;
        s["slots"] = 32;
        s["min_rank"] = i % 20;
        s["manifest"] = std::string(64, 'a');
        s["pack_bytes"] = 50 << 20;
        s["build"] = 20260101;
        Value& modes = s["modes"];
        for (int m = 0; m < 6; ++m)
            modes.push_back(m);
    }
    return root.dump();
}

TEST(JsonRead, ValueLimitRefusesAHostileBodyAndKeepsTheLargestRealDocument) {
    std::string list = server_list(1000);
    Value v;
    std::string error;
    ASSERT_TRUE(eng::json::parse(list, v, &error)) << error;
    EXPECT_EQ(v.find("servers").items.size(), 1000u);
    EXPECT_EQ(v.find("servers").at(999).find("build").as_int(0), 20260101);

    // The HTTP body cap, as the smallest values there are.
    std::string hostile = "[0";
    // Two bytes per element give over eight million values in 16 MiB, far more than the default
    // limit allows.
    while (hostile.size() < (16u << 20) - 2)
        hostile += ",0";
    hostile += "]";
    EXPECT_EQ(read_error(hostile), "too many values");
    // The depth limit is reached long before the count of values, so that is the error reported.
    EXPECT_EQ(read_error(std::string((size_t(1) << 20) + 1, '[')), "nested too deeply");

    const size_t limit = 100;
    std::string at_limit = "[0", past_limit;
    // "[0" is already two values, the array and its first element, so starting at 2 brings the
    // total to exactly the limit.
    for (size_t i = 2; i < limit; ++i)
        at_limit += ",0";
    at_limit += "]";  // the array and its 99 elements
    EXPECT_TRUE(eng::json::parse(at_limit, v, nullptr, eng::json::default_max_depth, limit));
    // Takes off the closing bracket and adds one empty object, value number 101.
    past_limit = at_limit.substr(0, at_limit.size() - 1) + ",{}]";
    EXPECT_FALSE(eng::json::parse(past_limit, v, &error, eng::json::default_max_depth, limit));
    EXPECT_EQ(error, "too many values");
    // The outer object and the {} are two values, and the loop adds 98 more. Keys are not counted,
    // nor are repeated keys merged, so 100 values pass and one more member fails.
    std::string members = "{\"a\":{}";
    for (size_t i = 2; i < limit; ++i)
        members += ",\"k\":1";
    EXPECT_TRUE(eng::json::parse(members + "}", v, nullptr, eng::json::default_max_depth, limit));
    EXPECT_FALSE(eng::json::parse(members + ",\"x\":1}", v, &error, eng::json::default_max_depth, limit));
}

// What the refused body cost at its peak, measured in a child so that the
// figure is this parse's alone.
TEST(JsonRead, HostileBodyCostsBoundedMemory) {
    // Each unit fills the body with a different kind of small element, so none of them can cost
    // far more than the others unnoticed.
    for (const char* unit : {",0", ",[]", ",{}", ",\"\""}) {
        std::string hostile = "[0";
        while (hostile.size() < (16u << 20) - 8)
            hostile += unit;
        hostile += "]";
        pid_t pid = fork();
        if (pid == 0) {
            // Taken after the text is built and the process forked, so the body itself is not
            // counted as growth.
            int64_t before = eng::resident_memory_bytes();
            Value v;
            bool ok = eng::json::parse(hostile, v);
            struct rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            // On Linux ru_maxrss is the peak in KiB, hence the 1024; the shift by 20 turns bytes
            // into MiB.
            int64_t grown_mib = (int64_t(usage.ru_maxrss) * 1024 - before) >> 20;
            // An exit status carries only 8 bits, so the growth is clamped to 254 and 255 is kept
            // for a parse that wrongly succeeded. Both exceed the bound of 160 in the parent.
            // _exit leaves at once, without running the exit handlers inherited from the test
            // program.
            _exit(ok ? 255 : int(std::clamp<int64_t>(grown_mib, 0, 254)));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child ended by a signal, for example when memory runs out, fails here and its status
        // is not taken for a size.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_LT(WEXITSTATUS(status), 160) << "MiB grown for" << unit;
    }
}

TEST(JsonRead, TheFirstFaultIsReported) {
    EXPECT_EQ(read_error("[\"\\q\"]"), "bad escape");
    // The fault lies three containers deep. The outer levels must pass "bad literal" up and not
    // replace it with their own complaint about a missing comma or bracket.
    EXPECT_EQ(read_error("{\"a\":[1,{\"b\":tru}]}"), "bad literal");
    EXPECT_EQ(read_error("[[[\"\\u00G0\"]]]"), "bad \\u escape");
}

TEST(JsonRead, DuplicateKeysAreAllKept) {
    Value v = read_ok(R"({"a":1,"a":2})");
    ASSERT_EQ(v.members.size(), 2u);
    // Lookup takes the first of the duplicates, while the writer puts out both.
    EXPECT_EQ(v.find("a").as_int(0), 1);
    EXPECT_EQ(v.dump(), R"({"a":1,"a":2})");
}

// Long enough not to fit a string's internal buffer, so a member freed too early leaves a dangling
// pointer and not a harmless copy.
std::string heap_text(int i) { return "text " + std::to_string(i) + " of a length that lives on the heap"; }
std::string key(int m) { return std::string("k").append(std::to_string(m)); }

// The members a read makes share allocations; each must still live exactly
// as long as the value that holds it, wherever it was moved or copied.
TEST(JsonRead, ReadMembersLiveAsLongAsWhatHoldsThem) {
    // Small objects and a few of 40 members, enough to fill several shared
    // allocations.
    auto members_of = [](int i) { return i % 50 == 7 ? 40 : 1 + i % 5; };
    std::string text = "[";
    // Objects 7, 57, 107, 157, 207 and 257 get 40 members and the others get 1 to 5.
    for (int i = 0; i < 300; ++i) {
        text += i ? ",{" : "{";
        for (int m = 0; m < members_of(i); ++m)
            text += (m ? ",\"" : "\"") + key(m) + "\":\"" + heap_text(i) + "\"";
        text += "}";
    }
    text += "]";

    Value kept(Kind::array), built(Kind::object);
    {
        // The document ends with this block, while kept and built live on. From then on they alone
        // hold the members they took.
        Value doc = read_ok(text);
        ASSERT_EQ(doc.items.size(), 300u);
        // Covers both ways out: objects 7 and 299 are moved, with 40 and 5 members, and object 150
        // is copied, with one.
        kept.push_back(std::move(doc.items[7]));
        kept.push_back(doc.items[150]);
        kept.push_back(std::move(doc.items[299]));
        // Member pointers taken out of read objects: one where the hole is
        // then closed and the object grows, one whose hole stays to the end.
        std::vector<eng::json::MemberPtr>& given = doc.items[44].members;
        built.members.push_back(std::move(given[1]));
        // Moving the pointer out left an empty slot. It is removed before the object is indexed
        // and searched again.
        given.erase(given.begin() + 1);
        doc.items[44]["added"] = 1;
        EXPECT_EQ(doc.items[44].find("k2").as_string(), heap_text(44));
        // Here the emptied slot stays, so destroying the document has to cope with a member
        // pointer that holds nothing.
        built.members.push_back(std::move(doc.items[48].members[0]));
        // Erases one member of a read object and then copies its neighbour, which must not have
        // been freed along with it.
        doc.items[43].erase("k0");
        built["copied"] = doc.items[43].find("k1");
    }
    ASSERT_EQ(kept.items.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const int i = k == 0 ? 7 : k == 1 ? 150 : 299;
        const Value& v = kept.at(k);
        ASSERT_EQ(v.members.size(), size_t(members_of(i))) << i;
        for (int m = 0; m < members_of(i); ++m)
            EXPECT_EQ(v.find(key(m)).as_string(), heap_text(i)) << i << " " << m;
    }
    EXPECT_EQ(built.dump(), "{\"k1\":\"" + heap_text(44) + "\",\"k0\":\"" + heap_text(48) + "\",\"copied\":\"" +
                                heap_text(43) + "\"}");
    // Frees a member whose document is long gone; the other two must remain readable.
    built.erase("k1");
    EXPECT_EQ(built.dump(), "{\"k0\":\"" + heap_text(48) + "\",\"copied\":\"" + heap_text(43) + "\"}");
}

// Two values holding members of one read go to two threads and end there at
// the same time.
TEST(JsonRead, MembersOfOneReadEndOnTwoThreadsAtOnce) {
    const std::string text = "[{\"a\":\"" + heap_text(1) + "\",\"b\":1},{\"a\":\"" + heap_text(2) + "\",\"b\":2}]";
    for (int round = 0; round < 50; ++round) {
        Value doc = read_ok(text);
        ASSERT_EQ(doc.items.size(), 2u);
        Value one = std::move(doc.items[0]), two = std::move(doc.items[1]);
        // Lets go of the document first, so the two values are the last holders and the final
        // release happens in the threads.
        doc = Value();
        std::string seen_one, seen_two;
        std::thread a([&] {
            seen_one = one.dump();
            // Clearing the value here makes the release run beside the one in the other thread.
            // Whatever the two share must bear that, and repeated rounds vary the timing.
            one = Value();
        });
        std::thread b([&] {
            seen_two = two.dump();
            two = Value();
        });
        a.join();
        b.join();
        // The results are compared only after both joins, when neither thread can still be writing
        // its string.
        EXPECT_EQ(seen_one, "{\"a\":\"" + heap_text(1) + "\",\"b\":1}");
        EXPECT_EQ(seen_two, "{\"a\":\"" + heap_text(2) + "\",\"b\":2}");
    }
}

// [SECTION] Writing

TEST(JsonWrite, Numbers) {
    struct Out {
        Value value;
        const char* text;
    };
    // The writer picks the shortest text that reads back to the same double: 100000.0 becomes
    // "1e+05", five characters against six, while 100.0 stays "100". A whole double loses its
    // point, so 3.0 writes "3" and would be read back as an integer. NaN and the infinities have
    // no JSON form and become null.
    const Out cases[] = {
        {Value(3.0), "3"},
        {Value(3), "3"},
        {Value(-42), "-42"},
        {Value(INT64_MIN), "-9223372036854775808"},
        {Value(0.5), "0.5"},
        {Value(100.0), "100"},
        {Value(1e21), "1e+21"},
        {Value(100000.0), "1e+05"},
        {Value(12345678.0), "12345678"},
        {Value(0.0000001), "1e-07"},
        {Value(0.001), "0.001"},
        {Value(-0.0), "-0"},
        {Value(0.1), "0.1"},
        {Value(1.0 / 3.0), "0.3333333333333333"},
        {Value(5e-324), "5e-324"},
        {Value(1.7976931348623157e308), "1.7976931348623157e+308"},
        {Value(123456.789), "123456.789"},
        {Value(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value(-std::numeric_limits<double>::infinity()), "null"},
    };
    for (const Out& c : cases)
        EXPECT_EQ(c.value.dump(), c.text) << c.text;
}

TEST(JsonWrite, StringEscapes) {
    // The length is passed explicitly so that the zero byte two lines below is kept. Control bytes
    // without a short escape get four lower-case hex digits; '/', 0x7F and bytes from 0x80 up are
    // written as they are.
    EXPECT_EQ(Value(std::string("\x01", 1)).dump(), "\"\\u0001\"");
    EXPECT_EQ(Value(std::string("\x1F", 1)).dump(), "\"\\u001f\"");
    EXPECT_EQ(Value(std::string("\0", 1)).dump(), "\"\\u0000\"");
    EXPECT_EQ(Value("a\"b\\c/d").dump(), R"("a\"b\\c/d")");
    EXPECT_EQ(Value("\b\t\n\f\r").dump(), R"("\b\t\n\f\r")");
    EXPECT_EQ(Value("\x7F\xC3\xA9\xFF").dump(), "\"\x7F\xC3\xA9\xFF\"");
    EXPECT_EQ(eng::json::quote("k\"ey", 4), R"("k\"ey")");
}

// The escaping rules byte by byte, the plainest way, to hold the writer's
// wide scans to: every byte value at every place of texts around the width
// of a scan and around the size of the pieces long texts are written in.
std::string quoted_plainly(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative, pass the
    // test for being below 0x20 and be escaped.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char u[8];
                std::snprintf(u, sizeof u, "\\u%04x", c);
                out += u;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

TEST(JsonWrite, EveryByteAtEveryPlaceIsEscapedByTheRules) {
    // Lengths lie just below, at and above 16, 32 and 4096, where a wide scan or a piece of output
    // would end.
    const size_t lengths[] = {1, 2, 15, 16, 17, 31, 32, 33, 47, 4095, 4096, 4097, 8193};
    for (size_t len : lengths) {
        std::vector<size_t> places;
        for (size_t i = 0; i < len; ++i)
            if (len < 64 || i < 40 || i % 4096 < 20 || i % 4096 > 4076 || len - i < 20)
                places.push_back(i);
        for (size_t at : places) {
            // Every byte value in short texts; in long ones, the bytes at the
            // edges of the rules.
            std::vector<int> bytes = {0, '\b', '\n', 0x1F, ' ', '"', '/', '\\', 0x7F, 0x80, 0xFF};
            // The full 256 values are tried only in short texts, to keep the number of
            // combinations down.
            if (len < 64) {
                bytes.resize(256);
                for (int b = 0; b < 256; ++b)
                    bytes[size_t(b)] = b;
            }
            for (int b : bytes) {
                std::string s(len, 'a' + char(at % 26));
                s[at] = char(b);
                // Adds a quote at the last or next-to-last place, so that a second escape near the
                // end is met as well. It may overwrite the byte under test, which does no harm
                // because the expected text is built from the finished string.
                if (len > 2)
                    s[len - 1 - at % 2] = '"';
                const std::string want = quoted_plainly(s);
                ASSERT_EQ(Value(s).dump(), want) << "length " << len << " byte " << b << " at " << at;
                ASSERT_EQ(eng::json::quote(s.data(), s.size()), want);
                Value obj;
                // The empty key goes first, so the tested text is written after other output and
                // as both key and value.
                obj[""] = 1;
                obj[s] = s;
                ASSERT_EQ(obj.dump(), "{\"\":1," + want + ":" + want + "}");
            }
        }
    }
    // A text of escapes only, the longest it can grow.
    std::string controls(5000, '\x1e');
    // Every byte grows to six, so 5000 bytes become 30000 and the two quotes.
    EXPECT_EQ(Value(controls).dump(), quoted_plainly(controls));
    EXPECT_EQ(Value("").dump(), "\"\"");
}

TEST(JsonWrite, ContainersAreCompact) {
    Value v;
    v["name"] = "Bob";
    // The first use of "list" creates a null member, which push_back then turns into an array.
    v["list"].push_back(Value());
    v["list"].push_back(true);
    v["list"].push_back(Value(Kind::object));
    v["empty"] = Value(Kind::array);
    v["k\n"] = false;
    EXPECT_EQ(v.dump(), R"({"name":"Bob","list":[null,true,{}],"empty":[],"k\n":false})");
    EXPECT_EQ(Value().dump(), "null");
}

TEST(JsonRoundTrip, ReadWriteReadKeepsValueAndOrder) {
    // These texts are already in the writer's own form, with no spaces, shortest numbers and a
    // signed exponent, so the dump must match them byte for byte. They also hold duplicate keys
    // and both ends of the integer range.
    const char* texts[] = {
        R"({"b":1,"a":2})",
        R"({"z":[1,-2,3.5,1e+100,"s\u0001\"\\"],"a":{"y":null,"x":true,"w":false}})",
        R"([[],{},"",0,-0.25,9223372036854775807,-9223372036854775808])",
        R"({"dup":1,"dup":"two"})",
        "\"\xF0\x9F\x98\x80 caf\xC3\xA9\"",
        R"([1e-07,123.456,5e-324,1.7976931348623157e+308])",
    };
    for (const char* text : texts) {
        Value first = read_ok(text);
        std::string written = first.dump();
        EXPECT_EQ(written, text);
        Value second = read_ok(written);
        EXPECT_TRUE(first == second) << text;
        EXPECT_EQ(second.dump(), written);
    }
    // Text with whitespace and escapes normalises to the compact form.
    Value v = read_ok(" { \"b\" : [ 1 , \"\\u0041\\/\" ] , \"a\" : 2.50 } ");
    EXPECT_EQ(v.dump(), R"({"b":[1,"A/"],"a":2.5})");
}

TEST(JsonRoundTrip, BuiltValuesReadBackEqual) {
    Value v;
    v["int"] = int64_t(-123456789012345);
    v["u"] = uint64_t(42);
    // The sum is not exactly 0.3, and it takes 17 digits to read back to the same double.
    v["d"] = 0.1 + 0.2;
    v["s"] = std::string("\x01\x02 tab\t quote\" slash\\ \xE2\x82\xAC", 24);
    // push_back returns the new element, so the chain builds downward and arr becomes
    // [[{"deep":1.25}]].
    v["arr"].push_back(Value(Kind::array)).push_back(Value(Kind::object))["deep"] = 1.25;
    Value back;
    ASSERT_TRUE(eng::json::parse(v.dump(), back));
    EXPECT_TRUE(back == v);
    // The flag comes back because 64-bit integers are written in full and the double has a
    // fraction. A whole double would return marked as an integer, yet still compare equal.
    EXPECT_TRUE(back.find("int").is_integer);
    EXPECT_FALSE(back.find("d").is_integer);
    EXPECT_EQ(back.find("d").number, 0.1 + 0.2);
}

} // namespace
