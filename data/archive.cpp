/*
 * Serialises a list of named byte blocks into one archive image and parses the table of such an
 * image back. Writing checks the entries first, then lays out count, records and data in a single
 * buffer. The two readers differ in where the bytes come from: each proves that the count and the
 * whole table are present, then hands over to parse_table, which checks the records and builds the
 * entries. No state is kept between calls.
 */
#include "data/archive.h"

#include <cstring>

namespace cv1::data {

namespace {

constexpr uint8_t name_fill = 0xCC;

// Shifts fix the byte order whatever the host uses: 0x01020304 is stored as 04 03 02 01.
void put_u32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get_u32(const uint8_t* p)
{
    // Each byte is widened before its shift; otherwise it would promote to int, and a top byte of
    // 0x80 or more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The table of `count` records, already known to be whole, of a file of
// file_size bytes.
Status parse_table(uint32_t count, const uint8_t* table, uint64_t file_size,
                   std::vector<ArchiveEntry>& out)
{
    const uint64_t data_start = 4 + static_cast<uint64_t>(count) * archive_record_bytes;
    // Cannot wrap, because both callers have already compared the file size with the table size.
    const uint64_t data_size = file_size - data_start;
    std::vector<ArchiveEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = table + static_cast<size_t>(i) * archive_record_bytes;
        size_t length = 0;
        while (length < archive_name_bytes && record[length] != name_fill && record[length] != 0)
            ++length;
        if (length == 0 || length == archive_name_bytes) return Status::malformed_record;
        uint64_t offset = get_u32(record + archive_name_bytes);
        uint32_t size = get_u32(record + archive_name_bytes + 4);
        // The size is compared with what remains after the offset, so no sum can overflow. With
        // 100 data bytes, offset 90 and size 10 pass, while size 11 fails.
        if (offset > data_size || size > data_size - offset) return Status::header_out_of_range;
        entries[i].name.assign(reinterpret_cast<const char*>(record), length);
        entries[i].offset = data_start + offset;
        entries[i].size = size;
    }
    out = std::move(entries);
    return Status::ok;
}

} // namespace

std::variant<std::vector<uint8_t>, Status> write_archive(const ArchiveInput* entries, size_t count)
{
    if (count > archive_max_entries) return Status::too_many_entries;
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t n = entries[i].name.size();
        if (n == 0 || n >= archive_name_bytes) return Status::malformed_record;
    }
    for (size_t i = 0; i < count; ++i) {
        total += entries[i].length;
        if (total > UINT32_MAX) return Status::archive_too_large;
    }

    const size_t table_end = 4 + count * archive_record_bytes;
    // Two entries of 10 and 5 bytes give a table end of 4 + 2 * 136 = 276 and an image of 291
    // bytes, with stored offsets 0 and 10.
    std::vector<uint8_t> image(table_end + static_cast<size_t>(total));
    put_u32(image.data(), static_cast<uint32_t>(count));
    uint32_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
        const ArchiveInput& e = entries[i];
        uint8_t* record = image.data() + 4 + i * archive_record_bytes;
        std::memset(record, name_fill, archive_name_bytes);
        std::memcpy(record, e.name.data(), e.name.size());
        put_u32(record + archive_name_bytes, offset);
        put_u32(record + archive_name_bytes + 4, static_cast<uint32_t>(e.length));
        // An empty entry may keep its default null pointer, which must not reach memcpy.
        if (e.length > 0) std::memcpy(image.data() + table_end + offset, e.bytes, e.length);
        offset += static_cast<uint32_t>(e.length);
    }
    return image;
}

Status read_archive_image(const uint8_t* bytes, size_t size, std::vector<ArchiveEntry>& out)
{
    if (size < 4) return Status::short_read;
    uint32_t count = get_u32(bytes);
    if (count > archive_max_entries) return Status::too_many_entries;
    if (size - 4 < static_cast<uint64_t>(count) * archive_record_bytes) return Status::short_read;
    return parse_table(count, bytes + 4, size, out);
}

Status read_archive_file(const eng::fs::FileHandle& file, std::vector<ArchiveEntry>& out)
{
    uint8_t head[4];
    if (file.size < 4 || file.read_at(0, head, 4) != 4) return Status::short_read;
    uint32_t count = get_u32(head);
    if (count > archive_max_entries) return Status::too_many_entries;
    const uint64_t table_bytes = static_cast<uint64_t>(count) * archive_record_bytes;
    if (file.size - 4 < table_bytes) return Status::short_read;
    std::vector<uint8_t> table(static_cast<size_t>(table_bytes));
    // An empty archive has no table to read. The size test above has passed, so a short count here
    // is reported as a read failure, not as a truncated file.
    if (table_bytes > 0 && file.read_at(4, table.data(), table_bytes) != table_bytes)
        return Status::unreadable_file;
    return parse_table(count, table.data(), file.size, out);
}

} // namespace cv1::data
