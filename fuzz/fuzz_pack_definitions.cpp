// A pack's definitions text from a stranger, parsed as the pack load parses
// it and held to the pack rules with a base-name lookup and a shared name
// set, against a fixed pack that holds one model of every kind. Besides not
// crashing: a refusal always says why, and the same check gives the same
// answer twice.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "eng/json.h"
#include "game/pack/definitions.h"

using namespace tln::pack;

namespace {

Pack make_fixed_pack()
{
    Pack pack;
    pack.id = "demo";
    const std::pair<Library, const char*> files[] = {
        {Library::weapon, "x/demo/bhw/gun/gun.lma"},
        {Library::force, "x/demo/cv_c_hero/hero.fxm"},
        {Library::force, "x/demo/cv_c_hero/hat.lma"},
        {Library::area, "x/demo/ground/cv_m_yard/cv_m_yard.map"},
        {Library::menu, "x/demo/a.dds"},
        {Library::area, "x/demo/m/level1/sector_1_lightingmap.dds"},
    };
    for (const auto& [library, key] : files) {
        PackFile f;
        f.library = uint8_t(library);
        f.key = key;
        pack.files.push_back(f);
    }
    return pack;
}

BaseIndex make_index()
{
    BaseIndex index;
    index.names[uint8_t(Library::weapon)]["gun.dds"] = 1;
    index.stems[uint8_t(Library::weapon)]["gun"] = 1;
    index.names[uint8_t(Library::area)]["sector_1_lightingmap.dds"] = 1;
    index.built = true;
    return index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > max_definitions_size) return 0; // the reader refuses longer ones
    static const Pack pack = make_fixed_pack();
    static const BaseIndex index = make_index();
    eng::json::Value definitions;
    if (!eng::json::parse(reinterpret_cast<const char*>(data), size, definitions, nullptr,
                          eng::json::default_max_depth))
        return 0;
    std::string first, second;
    std::unordered_set<std::string> shared, again;
    const bool ok = check_definitions(pack, definitions, index.lookup(), shared, &first);
    if (!ok && first.empty()) abort();
    if (check_definitions(pack, definitions, index.lookup(), again, &second) != ok ||
        first != second)
        abort();
    return 0;
}
