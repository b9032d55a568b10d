// The data root: the Corvane data folder, an overlay folder and the patch
// folder in which content packs are laid out as plain archives, and the
// nine asset libraries built from them on first use.
//
// Any thread. One mutex guards the folders and the library slots; it is held
// only to look a slot up or to change the folders, never while a library is
// built or read, so a thread building one library does not hold up readers
// of another. Each library is built once (other threads asking for it wait
// for that build) and is immutable, so its handle may be read from any
// thread. Changing a folder drops every library; handles given out earlier
// keep working on what they were built from. Depends on eng/files only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/library.h"
#include "data/names.h"

namespace cv1::data {

class GameData {
public:
    GameData() = default;
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // False, changing nothing, when the folder is no Corvane data folder;
    // else adopts its canonical path and drops every library.
    bool set_root(const std::string& folder);
    // Adopts the canonical path (empty: none) and drops every library, so the
    // next use reads the folder's archives over the base data.
    void set_patch_folder(const std::string& folder);
    // A second layer between the root and the patch folder; empty: none.
    void set_overlay_folder(const std::string& folder);

    std::string root() const; // empty while none is set
    std::string patch_folder() const;
    std::string overlay_folder() const;

    // Builds the library on first use and keeps it; null when the id names no
    // library or no folder holds an entry of it.
    std::shared_ptr<const AssetLibrary> library(int id);

    std::optional<std::vector<uint8_t>> read(int library_id, EntryId id);
    // The bytes of the entry that find() names; none when missing or
    // unreadable.
    std::optional<std::vector<uint8_t>> read_named(int library_id, std::string_view name);
    std::optional<EntryId> find(int library_id, std::string_view name);
    std::optional<EntryId> find_any_extension(int library_id, std::string_view name);
    std::optional<EntryId> find_in(int library_id, std::string_view folder, std::string_view name);
    std::string entry_name(int library_id, EntryId id);
    std::vector<ListedEntry> list(int library_id, std::string_view prefix, std::string_view suffix);
    bool from_patch(int library_id, EntryId id);

private:
    struct Slot {
        std::shared_ptr<const AssetLibrary> library;
        bool built = false;
        bool building = false;
    };

    void drop_libraries(); // with the mutex held

    mutable std::mutex mutex_;
    std::condition_variable built_;
    std::string root_;
    std::string overlay_;
    std::string patch_;
    uint64_t generation_ = 0; // raised by every change of a folder
    Slot slots_[library_count];
};

} // namespace cv1::data
