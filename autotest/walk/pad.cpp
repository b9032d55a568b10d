// The pad test, the GRAPHICS taps and the extras.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode pad_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
