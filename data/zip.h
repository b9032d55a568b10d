// Reading ZIP files held in memory: the central directory and the stored
// or deflated entries (inflated with zlib). Clan-mark files are such ZIPs.
//
// End of central directory (at the end, behind a comment of up to 65,535
// bytes):
//   0  u32 0x06054b50   4 u16 disk   6 u16 directory disk
//   8  u16 entries here 10 u16 entries   12 u32 directory size
//   16 u32 directory offset               20 u16 comment length
// Central directory record (46 bytes, then name, extra, comment):
//   0  u32 0x02014b50   8 u16 flags   10 u16 method   16 u32 crc-32
//   20 u32 packed size  24 u32 size   28 u16 name length
//   30 u16 extra length 32 u16 comment length   42 u32 local header offset
// Local header (30 bytes, then name, extra, data):
//   0  u32 0x04034b50   26 u16 name length   28 u16 extra length
// All little-endian. Split archives, ZIP64, encryption and methods other
// than 0 (stored) and 8 (deflate) are refused. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/status.h"

namespace cv1::data {

inline constexpr uint32_t zip_max_entries = 65535;

struct ZipEntry {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t packed_size = 0;
    uint32_t size = 0;
    uint32_t local_offset = 0;
};

// The entries in directory order. 1 when the file is too short for its
// directory, 2 without an end record or with a bad signature, 3 when the
// directory or a record lies outside the file, 22 for a split archive.
Status read_zip_directory(const uint8_t* bytes, size_t size, std::vector<ZipEntry>& out);

// The entry's bytes. Refuses (22) encrypted entries and other methods, and
// (17) entries larger than max_size, whose data run out, that inflate to
// another size or whose check value differs.
Status unpack_zip_entry(const uint8_t* bytes, size_t size, const ZipEntry& entry,
                        std::vector<uint8_t>& out, size_t max_size);

} // namespace cv1::data
