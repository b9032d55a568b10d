// [SECTION] Candidates and the lay-out folder's name
// [SECTION] Build
// [SECTION] The self-test's broken set
// [SECTION] Unload and the small queries
#include "server/packs/set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "eng/crypto.h"
#include "eng/files.h"
#include "eng/json.h"
#include "eng/log.h"
#include "game/pack/base_index.h"
#include "game/pack/manifest.h"
#include "game/pack/model_checks.h"
#include "game/pack/pack_file.h"
#include "game/pack/pack_set_load.h"
#include "game/pack/registry.h"
#include "server/maps/cache.h"
#include "server/options.h"

namespace tlns {
namespace {

namespace stdfs = std::filesystem;

constexpr const char* pack_suffix = ".tlnpack";
// Only these bits send `build` down the faulty path. Any other fault bit leaves the set built
// normally and takes effect, if at all, while the server sends.
constexpr uint32_t fault_build_bits =
    fault_read_every_pack | fault_pack_size_60_mib | fault_weapon_damage_499;

// Every entry of the folder named "*.tlnpack" (case counts), sorted by
// path; none when the folder cannot be listed. Listing errors end the list
// quietly: what was found so far is offered.
std::vector<stdfs::path> list_candidates(const std::string& folder)
{
    // `extension()` returns the part from the last dot, so "a.b.tlnpack" is listed, while a file
    // named just ".tlnpack" counts as having no extension and is not.
    std::vector<stdfs::path> out;
    if (folder.empty()) return out;
    std::error_code ec;
    stdfs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (it->path().extension() == pack_suffix) out.push_back(it->path());
    // Directory iteration has no specified order. Sorting keeps the entries, the manifest text and
    // so its digest the same for the same folder.
    std::sort(out.begin(), out.end());
    return out;
}

// The system's temporary directory (TMPDIR, TMP, TEMP, TEMPDIR, else /tmp)
// joined with a fresh random name; the name alone when there is none.
std::string fresh_folder_name()
{
    // Four random bytes give eight hex digits: 0a ff 03 10 becomes "tln-packs-0aff0310", 18
    // characters, well inside `leaf`.
    uint8_t random[4];
    eng::crypto::random_bytes(random, sizeof random);
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "tln-packs-%02x%02x%02x%02x", random[0], random[1],
                  random[2], random[3]);
    std::error_code ec;
    const stdfs::path temp = stdfs::temp_directory_path(ec);
    if (ec || temp.empty()) return leaf;
    return (temp / leaf).string();
}

} // namespace

// Copying is deleted, so no second set can hold the same folder name and remove it twice.
PackSet::~PackSet()
{
    if (!folder.empty()) tln::pack::remove_folder(folder);
}

// [SECTION] Build

bool PackSet::build(const std::string& packs_folder, MapCache& maps, std::string* error,
                    uint32_t faults)
{
    // Cleared first, so a failed build leaves no entries from the set before it. `send_manifest`
    // goes by `entries`, not by `manifest`, which may already hold text when a later step fails.
    entries.clear();
    manifest.clear();
    digest.clear();
    // Must run before the new build overwrites `folder` and `generation`; otherwise the old
    // lay-out folder would stay on disk and the old registry install could no longer be cleared.
    unload(maps);
    if (faults & fault_build_bits) return build_faulty(packs_folder, faults);
    return build_normal(packs_folder, maps, error);
}

// Everything is checked before `entries` is filled and the registry installed, so a false return
// leaves nothing on offer. A missing or empty packs folder is no error: it builds an empty set and
// returns true.
bool PackSet::build_normal(const std::string& packs_folder, MapCache& maps, std::string* error)
{
    std::vector<stdfs::path> candidates;
    {
        std::error_code ec;
        if (!packs_folder.empty() && stdfs::is_directory(packs_folder, ec))
            candidates = list_candidates(packs_folder);
    }

    std::vector<tln::pack::Pack> packs;
    packs.reserve(candidates.size());
    // Added up before each file is loaded, so the file that crosses the limit is never read. Two
    // files of 31,457,280 bytes come to 62,914,560 at the second one, past 52,428,800, and the
    // build stops there; a total of exactly the limit passes.
    uint64_t total = 0;
    for (const stdfs::path& path : candidates) {
        std::error_code ec;
        const uintmax_t size = stdfs::file_size(path, ec);
        // An unreadable size counts 0; the load then names the file.
        if (!ec) total += size;
        if (total > pack_set_limit)
            return tln::pack::set_error(error, "the packs come to more than 50 MB together (DL-6)");
        std::string text;
        // One pack is added per candidate and any failure ends the build, so `packs[i]`,
        // `sizes[i]` and `candidates[i]` describe the same file when the entries are made.
        packs.emplace_back();
        if (!tln::pack::load_file(path.string(), packs.back(), &text))
            return tln::pack::set_error(error, path.filename().string() + ": " + text);
    }

    tln::pack::BaseIndex base;
    const bool with_data = !packs.empty() && maps.has_folder();
    if (with_data) base.build(maps.data);
    std::string text;
    if (!tln::pack::check_set(packs, base.built ? base.lookup() : tln::pack::BaseLookup{}, &text))
        return tln::pack::set_error(error, text);

    std::vector<uint32_t> sizes;
    sizes.reserve(packs.size());
    // Taken from the loaded bytes rather than from the disk, and before those bytes are moved into
    // the entries.
    for (const tln::pack::Pack& p : packs) sizes.push_back(uint32_t(p.bytes.size()));
    eng::json::Value document;
    tln::pack::manifest_to_json(document, packs, sizes);
    manifest = document.dump();
    if (manifest.size() > manifest_text_limit)
        return tln::pack::set_error(error, "the packs define more than a manifest can carry");

    // Read back from the manifest document, not from the packs, so the server installs the same
    // content that the players' text describes.
    tln::pack::Registry registry;
    if (!tln::pack::registry_from_manifest(document, registry, &text))
        return tln::pack::set_error(error, "the manifest: " + text);

    if (with_data) {
        folder = fresh_folder_name();
        // A failed lay-out keeps `folder`, so the next unload or the
        // destructor removes what was written.
        if (!tln::pack::lay_out(folder, packs, &text)) return tln::pack::set_error(error, text);
        // The cache has to point at the new folder before `check_models`, which reads `maps.data`.
        // If the check fails, `unload` undoes both; the registry is still untouched then.
        maps.reset(folder);
        if (!tln::pack::check_models(maps.data, registry, &text)) {
            unload(maps);
            return tln::pack::set_error(error, text);
        }
    }

    entries.reserve(packs.size());
    for (size_t i = 0; i < packs.size(); ++i) {
        tln::pack::Pack& p = packs[i];
        entries.push_back({p.id, p.sha256, sizes[i], candidates[i].string(), std::move(p.bytes)});
    }

    // An empty set installs nothing and keeps an empty digest. The digest goes into the registry
    // before the registry is moved away.
    if (!entries.empty()) {
        digest = tln::sha256_hex(manifest.data(), manifest.size());
        registry.digest = digest;
        generation = tln::pack::install_registry(std::move(registry));
        installed = true;
        eng::log_message(1, "Packs: %zu, %.1f MB, manifest %s", entries.size(),
                         double(total_bytes()) / 1048576.0, digest.substr(0, 12).c_str());
    }
    return true;
}

// [SECTION] The self-test's broken set

bool PackSet::build_faulty(const std::string& packs_folder, uint32_t faults)
{
    std::vector<tln::pack::Pack> heads;
    std::vector<uint32_t> sizes;
    for (const stdfs::path& path : list_candidates(packs_folder)) {
        std::optional<std::vector<uint8_t>> bytes = eng::fs::read_file(path.string());
        // An unreadable file is skipped here, where the normal build would fail.
        if (!bytes) continue;
        tln::pack::Pack head;
        // A file that does not parse is still offered, under its file name without the suffix and
        // with empty definitions. The head is reset first, so nothing from the failed read
        // remains.
        if (!tln::pack::read_pack(bytes->data(), bytes->size(), head, nullptr, false)) {
            head = tln::pack::Pack{};
            head.id = path.stem().string();
            head.definitions = "{}";
        }
        head.files.clear();
        head.sha256 = tln::sha256_hex(bytes->data(), bytes->size());
        const uint32_t length = uint32_t(std::min<size_t>(bytes->size(), UINT32_MAX));
        // The size fault changes only what the manifest claims. For a file of 1,000,000 bytes it
        // says 62,914,560, while the entry, and so every chunk sent, keeps 1,000,000.
        sizes.push_back((faults & fault_pack_size_60_mib) ? fault_pack_size : length);
        entries.push_back({head.id, head.sha256, length, path.string(), std::move(*bytes)});
        heads.push_back(std::move(head));
    }

    eng::json::Value document;
    tln::pack::manifest_to_json(document, heads, sizes);
    // Altered before the text is dumped and hashed, so the digest matches the changed manifest.
    if (faults & fault_weapon_damage_499) {
        eng::json::Value weapons(eng::json::Kind::array);
        for (const eng::json::Value& w : document.find("weapons").items) {
            eng::json::Value copy = w;
            copy["damage"] = 499;
            weapons.push_back(std::move(copy));
        }
        document["weapons"] = std::move(weapons);
    }
    manifest = document.dump();
    if (!entries.empty()) digest = tln::sha256_hex(manifest.data(), manifest.size());
    return true;
}

// [SECTION] Unload and the small queries

void PackSet::unload(MapCache& maps)
{
    if (installed) {
        tln::pack::clear_registry(generation);
        installed = false;
        generation = 0;
    }
    // The cache lets go of the folder before the folder is deleted. Clearing the name makes a
    // second `unload` do nothing.
    if (!folder.empty()) {
        maps.reset("");
        tln::pack::remove_folder(folder);
        folder.clear();
    }
}

uint64_t PackSet::total_bytes() const
{
    uint64_t total = 0;
    for (const PackEntry& e : entries) total += e.size;
    return total;
}

std::vector<std::string> PackSet::names() const
{
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const PackEntry& e : entries) out.push_back(e.id + ":" + e.sha256);
    return out;
}

// Compares the digest exactly, letter case included; of two identical files the first is returned.
// The pointer leads into `entries` and ends with the next build, which is why downloads keep the
// digest and look it up on each pass.
const PackEntry* PackSet::find(const std::string& sha256) const
{
    for (const PackEntry& e : entries)
        if (e.sha256 == sha256) return &e;
    return nullptr;
}

} // namespace tlns
