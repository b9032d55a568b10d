// The plain Corvane archive: writing one image, and reading the table of
// one from memory or from an open file.
//
// Layout (all numbers little-endian):
//
//   offset          size        field
//   0               4           count of entries (at most 100,000)
//   4 + 136 * i     128         name of entry i; the bytes behind the name
//                               are 0xCC (a reader also stops at 0x00)
//   4 + 136 * i     4           at +128: offset of its data from the end
//                               of the table
//   4 + 136 * i     4           at +132: size of its data
//   4 + 136 * n     ...         the data of the entries, in entry order
//
// No byte transform is applied. Names are stored as given (content packs
// store their keys with "\" for "/"); readers turn a name into a key with
// eng::fs::normalise_key. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/status.h"
#include "eng/files.h"

namespace cv1::data {

inline constexpr uint32_t archive_max_entries = 100000;
inline constexpr size_t archive_name_bytes = 128;
inline constexpr size_t archive_record_bytes = 136;

struct ArchiveInput {
    std::string name;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
};

// The image, or the code of the first rule the entries break: 6 for more
// than 100,000 entries, 12 for an empty name or one of 128 bytes or more,
// 7 when the data come to more than 4,294,967,295 bytes.
std::variant<std::vector<uint8_t>, Status> write_archive(const ArchiveInput* entries, size_t count);

struct ArchiveEntry {
    std::string name;    // as stored, up to its first 0xCC or 0x00 byte
    uint64_t offset = 0; // of the data from the start of the file
    uint32_t size = 0;
};

// Reads the table of a plain archive of file_size bytes. Fails with 1 when
// the file ends inside the count or the table, 6 for a count above
// 100,000, 12 for an empty name or one that fills all 128 bytes, and 3 when
// an entry's data lie outside the file. `out` is replaced only on success.
Status read_archive_image(const uint8_t* bytes, size_t size, std::vector<ArchiveEntry>& out);
Status read_archive_file(const eng::fs::FileHandle& file, std::vector<ArchiveEntry>& out);

} // namespace cv1::data
