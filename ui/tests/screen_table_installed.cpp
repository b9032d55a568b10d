// The screens' tests run the application as the program does: its screen
// table installed before the first test.
#include "client/app_hooks.h"
#include "ui/screen_table.h"

namespace {

const bool installed = (tln::install_screen_table(tln::screen_table()), true);

} // namespace
