// The plain archive reader on arbitrary bytes. Besides not crashing: every
// entry it accepts lies inside the file and has a name the writer takes, so
// writing the entries again gives an archive that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <variant>
#include <vector>

#include "data/archive.h"

using namespace cv1::data;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ArchiveEntry> entries;
    if (read_archive_image(data, size, entries) != Status::ok) return 0;

    std::vector<ArchiveInput> inputs;
    uint64_t total = 0;
    for (const ArchiveEntry& e : entries) {
        if (e.name.empty() || e.name.size() >= archive_name_bytes) abort();
        if (e.offset > size || e.size > size - e.offset) abort();
        inputs.push_back({e.name, data + e.offset, e.size});
        total += e.size;
    }
    // Entries may share their data; copying them all out could be huge.
    if (total > (64u << 20)) return 0;
    auto written = write_archive(inputs.data(), inputs.size());
    const auto* image = std::get_if<std::vector<uint8_t>>(&written);
    if (!image) abort();
    std::vector<ArchiveEntry> again;
    if (read_archive_image(image->data(), image->size(), again) != Status::ok) abort();
    if (again.size() != entries.size()) abort();
    for (size_t i = 0; i < again.size(); ++i) {
        if (again[i].name != entries[i].name || again[i].size != entries[i].size) abort();
        if (std::memcmp(image->data() + again[i].offset, data + entries[i].offset,
                        entries[i].size) != 0)
            abort();
    }
    return 0;
}
