/*
 * Finds the files that make up guns and characters in the asset libraries and assembles them into
 * models. Discovery scans library listings and yields sets of keys; the builders load a skeleton
 * from such a set, merge mesh pieces into it by node name, and then compute the node boxes. Clips
 * are tied to a model by node name as well, so binding has to follow the merging of pieces that
 * can add nodes. Failures come back as empty results, in most builders with a text for the caller
 * that names the file or folder concerned.
 */
#include "data/assets.h"

#include <algorithm>

#include "data/game_data.h"
#include "data/library.h"
#include "data/names.h"
#include "data/stand_in.h"
#include "data/status.h"
#include "eng/text.h"

namespace cv {

using cv1::data::GameData;
using cv1::data::Status;

namespace {

constexpr int weapon_library = 1;
constexpr int force_library = 2;

void set_error(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Gives the part before the last slash, without it: "a/b/c.lma" yields "a/b", and a key with no
// slash yields "".
std::string folder_of(std::string_view key)
{
    const size_t slash = key.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(key.substr(0, slash));
}

// Keys directly inside the folder ("" for the top) ending with the suffix.
std::vector<std::string> files_in(const cv1::data::AssetLibrary& library, const std::string& folder,
                                  std::string_view suffix)
{
    std::vector<std::string> keys;
    const std::string prefix = folder.empty() ? folder : folder + "/";
    // The listing also returns keys from deeper folders, so a further slash past the prefix rules
    // a key out: for folder "a", "a/b.fxm" stays and "a/b/c.fxm" goes.
    for (const cv1::data::ListedEntry& e : library.list(prefix, suffix))
        if (e.key.find('/', prefix.size()) == std::string::npos) keys.push_back(e.key);
    return keys;
}

std::optional<Model> read_model(GameData& data, int library, const std::string& key,
                                std::string* error, std::optional<eng::Vec3>* camera = nullptr)
{
    const auto bytes = data.read_named(library, key);
    if (!bytes) {
        set_error(error, file_error(key, Status::entry_not_found));
        return std::nullopt;
    }
    Model model;
    const Status status = read_model_file(bytes->data(), bytes->size(), model, camera);
    if (status != Status::ok) {
        set_error(error, file_error(key, status));
        return std::nullopt;
    }
    return model;
}

std::optional<std::vector<ModelAnimation>> read_motions(GameData& data, int library,
                                                        const std::string& key, std::string* error)
{
    const auto bytes = data.read_named(library, key);
    if (!bytes) {
        set_error(error, file_error(key, Status::entry_not_found));
        return std::nullopt;
    }
    std::vector<ModelAnimation> clips;
    const Status status = read_motion_file(bytes->data(), bytes->size(), clips);
    if (status != Status::ok) {
        set_error(error, file_error(key, status));
        return std::nullopt;
    }
    return clips;
}

// Binds the tracks to the model's nodes and drops those it lacks; false when
// none is left.
bool bind(const Model& model, ModelAnimation& motion)
{
    std::vector<MotionTrack> kept;
    for (MotionTrack& track : motion.tracks) {
        // A negative index means that the model has no node of that name. Surviving tracks keep
        // their order, and a clip for which this returns false is left with no tracks.
        track.node = Model::node_index(model, track.node_name.data(), track.node_name.size());
        if (track.node >= 0) kept.push_back(std::move(track));
    }
    motion.tracks = std::move(kept);
    return !motion.tracks.empty();
}

// Reads one piece and merges it. With add_nodes false the model's skeleton is fixed, and a piece
// that names a node outside it fails the whole call; with true, such nodes are appended.
bool add_piece(GameData& data, int library, Model& model, const std::string& key,
               std::string_view prefix, bool add_nodes, std::string* error)
{
    std::optional<Model> piece = read_model(data, library, key, error);
    if (!piece) return false;
    std::string missing;
    if (!merge_piece(model, *piece, prefix, add_nodes, &missing)) {
        set_error(error, key + ": " + cv1::data::status_text(Status::unknown_node) + " (" +
                             missing + " is not in the skeleton)");
        return false;
    }
    return true;
}

std::optional<Model> load_rig(GameData& data, int library, const std::string& key,
                              const std::string& owner, std::string* error,
                              std::optional<eng::Vec3>* camera = nullptr)
{
    // Without a key there is no file to name, so the message names the owner instead. A file that
    // reads well but has no nodes gets the same status under its own key.
    if (key.empty()) {
        set_error(error, owner + ": " + cv1::data::status_text(Status::missing_skeleton));
        return std::nullopt;
    }
    std::optional<Model> rig = read_model(data, library, key, error, camera);
    if (rig && rig->nodes.empty()) {
        set_error(error, key + ": " + cv1::data::status_text(Status::missing_skeleton));
        return std::nullopt;
    }
    return rig;
}

} // namespace

// [SECTION] Merging

bool merge_piece(Model& model, const Model& piece, std::string_view mesh_prefix, bool add_nodes,
                 std::string* missing_node)
{
    // Maps each node index of the piece to its index in the merged model. New nodes wait in
    // `added` until all checks have passed, so a false return leaves the model unchanged.
    std::vector<uint32_t> map(piece.nodes.size());
    std::vector<ModelNode> added;
    for (size_t i = 0; i < piece.nodes.size(); ++i) {
        const ModelNode& node = piece.nodes[i];
        int found = Model::node_index(model, node.name.data(), node.name.size());
        // A name may repeat within the piece, so nodes waiting to be added are searched too. Their
        // final index is the current node count plus their position, which holds because they are
        // appended in the same order.
        if (found < 0)
            for (size_t k = 0; k < added.size(); ++k)
                if (added[k].name == node.name) found = static_cast<int>(model.nodes.size() + k);
        if (found < 0) {
            if (!add_nodes) {
                if (missing_node) *missing_node = node.name;
                return false;
            }
            ModelNode copy = node;
            // The parent index counts in the piece and has to be translated. Its map slot is
            // filled only if the parent came earlier in the piece, so nodes must be stored parents
            // first.
            copy.parent = node.parent >= 0 ? static_cast<int32_t>(map[node.parent]) : -1;
            // With 10 nodes in the model and 2 waiting, the next new node gets index 12.
            found = static_cast<int>(model.nodes.size() + added.size());
            added.push_back(std::move(copy));
        }
        map[i] = static_cast<uint32_t>(found);
    }
    // The limit applies to the merged total and is tested before the first change to the model.
    if (model.nodes.size() + added.size() > model_max_nodes) {
        if (missing_node) *missing_node = "(too many nodes)";
        return false;
    }
    for (ModelNode& n : added)
        model.nodes.push_back(std::move(n));
    // The piece's textures go behind the existing ones, so its mesh texture indices shift by the
    // old count: with 3 textures present, index 1 becomes 4. Negative indices stay as they are.
    const int32_t texture_base = static_cast<int32_t>(model.textures.size());
    model.textures.insert(model.textures.end(), piece.textures.begin(), piece.textures.end());
    // A point already in the model wins over one of the same name from the piece, so the order of
    // merging decides which is kept. Points whose node index lies outside the piece are dropped.
    for (const ModelPoint& p : piece.points)
        if (p.node < map.size() && !Model::find_point(model, p.name))
            model.points.push_back({p.name, map[p.node]});
    for (const ModelMesh& mesh : piece.meshes) {
        ModelMesh copy = mesh;
        // The prefix is added only where the name lacks it, so it is not doubled. An empty prefix
        // matches any name and leaves it alone.
        if (!starts_with(mesh.name, mesh_prefix)) copy.name = std::string(mesh_prefix) + mesh.name;
        if (copy.texture >= 0) copy.texture += texture_base;
        for (ModelVertex& v : copy.vertices)
            for (int k = 0; k < 4; ++k) {
                // Vertex bones count in the piece's nodes and are rewritten to the merged model's.
                // The map can give more than the 8 bits of a bone slot hold, so index 255 still
                // fits, while 256 loses its influence. An index outside the piece falls back to
                // node 0.
                const uint32_t bone = v.bones[k] < map.size() ? map[v.bones[k]] : 0;
                if (bone > 255) {
                    v.weights[k] = 0.0f; // past what a vertex can name
                    v.bones[k] = 0;
                } else {
                    v.bones[k] = static_cast<uint8_t>(bone);
                }
            }
        model.meshes.push_back(std::move(copy));
    }
    return true;
}

// [SECTION] Discovery

std::vector<CarriedAsset> carried_asset_paths(GameData& data)
{
    std::vector<CarriedAsset> assets;
    const auto library = data.library(weapon_library);
    if (!library) return assets;
    for (const cv1::data::ListedEntry& e : library->list("", ".lma")) {
        const std::string_view file = cv1::data::file_name(e.key);
        // Clip files are what reveal a gun's folder. Skeletons that share the prefix are skipped
        // here, or one could be taken for the clip.
        if (!starts_with(file, "cv_a_g_") || file.ends_with("_bone.lma")) continue;
        std::string folder = folder_of(e.key);
        // Files at the top of the library belong to no folder and cannot form a gun.
        if (folder.empty()) continue;
        // One gun per folder: its clip file is cv_a_g_<folder name>.lma when
        // there is one (other cv_a_g_ files may be its pieces), else the first.
        const bool named = file.substr(7, file.size() - 11) == cv1::data::file_name(folder);
        // Only the last asset is compared, so this grouping relies on the listing giving a
        // folder's clip files one after another. A later file replaces the first clip only when it
        // bears the folder's name: in "bhw/abc", "cv_a_g_abc.lma" has 14 characters, and the 3
        // from position 7 are "abc".
        if (!assets.empty() && assets.back().folder == folder) {
            if (named) assets.back().motion = e.key;
            continue;
        }
        CarriedAsset a;
        a.folder = std::move(folder);
        // The name drops the leading "bhw/", while the folder keeps it because the file lookups
        // below need the full path.
        a.name = starts_with(a.folder, "bhw/") ? a.folder.substr(4) : a.folder;
        a.motion = e.key;
        assets.push_back(std::move(a));
    }
    for (CarriedAsset& a : assets) {
        // Sorts a piece by its file name: "cv_a_h_" goes to the hands, anything else to the
        // weapon. The two lists get different mesh prefixes when the model is built.
        auto add_piece_key = [&a](const std::string& key) {
            (starts_with(cv1::data::file_name(key), "cv_a_h_") ? a.hands : a.weapon).push_back(key);
        };
        const auto rigs = files_in(*library, a.folder, "_bone.fxa");
        if (!rigs.empty()) a.rig = rigs.front();
        for (const std::string& piece : files_in(*library, a.folder, ".fxm"))
            add_piece_key(piece);
        // An ".fxa" skeleton settles the gun, and its ".lma" files are then not treated as pieces.
        if (!a.rig.empty()) continue;
        // The pack rules let the weapon library hold no ".fxa" or ".fxm"
        // file, so a pack gun's rig is "<...>_bone.lma" and its pieces are
        // the folder's other ".lma" files.
        const auto lma_rigs = files_in(*library, a.folder, "_bone.lma");
        // A gun with no skeleton of either kind stays in the list with an empty rig; building it
        // later fails with the missing skeleton status.
        if (lma_rigs.empty()) continue;
        a.rig = lma_rigs.front();
        // Runs after the clip has been settled, so the remaining "cv_a_g_" files, which did not
        // become the clip, count as weapon pieces.
        for (const std::string& key : files_in(*library, a.folder, ".lma"))
            if (key != a.motion && key != a.rig) add_piece_key(key);
    }
    return assets;
}

std::vector<CharacterAsset> character_asset_paths(GameData& data, std::string_view name)
{
    std::vector<CharacterAsset> assets;
    const auto library = data.library(force_library);
    if (!library) return assets;
    for (const cv1::data::ListedEntry& e : library->list("", "_bone.fxa")) {
        const std::string_view file = cv1::data::file_name(e.key);
        // "cv_c_" and "_bone.fxa" take 14 characters together, and at least one must remain for
        // the name. "cv_c_bone.fxa" has both the prefix and the suffix by sharing an underscore,
        // but at 13 characters the length below would wrap.
        if (!starts_with(file, "cv_c_") || file.size() <= 14) continue;
        CharacterAsset a;
        a.folder = folder_of(e.key);
        const std::string stem(file.substr(5, file.size() - 5 - 9));
        const bool pack = starts_with(a.folder, "x/");
        // A folder under "x/" is named by its whole path, other characters by the middle of the
        // skeleton's file name: "cv_c_abc_bone.fxa" gives "abc". An empty name argument selects
        // all of them.
        a.name = pack ? a.folder : stem;
        if (!name.empty() && a.name != name) continue;
        a.rig = e.key;
        a.pieces = files_in(*library, a.folder, ".fxm");
        // Characters under "x/" look for motions in their own folder first; the others go straight
        // to the shared one.
        a.motion_folder = pack ? a.folder + "/motion/" : "motion/";
        assets.push_back(std::move(a));
    }
    return assets;
}

// [SECTION] Builders

std::optional<CarriedModel> CarriedModel::build(GameData& data, const CarriedAsset& asset,
                                                std::string* error)
{
    CarriedModel carried;
    // The camera point is taken from the skeleton file alone; the pieces are read without asking
    // for one.
    std::optional<Model> rig =
        load_rig(data, weapon_library, asset.rig, asset.folder, error, &carried.camera_point);
    if (!rig) return std::nullopt;
    carried.model = std::move(*rig);
    // Hands are merged before the weapon, so where both define a point of the same name, the one
    // from the hands stays. Both may bring nodes that the skeleton lacks.
    for (const std::string& key : asset.hands)
        if (!add_piece(data, weapon_library, carried.model, key, "hands:", true, error))
            return std::nullopt;
    for (const std::string& key : asset.weapon)
        if (!add_piece(data, weapon_library, carried.model, key, "gun:", true, error))
            return std::nullopt;
    // Clips are bound after all pieces are in, so that tracks for nodes added by hands or weapon
    // find them. A clip with no matching track is dropped without failing the build, whereas an
    // unreadable clip file fails it.
    auto clips = read_motions(data, weapon_library, asset.motion, error);
    if (!clips) return std::nullopt;
    for (ModelAnimation& clip : *clips)
        if (bind(carried.model, clip))
            carried.model.motions.push_back(std::make_shared<ModelAnimation>(std::move(clip)));
    compute_node_boxes(carried.model);
    return carried;
}

std::optional<Model> assemble_character(GameData& data, const CharacterAsset& asset,
                                        std::string_view variant,
                                        const std::vector<std::string>& parts, std::string* error)
{
    std::optional<Model> model = load_rig(data, force_library, asset.rig, asset.folder, error);
    if (!model) return std::nullopt;
    std::vector<std::string> pieces = asset.pieces;
    if (!variant.empty()) {
        const auto library = data.library(force_library);
        // A variant replaces the default pieces completely: they are looked up in the subfolder of
        // that name, and finding none is an error, not a return to the defaults.
        pieces = library ? files_in(*library, asset.folder + "/" + std::string(variant), ".fxm")
                         : std::vector<std::string>{};
        if (pieces.empty()) {
            set_error(error, asset.folder + ": no pieces of the variant " + std::string(variant));
            return std::nullopt;
        }
    }
    for (const std::string& key : pieces)
        if (!add_piece(data, force_library, *model, key, "", false, error)) return std::nullopt;
    for (const std::string& part : parts) {
        // Parts come without an extension; ".lma" is tried first and ".fxa" only when that is not
        // found. They are merged after the pieces and, like them, must fit the existing skeleton.
        std::optional<cv1::data::EntryId> id = data.find(force_library, part + ".lma");
        if (!id) id = data.find(force_library, part + ".fxa");
        if (!id) {
            set_error(error, part + ": " + cv1::data::status_text(Status::entry_not_found));
            return std::nullopt;
        }
        if (!add_piece(data, force_library, *model, data.entry_name(force_library, *id), "", false,
                       error))
            return std::nullopt;
    }
    model->motion_folder = asset.motion_folder;
    // Comes last because the boxes have to cover the meshes of all merged pieces and parts.
    compute_node_boxes(*model);
    return model;
}

std::optional<Model> build_character(GameData& data, const CharacterAsset& asset,
                                     std::string_view extra_motion, std::string* error)
{
    std::optional<Model> model = assemble_character(data, asset, {}, {}, error);
    // When assembly failed, the error text is already set and the empty result is passed on as it
    // is.
    if (!model || extra_motion.empty()) return model;
    std::optional<ModelAnimation> motion = load_character_motions(data, *model, extra_motion);
    // The motion loader gives no reason, so an absent file, an unreadable one and a clip that
    // matches no node all end in this message. A requested motion that fails discards the finished
    // model too.
    if (!motion) {
        set_error(error, std::string(extra_motion) + ": " +
                             cv1::data::status_text(Status::missing_motion));
        return std::nullopt;
    }
    model->motions.push_back(std::make_shared<ModelAnimation>(std::move(*motion)));
    return model;
}

std::optional<Model> build_folder_model(GameData& data, std::string_view folder, std::string* error)
{
    const auto library = data.library(force_library);
    const std::string dir(folder);
    // A skeleton is optional here. The first one found becomes the base; any further "_bone.fxa"
    // files are merged as ordinary pieces.
    std::vector<std::string> rigs =
        library ? files_in(*library, dir, "_bone.fxa") : std::vector<std::string>{};
    std::vector<std::string> pieces;
    if (library)
        for (const char* suffix : {".fxa", ".fxm"})
            for (std::string& key : files_in(*library, dir, suffix))
                if (rigs.empty() || key != rigs.front()) pieces.push_back(std::move(key));
    // A library that is not available leaves both lists empty and so ends here as well.
    if (rigs.empty() && pieces.empty()) {
        set_error(error, dir + ": " + cv1::data::status_text(Status::entry_not_found) +
                             " (the folder holds no model pieces)");
        return std::nullopt;
    }
    // Without a skeleton the model starts empty, and the pieces supply the nodes themselves, which
    // is why they are merged with add_nodes set.
    Model model;
    if (!rigs.empty()) {
        std::optional<Model> rig = load_rig(data, force_library, rigs.front(), dir, error);
        if (!rig) return std::nullopt;
        model = std::move(*rig);
    }
    for (const std::string& key : pieces)
        if (!add_piece(data, force_library, model, key, "", true, error)) return std::nullopt;
    model.motion_folder = dir + "/";
    compute_node_boxes(model);
    return model;
}

std::optional<Model> load_attachment_points(GameData& data, std::string_view key,
                                            std::string* error)
{
    const std::optional<cv1::data::EntryId> id =
        data.find(weapon_library, std::string(key) + ".lma");
    if (!id) {
        set_error(error,
                  std::string(key) + ".lma: " + cv1::data::status_text(Status::entry_not_found));
        return std::nullopt;
    }
    // The lookup yields an id; entry_name turns it into the key that read_model takes and that
    // appears in its messages.
    return read_model(data, weapon_library, data.entry_name(weapon_library, *id), error);
}

std::optional<Model> load_cartridge(GameData& data, std::string_view name, std::string* error)
{
    const std::optional<cv1::data::EntryId> id =
        data.find(weapon_library, std::string(name) + ".fpd");
    if (!id) {
        set_error(error,
                  std::string(name) + ".fpd: " + cv1::data::status_text(Status::entry_not_found));
        return std::nullopt;
    }
    return read_model(data, weapon_library, data.entry_name(weapon_library, *id), error);
}

std::optional<Model> load_model_geometry(GameData& data, std::string_view model_path,
                                         std::string_view skeleton_path, std::string* error)
{
    // Splits a path at its first slash into library name and key, so "lib/a/b" looks for "a/b" in
    // the library called "lib". Returns the library index and fills in the entry's full name, or
    // returns -1 with the error set. A path without a slash counts as an unknown library.
    auto locate = [&](std::string_view path, std::string& key) -> int {
        const size_t slash = path.find('/');
        int library = -1;
        if (slash != std::string_view::npos)
            for (int i = 0; i < cv1::data::library_count; ++i)
                if (path.substr(0, slash) == cv1::data::library_name(i)) library = i;
        if (library < 0) {
            set_error(error,
                      std::string(path) + ": " + cv1::data::status_text(Status::unknown_library));
            return -1;
        }
        const std::optional<cv1::data::EntryId> id =
            data.find_any_extension(library, path.substr(slash + 1));
        if (!id) {
            set_error(error,
                      std::string(path) + ": " + cv1::data::status_text(Status::entry_not_found));
            return -1;
        }
        key = data.entry_name(library, *id);
        return library;
    };
    std::string model_key;
    const int model_library = locate(model_path, model_key);
    if (model_library < 0) return std::nullopt;
    // With no separate skeleton the file is returned as read, without the merge or the box
    // computation below.
    if (skeleton_path.empty()) return read_model(data, model_library, model_key, error);
    std::string skeleton_key;
    // The skeleton is located on its own, so it may come from a different library than the model.
    // The model is then merged into it as a piece and must not name nodes that the skeleton lacks.
    const int skeleton_library = locate(skeleton_path, skeleton_key);
    if (skeleton_library < 0) return std::nullopt;
    std::optional<Model> model =
        load_rig(data, skeleton_library, skeleton_key, std::string(skeleton_path), error);
    if (!model) return std::nullopt;
    if (!add_piece(data, model_library, *model, model_key, "", false, error)) return std::nullopt;
    compute_node_boxes(*model);
    return model;
}

// [SECTION] Motions

std::optional<ModelAnimation> load_character_motions(GameData& data, const Model& model,
                                                     std::string_view motion)
{
    const std::string folder = model.motion_folder.empty() ? "motion/" : model.motion_folder;
    std::string key = folder + std::string(motion) + ".lma";
    auto bytes = data.read_named(force_library, key);
    // The shared folder is tried only when the model's own has no such file. A file that is found
    // there but cannot be read ends the search with an empty result.
    if (!bytes && folder != "motion/") {
        key = "motion/" + std::string(motion) + ".lma";
        bytes = data.read_named(force_library, key);
    }
    if (!bytes) return std::nullopt;
    std::vector<ModelAnimation> clips;
    if (read_motion_file(bytes->data(), bytes->size(), clips) != Status::ok) return std::nullopt;
    // Only the first clip of the file is used, and it takes the requested name in place of the
    // stored one.
    ModelAnimation clip = std::move(clips.front());
    clip.name = std::string(motion);
    if (!bind(model, clip)) return std::nullopt;
    return clip;
}

std::optional<ModelAnimation> load_motions(GameData& data, std::string_view folder,
                                           std::string_view motion)
{
    // Looks in the given folder alone, with no fallback to "motion/". The clip is not bound to a
    // model here, so its tracks still have to be matched by node name before their node indices
    // are used.
    const std::string key = std::string(folder) + "/" + std::string(motion) + ".lma";
    const auto bytes = data.read_named(force_library, key);
    if (!bytes) return std::nullopt;
    std::vector<ModelAnimation> clips;
    if (read_motion_file(bytes->data(), bytes->size(), clips) != Status::ok) return std::nullopt;
    ModelAnimation clip = std::move(clips.front());
    clip.name = std::string(motion);
    return clip;
}

} // namespace cv
