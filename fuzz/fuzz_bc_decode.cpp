// The software BC1/BC2/BC3 decoder over arbitrary block data: the first
// bytes choose the format, the size and the pitch; the rest are the blocks.
// A decoded level holds exactly width x height texels and no read may pass
// the data.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "eng/gfx/bc_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    int format = 7 + data[0] % 3;
    int32_t width = 1 + data[1] % 64;
    int32_t height = 1 + data[2] % 64;
    uint32_t pitch = uint32_t(data[3]) * 4;
    // A copy of exactly the block bytes, so the sanitizer sees any overread.
    std::vector<uint8_t> blocks(data + 4, data + size);
    std::vector<uint8_t> out;
    bool ok = eng::decode_bc(format, blocks.empty() ? nullptr : blocks.data(), blocks.size(), pitch,
                             width, height, out);
    if (ok && out.size() != size_t(width) * size_t(height) * 4) abort();
    if (!ok && !out.empty()) abort();
    return 0;
}
