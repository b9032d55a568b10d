// The platform layer's per-frame input cost: one event pump draining 1,000
// queued X events (keys, buttons, motion, into the input state and the GUI's
// queue) on a private Xvfb, and the gamepad poll over a folder of four pads.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "eng/input/pads.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "eng/window/window.h"
#include "imgui.h"
#include "imgui_internal.h"

// After the benchmark library: Xlib's macros would break it.
#include "eng/window/x11_library.h"

namespace {

// Events come from a second connection, as from the server's other
// clients; XSync there returns once the server has handled every request,
// so all the events are on their way to the window before the pump starts.
struct Sender {
    Display* d = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    Sender()
    {
        const eng::x11::Library* X = eng::x11::library();
        if (!X) return;
        d = X->OpenDisplay(nullptr);
        void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (lib) sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(lib, "XSync"));
    }
    ~Sender()
    {
        if (d) eng::x11::library()->CloseDisplay(d);
    }
};

void queue_events(Sender& s, eng::Window& w, int count)
{
    const eng::x11::Library* X = eng::x11::library();
    Display* d = s.d;
    XEvent ev{};
    for (int i = 0; i < count; ++i) {
        std::memset(&ev, 0, sizeof ev);
        int kind = i % 4;
        if (kind < 2) {
            ev.xkey.type = kind == 0 ? KeyPress : KeyRelease;
            ev.xkey.window = w.native_window;
            ev.xkey.keycode = 38 + (i / 4) % 20; // letters on the default map
            ev.xkey.same_screen = True;
            X->SendEvent(d, w.native_window, True, kind == 0 ? KeyPressMask : KeyReleaseMask, &ev);
        } else if (kind == 2) {
            ev.xbutton.type = (i / 4) % 2 ? ButtonRelease : ButtonPress;
            ev.xbutton.window = w.native_window;
            ev.xbutton.button = 1;
            X->SendEvent(d, w.native_window, True, ButtonPressMask | ButtonReleaseMask, &ev);
        } else {
            ev.xmotion.type = MotionNotify;
            ev.xmotion.window = w.native_window;
            ev.xmotion.x = i % 600;
            ev.xmotion.y = i % 400;
            X->SendEvent(d, w.native_window, True, PointerMotionMask, &ev);
        }
    }
    s.sync(d, False);
    usleep(2000);
}

void BM_EventPump1000(benchmark::State& state)
{
    engtest::XvfbDisplay xvfb;
    if (!xvfb.ok()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    ImGui::CreateContext();
    eng::Window w;
    eng::WindowDesc desc{U"bench", 640, 480, 0, false};
    if (!w.create(desc)) {
        state.SkipWithError("no window");
        return;
    }
    bool gui = state.range(0) != 0;
    if (gui) w.gui_init();
    while (w.pump_events() && !w.focused)
        usleep(1000);
    Sender sender;
    if (!sender.d || !sender.sync) {
        state.SkipWithError("no second connection");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.input.end_frame();
        // The GUI's new frame would have taken the last frame's events.
        GImGui->InputEventsQueue.clear();
        queue_events(sender, w, 1000);
        state.ResumeTiming();
        w.pump_events();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    w.gui_shutdown();
    w.close();
    ImGui::DestroyContext();
}
// Argument 1: the GUI is installed and gets its share of every event.
BENCHMARK(BM_EventPump1000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Stand-in event devices, as the pad tests make them.
struct PadFolder {
    engtest::TempFolder dir{"bench-pads"};
    int writers[4] = {-1, -1, -1, -1};

    static bool key_bits(int, const std::string&, uint8_t* bits, size_t size)
    {
        std::memset(bits, 0, size);
        bits[BTN_SOUTH / 8] |= 1 << (BTN_SOUTH % 8);
        return true;
    }
    static bool name(int, const std::string&, char* out, size_t capacity)
    {
        std::snprintf(out, capacity, "Bench pad");
        return true;
    }
    static bool vendor(int, const std::string&, uint16_t& v)
    {
        v = 0x054c;
        return true;
    }
    static bool axis(int, const std::string&, int code, eng::input::PadAxis& a)
    {
        if (code > 5 && code != 16 && code != 17) return false;
        a.minimum = code >= 16 ? -1 : 0;
        a.maximum = code >= 16 ? 1 : 255;
        a.value = 128;
        return true;
    }
    static constexpr eng::input::PadDeviceQueries queries = {key_bits, name, vendor, axis};

    PadFolder()
    {
        for (int i = 0; i < 4; ++i) {
            std::string path = dir.path + "/event" + std::to_string(i);
            mkfifo(path.c_str(), 0600);
            writers[i] = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        }
        eng::input::set_pad_device_queries(&queries);
        eng::input::set_pad_device_folder(dir.path);
    }
    ~PadFolder()
    {
        eng::input::set_pad_device_folder("/dev/input");
        eng::input::set_pad_device_queries(nullptr);
        for (int fd : writers)
            close(fd);
    }
    // One frame of a pad in use: both sticks move and a button changes.
    void feed(int frame)
    {
        input_event ev[6]{};
        ev[0] = {{}, EV_ABS, ABS_X, frame % 256};
        ev[1] = {{}, EV_ABS, ABS_Y, 255 - frame % 256};
        ev[2] = {{}, EV_ABS, ABS_RX, (frame * 7) % 256};
        ev[3] = {{}, EV_ABS, ABS_RY, (frame * 3) % 256};
        ev[4] = {{}, EV_KEY, BTN_SOUTH, frame % 2};
        ev[5] = {{}, EV_SYN, SYN_REPORT, 0};
        for (int fd : writers)
            if (write(fd, ev, sizeof ev) < 0) break;
    }
};

void BM_PadPollFourPads(benchmark::State& state)
{
    PadFolder folder;
    eng::input::Pads pads;
    pads.update();
    int frame = 0;
    for (auto _ : state) {
        folder.feed(frame++);
        pads.update();
        benchmark::DoNotOptimize(pads.buttons);
    }
    if (!pads.connected) state.SkipWithError("no pad");
}
BENCHMARK(BM_PadPollFourPads)->Unit(benchmark::kNanosecond);

// The look through the folder that runs at most every 2 s while none is open.
void BM_PadScanFourDevices(benchmark::State& state)
{
    PadFolder folder;
    for (auto _ : state) {
        eng::input::set_pad_device_folder(folder.dir.path);
        eng::input::PadReading r;
        eng::input::read_pad_device(r);
        benchmark::DoNotOptimize(r.connected);
    }
}
BENCHMARK(BM_PadScanFourDevices)->Unit(benchmark::kMicrosecond);

} // namespace
