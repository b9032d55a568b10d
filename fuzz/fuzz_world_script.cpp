// The world-script reader on arbitrary text: no crash, a failure always
// says why, and lamps always point somewhere.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cv::Map map;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!cv::read_world_script(text, "w.xml", map, &error)) {
        if (error.rfind("w.xml: ", 0) != 0) abort();
        return 0;
    }
    for (const cv::MapLamp& lamp : map.lamps) {
        const float len =
            std::sqrt(lamp.direction.x * lamp.direction.x + lamp.direction.y * lamp.direction.y +
                      lamp.direction.z * lamp.direction.z);
        if (!(std::fabs(len - 1.0f) < 1e-3f) || lamp.color > 0xFFFFFF) abort();
    }
    return 0;
}
