/*
 * Tries out the models and maps that a built registry names by running them through the game's own
 * asset builders, and refuses the set at the first one that fails. Weapons are matched against the
 * list of carried guns, characters are built and measured, and maps are looked up in the map list.
 * check_character only measures and reports; check_forces applies the size, bone and clip limits
 * to what it returns. The data root must already show the pack's files, since lookups go through
 * it.
 */
#include "game/pack/model_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "data/assets.h"
#include "data/game_data.h"
#include "data/map.h"
#include "data/names.h"
#include "game/pack/definitions.h"

namespace tln::pack {

namespace {

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool check_weapons(cv1::data::GameData& data, const Registry& registry, std::string* error)
{
    std::optional<std::vector<cv::CarriedAsset>> guns; // fetched for the first own model
    for (const WeaponInfo& weapon : registry.weapons) {
        // Others wear a base weapon's model, which the base data holds.
        if (weapon.code.size() < 2 || !starts_with(weapon.code, "x/")) continue;
        if (!guns) guns = cv::carried_asset_paths(data);
        // The listed name must equal the weapon's code exactly; no change of case is made here,
        // unlike in check_character.
        const auto found = std::find_if(guns->begin(), guns->end(), [&](const cv::CarriedAsset& a) {
            return a.name == weapon.code;
        });
        if (found == guns->end())
            return set_error(error, weapon.item_code +
                                        ": its folder holds no gun (cv_a_g_<name>.lma, its rig "
                                        "and hands)");
        std::string text;
        // The built model is a temporary that is dropped at once; what counts is whether building
        // succeeds, and `text` carries the reason when it does not.
        if (!cv::CarriedModel::build(data, *found, &text))
            return set_error(error, weapon.item_code + ": its model cannot be read: " + text);
    }
    return true;
}

bool check_forces(cv1::data::GameData& data, const Registry& registry, std::string* error)
{
    for (const PackForce& force : registry.forces) {
        CharacterSize size;
        std::string text;
        if (!check_character(data, force.model, size, &text))
            return set_error(error, force.code + ": " + text);
        if (size.bones == 0 || size.bones > max_character_bones)
            return set_error(error, force.code + ": its skeleton has more than 128 bones, or none");
        // Both ends of each range are accepted. A NaN would pass these comparisons, so the check
        // relies on check_character having refused sizes that are not finite.
        if (size.height < min_character_height || size.height > max_character_height ||
            size.width < min_character_width || size.width > max_character_width) {
            char line[160];
            // Sizes are rounded to whole centimetres in the text alone, so a height of 200.4 is
            // refused yet shown as 200.
            std::snprintf(line, sizeof line,
                          ": %.0f cm tall and %.0f wide: much bigger or smaller than every "
                          "soldier's hitboxes (PK-6)",
                          double(size.height), double(size.width));
            return set_error(error, force.code + line);
        }
        // check_character adds at most one entry per required clip, so a shorter list means that
        // at least one clip is missing.
        if (size.clips.size() < std::size(required_clips))
            return set_error(error, force.code +
                                        ": its skeleton cannot play every clip the animation "
                                        "code plays");
    }
    return true;
}

bool check_maps(cv1::data::GameData& data, const Registry& registry, std::string* error)
{
    // Leaves early so that a set without maps does not pay for listing the maps.
    if (registry.maps.empty()) return true;
    const std::vector<cv::MapListEntry> listed = cv::list_maps(data);
    for (const PackMap& map : registry.maps) {
        const auto found =
            std::find_if(listed.begin(), listed.end(),
                         [&](const cv::MapListEntry& m) { return m.name == map.id; });
        // The name alone is not enough: the file must also lie in the map's own folder. The added
        // "/" keeps folder "x/a" from accepting a file under "x/ab/". The end test comes first
        // because `found` is read after it.
        if (found == listed.end() || !starts_with(found->file, map.folder + "/"))
            return set_error(error, map.id + ": its map is not among its pack's files");
        if (found->flag != 1)
            return set_error(error, map.id + ": it has no world script (cv_m_<name>.xml): nothing "
                                             "could be played on it");
    }
    return true;
}

} // namespace

bool check_character(cv1::data::GameData& data, const std::string& model, CharacterSize& out,
                     std::string* error)
{
    // Filled step by step from here, so after a failure `out` may hold the bones or sizes already
    // measured.
    out = CharacterSize{};
    const std::string name = cv1::data::lower_name(model);
    const std::vector<cv::CharacterAsset> assets = cv::character_asset_paths(data, name);
    const auto asset = std::find_if(assets.begin(), assets.end(),
                                    [&](const cv::CharacterAsset& a) { return a.name == name; });
    if (asset == assets.end())
        return set_error(error, "no character's pieces are in " + name +
                                    " (a rig cv_c_<name>_bone and its pieces)");

    std::string text;
    const std::optional<cv::Model> built = cv::build_character(data, *asset, {}, &text);
    if (!built) return set_error(error, text.empty() ? "its model cannot be read" : text);
    out.bones = static_cast<uint32_t>(built->nodes.size());

    cv::Box shape;
    // Meshes without a valid box are left out of the union. If none has one, the shape stays
    // invalid and the character is refused just below.
    for (const cv::ModelMesh& mesh : built->meshes)
        if (mesh.box.valid()) shape.add(mesh.box);
    if (!shape.valid()) return set_error(error, "its model has no shape");
    out.height = shape.max.y - shape.min.y;
    // Takes the wider horizontal side, so the result does not depend on which way the model faces
    // along x or z: 60 by 180 gives 180.
    out.width = std::max(shape.max.x - shape.min.x, shape.max.z - shape.min.z);
    if (!std::isfinite(out.height) || !std::isfinite(out.width))
        return set_error(error, "its model has no size that can be measured");

    for (const char* clip : required_clips) {
        const std::optional<cv::ModelAnimation> motion =
            cv::load_character_motions(data, *built, clip);
        // A clip that is missing or has no tracks is skipped without failing; the caller sees it
        // as a shorter list.
        if (motion && !motion->tracks.empty()) out.clips.emplace_back(clip);
    }
    return true;
}

bool check_models(cv1::data::GameData& data, const Registry& registry, std::string* error)
{
    // The && chain stops at the first failing group, so a later check cannot overwrite its error
    // text.
    return check_weapons(data, registry, error) && check_forces(data, registry, error) &&
           check_maps(data, registry, error);
}

} // namespace tln::pack
