// The sound table and its XML reader on arbitrary bytes: no crash, and a
// table that loads answers its lookups for every name it holds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/sound_table.h"

using namespace cv1::data;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SoundTable table;
    std::string error;
    if (!table.parse(text, &error)) {
        if (error.empty()) abort();
        return 0;
    }
    for (const SoundDefinition& def : table.definitions()) {
        if (!table.find(def.name)) abort();
        for (const SoundEntry& entry : def.entries)
            if (!table.find_material(def.name, entry.name)) abort();
    }
    for (const WeaponSoundRow& row : table.weapons())
        if (!row.name.empty() && !sound_name_key(row.name).empty() &&
            !normalise_sound_name(table, row.name))
            abort();
    return 0;
}
