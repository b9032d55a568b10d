// What the self-test and the stand-in service it runs against agree on: the
// fixture's names, which the service seeds and the stages look for.
#pragma once

namespace tln::autotest {

// The clan the main walk founds and the social scenario finds (ten characters).
inline constexpr const char* fixture_clan = "Dryrunners";

} // namespace tln::autotest
