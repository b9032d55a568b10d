#include "data/status.h"

namespace cv1::data {

const char* status_text(Status status) {
    switch (status) {
    case Status::ok: return "ok";
    case Status::short_read: return "short read";
    case Status::bad_magic: return "bad magic";
    case Status::header_out_of_range: return "header out of range";
    case Status::unsupported_format_version: return "unsupported format version";
    case Status::index_outside_vertex_buffer: return "index outside vertex buffer";
    case Status::malformed_record: return "malformed record";
    }
    return "unknown status";
}

} // namespace cv1::data
