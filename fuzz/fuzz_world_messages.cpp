// The client's match world fed random server messages, with or without a
// map of one wall: no message may crash it or grow what it keeps beyond its
// bounds (32 snapshots a soldier, 6 kill-feed lines, 4 notices, 64 sprays,
// 6 hits a victim).
//
// Input: records of [flags][length][length bytes]. Flag bit 0 hands the
// message to the recording feed instead (bit 1: while seeking), bit 2 runs
// a frame after it, bit 3 stands a wall in the map; the high nibble moves
// the clock by that many 1/60 s.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "client/app.h"
#include "client/world/world.h"

namespace {

void check(bool ok)
{
    if (!ok) abort();
}

std::shared_ptr<const eng::CollisionTree> one_wall()
{
    auto tree = std::make_shared<eng::CollisionTree>();
    const eng::Vec3 v[] = {{100, -500, -500}, {100, 500, -500}, {100, 500, 500}, {100, -500, 500},
                           {-500, 0, -500},   {500, 0, -500},   {500, 0, 500},   {-500, 0, 500}};
    const uint32_t idx[] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6};
    tree->build(v, idx, {});
    return tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tln::App* app = new tln::App();
    static const std::shared_ptr<const eng::CollisionTree> wall = one_wall();
    app->frame_time = 100.0;
    app->session.match_queue.clear();
    tln::GameWorld world(*app);
    world.is_ready = true;
    world.own_id = 1;
    world.watch_only = true;
    world.alive = true;

    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t flags = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* message = data + at + 2;
        at += 2 + length;
        world.collision = (flags & 8) ? wall : nullptr;
        app->frame_time += double(flags >> 4) / 60.0;
        if (flags & 1)
            world.feed(message, length, (flags & 2) != 0);
        else
            world.on_message(message, length);
        if (flags & 4) world.update(1.0f / 60.0f);
    }
    world.update(1.0f / 60.0f);

    for (const auto& [id, s] : world.soldiers) check(s.snapshots.size() <= tln::snapshots_kept);
    for (const auto& [id, h] : world.hits_given) check(h.hits.size() <= tln::hits_kept);
    check(world.kill_feed.size() <= 6 && world.notices.size() <= 4 && world.sprays.size() <= 64);
    check(world.soldiers.size() <= 1 + size / 8);
    return 0;
}
