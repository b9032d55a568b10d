// The games-tab scenario.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode games_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
