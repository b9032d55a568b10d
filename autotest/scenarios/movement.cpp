// The movement scenario: ladder, stairs, footsteps and recoil.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode movement_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
