/*
 * Holds three folder paths and a fixed table of library slots, all behind one mutex. Every lookup
 * goes through library(), which returns a finished slot, waits for another thread's build, or
 * builds with the lock released and then publishes the result. A change of folder empties the
 * slots and raises generation_, which is how a build still running finds out that its result no
 * longer belongs in the table.
 */
#include "data/game_data.h"

#include <filesystem>

namespace cv1::data {

namespace {

std::string canonical_or_empty(const std::string& folder)
{
    // Empty stands for no folder and has to stay empty, because AssetLibrary::build skips a source
    // by that test alone.
    if (folder.empty()) return std::string();
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a folder
    // that is not there yet still gets a path.
    std::filesystem::path p = std::filesystem::weakly_canonical(folder, ec);
    if (ec) p = std::filesystem::absolute(folder, ec);
    return p.string();
}

} // namespace

// [SECTION] Folders

void GameData::drop_libraries()
{
    // This clears building too, so a thread woken below finds the slot free and starts its own
    // build from the new folders, while the old builder is still at work.
    for (Slot& slot : slots_)
        slot = Slot{};
    ++generation_;
    built_.notify_all();
}

bool GameData::set_root(const std::string& folder)
{
    if (!is_data_folder(folder)) return false;
    // Resolved before locking, since it goes to the file system and the mutex is meant to be held
    // briefly.
    std::string canonical = canonical_or_empty(folder);
    std::lock_guard<std::mutex> lock(mutex_);
    root_ = std::move(canonical);
    drop_libraries();
    return true;
}

void GameData::set_patch_folder(const std::string& folder)
{
    std::string canonical = canonical_or_empty(folder);
    std::lock_guard<std::mutex> lock(mutex_);
    patch_ = std::move(canonical);
    drop_libraries();
}

void GameData::set_overlay_folder(const std::string& folder)
{
    std::string canonical = canonical_or_empty(folder);
    std::lock_guard<std::mutex> lock(mutex_);
    overlay_ = std::move(canonical);
    drop_libraries();
}

std::string GameData::root() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return root_;
}

std::string GameData::patch_folder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return patch_;
}

std::string GameData::overlay_folder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return overlay_;
}

// [SECTION] Libraries

std::shared_ptr<const AssetLibrary> GameData::library(int id)
{
    if (id < 0 || id >= library_count) return nullptr;
    std::vector<LibrarySource> sources;
    uint64_t generation = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Slot& slot = slots_[id];
        // The wait releases the mutex, so the slot may come back either built or emptied by a
        // folder change; both are handled below.
        built_.wait(lock, [&] { return !slot.building; });
        // Tests the flag and not the pointer: a library without entries is null yet built, and
        // must not be searched for again on each call.
        if (slot.built) return slot.library;
        slot.building = true;
        generation = generation_;
        // Order is priority, lowest first: a patch entry replaces an overlay entry, which replaces
        // a root entry of the same key.
        sources = {{root_, false}, {overlay_, false}, {patch_, true}};
    }

    std::shared_ptr<const AssetLibrary> built = AssetLibrary::build(library_name(id), sources);

    std::lock_guard<std::mutex> lock(mutex_);
    // A folder that changed meanwhile has already emptied the slot; this
    // result still answers the question asked before the change.
    if (generation == generation_) {
        // After a folder change the slot may already belong to a newer build, so a stale builder
        // must leave all three fields alone, building included.
        slots_[id].library = built;
        slots_[id].built = true;
        slots_[id].building = false;
        built_.notify_all();
    }
    return built;
}

// An id is only a position inside the library that gave it. After a folder change the same number
// may name another entry, so look it up again.
std::optional<std::vector<uint8_t>> GameData::read(int library_id, EntryId id)
{
    auto lib = library(library_id);
    return lib ? lib->read(id) : std::nullopt;
}

std::optional<std::vector<uint8_t>> GameData::read_named(int library_id, std::string_view name)
{
    // One handle serves both the find and the read, so a folder change in between cannot pair an
    // id with the wrong library.
    auto lib = library(library_id);
    if (!lib) return std::nullopt;
    auto id = lib->find(name);
    return id ? lib->read(*id) : std::nullopt;
}

std::optional<EntryId> GameData::find(int library_id, std::string_view name)
{
    auto lib = library(library_id);
    return lib ? lib->find(name) : std::nullopt;
}

std::optional<EntryId> GameData::find_any_extension(int library_id, std::string_view name)
{
    auto lib = library(library_id);
    return lib ? lib->find_any_extension(name) : std::nullopt;
}

std::optional<EntryId> GameData::find_in(int library_id, std::string_view folder,
                                         std::string_view name)
{
    auto lib = library(library_id);
    return lib ? lib->find_in(folder, name) : std::nullopt;
}

std::string GameData::entry_name(int library_id, EntryId id)
{
    auto lib = library(library_id);
    return lib ? lib->entry_name(id) : std::string();
}

std::vector<ListedEntry> GameData::list(int library_id, std::string_view prefix,
                                        std::string_view suffix)
{
    auto lib = library(library_id);
    return lib ? lib->list(prefix, suffix) : std::vector<ListedEntry>();
}

bool GameData::from_patch(int library_id, EntryId id)
{
    auto lib = library(library_id);
    return lib && lib->from_patch(id);
}

} // namespace cv1::data
