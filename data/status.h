// The texts of the Corvane readers' status codes. The codes themselves are
// in eng/read_status.h, where the engine's readers can reach them too.
// Any thread; no state.
#pragma once

#include "eng/read_status.h"

namespace cv1::data {

// The fixed English text of a code; "unknown status" for a number that
// names no code.
const char* status_text(Status status);

} // namespace cv1::data
