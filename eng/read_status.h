// The status codes of the Corvane readers.
//
// The enum lives in the engine so that the engine's texture readers, which
// sit below the data library, can report these codes without reaching up
// into it; they never turn a code into text. status_text() lives in the data
// library (data/status.h). Any thread; no state.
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

} // namespace cv1::data
