/*
 * Encodes an image to PNG bytes and decodes them back in memory, with a function on each side that
 * adds the file access. Encoding filters each row against the raw row above, compresses all rows
 * as one stream and wraps it in chunks. Decoding first walks the chunks to check and measure them,
 * joins the data if it is split, inflates it and then restores the rows from the top down, because
 * each needs the finished row above. The decoded picture is built in a local image and handed over
 * as the last step, so a failure leaves the caller's image alone.
 */
#include "gui/draw/png.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eng/files.h"
#include "eng/image.h"
#include "gui/draw/deflate.h"
#include "gui/draw/inflate.h"

namespace TlnGui {

namespace {

// Each entry is the CRC-32 remainder of one byte value, worked out bit by bit once so that
// crc_update needs a single look-up per byte. For 128, seven shifts bring the bit down to 1 and
// the eighth step gives 0xEDB88320.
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

// Takes and returns the raw running value: the caller starts from all ones and inverts at the end,
// which lets one CRC run over several buffers. With length 0 the data pointer is not read.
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

// Differences wrap to a byte, so a step of -1 is stored as 255 and must cost 1, not 255. Small
// steps either way then look cheap, and they tend to compress well.
inline int cost_of(unsigned char v) { return v < 128 ? v : 256 - v; }

// Returns the neighbour nearest to left + up - upper_left; a tie goes to left, then up. The reader
// and the writer must break ties alike, or pixels would not come back. For left 10, up 20 and
// upper left 12 the estimate is 18, the distances are 8, 2 and 6, and up wins.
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
    // The sum is taken in int, so two bytes of 255 do not wrap before the halving.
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
    // The cast wraps the difference modulo 256; unfilter_row undoes this with an addition that
    // wraps the same way.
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
    // Taken after the resize, which may move the buffer.
    unsigned char* dst = out.Data + at;
    for (int i = 0; i < bytes; ++i) {
        const int left = i >= 4 ? row[i - 4] : 0;
        const int upper_left = i >= 4 ? above[i - 4] : 0;
        // The neighbours come from the unfiltered source rows, not from dst, because the reader
        // predicts from restored bytes.
        dst[i] = (unsigned char)(row[i] - predict(best, left, above[i], upper_left));
    }
}

const unsigned char png_signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

uint32_t get_u32(const unsigned char* p)
{
    // Each byte is widened to unsigned first; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Header {
    uint32_t Width = 0, Height = 0;
    int Depth = 0, ColourType = -1, Interlace = 0;
    bool Seen = false;
};

// The channel count is also the bytes per pixel, as only depth 8 is accepted. 0 marks an
// unsupported type, palette images (type 3) among them, and makes DecodePng refuse the file.
int channels_of(int colour_type)
{
    switch (colour_type) {
    case 0: return 1;
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// Undoes one row's filter in place; `above` is the previous unfiltered row
// (zeros for the first). Unknown filter types leave the row as it is.
void unfilter_row(int filter, unsigned char* row, const unsigned char* above, int bytes, int bpp)
{
    // Bytes are restored from left to right, since the left neighbour must already be final when
    // it is used. Under filter 1 with one byte per pixel, 10, 5, 251 becomes 10, 15, 10: the last
    // sum, 266, wraps.
    switch (filter) {
    case 1:
        for (int i = bpp; i < bytes; ++i) row[i] = (unsigned char)(row[i] + row[i - bpp]);
        break;
    case 2:
        for (int i = 0; i < bytes; ++i) row[i] = (unsigned char)(row[i] + above[i]);
        break;
    case 3:
        // The first pixel has no left neighbour, which counts as 0, so the average is half the
        // byte above.
        for (int i = 0; i < bpp; ++i) row[i] = (unsigned char)(row[i] + above[i] / 2);
        for (int i = bpp; i < bytes; ++i) row[i] = (unsigned char)(row[i] + (row[i - bpp] + above[i]) / 2);
        break;
    case 4:
        for (int i = 0; i < bpp; ++i) row[i] = (unsigned char)(row[i] + paeth(0, above[i], 0));
        for (int i = bpp; i < bytes; ++i)
            row[i] = (unsigned char)(row[i] + paeth(row[i - bpp], above[i], above[i - bpp]));
        break;
    default: break;
    }
}

void store_row(const unsigned char* row, int channels, int width, ImU32* dst)
{
    switch (channels) {
    case 1:
        for (int x = 0; x < width; ++x) dst[x] = IM_COL32(row[x], row[x], row[x], 255);
        break;
    case 2:
        for (int x = 0; x < width; ++x) dst[x] = IM_COL32(row[2 * x], row[2 * x], row[2 * x], row[2 * x + 1]);
        break;
    case 3:
        for (int x = 0; x < width; ++x) dst[x] = IM_COL32(row[3 * x], row[3 * x + 1], row[3 * x + 2], 255);
        break;
    // Four channels already lie in the R, G, B, A byte order of the image's pixels, so the row is
    // copied whole.
    default: std::memcpy(dst, row, size_t(width) * 4); break;
    }
}

bool folder_exists(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true; // the working folder
    // For a file directly under the root, substr would give an empty name, so the root is named
    // outright.
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void AppendPngChunk(ImVector<unsigned char>& out, const char type[4], const unsigned char* data, int length)
{
    // A negative length, or a length without data, becomes an empty chunk that is still well
    // formed.
    if (length < 0 || (length > 0 && !data)) length = 0;
    put_u32(out, uint32_t(length));
    const unsigned char* t = reinterpret_cast<const unsigned char*>(type);
    for (int i = 0; i < 4; ++i) out.push_back(t[i]);
    if (length > 0) {
        const int at = out.Size;
        // The resize may move the buffer, so `data` must not point into `out`.
        out.resize(at + length);
        std::memcpy(out.Data + at, data, size_t(length));
    }
    // The CRC covers the type and the data but not the length field.
    uint32_t crc = crc_update(0xFFFFFFFFu, t, 4);
    crc = crc_update(crc, data, length);
    put_u32(out, ~crc);
}

bool EncodePng(const TlnImage& image, ImVector<unsigned char>& out)
{
    if (image.Width < 1 || image.Height < 1) return false;
    if (int64_t(image.Pixels.Size) < int64_t(image.Width) * image.Height) return false;
    const int64_t row_bytes = int64_t(image.Width) * 4;
    // One extra byte per row holds the filter number: 1920 by 1080 gives 7681 * 1080 = 8,295,480
    // bytes. The 64-bit arithmetic lets the size be tested before it is narrowed to the list's
    // int.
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
        // The raw image row serves as the row above. The first row gets zeros, which the PNG rules
        // prescribe and the reader also uses.
        const unsigned char* above = y > 0 ? row - row_bytes : zeros.Data;
        filter_row(row, above, int(row_bytes), filtered);
    }
    ImVector<unsigned char> zlib;
    if (!AppendZlibStream(filtered.Data, filtered.Size, zlib)) return false;
    // The 64 bytes cover everything around the stream: 8 of signature, three chunks at 12 each and
    // 13 of header data make 57.
    if (int64_t(zlib.Size) + 64 > INT32_MAX) return false;

    // Zeroed so that the last three bytes, compression, filter method and interlace, need no
    // assignment.
    unsigned char header[13] = {};
    const uint32_t dims[2] = {uint32_t(image.Width), uint32_t(image.Height)};
    // Writes both sizes with the highest byte first: a width of 800 becomes 0, 0, 3, 32.
    for (int k = 0; k < 2; ++k)
        for (int b = 0; b < 4; ++b) header[4 * k + b] = (unsigned char)(dims[k] >> (24 - 8 * b));
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // The first change to `out`; every return of false lies above.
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
    // Encoding comes before any file access, so an image that cannot be encoded leaves the disk
    // untouched.
    if (!EncodePng(image, bytes)) return false;
    const std::string p(path);
    // The atomic write would make the missing folders; a screenshot into a
    // folder that is not there is refused instead.
    if (!folder_exists(p)) return false;
    return eng::fs::write_file_atomic(p, bytes.Data, size_t(bytes.Size));
}


bool DecodePng(const unsigned char* bytes, int size, TlnImage& out)
{
    // 16 bytes hold the signature and one chunk's length and type, which the first pass of the
    // walk reads without another check.
    if (!bytes || size < 16 || std::memcmp(bytes, png_signature, 8) != 0) return false;

    // The chunk walk first, copying nothing: the header must pass before
    // any memory is spent on the data.
    Header header;
    int idat_chunks = 0, first_idat = 0;
    int64_t idat_bytes = 0;
    for (int64_t at = 8;;) {
        const uint32_t length = get_u32(bytes + at);
        // PNG lengths stop at 2^31 - 1, so a set top bit means a broken file.
        if (length & 0x80000000u) return false;
        // The 12 bytes are the length, type and CRC fields. Once this passes, the whole chunk lies
        // inside the buffer, and the reads below and in the second walk rely on that.
        if (at + 12 + int64_t(length) > size) return false;
        const unsigned char* type = bytes + at + 4;
        const unsigned char* data = bytes + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length < 13) return false; // a header without its fields
            header.Width = get_u32(data);
            header.Height = get_u32(data + 4);
            header.Depth = data[8];
            header.ColourType = data[9];
            header.Interlace = data[12];
            header.Seen = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // Remembers where the first data begins, so that a single chunk can be inflated
            // without a copy.
            if (idat_chunks++ == 0) first_idat = int(at + 8);
            idat_bytes += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + int64_t(length);
        // Too few bytes remain for another length and type. The walk just ends, so a file without
        // IEND can still decode.
        if (size - at < 8) break;
    }
    const int channels = channels_of(header.ColourType);
    if (!header.Seen || header.Width < 1 || header.Height < 1 || header.Depth != 8 || header.Interlace != 0 ||
        channels == 0 || !eng::image_size_allowed(header.Width, header.Height, nullptr))
        return false;
    // The stream needs at least its two header bytes. This also turns away a file with no IDAT,
    // for which first_idat is still 0.
    if (idat_bytes < 2) return false;

    // One data chunk is read where it lies; several are joined.
    ImVector<unsigned char> joined;
    const unsigned char* zlib = bytes + first_idat;
    if (idat_chunks > 1) {
        // The sum fits an int because all the chunks lie within `size`.
        joined.reserve(int(idat_bytes));
        // Repeats the first walk without its length checks, which have already passed for these
        // same chunks, and stops at the same place.
        for (int64_t at = 8;;) {
            const uint32_t length = get_u32(bytes + at);
            if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) {
                const int from = joined.Size;
                joined.resize(from + int(length));
                if (length) std::memcpy(joined.Data + from, bytes + at + 8, length);
            } else if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) {
                break;
            }
            at += 12 + int64_t(length);
            if (size - at < 8) break;
        }
        zlib = joined.Data;
    }
    // The low four bits of the first zlib byte name the compression method; 8 is deflate.
    if ((zlib[0] & 0x0F) != 8) return false;

    const int width = int(header.Width), height = int(header.Height);
    const int row_bytes = channels * width;
    const int64_t needed = int64_t(row_bytes + 1) * height; // within the size limits, far below 2^31
    ImVector<unsigned char> rows;
    // Inflating starts past the two zlib header bytes. Data that ends before every row is filled
    // is refused, so the loop below can index all rows freely.
    if (!Inflate(zlib + 2, int(idat_bytes) - 2, int(needed), rows) || rows.Size < needed) return false;

    TlnImage image;
    image.Resize(width, height, 0);
    ImVector<unsigned char> zeros;
    zeros.resize(row_bytes);
    std::memset(zeros.Data, 0, size_t(row_bytes));
    const unsigned char* above = zeros.Data;
    for (int y = 0; y < height; ++y) {
        unsigned char* line = rows.Data + size_t(y) * size_t(row_bytes + 1);
        // The row is restored in place, one byte past its filter number, and then serves as
        // `above` for the next. The order from the top down is therefore fixed.
        unfilter_row(line[0], line + 1, above, row_bytes, channels);
        store_row(line + 1, channels, width, image.Pixels.Data + size_t(y) * size_t(width));
        above = line + 1;
    }
    out.Width = image.Width;
    out.Height = image.Height;
    // Swapping hands the pixels over without copying them; the caller's old ones are freed with
    // the local image.
    out.Pixels.swap(image.Pixels);
    return true;
}

bool LoadPng(const char* path, TlnImage& out)
{
    if (!path || !*path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    ImVector<unsigned char> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    // A failed ftell gives -1, so the test for a positive size rejects it together with empty
    // files. The upper limit guards the cast to int.
    ok = size > 0 && size <= INT32_MAX && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(int(size));
        ok = std::fread(bytes.Data, 1, size_t(size), f) == size_t(size);
    }
    // Reached on every path once the file is open, whether or not the read succeeded.
    std::fclose(f);
    return ok && DecodePng(bytes.Data, bytes.Size, out);
}

} // namespace TlnGui
