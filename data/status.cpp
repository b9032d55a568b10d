/*
 * Maps status codes to fixed English texts through one switch. The texts are string literals, so
 * the returned pointer stays valid for the whole run and must not be freed. file_error in
 * data/stand_in.cpp builds its messages on them.
 */
#include "data/status.h"

namespace cv1::data {

const char* status_text(Status status)
{
    // With no default label here, a compiler that warns about unhandled enumerators can point out
    // a code that was added without a text.
    switch (status) {
    case Status::ok:
        return "ok";
    case Status::short_read:
        return "short read";
    case Status::bad_magic:
        return "bad magic";
    case Status::header_out_of_range:
        return "header out of range";
    case Status::unknown_library:
        return "unknown library";
    case Status::unsupported_format_version:
        return "unsupported format version";
    case Status::too_many_entries:
        return "too many entries";
    case Status::archive_too_large:
        return "archive too large";
    case Status::entry_not_found:
        return "entry not found";
    case Status::unreadable_file:
        return "unreadable file";
    case Status::index_outside_vertex_buffer:
        return "index outside vertex buffer";
    case Status::index_outside_index_buffer:
        return "index outside index buffer";
    case Status::malformed_record:
        return "malformed record";
    case Status::unknown_node:
        return "unknown node";
    case Status::missing_skeleton:
        return "missing skeleton";
    case Status::missing_motion:
        return "missing motion";
    case Status::bone_count_out_of_range:
        return "bone count out of range";
    case Status::unpacking_failed:
        return "unpacking failed";
    case Status::name_too_long:
        return "name too long";
    case Status::empty_file:
        return "empty file";
    case Status::parse_error:
        return "parse error";
    case Status::duplicate_name:
        return "duplicate name";
    case Status::not_supported_yet:
        return "not supported yet";
    case Status::internal_error:
        return "internal error";
    }
    // Reached by a value that matches no case, such as a number cast to Status; without it the
    // function would end with no return value.
    return "unknown status";
}

} // namespace cv1::data
