// One built asset library: the archives and loose files of one library
// folder in the root, overlay and patch folders, with its key indexes.
//
// Built once by AssetLibrary::build and never changed afterwards, so any
// number of threads may look up and read at the same time: archive data are
// read with positioned reads on file handles the library keeps open. Keys
// are eng::fs::normalise_key forms (lower case, "/" separators); every
// lookup normalises the name it is given the same way. Logs "CV: " lines
// for archives it cannot read and skips them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "eng/files.h"

namespace cv1::data {

// Archive index in the low 32 bits, entry index in the high 32 bits.
using EntryId = uint64_t;

constexpr EntryId make_entry_id(uint32_t archive, uint32_t entry)
{
    return static_cast<EntryId>(archive) | static_cast<EntryId>(entry) << 32;
}
constexpr uint32_t entry_archive(EntryId id)
{
    return static_cast<uint32_t>(id);
}
constexpr uint32_t entry_index(EntryId id)
{
    return static_cast<uint32_t>(id >> 32);
}

struct ListedEntry {
    std::string key;
    EntryId id = 0;
};

// A folder that holds library folders ("area", "weapon", ...).
struct LibrarySource {
    std::string folder;
    bool from_patch = false;
};

class AssetLibrary {
public:
    // Gathers the library folder `name` of each source in order, later
    // sources overriding earlier ones for equal keys. In each folder the
    // top-level "*.cvf" and "*.mrg" files come first, in byte order of their
    // names, then every other file below it as a loose entry. Null when no
    // source holds an entry.
    static std::shared_ptr<const AssetLibrary> build(std::string_view name,
                                                     const std::vector<LibrarySource>& sources);

    // The exact key, else the first key in key order that ends in "/" + name.
    std::optional<EntryId> find(std::string_view name) const;
    // As find, then a key with the same name and another extension.
    std::optional<EntryId> find_any_extension(std::string_view name) const;
    // As find_any_extension, among the keys under folder + "/".
    std::optional<EntryId> find_in(std::string_view folder, std::string_view name) const;

    std::optional<std::vector<uint8_t>> read(EntryId id) const;
    std::string entry_name(EntryId id) const; // empty when out of range
    bool from_patch(EntryId id) const;
    // Keys that start with the prefix and end with the suffix, in key order.
    std::vector<ListedEntry> list(std::string_view prefix, std::string_view suffix) const;
    size_t size() const { return keys_.size(); }
    size_t archive_count() const { return archives_.size(); }

    AssetLibrary() = default;
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

private:
    struct Entry {
        std::string key;
        std::string path; // loose files only
        uint64_t offset = 0;
        uint64_t size = 0;
    };
    struct Archive {
        std::string path; // empty for the loose files of a folder
        bool from_patch = false;
        eng::fs::FileHandle file;
        std::vector<Entry> entries;
    };
    struct Key {
        std::string_view key; // into the entry's own key
        EntryId id;
    };

    const Entry* entry(EntryId id) const;
    std::optional<EntryId> lookup(std::string_view prefix, std::string_view name,
                                  bool other_extensions) const;
    void add_folder(const std::string& folder, bool from_patch);
    void index();

    std::vector<std::unique_ptr<Archive>> archives_;
    std::vector<Key> keys_; // sorted, one per key: the last source's entry
    std::unordered_map<std::string_view, std::vector<uint32_t>> by_file_name_;
    std::unordered_map<std::string_view, std::vector<uint32_t>> by_stem_;
};

} // namespace cv1::data
