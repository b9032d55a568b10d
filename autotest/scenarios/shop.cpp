// The shop scenario.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode shop_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
