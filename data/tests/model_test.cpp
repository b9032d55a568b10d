// The model runtime: node world matrices, poses, turns, skin palettes and
// the body split; and the stand-in model, motion and collision readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "data/model.h"
#include "data/stand_in.h"
#include "data/tests/fixtures/model_fixture.h"

namespace {

using cv::Model;
using cv1::data::Status;
using eng::Mat4;
using eng::Vec3;

// Compares each axis on its own with a tolerance of 0.001, wide enough for float rounding after a
// few chained rotations. The checks don't stop the test, so one failure still reports the other
// axes, and what tells table cases apart in the output.
void expect_near(Vec3 a, Vec3 b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

bool near_identity(const Mat4& m)
{
    // A default-constructed Mat4 serves as the identity here, so the tests that use this helper
    // depend on that default.
    const Mat4 id;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - id.m[i]) > 1e-4f) return false;
    return true;
}

// A at (5, 0, 0), B 10 along x from A, C 10 along x from B.
Model chain()
{
    // Each offset is relative to the parent, so at rest A, B and C stand at x = 5, 15 and 25 in
    // the world. Later tests take these numbers as their starting point. Parents are listed before
    // their children, the order the model reader insists on.
    return cvtest::make_skeleton(
        {{"A", -1, {5, 0, 0}}, {"B", 0, {10, 0, 0}}, {"C", 1, {10, 0, 0}}});
}

TEST(Mat4Test, ProductIsFirstThenSecondForRowVectors)
{
    // Points are row vectors, so the left factor acts first. With move * turn the origin goes to
    // (10, 0, 0) and is then swung to (0, 0, -10). With turn * move the turn leaves the origin
    // where it is and just the shift shows.
    const Mat4 move = Mat4::translation({10, 0, 0});
    const Mat4 turn = Mat4::rotation_y(90); // +X toward -Z, +Z toward +X
    expect_near((move * turn).transform_point({0, 0, 0}), {0, 0, -10}, "move then turn");
    expect_near((turn * move).transform_point({0, 0, 0}), {10, 0, 0}, "turn then move");
    expect_near(Mat4::rotation_z(90).transform_point({1, 0, 0}), {0, 1, 0}, "pitch raises +X");
}

TEST(Mat4Test, InverseUndoesAndSingularGivesIdentity)
{
    // Rotation, shift and scale are combined so that the inverse has to undo all three, in reverse
    // order.
    const Mat4 m = Mat4::rotation_y(30) * Mat4::translation({3, 4, 5}) * Mat4::scale({2, 2, 2});
    EXPECT_TRUE(near_identity(m * m.inverse()));
    // A zero scale on x flattens space and has no inverse. The expected answer is the identity, so
    // callers get a usable matrix and no division by zero.
    EXPECT_TRUE(near_identity(Mat4::scale({0, 1, 1}).inverse()));
    Mat4 nan;
    nan.m[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(near_identity(nan.inverse()));
}

TEST(ModelRuntimeTest, WorldMatricesComposeChildThenParent)
{
    Model m = chain();
    // A's local matrix turns first and shifts second, so A itself stays at x = 5 while its
    // children swing round it. B's offset (10, 0, 0) becomes (0, 0, -10) and lands at (5, 0, -10).
    // C is 20 out along the same arm and lands at (5, 0, -20). Composing parent before child would
    // give other positions.
    m.nodes[0].local = Mat4::rotation_y(90) * Mat4::translation({5, 0, 0});
    std::vector<Mat4> pose, world;
    Model::bind_pose(m, pose);
    Model::world_matrices(m, pose, world);
    expect_near(world[1].translation(), {5, 0, -10}, "B turned with A");
    expect_near(world[2].translation(), {5, 0, -20}, "C turned with A");
}

TEST(ModelRuntimeTest, TurnNodePivotsAboutItsOriginChildrenFollowParentsStay)
{
    // a, b and c are the expected world positions of the three nodes after the turn, and node is
    // the index handed to turn_node.
    struct Case {
        const char* what;
        int node;
        float yaw, pitch;
        Vec3 a, b, c;
    };
    // The turned node keeps its own position and just its descendants move. Yawing B leaves it at
    // x = 15 and carries C's offset of 10 from +X to -Z, hence (15, 0, -10), while pitching B
    // lifts the same offset to +Y. Yawing the leaf C moves no origin at all. Index 3 is the first
    // one past the three nodes.
    const Case cases[] = {
        {"yaw B", 1, 90, 0, {5, 0, 0}, {15, 0, 0}, {15, 0, -10}},
        {"pitch B", 1, 0, 90, {5, 0, 0}, {15, 0, 0}, {15, 10, 0}},
        {"yaw root", 0, 90, 0, {5, 0, 0}, {5, 0, -10}, {5, 0, -20}},
        {"yaw leaf", 2, 90, 0, {5, 0, 0}, {15, 0, 0}, {25, 0, 0}},
        {"index past the end", 3, 90, 0, {5, 0, 0}, {15, 0, 0}, {25, 0, 0}},
        {"negative index", -1, 90, 0, {5, 0, 0}, {15, 0, 0}, {25, 0, 0}},
    };
    const Model m = chain();
    for (const Case& c : cases) {
        std::vector<Mat4> pose, world;
        Model::bind_pose(m, pose);
        // Kept so that the cases with an index outside the skeleton can show that the pose was not
        // touched.
        const std::vector<Mat4> before = pose;
        Model::turn_node(m, pose, world, c.node, c.yaw, c.pitch);
        // The positions are read from world matrices rebuilt from the pose, so the test sees the
        // turn that was stored in the local transforms, whatever turn_node left in world.
        Model::world_matrices(m, pose, world);
        expect_near(world[0].translation(), c.a, c.what);
        expect_near(world[1].translation(), c.b, c.what);
        expect_near(world[2].translation(), c.c, c.what);
        // Positions alone can't show that a bad index is ignored, because turning the leaf gives
        // the very same three positions. The exact comparison of the local matrices does.
        if (c.node < 0 || c.node > 2) {
            EXPECT_EQ(pose, before) << c.what;
        }
    }
}

TEST(ModelRuntimeTest, PoseWrapsLoopsHoldsEndsAndKeepsOtherNodes)
{
    const Model m = chain();
    cv::ModelAnimation motion;
    // The clip runs from x = 0 at time 0 to x = 10 at time 2, so x is five times the clip time and
    // each expected value can be worked out by hand.
    motion.length = 2.0f;
    cv::MotionTrack track;
    track.node_name = "B";
    track.node = 1;
    cv::TrackKey a, b;
    b.time = 2.0f;
    b.translation = {10, 0, 0};
    track.keys = {a, b};
    motion.tracks = {track};

    struct Case {
        float time;
        bool loop;
        float x;
    };
    // Looping wraps the time into the clip, also from below: 2.5 becomes 0.5 and gives 2.5, while
    // -0.5 becomes 1.5 and gives 7.5. Without looping the time is held at the ends, so 2.5 gives
    // 10 and -1 gives 0. A time of 6 is three whole rounds and lands on the start, not on the last
    // key.
    const Case cases[] = {{0.5f, false, 2.5f},  {2.5f, true, 2.5f},   {-0.5f, true, 7.5f},
                          {2.5f, false, 10.0f}, {-1.0f, false, 0.0f}, {6.0f, true, 0.0f}};
    for (const Case& c : cases) {
        // The buffer starts with a shift that no key contains, so a node that was written by
        // mistake, even with its bind transform, would stand out.
        std::vector<Mat4> pose(3, Mat4::translation({7, 7, 7}));
        Model::pose(m, motion, c.time, c.loop, pose);
        EXPECT_NEAR(pose[1].translation().x, c.x, 1e-4f) << c.time << " loop " << c.loop;
        EXPECT_EQ(pose[0], Mat4::translation({7, 7, 7})) << "an unanimated node keeps the buffer";
        EXPECT_EQ(pose[2], Mat4::translation({7, 7, 7}));
    }

    // A node set without B leaves it alone; an unbound track finds B by name.
    std::vector<Mat4> pose(3, Mat4::translation({7, 7, 7}));
    // The set is indexed by node, and false at index 1 shuts B out although the motion has a track
    // for it. This is how two motions can share one pose buffer without overwriting each other's
    // nodes.
    const std::vector<bool> without_b = {true, false, true};
    Model::pose(m, motion, 1.0f, false, pose, &without_b);
    EXPECT_EQ(pose[1], Mat4::translation({7, 7, 7}));
    // With -1 the track has no node index, and node_name is what leads to B. The buffer still
    // holds 7 from the masked call, so reading 5 at time 1 shows that B was written this time.
    motion.tracks[0].node = -1;
    Model::pose(m, motion, 1.0f, false, pose);
    EXPECT_NEAR(pose[1].translation().x, 5.0f, 1e-4f);
}

TEST(ModelRuntimeTest, PoseInterpolatesRotation)
{
    const Model m = chain();
    // Half of a one-second clip that turns by 90 degrees is 45 degrees. C's offset of 10 then
    // splits evenly into about 7.07 along +X and 7.07 along -Z, which puts C near (12.07, 0,
    // -7.07).
    const cv::ModelAnimation turn = cvtest::make_turn_motion("turn", 1.0f, {"B"}, 90.0f);
    std::vector<Mat4> pose, world;
    Model::bind_pose(m, pose);
    Model::pose(m, turn, 0.5f, false, pose);
    Model::world_matrices(m, pose, world);
    // The keys replace B's whole local transform: B sits on A, turned by
    // half of 90 degrees about Y, so C lies 45 degrees round it.
    const float h = 10.0f * std::sqrt(0.5f);
    expect_near(world[1].translation(), {5, 0, 0}, "B on A");
    expect_near(world[2].translation(), {5 + h, 0, -h}, "C at half the turn");
}

TEST(ModelRuntimeTest, BindPosePaletteIsIdentity)
{
    const Model rig = cvtest::make_soldier_rig(40);
    std::vector<Mat4> palette;
    // A skin matrix takes a vertex from its bind position to its posed one. In the rest pose the
    // two are the same, so the palette, one matrix per node, has to leave vertices where they are.
    // An error in either the bind matrices or the composition order would show here.
    Model::rest_skin_palette(rig, palette);
    ASSERT_EQ(palette.size(), rig.nodes.size());
    for (const Mat4& m : palette)
        EXPECT_TRUE(near_identity(m));
}

TEST(ModelRuntimeTest, SplitUpperBodyFromTheFirstSpineInAnyCase)
{
    const Model rig = cvtest::make_soldier_rig();
    std::vector<bool> upper, lower;
    cv::split_upper_body(rig, upper, lower);
    ASSERT_EQ(upper.size(), rig.nodes.size());
    for (size_t i = 0; i < rig.nodes.size(); ++i) {
        const std::string& n = rig.nodes[i].name;
        // The expected side is worked out from the names alone, while the split is expected to
        // follow the hierarchy, so the two reach the answer by separate ways.
        const bool is_upper =
            n.find("Spine") != std::string::npos || n.find("Neck") != std::string::npos ||
            n.find("Head") != std::string::npos || n.find("Arm") != std::string::npos ||
            n.find("Hand") != std::string::npos;
        EXPECT_EQ(upper[i], is_upper) << n;
        // The two sets must be complements: a node in both would be driven by two motions, and a
        // node in neither by none.
        EXPECT_NE(upper[i], lower[i]) << n;
    }

    // Node 2 is the first spine despite its lower case, and it takes its child head along. SPINE2
    // also matches by name but hangs under leg, outside that subtree, so it stays in the lower
    // body.
    Model lower_case = cvtest::make_skeleton({{"root", -1, {}},
                                              {"leg", 0, {}},
                                              {"bip01 spine", 0, {}},
                                              {"head", 2, {}},
                                              {"SPINE2", 1, {}}});
    cv::split_upper_body(lower_case, upper, lower);
    EXPECT_EQ(upper, (std::vector<bool>{false, false, true, true, false}));

    // Without a spine there is nothing to split at, so the whole skeleton goes to lower and a pose
    // limited to that set still reaches each node.
    const Model no_spine = cvtest::make_skeleton({{"root", -1, {}}, {"leg", 0, {}}});
    cv::split_upper_body(no_spine, upper, lower);
    EXPECT_EQ(upper, (std::vector<bool>{false, false}));
    EXPECT_EQ(lower, (std::vector<bool>{true, true}));
}

TEST(ModelRuntimeTest, BoundsSkipEmptyBoxes)
{
    // The pieces reach 1 unit to each side of A at x = 5 and C at x = 25, so the joined box runs
    // from 4 to 26 along x and from -1 to 1 on the other axes.
    Model m = cvtest::make_piece(chain(), {"A", "C"}, 1.0f);
    // If the empty box were merged like the others, its unset corners could spoil the result.
    m.meshes.push_back({}); // no vertices: an empty box
    const cv::Box b = Model::bounds(m);
    ASSERT_TRUE(b.valid());
    expect_near(b.min, {4, -1, -1}, "min");
    expect_near(b.max, {26, 1, 1}, "max");
    // A model without meshes reports a box that is not valid, so callers have to ask valid()
    // before they use the corners.
    EXPECT_FALSE(Model::bounds(Model{}).valid());
}

TEST(ModelRuntimeTest, FindersByName)
{
    Model m = chain();
    m.points = {{"flame", 2}};
    m.motions.push_back(
        std::make_shared<cv::ModelAnimation>(cvtest::make_turn_motion("idle", 1, {"A"}, 5)));
    // The last argument is the length of the name, so it can point into a longer text: one
    // character of "Bx" finds B. Unlike the search for the spine, this lookup minds the case, and
    // "b" finds nothing.
    EXPECT_EQ(Model::node_index(m, "B", 1), 1);
    EXPECT_EQ(Model::node_index(m, "Bx", 1), 1); // the length counts
    EXPECT_EQ(Model::node_index(m, "b", 1), -1);
    ASSERT_TRUE(Model::find_point(m, "flame"));
    EXPECT_EQ(Model::find_point(m, "flame")->node, 2u);
    EXPECT_FALSE(Model::find_point(m, "cartridge"));
    ASSERT_TRUE(Model::find_motion(m, "idle"));
    EXPECT_FLOAT_EQ(Model::find_motion(m, "idle")->length, 1.0f);
    EXPECT_FALSE(Model::find_motion(m, "draw"));
}

// [SECTION] Stand-in readers

std::vector<uint8_t> sample_model_bytes()
{
    // The sample fills the optional parts too. Both the grip and the camera must be written,
    // because the byte offsets used below count them in.
    Model m = cvtest::make_piece(chain(), {"B", "C"}, 2.0f, 0);
    m.points = {{"flame", 2}};
    m.grip = Mat4::translation({1, 2, 3});
    m.has_grip = true;
    return cv::write_model_file(m, Vec3{4, 5, 6});
}

void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Copying the bytes avoids an unaligned write, since a field can start anywhere after a name;
    // the second node's parent, for one, is at byte 246. The caller has to make sure that four
    // bytes from at lie within the buffer.
    std::memcpy(&b[at], &v, 4);
}

// Offsets in the sample: header 32, grip 64, camera 12, then the nodes.
constexpr size_t first_node = 32 + 64 + 12;
// A node record is a two-byte name length, the name, a four-byte parent and 128 bytes of matrices,
// enough for two of sixteen floats. The sum of 135 holds just for names of one letter, so renaming
// nodes in chain() would shift the offsets that the tests patch.
constexpr size_t node_size = 2 + 1 + 4 + 128; // name "A"

TEST(StandInModelTest, RoundTripKeepsEverything)
{
    const std::vector<uint8_t> bytes = sample_model_bytes();
    Model m;
    std::optional<Vec3> camera;
    ASSERT_EQ(cv::read_model_file(bytes.data(), bytes.size(), m, &camera), Status::ok);
    ASSERT_EQ(m.nodes.size(), 3u);
    EXPECT_EQ(m.nodes[2].name, "C");
    EXPECT_EQ(m.nodes[2].parent, 1);
    EXPECT_EQ(m.meshes.size(), 2u);
    EXPECT_EQ(m.textures.size(), 1u);
    EXPECT_TRUE(m.has_grip);
    EXPECT_EQ(m.grip, Mat4::translation({1, 2, 3}));
    ASSERT_TRUE(camera);
    EXPECT_EQ(*camera, (Vec3{4, 5, 6}));
    // Writing the model that was read must give the same bytes again, which also covers the fields
    // that have no check of their own above.
    EXPECT_EQ(cv::write_model_file(m, camera), bytes);
}

TEST(StandInModelTest, EveryTruncationFails)
{
    const std::vector<uint8_t> bytes = sample_model_bytes();
    // The length passed to the reader is cut, starting from zero bytes, while the buffer stays
    // whole. A cut may show up when a field runs out or when a count from the header no longer
    // fits the bytes left, so either status will do.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Model m;
        const Status s = cv::read_model_file(bytes.data(), n, m);
        EXPECT_TRUE(s == Status::short_read || s == Status::header_out_of_range) << n;
    }
}

TEST(StandInModelTest, BrokenFieldsGiveTheirStatus)
{
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        Status status;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nan_bits;
    // The bit pattern is copied because the table holds plain 32-bit values; a conversion from
    // float to integer would not keep a NaN.
    std::memcpy(&nan_bits, &nan, 4);
    // Skips the first node, then the second one's two length bytes and one letter: 108 + 135 + 3 =
    // 246.
    const size_t second_parent = first_node + node_size + 3;
    // A count of 1025 breaks the limit itself, while 1000 is within the limit but needs far more
    // bytes than the sample has. For node 1 a parent of 2 comes too late, as parents must precede
    // children for one forward pass to build the world matrices. 0xFFFFFFFE reads as -2, and just
    // -1 may stand for no parent. The matrix offsets skip the parent and then whole floats, so 20
    // is element 5.
    const Case cases[] = {
        {"magic", 0, 0x4E524F43, Status::bad_magic},
        {"version", 8, 2, Status::unsupported_format_version},
        {"node count above the limit", 12, 1025, Status::bone_count_out_of_range},
        {"node count past the end", 12, 1000, Status::header_out_of_range},
        {"mesh count past the end", 24, 0x40000000, Status::header_out_of_range},
        {"parent after its child", second_parent, 2, Status::malformed_record},
        {"parent below -1", second_parent, 0xFFFFFFFE, Status::malformed_record},
        {"NaN in a bind matrix", second_parent + 4 + 20, nan_bits, Status::malformed_record},
        {"NaN in the grip", 32 + 8, nan_bits, Status::malformed_record},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh bytes, so the patched field is the one thing that can cause
        // the status.
        std::vector<uint8_t> bytes = sample_model_bytes();
        put_u32(bytes, c.offset, c.value);
        Model m;
        EXPECT_EQ(cv::read_model_file(bytes.data(), bytes.size(), m), c.status) << c.what;
    }
}

TEST(StandInModelTest, IndicesPastTheirBuffersAreRefused)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to a plain function pointer. They change the
        // model before it is written, which keeps these cases free of byte offsets.
        void (*spoil)(Model&);
        Status status;
    };
    const Case cases[] = {
        {"bone past the nodes",
         [](Model& m) {
             // With three nodes, 3 is the first bad index. The weight has to be set as well,
             // because a bone slot without weight is not checked, as the next case shows with
             // index 200.
             m.meshes[0].vertices[0].bones[1] = 3, m.meshes[0].vertices[0].weights[1] = 0.5f;
         },
         Status::unknown_node},
        {"unweighted bone past the nodes is fine",
         [](Model& m) { m.meshes[0].vertices[0].bones[2] = 200; }, Status::ok},
        {"index past the vertices", [](Model& m) { m.meshes[1].indices[4] = 8; },
         Status::index_outside_vertex_buffer},
        {"point past the nodes",
         [](Model& m) {
             m.points = {{"flame", 3}};
         },
         Status::unknown_node},
        {"texture past the list", [](Model& m) { m.meshes[0].texture = 1; },
         Status::malformed_record},
        {"name too long", [](Model& m) { m.nodes[0].name.assign(300, 'x'); },
         Status::ok}, // writer cuts
    };
    for (const Case& c : cases) {
        Model m = cvtest::make_piece(chain(), {"B", "C"}, 2.0f, 0);
        c.spoil(m);
        // The writer passes bad indices through as they are and leaves it to the reader to refuse
        // them. Names are the exception: 300 letters are cut on writing, so that file reads back
        // well.
        const std::vector<uint8_t> bytes = cv::write_model_file(m);
        Model out;
        EXPECT_EQ(cv::read_model_file(bytes.data(), bytes.size(), out), c.status) << c.what;
    }
}

TEST(StandInModelTest, ForgedNameLengthIsRefused)
{
    std::vector<uint8_t> bytes = sample_model_bytes();
    // The length is stored low byte first, so 00 01 means 256. The writer would never produce such
    // a length, so it is patched in. Some 400 bytes still follow it, which means that the name
    // would fit and the refusal comes from the length limit, not from the end of the file.
    bytes[first_node] = 0x00;
    bytes[first_node + 1] = 0x01; // 256
    Model m;
    EXPECT_EQ(cv::read_model_file(bytes.data(), bytes.size(), m), Status::name_too_long);
}

TEST(StandInMotionTest, ReadsClipsAndRefusesEmptyOrBrokenOnes)
{
    std::vector<cv::ModelAnimation> clips = {cvtest::make_turn_motion("idle", 1.0f, {"A", "B"}, 30),
                                             cvtest::make_turn_motion("draw", 0.5f, {"C"}, 10)};
    std::vector<uint8_t> bytes = cv::write_motion_file(clips);
    std::vector<cv::ModelAnimation> out;
    ASSERT_EQ(cv::read_motion_file(bytes.data(), bytes.size(), out), Status::ok);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "idle");
    EXPECT_EQ(out[0].tracks.size(), 2u);
    EXPECT_FLOAT_EQ(out[1].length, 0.5f);
    EXPECT_EQ(out[1].tracks[0].keys.size(), 2u);

    // Any failure counts here, as the point is that no shortened file passes as complete.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_NE(cv::read_motion_file(bytes.data(), n, out), Status::ok) << n;

    struct Case {
        const char* what;
        void (*spoil)(std::vector<cv::ModelAnimation>&);
        Status status;
    };
    // Clips, tracks and keys may not be empty at any level, even when other clips in the file are
    // sound. The first key holds no turn, so clearing the last rotation component leaves a
    // quaternion of length zero, which can't be normalised. NaN needs its own case because a test
    // for a length below zero is false for it.
    const Case cases[] = {
        {"no clips", [](std::vector<cv::ModelAnimation>& c) { c.clear(); }, Status::empty_file},
        {"no tracks", [](std::vector<cv::ModelAnimation>& c) { c[1].tracks.clear(); },
         Status::empty_file},
        {"no keys", [](std::vector<cv::ModelAnimation>& c) { c[0].tracks[1].keys.clear(); },
         Status::empty_file},
        {"falling times",
         [](std::vector<cv::ModelAnimation>& c) { c[0].tracks[0].keys[1].time = -1; },
         Status::malformed_record},
        {"zero rotation",
         [](std::vector<cv::ModelAnimation>& c) { c[0].tracks[0].keys[0].rotation[3] = 0; },
         Status::malformed_record},
        {"negative length", [](std::vector<cv::ModelAnimation>& c) { c[0].length = -1; },
         Status::malformed_record},
        {"NaN length", [](std::vector<cv::ModelAnimation>& c) { c[0].length = std::nanf(""); },
         Status::malformed_record},
    };
    for (const Case& c : cases) {
        // Each case spoils a copy, and clips stays intact for the forged file below.
        std::vector<cv::ModelAnimation> spoiled = clips;
        c.spoil(spoiled);
        bytes = cv::write_motion_file(spoiled);
        EXPECT_EQ(cv::read_motion_file(bytes.data(), bytes.size(), out), c.status) << c.what;
    }

    // A forged key count cannot make the reader allocate.
    bytes = cv::write_motion_file(clips);
    // The sum is 33, the first byte after the first track's name; the patch goes in two bytes
    // further on.
    const size_t key_count = 16 + 2 + 4 + 4 + 4 + 2 + 1; // clip "idle", track "A"
    // No file of this size can hold 2147483647 keys, so the count has to be weighed against the
    // bytes left before it is used.
    put_u32(bytes, key_count + 2, 0x7FFFFFFF);
    EXPECT_EQ(cv::read_motion_file(bytes.data(), bytes.size(), out), Status::header_out_of_range);
}

TEST(StandInCollisionTest, ReadsMeshAndRefusesBrokenOnes)
{
    cv::CollisionMesh mesh;
    // One triangle with one layer is the smallest mesh that fills all three arrays.
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.indices = {0, 1, 2};
    mesh.layers = {10};
    std::vector<uint8_t> bytes = cv::write_collision_file(mesh);
    cv::CollisionMesh out;
    ASSERT_EQ(cv::read_collision_file(bytes.data(), bytes.size(), out), Status::ok);
    EXPECT_EQ(out.vertices, mesh.vertices);
    EXPECT_EQ(out.indices, mesh.indices);
    EXPECT_EQ(out.layers, mesh.layers);
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_NE(cv::read_collision_file(bytes.data(), n, out), Status::ok) << n;

    std::vector<uint8_t> forged = bytes;
    // The value claims 268435456 entries, far more than the bytes that follow. The patch goes into
    // a copy.
    put_u32(forged, 16, 0x10000000);
    EXPECT_EQ(cv::read_collision_file(forged.data(), forged.size(), out),
              Status::header_out_of_range);
    // Three vertices allow the indices 0 to 2, so 3 is the first one outside.
    mesh.indices[2] = 3;
    bytes = cv::write_collision_file(mesh);
    EXPECT_EQ(cv::read_collision_file(bytes.data(), bytes.size(), out),
              Status::index_outside_vertex_buffer);
    // The index is put right again so that the infinite coordinate is the single fault left;
    // otherwise the index status could be reported in its place.
    mesh.indices[2] = 2;
    mesh.vertices[1].y = std::numeric_limits<float>::infinity();
    bytes = cv::write_collision_file(mesh);
    EXPECT_EQ(cv::read_collision_file(bytes.data(), bytes.size(), out), Status::malformed_record);
}

TEST(StandInTest, ErrorTextNamesTheFile)
{
    EXPECT_EQ(cv::file_error("a/b_c.cft", Status::short_read), "a/b_c.cft: short read");
    // A bad magic gets extra words after the plain status text. The search from the back starting
    // at position 0 tests the beginning of the text, and the second check finds the addition
    // without fixing its exact wording.
    const std::string magic = cv::file_error("a/b.wld", Status::bad_magic);
    EXPECT_EQ(magic.rfind("a/b.wld: bad magic", 0), 0u) << magic;
    EXPECT_NE(magic.find("not supported yet"), std::string::npos) << magic;
}

} // namespace
