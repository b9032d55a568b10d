// The ZIP reader of the clan-mark files on arbitrary bytes: no crash, every
// entry it lists can be asked for, and what it unpacks has the size the
// directory gives.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/zip.h"

using namespace cv1::data;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ZipEntry> entries;
    if (read_zip_directory(data, size, entries) != Status::ok) return 0;
    // A few entries are enough to reach every path; each may claim 1 MiB.
    for (size_t i = 0; i < entries.size() && i < 16; ++i) {
        std::vector<uint8_t> out;
        if (unpack_zip_entry(data, size, entries[i], out, 1u << 20) == Status::ok &&
            out.size() != entries[i].size)
            abort();
    }
    return 0;
}
