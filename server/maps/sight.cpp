/*
 * Decides sight by casting rays through the opaque tree from up to three eye points to five points
 * on the target's body, stopping at the first that arrives. The eye itself goes first, then a
 * point 30 cm to either side of it. The distance is filled in before the first return, so it holds
 * whether or not the target is seen.
 */
#include "server/maps/sight.h"

#include <cmath>

#include "server/maps/server_map.h"

namespace tlns {

SightResult line_of_sight(const ServerMap* map, eng::Vec3 viewer, float eye_height,
                          eng::Vec3 target, float body_height)
{
    const float dx = target.x - viewer.x;
    const float dy = target.y - viewer.y;
    const float dz = target.z - viewer.z;
    SightResult result;
    result.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!map) {
        result.visible = true;
        return result;
    }
    const float flat = std::sqrt(dx * dx + dz * dz);
    // A level unit vector across the line of sight: dx 3 and dz 4 give (-0.8, 0, 0.6). With one
    // soldier straight above the other, flat is 0 and the division would fail, so the x axis
    // stands in.
    const eng::Vec3 side = flat > 1e-8f ? eng::Vec3{-dz / flat, 0, dx / flat} : eng::Vec3{1, 0, 0};
    const float h = body_height;
    const eng::Vec3 points[5] = {
        {target.x, target.y + h - 12, target.z},
        {target.x, target.y + 0.65f * h, target.z},
        {target.x, target.y + 20, target.z},
        {target.x + 24 * side.x, target.y + 0.7f * h, target.z + 24 * side.z},
        {target.x - 24 * side.x, target.y + 0.7f * h, target.z - 24 * side.z},
    };
    const eng::Vec3 eye{viewer.x, viewer.y + eye_height, viewer.z};
    const eng::Vec3 eyes[3] = {eye,
                               {eye.x + 30 * side.x, eye.y, eye.z + 30 * side.z},
                               {eye.x - 30 * side.x, eye.y, eye.z - 30 * side.z}};
    const eng::CollisionTree& tree = map->opaque;
    for (int e = 0; e < 3; ++e) {
        if (e > 0 && tree.ray_cast(eye, eyes[e]).fraction < 1.0f) continue;
        for (const eng::Vec3& p : points) {
            const eng::CollisionHit hit = tree.ray_cast(eyes[e], p);
            if (hit.fraction >= 1.0f) {
                result.visible = true;
                return result;
            }
            const float hx = hit.point.x - p.x;
            const float hy = hit.point.y - p.y;
            const float hz = hit.point.z - p.z;
            // A ray stopped no more than 15 cm short still counts, so a body point just inside a
            // surface does not hide the target.
            if (hx * hx + hy * hy + hz * hz <= 15.0f * 15.0f) {
                result.visible = true;
                return result;
            }
        }
    }
    return result;
}

} // namespace tlns
