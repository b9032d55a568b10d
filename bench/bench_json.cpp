// Reading and writing 1 MiB JSON documents in three shapes, beside RapidJSON
// and nlohmann-json on the same text in the same process; and refusing a
// hostile body. The shapes: the central service's replies (records with
// names, numbers, flags, short lists and the odd escaped text), a long list
// of numbers, a long list of texts with escapes, and a table of 2,500 rows of
// 40 numbers each. Each peer benchmark first
// checks that the peer reads the same tree and that its written text reads
// back to it; the ratio counter is the engine's rate over the peer's (above
// 1 the engine is faster), from the two timings of that one run.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "eng/json.h"

namespace {

using eng::json::Kind;
using eng::json::Value;

unsigned seed = 12345;
unsigned next() { return seed = seed * 1103515245u + 12345u; }

std::string grow(void (*add)(Value& list)) {
    Value root;
    Value& list = root["list"];
    for (int i = 0; i % 64 != 0 || root.dump().size() < (1u << 20); ++i) add(list);
    return root.dump();
}

void add_server(Value& list) {
    static int i = 0;
    Value& s = list.push_back(Value(Kind::object));
    char name[48];
    std::snprintf(name, sizeof name, "Server %d \"caf\xC3\xA9\"\t#%u", i++, next() % 1000);
    s["id"] = int64_t(next());
    s["name"] = name;
    s["address"] = "203.0.113.7:27240";
    s["players"] = int(next() % 33);
    s["ping"] = double(next() % 100000) / 1000.0;
    s["open"] = (next() & 1) != 0;
    s["owner"] = Value();
    Value& modes = s["modes"];
    for (int m = 0; m < 4; ++m) modes.push_back(int(next() % 12));
    s["key"] = "c2lnbmVkIGJ5IHRoZSBzZXJ2aWNlIGluIGJhc2U2NCBmb3JtIGZvciB0ZXN0aW5n";
}

void add_numbers(Value& list) {
    unsigned r = next();
    if (r % 3 == 0)
        list.push_back(int64_t(next()) * (r & 4 ? -1 : 1));
    else
        list.push_back(double(int32_t(next())) / double(1 + next() % 100000));
}

void add_text(Value& list) {
    std::string t;
    int n = 8 + int(next() % 40);
    for (int i = 0; i < n; ++i) {
        unsigned r = next() % 64;
        t += r == 0 ? '"' : r == 1 ? '\\' : r == 2 ? '\n' : r == 3 ? '\x01' : char('a' + r % 26);
    }
    if (next() % 4 == 0) t += "\xE2\x82\xAC";
    list.push_back(std::move(t));
}

std::string rows() {
    Value root;
    Value& table = root["rows"];
    for (int r = 0; r < 2500; ++r) {
        Value& row = table.push_back(Value(Kind::array));
        for (int c = 0; c < 40; ++c) add_numbers(row);
    }
    return root.dump();
}

const std::string& shape(int which) {
    static const std::string texts[4] = {grow(add_server), grow(add_numbers), grow(add_text), rows()};
    return texts[which];
}
const char* shape_name(int which) {
    return which == 0 ? "service" : which == 1 ? "numbers" : which == 2 ? "texts" : "rows";
}

// The engine's tree and RapidJSON's, compared member by member; doubles by
// their bits.
bool same(const Value& v, const rapidjson::Value& r) {
    switch (v.kind) {
    case Kind::null: return r.IsNull();
    case Kind::boolean: return r.IsBool() && r.GetBool() == v.boolean;
    case Kind::number: {
        if (v.is_integer) return r.IsInt64() && r.GetInt64() == v.integer;
        double d = r.IsDouble() ? r.GetDouble() : 0.0;
        return r.IsDouble() && std::memcmp(&v.number, &d, sizeof(double)) == 0;
    }
    case Kind::string:
        return r.IsString() && std::string_view(r.GetString(), r.GetStringLength()) == v.text;
    case Kind::array:
        if (!r.IsArray() || r.Size() != v.items.size()) return false;
        for (size_t i = 0; i < v.items.size(); ++i)
            if (!same(v.items[i], r[rapidjson::SizeType(i)])) return false;
        return true;
    case Kind::object: {
        if (!r.IsObject() || r.MemberCount() != v.members.size()) return false;
        auto it = r.MemberBegin();
        for (const auto& m : v.members) {
            if (std::string_view(it->name.GetString(), it->name.GetStringLength()) != m->first) return false;
            if (!same(m->second, it->value)) return false;
            ++it;
        }
        return true;
    }
    }
    return false;
}

constexpr unsigned rapid_flags = rapidjson::kParseFullPrecisionFlag;

std::string rapid_write(const rapidjson::Document& d) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    d.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

// Our text read by RapidJSON gives our tree, and RapidJSON's own text of it
// reads back to that tree with our reader: both directions agree.
bool check_against_rapidjson(const std::string& text) {
    Value ours;
    if (!eng::json::parse(text, ours) || ours.dump() != text) return false;
    rapidjson::Document d;
    d.Parse<rapid_flags>(text.data(), text.size());
    if (d.HasParseError() || !same(ours, d)) return false;
    Value back;
    return eng::json::parse(rapid_write(d), back) && same(back, d);
}

bool check_against_nlohmann(const std::string& text) {
    Value ours;
    if (!eng::json::parse(text, ours)) return false;
    nlohmann::ordered_json n = nlohmann::ordered_json::parse(text, nullptr, false);
    if (n.is_discarded()) return false;
    Value back;
    if (!eng::json::parse(n.dump(), back)) return false;
    // nlohmann writes doubles that hold whole numbers with ".0"; compare the
    // trees through RapidJSON, which reads both texts alike.
    rapidjson::Document d;
    d.Parse<rapid_flags>(n.dump().c_str());
    return !d.HasParseError() && same(back, d) && same(ours, d);
}

template <class Ours, class Theirs>
void side_by_side(benchmark::State& state, size_t bytes, Ours ours, Theirs theirs) {
    using clock = std::chrono::steady_clock;
    double t_ours = 0, t_theirs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto a = clock::now();
        ours();
        auto b = clock::now();
        theirs();
        auto c = clock::now();
        t_ours += std::chrono::duration<double>(b - a).count();
        t_theirs += std::chrono::duration<double>(c - b).count();
        ++rounds;
    }
    state.counters["ours_MB_s"] = double(rounds) * double(bytes) / t_ours / 1e6;
    state.counters["peer_MB_s"] = double(rounds) * double(bytes) / t_theirs / 1e6;
    state.counters["ratio"] = t_theirs / t_ours;
}

void BM_JsonReadVsRapidJson(benchmark::State& state) {
    const std::string& text = shape(int(state.range(0)));
    state.SetLabel(shape_name(int(state.range(0))));
    if (!check_against_rapidjson(text)) return state.SkipWithError("RapidJSON reads another tree");
    side_by_side(
        state, text.size(),
        [&] {
            Value v;
            bool ok = eng::json::parse(text, v);
            benchmark::DoNotOptimize(ok);
        },
        [&] {
            rapidjson::Document d;
            d.Parse<rapid_flags>(text.data(), text.size());
            benchmark::DoNotOptimize(d.HasParseError());
        });
}

void BM_JsonReadVsNlohmann(benchmark::State& state) {
    const std::string& text = shape(int(state.range(0)));
    state.SetLabel(shape_name(int(state.range(0))));
    if (!check_against_nlohmann(text)) return state.SkipWithError("nlohmann-json reads another tree");
    side_by_side(
        state, text.size(),
        [&] {
            Value v;
            bool ok = eng::json::parse(text, v);
            benchmark::DoNotOptimize(ok);
        },
        [&] {
            nlohmann::ordered_json n = nlohmann::ordered_json::parse(text, nullptr, false);
            benchmark::DoNotOptimize(n.is_discarded());
        });
}

// A text quoted byte by byte by the escaping rules.
std::string plain_quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        const char* two = c == '"' ? "\\\"" : c == '\\' ? "\\\\" : c == '\b' ? "\\b" : c == '\t' ? "\\t"
                        : c == '\n' ? "\\n" : c == '\f' ? "\\f" : c == '\r' ? "\\r" : nullptr;
        char u[8];
        if (two) {
            out += two;
        } else if (c < 0x20) {
            std::snprintf(u, sizeof u, "\\u%04x", c);
            out += u;
        } else {
            out += char(c);
        }
    }
    return out + '"';
}

// The writer's rules the plainest way, one append at a time, so that the
// benchmark holds the fast writer to the bytes of the rules.
void plain_write(const Value& v, std::string& out) {
    char buf[32];
    switch (v.kind) {
    case Kind::null: out += "null"; return;
    case Kind::boolean: out += v.boolean ? "true" : "false"; return;
    case Kind::number:
        if (v.is_integer)
            out.append(buf, std::to_chars(buf, buf + sizeof buf, v.integer).ptr);
        else if (!std::isfinite(v.number))
            out += "null";
        else
            out.append(buf, std::to_chars(buf, buf + sizeof buf, v.number).ptr);
        return;
    case Kind::string: out += plain_quote(v.text); return;
    case Kind::array:
        out += '[';
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i) out += ',';
            plain_write(v.items[i], out);
        }
        out += ']';
        return;
    case Kind::object:
        out += '{';
        for (size_t i = 0; i < v.members.size(); ++i) {
            if (i) out += ',';
            out += plain_quote(v.members[i]->first);
            out += ':';
            plain_write(v.members[i]->second, out);
        }
        out += '}';
        return;
    }
}

// The written text is the rules' text of the tree, and it is the same tree
// RapidJSON reads; RapidJSON's own text of it, read and written again, gives
// the same bytes, so they depend on the tree alone.
bool check_written_text(const std::string& text, const Value& v, const rapidjson::Document& d) {
    std::string plain;
    plain_write(v, plain);
    Value back;
    return v.dump() == plain && plain == text && same(v, d) &&
           eng::json::parse(rapid_write(d), back) && back.dump() == text;
}

void BM_JsonWriteVsRapidJson(benchmark::State& state) {
    const std::string& text = shape(int(state.range(0)));
    state.SetLabel(shape_name(int(state.range(0))));
    if (!check_against_rapidjson(text)) return state.SkipWithError("RapidJSON reads another tree");
    Value v;
    eng::json::parse(text, v);
    rapidjson::Document d;
    d.Parse<rapid_flags>(text.data(), text.size());
    if (!check_written_text(text, v, d)) return state.SkipWithError("the written text is not the rules' text");
    side_by_side(
        state, text.size(),
        [&] {
            std::string out = v.dump();
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            rapidjson::StringBuffer buf;
            rapidjson::Writer<rapidjson::StringBuffer> w(buf);
            d.Accept(w);
            benchmark::DoNotOptimize(buf.GetString());
        });
}

void BM_JsonRead(benchmark::State& state) {
    const std::string& text = shape(0);
    for (auto _ : state) {
        Value v;
        bool ok = eng::json::parse(text, v);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(v.items.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["doc_bytes"] = double(text.size());
}

void BM_JsonWrite(benchmark::State& state) {
    const std::string& text = shape(0);
    Value v;
    if (!eng::json::parse(text, v)) {
        state.SkipWithError("document did not read");
        return;
    }
    for (auto _ : state) {
        std::string out = v.dump();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// A hostile reply at the HTTP body cap, 16 MiB of "[0,0,0,...]": refused at
// the value limit after its first 262,144 values.
void BM_JsonRefuseHostileBody(benchmark::State& state) {
    std::string text = "[0";
    while (text.size() < (16u << 20) - 2) text += ",0";
    text += "]";
    for (auto _ : state) {
        Value v;
        bool ok = eng::json::parse(text, v);
        if (ok) {
            state.SkipWithError("the hostile body was read");
            break;
        }
        benchmark::DoNotOptimize(v.items.data());
    }
}

} // namespace

BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonRefuseHostileBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonReadVsRapidJson)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonReadVsNlohmann)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWriteVsRapidJson)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
