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
//
// A download that holds one of the places served at once is measured in
// windows of its own time: the time it could have been sent more, but for
// its acknowledgements. A window that brought less than the least rate
// gives the place up and sends the download to the back of the queue; time
// held adds up over its turns, and past the size's time limit the download
// is refused and its peer disconnected. Time the shared upload budget kept
// it waiting is its neighbours' doing and is not counted.
struct PackDownload {
    std::string pack;       // the digest of the pack being sent
    uint32_t offset = 0;    // the next byte to send
    double last_sent = 0;   // server clock of the last chunk or notice, or of the request
    double requested_at = 0; // server clock of the request: the queue's order
    double held_at = -1;     // server clock of the last pass that served it; -1 while queued
    double window = 0;       // seconds counted in the window under way
    uint32_t window_from = 0; // offset when the window began
    double held_for = 0;      // seconds counted in earlier windows, every turn added up
};

// The least progress a served download must make: a few KB/s, or half an
// even share of the upload when that is less, so a small upload does not
// condemn everyone it serves.
inline constexpr double least_download_rate = 8192; // bytes per second
// The window the progress is measured over.
inline constexpr double download_window = 8.0; // seconds
// Time held beyond what the pack's size takes at the least rate.
inline constexpr double download_time_grace = 60.0; // seconds
inline constexpr const char* download_too_slow = "Your pack download took too long.";

// bytes per second; `upload_rate` in the options' units of 128 bytes
double least_rate_for(uint32_t upload_rate, uint32_t served);
// seconds a download of `size` bytes may hold a place, its turns added up
double download_time_limit(uint32_t size, double least_rate);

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
    bool installed = false;         // this set's content went into the registry
    uint64_t generation = 0;        // the registry install it made
    double upload_tokens = 0;       // bytes the upload may still send; may go below 0
    double upload_refilled = 0;     // server clock of the last refill
    size_t serve_turn = 0;          // the served place the next sending pass starts at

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
    // Clears the registry when the install in place is this set's (a client
    // in the same process may have mounted its own since), then resets the
    // map cache and removes the lay-out folder. Entries, manifest and digest
    // stay.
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
