// The radar floorplan over arbitrary collision meshes (a server's pack may
// carry the map): the first two bytes give the vertex count, then three
// floats a vertex, then 32-bit indices, any of them past the end. No crash,
// no undefined conversion, at most 512 x 512 texels, a finite world size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        eng::set_log_sink([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    static tln::App app;
    static tln::GameWorld world(app);
    if (size < 2) return 0;
    size_t count = size_t(data[0]) | size_t(data[1]) << 8;
    data += 2, size -= 2;
    count = std::min(count, size / 12);
    cv::Map map;
    map.geometry.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) std::memcpy(&map.geometry.vertices[i], data + i * 12, 12);
    data += count * 12, size -= count * 12;
    map.geometry.indices.resize(size / 4);
    if (!map.geometry.indices.empty()) std::memcpy(map.geometry.indices.data(), data, map.geometry.indices.size() * 4);
    tln::build_radar_floorplan(world, map);
    const eng::Image& image = world.radar_image;
    if (image.width > 512 || image.height > 512) abort();
    if (image.pixels.size() != size_t(image.width) * image.height * 4) abort();
    if (image.width > 0 && (image.width < 16 || image.height < 16)) abort();
    if (image.width > 0 && !(std::isfinite(world.radar_world_size[0]) && world.radar_world_size[0] > 0 &&
                             std::isfinite(world.radar_world_size[1]) && world.radar_world_size[1] > 0))
        abort();
    return 0;
}
