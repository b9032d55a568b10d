// Gamepad reading. An event device delivers records of this layout
// (struct input_event on x86-64, little-endian):
//
//   offset size  meaning
//   0      16    time stamp (seconds, microseconds), not read
//   16     2     type: 0 sync, 1 key, 3 absolute axis (others skipped)
//   18     2     code: key code, or axis code 0-63
//   20     4     value (signed): key 0 up, 1 down, 2 repeat; axis position
//
// DualShock 4 and DualSense report bodies (byte positions from the body's
// offset) are drawn beside their readers below.
#include "eng/input/pads.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "eng/log.h"

namespace eng::input {

// [SECTION] Pads

namespace {

// A button change counts in either direction, while a button merely held does not. The axes are
// summed, so small deflections add up: 0.15 on one stick and 0.1 on the other make 0.25 and pass
// the 0.2 limit.
bool is_active(uint32_t buttons, uint32_t previous, float lx, float ly, float rx, float ry,
               float lt, float rt)
{
    if (buttons != previous) return true;
    return std::fabs(lx) + std::fabs(ly) + std::fabs(rx) + std::fabs(ry) + lt + rt > 0.2f;
}

} // namespace

void Pads::update()
{
    // Must come before buttons is overwritten on either path, because first_pressed and is_active
    // compare the two masks.
    previous_buttons = buttons;
    if (!test_on) {
        poll_devices();
        return;
    }
    connected = true;
    layout = test.layout;
    name = "Test controller";
    buttons = test.buttons;
    // The same 0.5 threshold as in poll_devices, so a test state need only give the analog value
    // to have the trigger bit set.
    if (test.left_trigger > 0.5f) buttons |= pad_lt;
    if (test.right_trigger > 0.5f) buttons |= pad_rt;
    left_x = test.left_x;
    left_y = test.left_y;
    right_x = test.right_x;
    right_y = test.right_y;
    left_trigger = test.left_trigger;
    right_trigger = test.right_trigger;
    active = is_active(buttons, previous_buttons, left_x, left_y, right_x, right_y, left_trigger,
                       right_trigger);
}

void Pads::poll_devices()
{
    PadReading reading;
    read_pad_device(reading);
    // Clearing buttons while previous_buttons keeps the last mask makes held buttons read as
    // released once. active is forced to false, so losing the pad does not count as activity.
    if (!reading.connected) {
        connected = false;
        layout = pad_layout_none;
        buttons = 0;
        left_x = left_y = right_x = right_y = 0;
        left_trigger = right_trigger = 0;
        active = false;
        return;
    }
    buttons = reading.buttons;
    if (reading.left_trigger > 0.5f) buttons |= pad_lt;
    if (reading.right_trigger > 0.5f) buttons |= pad_rt;
    left_x = reading.left_x;
    left_y = reading.left_y;
    right_x = reading.right_x;
    right_y = reading.right_y;
    left_trigger = reading.left_trigger;
    right_trigger = reading.right_trigger;
    // Digital triggers: the button is all such a controller has.
    if ((buttons & pad_lt) && left_trigger == 0) left_trigger = 1.0f;
    if ((buttons & pad_rt) && right_trigger == 0) right_trigger = 1.0f;
    connected = true;
    // The vendor id alone picks the layout; an id that could not be read is left at its default
    // and is compared like any other.
    layout = reading.vendor == 0x054c ? pad_layout_dualsense : pad_layout_xbox;
    name = reading.name;
    active = is_active(buttons, previous_buttons, left_x, left_y, right_x, right_y, left_trigger,
                       right_trigger);
}

void Pads::set_test_state(const PadState* state)
{
    // The state is copied, so the caller's object may go away after the call. Null hands control
    // back to the real device at the next update.
    test_on = state != nullptr;
    if (state) test = *state;
}

uint32_t Pads::first_pressed() const
{
    // With buttons 0x1100 and previous 0x100, fresh is 0x1000 and the loop returns pad_a. When
    // several go down together, the lowest bit wins.
    uint32_t fresh = buttons & ~previous_buttons;
    for (uint32_t bit = pad_dpad_up; bit <= pad_rt; bit <<= 1)
        if (fresh & bit) return bit;
    return 0;
}

void Pads::set_rumble(float low, float high)
{
    rumble_low = low;
    rumble_high = high;
}

// [SECTION] The event device

namespace {

constexpr int btn_south = 304;
constexpr size_t key_bits_size = 104;
// 64 records a read; a flooding device is cut off after this many reads a
// frame, so one update has a bounded cost.
constexpr size_t read_block = 64 * pad_event_size;
constexpr int max_reads_per_update = 16;
constexpr double scan_interval = 2.0;

bool kernel_key_bits(int fd, const std::string&, uint8_t* bits, size_t size)
{
    // The call fills one bit per supported key code and returns a byte count on success, hence the
    // test for >= 0.
    return ioctl(fd, EVIOCGBIT(EV_KEY, size), bits) >= 0;
}

bool kernel_name(int fd, const std::string&, char* out, size_t capacity)
{
    // Zeroing the buffer and asking for one byte less than it holds keeps the name terminated even
    // when the driver cuts it short.
    std::memset(out, 0, capacity);
    return ioctl(fd, EVIOCGNAME(capacity - 1), out) >= 0;
}

bool kernel_vendor(int fd, const std::string&, uint16_t& vendor)
{
    input_id id{};
    if (ioctl(fd, EVIOCGID, &id) < 0) return false;
    vendor = id.vendor;
    return true;
}

bool kernel_axis(int fd, const std::string&, int code, PadAxis& axis)
{
    input_absinfo info{};
    if (ioctl(fd, EVIOCGABS(code), &info) < 0) return false;
    axis.value = info.value;
    axis.minimum = info.minimum;
    axis.maximum = info.maximum;
    return true;
}

constexpr PadDeviceQueries kernel_queries = {kernel_key_bits, kernel_name, kernel_vendor,
                                             kernel_axis};

struct PadDeviceSetup {
    std::string folder = "/dev/input";
    const PadDeviceQueries* queries = &kernel_queries;
};

// Built on first use, so the folder and query setters may be called before any pad has been read.
PadDeviceSetup& setup()
{
    static PadDeviceSetup s;
    return s;
}

void close_device(PadDevice& d)
{
    if (d.fd >= 0) close(d.fd);
    // Resets the entire record, next_scan and the reported flags included. A caller that needs the
    // scan time afterwards has to save it first, as read_pad_device does.
    d = PadDevice{};
}

uint32_t key_bit(unsigned code)
{
    // Codes outside this list, such as 316, map to 0, which leaves the mask unchanged whether the
    // key goes down or up.
    switch (code) {
    case 304:
        return pad_a;
    case 305:
        return pad_b;
    case 307:
        return pad_y;
    case 308:
        return pad_x;
    case 310:
        return pad_lb;
    case 311:
        return pad_rb;
    case 312:
        return pad_lt;
    case 313:
        return pad_rt;
    case 314:
        return pad_back;
    case 315:
        return pad_start;
    case 317:
        return pad_ls;
    case 318:
        return pad_rs;
    case 544:
        return pad_dpad_up;
    case 545:
        return pad_dpad_down;
    case 546:
        return pad_dpad_left;
    case 547:
        return pad_dpad_right;
    default:
        return 0;
    }
}

// Takes the device at `path` when it has the south button.
bool try_open(PadDevice& d, const std::string& path)
{
    const PadDeviceQueries& q = *setup().queries;
    // Non-blocking, so that an empty queue ends the read loop with EAGAIN instead of stalling the
    // frame until the next event.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t bits[key_bits_size] = {};
    // Code 304 is bit 0 of byte 38 in the map. Keyboards and mice share this folder and are turned
    // away here.
    if (!q.key_bits(fd, path, bits, sizeof bits) ||
        !(bits[btn_south / 8] & (1u << (btn_south % 8)))) {
        // d does not own the descriptor yet, so this path has to close it itself.
        close(fd);
        return false;
    }
    // Also wipes next_scan, which is why read_pad_device stores that field after the scan and not
    // before.
    d = PadDevice{};
    d.fd = fd;
    d.path = path;
    char name[128] = {};
    if (q.name(fd, path, name, sizeof name)) {
        name[sizeof name - 1] = 0;
        d.name = name;
    }
    if (d.name.empty()) d.name = "Controller";
    uint16_t vendor = 0;
    if (q.vendor(fd, path, vendor)) d.vendor = vendor;
    for (int code = 0; code < pad_axis_count; ++code) {
        PadAxis info;
        // Requiring maximum > minimum keeps the divisions in stick and trigger away from zero. The
        // copied info also carries the current position, so a stick already held over reads
        // correctly before its first event.
        if (q.axis(fd, path, code, info) && info.maximum > info.minimum) {
            d.axes[code] = info;
            d.axes[code].has_range = true;
        }
    }
    log_message(1, "Pad: %s (vendor %04x) at %s", d.name.c_str(), unsigned(d.vendor), path.c_str());
    if (!d.axes[0].has_range && !d.axes[1].has_range)
        log_message(1, "Pad: %s has no stick axes; only its buttons are read", d.name.c_str());
    return true;
}

void scan(PadDevice& d)
{
    const std::string& folder = setup().folder;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        // Passes over "." and ".." as well as other kinds of node such as "js0".
        if (std::strncmp(e->d_name, "event", 5) != 0) continue;
        // Stops at the first device that qualifies. Directory order is not sorted, so with two
        // pads connected either may be taken.
        if (try_open(d, folder + "/" + e->d_name)) break;
    }
    closedir(dir);
}

float stick(const PadAxis& a)
{
    if (!a.has_range) return 0;
    // Done in double, since maximum - minimum can overflow a 32-bit int for a wide range.
    double half = (double(a.maximum) - double(a.minimum)) / 2;
    if (!(half > 0)) return 0;
    double n = (double(a.value) - (double(a.minimum) + double(a.maximum)) / 2) / half;
    double m = std::fabs(n);
    if (m < 0.15) return 0;
    // Rescales from the edge of the dead zone, so output starts at 0 there instead of jumping to
    // 0.15. On a 0-255 axis, 204 gives n = 0.6 and a result of 0.45 / 0.85, about 0.53. fmin caps
    // positions outside the stated range.
    double s = std::fmin((m - 0.15) / 0.85, 1.0);
    return float(n < 0 ? -s : s);
}

float trigger(const PadAxis& a)
{
    if (!a.has_range) return 0;
    double t = (double(a.value) - double(a.minimum)) / (double(a.maximum) - double(a.minimum));
    // Unlike stick, this cuts without rescaling: on a 0-255 axis, 12 (0.047) gives 0 and 51 gives
    // 0.2.
    return t > 0.05 ? float(std::fmin(t, 1.0)) : 0.0f;
}

} // namespace

PadDevice& pad_device()
{
    // The one device record that reading, scanning and the folder setter share; a second pad is
    // not tracked.
    static PadDevice d;
    return d;
}

void set_pad_device_folder(std::string folder)
{
    setup().folder = std::move(folder);
    // Drops the open device too; otherwise reading would go on from the old folder until that
    // device went away.
    close_device(pad_device());
}

void set_pad_device_queries(const PadDeviceQueries* queries)
{
    // The pointer is kept, not the table, so the caller's table must outlive its use. Null
    // restores the kernel queries.
    setup().queries = queries ? queries : &kernel_queries;
}

void apply_pad_events(PadDevice& d, std::span<const uint8_t> bytes)
{
    bool bad = false;
    // Takes whole records only: of 50 bytes, two 24-byte records are applied and the last 2 bytes
    // are ignored.
    for (size_t at = 0; at + pad_event_size <= bytes.size(); at += pad_event_size) {
        uint16_t type, code;
        int32_t value;
        // The fields are copied out because a byte span promises no alignment for wider types.
        std::memcpy(&type, bytes.data() + at + 16, 2);
        std::memcpy(&code, bytes.data() + at + 18, 2);
        std::memcpy(&value, bytes.data() + at + 20, 4);
        if (type == EV_ABS) {
            // The code comes from the device and indexes a fixed array, so it is checked before
            // the write.
            if (code < pad_axis_count)
                d.axes[code].value = value;
            else
                bad = true;
        } else if (type == EV_KEY) {
            if (code > KEY_MAX) {
                bad = true;
                continue;
            }
            uint32_t bit = key_bit(code);
            // Value 2, a repeat, counts as down like 1.
            if (value != 0)
                d.buttons |= bit;
            else
                d.buttons &= ~bit;
        } else if (type > EV_MAX) {
            bad = true;
        }
    }
    // One warning per opened device, however many bad records follow.
    if (bad && !d.reported_bad_records) {
        d.reported_bad_records = true;
        log_message(2, "Pad: %s sent records that are no input events; they are skipped",
                    d.name.c_str());
    }
}

void finish_pad_reading(const PadDevice& d, PadReading& r)
{
    r.connected = true;
    r.name = d.name;
    r.vendor = d.vendor;
    r.left_x = stick(d.axes[ABS_X]);
    // Event devices count y downward; negating makes up positive, as the report readers do.
    r.left_y = -stick(d.axes[ABS_Y]);
    r.right_x = stick(d.axes[ABS_RX]);
    r.right_y = -stick(d.axes[ABS_RY]);
    r.left_trigger = trigger(d.axes[ABS_Z]);
    r.right_trigger = trigger(d.axes[ABS_RZ]);
    // Hat directions go into a copy. Set in d.buttons they would stick, because only key events
    // clear bits there and a centred hat sends none.
    uint32_t b = d.buttons;
    int32_t hat_x = d.axes[ABS_HAT0X].value, hat_y = d.axes[ABS_HAT0Y].value;
    if (hat_x < 0) b |= pad_dpad_left;
    if (hat_x > 0) b |= pad_dpad_right;
    if (hat_y < 0) b |= pad_dpad_up;
    if (hat_y > 0) b |= pad_dpad_down;
    r.buttons = b;
}

void read_pad_device(PadReading& reading)
{
    PadDevice& d = pad_device();
    // Starts out as not connected, so the early returns below all report a missing pad.
    reading = PadReading{};
    if (d.fd < 0) {
        double t = now();
        if (t < d.next_scan) return;
        // Taken from the time before the scan: t = 10 allows the next one at 12. Without this
        // wait, the folder would be opened and every event node probed each frame while no pad is
        // present.
        double next = t + scan_interval;
        scan(d);
        d.next_scan = next;
        if (d.fd < 0) return;
    }
    uint8_t block[read_block];
    for (int reads = 0; reads < max_reads_per_update; ++reads) {
        ssize_t n = read(d.fd, block, sizeof block);
        // An interrupted read is retried but still uses up one of the 16 turns, so the loop stays
        // bounded.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // An event device never ends; the end of a stream means it went too.
        if (n <= 0) {
            log_message(1, "Pad: %s went away", d.name.c_str());
            // Saved across close_device so that the reset does not lose the scan limit. If that
            // time has already passed, the next update looks for a pad straight away.
            double next = d.next_scan;
            close_device(d);
            d.next_scan = next;
            return;
        }
        if (size_t(n) % pad_event_size != 0 && !d.reported_short_read) {
            d.reported_short_read = true;
            log_message(2,
                        "Pad: %s gave a read of %zd bytes, not whole records; the rest is skipped",
                        d.name.c_str(), n);
        }
        apply_pad_events(d, std::span<const uint8_t>(block, size_t(n)));
        // A block that is not full means the queue was drained, which saves a further call. Full
        // blocks go on to 16 reads, 1024 records in all; what remains waits for the next frame.
        if (size_t(n) < sizeof block) break;
    }
    // Runs even when no event came, since events report changes only and d holds the stick and
    // button state between frames.
    finish_pad_reading(d, reading);
}

// [SECTION] Input reports
//
//   byte  DualShock 4     DualSense
//   0-3   left x, left y, right x, right y (both)
//   4     buttons 0       left trigger
//   5     buttons 1       right trigger
//   6     buttons 2       (not read)
//   7     left trigger    buttons 0
//   8     right trigger   buttons 1
//   9                     buttons 2
//
// buttons 0: low nibble the hat (0 up, clockwise to 7 up-left, 8+ centred),
// 0x10 Square, 0x20 Cross, 0x40 Circle, 0x80 Triangle. buttons 1: 0x01 L1,
// 0x02 R1, 0x10 Share/Create, 0x20 Options, 0x40 L3, 0x80 R3 (the digital L2
// and R2 bits are not read). buttons 2: 0x02 the touch pad's click.

namespace {

float report_stick(uint8_t b)
{
    // The centre lies between 127 and 128, so 0 and 255 reach exactly -1 and 1. A resting 128
    // gives about 0.004, which the dead zone turns into 0.
    double n = (double(b) - 127.5) / 127.5;
    double m = std::fabs(n);
    if (m < 0.18) return 0;
    double s = std::fmin((m - 0.18) / 0.82, 1.0);
    return float(n < 0 ? -s : s);
}

uint32_t report_buttons(uint8_t b0, uint8_t b1, uint8_t b2)
{
    // The entries are pad_dpad bits written as numbers, so they must follow names.h. Hat 1,
    // up-right, is 0x9: up 0x1 plus right 0x8.
    static constexpr uint32_t hat[8] = {0x1, 0x9, 0x8, 0xA, 0x2, 0x6, 0x4, 0x5};
    uint32_t m = (b0 & 0x0f) < 8 ? hat[b0 & 0x0f] : 0;
    if (b0 & 0x10) m |= pad_x;
    if (b0 & 0x20) m |= pad_a;
    if (b0 & 0x40) m |= pad_b;
    if (b0 & 0x80) m |= pad_y;
    if (b1 & 0x01) m |= pad_lb;
    if (b1 & 0x02) m |= pad_rb;
    if (b1 & 0x10) m |= pad_back;
    if (b1 & 0x20) m |= pad_start;
    if (b1 & 0x40) m |= pad_ls;
    if (b1 & 0x80) m |= pad_rs;
    // The touch pad's click and Share/Create land on the same bit, so later code cannot tell them
    // apart.
    if (b2 & 0x02) m |= pad_back;
    return m;
}

void read_sticks(const uint8_t* p, PadState& s)
{
    s.left_x = report_stick(p[0]);
    s.left_y = -report_stick(p[1]);
    s.right_x = report_stick(p[2]);
    s.right_y = -report_stick(p[3]);
}

} // namespace

bool read_ds4_report(std::span<const uint8_t> report, size_t offset, PadState& state)
{
    // The offset is tested first because the unsigned subtraction would wrap for an offset past
    // the end. Nine bytes cover p[0] to p[8]; on false, state is left untouched.
    if (offset > report.size() || report.size() - offset < 9) return false;
    const uint8_t* p = report.data() + offset;
    read_sticks(p, state);
    // Holds no trigger bits; the caller derives those from the analog values, as update and finish
    // do.
    state.buttons = report_buttons(p[4], p[5], p[6]);
    state.left_trigger = p[7] / 255.0f;
    state.right_trigger = p[8] / 255.0f;
    return true;
}

bool read_dualsense_report(std::span<const uint8_t> report, size_t offset, PadState& state)
{
    // One byte more than the DualShock 4 reader needs, since the third button byte sits at p[9].
    if (offset > report.size() || report.size() - offset < 10) return false;
    const uint8_t* p = report.data() + offset;
    read_sticks(p, state);
    state.left_trigger = p[4] / 255.0f;
    state.right_trigger = p[5] / 255.0f;
    state.buttons = report_buttons(p[7], p[8], p[9]);
    return true;
}

namespace {

struct Sample {
    // Sized for the longest report built below, 78 bytes; size says how much of it a test hands to
    // the reader.
    uint8_t bytes[78];
    size_t size;
};

Sample centred(size_t size, size_t offset, uint8_t first)
{
    Sample s{};
    s.size = size;
    s.bytes[0] = first;
    // Only the stick bytes are centred. The hat nibble stays 0, which means up, so a test that
    // wants no D-pad direction has to put 8 into that byte.
    for (size_t i = 0; i < 4; ++i)
        s.bytes[offset + i] = 128;
    return s;
}

// The self-check's own finishing of a reading: trigger bits from the
// analog values, and a small resting trigger reads 0.
void finish(PadState& s)
{
    if (s.left_trigger > 0.5f) s.buttons |= pad_lt;
    if (s.right_trigger > 0.5f) s.buttons |= pad_rt;
    if (s.left_trigger < 0.12f) s.left_trigger = 0;
    if (s.right_trigger < 0.12f) s.right_trigger = 0;
}

bool check(bool ok, const char* what)
{
    // Hands ok back, so that a call can serve as a condition or be folded into all.
    if (!ok) log_message(3, "Pad self-test: %s", what);
    return ok;
}

} // namespace

bool check_pad_reports()
{
    // Failures are gathered with &= and the later blocks still run, so one call logs every layout
    // that reads wrong.
    bool all = true;
    {
        // USB, report id 1: left stick full left and up, Cross, R1, D-pad
        // right and R2 pressed.
        Sample s = centred(64, 1, 0x01);
        // The body starts at 1, so bytes[1] and bytes[2] are left x and left y. Both 0 read as -1,
        // and the negated y becomes +1.
        s.bytes[1] = 0;
        s.bytes[2] = 0;
        s.bytes[5] = 0x20 | 2;
        s.bytes[6] = 0x02;
        // Byte 8 of the body, the right trigger: 255 reads as 1.0, and finish then adds pad_rt to
        // the expected mask.
        s.bytes[9] = 255;
        PadState st;
        if (check(read_ds4_report({s.bytes, s.size}, 1, st), "DS4 USB report not read")) {
            finish(st);
            all &= check(st.left_x == -1 && st.left_y == 1 && st.right_x == 0 && st.right_y == 0,
                         "DS4 USB sticks");
            all &= check(st.buttons == (pad_a | pad_rb | pad_dpad_right | pad_rt) &&
                             st.right_trigger == 1,
                         "DS4 USB buttons");
        } else {
            all = false;
        }
    }
    {
        // Bluetooth, body at 3: Triangle, Options, hat centred, right stick
        // full down.
        Sample s = centred(78, 3, 0x11);
        // Right y at 255 is full down, which reads as -1 after the sign change.
        s.bytes[3 + 3] = 255;
        s.bytes[3 + 4] = 0x80 | 8;
        s.bytes[3 + 5] = 0x20;
        PadState st;
        if (check(read_ds4_report({s.bytes, s.size}, 3, st), "DS4 Bluetooth report not read")) {
            finish(st);
            all &= check(st.buttons == (pad_y | pad_start) &&
                             !(st.buttons & (pad_dpad_up | pad_dpad_down)) && st.right_y == -1,
                         "DS4 Bluetooth");
        } else {
            all = false;
        }
    }
    {
        // USB, report id 1: L2 past half, Circle, touch pad click, D-pad
        // up-left.
        Sample s = centred(64, 1, 0x01);
        // 200 / 255 is about 0.78, above the 0.5 limit, so finish sets pad_lt.
        s.bytes[1 + 4] = 200;
        // Hat 7 looks up 0x5, the up and left bits together.
        s.bytes[1 + 7] = 0x40 | 7;
        s.bytes[1 + 9] = 0x02;
        PadState st;
        if (check(read_dualsense_report({s.bytes, s.size}, 1, st),
                  "DualSense USB report not read")) {
            finish(st);
            all &= check(st.buttons == (pad_lt | pad_b | pad_back | pad_dpad_up | pad_dpad_left) &&
                             st.left_trigger > 0.5f,
                         "DualSense USB");
        } else {
            all = false;
        }
    }
    {
        // Bluetooth, body at 2: Square, L3, right stick full right.
        Sample s = centred(78, 2, 0x31);
        s.bytes[2 + 2] = 255;
        // The 8 centres the hat; without it the mask would gain pad_dpad_up and the comparison
        // would fail.
        s.bytes[2 + 7] = 0x10 | 8;
        s.bytes[2 + 8] = 0x40;
        PadState st;
        if (check(read_dualsense_report({s.bytes, s.size}, 2, st),
                  "DualSense Bluetooth report not read")) {
            finish(st);
            all &= check(st.buttons == (pad_x | pad_ls) && st.right_x == 1, "DualSense Bluetooth");
        } else {
            all = false;
        }
    }
    {
        // The shortest report the DualShock 4 reader takes: Cross and L1.
        Sample s = centred(10, 1, 0x01);
        s.bytes[1 + 4] = 0x20 | 8;
        s.bytes[1 + 5] = 0x01;
        PadState st;
        if (check(read_ds4_report({s.bytes, s.size}, 1, st), "simple report not read")) {
            finish(st);
            all &= check(st.buttons == (pad_a | pad_lb), "simple report");
        } else {
            all = false;
        }
    }
    log_message(1, "Pad self-test: %s", all ? "all report layouts read right" : "FAILED");
    return all;
}

} // namespace eng::input
