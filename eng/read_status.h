// The status codes of the Corvane readers.
//
// The enum lives in the engine so that the engine's texture readers, which
// sit below the data library, can report these codes without reaching up
// into it; they never turn a code into text. status_text() lives in the data
// library (data/status.h). Any thread; no state.
#pragma once

#include <cstdint>

namespace cv1::data {

// The numbers are fixed: other subsystems store and compare them.
enum class Status : uint8_t {
    ok = 0,
    short_read = 1,
    bad_magic = 2,
    header_out_of_range = 3,
    unknown_library = 4,
    unsupported_format_version = 5,
    too_many_entries = 6,
    archive_too_large = 7,
    entry_not_found = 8,
    unreadable_file = 9,
    index_outside_vertex_buffer = 10,
    index_outside_index_buffer = 11,
    malformed_record = 12,
    unknown_node = 13,
    missing_skeleton = 14,
    missing_motion = 15,
    bone_count_out_of_range = 16,
    unpacking_failed = 17,
    name_too_long = 18,
    empty_file = 19,
    parse_error = 20,
    duplicate_name = 21,
    not_supported_yet = 22,
    internal_error = 23,
};

// One past the highest code.
inline constexpr int status_count = 24;

} // namespace cv1::data
