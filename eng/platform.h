// Small services between the engine and Linux: the fatal-error box that
// start-up failures end with, running a desktop program and waiting for it,
// the process's resident memory and the region code with its units.
//
// show_fatal_error and run_command block the calling thread until the
// program they start has ended; any thread may call them. Programs are
// started directly with their arguments, never through a shell, so texts
// from outside cannot change what runs. The region code is not locked: it
// is set once at start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Logs "title: message" as an error and writes it to stderr; with a desktop
// (DISPLAY or WAYLAND_DISPLAY set) also shows it through the first of
// zenity, kdialog and xmessage that runs. The caller ends the program.
void show_fatal_error(std::string_view title, std::string_view message);

// args[0] names the program (searched in PATH); all of args are its argv and
// the process's environment is passed on. It inherits standard input, output
// and error and no other descriptor. True when the program ran and
// ended normally with a status other than 127 or 255.
bool run_command(const std::vector<std::string>& args);

// Resident set size from /proc/self/statm; 0 when it cannot be read.
int64_t resident_memory_bytes();

void set_region(std::string_view code);
const std::string& region_code();
bool region_uses_imperial();

} // namespace eng
