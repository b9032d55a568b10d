// The self-test's tests run the application as the program does: the
// screen table and the self-test's step installed before the first test.
#include "autotest/driver.h"
#include "client/app_hooks.h"
#include "ui/screen_table.h"

namespace {

const bool installed = (tln::install_screen_table(tln::screen_table()),
                        tln::install_self_test(tln::autotest::run), true);

} // namespace
