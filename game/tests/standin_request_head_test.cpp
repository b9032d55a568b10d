// What the local service's gate makes of the bytes a local program sends
// before the HTTP library sees them: where a request ends, how much body is
// read for it, and which heads are refused. The same verdict must come
// however the bytes are split across reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/quas_standin/request_head.h"

namespace {

using tlntest::request_head_most;
using tlntest::request_step;
using tlntest::RequestStep;
using Kind = RequestStep::Kind;

// The body bound passed to each request_step call here; the cases stating 16 and 17 bytes fall on
// its two sides.
constexpr size_t body_most = 16;

// One input and the verdict due for it. The refusal status and the total length are not listed:
// expect_step derives them from kind, head_end and body.
struct Case {
    const char* what;
    std::string bytes;
    Kind kind;
    size_t head_end; // 0: no head's end found
    // The body length the gate should read, not the bytes present: "a body still to come" holds 3
    // bytes and expects 5.
    size_t body;
    std::string expect_line; // the line dropped for the library, if any
};

// Each header passed in brings its own CRLF, since the blank line's CRLF is appended directly
// after them.
std::string post(const std::string& headers, const std::string& body = {})
{
    return "POST /v1/x HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
}

// A head of `size` bytes the library would take, blank line included.
std::string head_sized(size_t size)
{
    std::string head = "GET /v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    while (head.size() + 4096 + 2 < size) head += "X-Pad: " + std::string(4000, 'a') + "\r\n";
    // The 7 is "X-End: " and the 4 the two CRLFs. Each pad line takes 4009 bytes and is added
    // while more than 4098 remain, so at least 90 are left here and the count stays positive.
    head += "X-End: " + std::string(size - head.size() - 7 - 4, 'a') + "\r\n\r\n";
    return head;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    const auto add = [&](const char* what, const std::string& bytes, Kind kind, size_t body,
                         const std::string& expect_line = {}) {
        // The first blank line ends the head, so a later one in the body or in a following request
        // does not move the expectation. At position 0, the empty head, head_end is 4, which keeps
        // it apart from 0 for "not found".
        const size_t blank = bytes.find("\r\n\r\n");
        out.push_back({what, bytes, kind, blank == std::string::npos ? 0 : blank + 4, body,
                       expect_line});
    };
    add("no body", "GET /v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", Kind::whole, 0);
    add("an empty head", "\r\n\r\n", Kind::whole, 0);
    add("a body stated and sent", post("Content-Length: 5\r\n", "hello"), Kind::whole, 5);
    add("a body still to come", post("Content-Length: 5\r\n", "hel"), Kind::more, 5);
    add("a head still to come", "POST /v1/x HTTP/1.1\r\nContent-Length: 5\r\n", Kind::more, 0);
    add("bytes sent past the request", post("Content-Length: 2\r\n", "hiGET / HTTP/1.1\r\n\r\n"),
        Kind::whole, 2);
    add("LF lines end no head", "GET /v1/status HTTP/1.1\nHost: 127.0.0.1\n\n", Kind::more, 0);
    // Without a CR the line runs on, so the value is "5\nX-A: b", which is no number, and no body
    // is read.
    add("a bare LF ends no header line", post("Content-Length: 5\nX-A: b\r\n", "hello"),
        Kind::whole, 0);
    add("the name in any case, the value trimmed", post("cONTENT-lENGTH: \t5 \r\n", "hello"),
        Kind::whole, 5);
    add("duplicate lengths", post("Content-Length: 5\r\nContent-Length: 5\r\n", "hello"),
        Kind::whole, 5);
    add("conflicting lengths: the first counts",
        post("Content-Length: 2\r\nContent-Length: 5\r\n", "hello"), Kind::whole, 2);
    // With the case above: the first length that is well formed counts, not simply the first
    // header.
    add("a malformed length before a good one",
        post("Content-Length: x\r\nContent-Length: 3\r\n", "abc"), Kind::whole, 3);
    add("a list of lengths", post("Content-Length: 5, 5\r\n", "hello"), Kind::whole, 0);
    add("a negative length", post("Content-Length: -1\r\n", "x"), Kind::whole, 0);
    add("a signed length", post("Content-Length: +5\r\n", "hello"), Kind::whole, 0);
    add("an empty length", post("Content-Length:\r\n"), Kind::whole, 0);
    add("a length at the bound", post("Content-Length: 16\r\n", std::string(16, 'b')),
        Kind::whole, 16);
    // Past the bound the verdict is still whole, with body 0: the gate neither waits for the 17
    // bytes nor refuses them.
    add("a length past the bound, left to the library",
        post("Content-Length: 17\r\n", std::string(17, 'b')), Kind::whole, 0);
    add("a huge length", post("Content-Length: 9999999999999999999\r\n"), Kind::whole, 0);
    // This is 2^64 + 5. A sum that wrapped would read as 5, inside the bound, and the verdict
    // would turn into more.
    add("a length past 64 bits", post("Content-Length: 18446744073709551621\r\n"), Kind::whole, 0);
    add("19 digits with leading zeros", post("Content-Length: 0000000000000000005\r\n", "hello"),
        Kind::whole, 5);
    // The number of digits decides here, not the value: 19 digits cannot overflow 64 bits, 20 can,
    // so 20 are not taken even when they spell 5.
    add("20 digits with leading zeros", post("Content-Length: 00000000000000000005\r\n", "hello"),
        Kind::whole, 0);
    add("chunked: no body read, for the stand-in to refuse",
        post("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "5\r\nhello\r\n0\r\n\r\n"),
        Kind::whole, 0);
    add("any transfer coding", post("transfer-encoding: identity\r\n"), Kind::whole, 0);
    // The verdict is more, yet the Expect line is already located, CRLF included, before any body
    // byte has come.
    add("100-continue asked for a body to come",
        post("Content-Length: 5\r\nExpect: 100-continue\r\n"), Kind::more, 5,
        "Expect: 100-continue\r\n");
    add("100-continue in any case, the body sent",
        post("eXPECT:100-Continue \r\nContent-Length: 5\r\n", "hello"), Kind::whole, 5,
        "eXPECT:100-Continue \r\n");
    add("100-continue for a body past the bound",
        post("Content-Length: 99\r\nExpect: 100-continue\r\n"), Kind::whole, 0,
        "Expect: 100-continue\r\n");
    add("another expectation is the library's", post("Expect: 200-ok\r\n"), Kind::whole, 0);
    // Only letters fold: a control byte is no dash, no digit.
    add("a CR inside a name is no dash", post("Content\rLength: 5\r\n", "hello"), Kind::whole, 0);
    // In the same way 0x11 and 0x10 would become '1' and '0', making "100-continue".
    add("control bytes are no digits", post("Expect: \x11\x10\x10-continue\r\n"), Kind::whole, 0);
    add("a head at the bound", head_sized(request_head_most), Kind::whole, 0);
    std::string over = head_sized(request_head_most + 1);
    add("a head a byte past the bound, sent whole", over, Kind::refuse, 0);
    // add found the blank line in these bytes, but a refused head reports no end, so the
    // expectation is put back to 0.
    out.back().head_end = 0;
    // Now exactly request_head_most bytes, ending in CR LF CR: the bound is not passed yet, so the
    // gate still waits.
    over.pop_back();
    add("a head a byte past the bound, its last byte to come", over, Kind::more, 0);
    add("no head's end in the bound", std::string(request_head_most, 'a'), Kind::more, 0);
    add("no head's end past the bound", std::string(request_head_most + 1, 'a'), Kind::refuse, 0);
    return out;
}

void expect_step(const Case& c, const RequestStep& step, const std::string& where)
{
    EXPECT_EQ(step.kind, c.kind) << where;
    EXPECT_EQ(step.status, c.kind == Kind::refuse ? 431 : 0) << where;
    EXPECT_EQ(step.head_end, c.head_end) << where;
    EXPECT_EQ(step.body, c.body) << where;
    // The length covers head and body even while the body is still coming, so it tells how many
    // bytes the request needs in all.
    EXPECT_EQ(step.length, c.head_end == 0 ? 0 : c.head_end + c.body) << where;
    // Checked before the subtraction below, which would wrap if the range were reversed. With no
    // line to drop, equal offsets give the empty string.
    ASSERT_LE(step.expect_at, step.expect_end) << where;
    EXPECT_EQ(c.bytes.substr(step.expect_at, step.expect_end - step.expect_at), c.expect_line)
        << where;
}

TEST(StandinRequestHead, EachRequestEndsWhereItsHeadAndStatedBodyDo)
{
    for (const Case& c : cases()) expect_step(c, request_step(c.bytes, body_most), c.what);
}

// As the gate reads: the head's end looked for only in the bytes new since
// the last read, until it is found; the verdict then is that of all the
// bytes at once, wherever the reads were split.
TEST(StandinRequestHead, AHeadSplitAtEveryByteGetsTheSameVerdict)
{
    for (const Case& c : cases()) {
        if (c.bytes.size() > 4096) continue; // the long heads: split below in bigger reads
        for (size_t split = 1; split < c.bytes.size(); ++split) {
            const RequestStep first = request_step(c.bytes.substr(0, split), body_most);
            const std::string where = std::string(c.what) + " split at " + std::to_string(split);
            // Once the head is complete its end and body length are final, and only the kind
            // depends on how much body has come: of a 5-byte body, a split 3 bytes in gives more.
            if (first.head_end != 0) {
                EXPECT_EQ(first.head_end, c.head_end) << where;
                EXPECT_EQ(first.body, c.body) << where;
                EXPECT_EQ(first.kind, split >= first.length ? Kind::whole : Kind::more) << where;
                continue;
            }
            EXPECT_EQ(first.kind, Kind::more) << where;
            // The third argument is the count of bytes already searched. The split may fall inside
            // the CR LF CR LF itself, which must still be found.
            expect_step(c, request_step(c.bytes, body_most, split), where);
        }
        // A byte at a time.
        RequestStep step;
        size_t had = 0;
        for (size_t size = 1; size <= c.bytes.size() && step.head_end == 0; ++size) {
            step = request_step(c.bytes.substr(0, size), body_most, had);
            if (step.kind == Kind::refuse) break;
            had = size;
        }
        // The loop stops as soon as the head ends, when the body may not have come, so the kind is
        // not compared here.
        if (step.head_end != 0) {
            EXPECT_EQ(step.head_end, c.head_end) << c.what;
            EXPECT_EQ(step.body, c.body) << c.what;
        } else {
            EXPECT_EQ(step.kind, c.kind) << c.what;
        }
    }
}

TEST(StandinRequestHead, TheLongHeadsGetTheSameVerdictReadInPieces)
{
    for (const Case& c : cases()) {
        if (c.bytes.size() <= 4096) continue;
        // Pieces of 1 and 3 are shorter than the four bytes that end a head, so those bytes are
        // split across reads each time.
        for (size_t piece : {size_t(1), size_t(3), size_t(1000), size_t(4096)}) {
            RequestStep step;
            size_t had = 0;
            while (had < c.bytes.size()) {
                const size_t size = std::min(c.bytes.size(), had + piece);
                // A view, since copying the whole prefix for each one-byte read would cost time
                // quadratic in the head's size.
                step = request_step(std::string_view(c.bytes).substr(0, size), body_most, had);
                if (step.kind != Kind::more || step.head_end != 0) break;
                had = size;
            }
            // The kind can be compared too: the long cases have no body, so the verdict is final
            // once the head ends.
            expect_step(c, step, std::string(c.what) + " in pieces of " + std::to_string(piece));
        }
    }
}

} // namespace
