// Content packs in the application: a server's packs (or a recording's)
// laid out as plain Corvane archives in a folder of their own, made the
// data root's patch folder, their registry installed, and everything that
// cached the old content rebuilt; the unmount undoes all of it. A mount
// always unmounts first, so two sets are never mixed, and the match world
// and the model stage never outlive a change of packs. Main thread only.
#include <filesystem>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/crypto.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/pack/accept.h"
#include "game/pack/pack_set_load.h"
#include "game/pack/registry.h"

namespace tln {

namespace {

// The largest picture side the graphics device takes.
constexpr uint32_t picture_side_limit = 4096;

// A new folder name for every mount, so that nothing of an earlier set's
// lay-out can be read as this one's.
std::string fresh_mount_folder(const std::string& cache_folder)
{
    uint8_t random[4];
    eng::crypto::random_bytes(random, sizeof random);
    const std::string name =
        eng::format("%02x%02x%02x%02x", random[0], random[1], random[2], random[3]);
    return (std::filesystem::path(cache_folder) / "mounted" / name).string();
}

} // namespace

void App::stop_model_stage()
{
    if (!model_stage) return;
    model_stage->stop();
    model_stage.reset();
}

void App::restart_model_stage()
{
    stop_model_stage();
    model_stage = std::make_unique<ModelStage>();
    model_stage->start(*this);
}

bool App::mount_packs(const std::vector<std::string>& files, const eng::json::Value& manifest,
                      const std::string& digest, std::string* error)
{
    if (files.empty()) {
        if (!packs_folder.empty() || mounted_registry != 0) pack_unmount_requested = true;
        return true;
    }
    if (!loaded.load()) {
        const char* reason = "The game is still starting: join again in a moment.";
        eng::log_message(2, "Packs: refused: %s", reason);
        if (error) *error = reason;
        return false;
    }
    unmount_packs();
    // The recording these packs are for, if any, ends with the world.
    close_world();
    pack_unmount_requested = false;
    if (!base_index_built) {
        base_index.build(data);
        base_index_built = true;
    }
    stop_model_stage();
    packs_folder = fresh_mount_folder(session.cache_folder);

    pack::Registry registry;
    std::string reason;
    if (!pack::accept_server_packs(files, manifest, data, base_index, packs_folder,
                                   picture_side_limit, registry, &reason)) {
        packs_folder.clear();
        restart_model_stage();
        eng::log_message(2, "Packs: refused: %s", reason.c_str());
        if (error) *error = reason;
        return false;
    }
    registry.digest = digest;
    eng::log_message(1, "Packs: mounted %zu (%zu weapons, %zu characters, %zu parts, %zu maps), "
                        "manifest %s",
                     files.size(), registry.weapons.size(), registry.forces.size(),
                     registry.items.size(), registry.maps.size(), digest.substr(0, 12).c_str());
    mounted_registry = pack::install_registry(std::move(registry));
    sound_bank.forget_weapon_sounds();
    refresh_map_lists();
    pack_generation.fetch_add(1);
    restart_model_stage();
    return true;
}

void App::unmount_packs()
{
    pack_unmount_requested = false;
    if (packs_folder.empty() && mounted_registry == 0) return;
    eng::log_message(1, "Packs: unmounted");
    // A recording that mounted these is over: nothing more to ask for.
    close_world();
    pack_unmount_requested = false;
    stop_model_stage();
    pack::clear_registry(mounted_registry);
    mounted_registry = 0;
    data.set_patch_folder("");
    pack::remove_folder(packs_folder);
    packs_folder.clear();
    sound_bank.forget_weapon_sounds();
    refresh_map_lists();
    pack_generation.fetch_add(1);
    restart_model_stage();
}

void App::refresh_map_lists()
{
    std::vector<cv::MapListEntry> maps;
    for (cv::MapListEntry& entry : cv::list_maps(data))
        if (entry.flag == 1) maps.push_back(std::move(entry));
    std::erase_if(map_modes, [](const MapModes& m) { return m.name.rfind("x-", 0) == 0; });
    map_modes_stale = true;
    std::lock_guard<std::mutex> lock(loading_mutex);
    map_list = std::move(maps);
}

} // namespace tln
