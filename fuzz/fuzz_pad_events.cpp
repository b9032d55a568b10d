// The gamepad reader over arbitrary bytes: event-device records applied to a
// pad with typical axis ranges, then the reading made from them; the same
// bytes as DualShock 4 and DualSense reports at every small offset. Every
// value read must stay in its range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "eng/input/pads.h"

namespace {

void check_range(float v, float lo, float hi)
{
    if (!(v >= lo && v <= hi)) abort();
}

void check_state(const eng::input::PadState& s)
{
    for (float v : {s.left_x, s.left_y, s.right_x, s.right_y})
        check_range(v, -1, 1);
    check_range(s.left_trigger, 0, 1);
    check_range(s.right_trigger, 0, 1);
    if (s.buttons & ~0x3f3ffu) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng::input;
    std::span<const uint8_t> bytes(data, size);
    PadDevice device;
    device.name = "fuzz";
    // The first byte picks the axis ranges, so that odd ranges are reached too.
    int32_t lo = size ? -int32_t(data[0]) * 300 : -32768;
    int32_t hi = size ? int32_t(data[0] ^ 0x5a) * 300 : 32767;
    for (int code : {0, 1, 2, 3, 4, 5, 16, 17}) {
        device.axes[code].has_range = hi > lo;
        device.axes[code].minimum = lo;
        device.axes[code].maximum = hi;
    }
    apply_pad_events(device, bytes);
    PadReading reading;
    finish_pad_reading(device, reading);
    for (float v : {reading.left_x, reading.left_y, reading.right_x, reading.right_y})
        check_range(v, -1, 1);
    check_range(reading.left_trigger, 0, 1);
    check_range(reading.right_trigger, 0, 1);
    if (reading.buttons & ~0x3f3ffu) abort();

    for (size_t offset = 0; offset < 4; ++offset) {
        PadState s;
        if (read_ds4_report(bytes, offset, s))
            check_state(s);
        else if (size >= offset + 9)
            abort();
        PadState d;
        if (read_dualsense_report(bytes, offset, d))
            check_state(d);
        else if (size >= offset + 10)
            abort();
    }
    return 0;
}
