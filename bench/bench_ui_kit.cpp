// The game UI kit on the CPU (goal: a menu frame within 1 ms):
//   BM_KitFrame      one GUI frame, new frame to render without a renderer,
//                    with 40 sprite buttons (half of them without their
//                    sprite), 20 text buttons, two panels, six notifications
//                    and a modal, in the kit's style with the library's motion
//                    hooks; argument 0 is the empty frame.
//   BM_ImageCacheHit one lookup of a picture already in the UI image cache.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <memory>

#include "bench/headless_gui.h"
#include "eng/gfx/device.h"
#include "gui/library_hooks.h"
#include "gui/motion.h"
#include "gui/notifications.h"
#include "ui/kit/images.h"
#include "ui/kit/modals.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace {

struct StandInTexture : eng::Texture {
    uint64_t native_handle() const override { return 42; }
};

void BM_KitFrame(benchmark::State& state)
{
    HeadlessGui gui(1600, 900);
    tln::ui::apply_style(ImGui::GetStyle());
    tln::ui::set_fonts(gui.host);
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    TlnGui::InstallLibraryHooks();
    tln::ui::SheetSet set;
    set.sheets.push_back({"main", "sheet.png"});
    set.sprite_index["btn"].push_back(0);
    set.sprites.push_back({"btn", 0, 0, 0, 64, 128});
    auto texture = std::make_shared<StandInTexture>();
    texture->desc.width = 256;
    texture->desc.height = 256;
    set.textures.push_back(texture);
    tln::ui::set_sheets(&set);
    const bool full = state.range(0) != 0;
    if (full)
        for (int i = 0; i < 6; ++i) TlnGui::NotifyInfoFor(1e9f, "Notification %d of the bench", i);
    char names[40][16];
    for (int i = 0; i < 40; ++i) std::snprintf(names[i], sizeof names[i], "##sb%d", i);
    char labels[20][16];
    for (int i = 0; i < 20; ++i) std::snprintf(labels[i], sizeof labels[i], "Button##%d", i);
    double clock = 0;
    bool open = true;
    auto frame = [&] {
        clock += 1.0 / 60.0;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        if (full) {
            ImDrawList* back = ImGui::GetBackgroundDrawList();
            tln::ui::draw_panel(back, "Channels", false, 40, 40, 700, 500);
            tln::ui::draw_panel(back, "Players", true, 760, 40, 500, 500);
            for (int i = 0; i < 40; ++i)
                tln::ui::sprite_button(names[i], i % 2 ? "btn" : "missing", i % 7 != 0, 4, "",
                                       60.0f + 80.0f * (i % 10), 600.0f + 60.0f * (i / 10), 70, 50);
            if (tln::ui::begin_overlay("##buttons", 0, 780, 80, 460, 440)) {
                for (int i = 0; i < 20; ++i) {
                    ImGui::SetCursorScreenPos(tln::ui::to_screen(790.0f + 230.0f * (i % 2),
                                                                 90.0f + 42.0f * (i / 2)));
                    tln::ui::text_button(labels[i], i % 6, true, 200, 36);
                }
            }
            tln::ui::end_overlay();
            if (open) tln::ui::open_modal("##bench");
            open = false;
            if (tln::ui::message_box("##bench", "A question", nullptr, 400, 200)) {
                ImGui::TextUnformatted("Leave the room?");
                tln::ui::end_popup();
            }
            TlnGui::RenderNotifications();
        }
        ImGui::Render();
    };
    for (int i = 0; i < 30; ++i) frame(); // glyphs baked, fades settled
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
    TlnGui::ClearNotifications();
    tln::ui::set_sheets(nullptr);
    eng::GuiHost none;
    tln::ui::set_fonts(none);
    TlnGui::RemoveLibraryHooks();
    TlnGui::ShutdownMotion();
}
BENCHMARK(BM_KitFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ImageCacheHit(benchmark::State& state)
{
    tln::ui::SheetSet set;
    for (int i = 0; i < 200; ++i) {
        char key[48];
        std::snprintf(key, sizeof key, "menu|inf/weapon/w_%03d.bmp", i);
        set.images[key] = tln::ui::Picture{};
    }
    set.images["menu|inf/class/12.bmp"].width = 32;
    for (auto _ : state) benchmark::DoNotOptimize(tln::ui::class_icon(set, 12));
}
BENCHMARK(BM_ImageCacheHit)->Unit(benchmark::kNanosecond);

} // namespace
