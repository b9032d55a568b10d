#include "gui/draw/png.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eng/files.h"
#include "gui/draw/deflate.h"

namespace TlnGui {

namespace {

struct CrcTable {
    uint32_t Entries[256];
    CrcTable()
    {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            Entries[n] = c;
        }
    }
};

const CrcTable& crc_table()
{
    static const CrcTable table; // thread-safe first use
    return table;
}

uint32_t crc_update(uint32_t crc, const unsigned char* data, int length)
{
    const CrcTable& t = crc_table();
    for (int i = 0; i < length; ++i) crc = t.Entries[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void put_u32(ImVector<unsigned char>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(v >> shift));
}

inline int cost_of(unsigned char v) { return v < 128 ? v : 256 - v; }

inline int paeth(int left, int up, int upper_left)
{
    // |p - left|, |p - up| and |p - upper left| for p = left + up - upper left.
    const int pa = std::abs(up - upper_left);
    const int pb = std::abs(left - upper_left);
    const int pc = std::abs(left + up - 2 * upper_left);
    const int b_or_c = pb <= pc ? up : upper_left;
    return pa <= pb && pa <= pc ? left : b_or_c;
}

inline int predict(int filter, int left, int up, int upper_left)
{
    switch (filter) {
    case 1: return left;
    case 2: return up;
    case 3: return (left + up) / 2;
    case 4: return paeth(left, up, upper_left);
    default: return 0;
    }
}

// The cost of one filter over a row; the filter is a template argument so
// each loop is compiled without the choice inside it.
template <int Filter> int row_cost(const unsigned char* row, const unsigned char* above, int bytes)
{
    int cost = 0;
    const int head = bytes < 4 ? bytes : 4; // no pixel to the left
    for (int i = 0; i < head; ++i) cost += cost_of((unsigned char)(row[i] - predict(Filter, 0, above[i], 0)));
    for (int i = 4; i < bytes; ++i)
        cost += cost_of((unsigned char)(row[i] - predict(Filter, row[i - 4], above[i], above[i - 4])));
    return cost;
}

// Appends the filter byte and the cheapest filtered form of `row`; the
// earlier filter wins a tie.
void filter_row(const unsigned char* row, const unsigned char* above, int bytes, ImVector<unsigned char>& out)
{
    const int costs[5] = {row_cost<0>(row, above, bytes), row_cost<1>(row, above, bytes),
                          row_cost<2>(row, above, bytes), row_cost<3>(row, above, bytes),
                          row_cost<4>(row, above, bytes)};
    int best = 0;
    for (int f = 1; f < 5; ++f)
        if (costs[f] < costs[best]) best = f;
    out.push_back((unsigned char)best);
    const int at = out.Size;
    out.resize(at + bytes);
    unsigned char* dst = out.Data + at;
    for (int i = 0; i < bytes; ++i) {
        const int left = i >= 4 ? row[i - 4] : 0;
        const int upper_left = i >= 4 ? above[i - 4] : 0;
        dst[i] = (unsigned char)(row[i] - predict(best, left, above[i], upper_left));
    }
}

bool folder_exists(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true; // the working folder
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void AppendPngChunk(ImVector<unsigned char>& out, const char type[4], const unsigned char* data, int length)
{
    if (length < 0 || (length > 0 && !data)) length = 0;
    put_u32(out, uint32_t(length));
    const unsigned char* t = reinterpret_cast<const unsigned char*>(type);
    for (int i = 0; i < 4; ++i) out.push_back(t[i]);
    if (length > 0) {
        const int at = out.Size;
        out.resize(at + length);
        std::memcpy(out.Data + at, data, size_t(length));
    }
    uint32_t crc = crc_update(0xFFFFFFFFu, t, 4);
    crc = crc_update(crc, data, length);
    put_u32(out, ~crc);
}

bool EncodePng(const TlnImage& image, ImVector<unsigned char>& out)
{
    if (image.Width < 1 || image.Height < 1) return false;
    if (int64_t(image.Pixels.Size) < int64_t(image.Width) * image.Height) return false;
    const int64_t row_bytes = int64_t(image.Width) * 4;
    const int64_t filtered_size = image.Height * (row_bytes + 1);
    if (filtered_size > INT32_MAX) return false;

    ImVector<unsigned char> filtered;
    filtered.reserve(int(filtered_size));
    ImVector<unsigned char> zeros; // the row above the first
    zeros.resize(int(row_bytes));
    std::memset(zeros.Data, 0, size_t(row_bytes));
    // Pixels are R, G, B, A bytes in memory: rows are filtered in place.
    const unsigned char* pixels = reinterpret_cast<const unsigned char*>(image.Pixels.Data);
    for (int y = 0; y < image.Height; ++y) {
        const unsigned char* row = pixels + size_t(y) * size_t(row_bytes);
        const unsigned char* above = y > 0 ? row - row_bytes : zeros.Data;
        filter_row(row, above, int(row_bytes), filtered);
    }
    ImVector<unsigned char> zlib;
    if (!AppendZlibStream(filtered.Data, filtered.Size, zlib)) return false;
    if (int64_t(zlib.Size) + 64 > INT32_MAX) return false;

    unsigned char header[13] = {};
    const uint32_t dims[2] = {uint32_t(image.Width), uint32_t(image.Height)};
    for (int k = 0; k < 2; ++k)
        for (int b = 0; b < 4; ++b) header[4 * k + b] = (unsigned char)(dims[k] >> (24 - 8 * b));
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.resize(0);
    out.reserve(zlib.Size + 64);
    for (unsigned char b : signature) out.push_back(b);
    AppendPngChunk(out, "IHDR", header, 13);
    AppendPngChunk(out, "IDAT", zlib.Data, zlib.Size);
    AppendPngChunk(out, "IEND", nullptr, 0);
    return true;
}

bool SavePng(const char* path, const TlnImage& image)
{
    if (!path || !*path) return false;
    ImVector<unsigned char> bytes;
    if (!EncodePng(image, bytes)) return false;
    const std::string p(path);
    // The atomic write would make the missing folders; a screenshot into a
    // folder that is not there is refused instead.
    if (!folder_exists(p)) return false;
    return eng::fs::write_file_atomic(p, bytes.Data, size_t(bytes.Size));
}

} // namespace TlnGui
