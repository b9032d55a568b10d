// The game controller: one gamepad read from the Linux input event devices,
// or a state the self-test injects, as a button mask (bits and their names
// in names.h), two sticks and two triggers; the DualShock 4 and DualSense
// input-report readers with their self-check.
//
// The open device is process-wide (one controller per process) and is read
// only through its event device: key and absolute-axis records. While none is
// open the device folder is looked through at most every 2 s (the monotonic
// clock, eng::now). Rumble requests are stored; no force feedback is sent.
//
// Main thread only; the device is never read from two threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "eng/input/names.h"

namespace eng::input {

// Label sets.
constexpr int pad_layout_none = 0;
constexpr int pad_layout_xbox = 1;
constexpr int pad_layout_ds4 = 2;
constexpr int pad_layout_dualsense = 3;

struct PadState {
    uint32_t buttons = 0;
    float left_x = 0, left_y = 0, right_x = 0, right_y = 0; // -1..1, y upward
    float left_trigger = 0, right_trigger = 0;              // 0..1
    int layout = pad_layout_xbox;
};

struct Pads {
    bool connected = false;
    int layout = pad_layout_none;
    std::string name; // kept after the device goes away
    uint32_t buttons = 0;
    uint32_t previous_buttons = 0;
    float left_x = 0, left_y = 0, right_x = 0, right_y = 0;
    float left_trigger = 0, right_trigger = 0;
    bool active = false; // used this frame
    float rumble_low = 0, rumble_high = 0;
    bool test_on = false;
    PadState test;

    Pads() = default;
    // Once a frame, before anything reads the controller.
    void update();
    void poll_devices();
    // Null turns injection off; the device is read again from the next update.
    void set_test_state(const PadState* state);
    uint32_t first_pressed() const;
    void set_rumble(float low, float high);
};

// [SECTION] The event device

struct PadAxis {
    bool has_range = false;
    int32_t minimum = 0, maximum = 0;
    int32_t value = 0;
};

constexpr int pad_axis_count = 64;

struct PadDevice {
    int fd = -1;
    std::string name;
    std::string path;
    uint16_t vendor = 0;
    PadAxis axes[pad_axis_count];
    uint32_t buttons = 0;
    double next_scan = 0; // monotonic seconds; 0 scans at the first update
    bool reported_bad_records = false;
    bool reported_short_read = false;
};

// The process-wide device record.
PadDevice& pad_device();

struct PadReading {
    bool connected = false;
    uint32_t buttons = 0;
    float left_x = 0, left_y = 0, right_x = 0, right_y = 0;
    float left_trigger = 0, right_trigger = 0;
    std::string name;
    uint16_t vendor = 0;
};

// What the reader asks an opened event device besides its records. The
// kernel's answers (ioctl) are the default; a test answers for its own
// pipes and files, which cannot answer the kernel's questions.
struct PadDeviceQueries {
    // The key-capability bitmap, `size` bytes.
    bool (*key_bits)(int fd, const std::string& path, uint8_t* bits, size_t size);
    // At most `capacity` - 1 bytes and a NUL.
    bool (*name)(int fd, const std::string& path, char* out, size_t capacity);
    bool (*vendor)(int fd, const std::string& path, uint16_t& vendor);
    // False when the device gives no information for the axis.
    bool (*axis)(int fd, const std::string& path, int code, PadAxis& axis);
};

// Where the event devices are looked for ("/dev/input" by default).
// Changing it drops the open device and looks again at the next update.
void set_pad_device_folder(std::string folder);
// Null restores the kernel's answers.
void set_pad_device_queries(const PadDeviceQueries* queries);

// One record as the kernel writes it (struct input_event on x86-64).
constexpr size_t pad_event_size = 24;

// Applies whole records from `bytes` to the device's axes and buttons;
// records that are no input events are skipped (reported once a device).
void apply_pad_events(PadDevice& device, std::span<const uint8_t> bytes);
// The device's axes and buttons as sticks, triggers and a mask.
void finish_pad_reading(const PadDevice& device, PadReading& reading);
// Scans when none is open and it is time, then reads the pending records.
void read_pad_device(PadReading& reading);

// [SECTION] Input reports

// False, with `state` untouched, when the report is shorter than offset + 9
// (DualShock 4) or offset + 10 (DualSense).
bool read_ds4_report(std::span<const uint8_t> report, size_t offset, PadState& state);
bool read_dualsense_report(std::span<const uint8_t> report, size_t offset, PadState& state);
bool check_pad_reports();

} // namespace eng::input
