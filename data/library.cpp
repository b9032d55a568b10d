/*
 * Collects the entries of one library folder from several sources and indexes them by key. build()
 * calls add_folder() for each source, lowest priority first, and index() once at the end. The
 * indexes hold string views into the keys owned by the entries, so the entry tables must not
 * change after that. A lookup turns a name into an EntryId, entry() turns the id back into a table
 * row, and read() fetches the bytes from a loose file or through an archive's open handle.
 */
#include "data/library.h"

#include <algorithm>
#include <filesystem>

#include "data/archive.h"
#include "data/damage.h"
#include "data/names.h"
#include "eng/log.h"
#include "eng/text.h"

namespace cv1::data {

namespace stdfs = std::filesystem;

namespace {

bool is_archive_name(std::string_view name)
{
    return eng::ends_with_nocase(name, ".cvf") || eng::ends_with_nocase(name, ".mrg");
}

// The name without its extension; a leading "." of a file name starts no
// extension.
std::string_view stem_of(std::string_view key)
{
    size_t slash = key.rfind('/');
    size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = key.rfind('.');
    // The dot must lie beyond the first character of the file name: "x/a.b.c" gives "x/a.b", while
    // "x/.cfg" and "a.b/c" come back whole.
    if (dot == std::string_view::npos || dot <= start) return key;
    return key.substr(0, dot);
}

// `key` is `name`, or ends in "/" + name.
bool names_or_ends_in(std::string_view key, std::string_view name)
{
    if (key.size() == name.size()) return key == name;
    // The character before the match must be a slash, so "x/map.cft" answers to "map.cft" but
    // "x/bigmap.cft" does not.
    return key.size() > name.size() && key.ends_with(name) &&
           key[key.size() - name.size() - 1] == '/';
}

// The place where a real Corvane archive reader joins: every archive file
// goes through here. Only the plain layout is known.
Status open_archive(const std::string& path, eng::fs::FileHandle& file,
                    std::vector<ArchiveEntry>& entries)
{
    if (!file.open(path)) return Status::unreadable_file;
    return read_archive_file(file, entries);
}

} // namespace

// [SECTION] Building

std::shared_ptr<const AssetLibrary> AssetLibrary::build(std::string_view name,
                                                        const std::vector<LibrarySource>& sources)
{
    auto library = std::make_shared<AssetLibrary>();
    for (const LibrarySource& source : sources) {
        if (source.folder.empty()) continue;
        library->add_folder((stdfs::path(source.folder) / name).string(), source.from_patch);
    }
    library->index();
    // An empty library is reported as null, so callers test the handle before using it.
    if (library->keys_.empty()) return nullptr;
    // The source count is the number of archive records: one for each readable archive file and
    // one for each folder that has loose files, not the number of folders passed in.
    eng::log_message(1, "CV: library %.*s: %zu entries from %zu sources",
                     static_cast<int>(name.size()), name.data(), library->keys_.size(),
                     library->archives_.size());
    return library;
}

void AssetLibrary::add_folder(const std::string& folder, bool from_patch)
{
    std::error_code ec;
    if (!stdfs::is_directory(folder, ec)) return;

    std::vector<std::string> archive_paths;
    // With the error_code overloads a failing walk ends the loop and keeps the paths found so far,
    // instead of throwing.
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (it->is_regular_file(fec) && is_archive_name(it->path().filename().string()))
            archive_paths.push_back(it->path().string());
    }
    // Directory order is unspecified. Sorting fixes which archive wins when two in one folder hold
    // the same key: the later name.
    std::sort(archive_paths.begin(), archive_paths.end());

    for (const std::string& path : archive_paths) {
        auto archive = std::make_unique<Archive>();
        archive->path = path;
        archive->from_patch = from_patch;
        std::vector<ArchiveEntry> table;
        Status status = open_archive(path, archive->file, table);
        archive->entries.resize(table.size());
        // The status is tested before each row, so a failed open converts nothing, and one empty
        // key stops the loop and rejects the whole archive below.
        for (size_t i = 0; status == Status::ok && i < table.size(); ++i) {
            Entry& e = archive->entries[i];
            e.key = eng::fs::normalise_key(table[i].name);
            if (e.key.empty()) status = Status::malformed_record;
            e.offset = table[i].offset;
            e.size = table[i].size;
        }
        if (status != Status::ok) {
            eng::log_message(2, "CV: %s: %s", path.c_str(), status_text(status));
            note_damaged_file(path, status_text(status));
            // The bad archive is dropped before it gets a place in archives_, so archive numbers
            // in ids count only the accepted ones.
            continue;
        }
        archives_.push_back(std::move(archive));
    }

    // Keys come from the walk's own paths, so a link keeps its name here.
    auto loose = std::make_unique<Archive>();
    loose->from_patch = from_patch;
    const stdfs::path root(folder);
    stdfs::recursive_directory_iterator it(root, stdfs::directory_options::skip_permission_denied,
                                           ec);
    for (stdfs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        // Top-level archive files were dealt with above, including those that failed. Files with
        // the same extensions in subfolders are kept as plain loose entries.
        if (it.depth() == 0 && is_archive_name(it->path().filename().string())) continue;
        Entry e;
        e.key = eng::fs::normalise_key(it->path().lexically_relative(root).generic_string());
        e.path = it->path().string();
        // read() does not use this for a loose file; it takes the whole file by path.
        e.size = it->file_size(fec);
        if (!e.key.empty()) loose->entries.push_back(std::move(e));
    }
    if (!loose->entries.empty()) {
        // The walk order is unspecified too, and the position in this table becomes part of the
        // id.
        std::sort(loose->entries.begin(), loose->entries.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
        // Added after the archives of the same folder, so a loose file overrides an archived entry
        // with the same key, yet still loses to any later source.
        archives_.push_back(std::move(loose));
    }
}

void AssetLibrary::index()
{
    size_t total = 0;
    for (const auto& a : archives_)
        total += a->entries.size();
    keys_.reserve(total);
    for (uint32_t a = 0; a < archives_.size(); ++a) {
        const auto& entries = archives_[a]->entries;
        for (uint32_t e = 0; e < entries.size(); ++e)
            keys_.push_back(Key{entries[e].key, make_entry_id(a, e)});
    }
    // Stable, so that of equal keys the one added last (the later source,
    // or the later record of one archive) is the last of its run.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Key& x, const Key& y) { return x.key < y.key; });
    // Compacts in place, keeping the last key of each run: a(1), a(2), b(3) becomes a(2), b(3).
    // kept never passes i, so no unread key is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (i + 1 < keys_.size() && keys_[i + 1].key == keys_[i].key) continue;
        keys_[kept++] = keys_[i];
    }
    keys_.resize(kept);

    // Positions are appended in rising order, so each list is in key order, and that makes the
    // first match in lookup() the first in key order. This has to follow the compaction, as the
    // positions refer to the final keys_.
    for (uint32_t i = 0; i < keys_.size(); ++i) {
        by_file_name_[file_name(keys_[i].key)].push_back(i);
        by_stem_[file_name(stem_of(keys_[i].key))].push_back(i);
    }
}

// [SECTION] Lookups

std::optional<EntryId> AssetLibrary::lookup(std::string_view prefix, std::string_view name,
                                            bool other_extensions) const
{
    // Tries the narrowest match first: the full key, then a key ending in the name, then, if
    // allowed, the same two steps with extensions ignored.
    if (name.empty()) return std::nullopt;
    auto rest_of = [&](uint32_t i, std::string_view& rest) {
        std::string_view key = keys_[i].key;
        if (!key.starts_with(prefix)) return false;
        rest = key.substr(prefix.size());
        return true;
    };

    std::string full = std::string(prefix) + std::string(name);
    auto hit = std::lower_bound(keys_.begin(), keys_.end(), std::string_view(full),
                                [](const Key& k, std::string_view v) { return k.key < v; });
    if (hit != keys_.end() && hit->key == full) return hit->id;

    // The prefix is cut off before the ending is compared. With prefix "a/" and name "b/c.x", the
    // key "a/q/b/c.x" matches because its rest "q/b/c.x" ends in "/b/c.x".
    if (auto list = by_file_name_.find(file_name(name)); list != by_file_name_.end()) {
        std::string_view rest;
        for (uint32_t i : list->second)
            if (rest_of(i, rest) && names_or_ends_in(rest, name)) return keys_[i].id;
    }
    if (!other_extensions) return std::nullopt;

    std::string_view stem = stem_of(name);
    auto list = by_stem_.find(file_name(stem));
    if (list == by_stem_.end()) return std::nullopt;
    std::string_view rest;
    // Full stems get a pass of their own, since a mere ending may sort earlier: for "a/b.tga" the
    // key "0/a/b.dds" comes before "a/b.dds", but the latter is the closer match.
    for (uint32_t i : list->second)
        if (rest_of(i, rest) && stem_of(rest) == stem) return keys_[i].id;
    for (uint32_t i : list->second)
        if (rest_of(i, rest) && names_or_ends_in(stem_of(rest), stem)) return keys_[i].id;
    return std::nullopt;
}

std::optional<EntryId> AssetLibrary::find(std::string_view name) const
{
    return lookup("", eng::fs::normalise_key(name), false);
}

std::optional<EntryId> AssetLibrary::find_any_extension(std::string_view name) const
{
    return lookup("", eng::fs::normalise_key(name), true);
}

std::optional<EntryId> AssetLibrary::find_in(std::string_view folder, std::string_view name) const
{
    std::string prefix = eng::fs::normalise_key(folder);
    // Exactly one slash is left at the end, so folder "a" covers "a/x" but not "ab/x". An empty
    // folder leaves the prefix empty and searches the whole library.
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    if (!prefix.empty()) prefix += '/';
    return lookup(prefix, eng::fs::normalise_key(name), true);
}

std::vector<ListedEntry> AssetLibrary::list(std::string_view prefix, std::string_view suffix) const
{
    std::string p = eng::fs::normalise_key(prefix);
    // A suffix keeps a leading "/", which says where a name must begin.
    std::string s = eng::to_lower(suffix);
    // The suffix bypasses normalise_key, so lower case and separators are applied by hand to match
    // the form of the keys.
    for (char& c : s)
        if (c == '\\') c = '/';
    std::vector<ListedEntry> out;
    // Keys sharing a prefix lie next to each other in sorted order, so the scan starts at the
    // first and stops at the first that differs. An empty prefix covers all keys.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), std::string_view(p),
                               [](const Key& k, std::string_view v) { return k.key < v; });
    for (; it != keys_.end() && it->key.starts_with(p); ++it)
        if (it->key.ends_with(s)) out.push_back(ListedEntry{std::string(it->key), it->id});
    return out;
}

// [SECTION] Entries

const AssetLibrary::Entry* AssetLibrary::entry(EntryId id) const
{
    uint32_t a = entry_archive(id);
    uint32_t e = entry_index(id);
    // Both halves of the id are checked, so a number that fits no row gives null, which the
    // callers turn into an empty result.
    if (a >= archives_.size() || e >= archives_[a]->entries.size()) return nullptr;
    return &archives_[a]->entries[e];
}

std::optional<std::vector<uint8_t>> AssetLibrary::read(EntryId id) const
{
    const Entry* e = entry(id);
    if (!e) return std::nullopt;
    // A loose file is read by path at the time of the call, so it gives what is on disk now, not
    // what was there at the build.
    if (!e->path.empty()) return eng::fs::read_file(e->path);
    std::vector<uint8_t> bytes(static_cast<size_t>(e->size));
    const eng::fs::FileHandle& file = archives_[entry_archive(id)]->file;
    // The offset is passed with each read, so threads share the handle without a common file
    // position. A short read yields nothing rather than a partly filled buffer.
    if (file.read_at(e->offset, bytes.data(), e->size) != e->size) {
        eng::log_message(2, "CV: %s: %s", archives_[entry_archive(id)]->path.c_str(),
                         status_text(Status::short_read));
        note_damaged_file(archives_[entry_archive(id)]->path, status_text(Status::short_read));
        return std::nullopt;
    }
    return bytes;
}

std::string AssetLibrary::entry_name(EntryId id) const
{
    const Entry* e = entry(id);
    return e ? e->key : std::string();
}

bool AssetLibrary::from_patch(EntryId id) const
{
    const Entry* e = entry(id);
    return e && archives_[entry_archive(id)]->from_patch;
}

} // namespace cv1::data
