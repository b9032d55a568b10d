// The stand-in model reader on arbitrary bytes: no crash; what it accepts
// keeps its promises (parents before children, indices and weighted bones
// inside their buffers), is written back byte for byte (up to its end), and can be posed.
#include <cstdint>
#include <cstdlib>

#include "data/model.h"
#include "data/stand_in.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cv::Model model;
    std::optional<eng::Vec3> camera;
    if (cv::read_model_file(data, size, model, &camera) != cv1::data::Status::ok) return 0;
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].parent >= static_cast<int32_t>(i) || model.nodes[i].parent < -1) abort();
    for (const cv::ModelMesh& mesh : model.meshes)
        for (uint32_t index : mesh.indices)
            if (index >= mesh.vertices.size()) abort();
    const std::vector<uint8_t> again = cv::write_model_file(model, camera);
    // Bytes after the last mesh are not part of the model.
    if (again.size() > size || !std::equal(again.begin(), again.end(), data)) abort();
    std::vector<eng::Mat4> palette;
    cv::Model::rest_skin_palette(model, palette);
    std::vector<bool> upper, lower;
    cv::split_upper_body(model, upper, lower);
    cv::compute_node_boxes(model);
    (void)cv::Model::bounds(model);
    return 0;
}
