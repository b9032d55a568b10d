/*
 * Turns models, motions and collision meshes into little-endian byte images and back. Each read
 * function runs a Reader over the caller's bytes, fills a local object and moves it into the
 * output only after the last check, so a refused file leaves the output as it was. The Reader
 * keeps its first failure and yields zeros from then on, which lets the code read several fields
 * in a row and test the status afterwards. Each write function appends to a Writer in the field
 * order its reader expects, so the two must be changed together.
 */
#include "data/stand_in.h"

#include <cmath>
#include <cstring>

#include "data/status.h"

namespace cv {

using cv1::data::Status;

namespace {

constexpr char model_magic[8] = {'T', 'L', 'N', 'M', 'D', 'L', '1', '\0'};
constexpr char motion_magic[8] = {'T', 'L', 'N', 'A', 'N', 'M', '1', '\0'};
constexpr char collision_magic[8] = {'T', 'L', 'N', 'C', 'O', 'L', '1', '\0'};
constexpr uint32_t version = 1;
// Position 12, normal 12, uv 8, bones 4 and weights 16 bytes. It must equal what the vertex loop
// of read_model_file consumes, as the size check before the allocation rests on it.
constexpr size_t vertex_bytes = 52;
// Time 4, translation 12, rotation 16 and scale 12 bytes.
constexpr size_t key_bytes = 44;
// Applies in both directions: the reader refuses a longer name, the writer cuts it to this length.
constexpr size_t name_max = 255;

// [SECTION] Reading

class Reader {
public:
    // Borrows the bytes without copying them, so they must outlive the Reader.
    Reader(const uint8_t* bytes, size_t size) : p_(bytes), left_(size) {}

    Status status = Status::ok;
    bool ok() const { return status == Status::ok; }
    size_t left() const { return left_; }
    // Keeps the first failure, since a later one may only follow from it and would hide the cause.
    void fail(Status s)
    {
        if (ok()) status = s;
    }

    // Copies n bytes and moves on, or leaves both `out` and the position alone. Once something has
    // failed, later calls fail too, even when enough bytes are left.
    bool take(void* out, size_t n)
    {
        if (!ok()) return false;
        if (n > left_) {
            fail(Status::short_read);
            return false;
        }
        std::memcpy(out, p_, n);
        p_ += n;
        left_ -= n;
        return true;
    }
    uint32_t u32()
    {
        // Zeroed so that a failed take yields 0 and not stray memory.
        uint8_t b[4] = {};
        take(b, 4);
        // Shifts make the result independent of the host's byte order: 2C 01 00 00 gives 44 + 256
        // = 300.
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint8_t u8()
    {
        uint8_t b = 0;
        take(&b, 1);
        return b;
    }
    float f32()
    {
        const uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        // Infinity and NaN stop here, so the range and order tests of the callers only compare
        // finite numbers.
        if (ok() && !std::isfinite(f)) fail(Status::malformed_record);
        return ok() ? f : 0.0f;
    }
    eng::Vec3 vec3()
    {
        eng::Vec3 v;
        v.x = f32();
        v.y = f32();
        v.z = f32();
        return v;
    }
    eng::Mat4 mat4()
    {
        eng::Mat4 m;
        for (float& v : m.m)
            v = f32();
        return m;
    }
    std::string name()
    {
        uint8_t b[2] = {};
        take(b, 2);
        // Low byte first: 03 01 gives 3 + 256 = 259, which is over name_max and refused before a
        // string is allocated.
        const size_t n = size_t(b[0]) | size_t(b[1]) << 8;
        if (!ok()) return {};
        if (n > name_max) {
            fail(Status::name_too_long);
            return {};
        }
        std::string s(n, '\0');
        take(s.data(), n);
        return s;
    }
    // A count whose records of at least `least` bytes each must fit in what
    // is left.
    uint32_t count(size_t least)
    {
        const uint32_t n = u32();
        // Dividing the bytes left avoids the overflow that n * least could have. With 100 bytes
        // left and keys of 44 bytes, 100 / 44 = 2, so a count of 3 is refused before a vector is
        // sized by it.
        if (ok() && least > 0 && n > left_ / least) fail(Status::header_out_of_range);
        return ok() ? n : 0;
    }
    bool header(const char* magic)
    {
        char m[8] = {};
        // A file of fewer than 8 bytes therefore reports short_read, not bad_magic.
        if (!take(m, 8)) return false;
        if (std::memcmp(m, magic, 8) != 0) {
            fail(Status::bad_magic);
            return false;
        }
        if (u32() != version) fail(Status::unsupported_format_version);
        return ok();
    }

private:
    const uint8_t* p_;
    size_t left_;
};

// [SECTION] Writing

struct Writer {
    // The image so far. Calls append at its end, so the order of calls is the layout of the file.
    std::vector<uint8_t> out;
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void u32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(b, 4);
    }
    void f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void vec3(eng::Vec3 v)
    {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void mat4(const eng::Mat4& m)
    {
        for (float v : m.m)
            f32(v);
    }
    void name(std::string_view s)
    {
        const size_t n = std::min(s.size(), name_max);
        const uint8_t b[2] = {uint8_t(n), uint8_t(n >> 8)};
        bytes(b, 2);
        bytes(s.data(), n);
    }
};

} // namespace

Status read_model_file(const uint8_t* bytes, size_t size, Model& out,
                       std::optional<eng::Vec3>* camera_point)
{
    Reader r(bytes, size);
    Model m;
    std::optional<eng::Vec3> camera;
    if (!r.header(model_magic)) return r.status;
    const uint32_t node_count = r.u32();
    const uint32_t point_count = r.u32();
    const uint32_t texture_count = r.u32();
    const uint32_t mesh_count = r.u32();
    const uint32_t flags = r.u32();
    if (!r.ok()) return r.status;
    // Tested before the sizes, so a count of 2000 gives bone_count_out_of_range even when the
    // records are not there.
    if (node_count > model_max_nodes) return Status::bone_count_out_of_range;
    // An unknown bit could announce a block that this reader would then take for node records.
    if (flags & ~3u) return Status::malformed_record;
    if (flags & 1) {
        m.grip = r.mat4();
        m.has_grip = true;
    }
    if (flags & 2) camera = r.vec3();
    if (!r.ok()) return r.status;
    // Least record sizes: node 2 + 4 + 128, point 6, texture 3, mesh 14.
    if ((uint64_t(node_count) * 134 + uint64_t(point_count) * 6 + uint64_t(texture_count) * 3 +
         uint64_t(mesh_count) * 14) > r.left())
        return Status::header_out_of_range;
    // The sum above is made in 64 bits because a 32-bit count times 134 can pass 2^32. It proves
    // room only for records with empty names and empty meshes, so the reads below still check
    // themselves.
    m.nodes.resize(node_count);
    for (uint32_t i = 0; i < node_count && r.ok(); ++i) {
        ModelNode& n = m.nodes[i];
        n.name = r.name();
        n.parent = r.i32();
        n.local = r.mat4();
        n.inverse_bind = r.mat4();
        // Node 0 can only have -1, node 3 any of -1 to 2. This rules out cycles and lets
        // transforms be composed in one forward pass.
        if (r.ok() && (n.parent < -1 || n.parent >= static_cast<int32_t>(i)))
            r.fail(Status::malformed_record);
    }
    m.points.resize(point_count);
    for (uint32_t i = 0; i < point_count && r.ok(); ++i) {
        m.points[i].name = r.name();
        m.points[i].node = r.u32();
        if (r.ok() && m.points[i].node >= node_count) r.fail(Status::unknown_node);
    }
    m.textures.resize(texture_count);
    for (uint32_t i = 0; i < texture_count && r.ok(); ++i) {
        m.textures[i].library = r.u8();
        m.textures[i].key = r.name();
    }
    m.meshes.resize(mesh_count);
    for (uint32_t i = 0; i < mesh_count && r.ok(); ++i) {
        ModelMesh& mesh = m.meshes[i];
        mesh.name = r.name();
        mesh.texture = r.i32();
        if (r.ok() && (mesh.texture < -1 || mesh.texture >= static_cast<int32_t>(texture_count)))
            r.fail(Status::malformed_record);
        const uint32_t vertex_count = r.u32();
        const uint32_t index_count = r.u32();
        // Covers both arrays before either is resized: 3 vertices and 3 indices need 3 * 52 + 3 *
        // 4 = 168 bytes.
        if (r.ok() && uint64_t(vertex_count) * vertex_bytes + uint64_t(index_count) * 4 > r.left())
            r.fail(Status::header_out_of_range);
        if (!r.ok()) break;
        mesh.vertices.resize(vertex_count);
        for (ModelVertex& v : mesh.vertices) {
            v.position = r.vec3();
            v.normal = r.vec3();
            v.u = r.f32();
            v.v = r.f32();
            r.take(v.bones, 4);
            for (float& w : v.weights)
                w = r.f32();
            // A slot of weight 0 may hold any bone number. In a model without nodes the bone
            // numbers are not compared at all.
            for (int k = 0; k < 4 && r.ok(); ++k)
                if (v.weights[k] != 0.0f && v.bones[k] >= node_count && node_count > 0)
                    r.fail(Status::unknown_node);
            if (!r.ok()) break;
            // The box is not stored in the file but grown from the positions, after the vertex has
            // passed its checks.
            mesh.box.add(v.position);
        }
        mesh.indices.resize(index_count);
        for (uint32_t& index : mesh.indices) {
            index = r.u32();
            if (r.ok() && index >= vertex_count) r.fail(Status::index_outside_vertex_buffer);
            if (!r.ok()) break;
        }
    }
    if (!r.ok()) return r.status;
    out = std::move(m);
    // Runs only on success, and also when the file has no camera point; the caller's old value is
    // then cleared.
    if (camera_point) *camera_point = camera;
    return Status::ok;
}

Status read_motion_file(const uint8_t* bytes, size_t size, std::vector<ModelAnimation>& out)
{
    Reader r(bytes, size);
    if (!r.header(motion_magic)) return r.status;
    const uint32_t clip_count = r.count(10); // name 2, length 4, track count 4
    if (!r.ok()) return r.status;
    if (clip_count == 0) return Status::empty_file;
    std::vector<ModelAnimation> clips(clip_count);
    // A break leaves only the innermost loop, so each level tests the status again before it goes
    // on.
    for (ModelAnimation& clip : clips) {
        clip.name = r.name();
        clip.length = r.f32();
        if (r.ok() && clip.length < 0.0f) r.fail(Status::malformed_record);
        const uint32_t track_count = r.count(6); // name 2, key count 4
        if (r.ok() && track_count == 0) r.fail(Status::empty_file);
        if (!r.ok()) break;
        clip.tracks.resize(track_count);
        for (MotionTrack& track : clip.tracks) {
            track.node_name = r.name();
            const uint32_t key_count = r.count(key_bytes);
            if (r.ok() && key_count == 0) r.fail(Status::empty_file);
            if (!r.ok()) break;
            track.keys.resize(key_count);
            // Starting far below zero lets the first key pass the order test without a special
            // case, even with a negative time.
            float last = -1e30f;
            for (TrackKey& k : track.keys) {
                k.time = r.f32();
                k.translation = r.vec3();
                for (float& q : k.rotation)
                    q = r.f32();
                k.scale = r.vec3();
                if (!r.ok()) break;
                const float len =
                    std::sqrt(k.rotation[0] * k.rotation[0] + k.rotation[1] * k.rotation[1] +
                              k.rotation[2] * k.rotation[2] + k.rotation[3] * k.rotation[3]);
                // Equal times pass; only a falling one is refused. A rotation of almost no length
                // has no direction to normalise, and the negated comparison would also catch a NaN
                // length.
                if (k.time < last || !(len > 1e-6f)) {
                    r.fail(Status::malformed_record);
                    break;
                }
                // A rotation of (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1), so callers get
                // unit quaternions whatever scale the file used.
                for (float& q : k.rotation)
                    q /= len;
                last = k.time;
            }
            if (!r.ok()) break;
        }
        if (!r.ok()) break;
    }
    if (!r.ok()) return r.status;
    out = std::move(clips);
    return Status::ok;
}

Status read_collision_file(const uint8_t* bytes, size_t size, CollisionMesh& out)
{
    Reader r(bytes, size);
    if (!r.header(collision_magic)) return r.status;
    const uint32_t vertex_count = r.u32();
    const uint32_t triangle_count = r.u32();
    if (!r.ok()) return r.status;
    // A triangle takes 12 index bytes and 1 layer byte: 4 vertices and 2 triangles need 48 + 26 =
    // 74 bytes after the header.
    if (uint64_t(vertex_count) * 12 + uint64_t(triangle_count) * 13 > r.left())
        return Status::header_out_of_range;
    CollisionMesh mesh;
    mesh.vertices.resize(vertex_count);
    for (eng::Vec3& v : mesh.vertices)
        v = r.vec3();
    mesh.indices.resize(size_t(triangle_count) * 3);
    for (uint32_t& i : mesh.indices) {
        i = r.u32();
        if (r.ok() && i >= vertex_count) r.fail(Status::index_outside_vertex_buffer);
        if (!r.ok()) break;
    }
    mesh.layers.resize(triangle_count);
    // Without triangles data() may be null, which memcpy must not be given even for zero bytes.
    if (triangle_count) r.take(mesh.layers.data(), triangle_count);
    if (!r.ok()) return r.status;
    out = std::move(mesh);
    return Status::ok;
}

// Checks no indices or limits, so a model that breaks the reader's rules, such as one with a
// parent after its child, is written all the same and refused on reading.
std::vector<uint8_t> write_model_file(const Model& m, const std::optional<eng::Vec3>& camera_point)
{
    Writer w;
    w.bytes(model_magic, 8);
    w.u32(version);
    w.u32(static_cast<uint32_t>(m.nodes.size()));
    w.u32(static_cast<uint32_t>(m.points.size()));
    w.u32(static_cast<uint32_t>(m.textures.size()));
    w.u32(static_cast<uint32_t>(m.meshes.size()));
    // The bits must agree with the two optional blocks written next, or the reader would start the
    // nodes at the wrong byte.
    w.u32((m.has_grip ? 1u : 0u) | (camera_point ? 2u : 0u));
    if (m.has_grip) w.mat4(m.grip);
    if (camera_point) w.vec3(*camera_point);
    for (const ModelNode& n : m.nodes) {
        w.name(n.name);
        // A parent of -1 is stored as FFFFFFFF and comes back as -1 through i32.
        w.u32(static_cast<uint32_t>(n.parent));
        w.mat4(n.local);
        w.mat4(n.inverse_bind);
    }
    for (const ModelPoint& p : m.points) {
        w.name(p.name);
        w.u32(p.node);
    }
    for (const ModelTexture& t : m.textures) {
        const uint8_t library = static_cast<uint8_t>(t.library);
        w.bytes(&library, 1);
        w.name(t.key);
    }
    for (const ModelMesh& mesh : m.meshes) {
        w.name(mesh.name);
        w.u32(static_cast<uint32_t>(mesh.texture));
        w.u32(static_cast<uint32_t>(mesh.vertices.size()));
        w.u32(static_cast<uint32_t>(mesh.indices.size()));
        for (const ModelVertex& v : mesh.vertices) {
            w.vec3(v.position);
            w.vec3(v.normal);
            w.f32(v.u);
            w.f32(v.v);
            w.bytes(v.bones, 4);
            for (float x : v.weights)
                w.f32(x);
        }
        for (uint32_t i : mesh.indices)
            w.u32(i);
    }
    return w.out;
}

// A clip list, clip or track that is empty is still written, but read_motion_file refuses it with
// empty_file.
std::vector<uint8_t> write_motion_file(const std::vector<ModelAnimation>& clips)
{
    Writer w;
    w.bytes(motion_magic, 8);
    w.u32(version);
    w.u32(static_cast<uint32_t>(clips.size()));
    for (const ModelAnimation& clip : clips) {
        w.name(clip.name);
        w.f32(clip.length);
        w.u32(static_cast<uint32_t>(clip.tracks.size()));
        for (const MotionTrack& track : clip.tracks) {
            w.name(track.node_name);
            w.u32(static_cast<uint32_t>(track.keys.size()));
            for (const TrackKey& k : track.keys) {
                w.f32(k.time);
                w.vec3(k.translation);
                for (float q : k.rotation)
                    w.f32(q);
                w.vec3(k.scale);
            }
        }
    }
    return w.out;
}

std::vector<uint8_t> write_collision_file(const CollisionMesh& mesh)
{
    Writer w;
    w.bytes(collision_magic, 8);
    w.u32(version);
    // Whole triangles only: 7 indices give 2 triangles, and the seventh index is not written.
    const size_t triangles = mesh.indices.size() / 3;
    w.u32(static_cast<uint32_t>(mesh.vertices.size()));
    w.u32(static_cast<uint32_t>(triangles));
    for (eng::Vec3 v : mesh.vertices)
        w.vec3(v);
    for (size_t i = 0; i < triangles * 3; ++i)
        w.u32(mesh.indices[i]);
    for (size_t i = 0; i < triangles; ++i) {
        // The reader expects one layer byte for each triangle, so a short layer list is filled up
        // with 0.
        const uint8_t layer = i < mesh.layers.size() ? mesh.layers[i] : 0;
        w.bytes(&layer, 1);
    }
    return w.out;
}

std::string file_error(std::string_view file, Status status)
{
    std::string text(file);
    text += ": ";
    text += cv1::data::status_text(status);
    if (status == Status::bad_magic) text += " (this file's Corvane layout is not supported yet)";
    return text;
}

} // namespace cv
