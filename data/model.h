// Corvane models and motions in memory, and the model runtime: poses, node
// world matrices, skin palettes, the node turn of the soldier animation and
// the upper/lower body split.
//
// Matrices are eng::Mat4: row vectors, translation in the last row, A then
// B = A x B. Nodes are stored parents first (a parent's index is below its
// child's), which every reader checks, so one forward pass computes the
// world matrices. Models and motions are built once by a loader thread and
// then shared read-only; the runtime functions keep no state and allocate
// nothing when the caller's buffers already have the node count.
//
// The readers of the stand-in files (model "TLNMDL1", motion "TLNANM1")
// live in data/model_file.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/mat4.h"
#include "eng/vec3.h"

namespace cv {

struct Box {
    eng::Vec3 min{1e30f, 1e30f, 1e30f};
    eng::Vec3 max{-1e30f, -1e30f, -1e30f};

    // min above max on any axis: nothing inside.
    bool valid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    void add(eng::Vec3 p);
    void add(const Box& b);
};

struct ModelNode {
    std::string name;
    int32_t parent = -1; // below the node's own index, or -1 for a root
    eng::Mat4 local;     // bind transform relative to the parent
    eng::Mat4 inverse_bind;
    Box box; // of the vertices the node carries most; empty when none
};

struct ModelPoint {
    std::string name;
    uint32_t node = 0;
};

struct ModelVertex {
    eng::Vec3 position;
    eng::Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
    uint8_t bones[4] = {};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
};

struct ModelMesh {
    std::string name;
    int32_t texture = -1; // index into the model's textures, -1 for none
    Box box;              // of its vertices; empty for a mesh without any
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
};

// A picture a model or map names: a key in one of the data libraries.
struct ModelTexture {
    int library = 0; // cv1::data::LibraryId number
    std::string key;
};

struct TrackKey {
    float time = 0.0f; // seconds
    eng::Vec3 translation;
    float rotation[4] = {0, 0, 0, 1}; // unit quaternion x, y, z, w
    eng::Vec3 scale{1, 1, 1};
};

struct MotionTrack {
    std::string node_name;
    int32_t node = -1;          // index in the model it was loaded for, -1 unbound
    std::vector<TrackKey> keys; // at least one, times rising
};

struct ModelAnimation {
    std::string name;
    float length = 0.0f; // seconds
    std::vector<MotionTrack> tracks;
};

struct Model {
    std::vector<ModelNode> nodes;
    std::vector<ModelPoint> points;
    std::vector<ModelMesh> meshes;
    std::vector<ModelTexture> textures;
    std::vector<std::shared_ptr<const ModelAnimation>> motions;
    eng::Mat4 grip; // third-person weapons: places the model in a right hand
    bool has_grip = false;
    std::string motion_folder; // characters: force-library prefix of their motions

    static Box bounds(const Model& model);
    static const ModelAnimation* find_motion(const Model& model, std::string_view name);
    static const ModelPoint* find_point(const Model& model, std::string_view name);
    static int node_index(const Model& model, const char* name, size_t length);

    // Writes the motion's local transforms at `time` for the nodes it
    // animates (and, with a node set, only those of the set); the other
    // entries keep what they held. Looping motions wrap the time, others hold
    // their ends. A pose shorter than the node count is left alone.
    static void pose(const Model& model, const ModelAnimation& motion, float time, bool loop,
                     std::vector<eng::Mat4>& pose_buffer,
                     const std::vector<bool>* node_set = nullptr);
    static void world_matrices(const Model& model, const std::vector<eng::Mat4>& pose,
                               std::vector<eng::Mat4>& out);
    static void skin_matrices(const Model& model, const std::vector<eng::Mat4>& world,
                              std::vector<eng::Mat4>& out);
    // Turns one node about its own origin by yaw about Y, then pitch about Z
    // (degrees); the node's pose entry is replaced. An index out of range
    // changes nothing. `world` is scratch and holds the world matrices from
    // before the turn.
    static void turn_node(const Model& model, std::vector<eng::Mat4>& pose,
                          std::vector<eng::Mat4>& world, int node, float yaw, float pitch);
    static void rest_skin_palette(const Model& model, std::vector<eng::Mat4>& out);
    // Every node's bind transform.
    static void bind_pose(const Model& model, std::vector<eng::Mat4>& out);
};

// First set: the first node whose name contains "spine" (in any case) and
// every node below it; second set: every other node.
void split_upper_body(const Model& model, std::vector<bool>& upper, std::vector<bool>& lower);

// The track's node in this model: its bound index when the name there
// agrees, else a lookup by name; -1 when the model lacks it.
int track_node(const Model& model, const MotionTrack& track);

// Fills each node's box from the mesh vertices it carries most (their bind
// positions).
void compute_node_boxes(Model& model);

} // namespace cv
