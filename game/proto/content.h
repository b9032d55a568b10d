// Content and request messages: the packs manifest in pieces
// (ManifestPart), a client's ask for a pack (ContentRequest) and the pack's
// bytes in parts (ContentChunk), which run between Join and Ready; and the
// generic Request a joined client sends for the few services a game server
// performs itself. The operation codes of Request also tag the client's
// central-service requests and their replies, and the friend, mail and claim
// operations name the words of those requests.
//
// Records own their strings and bytes. Writers cut texts and byte blocks to
// their maxima (senders split their data so nothing is cut); the decoders
// are tagged (false unless the id matches, neither reader flag is set and
// every byte was consumed). Any thread; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/proto/framing.h"

namespace tln::proto {

inline constexpr size_t manifest_piece_max = 0xC000;
inline constexpr size_t pack_part_max = 0x6000;
inline constexpr size_t pack_id_max = 64;
inline constexpr size_t content_error_max = 200;
inline constexpr size_t approval_max = 40;
// The client refuses a manifest said to have more pieces.
inline constexpr uint16_t manifest_pieces_max = 64;

// [SECTION] Content

struct ManifestPart {
    uint16_t index = 0; // 0-based
    uint16_t count = 1; // max(1, ceil(length / 0xC000))
    std::vector<uint8_t> data;

    bool operator==(const ManifestPart&) const = default;
};

void write_manifest_part(Bytes& out, const ManifestPart& part);
void read_manifest_part(ManifestPart& part, Reader& in);
Bytes encode_manifest_part(const ManifestPart& part);
bool decode_manifest_part(std::span<const uint8_t> message, ManifestPart& out);

// max(1, ceil(length / 0xC000)).
size_t manifest_piece_count(size_t length);
// The whole manifest as ManifestPart messages, index 0 to count - 1; an
// empty manifest goes as one empty piece. Empty when the manifest needs more
// pieces than a count can say (a uint16), which nothing real comes near.
std::vector<Bytes> encode_manifest_parts(std::string_view manifest);

struct ContentRequest {
    std::string pack;    // <= 64
    uint32_t offset = 0; // bytes of the pack the client holds
    bool cancel = false; // stop the download in progress

    bool operator==(const ContentRequest&) const = default;
};

void write_content_request(Bytes& out, const ContentRequest& request);
Bytes encode_content_request(const ContentRequest& request);
bool decode_content_request(std::span<const uint8_t> message, ContentRequest& out);

struct ContentChunk {
    std::string pack;          // <= 64
    uint32_t size = 0;         // the pack's whole size; 0 in an error or queue notice
    uint32_t offset = 0;       // where data begins
    std::vector<uint8_t> data; // <= 0x6000
    std::string error;         // <= 200; empty, or why the request was refused
    uint16_t queue_place = 0;  // 1-based place in the upload queue, 0xFFFF beyond

    bool operator==(const ContentChunk&) const = default;
};

void write_content_chunk(Bytes& out, const ContentChunk& chunk);
void read_content_chunk(ContentChunk& chunk, Reader& in);
Bytes encode_content_chunk(const ContentChunk& chunk);
bool decode_content_chunk(std::span<const uint8_t> message, ContentChunk& out);

// [SECTION] Requests

enum class RequestOp : uint8_t {
    shop = 0,       // the server's shop configuration (ShopState)
    spray = 1,      // central service
    coins = 2,      // central service
    capsule = 3,    // the server's own capsules from id 1000; item, approval
    recordings = 4, // the player's recordings (ReplayList)
    recording = 5,  // one recording (ReplayChunk); match
    repair = 6,     // central service
    sell = 7,       // the server's own wares; item, kind
    open_gift = 8,  // central service
    horror = 9,     // central service
    crate = 10,     // central service
    buy_bag = 11,   // central service
    reserved = 12,  // no sender
};
inline constexpr uint8_t request_op_count = 13;

struct Request {
    uint8_t op = 0;       // RequestOp; the server ignores 13 and above
    uint16_t item = 0;    // a capsule or ware id
    uint16_t kind = 0;    // a ware kind
    uint32_t match = 0;   // a match id
    std::string approval; // <= 40: the central service's approval of the payment

    bool operator==(const Request&) const = default;
};

void write_request(Bytes& out, const Request& request);
Bytes encode_request(const Request& request);
// False on an empty message, another id, a short body, an approval over 40
// bytes or bytes left over; any op is read (the server ignores 13 and up).
bool decode_request(std::span<const uint8_t> message, Request& out);

// The operations of the friend, mail and claim requests that the client
// sends the central service (their words: game/service/account_documents.h).
enum class FriendOp : uint8_t { add = 0, accept, decline, cancel, remove, block, unblock };
enum class MailOp : uint8_t { read = 0, remove, read_all, delete_read, save, unsave, report };
enum class ClaimKind : uint8_t { sign_in = 0, play, quest, all };

} // namespace tln::proto
