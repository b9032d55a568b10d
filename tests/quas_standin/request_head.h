// What the request gate makes of the bytes a connection has sent so far:
// where the head ends, how much body the HTTP library is to read after it,
// and whether the head is past its bound. No sockets, so that every byte a
// local program may send can be put to it directly. Test code: the stand-in
// and the program quas_standin.
#pragma once

#include <cstddef>
#include <string_view>

namespace tlntest {

struct RequestStep {
    enum class Kind {
        more,   // the request is not whole yet
        whole,  // its first `length` bytes are the request
        refuse, // answered with `status` and closed
    };
    Kind kind = Kind::more;
    int status = 0;
    // Once the head is read: the bytes up to and past its blank line, the
    // body the library is to read, and head_end + body.
    size_t head_end = 0;
    size_t body = 0;
    size_t length = 0;
    // The line (with its CRLF) asking "Expect: 100-continue", when the head
    // has one: the gate reads the body, so it is the one to ask for it and
    // drops the line for the library. Equal when there is none.
    size_t expect_at = 0;
    size_t expect_end = 0;
};

// A whole request head, request line and headers with the blank line: the
// program's and the game servers' heads are under 2 KB; the library itself
// takes no line past 8 KiB. Past it: 431.
inline constexpr size_t request_head_most = size_t(32) << 10;

// `bytes` are all a connection has sent; its first `searched` bytes are
// known to hold no head's end (the size at the call before, while the head
// came), so a head sent a byte at a time is looked through once. The body
// the library reads is that of the first well-formed Content-Length up to
// `body_most`; none stated, one in pieces (any Transfer-Encoding) or one
// past `body_most` leaves it none, for the library to refuse unread.
RequestStep request_step(std::string_view bytes, size_t body_most, size_t searched = 0);

} // namespace tlntest
