// The kill marks gallery.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode killmarks_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
