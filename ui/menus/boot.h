// Screen 0, the boot picture with the loading thread's step and progress,
// and the credits window that the Options window opens and the application
// draws over any screen. Main thread only.
#pragma once

#include <string_view>

namespace tln {

class App;

void boot_page(App& app);
void credits_modal(App& app);
// The names listed under the credits heading of exactly that text.
int count_credits_names(std::string_view heading);
// What the Options window's Credits button does.
void open_credits(App& app);

} // namespace tln
