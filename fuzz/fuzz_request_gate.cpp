// What the local service's gate makes of the bytes a local program sends it
// (request_step), over arbitrary bytes read in arbitrary pieces.
//   byte 0     the body bound (low 2 bits) and, with bit 2, a valid head
//              start padded to just short of the head's bound before the
//              text, so that both sides of the bound are reached
//   byte 1     the seed of the pieces' sizes
//   bytes 2..  the text
// Each call sees a copy of exactly its bytes, so a read past them is caught.
#include "tests/quas_standin/request_head.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

using tlntest::request_head_most;
using tlntest::request_step;
using tlntest::RequestStep;
using Kind = RequestStep::Kind;

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

RequestStep step_on_copy(std::string_view bytes, size_t body_most, size_t searched)
{
    std::unique_ptr<char[]> copy(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return request_step(std::string_view(copy.get(), bytes.size()), body_most, searched);
}

bool same_head(const RequestStep& a, const RequestStep& b)
{
    return a.head_end == b.head_end && a.body == b.body && a.length == b.length &&
           a.expect_at == b.expect_at && a.expect_end == b.expect_end;
}

// What holds of a verdict on `bytes` alone.
void check_alone(std::string_view bytes, size_t body_most, const RequestStep& s)
{
    check(s.head_end <= bytes.size());
    check((s.kind == Kind::refuse) == (s.status == 431));
    check(s.kind == Kind::refuse || s.status == 0);
    if (s.head_end == 0) {
        check(s.body == 0 && s.length == 0 && s.expect_at == 0 && s.expect_end == 0);
        const size_t blank = bytes.find("\r\n\r\n");
        check(blank == std::string_view::npos || blank + 4 > request_head_most);
        check((s.kind == Kind::refuse) == (bytes.size() > request_head_most));
        return;
    }
    check(s.kind != Kind::refuse);
    check(s.head_end >= 4 && s.head_end <= request_head_most);
    check(bytes.find("\r\n\r\n") + 4 == s.head_end);
    check(s.body <= body_most && s.length == s.head_end + s.body);
    check((s.kind == Kind::whole) == (bytes.size() >= s.length));
    if (s.kind == Kind::whole) check(s.length <= bytes.size());
    check(s.expect_at <= s.expect_end && s.expect_end <= s.head_end - 2);
    if (s.expect_end > s.expect_at) {
        // A whole header line, not the request line.
        check(s.expect_at >= 2 && bytes.substr(s.expect_at - 2, 2) == "\r\n");
        check(bytes.substr(s.expect_end - 2, 2) == "\r\n");
        check(bytes.substr(s.expect_at, s.expect_end - s.expect_at - 2).find("\r\n") ==
              std::string_view::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const size_t bounds[] = {0, 16, size_t(4) << 20, SIZE_MAX};
    const size_t body_most = bounds[data[0] & 3];
    std::string bytes;
    if (data[0] & 4) {
        bytes = "POST /v1/x HTTP/1.1\r\nX-Pad: ";
        bytes.append(request_head_most - 200 - bytes.size(), 'a');
        bytes += "\r\n";
    }
    bytes.append(reinterpret_cast<const char*>(data + 2), size - 2);

    const RequestStep alone = step_on_copy(bytes, body_most, 0);
    check_alone(bytes, body_most, alone);

    // Read as the gate reads: the head's end looked for in the new bytes
    // only, until it is found; the verdict is that of the bytes at once.
    uint32_t seed = data[1] * 2654435761u + 1;
    size_t had = 0;
    bool head_seen = false;
    RequestStep found;
    while (had < bytes.size()) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const size_t piece = (seed & 0x100) ? 1 + (seed & 0xff) : 1 + (seed % 8192);
        const size_t now = std::min(bytes.size(), had + piece);
        const std::string_view prefix = std::string_view(bytes).substr(0, now);
        const RequestStep one = step_on_copy(prefix, body_most, 0);
        check_alone(prefix, body_most, one);
        if (!head_seen) {
            const RequestStep step = step_on_copy(prefix, body_most, had);
            check(step.kind == one.kind && step.status == one.status && same_head(step, one));
            if (step.kind == Kind::refuse) {
                check(alone.kind == Kind::refuse);
                return 0;
            }
            if (step.head_end != 0) {
                head_seen = true;
                found = step;
            }
        } else {
            // Once the head is read its verdict stands; the request is whole
            // once its length has come.
            check(same_head(one, found));
            check(one.kind == (now >= found.length ? Kind::whole : Kind::more));
        }
        had = now;
    }
    check(head_seen ? same_head(found, alone) : alone.head_end == 0);
    return 0;
}
