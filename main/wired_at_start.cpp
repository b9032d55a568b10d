// Linked into the benchmarks and fuzz targets: wired as the program is
// before their main, with the GUI layer's hooks in place for those that
// frame a GUI host without the application (which installs them itself).
#include "gui/hooks/host.h"
#include "main/wiring.h"

namespace {

const bool wired = (tln::wire_program(), TlnGui::InstallHostHooks(), true);

} // namespace
