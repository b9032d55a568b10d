// The cannon scenario.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode cannon_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
