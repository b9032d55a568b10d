// The main walk from the loading screen to the end of the run.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode walk_match_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
