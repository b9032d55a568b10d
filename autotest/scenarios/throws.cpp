// The throws scenario.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode throws_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
