// The shared movement step over a furnished room, driven by arbitrary
// inputs: every bit pattern of the angles, the move values and the speed
// factor, every button. Whatever comes in, the soldier's state stays finite
// and inside the room.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/rules/movement.h"
#include "game/tests/room_fixture.h"

namespace {

// Each input takes 22 bytes: yaw, pitch, forward, side and speed factor as
// raw float bits, then the buttons (one byte, repeated into both halves)
// and how many steps it is held.
constexpr size_t step_bytes = 22;

float take_float(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

bool inside(const eng::Vec3& p)
{
    // The room's inner walls are at +-1000 and its floor and ceiling at 0
    // and 1000; the skin keeps the body a little inside them.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::fabs(p.x) <= 1000 - 17 && std::fabs(p.z) <= 1000 - 17 && p.y >= -0.01f &&
           p.y <= 1000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const eng::CollisionTree tree = tln::test_rooms::furnished_room();
    static const tln::MoveTuning tuning{};
    tln::MoveState s;
    s.pos = tln::ground_below(tuning, tree, {300, 0, 400});
    s.on_ground = 1;
    for (size_t at = 0; at + step_bytes <= size; at += step_bytes) {
        tln::MoveInput in;
        in.yaw = take_float(data + at);
        in.pitch = take_float(data + at + 4);
        in.move[0] = take_float(data + at + 8);
        in.move[1] = take_float(data + at + 12);
        const float factor = take_float(data + at + 16);
        in.buttons = uint16_t(data[at + 20] | data[at + 20] << 8);
        const int repeat = 1 + data[at + 21] % 16;
        for (int i = 0; i < repeat; ++i) {
            tln::Movement::step(s, in, tuning, tree, 1.0f / 64.0f, factor);
            if (!inside(s.pos) || !std::isfinite(s.vel.x) || !std::isfinite(s.vel.y) ||
                !std::isfinite(s.vel.z) || !std::isfinite(s.crouch_blend) ||
                !std::isfinite(s.tuck_blend) || !std::isfinite(s.ladder_timer))
                std::abort();
        }
    }
    return 0;
}
