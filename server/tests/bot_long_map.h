// A destroy map for whole Team Battle matches of bots, "botlong": an
// 80 x 20 m walled floor with both bomb sites and the red spawns at its
// west end, the blue spawns at its east end, and a chicane of two cross
// walls between them. The bots run fast, so the length is what lets a red
// bot finish its 5 s of planting before the first blue bot arrives; the
// chicane keeps the two ends out of each other's sight, so that a planter
// is not called off by an enemy far away. Blue bots then fight their way to
// the bomb and defuse it once its guards are down.
// Written as area/a11.cvf into a data folder that already holds the
// arena's fixture (write_arena_folder). Test code.
#pragma once

#include <string>
#include <vector>

#include "data/tests/fixtures/corvane_fixture.h"
#include "server/tests/arena_fixture.h"

namespace tlns::test {

inline const char* bot_long_script()
{
    return R"(<World mission="destroy">
  <SpawnTeam_Red x="-3300" y="0" z="-500" yaw="90" name="red_west"/>
  <SpawnTeam_Red x="-3300" y="0" z="500" yaw="90" name="red_north"/>
  <SpawnTeam_Blue x="3700" y="0" z="-300" yaw="270" name="blue_east"/>
  <SpawnTeam_Blue x="3700" y="0" z="300" yaw="270" name="blue_north"/>
  <MissionObjectData type="bomb" file="bomb_a" x="-3400" y="0" z="-600" sector="A"/>
  <MissionObjectData type="bomb" file="bomb_b" x="-3400" y="0" z="600" sector="B"/>
</World>
)";
}

inline cv::CollisionMesh bot_long_mesh()
{
    ArenaMesh m;
    m.floor(-4000, -1000, 4000, 1000, 0);
    m.wall_z(-4000, -1000, 1000, 400);
    m.wall_z(4000, -1000, 1000, 400);
    m.wall_x(-1000, -4000, 4000, 400);
    m.wall_x(1000, -4000, 4000, 400);
    // The chicane: a gap in the north of the western wall, in the south of
    // the eastern one, so that neither end sees the other.
    m.wall_z(-1000, -1000, 500, 400);
    m.wall_z(1000, -500, 1000, 400);
    return m.mesh;
}

// Adds "botlong" to the data folder; false when it could not be written.
inline bool write_bot_long_map(const std::string& folder)
{
    std::vector<cvtest::FixtureFile> files;
    const std::string base = "cv_m_botlong\\cv_m_botlong";
    files.push_back({base + ".map", "MAP botlong"});
    files.push_back({base + ".xml", bot_long_script()});
    files.push_back({base + "_c.cft", bytes_text(cv::write_collision_file(bot_long_mesh()))});
    return cvtest::write_plain_archive(folder + "/area/a11.cvf", files);
}

} // namespace tlns::test
