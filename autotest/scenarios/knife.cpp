// The knife scenario.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode knife_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
