// The stand-in file formats of models, motions and map collision, with
// their readers and writers. No Corvane layout of these files is known; the
// loaders read a file in one of these layouts when its magic says so and
// refuse any other bytes with bad_magic, so a real reader can later take the
// place of one of these without a caller changing.
//
// All numbers little-endian; f32 is IEEE single; a name is a u16 length (at
// most 255) followed by that many bytes.
//
// Model, magic "TLNMDL1\0" (skeletons, pieces, weapons, map visuals):
//   off  size  field
//    0    8    magic
//    8    4    version, 1
//   12    4    node count (at most 1024)
//   16    4    point count
//   20    4    texture count
//   24    4    mesh count
//   28    4    flags: 1 a grip matrix follows, 2 a camera point follows
//              (other bits: malformed_record)
//   32         [grip: 16 f32] [camera point: 3 f32]
//              nodes:    name, i32 parent (-1 or below the node), 16 f32 local
//                        bind transform, 16 f32 inverse bind transform
//              points:   name, u32 node
//              textures: u8 library id, name (the entry's key)
//              meshes:   name, i32 texture (-1 or below the texture count),
//                        u32 vertex count, u32 index count, vertices of 52
//                        bytes (3 f32 position, 3 f32 normal, 2 f32 uv,
//                        4 u8 bones, 4 f32 weights), u32 indices
// Motion, magic "TLNANM1\0" (one or more clips):
//    0    8    magic
//    8    4    version, 1
//   12    4    clip count (at least 1)
//   16         clips: name, f32 length (s), u32 track count (at least 1),
//              tracks: node name, u32 key count (at least 1), keys of 44
//              bytes (f32 time, 3 f32 translation, 4 f32 rotation
//              quaternion x y z w, 3 f32 scale), times not falling
// Collision, magic "TLNCOL1\0" (a map's "_c.cft"):
//    0    8    magic
//    8    4    version, 1
//   12    4    vertex count
//   16    4    triangle count
//   20         vertices (3 f32), triangles (3 u32), one layer byte per triangle
//
// Failures: short_read (the file ends inside a record), bad_magic,
// unsupported_format_version, header_out_of_range (a count whose records
// cannot fit in the bytes left), bone_count_out_of_range (nodes), name_too_long,
// malformed_record (a parent not before its child, a non-finite number, a
// texture index out of range, key times falling, unknown flags), unknown_node (a point or a
// weighted bone past the nodes), index_outside_vertex_buffer, empty_file (a
// motion without clips, tracks or keys). Nothing is allocated for a count
// before the bytes it needs are known to be there. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/model.h"
#include "eng/read_status.h"

namespace cv {

inline constexpr uint32_t model_max_nodes = 1024;

struct CollisionMesh {
    std::vector<eng::Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> layers;
};

cv1::data::Status read_model_file(const uint8_t* bytes, size_t size, Model& out,
                                  std::optional<eng::Vec3>* camera_point = nullptr);
cv1::data::Status read_motion_file(const uint8_t* bytes, size_t size,
                                   std::vector<ModelAnimation>& out);
cv1::data::Status read_collision_file(const uint8_t* bytes, size_t size, CollisionMesh& out);

std::vector<uint8_t> write_model_file(const Model& model,
                                      const std::optional<eng::Vec3>& camera_point = {});
std::vector<uint8_t> write_motion_file(const std::vector<ModelAnimation>& clips);
std::vector<uint8_t> write_collision_file(const CollisionMesh& mesh);

// "<file>: <status text>"; for bad magic it adds that the Corvane layout of
// the file is not supported yet.
std::string file_error(std::string_view file, cv1::data::Status status);

} // namespace cv
