// Picture headers read here (positions from the file's first byte; BE marks
// big-endian, all others little-endian):
//   .dds  at least 128 bytes, "DDS " at 0; width u32 at 16, height u32 at 12
//   .png  at least 24 bytes, the 8-byte signature; width BE u32 at 16,
//         height BE u32 at 20
//   .bmp  at least 26 bytes, "BM" at 0; width u32 at 18, height the absolute
//         value of the i32 at 22 (negative for top-down pictures)
//   .tga  at least 18 bytes; width u16 at 12, height u16 at 14
//   .jpg  at least 11 bytes, FF D8 at 0, then segments up to a start of
//         frame (C0..CF but C4, C8, CC): height BE u16 at +5, width at +7
#include "game/pack/contents.h"

#include <cstdio>
#include <cstring>

namespace tln::pack {

namespace {

bool key_byte_allowed(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
           c == '/';
}

std::string_view extension_of(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

bool library_holds(uint8_t library, std::string_view ext)
{
    static const char* const area[] = {".db",  ".particle", ".map", ".msf", ".xml",
                                       ".cft", ".env",      ".wld", ".val", ".osf"};
    static const char* const weapon[] = {".lma", ".cvc", ".cvm", ".fpd"};
    static const char* const force[] = {".lma", ".fxa", ".fxm", ".lmf", ".cvc", ".cvm", ".csv"};
    static const char* const sound[] = {".wav", ".mp3"};
    auto listed = [ext](const auto& list) {
        for (const char* e : list)
            if (ext == e) return true;
        return false;
    };
    if (library == uint8_t(Library::sound)) return listed(sound);
    if (is_picture_extension(ext)) return library < library_count;
    switch (Library(library)) {
    case Library::area:
        return listed(area);
    case Library::weapon:
        return listed(weapon);
    case Library::force:
        return listed(force);
    default:
        return false;
    }
}

uint32_t le16(const uint8_t* p)
{
    return uint32_t(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t be16(const uint8_t* p)
{
    return uint32_t(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool is_frame_marker(uint8_t m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// The marker walk: every step stays inside [0, n); false when no start of
// frame is found before the walk breaks.
bool jpeg_sides(const uint8_t* p, size_t n, uint32_t& width, uint32_t& height)
{
    size_t at = 2;
    for (;;) {
        if (at >= n || p[at] != 0xFF) return false;
        if (at + 1 >= n) return false;
        const uint8_t m = p[at + 1];
        if (m == 0xFF) {
            at += 1;
        } else {
            if (at + 4 > n) return false;
            const uint32_t segment = be16(p + at + 2);
            if (segment < 2) return false;
            if (is_frame_marker(m)) {
                height = at + 7 <= n ? be16(p + at + 5) : 0;
                width = at + 9 <= n ? be16(p + at + 7) : 0;
                return true;
            }
            at += segment + 2;
        }
        if (at + 9 > n) return false;
    }
}

// False when the header is missing or broken.
bool picture_sides(std::string_view ext, const uint8_t* p, size_t n, uint32_t& width,
                   uint32_t& height)
{
    static const uint8_t png_signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (ext == ".dds") {
        if (n < 128 || std::memcmp(p, "DDS ", 4) != 0) return false;
        width = le32(p + 16);
        height = le32(p + 12);
    } else if (ext == ".png") {
        if (n < 24 || std::memcmp(p, png_signature, 8) != 0) return false;
        width = be32(p + 16);
        height = be32(p + 20);
    } else if (ext == ".bmp") {
        if (n < 26 || p[0] != 'B' || p[1] != 'M') return false;
        width = le32(p + 18);
        const int32_t h = int32_t(le32(p + 22));
        height = h < 0 ? uint32_t(0) - uint32_t(h) : uint32_t(h);
    } else if (ext == ".tga") {
        if (n < 18) return false;
        width = le16(p + 12);
        height = le16(p + 14);
    } else { // ".jpg"
        if (n < 11 || p[0] != 0xFF || p[1] != 0xD8) return false;
        if (!jpeg_sides(p, n, width, height)) return false;
    }
    return true;
}

} // namespace

bool check_key(std::string_view key, std::string_view id, std::string* error)
{
    const std::string k(key);
    if (key.empty() || key.size() > max_key_length)
        return set_error(error, "a key that is empty or too long");
    const std::string prefix = "x/" + std::string(id) + "/";
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix)
        return set_error(error, "a key outside " + prefix + " (NM-1): " + k);
    for (char c : key)
        if (!key_byte_allowed(c))
            return set_error(error, "a key with a character it may not have (SC-3): " + k);
    if (key.find("..") != std::string_view::npos || key.find("//") != std::string_view::npos ||
        key.back() == '/' || key.find(':') != std::string_view::npos)
        return set_error(error, "a key that tries to leave its folder (SC-3): " + k);
    return true;
}

bool is_picture_extension(std::string_view extension)
{
    return extension == ".dds" || extension == ".tga" || extension == ".jpg" ||
           extension == ".png" || extension == ".bmp";
}

bool is_picture_name(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && is_picture_extension(name.substr(dot));
}

bool check_contents(const Pack& pack, const uint8_t* image, size_t length, std::string* error,
                    uint32_t max_side)
{
    for (const PackFile& file : pack.files) {
        const std::string name(file_name_of(file.key));
        const std::string_view ext = extension_of(name);
        if (!library_holds(file.library, ext))
            return set_error(error, name + " is not a kind of file the " +
                                        library_name(file.library) +
                                        " library holds (PK-1: packs are data only)");
        const std::span<const uint8_t> bytes = file_bytes(image, length, file);
        if (bytes.size() < file.size)
            return set_error(error, "a file that runs past the pack's end: " + file.key);
        if (is_picture_extension(ext)) {
            uint32_t width = 0, height = 0;
            if (!picture_sides(ext, bytes.data(), bytes.size(), width, height) || width == 0 ||
                height == 0)
                return set_error(error, name + " is not the picture its name says (SC-1)");
            if (width > max_side || height > max_side) {
                char text[96];
                std::snprintf(text, sizeof text,
                              " is %u x %u: a picture is at most %u a side (SC-2)", width, height,
                              max_side);
                return set_error(error, name + text);
            }
        }
        if (file.library == uint8_t(Library::sound) && file.size > max_sound_size)
            return set_error(error, name + " is over 8 MB: too long a sound (SC-2)");
    }
    return true;
}

} // namespace tln::pack
