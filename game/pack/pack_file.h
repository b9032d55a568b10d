// The content pack file ("TLNPACK1"): the record a reading fills, the
// reader that checks every field in a fixed order, and the writer that makes
// the same layout (a reference for pack tools and the tests).
//
// Pure functions over an image in memory: nothing here opens a file, reads a
// clock, logs or touches the pack registry, so any thread may call them.
// Errors come back as English texts ending with their rule code where one
// applies; nothing throws.
//
// File layout (little-endian, unsigned; L id length, D definitions length):
//   0      8   magic "TLNPACK1"
//   8      4   format, must be 1
//   12     4   data_start: at least 24, at most the file size, not inside
//              the table
//   16     2   L, at most 24
//   18     L   id: 3..24 of 0-9 a-z _
//   18+L   4   version (any value)
//   22+L   4   D, at most 0x80000
//   26+L   D   definitions (JSON text)
//   26+L+D 4   file count N, at most 4096
//   30+L+D     N table entries, back to back:
//                0    1  library 0..6
//                1    2  key length K, at most 120
//                3    K  key, under x/<id>/
//                3+K  8  offset (absolute, at least data_start)
//                11+K 4  size (offset + size at most the file size)
//                15+K 32 SHA-256 of the file's bytes
//   ...            ignored bytes up to data_start
//   data_start     file data, where the entries say (any order, may overlap)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tln {

// SHA-256 as 64 lower-case hex digits: the pack digest, the cache key of a
// downloaded pack and the manifest digest.
std::string sha256_hex(const void* bytes, size_t length);

} // namespace tln

namespace tln::pack {

// The Corvane data libraries a pack file is laid out into.
enum class Library : uint8_t { area, weapon, force, sound, effect, lobby, menu };
constexpr int library_count = 7;

constexpr size_t max_pack_size = 52428800;       // 50 MiB
constexpr size_t max_definitions_size = 0x80000; // 524,288
constexpr uint32_t max_files = 4096;
constexpr size_t max_key_length = 120;
constexpr size_t max_id_length = 24;

struct PackFile {
    uint8_t library = 0;
    std::string key;
    uint64_t offset = 0;
    uint32_t size = 0;
    std::array<uint8_t, 32> sha256{};
};

struct Pack {
    uint32_t format = 1;
    std::string id;
    uint32_t version = 1;
    std::string definitions; // JSON text, unparsed
    std::vector<PackFile> files;
    std::string sha256;         // filled by the pack load, not the reader
    std::vector<uint8_t> bytes; // likewise: the whole image
};

// Replaces the text behind `error` when there is one; always false, so a
// check can end with `return set_error(error, ...)`.
bool set_error(std::string* error, std::string text);

// "area", "weapon", "force", "sound", "effect", "lobby", "menu"; "?" else.
const char* library_name(uint8_t library);

// 3 to 24 bytes, each 0-9, a-z or "_".
bool is_valid_id(std::string_view id);

// After the last "/", or the whole key.
std::string_view file_name_of(std::string_view key);

// The entry's bytes inside the image; empty (null, 0) when they do not all
// lie inside it.
std::span<const uint8_t> file_bytes(const uint8_t* image, size_t length, const PackFile& file);

// A bounded reader over the image: a read that does not fit fails the
// cursor and yields 0 without moving past the end.
struct Cursor {
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t position = 0;
    bool failed = false;

    size_t left() const { return length - position; }
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    // Copies `count` bytes into out, or fails the cursor when they are not all there.
    bool bytes(void* out, size_t count);
};

// False (cursor failed) with fewer than 2 bytes left for the length; false
// without failing the cursor when the length is above `maximum` or beyond
// the bytes left.
bool read_counted_string(Cursor& cursor, std::string& out, size_t maximum);

// Resets the first five fields of the pack, then reads and checks the image.
// With verify false the files' digests are not compared.
bool read_pack(const uint8_t* image, size_t length, Pack& out, std::string* error, bool verify);

// One blob per entry of pack.files, in order; the entries' offsets, sizes
// and digests are taken from the blobs. No limit is checked: the caller
// keeps to them.
std::vector<uint8_t> write_pack(const Pack& pack, const std::vector<std::vector<uint8_t>>& blobs);
// Everything from the id length to the end of the table, for data start S.
std::vector<uint8_t> write_table(const Pack& pack, const std::vector<std::vector<uint8_t>>& blobs,
                                 uint64_t data_start);

} // namespace tln::pack
