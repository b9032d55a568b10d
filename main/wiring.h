// Wires the libraries above the application into it: the screens' table and
// the self-test's step. The program does it first thing in main; the
// benchmarks and fuzz targets, which run the same application, link
// wired_at_start.cpp, which does it before their main.
#pragma once

namespace tln {

void wire_program();

} // namespace tln
