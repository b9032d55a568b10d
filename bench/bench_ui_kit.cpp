// The game UI kit on the CPU (goal: a menu frame within 1 ms):
//   BM_KitFrame      one GUI frame, new frame to render without a renderer,
//                    with 40 sprite buttons (half of them without their
//                    sprite), 20 text buttons, two panels, six notifications
//                    and a modal, in the kit's style with the library's motion
//                    hooks; argument 0 is the empty frame.
//   BM_ImageCacheHit one lookup of a picture already in the UI image cache.
//   BM_Emblem        one clan emblem of 24 layers into a draw list, 128
//                    pixels square: argument 0 mixes procedural symbols (with
//                    holes and outlines, the Snowflake) and icon symbols, 1
//                    takes procedural symbols only, 2 icon symbols only.
//   BM_SharpPage     a page of 60 sharp sprites (buttons with labels and
//                    icons, tabs, arrows, controls, headers) into a draw list
//                    at scale 1.5.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <memory>

#include "bench/headless_gui.h"
#include "eng/gfx/device.h"
#include "gui/hooks/library.h"
#include "gui/motion.h"
#include "gui/notifications.h"
#include "ui/kit/emblems.h"
#include "ui/kit/images.h"
#include "ui/kit/modals.h"
#include "ui/kit/sharp.h"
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

// A draw list of the bench's own inside an open frame, emptied each round.
struct BenchList {
    HeadlessGui gui{1600, 900};
    ImDrawList* list = nullptr;
    BenchList()
    {
        tln::ui::set_fonts(gui.host);
        ImGui::NewFrame();
        list = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
    }
    ~BenchList()
    {
        IM_DELETE(list);
        ImGui::EndFrame();
        eng::GuiHost none;
        tln::ui::set_fonts(none);
    }
    void reset()
    {
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        list->PushTexture(ImGui::GetIO().Fonts->TexRef);
        list->Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill |
                      ImDrawListFlags_AllowVtxOffset;
    }
};

void BM_Emblem(benchmark::State& state)
{
    BenchList bench;
    tln::ClanMark mark;
    const uint8_t symbols[24] = {0, 1, 6, 28, 15, 24, 22, 26, 17, 23, 5, 29,
                                 30, 34, 41, 43, 46, 47, 50, 51, 55, 57, 58, 59};
    for (int i = 0; i < 24; ++i) {
        tln::EmblemLayer l;
        l.shape = symbols[i];
        if (state.range(0) == 1) l.shape = uint8_t((i * 7) % 30);
        if (state.range(0) == 2) l.shape = uint8_t(30 + (i * 7) % 30);
        l.across = uint8_t(40 + (i * 37) % 120);
        l.down = uint8_t(40 + (i * 53) % 120);
        l.width = uint8_t(60 + (i * 29) % 140);
        l.height = uint8_t(60 + (i * 41) % 140);
        l.turn = uint16_t(i * 15);
        l.red = uint8_t(i * 10);
        l.green = uint8_t(255 - i * 10);
        l.blue = uint8_t(100 + i * 6);
        l.opacity = 200;
        l.flags = uint8_t((i % 3 == 0 ? tln::emblem_flag_outline : 0) | ((i % 8) << 1) |
                          (i % 5 == 0 ? tln::emblem_flag_mirrored : 0));
        mark.layers.push_back(l);
    }
    for (int i = 0; i < 3; ++i) { // shapes built, scratch lists grown
        bench.reset();
        tln::ui::draw_emblem(bench.list, mark, ImVec2(100, 100), ImVec2(228, 228), 1);
    }
    for (auto _ : state) {
        bench.reset();
        tln::ui::draw_emblem(bench.list, mark, ImVec2(100, 100), ImVec2(228, 228), 1);
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.counters["vertices"] = double(bench.list->VtxBuffer.Size);
}
BENCHMARK(BM_Emblem)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SharpPage(benchmark::State& state)
{
    BenchList bench;
    tln::ui::set_sharp_interface(true);
    // Every 148 / 60th row of the table, so each style comes up.
    auto rows = tln::ui::sharp_rows();
    const char* names[60];
    for (size_t i = 0; i < 60; ++i) names[i] = rows[i * rows.size() / 60].name;
    const float s = 1.5f;
    auto page = [&] {
        bench.reset();
        for (int i = 0; i < 60; ++i) {
            const ImVec2 p0(20.0f + 150.0f * float(i % 10), 20.0f + 60.0f * float(i / 10));
            tln::ui::draw_sharp_sprite(bench.list, names[i], i % 4, 4, p0,
                                       ImVec2(p0.x + 96 * s, p0.y + 32 * s), 0xFFFFFFFF, s);
        }
    };
    for (int i = 0; i < 3; ++i) page(); // glyphs baked, the index built
    for (auto _ : state) {
        page();
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.counters["vertices"] = double(bench.list->VtxBuffer.Size);
    tln::ui::set_sharp_interface(false);
}
BENCHMARK(BM_SharpPage)->Unit(benchmark::kMicrosecond);

} // namespace
