// The stand-in motion reader on arbitrary bytes: no crash; accepted clips
// have tracks with keys in time order, and posing them at any time is safe.
#include <cstdint>
#include <cstdlib>

#include "data/model.h"
#include "data/stand_in.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<cv::ModelAnimation> clips;
    if (cv::read_motion_file(data, size, clips) != cv1::data::Status::ok) return 0;
    cv::Model model;
    for (const char* name : {"A", "B", "Bip01", "Bip01 Spine"}) {
        cv::ModelNode node;
        node.name = name;
        node.parent = static_cast<int32_t>(model.nodes.size()) - 1;
        model.nodes.push_back(node);
    }
    std::vector<eng::Mat4> pose, world;
    for (const cv::ModelAnimation& clip : clips) {
        if (clip.tracks.empty()) abort();
        for (const cv::MotionTrack& t : clip.tracks) {
            if (t.keys.empty()) abort();
            for (size_t i = 1; i < t.keys.size(); ++i)
                if (t.keys[i].time < t.keys[i - 1].time) abort();
        }
        for (float time : {-1.0f, 0.0f, 0.37f, 1e9f})
            for (bool loop : {false, true}) {
                cv::Model::bind_pose(model, pose);
                cv::Model::pose(model, clip, time, loop, pose);
                cv::Model::world_matrices(model, pose, world);
            }
    }
    return 0;
}
