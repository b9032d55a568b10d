// The graphics device and the GUI host as the application drives them, and
// the screenshot.
#include <filesystem>
#include <system_error>

#include "client/app.h"
#include "eng/files.h"
#include "eng/gfx/device.h"
#include "eng/log.h"
#include "gui/hooks/host.h"
#include "ui/kit/widgets.h"

namespace tln {

// [SECTION] Graphics device

bool App::start_device(const DeviceStart& start)
{
    eng::DeviceDesc desc;
    desc.vsync = start.vsync;
    desc.debug = start.flags[0] != 0;
    desc.low_power = start.flags[1] != 0;
    desc.renderer = start.renderer;
    desc.native_display = window.display;
    return device->init(reinterpret_cast<void*>(window.native_window), window.width, window.height,
                        desc);
}

std::string App::renderer_kind() const
{
    return std::string(eng::renderer_name(device->kind()));
}

std::string App::device_description() const
{
    return device->name;
}

void App::resize_device(int32_t width, int32_t height)
{
    device->resize(width, height);
}

void App::begin_device_frame()
{
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device->begin_frame(clear);
}

void App::present_device()
{
    device->present();
}

bool App::device_lost() const
{
    return device->lost;
}

bool App::read_back(eng::Image& image)
{
    return device->read_back(image);
}

// [SECTION] GUI host

// The GUI layer's share of every frame (its notifications, palette, theme
// change, background jobs and widget motion) rides on the engine's host.
bool App::create_gui_host()
{
    TlnGui::InstallHostHooks();
    return gui_host.create(&window, device, ui::apply_style);
}

// Before create has succeeded there is no GUI context to frame.
void App::gui_new_frame(float scale)
{
    if (gui_host.installed) gui_host.new_frame(scale);
}

void App::gui_set_top_inset(float inset)
{
    gui_host.top_inset = inset;
}

void App::gui_render()
{
    if (gui_host.installed) gui_host.render();
}

bool App::gui_wants_text_input() const
{
    return gui_host.wants_text_input();
}

void App::shutdown_gui_and_device()
{
    gui_host.shutdown();
    device->shutdown();
}

// [SECTION] Screenshot

bool App::save_screenshot(const std::string& path)
{
    eng::Image image;
    if (!read_back(image)) {
        eng::log_message(2, "Screenshot failed");
        return false;
    }
    std::vector<uint8_t> png = eng::encode_png(image);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::error_code ignored;
        std::filesystem::create_directories(path.substr(0, slash), ignored);
    }
    if (png.empty() || !eng::fs::write_file_atomic(path, png.data(), png.size())) {
        eng::log_message(2, "Screenshot failed");
        return false;
    }
    eng::log_message(1, "Screenshot: %s", path.c_str());
    return true;
}

} // namespace tln
