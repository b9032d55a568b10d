// The program's entry: the command line, the log, the Corvane data and
// content folders, and the one application object's build, run and
// destruction. Main thread, once.
#pragma once

namespace tln {

extern const char* const missing_data_text;
extern const char* const device_failed_text;

// main's body: returns the exit status.
int run_program(int argc, char** argv);

} // namespace tln
