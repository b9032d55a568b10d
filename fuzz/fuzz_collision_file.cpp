// The stand-in collision reader on arbitrary bytes: no crash; an accepted
// mesh has whole triangles inside its vertices and builds a tree.
#include <cstdint>
#include <cstdlib>

#include "data/map.h"
#include "data/stand_in.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cv::CollisionMesh mesh;
    if (cv::read_collision_file(data, size, mesh) != cv1::data::Status::ok) return 0;
    if (mesh.indices.size() % 3 != 0 || mesh.layers.size() * 3 != mesh.indices.size()) abort();
    for (uint32_t i : mesh.indices)
        if (i >= mesh.vertices.size()) abort();
    cv::MapGeometry geometry{std::move(mesh.vertices), std::move(mesh.indices),
                             std::move(mesh.layers)};
    eng::CollisionTree tree;
    cv::MapGeometry::build_collision(geometry, tree);
    return 0;
}
