// Prints whether libX11 is mapped into this process before and after the
// window's loader runs: the engine must not need it to start.
#include <cstdio>
#include <cstring>

#include "eng/window/x11_library.h"

static bool x11_mapped()
{
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, f))
        if (std::strstr(line, "libX11.so")) found = true;
    std::fclose(f);
    return found;
}

int main()
{
    bool before = x11_mapped();
    bool loaded = eng::x11::library() != nullptr;
    bool after = x11_mapped();
    std::printf("before=%d loaded=%d after=%d\n", before, loaded, after);
    return 0;
}
