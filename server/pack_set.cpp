#include "server/pack_set.h"

namespace tlns {

// Seam: reading, checking and laying out the packs folder comes with the
// pack loader; until then the server offers no packs.
bool PackSet::build(const std::string& packs_folder, MapCache& maps, std::string* error,
                    uint32_t faults)
{
    (void)packs_folder;
    (void)maps;
    (void)error;
    (void)faults;
    entries.clear();
    manifest.clear();
    digest.clear();
    return true;
}

// Seam: nothing is installed or laid out yet.
void PackSet::unload(MapCache& maps)
{
    (void)maps;
}

} // namespace tlns
