// Text comparison for catalogue lookups by code, name or keyword: equal
// length and equal bytes with ASCII letter case ignored. Any thread.
#pragma once

#include <string_view>

#include "eng/text.h"

namespace tln {

inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && eng::starts_with_nocase(a, b);
}

} // namespace tln
