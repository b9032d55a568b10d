// Packs for tests: a pack image made by the pack writer from a list of files
// and a definitions text, and small hand-made picture headers. Test code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/pack/pack_file.h"

namespace tln::pack::test {

struct TestFile {
    Library library;
    std::string key;
    std::string bytes;
};

inline std::vector<uint8_t> to_bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The pack record the writer is given: id, version, definitions and one
// entry per file (offsets, sizes and digests come from the bytes).
inline Pack make_pack_record(const std::string& id, const std::vector<TestFile>& files,
                             const std::string& definitions, uint32_t version = 1)
{
    Pack pack;
    pack.id = id;
    pack.version = version;
    pack.definitions = definitions;
    for (const TestFile& f : files) {
        PackFile entry;
        entry.library = uint8_t(f.library);
        entry.key = f.key;
        pack.files.push_back(entry);
    }
    return pack;
}

inline std::vector<uint8_t> make_pack(const std::string& id, const std::vector<TestFile>& files,
                                      const std::string& definitions = "{}", uint32_t version = 1)
{
    std::vector<std::vector<uint8_t>> blobs;
    for (const TestFile& f : files)
        blobs.push_back(to_bytes(f.bytes));
    return write_pack(make_pack_record(id, files, definitions, version), blobs);
}

inline void put_le(std::string& s, size_t at, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[at + i] = char(uint8_t(v >> (8 * i)));
}
inline void put_be(std::string& s, size_t at, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[at + i] = char(uint8_t(v >> (8 * (bytes - 1 - i))));
}

// Headers only, as long as the content check needs.
inline std::string dds_header(uint32_t width, uint32_t height)
{
    std::string s(128, '\0');
    s.replace(0, 4, "DDS ");
    put_le(s, 12, height, 4);
    put_le(s, 16, width, 4);
    return s;
}
inline std::string png_header(uint32_t width, uint32_t height)
{
    std::string s = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, '\0');
    put_be(s, 16, width, 4);
    put_be(s, 20, height, 4);
    return s;
}
inline std::string bmp_header(uint32_t width, int32_t height)
{
    std::string s(26, '\0');
    s[0] = 'B';
    s[1] = 'M';
    put_le(s, 18, width, 4);
    put_le(s, 22, uint32_t(height), 4);
    return s;
}
inline std::string tga_header(uint32_t width, uint32_t height)
{
    std::string s(18, '\0');
    put_le(s, 12, width, 2);
    put_le(s, 14, height, 2);
    return s;
}
// FF D8, an APP0 segment, then a frame segment with the given marker.
inline std::string jpeg_header(uint32_t width, uint32_t height, uint8_t frame = 0xC0)
{
    std::string s("\xFF\xD8", 2);
    s += std::string("\xFF\xE0\x00\x04\x00\x00", 6);
    std::string sof("\xFF\x00\x00\x0B\x08\x00\x00\x00\x00\x01\x01\x11\x00", 13);
    sof[1] = char(frame);
    put_be(sof, 5, height, 2);
    put_be(sof, 7, width, 2);
    return s + sof;
}

} // namespace tln::pack::test
