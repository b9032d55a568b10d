// The screens library's side of the application's screen table: every page
// by its screen, the overlays and windows, and the keeping of finished
// matches' recordings. The program installs it at start
// (tln::install_screen_table). Pure; any thread.
#pragma once

#include "client/app_hooks.h"

namespace tln {

ScreenTable screen_table();

} // namespace tln
