/*
 * Counts the base files' names and picture stems per pack library, then answers how often a given
 * name and its stem occur. build fills both maps, translating each pack library to the data root's
 * own numbering; find reads them, and lookup wraps find in a callable. build has to run first,
 * since an unfilled index answers 0 to every name.
 */
#include "game/pack/base_index.h"

#include "data/game_data.h"
#include "data/names.h"
#include "game/pack/contents.h"

namespace tln::pack {

namespace {

// Indexed by pack library: area, weapon, force, sound, effect, lobby, menu.
constexpr int data_library_of[library_count] = {0, 1, 2, 6, 5, 3, 4};

std::string_view stem_of(std::string_view name)
{
    // The last "." splits the name, so "a.b.tga" has the stem "a.b".
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

uint32_t count_of(const std::unordered_map<std::string, uint32_t>& map, const std::string& key)
{
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

} // namespace

int library_to_data_library(uint8_t library)
{
    return library < library_count ? data_library_of[library] : 0;
}

void BaseIndex::build(cv1::data::GameData& data)
{
    for (int library = 0; library < library_count; ++library) {
        names[library].clear();
        stems[library].clear();
        const int from = data_library_of[library];
        for (const cv1::data::ListedEntry& entry : data.list(from, "", "")) {
            // Without this a laid-out pack's file would count as a base file and clash with
            // itself.
            if (data.from_patch(from, entry.id)) continue;
            const std::string_view name = cv1::data::file_name(entry.key);
            // A count, not a flag: "wall.dds" and "wall.tga" leave each name at 1 but the stem
            // "wall" at 2.
            ++names[library][std::string(name)];
            // A name whose only "." comes first (".tga") has no stem to clash on.
            if (is_picture_name(name) && name.rfind('.') != 0)
                ++stems[library][std::string(stem_of(name))];
        }
    }
    built = true;
}

BaseNames BaseIndex::find(Library library, std::string_view name) const
{
    const auto l = uint8_t(library);
    if (l >= library_count) return {};
    const std::string lowered = cv1::data::lower_name(name);
    BaseNames out;
    out.same_name = count_of(names[l], lowered);
    out.same_stem = count_of(stems[l], std::string(stem_of(lowered)));
    return out;
}

BaseLookup BaseIndex::lookup() const
{
    return [this](Library library, std::string_view name) { return find(library, name); };
}

} // namespace tln::pack
