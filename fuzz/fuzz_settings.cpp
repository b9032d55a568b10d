// The settings reader on arbitrary bytes. Beyond the configuration text it
// scans the crosshair's and the weapon framings' numbers, splits the touch
// layout, the servers and the id lists, and clamps every field: whatever the
// file holds, the record it gives must be in range, and what is written from
// it must read back to the same numbers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/settings/settings.h"
#include "eng/ini.h"

namespace {

void check(bool ok)
{
    if (!ok) abort();
}

// Float bounds are compared as the floats the reader clamps to.
bool in(double v, float lo, float hi)
{
    return v >= lo && v <= hi;
}

void check_ranges(const tln::Settings& s)
{
    check(in(s.width, 640, 7680) && in(s.height, 360, 4320));
    check((s.full_width == 0 && s.full_height == 0) ||
          (in(s.full_width, 640, 7680) && in(s.full_height, 360, 4320)));
    check(in(s.renderer, 0, 3) && in(s.aspect, 0, 5) && in(s.scaling, 0, 1));
    check(in(s.shadows, 0, 2) && in(s.radio_voice, 0, 3));
    check(in(s.max_fps, 30, 360));
    check(s.antialiasing == 1 || s.antialiasing == 2 || s.antialiasing == 4 || s.antialiasing == 8);
    check(s.texture_filter == 1 || s.texture_filter == 2 || s.texture_filter == 4 ||
          s.texture_filter == 8 || s.texture_filter == 16);
    check(in(s.brightness, 0.5f, 2) && in(s.fov, 60, 110) && in(s.scope_speed, 0.2f, 3));
    check(!s.fidelity || s.fidelity_found);
    const tln::FidelityStyle& f = s.fidelity_style;
    check(in(f.shade, 0, 3) && in(f.curve, 0, 2));
    check(in(f.shade_strength, 0, 1.5f) && in(f.shade_radius, 16, 160));
    check(in(f.glow_strength, 0, 1) && in(f.glow_threshold, 0.4f, 1.2f));
    check(in(f.shafts_strength, 0, 1.5f) && in(f.lights_strength, 0, 2) && in(f.shine, 0, 2));
    check(in(f.corona, 0, 1.5f) && in(f.exposure, 0.5f, 2) && in(f.saturation, 0, 2));
    check(in(f.contrast, 0.5f, 1.5f) && in(f.sharpen, 0, 1) && in(f.vignette, 0, 1));
    check(in(f.render_scale, 0.5f, 2));
    check(in(s.sensitivity, 0.05f, 10) && in(s.master_volume, 0, 1) && in(s.effects_volume, 0, 1) &&
          in(s.music_volume, 0, 1) && in(s.ui_volume, 0, 1));
    const tln::Crosshair& c = s.crosshair;
    check(c.lines || c.dot || c.ring);
    check(in(c.length, 1, 40) && in(c.thickness, 1, 8) && in(c.gap, 0, 30));
    check(in(c.dot_size, 0.5f, 8) && in(c.ring_radius, 1, 40));
    check(in(c.red, 0, 255) && in(c.green, 0, 255) && in(c.blue, 0, 255) && in(c.alpha, 0, 255));
    check(in(s.pad_look, 0.2f, 3) && in(s.pad_look_vertical, 0.3f, 1.5f));
    check(in(s.pad_dead_move, 0, 0.4f) && in(s.pad_dead_look, 0, 0.4f));
    check(in(s.touch_size, 0.7f, 1.4f) && in(s.touch_look, 0.3f, 3) &&
          in(s.touch_opacity, 0.2f, 1));
    for (const tln::TouchPlace& t : s.touch_layout) {
        check((t.x == -1 && t.y == -1) || (in(t.x, 0, 1) && in(t.y, 0, 1)));
        check(in(t.scale, 0.5f, 2));
    }
    for (const tln::ViewFraming& v : s.view_framings)
        check(std::isfinite(v.arm_length) && std::isfinite(v.gun_below_eye) &&
              std::isfinite(v.gun_right_of_eye) && std::isfinite(v.yaw) && std::isfinite(v.pitch));
    check(in(s.viewmodel_fov, 40, 80));
    check(in(s.download_ask_mb, 0, 50) && in(s.cache_mb, 50, 8192));
    for (const auto* list : {&s.favourites, &s.recent}) {
        check(list->size() <= tln::id_list_limit);
        for (uint64_t id : *list)
            check(id != 0);
    }
    for (const tln::SavedServer& server : s.servers)
        check(!server.address.empty());
}

// Texts lose one pair of outer quotes each time they pass through the
// configuration text, which has no escapes; the numbers must not move.
tln::Settings without_texts(tln::Settings s)
{
    s.account.clear();
    for (std::string& m : s.macros)
        m.clear();
    s.servers.clear();
    s.last_server.clear();
    s.quas.clear();
    s.data.clear();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tln::Settings first;
    tln::Settings::load_text(first, text);
    check_ranges(first);

    std::string written = tln::Settings::save_text(first);
    eng::ini::Document doc;
    check(eng::ini::parse(written, doc));
    tln::Settings second;
    tln::Settings::load_text(second, written);
    check_ranges(second);
    tln::Settings third;
    tln::Settings::load_text(third, tln::Settings::save_text(second));
    check(without_texts(second) == without_texts(third));
    return 0;
}
