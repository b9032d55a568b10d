// The graphics device and the GUI host as the application drives them, and
// the screenshot. Neither the device nor the host exists yet: until they do,
// starting the device fails (the program then ends with the graphics box)
// and every per-frame call does nothing.
#include <filesystem>
#include <system_error>

#include "client/app.h"
#include "eng/files.h"
#include "eng/log.h"

namespace tln {

bool App::start_device(const DeviceStart&)
{
    return device != nullptr;
}

std::string App::renderer_kind() const
{
    return "none";
}

std::string App::device_description() const
{
    return "no graphics device";
}

void App::resize_device(int32_t, int32_t) {}
void App::begin_device_frame() {}
void App::present_device() {}

bool App::device_lost() const
{
    return false;
}

bool App::read_back(eng::Image&)
{
    return false;
}

bool App::create_gui_host()
{
    return gui != nullptr;
}

void App::gui_new_frame(float) {}
void App::gui_set_top_inset(float) {}
void App::gui_render() {}

bool App::gui_wants_text_input() const
{
    return false;
}

void App::shutdown_gui_and_device() {}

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
