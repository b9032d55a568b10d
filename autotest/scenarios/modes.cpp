// The game modes scenario: one room and match per mode row.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode modes_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
