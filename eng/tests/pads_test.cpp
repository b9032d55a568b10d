// Gamepads over stand-in event devices: FIFOs in a scratch folder carry real
// input_event records, and the reader's device queries (which the kernel
// answers for a real device) are answered from a table per path.
#include "eng/input/pads.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace {

using namespace eng::input;

// Stands for one device, holding what the queries answer for it. A code absent from `axes` makes
// the axis query fail, which is how a pad without sticks or analogue triggers is made, and `south`
// set to false makes a device the reader must pass over.
struct FakeDevice {
    std::string name;
    uint16_t vendor = 0;
    bool south = true;
    std::map<int, PadAxis> axes;
};

// Keyed by the full path, as the queries receive it. It sits at namespace scope because the query
// lambdas capture nothing and could not reach a fixture member.
std::map<std::string, FakeDevice> fakes;
// Counts key queries, even for a path with no fake, so a test can tell how often the folder was
// really looked through.
int key_bit_queries = 0;

const FakeDevice* fake(const std::string& path)
{
    auto it = fakes.find(path);
    return it == fakes.end() ? nullptr : &it->second;
}

// The entries go by position: key bits, name, vendor, then one axis. The descriptor is ignored,
// since a FIFO cannot answer device queries, and false stands for a query that failed.
const PadDeviceQueries fake_queries = {
    [](int, const std::string& path, uint8_t* bits, size_t size) {
        ++key_bit_queries;
        const FakeDevice* f = fake(path);
        if (!f) return false;
        std::memset(bits, 0, size);
        // Code c is bit c % 8 of byte c / 8. KEY_A is 30, so byte 3, bit 6; BTN_SOUTH is 0x130
        // (304), so byte 38, bit 0.
        bits[KEY_A / 8] |= 1 << (KEY_A % 8); // every fake has some key
        if (f->south) bits[BTN_SOUTH / 8] |= 1 << (BTN_SOUTH % 8);
        return true;
    },
    [](int, const std::string& path, char* out, size_t capacity) {
        const FakeDevice* f = fake(path);
        if (!f) return false;
        std::snprintf(out, capacity, "%s", f->name.c_str());
        return true;
    },
    [](int, const std::string& path, uint16_t& vendor) {
        const FakeDevice* f = fake(path);
        if (!f) return false;
        vendor = f->vendor;
        return true;
    },
    [](int, const std::string& path, int code, PadAxis& axis) {
        const FakeDevice* f = fake(path);
        if (!f) return false;
        auto it = f->axes.find(code);
        if (it == f->axes.end()) return false;
        axis = it->second;
        return true;
    },
};

// `value` is the position the axis query reports when asked, before any record about that axis has
// been sent.
PadAxis range(int32_t lo, int32_t hi, int32_t value = 0)
{
    PadAxis a;
    a.minimum = lo;
    a.maximum = hi;
    a.value = value;
    return a;
}

// A DualShock 4 or DualSense as the kernel's driver presents it: byte
// sticks, byte triggers and a hat.
FakeDevice sony_pad(const std::string& name)
{
    // The fields go by position: name, vendor, south button, axes. The sticks rest at 128 although
    // the middle of 0..255 is 127.5, so a resting stick reads slightly off centre unless a dead
    // zone absorbs it.
    FakeDevice d{name, 0x054c, true, {}};
    for (int code : {ABS_X, ABS_Y, ABS_RX, ABS_RY})
        d.axes[code] = range(0, 255, 128);
    d.axes[ABS_Z] = range(0, 255, 0);
    d.axes[ABS_RZ] = range(0, 255, 0);
    d.axes[ABS_HAT0X] = range(-1, 1, 0);
    d.axes[ABS_HAT0Y] = range(-1, 1, 0);
    return d;
}

// Its stick and trigger ranges differ from sony_pad's, so a reader that assumed one fixed range
// would fail with one of the two.
FakeDevice xbox_pad()
{
    FakeDevice d{"Xbox Wireless Controller", 0x045e, true, {}};
    for (int code : {ABS_X, ABS_Y, ABS_RX, ABS_RY})
        d.axes[code] = range(-32768, 32767, 0);
    d.axes[ABS_Z] = range(0, 1023, 0);
    d.axes[ABS_RZ] = range(0, 1023, 0);
    d.axes[ABS_HAT0X] = range(-1, 1, 0);
    d.axes[ABS_HAT0Y] = range(-1, 1, 0);
    return d;
}

// Points the reader's process-wide settings (folder, queries, log sink) at the scratch folder for
// one test and puts them back afterwards. A test plugs fakes in, calls update() and compares the
// Pads fields, sending records between updates.
class PadsTest : public ::testing::Test {
protected:
    engtest::TempFolder dir{"pads"};
    std::map<std::string, int> writers; // file name -> writing end
    std::vector<std::string> log;

    void SetUp() override
    {
        ASSERT_FALSE(dir.path.empty());
        fakes.clear();
        key_bit_queries = 0;
        set_pad_device_queries(&fake_queries);
        set_pad_device_folder(dir.path);
        eng::set_log_sink([this](int, const std::string& text) { log.push_back(text); });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        eng::set_log_sink(nullptr);
        set_pad_device_folder("/dev/input");
        set_pad_device_queries(nullptr);
        // unplug() leaves -1 behind, so a descriptor it closed is not closed a second time here.
        for (auto& [name, fd] : writers)
            if (fd >= 0) close(fd);
        fakes.clear();
    }

    // A FIFO the reader opens as an event device; the test keeps a
    // writing end so that an empty pipe reads as "try again".
    void plug(const std::string& file, const FakeDevice& device)
    {
        std::string path = dir.path + "/" + file;
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Opening for both reading and writing succeeds at once on Linux even with no reader yet;
        // a non-blocking write-only open would fail with ENXIO. It also lets a test read back what
        // is left in the pipe.
        int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        writers[file] = fd;
        fakes[path] = device;
    }
    void unplug(const std::string& file)
    {
        // With the writer gone, the reader still gets the records in the pipe and after them an
        // end of file, which stands for a device that was pulled out.
        close(writers[file]);
        writers[file] = -1;
        // Removing the name only keeps later scans from finding it; a descriptor the reader has
        // open stays usable.
        unlink((dir.path + "/" + file).c_str());
        fakes.erase(dir.path + "/" + file);
    }
    // Writes one whole record with a zero time stamp. Nothing is added to it, so a test that wants
    // an EV_SYN sends it itself.
    void send(const std::string& file, uint16_t type, uint16_t code, int32_t value)
    {
        input_event ev{};
        ev.type = type;
        ev.code = code;
        ev.value = value;
        ASSERT_EQ(write(writers[file], &ev, sizeof ev), ssize_t(sizeof ev));
    }
    void send_bytes(const std::string& file, const void* bytes, size_t size)
    {
        ASSERT_EQ(write(writers[file], bytes, size), ssize_t(size));
    }
    bool logged(const std::string& text) const
    {
        for (const std::string& line : log)
            if (line == text) return true;
        return false;
    }
    int count_logged(const std::string& prefix) const
    {
        int n = 0;
        // rfind with position 0 matches only at the start of the line, so this counts prefixes and
        // not mentions further in.
        for (const std::string& line : log)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
};

// The tests write records of the system's own size and the reader cuts its input by
// pad_event_size; if the two differed, every record after the first would be misread.
static_assert(sizeof(input_event) == pad_event_size);

// [SECTION] Finding the device

TEST_F(PadsTest, OnlyADeviceWithTheSouthButtonIsTaken)
{
    // Has KEY_A but no south button, so having keys is not enough to be taken.
    plug("event0", FakeDevice{"AT Translated Set 2 keyboard", 0x0001, false, {}});
    // Carries a complete pad's answers, so its file name alone must rule it out.
    plug("mouse0", xbox_pad()); // not an event device's name
    Pads pads;
    pads.update();
    EXPECT_FALSE(pads.connected);
    EXPECT_EQ(pads.layout, pad_layout_none);

    plug("event3", xbox_pad());
    // The first update has just scanned, so the next scan is about two seconds off; zero makes it
    // due at once.
    pad_device().next_scan = 0;
    pads.update();
    EXPECT_TRUE(pads.connected);
    EXPECT_EQ(pads.name, "Xbox Wireless Controller");
    EXPECT_EQ(pads.layout, pad_layout_xbox);
    EXPECT_TRUE(logged("Pad: Xbox Wireless Controller (vendor 045e) at " + dir.path + "/event3"));
}

// readdir gives no sorted order, so the expected entry is found with the same kind of walk and not
// assumed to be event4.
TEST_F(PadsTest, TwoPadsGiveTheFirstInDirectoryOrder)
{
    plug("event4", sony_pad("Wireless Controller"));
    plug("event7", xbox_pad());
    std::string first;
    DIR* d = opendir(dir.path.c_str());
    while (dirent* e = readdir(d))
        if (std::strncmp(e->d_name, "event", 5) == 0 && first.empty()) first = e->d_name;
    closedir(d);
    Pads pads;
    pads.update();
    ASSERT_TRUE(pads.connected);
    EXPECT_EQ(pad_device().path, dir.path + "/" + first);
}

TEST_F(PadsTest, TheFolderIsLookedThroughAtMostEveryTwoSeconds)
{
    plug("event0", FakeDevice{"keyboard", 1, false, {}});
    Pads pads;
    double start = eng::now();
    for (int i = 0; i < 200; ++i)
        pads.update();
    // The count holds only if all 200 updates fit between two scans; on a very slow run a second
    // scan is legitimate and the check is left out.
    if (eng::now() - start < 2.0) {
        EXPECT_EQ(key_bit_queries, 1);
    }
    // The wait is two seconds from the scan; 1.9 leaves a little slack.
    EXPECT_GT(pad_device().next_scan, start + 1.9);
    EXPECT_FALSE(pads.connected);
}

TEST_F(PadsTest, MissingFolderOrUnreadableEntriesLeaveNoController)
{
    set_pad_device_folder(dir.path + "/absent");
    Pads pads;
    pads.update();
    EXPECT_FALSE(pads.connected);
    // The kernel's own questions fail on a plain file: never taken.
    set_pad_device_queries(nullptr);
    set_pad_device_folder(dir.path);
    int fd = open((dir.path + "/event0").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    pads.update();
    EXPECT_FALSE(pads.connected);
    // Neither a missing folder nor a refused file is worth a log line, so the log must stay empty.
    EXPECT_TRUE(log.empty());
}

TEST_F(PadsTest, DeviceThatGoesAwayIsDroppedAndAPlugInIsFoundAtTheNextScan)
{
    plug("event0", sony_pad("DualSense Wireless Controller"));
    Pads pads;
    pads.update();
    ASSERT_TRUE(pads.connected);
    EXPECT_EQ(pads.layout, pad_layout_dualsense);
    send("event0", EV_KEY, BTN_SOUTH, 1);
    // The press counts although no SYN_REPORT followed it.
    pads.update();
    EXPECT_EQ(pads.buttons, pad_a);

    // Gone with a record still unread.
    send("event0", EV_KEY, BTN_EAST, 1);
    unplug("event0");
    // The first update may be spent on the record still in the pipe, so the drop is only expected
    // after a second one.
    pads.update();
    pads.update();
    EXPECT_FALSE(pads.connected);
    EXPECT_EQ(pads.buttons, 0u);
    EXPECT_EQ(pads.layout, pad_layout_none);
    // The name outlives the connection, while buttons and layout are reset.
    EXPECT_EQ(pads.name, "DualSense Wireless Controller");
    EXPECT_TRUE(logged("Pad: DualSense Wireless Controller went away"));

    plug("event1", xbox_pad());
    pads.update();
    // Not finding the new pad is only certain while the next scan is still to come.
    if (eng::now() < pad_device().next_scan) {
        EXPECT_FALSE(pads.connected);
    }
    pad_device().next_scan = 0;
    pads.update();
    EXPECT_TRUE(pads.connected);
    EXPECT_EQ(pads.name, "Xbox Wireless Controller");
    EXPECT_EQ(pads.buttons, 0u); // nothing carried over from the old pad
}

TEST_F(PadsTest, DeviceWithoutANameIsCalledController)
{
    plug("event0", FakeDevice{"", 0x1234, true, {}});
    Pads pads;
    pads.update();
    EXPECT_TRUE(pads.connected);
    EXPECT_EQ(pads.name, "Controller");
    // A vendor without a layout of its own gets the Xbox one.
    EXPECT_EQ(pads.layout, pad_layout_xbox);
}

// [SECTION] Reading records

TEST_F(PadsTest, KeyCodesSetTheirButtonBits)
{
    plug("event0", xbox_pad());
    Pads pads;
    pads.update();
    // BTN_C and BTN_MODE are in the table with no bit: they must neither change `buttons` nor
    // count as activity.
    const std::pair<int, uint32_t> rows[] = {
        {BTN_SOUTH, pad_a},
        {BTN_EAST, pad_b},
        {BTN_NORTH, pad_y},
        {BTN_WEST, pad_x},
        {BTN_TL, pad_lb},
        {BTN_TR, pad_rb},
        {BTN_SELECT, pad_back},
        {BTN_START, pad_start},
        {BTN_THUMBL, pad_ls},
        {BTN_THUMBR, pad_rs},
        {BTN_DPAD_UP, pad_dpad_up},
        {BTN_DPAD_DOWN, pad_dpad_down},
        {BTN_DPAD_LEFT, pad_dpad_left},
        {BTN_DPAD_RIGHT, pad_dpad_right},
        {BTN_C, 0},
        {BTN_MODE, 0},
    };
    // Each row ends with a release, so the next starts with no button down and can compare the
    // whole mask.
    for (auto [code, bit] : rows) {
        SCOPED_TRACE(code);
        send("event0", EV_KEY, uint16_t(code), 1);
        send("event0", EV_SYN, SYN_REPORT, 0);
        pads.update();
        EXPECT_EQ(pads.buttons, bit);
        EXPECT_EQ(pads.active, bit != 0);
        send("event0", EV_KEY, uint16_t(code), 2); // a repeat keeps it down
        pads.update();
        EXPECT_EQ(pads.buttons, bit);
        send("event0", EV_KEY, uint16_t(code), 0);
        pads.update();
        EXPECT_EQ(pads.buttons, 0u);
    }
}

TEST_F(PadsTest, SticksAreCentredScaledAndDeadZonedWithUpPositive)
{
    plug("event0", sony_pad("Wireless Controller"));
    Pads pads;
    pads.update();
    // No record has been sent yet: this is the position the axis query gave.
    EXPECT_EQ(pads.left_x, 0); // 128 of 0..255 is inside the dead zone
    const struct {
        int32_t value;
        float x, y; // left stick from ABS_X and ABS_Y
    } rows[] = {
        {255, 1.0f, -1.0f}, {0, -1.0f, 1.0f}, {128, 0, 0}, {146, 0, 0}, {160, 0.1234f, -0.1234f},
    };
    // 255 is (255 - 127.5) / 127.5 = 1. 146 gives 0.145 and reads 0; 160 gives 0.255 and reads
    // 0.1234, which is (0.255 - 0.15) / 0.85. So the dead zone is 0.15 and the rest is stretched
    // to start from 0. It works on each axis alone: with both at 255, both still reach full size.
    // The device's Y grows downwards, hence the opposite sign.
    for (auto r : rows) {
        send("event0", EV_ABS, ABS_X, r.value);
        send("event0", EV_ABS, ABS_Y, r.value);
        pads.update();
        EXPECT_NEAR(pads.left_x, r.x, 1e-3) << r.value;
        EXPECT_NEAR(pads.left_y, r.y, 1e-3) << r.value;
    }
    send("event0", EV_ABS, ABS_RX, 0);
    send("event0", EV_ABS, ABS_RY, 255);
    pads.update();
    // The ends must be exact, not merely near, so that a stick pushed fully gives full speed.
    EXPECT_EQ(pads.right_x, -1.0f);
    EXPECT_EQ(pads.right_y, -1.0f);
}

TEST_F(PadsTest, TriggersReadFromZeroAndPressTheirButtonsPastHalf)
{
    plug("event0", xbox_pad());
    Pads pads;
    pads.update();
    const struct {
        int32_t value;
        float analog;
        bool bit;
    } rows[] = {
        {0, 0, false},   {40, 0, false}, {60, 60 / 1023.0f, false}, {600, 600 / 1023.0f, true},
        {1023, 1, true}, {5000, 1, true}};
    // 40 of 1023 is 0.039 and reads 0, while 60 is 0.059 and is kept as it is, so small values are
    // cut off without stretching the rest as the sticks do. 600 is 0.587, past half, and sets the
    // button bit. 5000 lies beyond the range and is held at 1.
    for (auto r : rows) {
        send("event0", EV_ABS, ABS_Z, r.value);
        send("event0", EV_ABS, ABS_RZ, r.value);
        pads.update();
        EXPECT_NEAR(pads.left_trigger, r.analog, 1e-5) << r.value;
        EXPECT_NEAR(pads.right_trigger, r.analog, 1e-5) << r.value;
        EXPECT_EQ((pads.buttons & pad_lt) != 0, r.bit) << r.value;
        EXPECT_EQ((pads.buttons & pad_rt) != 0, r.bit) << r.value;
    }
}

TEST_F(PadsTest, HatAxesGiveTheDpadBits)
{
    plug("event0", sony_pad("Wireless Controller"));
    Pads pads;
    pads.update();
    const struct {
        int32_t x, y;
        uint32_t bits;
    } rows[] = {{0, 0, 0},
                {-1, 0, pad_dpad_left},
                {1, 0, pad_dpad_right},
                {0, -1, pad_dpad_up},
                {0, 1, pad_dpad_down},
                {1, 1, pad_dpad_right | pad_dpad_down}};
    // Both axes are sent for every row, so a row replaces the one before it. Negative is left or
    // up, and a diagonal such as 1,1 sets two bits.
    for (auto r : rows) {
        send("event0", EV_ABS, ABS_HAT0X, r.x);
        send("event0", EV_ABS, ABS_HAT0Y, r.y);
        pads.update();
        EXPECT_EQ(pads.buttons, r.bits) << r.x << "," << r.y;
    }
}

TEST_F(PadsTest, PadWithoutAxesHasDigitalTriggersThatReadFullyPressed)
{
    plug("event0", FakeDevice{"SNES-style pad", 0x0810, true, {}});
    Pads pads;
    pads.update();
    EXPECT_TRUE(logged("Pad: SNES-style pad has no stick axes; only its buttons are read"));
    // With no trigger axis, the key alone has to give both the button bit and a full analogue
    // value.
    send("event0", EV_KEY, BTN_TL2, 1);
    send("event0", EV_ABS, ABS_X, 100000); // no range: reads 0
    pads.update();
    EXPECT_EQ(pads.buttons, pad_lt);
    EXPECT_EQ(pads.left_trigger, 1.0f);
    EXPECT_EQ(pads.right_trigger, 0.0f);
    EXPECT_EQ(pads.left_x, 0.0f);
}

TEST_F(PadsTest, GarbageRecordsAndShortReadsAreSkippedAndReportedOnce)
{
    plug("event0", xbox_pad());
    Pads pads;
    pads.update();
    for (int i = 0; i < 3; ++i) {
        // The code is a real button on purpose: a reader that ignored the type would set pad_a and
        // fail the check below.
        send("event0", 0x99, BTN_SOUTH, 1);  // no such type
        send("event0", EV_ABS, 200, 5);      // no such axis
        send("event0", EV_KEY, 0x7fff, 1);   // no such key
        send("event0", EV_KEY, BTN_EAST, 1); // a good record among them
        pads.update();
        EXPECT_EQ(pads.buttons, pad_b);
    }
    // Nine bad records in three updates give one line, so a faulty device cannot fill the log.
    EXPECT_EQ(count_logged("Pad: Xbox Wireless Controller sent records"), 1);

    // One whole record and a torn piece of the next.
    input_event ev[2]{};
    ev[0].type = EV_KEY;
    ev[0].code = BTN_SOUTH;
    ev[0].value = 1;
    ev[1].type = EV_KEY;
    ev[1].code = BTN_NORTH;
    ev[1].value = 1;
    // With 24-byte records this is 34 bytes: the first record counts and the 10 bytes left over
    // are dropped, so BTN_NORTH never shows.
    send_bytes("event0", ev, sizeof ev[0] + 10);
    pads.update();
    // pad_b is still down from the loop above, which never released it.
    EXPECT_EQ(pads.buttons, pad_a | pad_b);
    send_bytes("event0", &ev[1], 7); // shorter than one record
    pads.update();
    EXPECT_EQ(pads.buttons, pad_a | pad_b);
    // Both short reads together give a single line.
    EXPECT_EQ(count_logged("Pad: Xbox Wireless Controller gave a read of"), 1);
    EXPECT_TRUE(pads.connected);
}

TEST_F(PadsTest, AFloodingDeviceIsReadInBoundedSteps)
{
    plug("event0", xbox_pad());
    Pads pads;
    pads.update();
    // More records than one update reads: the rest waits for the next one.
    int flags = fcntl(writers["event0"], F_GETFL);
    // Without O_NONBLOCK a full pipe would hang the test in write; with it the write fails and the
    // loop ends.
    fcntl(writers["event0"], F_SETFL, flags | O_NONBLOCK);
    int sent = 0;
    input_event ev{};
    ev.type = EV_KEY;
    ev.code = BTN_SOUTH;
    // At 24 bytes a record, 2000 take 48000 bytes, which fit the usual 64 KiB pipe; a smaller pipe
    // ends the loop early.
    for (; sent < 2000; ++sent) {
        ev.value = sent % 2;
        if (write(writers["event0"], &ev, sizeof ev) != ssize_t(sizeof ev)) break;
    }
    // The check at the end means something only if more records are queued than one update takes,
    // here 16 * 64 = 1024.
    ASSERT_GT(sent, 16 * 64);
    pads.update();
    EXPECT_TRUE(pads.connected);
    char rest[64];
    // The test's descriptor is open for reading too, so it draws from the same pipe as the reader.
    // A result above 0 means the update stopped before the pipe was empty.
    EXPECT_GT(read(writers["event0"], rest, sizeof rest), 0); // records still queued
}

// [SECTION] Pads

TEST_F(PadsTest, FirstPressedIsTheLowestNewBit)
{
    plug("event0", xbox_pad());
    Pads pads;
    pads.update();
    send("event0", EV_KEY, BTN_SOUTH, 1);
    send("event0", EV_KEY, BTN_DPAD_UP, 1);
    pads.update();
    // BTN_SOUTH was sent first, yet pad_dpad_up is the lower bit and wins: order of arrival does
    // not matter.
    EXPECT_EQ(pads.first_pressed(), pad_dpad_up);
    pads.update();
    EXPECT_EQ(pads.first_pressed(), 0u);
    // Both buttons are still down, but holding a button is not activity; only a new press is.
    EXPECT_FALSE(pads.active);
    EXPECT_EQ(pads.previous_buttons, pad_a | pad_dpad_up);
}

TEST(Pads, InjectedStateOverridesTheDeviceUntilCleared)
{
    // This test has no fixture, so a folder that does not exist keeps a controller plugged into
    // the machine out of it.
    set_pad_device_folder("/nonexistent-pad-folder");
    Pads pads;
    EXPECT_FALSE(pads.connected);
    EXPECT_EQ(pads.layout, pad_layout_none);
    PadState s;
    s.buttons = pad_x;
    s.left_trigger = 0.7f;
    s.right_trigger = 0.2f;
    s.left_y = 0.5f;
    s.layout = pad_layout_ds4;
    pads.set_test_state(&s);
    s.buttons = 0; // copied whole: later changes do not reach it
    pads.update();
    EXPECT_TRUE(pads.connected);
    EXPECT_EQ(pads.name, "Test controller");
    EXPECT_EQ(pads.layout, pad_layout_ds4);
    // The 0.7 trigger is past half and adds pad_lt, although the injected buttons held only pad_x;
    // the 0.2 one adds nothing.
    EXPECT_EQ(pads.buttons, pad_x | pad_lt);
    EXPECT_EQ(pads.left_y, 0.5f);
    EXPECT_EQ(pads.right_trigger, 0.2f);
    EXPECT_TRUE(pads.active);
    EXPECT_EQ(pads.first_pressed(), pad_x);
    pads.update();
    EXPECT_TRUE(pads.active); // the stick is still held

    pads.set_test_state(nullptr);
    // With the injected state gone, update() turns to the device again and finds none, so the
    // state empties but the name stays.
    pads.update();
    EXPECT_FALSE(pads.connected);
    EXPECT_EQ(pads.buttons, 0u);
    EXPECT_EQ(pads.name, "Test controller");

    // The rumble strengths are kept even with no pad connected.
    pads.set_rumble(0.6f, 1.0f);
    EXPECT_EQ(pads.rumble_low, 0.6f);
    EXPECT_EQ(pads.rumble_high, 1.0f);
    set_pad_device_folder("/dev/input");
}

// [SECTION] Input reports

TEST(PadReports, SelfCheckPassesAndSaysSo)
{
    std::vector<std::string> lines;
    eng::set_log_sink([&](int, const std::string& text) { lines.push_back(text); });
    // A failed EXPECT goes on, so the sink, which refers to the local `lines`, is always removed
    // below.
    EXPECT_TRUE(check_pad_reports());
    eng::set_log_sink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Pad self-test: all report layouts read right");
}

TEST(PadReports, ShortReportsAreRefusedAndLeaveTheStateAlone)
{
    uint8_t bytes[80] = {};
    PadState s;
    s.buttons = 0xabc;
    // The second argument is where the pad's data starts. A DS4 report needs 9 bytes from there
    // and a DualSense one 10, so 9 bytes from offset 1 are one short.
    EXPECT_FALSE(read_ds4_report({bytes, 9}, 1, s));
    // The offset lies past the end: 3 - 5 in unsigned arithmetic would wrap to a huge length and
    // pass a careless check.
    EXPECT_FALSE(read_ds4_report({bytes, 3}, 5, s));
    EXPECT_FALSE(read_dualsense_report({bytes, 10}, 1, s));
    EXPECT_FALSE(read_dualsense_report({bytes, 0}, 0, s));
    EXPECT_EQ(s.buttons, 0xabcu);
    // Exactly enough bytes is accepted.
    EXPECT_TRUE(read_ds4_report({bytes, 9}, 0, s));
    EXPECT_TRUE(read_dualsense_report({bytes, 10}, 0, s));
}

TEST(PadReports, HatAndFaceButtonsOfBothLayouts)
{
    // The hat runs clockwise from 0 for up: 1 is up and right, 0x1 | 0x8 = 0x9. From 8 on, no
    // direction is pressed.
    const std::pair<uint8_t, uint32_t> hats[] = {{0, 0x1}, {1, 0x9}, {2, 0x8}, {3, 0xA}, {4, 0x2},
                                                 {5, 0x6}, {6, 0x4}, {7, 0x5}, {8, 0},   {15, 0}};
    for (auto [hat, bits] : hats) {
        // The low half of byte 4 is the hat and its 0x10 bit pad_x; 0x80 in byte 5 is pad_rs and
        // the last byte the right trigger.
        uint8_t ds4[9] = {128, 128, 128, 128, uint8_t(hat | 0x10), 0x80, 0, 0, 255};
        // Here the right trigger is byte 5 and the hat shares byte 7 with pad_y. 0x41 gives pad_lb
        // and pad_ls, and 0x02 in the last byte gives pad_back.
        uint8_t dualsense[10] = {128, 128, 128, 128, 0, 255, 0, uint8_t(hat | 0x80), 0x41, 0x02};
        PadState a, b;
        ASSERT_TRUE(read_ds4_report(ds4, 0, a));
        ASSERT_TRUE(read_dualsense_report(dualsense, 0, b));
        // The right trigger is full, yet pad_rt is not expected: the report readers leave it to
        // others to turn a trigger into a button.
        EXPECT_EQ(a.buttons, bits | pad_x | pad_rs) << int(hat);
        EXPECT_EQ(b.buttons, bits | pad_y | pad_lb | pad_ls | pad_back) << int(hat);
        EXPECT_EQ(a.right_trigger, 1.0f);
        EXPECT_EQ(b.right_trigger, 1.0f);
        EXPECT_EQ(a.left_x, 0.0f);
    }
}

} // namespace
