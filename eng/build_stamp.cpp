// Kept apart so that only this file changes from build to build.
#include "eng/log.h"

namespace eng {

std::string build_stamp() { return __DATE__ " " __TIME__; }

} // namespace eng
