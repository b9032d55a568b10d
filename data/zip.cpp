/*
 * Lists the entries of a ZIP held in memory and unpacks them one at a time. read_zip_directory
 * finds the end record from the back, then walks the central directory it points to;
 * unpack_zip_entry takes one of those entries with the same bytes and follows its offset to the
 * data. Offsets and lengths are compared with the space left before data are read through them,
 * and out is replaced only on success.
 */
#include "data/zip.h"

#include <zlib.h>

#include <cstring>

namespace cv1::data {

namespace {

uint16_t u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p)
{
    // Widening first matters for the top byte: shifted by 24 as an int, a value of 128 or more
    // would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr size_t end_record_bytes = 22;
constexpr size_t directory_record_bytes = 46;
constexpr size_t local_header_bytes = 30;

} // namespace

Status read_zip_directory(const uint8_t* bytes, size_t size, std::vector<ZipEntry>& out)
{
    if (size < end_record_bytes) return Status::short_read;
    size_t end = 0;
    bool found = false;
    const size_t lowest = size > end_record_bytes + 65535 ? size - end_record_bytes - 65535 : 0;
    // Starts one past the last possible place because the test itself decrements at, which lets
    // offset 0 be tried too. In a 22-byte file at begins at 1 and the body sees 0.
    for (size_t at = size - end_record_bytes + 1; at-- > lowest;) {
        // The comment length must lead exactly to the end of the file, which weeds out chance
        // signatures inside the comment.
        if (u32(bytes + at) == 0x06054b50 && at + end_record_bytes + u16(bytes + at + 20) == size) {
            end = at;
            found = true;
            break;
        }
    }
    if (!found) return Status::bad_magic;
    const uint8_t* e = bytes + end;
    if (u16(e + 4) != 0 || u16(e + 6) != 0 || u16(e + 8) != u16(e + 10))
        return Status::not_supported_yet;
    const uint32_t count = u16(e + 10);
    const uint64_t dir_size = u32(e + 12);
    const uint64_t dir_offset = u32(e + 16);
    // Checking the offset first keeps the subtraction from wrapping.
    if (dir_offset > end || dir_size > end - dir_offset) return Status::header_out_of_range;

    std::vector<ZipEntry> entries;
    entries.reserve(count);
    uint64_t at = dir_offset;
    const uint64_t dir_end = dir_offset + dir_size;
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes dir_end, as it advances only by records already found to fit.
        if (dir_end - at < directory_record_bytes) return Status::header_out_of_range;
        const uint8_t* r = bytes + at;
        if (u32(r) != 0x02014b50) return Status::bad_magic;
        const uint64_t name_length = u16(r + 28);
        const uint64_t record = directory_record_bytes + name_length + u16(r + 30) + u16(r + 32);
        if (dir_end - at < record) return Status::header_out_of_range;
        ZipEntry z;
        z.flags = u16(r + 8);
        z.method = u16(r + 10);
        z.crc = u32(r + 16);
        z.packed_size = u32(r + 20);
        z.size = u32(r + 24);
        z.local_offset = u32(r + 42);
        z.name.assign(reinterpret_cast<const char*>(r + directory_record_bytes), name_length);
        entries.push_back(std::move(z));
        at += record;
    }
    out = std::move(entries);
    return Status::ok;
}

Status unpack_zip_entry(const uint8_t* bytes, size_t size, const ZipEntry& entry,
                        std::vector<uint8_t>& out, size_t max_size)
{
    if ((entry.flags & 1) != 0 || (entry.method != 0 && entry.method != 8))
        return Status::not_supported_yet;
    if (entry.size > max_size) return Status::unpacking_failed;
    const uint64_t local = entry.local_offset;
    if (local > size || size - local < local_header_bytes) return Status::header_out_of_range;
    const uint8_t* h = bytes + local;
    if (u32(h) != 0x04034b50) return Status::bad_magic;
    // The lengths are read from the local header, as its extra field may differ from the
    // directory's.
    const uint64_t data = local + local_header_bytes + u16(h + 26) + u16(h + 28);
    if (data > size || size - data < entry.packed_size) return Status::unpacking_failed;

    std::vector<uint8_t> result(entry.size);
    if (entry.method == 0) {
        if (entry.packed_size != entry.size) return Status::unpacking_failed;
        if (entry.size > 0) std::memcpy(result.data(), bytes + data, entry.size);
    } else {
        z_stream z{};
        // Negative window bits select raw deflate, since ZIP data carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Status::internal_error;
        z.next_in = const_cast<Bytef*>(bytes + data);
        z.avail_in = entry.packed_size;
        // One byte more than the entry claims, so a stream that is longer
        // than its declared size is caught rather than cut.
        result.push_back(0);
        z.next_out = result.data();
        z.avail_out = static_cast<uInt>(result.size());
        // For a size of 100 the buffer holds 101: a matching stream produces 100 and leaves one
        // byte free, a longer one fills it and produces 101.
        int rc = inflate(&z, Z_FINISH);
        size_t produced = result.size() - z.avail_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != entry.size) return Status::unpacking_failed;
        // The spare byte must go before the check value is taken.
        result.pop_back();
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, result.data(), static_cast<uInt>(result.size()));
    if (static_cast<uint32_t>(crc) != entry.crc) return Status::unpacking_failed;
    out = std::move(result);
    return Status::ok;
}

} // namespace cv1::data
