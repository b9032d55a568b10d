// The weapon wear scenario.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode wear_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
