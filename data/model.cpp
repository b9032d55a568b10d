/*
 * Turns key-framed motions into skinning matrices and answers lookups by name in a model. The
 * usual path is bind_pose to fill the local transforms, pose to overwrite the animated ones,
 * world_matrices to chain them through the parents, and skin_matrices to put the inverse bind in
 * front. bind_pose has to come before pose, which neither sizes the buffer nor writes nodes that
 * have no track. turn_node edits the local transforms between these steps, so the world matrices
 * must be computed again after it.
 */
#include "data/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "eng/text.h"

namespace cv {

// [SECTION] Boxes

void Box::add(eng::Vec3 p)
{
    // An empty box has min at 1e30 and max at -1e30, so the first point replaces both corners
    // without a special case.
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Box::add(const Box& b)
{
    // The corners of an empty box are 1e30 and -1e30; adding them as points would stretch this box
    // over everything.
    if (!b.valid()) return;
    add(b.min);
    add(b.max);
}

// Unites the stored mesh boxes and reads no vertices, so the result is in bind positions and only
// as current as those boxes. A model without meshes gives a box that is not valid().
Box Model::bounds(const Model& model)
{
    Box box;
    for (const ModelMesh& mesh : model.meshes)
        box.add(mesh.box);
    return box;
}

// [SECTION] Finders

const ModelAnimation* Model::find_motion(const Model& model, std::string_view name)
{
    for (const auto& motion : model.motions)
        if (motion && motion->name == name) return motion.get();
    return nullptr;
}

const ModelPoint* Model::find_point(const Model& model, std::string_view name)
{
    for (const ModelPoint& point : model.points)
        if (point.name == name) return &point;
    return nullptr;
}

// Compares with exact case and returns the first of several equal names. The length is passed, so
// the name needs no terminating zero.
int Model::node_index(const Model& model, const char* name, size_t length)
{
    const std::string_view wanted(name, length);
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].name == wanted) return static_cast<int>(i);
    return -1;
}

int track_node(const Model& model, const MotionTrack& track)
{
    // The bound index belongs to the model the motion was loaded for. In another model the same
    // index may be a different node, so the name has to agree before the search can be skipped.
    if (track.node >= 0 && static_cast<size_t>(track.node) < model.nodes.size() &&
        model.nodes[track.node].name == track.node_name)
        return track.node;
    return Model::node_index(model, track.node_name.data(), track.node_name.size());
}

// [SECTION] Poses

namespace {

eng::Vec3 lerp(eng::Vec3 a, eng::Vec3 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Blends two unit quaternions. q and -q are the same rotation, so flipping b when the dot product
// is negative changes the path taken but not the end reached.
void slerp(const float* a, const float* b, float t, float* out)
{
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1.0f;
    if (d < 0.0f) { // the shorter way round
        d = -d;
        sign = -1.0f;
    }
    float wa = 1.0f - t;
    float wb = t;
    // For nearly equal rotations sin(angle) goes to zero and the division would break down, so the
    // linear weights stay. Otherwise, with d = 0.5 the angle is 60 degrees, and t = 0.5 gives both
    // weights sin 30 / sin 60 = 0.577.
    if (d < 0.9995f) {
        const float angle = std::acos(d);
        const float s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    float len = 0.0f;
    for (int i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + sign * wb * b[i];
        len += out[i] * out[i];
    }
    // Linear weights give a result slightly shorter than 1, so it is scaled back to unit length. A
    // zero length yields all zeros instead of a division by zero.
    len = len > 0.0f ? 1.0f / std::sqrt(len) : 0.0f;
    for (int i = 0; i < 4; ++i)
        out[i] *= len;
}

// Scale, then rotation, then translation.
eng::Mat4 key_matrix(eng::Vec3 t, const float* q, eng::Vec3 s)
{
    eng::Mat4 r = eng::Mat4::rotation(q[0], q[1], q[2], q[3]);
    // With row vectors, scaling before the rotation means multiplying whole rows. Scaling columns
    // would apply the scale after the rotation and distort a turned node when the axes differ.
    for (int c = 0; c < 3; ++c) {
        r.m[c] *= s.x;
        r.m[4 + c] *= s.y;
        r.m[8 + c] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Needs at least one key and rising times; pose skips empty tracks before calling. Times outside
// the keys hold the first or last key.
eng::Mat4 sample(const MotionTrack& track, float time)
{
    const std::vector<TrackKey>& keys = track.keys;
    if (time <= keys.front().time || keys.size() == 1)
        return key_matrix(keys.front().translation, keys.front().rotation, keys.front().scale);
    if (time >= keys.back().time)
        return key_matrix(keys.back().translation, keys.back().rotation, keys.back().scale);
    // The two checks above put time strictly between the first and last key, so next is neither
    // begin nor end, and next - 1 exists. Keys at 0, 0.5 and 1 with time 0.75 give a = 0.5, b = 1
    // and f = 0.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const TrackKey& k) { return t < k.time; });
    const TrackKey& b = *next;
    const TrackKey& a = *(next - 1);
    const float span = b.time - a.time;
    const float f = span > 0.0f ? (time - a.time) / span : 0.0f;
    float q[4];
    slerp(a.rotation, b.rotation, f, q);
    return key_matrix(lerp(a.translation, b.translation, f), q, lerp(a.scale, b.scale, f));
}

} // namespace

void Model::bind_pose(const Model& model, std::vector<eng::Mat4>& out)
{
    out.resize(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i)
        out[i] = model.nodes[i].local;
}

void Model::pose(const Model& model, const ModelAnimation& motion, float time, bool loop,
                 std::vector<eng::Mat4>& pose_buffer, const std::vector<bool>* node_set)
{
    if (pose_buffer.size() < model.nodes.size()) return;
    // An infinite or NaN time would turn into NaN in fmod and spread into the matrices, so it
    // counts as 0.
    float t = std::isfinite(time) ? time : 0.0f;
    if (loop && motion.length > 0.0f) {
        // fmod keeps the sign of its first argument: -0.25 with length 2 stays -0.25, and adding
        // the length gives 1.75.
        t = std::fmod(t, motion.length);
        if (t < 0.0f) t += motion.length;
    } else {
        // std::clamp requires the upper bound not to be below the lower one, hence the max for a
        // negative length.
        t = std::clamp(t, 0.0f, std::max(motion.length, 0.0f));
    }
    for (const MotionTrack& track : motion.tracks) {
        if (track.keys.empty()) continue;
        const int node = track_node(model, track);
        if (node < 0) continue;
        // A set shorter than the node list leaves out the nodes beyond its end.
        if (node_set && (static_cast<size_t>(node) >= node_set->size() || !(*node_set)[node]))
            continue;
        pose_buffer[node] = sample(track, t);
    }
}

void Model::world_matrices(const Model& model, const std::vector<eng::Mat4>& pose,
                           std::vector<eng::Mat4>& out)
{
    const size_t n = std::min(model.nodes.size(), pose.size());
    out.resize(model.nodes.size());
    for (size_t i = 0; i < n; ++i) {
        const int32_t parent = model.nodes[i].parent;
        // The parent's world matrix is finished already because its index is lower. A parent index
        // that is not lower is treated as a root, so no unfinished entry is read.
        out[i] = (parent >= 0 && static_cast<size_t>(parent) < i) ? pose[i] * out[parent] : pose[i];
    }
    for (size_t i = n; i < model.nodes.size(); ++i)
        out[i] = eng::Mat4::identity();
}

void Model::skin_matrices(const Model& model, const std::vector<eng::Mat4>& world,
                          std::vector<eng::Mat4>& out)
{
    out.resize(model.nodes.size());
    // The inverse bind comes first: it takes a vertex from model space into the node's space, and
    // the world matrix then carries it to the posed place.
    for (size_t i = 0; i < model.nodes.size(); ++i)
        out[i] = i < world.size() ? model.nodes[i].inverse_bind * world[i] : eng::Mat4::identity();
}

void Model::turn_node(const Model& model, std::vector<eng::Mat4>& pose,
                      std::vector<eng::Mat4>& world, int node, float yaw, float pitch)
{
    if (node < 0 || static_cast<size_t>(node) >= model.nodes.size() ||
        pose.size() < model.nodes.size())
        return;
    world_matrices(model, pose, world);
    const eng::Mat4& w = world[node];
    const eng::Vec3 o = w.translation();
    const eng::Mat4 r = eng::Mat4::rotation_y(yaw) * eng::Mat4::rotation_z(pitch);
    // Read from left to right: the node's world matrix, its origin moved to zero, the turn, and
    // the move back. The turn is therefore about the model's axes, not the node's own, and the
    // origin stays put.
    const eng::Mat4 turned =
        w * eng::Mat4::translation({-o.x, -o.y, -o.z}) * r * eng::Mat4::translation(o);
    const int32_t parent = model.nodes[node].parent;
    // world_matrices will multiply this entry by the parent's world matrix, so that matrix is
    // divided out here. Child nodes follow the turn because their local entries are unchanged.
    pose[node] = parent >= 0 ? turned * world[parent].inverse() : turned;
}

void Model::rest_skin_palette(const Model& model, std::vector<eng::Mat4>& out)
{
    std::vector<eng::Mat4> pose;
    std::vector<eng::Mat4> world;
    bind_pose(model, pose);
    world_matrices(model, pose, world);
    skin_matrices(model, world, out);
}

// [SECTION] Body halves

void split_upper_body(const Model& model, std::vector<bool>& upper, std::vector<bool>& lower)
{
    const size_t n = model.nodes.size();
    upper.assign(n, false);
    // Everything starts in the lower set, so a model without a spine node leaves the upper set
    // empty.
    lower.assign(n, true);
    size_t first = n;
    for (size_t i = 0; i < n && first == n; ++i) {
        const std::string& name = model.nodes[i].name;
        // Writing the bound as k + 5 keeps names shorter than five letters out of the loop; size()
        // - 5 would wrap round, being unsigned.
        for (size_t k = 0; k + 5 <= name.size(); ++k)
            if (eng::equals_nocase(std::string_view(name).substr(k, 5), "spine")) {
                first = i;
                break;
            }
    }
    if (first == n) return;
    upper[first] = true;
    lower[first] = false;
    // Parents come first, so one pass down from the spine finds its subtree.
    for (size_t i = first + 1; i < n; ++i) {
        const int32_t parent = model.nodes[i].parent;
        if (parent >= 0 && static_cast<size_t>(parent) < i && upper[parent]) {
            upper[i] = true;
            lower[i] = false;
        }
    }
}

void compute_node_boxes(Model& model)
{
    // Boxes only grow when points are added, so old contents must go first for a repeated call to
    // give the same result.
    for (ModelNode& node : model.nodes)
        node.box = Box{};
    for (const ModelMesh& mesh : model.meshes)
        for (const ModelVertex& v : mesh.vertices) {
            int best = 0;
            // The strict comparison gives ties to the lower slot: weights 0.5, 0.5, 0, 0 pick slot
            // 0.
            for (int k = 1; k < 4; ++k)
                if (v.weights[k] > v.weights[best]) best = k;
            // A vertex whose strongest bone is not a node of this model is left out of the boxes.
            if (v.bones[best] < model.nodes.size()) model.nodes[v.bones[best]].box.add(v.position);
        }
}

} // namespace cv
