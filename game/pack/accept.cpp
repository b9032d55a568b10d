/*
 * Turns a server's pack files into a registry the client can use, or leaves it empty. Control runs
 * one way through loading, the set rules, the manifest comparison, the registry, the laid-out
 * folder and the models, and the first failure returns. `text` carries the failing step's reason
 * into the player's message. Only the last stage changes the data root and the folder, so only its
 * failure has those to undo.
 */
#include "game/pack/accept.h"

#include "data/game_data.h"
#include "game/pack/contents.h"
#include "game/pack/manifest.h"
#include "game/pack/model_checks.h"
#include "game/pack/pack_set_load.h"

namespace tln::pack {

bool accept_server_packs(const std::vector<std::string>& paths, const eng::json::Value& manifest,
                         cv1::data::GameData& data, const BaseIndex& base,
                         const std::string& folder, uint32_t max_side, Registry& registry,
                         std::string* error)
{
    registry = Registry{};
    std::string text;
    std::vector<Pack> packs(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!load_file(paths[i], packs[i], &text))
            return set_error(error, "One of this server's packs is broken: " + text);
        // The load already held every picture to 4096.
        if (max_side < max_picture_side && !check_contents(packs[i], packs[i].bytes.data(),
                                                           packs[i].bytes.size(), &text, max_side))
            return set_error(error, "This server's packs are made for a desktop game: " + text);
    }

    const BaseLookup lookup = base.built ? base.lookup() : BaseLookup{};
    if (!check_set(packs, lookup, &text))
        return set_error(error, "This server's packs break the rules: " + text);

    std::vector<uint32_t> sizes;
    sizes.reserve(packs.size());
    for (const Pack& pack : packs)
        sizes.push_back(static_cast<uint32_t>(pack.bytes.size()));
    // Made from the loaded packs, with `sizes` in the order of `packs`, so a manifest that differs
    // from the files in any compared value is refused.
    eng::json::Value rebuilt;
    manifest_to_json(rebuilt, packs, sizes);
    if (!(rebuilt == manifest))
        return set_error(error, "This server's manifest does not describe its packs.");

    if (!registry_from_manifest(rebuilt, registry, &text)) {
        registry = Registry{};
        return set_error(error, "This server's packs break the rules: " + text);
    }

    if (lay_out(folder, packs, &text)) {
        data.set_patch_folder(folder);
        if (check_models(data, registry, &text)) return true;
    }
    // The patch folder is cleared first, so the data root does not point at a folder being
    // removed; an empty `folder` never reaches remove_folder.
    data.set_patch_folder("");
    if (!folder.empty()) remove_folder(folder);
    registry = Registry{};
    return set_error(error, "This server's packs cannot be used: " + text);
}

} // namespace tln::pack
