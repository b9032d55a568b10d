// A recording's bytes handed to the application to watch, as a file from a
// server or the replays folder would be: whatever it holds, the replay is
// there exactly when it was accepted, its times never go back, and a refusal
// leaves the screen and the world as they were. Its packs are looked for in
// an empty cache, so nothing is ever mounted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "gui/notifications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tln::App* app = [] {
        eng::set_log_sink([](int, const std::string&) {});
        auto* made = new tln::App;
        made->session.cache_folder =
            (std::filesystem::temp_directory_path() / "tessaline-fuzz-empty-cache").string();
        return made;
    }();
    app->screen = tln::Screen::lobby;
    const bool played = app->play_recording(std::span<const uint8_t>(data, size));
    TlnGui::ClearNotifications();
    if (played != app->replay.has_value() || played != app->watching_recording) std::abort();
    if (!played) {
        if (app->screen != tln::Screen::lobby || app->world) std::abort();
        return 0;
    }
    const tln::Replay& r = *app->replay;
    if (app->screen != tln::Screen::replay || !app->world || r.own_packs) std::abort();
    if (r.times.size() != r.messages.size() || r.next != 0 || r.time != 0.0) std::abort();
    for (size_t i = 1; i < r.times.size(); ++i)
        if (r.times[i] < r.times[i - 1] || r.times[i] < 0) std::abort();
    app->leave_replay();
    if (app->replay || app->world || app->screen != tln::Screen::servers) std::abort();
    return 0;
}
