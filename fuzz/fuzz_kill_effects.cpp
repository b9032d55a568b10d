// The kill-effect table's text reader on arbitrary bytes (a server's pack
// may carry the text): no crash, no undefined conversion, at most 512
// picture slots, and every effect found by its own code.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/world/hud/kill_effects.h"
#include "eng/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        eng::set_log_sink([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    tln::KillEffectTable table;
    const bool both = tln::parse_kill_effects(table, reinterpret_cast<const char*>(data), size,
                                              nullptr);
    if (both != (!table.effects.empty() && !table.pictures.empty())) abort();
    if (table.pictures.size() > size_t(tln::kill_picture_slots)) abort();
    for (const tln::KillImage& p : table.pictures)
        if (!p.textures.empty()) abort(); // no library: no name is taken
    for (const tln::KillEffect& e : table.effects) {
        const tln::KillEffect* found = table.find(e.code.data(), e.code.size());
        if (!found || found->code != e.code) abort();
        if (const tln::KillImage* p = table.image(e.image_index))
            if (p < table.pictures.data() || p >= table.pictures.data() + table.pictures.size())
                abort();
    }
    return 0;
}
