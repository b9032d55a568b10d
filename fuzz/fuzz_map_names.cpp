// The map-name table reader on arbitrary bytes: no crash, and every row it
// gives has its three known columns.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t skipped = 0;
    for (const cv1::data::MapNameRow& row : cv1::data::parse_map_names(text, &skipped))
        if (row.id.empty() && row.map_name.empty() && row.title.empty()) abort();
    return 0;
}
