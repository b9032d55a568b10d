// The status codes of the Corvane readers and their texts.
//
// The enum is self-contained so that the engine's texture readers, which sit
// below this library, can report these codes by including this header alone;
// they never turn a code into text. status_text() lives in the data library.
// Any thread; no state.
#pragma once

#include <cstdint>

namespace cv1::data {

enum class Status : uint8_t {
    ok = 0,
    short_read = 1,
    bad_magic = 2,
    header_out_of_range = 3,
    unsupported_format_version = 5,
    index_outside_vertex_buffer = 10,
    malformed_record = 12,
};

// The fixed English text of a code; "unknown status" for a number that
// names no code.
const char* status_text(Status status);

} // namespace cv1::data
