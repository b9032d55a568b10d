// The seams' empty bodies, by subsystem. A seam does nothing: no session,
// no pack, no page exists yet. The work that builds a
// subsystem deletes its section here.
#include "client/seams.h"

#include "client/app.h"
#include "client/world/world.h"

namespace tln {

// [SECTION] Self-test
void autotest::run(App&) {}

} // namespace tln
