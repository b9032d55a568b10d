// The main walk from the boot screen to the started match.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode walk_start_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
