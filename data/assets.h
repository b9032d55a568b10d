// Characters, carried weapons and the other models of the weapon and force
// libraries: finding their files by name, building them on their
// skeletons, and loading their motions. Stand-in layouts: data/stand_in.h.
//
// Where the files lie (keys of the library; packs add "x/<id>/" in front):
//   weapon  bhw/<name>/cv_a_g_<name>.lma      first-person motions (clips)
//           bhw/<name>/<...>_bone.fxa         its rig (points, camera point)
//           bhw/<name>/cv_a_h_<...>.fxm       hand pieces; other .fxm: gun
//           bhw/<name>/<...>_bone.lma         a rig where no _bone.fxa is (the
//                                             pack rules allow no .fxa or .fxm
//                                             here); then the folder's other
//                                             .lma files are its pieces
//           <carried key>.lma                 third-person weapon with grip
//           <name>.fpd                        spent cases
//   force   <folder>/cv_c_<name>_bone.fxa     a character's rig
//           <folder>/<...>.fxm                its body pieces
//           <folder>/<variant>/<...>.fxm      the pieces of a variant
//           motion/<motion>.lma               base characters' motions
//           x/<id>/cv_c_<name>/motion/...     a pack character's own
//           <part model>.lma or .fxa          worn parts
//           <undead folder>/<...>.fxa/.fxm    an undead's pieces, and its
//           <undead folder>/<motion>.lma      motions
// Pieces join their skeleton by node name. A carried model's hand meshes
// get the name prefix "hands:" and its gun meshes "gun:" (unless they carry
// it already); its rig names its nodes with the same prefixes, which the
// match reads for the hand and gun boxes. Builders run on loader threads
// and read through the data root; what they return is a plain value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/model.h"

namespace cv1::data {
class GameData;
}

namespace cv {

struct CarriedAsset {
    std::string name;   // "m4a1"; a pack gun's folder "x/<id>/bhw/<name>"
    std::string folder; // key prefix without the last "/"
    std::string motion; // key of cv_a_g_<name>.lma
    std::string rig;    // key of its _bone.fxa, empty when none
    std::vector<std::string> hands;
    std::vector<std::string> weapon;
};

struct CharacterAsset {
    std::string name; // "artc"; a pack character's folder "x/<id>/cv_c_<name>"
    std::string folder;
    std::string rig;
    std::vector<std::string> pieces;
    std::string motion_folder; // ends with "/"
};

struct CarriedModel {
    Model model; // hands and gun on one skeleton, with their motions
    std::optional<eng::Vec3> camera_point;

    static std::optional<CarriedModel> build(cv1::data::GameData& data, const CarriedAsset& asset,
                                             std::string* error);
};

std::vector<CarriedAsset> carried_asset_paths(cv1::data::GameData& data);
// With a name (lower case), only the characters of that name.
std::vector<CharacterAsset> character_asset_paths(cv1::data::GameData& data,
                                                  std::string_view name = {});

std::optional<Model> assemble_character(cv1::data::GameData& data, const CharacterAsset& asset,
                                        std::string_view variant,
                                        const std::vector<std::string>& parts, std::string* error);
std::optional<Model> build_character(cv1::data::GameData& data, const CharacterAsset& asset,
                                     std::string_view extra_motion, std::string* error);
std::optional<Model> build_folder_model(cv1::data::GameData& data, std::string_view folder,
                                        std::string* error);
std::optional<Model> load_attachment_points(cv1::data::GameData& data, std::string_view key,
                                            std::string* error);
std::optional<Model> load_cartridge(cv1::data::GameData& data, std::string_view name,
                                    std::string* error);
// Paths begin with a library name: "weapon/cv_c_cannon_body".
std::optional<Model> load_model_geometry(cv1::data::GameData& data, std::string_view model_path,
                                         std::string_view skeleton_path, std::string* error);

// The motion bound to the model's nodes; none when the file is missing,
// unreadable, or animates none of the model's nodes.
std::optional<ModelAnimation> load_character_motions(cv1::data::GameData& data, const Model& model,
                                                     std::string_view motion);
// "<folder>/<motion>.lma" of the force library, its tracks bound by name
// when posed.
std::optional<ModelAnimation> load_motions(cv1::data::GameData& data, std::string_view folder,
                                           std::string_view motion);

// Adds a piece's meshes, textures and points to the model, its nodes joined
// to the model's by name; nodes the model lacks are appended when
// `add_nodes`, else the piece is refused (false, the node's name in
// *missing_node).
bool merge_piece(Model& model, const Model& piece, std::string_view mesh_prefix, bool add_nodes,
                 std::string* missing_node);

} // namespace cv
