#include "game/pack/pack_file.h"

#include <cstring>
#include <unordered_set>

#include "eng/crypto.h"
#include "game/pack/contents.h"

namespace tln {

std::string sha256_hex(const void* bytes, size_t length)
{
    const eng::crypto::Sha256Digest digest = eng::crypto::sha256(bytes, length);
    return eng::crypto::to_hex(digest.data(), digest.size());
}

} // namespace tln

namespace tln::pack {

namespace {

constexpr char magic[8] = {'T', 'L', 'N', 'P', 'A', 'C', 'K', '1'};
constexpr size_t header_size = 24;

// Appends through resize and memcpy: GCC 12 misreads vector::insert of a
// few bytes as an overflow and warns.
void put_bytes(std::vector<uint8_t>& out, const void* bytes, size_t length)
{
    if (length == 0) return;
    const size_t at = out.size();
    out.resize(at + length);
    std::memcpy(out.data() + at, bytes, length);
}
template <typename T>
void put_le(std::vector<uint8_t>& out, T v)
{
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = uint8_t(uint64_t(v) >> (8 * i));
    put_bytes(out, b, sizeof b);
}
void put_u8(std::vector<uint8_t>& out, uint8_t v)
{
    put_le(out, v);
}
void put_u16(std::vector<uint8_t>& out, uint16_t v)
{
    put_le(out, v);
}
void put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    put_le(out, v);
}
void put_u64(std::vector<uint8_t>& out, uint64_t v)
{
    put_le(out, v);
}

} // namespace

bool set_error(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return false;
}

const char* library_name(uint8_t library)
{
    static const char* const names[library_count] = {"area",   "weapon", "force", "sound",
                                                     "effect", "lobby",  "menu"};
    return library < library_count ? names[library] : "?";
}

bool is_valid_id(std::string_view id)
{
    if (id.size() < 3 || id.size() > max_id_length) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_')) return false;
    return true;
}

std::string_view file_name_of(std::string_view key)
{
    const size_t slash = key.rfind('/');
    return slash == std::string_view::npos ? key : key.substr(slash + 1);
}

std::span<const uint8_t> file_bytes(const uint8_t* image, size_t length, const PackFile& file)
{
    if (!image || file.offset > length || file.size > length - file.offset) return {};
    return {image + file.offset, file.size};
}

// [SECTION] Cursor

uint8_t Cursor::u8()
{
    if (left() < 1) {
        failed = true;
        return 0;
    }
    return data[position++];
}

uint16_t Cursor::u16()
{
    if (left() < 2) {
        failed = true;
        return 0;
    }
    const uint16_t v = uint16_t(data[position] | data[position + 1] << 8);
    position += 2;
    return v;
}

uint32_t Cursor::u32()
{
    if (left() < 4) {
        failed = true;
        return 0;
    }
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | data[position + i];
    position += 4;
    return v;
}

uint64_t Cursor::u64()
{
    if (left() < 8) {
        failed = true;
        return 0;
    }
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | data[position + i];
    position += 8;
    return v;
}

bool Cursor::bytes(void* out, size_t count)
{
    if (left() < count) {
        failed = true;
        return false;
    }
    if (count) std::memcpy(out, data + position, count);
    position += count;
    return true;
}

bool read_counted_string(Cursor& cursor, std::string& out, size_t maximum)
{
    if (cursor.left() < 2) {
        cursor.failed = true;
        return false;
    }
    const bool was_failed = cursor.failed;
    const uint16_t length = cursor.u16();
    if (was_failed || length > maximum || length > cursor.left()) return false;
    out.assign(reinterpret_cast<const char*>(cursor.data + cursor.position), length);
    cursor.position += length;
    return !cursor.failed;
}

// [SECTION] Reader

bool read_pack(const uint8_t* image, size_t length, Pack& out, std::string* error, bool verify)
{
    out.format = 1;
    out.id.clear();
    out.version = 1;
    out.definitions.clear();
    out.files.clear();

    if (length > max_pack_size) return set_error(error, "a pack over 50 MB (DL-6)");
    if (!image || length < header_size || std::memcmp(image, magic, sizeof magic) != 0)
        return set_error(error, "not a pack (it is no TLNPACK1 file)");

    Cursor cursor{image, length, 8, false};
    out.format = cursor.u32();
    if (out.format != 1)
        return set_error(error, "a pack of another format (" + std::to_string(out.format) + ")");
    const uint32_t data_start = cursor.u32();
    if (data_start < header_size || data_start > length)
        return set_error(error, "a pack whose table runs past its end");

    static const char bad_id[] = "a pack id that breaks the rules (NM-9): [a-z0-9_], 3 to 24";
    const uint16_t id_length = cursor.u16();
    if (id_length > max_id_length || id_length > cursor.left()) return set_error(error, bad_id);
    out.id.assign(reinterpret_cast<const char*>(image + cursor.position), id_length);
    cursor.position += id_length;
    if (!is_valid_id(out.id)) return set_error(error, bad_id);

    out.version = cursor.u32();
    static const char bad_definitions[] = "a pack whose definitions run past its end";
    if (cursor.failed || cursor.left() < 4) return set_error(error, bad_definitions);
    const uint32_t definitions_length = cursor.u32();
    if (definitions_length > max_definitions_size || definitions_length > cursor.left())
        return set_error(error, bad_definitions);
    out.definitions.assign(reinterpret_cast<const char*>(image + cursor.position),
                           definitions_length);
    cursor.position += definitions_length;

    static const char too_many[] = "a pack with more files than one may hold (SC-2)";
    if (cursor.left() < 4) return set_error(error, too_many);
    const uint32_t count = cursor.u32();
    if (count > max_files) return set_error(error, too_many);

    // A forged count costs nothing up front: each entry takes at least 47
    // bytes of the image, so the vector grows only with what is there.
    // Duplicates are found on the entry's own bytes: library, key length and
    // key lie back to back in the image, so equal spans mean the same key in
    // the same library, and the keys are not copied a second time.
    std::unordered_set<std::string_view> seen;
    static const char broken[] = "a pack whose table is broken";
    for (uint32_t i = 0; i < count; ++i) {
        PackFile file;
        const size_t entry_start = cursor.position;
        file.library = cursor.u8();
        const bool key_read = read_counted_string(cursor, file.key, max_key_length);
        if (file.library >= library_count || !key_read) return set_error(error, broken);
        file.offset = cursor.u64();
        file.size = cursor.u32();
        if (cursor.failed || !cursor.bytes(file.sha256.data(), file.sha256.size()))
            return set_error(error, broken);

        if (!check_key(file.key, out.id, error)) return false;
        const std::string_view entry_key(reinterpret_cast<const char*>(image + entry_start),
                                         3 + file.key.size());
        if (!seen.insert(entry_key).second)
            return set_error(error, "a pack with the same file twice: " + file.key);
        if (file.offset < data_start || file.offset > length || file.size > length - file.offset)
            return set_error(error, "a file that runs past the pack's end: " + file.key);
        if (verify) {
            const eng::crypto::Sha256Digest digest =
                eng::crypto::sha256(image + file.offset, file.size);
            if (!eng::crypto::equal_constant_time(digest.data(), digest.size(), file.sha256.data(),
                                                  file.sha256.size()))
                return set_error(error, "a file that is not what its table says (its SHA-256): " +
                                            file.key);
        }
        out.files.push_back(std::move(file));
    }
    if (cursor.position > data_start)
        return set_error(error, "a pack whose table is longer than it says");
    return true;
}

// [SECTION] Writer

std::vector<uint8_t> write_table(const Pack& pack, const std::vector<std::vector<uint8_t>>& blobs,
                                 uint64_t data_start)
{
    std::vector<uint8_t> out;
    put_u16(out, uint16_t(pack.id.size()));
    put_bytes(out, pack.id.data(), pack.id.size());
    put_u32(out, pack.version);
    put_u32(out, uint32_t(pack.definitions.size()));
    put_bytes(out, pack.definitions.data(), pack.definitions.size());
    put_u32(out, uint32_t(pack.files.size()));
    uint64_t offset = data_start;
    for (size_t i = 0; i < pack.files.size(); ++i) {
        const PackFile& file = pack.files[i];
        const std::vector<uint8_t>& blob = blobs[i];
        put_u8(out, file.library);
        put_u16(out, uint16_t(file.key.size()));
        put_bytes(out, file.key.data(), file.key.size());
        put_u64(out, offset);
        put_u32(out, uint32_t(blob.size()));
        const eng::crypto::Sha256Digest digest = eng::crypto::sha256(blob.data(), blob.size());
        put_bytes(out, digest.data(), digest.size());
        offset += blob.size();
    }
    return out;
}

std::vector<uint8_t> write_pack(const Pack& pack, const std::vector<std::vector<uint8_t>>& blobs)
{
    const size_t table_length = write_table(pack, blobs, 0).size();
    const uint64_t data_start = table_length + 16;
    const std::vector<uint8_t> table = write_table(pack, blobs, data_start);
    size_t total = 16 + table.size();
    for (const std::vector<uint8_t>& blob : blobs)
        total += blob.size();

    std::vector<uint8_t> out;
    out.reserve(total);
    put_bytes(out, magic, sizeof magic);
    put_u32(out, pack.format);
    put_u32(out, uint32_t(data_start));
    put_bytes(out, table.data(), table.size());
    for (const std::vector<uint8_t>& blob : blobs)
        put_bytes(out, blob.data(), blob.size());
    return out;
}

} // namespace tln::pack
