// The content packs a game server offers: every pack file of its packs
// folder held in memory (serving never reads the disk), the manifest text
// players receive and its digest, the folder where the packs are laid out
// as Corvane archives for the server's own data root, and the upload budget
// shared by every download.
//
// Build and unload run on the thread that starts or stops the server, never
// while the server thread ticks; serving (the server's pack operations)
// reads the set on the server thread. Build installs the set's content into
// the process-wide registry, unload clears it; the destructor touches
// neither the registry nor the map cache, it only removes the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlns {

struct MapCache;

// One peer's pack download; present in the peer while it runs.
struct PackDownload {
    std::string pack;       // the digest of the pack being sent
    uint32_t offset = 0;    // the next byte to send
    double last_sent = 0;   // server clock of the last chunk or notice, or of the request
    double requested_at = 0; // server clock of the request: the queue's order
};

struct PackEntry {
    std::string id;
    std::string sha256; // players ask for the pack by it
    uint32_t size = 0;
    std::string path;
    std::vector<uint8_t> bytes; // the whole file
};

// What the server offers at most, file sizes added up.
inline constexpr uint64_t pack_set_limit = 52428800;
// A longer manifest text is refused.
inline constexpr size_t manifest_text_limit = 3145728;
// What the manifest claims for every pack under the size fault.
inline constexpr uint32_t fault_pack_size = 62914560;

struct PackSet {
    std::vector<PackEntry> entries; // in the order of the sorted file names
    std::string manifest;           // the manifest's JSON text, cut into parts as bytes
    std::string digest;             // its SHA-256 hex; empty when no pack is offered
    std::string folder;             // the lay-out folder; empty when none exists
    bool installed = false;         // this set's content is in the registry
    double upload_tokens = 0;       // bytes the upload may still send; may go below 0
    double upload_refilled = 0;     // server clock of the last refill

    PackSet() = default;
    PackSet(const PackSet&) = delete;
    PackSet& operator=(const PackSet&) = delete;
    ~PackSet();

    // Reads, checks, describes, lays out and installs the packs of the
    // folder; false with the text (the caller puts its own sentence in
    // front). With fault bits 0x01, 0x20 or 0x40 it builds the broken set
    // the self-test offers instead: nothing checked, laid out or installed.
    bool build(const std::string& packs_folder, MapCache& maps, std::string* error,
               uint32_t faults);
    // Clears the registry when this set installed it, then resets the map
    // cache and removes the lay-out folder. Entries, manifest and digest stay.
    void unload(MapCache& maps);

    uint64_t total_bytes() const;
    // id ":" sha256 per entry, in order.
    std::vector<std::string> names() const;
    // The entry with that digest, or null.
    const PackEntry* find(const std::string& sha256) const;

private:
    bool build_normal(const std::string& packs_folder, MapCache& maps, std::string* error);
    bool build_faulty(const std::string& packs_folder, uint32_t faults);
};

} // namespace tlns
