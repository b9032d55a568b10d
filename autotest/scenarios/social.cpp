// The social scenario: friends, mail, clans, chat and invitations.
#include "autotest/stages.h"

namespace tln::autotest {

StageCode social_stage(int32_t) { return nullptr; }

} // namespace tln::autotest
