// A game server's packs manifest as the client takes it: fuzzed pieces
// (index, count, bytes) handed to the session one by one, then the manifest
// check over a cache folder. Input: one flag byte (bit 0: the server
// announces the digest of what it sends, so the check goes past the digest;
// bit 1: the session has a cache folder), then pieces of
// [index u8][count u8][length u16 LE][bytes]. Besides not crashing: a failed
// join says why; an accepted manifest gives 1 to 64 packs with valid ids,
// lower-case 64-digit digests and sizes, together at most 50 MiB, and
// nothing is written.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/session/session.h"
#include "game/pack/pack_file.h"

namespace {

const std::string& cache_folder()
{
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tln-fuzz-cache-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()) ? pattern.c_str() : "");
    }();
    return folder;
}

bool is_lower_hex(const std::string& text)
{
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    std::vector<tln::proto::ManifestPart> pieces;
    std::vector<uint8_t> joined;
    for (size_t at = 1; at + 4 <= size && pieces.size() < 80;) {
        tln::proto::ManifestPart piece;
        piece.index = data[at];
        piece.count = data[at + 1];
        size_t length = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
        at += 4;
        length = std::min(length, size - at);
        piece.data.assign(data + at, data + at + length);
        at += length;
        joined.insert(joined.end(), piece.data.begin(), piece.data.end());
        pieces.push_back(std::move(piece));
    }

    int mounts = 0; // outlives the session, whose destructor calls the hook
    tln::Session session;
    session.state = tln::Session::link_up;
    session.join_phase = tln::Session::phase_join_sent;
    tln::proto::ServerInfo info;
    info.id = 1;
    info.manifest =
        (flags & 1) ? tln::sha256_hex(joined.data(), joined.size()) : std::string(64, 'a');
    session.server_info = info;
    if (flags & 2) session.cache_folder = cache_folder();
    session.mount_packs = [&](const std::vector<std::string>&, const eng::json::Value&,
                              const std::string&, std::string*) {
        ++mounts;
        return true;
    };

    for (const tln::proto::ManifestPart& piece : pieces) {
        session.on_manifest_part(piece, 1.0);
        if (session.state == tln::Session::failed) break;
    }

    if (session.state == tln::Session::failed) {
        if (session.failure_text.empty() || session.download) abort();
    } else if (session.download) {
        const auto& entries = session.download->entries;
        if (entries.empty() || entries.size() > 64) abort();
        uint64_t total = 0;
        for (const auto& entry : entries) {
            if (!tln::pack::is_valid_id(entry.id) || !is_lower_hex(entry.sha256) || entry.size == 0)
                abort();
            total += entry.size;
        }
        if (total > tln::Session::manifest_total_max) abort();
        if (session.join_phase < tln::Session::phase_asking) abort();
    }
    // Only a download stores a pack; none ran here.
    if (!cache_folder().empty() && !std::filesystem::is_empty(cache_folder())) abort();
    return 0;
}
