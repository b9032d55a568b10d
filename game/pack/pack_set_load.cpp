#include "game/pack/pack_set_load.h"

#include <cstdio>
#include <filesystem>
#include <unordered_set>
#include <utility>
#include <variant>

#include "data/archive.h"
#include "data/status.h"
#include "eng/files.h"
#include "eng/json.h"
#include "game/pack/contents.h"
#include "game/pack/definitions.h"

namespace tln::pack {

namespace stdfs = std::filesystem;

// [SECTION] One pack

bool parse(std::vector<uint8_t> image, Pack& out, std::string* error)
{
    out = Pack{};
    if (!read_pack(image.data(), image.size(), out, error, true)) return false;
    if (!check_contents(out, image.data(), image.size(), error, max_picture_side)) return false;
    out.sha256 = sha256_hex(image.data(), image.size());
    out.bytes = std::move(image);
    return true;
}

bool load_file(const std::string& path, Pack& out, std::string* error)
{
    // One open for the size and the read: a file that grows in between
    // cannot slip a larger image past the limit.
    eng::fs::FileHandle file;
    if (!file.open(path)) return set_error(error, "it cannot be read");
    if (file.size > max_pack_size) return set_error(error, "a pack over 50 MB (DL-6)");
    std::vector<uint8_t> image(static_cast<size_t>(file.size));
    if (file.read_at(0, image.data(), image.size()) < image.size())
        return set_error(error, "it cannot be read");
    file.close();
    return parse(std::move(image), out, error);
}

// [SECTION] The set

bool check_set(const std::vector<Pack>& packs, const BaseLookup& lookup, std::string* error)
{
    size_t total = 0;
    std::unordered_set<std::string> ids;
    std::unordered_set<std::string> shared;
    for (const Pack& pack : packs) {
        total += pack.bytes.size();
        if (total > max_pack_size)
            return set_error(error, "the packs come to more than 50 MB together (DL-6)");
        if (!ids.insert(pack.id).second)
            return set_error(error, "a second pack with the id " + pack.id + " (NM-9)");
        eng::json::Value definitions;
        if (!eng::json::parse(pack.definitions, definitions, nullptr, max_definitions_depth))
            return set_error(error, pack.id + ": its definitions cannot be read");
        std::string text;
        if (!check_definitions(pack, definitions, lookup, shared, &text))
            return set_error(error, pack.id + ": " + text);
    }
    return true;
}

// [SECTION] Lay-out

bool lay_out(const std::string& folder, const std::vector<Pack>& packs, std::string* error)
{
    if (folder.empty()) return set_error(error, "there is nowhere to lay the packs out");
    std::error_code ec;
    stdfs::remove_all(folder, ec);
    ec.clear();
    stdfs::create_directories(folder, ec);
    if (ec || !stdfs::is_directory(folder, ec))
        return set_error(error, "the packs' folder cannot be made");

    std::vector<cv1::data::ArchiveInput> entries;
    for (size_t i = 0; i < packs.size(); ++i) {
        const Pack& pack = packs[i];
        for (int library = 0; library < library_count; ++library) {
            entries.clear();
            for (const PackFile& file : pack.files) {
                if (file.library != library) continue;
                const std::span<const uint8_t> bytes =
                    file_bytes(pack.bytes.data(), pack.bytes.size(), file);
                if (bytes.size() < file.size)
                    return set_error(error, pack.id + ": a file that runs past the pack's end");
                cv1::data::ArchiveInput& entry = entries.emplace_back();
                entry.name = file.key;
                for (char& c : entry.name)
                    if (c == '/') c = '\\';
                entry.bytes = bytes.data();
                entry.length = bytes.size();
            }
            if (entries.empty()) continue;

            auto image = cv1::data::write_archive(entries.data(), entries.size());
            if (const auto* status = std::get_if<cv1::data::Status>(&image))
                return set_error(error, pack.id + ": its files cannot be laid out: " +
                                            cv1::data::status_text(*status));
            const std::vector<uint8_t>& archive = std::get<std::vector<uint8_t>>(image);

            const stdfs::path library_folder = stdfs::path(folder) / library_name(uint8_t(library));
            stdfs::create_directory(library_folder, ec);
            char name[32];
            std::snprintf(name, sizeof name, "x%03zu.cvf", i + 1);
            if (!eng::fs::write_file_atomic((library_folder / name).string(), archive.data(),
                                            archive.size()))
                return set_error(error,
                                 pack.id + ": its files cannot be written: is the disk full?");
        }
    }
    return true;
}

uintmax_t remove_folder(const std::string& folder)
{
    if (folder.empty()) return 0;
    std::error_code ec;
    const uintmax_t removed = stdfs::remove_all(folder, ec);
    return removed == static_cast<uintmax_t>(-1) ? 0 : removed;
}

} // namespace tln::pack
