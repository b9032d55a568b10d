// A generated picture for the tests of art read from the libraries: a
// top-left-origin 32-bit TGA whose pixels a function gives as 0xAABBGGRR.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/tests/fixtures/corvane_fixture.h"

namespace modetest {

inline std::string tga_of(uint32_t w, uint32_t h, const std::function<uint32_t(uint32_t x, uint32_t y)>& pixel)
{
    std::string s = cvtest::make_tga(w, h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = pixel(x, y);
            char* p = &s[18 + (size_t(y) * w + x) * 4];
            p[0] = char((c >> 16) & 0xFF), p[1] = char((c >> 8) & 0xFF), p[2] = char(c & 0xFF);
            p[3] = char(c >> 24);
        }
    return s;
}

} // namespace modetest
