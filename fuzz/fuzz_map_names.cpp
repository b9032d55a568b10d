// The map-name table reader on arbitrary bytes: no crash, and no more rows
// and skipped lines than the text has lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t skipped = 0;
    auto rows = cv1::data::parse_map_names(text, &skipped);
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (rows.size() + skipped > lines) abort();
    return 0;
}
