/*
 * Calls screen_table() and installs its result, then installs autotest::run without calling it.
 */
#include "main/wiring.h"

#include "autotest/driver.h"
#include "client/app_hooks.h"
#include "ui/screen_table.h"

namespace tln {

void wire_program()
{
    install_screen_table(screen_table());
    install_self_test(autotest::run);
}

} // namespace tln
