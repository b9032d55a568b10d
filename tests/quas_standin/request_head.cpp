/*
 * Scans the bytes a connection has sent so far and decides whether they form a whole request, need
 * more or are to be refused. request_step first finds the blank line that ends the head, then
 * walks the header lines for those that set the body's length or ask for a go-ahead. It keeps
 * nothing between calls, so the caller passes the whole buffer again together with how far it was
 * already searched.
 */
#include "tests/quas_standin/request_head.h"

#include <algorithm>

namespace tlntest {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equals_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// At most 19 digits, so any of them fits in 64 bits.
bool read_length(std::string_view text, size_t& out)
{
    if (text.empty() || text.size() > 19) return false;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
    }
    out = size_t(value);
    return true;
}

} // namespace

RequestStep request_step(std::string_view bytes, size_t body_most, size_t searched)
{
    RequestStep step;
    // A blank line that ends in the new bytes may start up to 3 before them.
    const size_t looked = std::min(searched, bytes.size());
    const size_t from = looked >= 3 ? looked - 3 : 0;
    const size_t blank = bytes.find("\r\n\r\n", from);
    // A blank line that ends past the bound counts as not found. The buffer is then itself longer
    // than the bound, so the refusal below catches that case as well as a head with no end.
    if (blank == std::string_view::npos || blank + 4 > request_head_most) {
        if (bytes.size() > request_head_most) {
            step.kind = RequestStep::Kind::refuse;
            step.status = 431;
        }
        return step;
    }
    step.head_end = blank + 4;
    size_t body = 0;
    bool sized = false, chunked = false;
    // Skips the request line. The blank line was found, so every search for a CRLF up to it
    // succeeds.
    size_t line = bytes.find("\r\n") + 2;
    // The last header's CRLF ends at head_end - 2, so the blank line is not parsed as a header.
    while (line < step.head_end - 2) {
        const size_t end = bytes.find("\r\n", line);
        const std::string_view text = bytes.substr(line, end - line);
        const size_t colon = text.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view name = trimmed(text.substr(0, colon));
            const std::string_view value = trimmed(text.substr(colon + 1));
            if (equals_nocase(name, "content-length") && !sized) {
                // A malformed value leaves sized false, so a later well-formed Content-Length can
                // still count.
                sized = read_length(value, body);
            } else if (equals_nocase(name, "transfer-encoding")) {
                chunked = true;
            } else if (equals_nocase(name, "expect") && equals_nocase(value, "100-continue")) {
                step.expect_at = line;
                step.expect_end = end + 2;
            }
        }
        line = end + 2;
    }
    step.body = !sized || chunked || body > body_most ? 0 : body;
    step.length = step.head_end + step.body;
    // A head of 100 bytes with Content-Length 20 is whole from 120 bytes on; bytes past length do
    // not change that.
    if (bytes.size() >= step.length) step.kind = RequestStep::Kind::whole;
    return step;
}

} // namespace tlntest
