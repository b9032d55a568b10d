// Progress, skeleton and status widgets within a menu GUI frame (budget
// 1 ms), a GUI frame from new frame to render without a renderer, in the
// host's fonts, with the library's hooks running the motion update:
//   BM_ExtrasFrame     20 progress widgets (bars, buffered, steps, sweeps,
//                      rings, countdowns), 10 skeletons and 10 status icons
//                      in one window; argument 0 is the empty frame.
//   BM_TextHelpers     the same window with 10 shortcuts, 10 cut lines and
//                      10 highlighted paragraphs.
//   BM_PaletteKeystroke  the command palette open over 512 commands, one
//                      keystroke a frame (a letter typed, then taken back),
//                      so every frame rescores and sorts all 512 and draws
//                      the rows; argument 0 is the same frame without keys.
//   BM_ScoreCommands   the scoring alone of 512 commands for one query.
//   BM_CachedRegion    a region of 2,000 numbered labels on a 1600 x 900
//                      display: argument 0 draws it every frame (forced
//                      recording), 1 replays the cache; the region alone is
//                      timed.
//   BM_SoftwareShot    a 1600 x 900 frame of windows and widgets rasterised
//                      in software (argument 0) and then also encoded as PNG
//                      (argument 1); per shot, the GUI frame itself untimed.
//   BM_StyleSave       the current style's file text made (and freed).
//   BM_StyleLoad       that text read back into the style.
//   BM_WidgetsFrame    8 copy buttons, 8 avatars, 8 badges on buttons,
//                      4 stat cards, 8 rolling numbers (one new value every
//                      10 frames, so some are always rolling), 2 password
//                      fields, a tag editor of 12 tags, 4 range sliders and
//                      an empty state in one window; argument 0 is the
//                      empty frame.
//   BM_StylesheetParse a 10 kB style sheet (variables, functions, every
//                      selector) parsed and applied at once.
//   BM_ThemeBlendFrame the frame with the theme update and the sheet poll
//                      where the GUI host runs them: argument 0 idle (no
//                      blend, no watched sheet), 1 with a blend running, all
//                      63 colours mixed in OKLab and the sizes every frame.
//   BM_GridFrame       a data grid of 100,000 rows x 5 columns with a filter
//                      typed into its box: argument 1 changes the row count
//                      every frame (100,000 and 99,999), so each frame
//                      filters all rows and sorts the kept ones by the
//                      first column (the table's first sort); argument 0
//                      keeps it, so the cached order is drawn through the
//                      clipper.
//   BM_VuiParse        an interface description of 1,000 nodes parsed.
// Times are per frame; the frame time is fixed, never slept. Values move
// every frame so the tweens keep running.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/headless_gui.h"
#include "gui/badges.h"
#include "gui/busy.h"
#include "gui/command_palette.h"
#include "gui/data_grid.h"
#include "gui/draw/image.h"
#include "gui/draw/png.h"
#include "gui/draw/raster.h"
#include "gui/draw_cache.h"
#include "gui/hooks/library.h"
#include "gui/inputs.h"
#include "gui/motion.h"
#include "gui/progress.h"
#include "gui/style/file.h"
#include "gui/style/stylesheet.h"
#include "gui/style/theme_switch.h"
#include "gui/text.h"
#include "gui/vui.h"

namespace {

struct ExtrasGui {
    HeadlessGui gui{1280, 720};
    ExtrasGui()
    {
        TlnGui::ShutdownMotion();
        TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
        TlnGui::InstallLibraryHooks();
    }
    ~ExtrasGui()
    {
        TlnGui::RemoveLibraryHooks();
        TlnGui::ShutdownMotion();
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
    }
    template <typename Body> void frame(Body&& body)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1280, 720));
        ImGui::Begin("extras", nullptr, ImGuiWindowFlags_NoDecoration);
        body();
        ImGui::End();
        ImGui::Render();
    }
};

void extras(int f)
{
    const float v = static_cast<float>(f % 120) / 120.0f;
    char label[16];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(label, sizeof label, "bar%d", i);
        TlnGui::ProgressBar(label, v, "Loading", 0, ImVec2(300, 0));
        std::snprintf(label, sizeof label, "buf%d", i);
        TlnGui::ProgressBarBuffered(label, 0, v, v + 0.2f, ImVec2(300, 0));
        std::snprintf(label, sizeof label, "steps%d", i);
        TlnGui::ProgressSteps(label, 5, 0, 5.0f * v, ImVec2(300, 0));
        std::snprintf(label, sizeof label, "sweep%d", i);
        TlnGui::ProgressIndeterminate(label, 0, ImVec2(300, 0));
    }
    for (int i = 0; i < 2; ++i) {
        std::snprintf(label, sizeof label, "ring%d", i);
        TlnGui::ProgressRing(label, 0, i ? -1.0f : v, 20.0f);
        ImGui::SameLine();
        std::snprintf(label, sizeof label, "count%d", i);
        TlnGui::Countdown(label, 0, 10.0f * (1.0f - v), 10.0f, 20.0f);
    }
    for (int i = 0; i < 10; ++i) TlnGui::Skeleton(ImVec2(400, 0), 4.0f);
    for (int i = 0; i < 10; ++i) {
        std::snprintf(label, sizeof label, "status%d", i);
        // Each icon changes state once a second, at its own moment.
        const int state = 1 + ((f + 6 * i) / 60) % 3;
        TlnGui::StatusIcon(label, state, 0, 12.0f);
        if (i % 5 != 4) ImGui::SameLine();
    }
}

void BM_ExtrasFrame(benchmark::State& state)
{
    ExtrasGui gui;
    int f = 0;
    for (auto _ : state) {
        gui.frame([&] {
            if (state.range(0)) extras(f);
        });
        ++f;
    }
}
BENCHMARK(BM_ExtrasFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TextHelpers(benchmark::State& state)
{
    ExtrasGui gui;
    const char* paragraph = "The quick brown fox jumps over the lazy dog.\nA second line with the fox again.";
    for (auto _ : state) {
        gui.frame([&] {
            for (int i = 0; i < 10; ++i) {
                TlnGui::KeyboardShortcut("Ctrl+Shift+P");
                TlnGui::TextEllipsis("A line that is a good deal wider than the room it is given here", 200.0f);
                TlnGui::TextHighlighted(paragraph, "FOX");
            }
        });
    }
}
BENCHMARK(BM_TextHelpers)->Unit(benchmark::kMicrosecond);

// [SECTION] Command palette
// Names and hints as a large screen's commands would have them.
struct PaletteCommands {
    char names[TlnGui::CommandPaletteCapacity][40];
    char hints[TlnGui::CommandPaletteCapacity][40];
    PaletteCommands()
    {
        static const char* verbs[] = {"Open", "Close", "Toggle", "Show", "Hide", "Reset", "Save", "Load"};
        static const char* things[] = {"file", "grid", "map list", "player card", "server log", "chat filter",
                                       "crosshair", "radar", "sound test", "key bindings", "replay", "shop"};
        TlnGui::ClearCommands();
        for (int i = 0; i < TlnGui::CommandPaletteCapacity; ++i) {
            std::snprintf(names[i], sizeof names[i], "%s %s %d", verbs[i % 8], things[(i / 8) % 12], i);
            std::snprintf(hints[i], sizeof hints[i], "%s:%s", things[(i / 3) % 12], verbs[(i / 5) % 8]);
            TlnGui::Command c;
            c.name = names[i];
            c.hint = hints[i];
            TlnGui::RegisterCommand(c);
        }
    }
    ~PaletteCommands()
    {
        TlnGui::CloseCommandPalette();
        TlnGui::ClearCommands();
    }
};

void BM_PaletteKeystroke(benchmark::State& state)
{
    ExtrasGui gui;
    ImGui::GetIO().ConfigInputTrickleEventQueue = false;
    PaletteCommands commands;
    auto palette_frame = [&] {
        ImGui::NewFrame();
        TlnGui::ShowCommandPalette();
        ImGui::Render();
    };
    TlnGui::OpenCommandPalette();
    for (int i = 0; i < 10; ++i) palette_frame(); // the field has the keyboard
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharacter('o');
    palette_frame();
    const bool keys = state.range(0) != 0;
    int n = 0;
    for (auto _ : state) {
        if (keys) {
            if (n % 2 == 0) {
                io.AddKeyEvent(ImGuiKey_Backspace, false);
                io.AddInputCharacter('p');
            } else {
                io.AddKeyEvent(ImGuiKey_Backspace, true);
            }
        }
        palette_frame();
        ++n;
    }
    state.counters["listed"] = TlnGui::GetCommandPaletteResultCount();
}
BENCHMARK(BM_PaletteKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ScoreCommands(benchmark::State& state)
{
    ExtrasGui gui;
    PaletteCommands commands;
    for (auto _ : state) {
        int listed = 0;
        for (int i = 0; i < TlnGui::CommandPaletteCapacity; ++i) {
            TlnGui::Command c;
            c.name = commands.names[i];
            c.hint = commands.hints[i];
            listed += TlnGui::ScoreCommand(c, "opr") > 0;
        }
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(BM_ScoreCommands)->Unit(benchmark::kMicrosecond);

// [SECTION] Draw cache and software screenshots

void labels()
{
    for (int i = 0; i < 2000; ++i) {
        ImGui::Text("%d", i);
        if (i % 40 != 39) ImGui::SameLine(float(i % 40 + 1) * 38.0f);
    }
}

void BM_CachedRegion(benchmark::State& state)
{
    HeadlessGui gui{1600, 900};
    const bool replay = state.range(0) != 0;
    int replays = 0;
    for (auto _ : state) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1600, 900));
        ImGui::Begin("labels", nullptr, ImGuiWindowFlags_NoDecoration);
        const auto start = std::chrono::steady_clock::now();
        if (TlnGui::BeginDrawCache("labels", !replay)) {
            labels();
            TlnGui::EndDrawCache();
        }
        const auto end = std::chrono::steady_clock::now();
        TlnGui::GetDrawCacheStats(nullptr, &replays);
        ImGui::End();
        ImGui::Render();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    TlnGui::ClearDrawCache();
    state.counters["replays"] = replays;
}
BENCHMARK(BM_CachedRegion)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void shot_frame()
{
    ImGui::NewFrame();
    for (int w = 0; w < 4; ++w) {
        char name[16];
        std::snprintf(name, sizeof name, "window %d", w);
        ImGui::SetNextWindowPos(ImVec2(40.0f + 390.0f * float(w), 60.0f));
        ImGui::SetNextWindowSize(ImVec2(370, 780));
        ImGui::Begin(name);
        for (int i = 0; i < 12; ++i) {
            ImGui::Text("Line %d of window %d", i, w);
            ImGui::Button("Button");
            ImGui::SameLine();
            bool on = i & 1;
            ImGui::Checkbox("Check", &on);
            float v = 0.1f * float(i % 10);
            ImGui::SliderFloat("Value", &v, 0.0f, 1.0f);
        }
        ImGui::End();
    }
    ImGui::Render();
}

void BM_SoftwareShot(benchmark::State& state)
{
    HeadlessGui gui{1600, 900};
    for (int i = 0; i < 3; ++i) shot_frame();
    TlnGui::TlnImage image;
    ImVector<unsigned char> png;
    TlnGui::RasterizeOptions options;
    options.ClearColor = IM_COL32(20, 20, 24, 255);
    options.Clear = true;
    for (auto _ : state) {
        TlnGui::RasterizeDrawData(image, options);
        if (state.range(0)) TlnGui::EncodePng(image, png);
        benchmark::DoNotOptimize(image.Pixels.Data);
    }
    state.counters["png_bytes"] = png.Size;
}
BENCHMARK(BM_SoftwareShot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// [SECTION] Style file and input widgets

void BM_StyleSave(benchmark::State& state)
{
    HeadlessGui gui{1280, 720};
    size_t n = 0;
    for (auto _ : state) {
        char* text = TlnGui::SaveStyleToMemory(&n);
        benchmark::DoNotOptimize(text);
        ImGui::MemFree(text);
    }
    state.counters["bytes"] = double(n);
}
BENCHMARK(BM_StyleSave)->Unit(benchmark::kMicrosecond);

void BM_StyleLoad(benchmark::State& state)
{
    HeadlessGui gui{1280, 720};
    size_t n = 0;
    char* text = TlnGui::SaveStyleToMemory(&n);
    for (auto _ : state) {
        TlnGui::LoadStyleFromMemory(text, n);
        benchmark::DoNotOptimize(ImGui::GetStyle().Alpha);
    }
    ImGui::MemFree(text);
    state.counters["bytes"] = double(n);
}
BENCHMARK(BM_StyleLoad)->Unit(benchmark::kMicrosecond);

struct WidgetState {
    char passwords[2][32] = {"hunter2", "correct horse"};
    ImVector<char*> tags;
    float low[4] = {10, 20, 30, 40}, high[4] = {60, 70, 80, 90};
    WidgetState()
    {
        const char* names[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot",
                               "golf", "hotel", "india", "juliett", "kilo", "lima"};
        for (const char* n : names) TlnGui::AddTag(&tags, n);
    }
    ~WidgetState()
    {
        for (char* t : tags) ImGui::MemFree(t);
    }
};

void widgets(int f, WidgetState& w)
{
    char label[24];
    const char* names[] = {"red fox", "Ada Lovelace", "grace", "Linus T", "ken", "Barbara Liskov", "dennis", "Alan"};
    for (int i = 0; i < 8; ++i) {
        std::snprintf(label, sizeof label, "copy%d", i);
        TlnGui::CopyButton(label, names[i]);
        ImGui::SameLine();
        TlnGui::Avatar(names[i], ImTextureID(0), i & 1 ? IM_COL32(80, 160, 255, 255) : 0, 32.0f);
        ImGui::SameLine();
        std::snprintf(label, sizeof label, "Inbox %d", i);
        ImGui::Button(label);
        TlnGui::Badge((f / 30 + i) % 120);
        if (i % 4 != 3) ImGui::SameLine();
    }
    for (int i = 0; i < 4; ++i) {
        TlnGui::StatCard("Kills", "1,284", "%", true, i == 3 ? 0.0f : 2.5f * float(i - 1), ImVec2(180, 0));
        if (i != 3) ImGui::SameLine();
    }
    for (int i = 0; i < 8; ++i) {
        std::snprintf(label, sizeof label, "roll%d", i);
        TlnGui::RollingNumber(label, i % 3, i & 1 ? "$" : nullptr, nullptr, double((f / 10) * 37 + i * 1000), 0.4f);
        if (i % 4 != 3) ImGui::SameLine();
    }
    TlnGui::InputPassword("Password", w.passwords[0], sizeof w.passwords[0]);
    TlnGui::InputPassword("Again", w.passwords[1], sizeof w.passwords[1]);
    TlnGui::InputTags("Tags", &w.tags, "add a tag");
    for (int i = 0; i < 4; ++i) {
        std::snprintf(label, sizeof label, "range%d", i);
        TlnGui::RangeSlider(label, &w.low[i], &w.high[i], 0.0f, 100.0f);
    }
    ImGui::BeginChild("empty", ImVec2(400, 200));
    TlnGui::EmptyState(128, "No friends yet", "Add someone you play with", "Find people");
    ImGui::EndChild();
}

void BM_WidgetsFrame(benchmark::State& state)
{
    ExtrasGui gui;
    WidgetState w;
    int f = 0;
    for (auto _ : state) {
        gui.frame([&] {
            if (state.range(0)) widgets(f, w);
        });
        ++f;
    }
}
BENCHMARK(BM_WidgetsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// [SECTION] Themes and style sheets

std::string ten_kilobyte_sheet()
{
    std::string sheet = ":root {\n  accent: #3a7bd5;\n  dim: 40%;\n  background: #202428;\n"
                        "  surface: #2c3036;\n  border: #44484e80;\n  primary: $accent;\n"
                        "  secondary: lighten($accent, 10%);\n  text: #eeeeee;\n"
                        "  text-dim: darken(#eeeeee, $dim);\n  radius: 4px;\n}\n";
    char block[512];
    for (int i = 0; sheet.size() < 10 * 1024; ++i) {
        std::snprintf(block, sizeof block,
                      "/* block %d */\n:root { v%d: lighten(#%02x%02x%02x, %d%%); }\n"
                      "Button { background: $v%d; rounding: %dpx }\n"
                      "Button:hover { background: darken($accent, 0.%d) }\n"
                      "Window { background: #%02x2428; border: $border; rounding: 6 }\n"
                      "Text { color: lighten($text, 1%%) }\n",
                      i, i % 60, i & 0xFF, (i * 7) & 0xFF, (i * 13) & 0xFF, i % 20, i % 60, i % 8, i % 9,
                      i & 0xFF);
        sheet += block;
    }
    return sheet;
}

void BM_StylesheetParse(benchmark::State& state)
{
    ExtrasGui gui;
    const std::string sheet = ten_kilobyte_sheet();
    for (auto _ : state) {
        TlnGui::StylesheetResult r = TlnGui::LoadStylesheet(sheet.data(), sheet.size(), 0.0f);
        if (!r.ok) {
            state.SkipWithError(r.error);
            break;
        }
        ImGui::StyleColorsDark();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sheet.size()));
}
BENCHMARK(BM_StylesheetParse)->Unit(benchmark::kMicrosecond);

void BM_ThemeBlendFrame(benchmark::State& state)
{
    ExtrasGui gui;
    // Long enough never to end while measured.
    if (state.range(0)) TlnGui::ApplyThemePreset(4, 1.0e9f);
    for (auto _ : state) {
        gui.frame([] {
            TlnGui::UpdateThemeTransition();
            TlnGui::PollStylesheet(150.0f);
            ImGui::Button("A button");
        });
    }
    if (state.range(0) && !TlnGui::IsThemeTransitionActive()) state.SkipWithError("the blend ended");
    TlnGui::TransitionToThemeSeed(TlnGui::GetThemePresetSeed(0), 0.0f);
}
BENCHMARK(BM_ThemeBlendFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// [SECTION] Data grid and interface descriptions

struct GridRows {
    int rows = 100000;
    long reads = 0;
    static int count(void* self) { return static_cast<GridRows*>(self)->rows; }
    static void text(void* self, int row, int column, char* buffer, int size)
    {
        ++static_cast<GridRows*>(self)->reads;
        std::snprintf(buffer, size_t(size), "item %d-%d", row * 31 + column * 7, column);
    }
};

void BM_GridFrame(benchmark::State& state)
{
    ExtrasGui gui;
    GridRows rows;
    const TlnGui::DataGridSource source{GridRows::count, GridRows::text, &rows};
    const TlnGui::DataGridColumn columns[5] = {{"a", 0, true}, {"b", 0, true}, {"c", 80, true}, {"d", 0, true}, {"e", 0, true}};
    int selected = -1;
    auto grid = [&] {
        TlnGui::DataGrid(state.range(0) ? "rebuilt" : "cached", columns, 5, &source, &selected, ImVec2(0, 600));
    };
    // The filter typed into the box: a click on it, then the text, one
    // event a frame as the library takes them.
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(100, 14);
    gui.frame(grid);
    io.AddMouseButtonEvent(0, true);
    gui.frame(grid);
    io.AddMouseButtonEvent(0, false);
    gui.frame(grid);
    // The grid keeps its filter from the last run: it is replaced whole.
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_A, true);
    gui.frame(grid);
    io.AddKeyEvent(ImGuiKey_A, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    gui.frame(grid);
    io.AddInputCharactersUTF8("77");
    gui.frame(grid);
    gui.frame(grid);
    int f = 0;
    rows.reads = 0;
    for (auto _ : state) {
        if (state.range(0)) rows.rows = 100000 - (f & 1);
        gui.frame(grid);
        ++f;
    }
    state.counters["cells_read"] = benchmark::Counter(double(rows.reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GridFrame)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridFrame)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_VuiParse(benchmark::State& state)
{
    // 100 windows of 10 nodes each, with attributes, texts and comments.
    std::string text;
    char line[256];
    for (int i = 0; i < 100; ++i) {
        std::snprintf(line, sizeof line,
                      "// panel %d\nWindow#w%d \"Panel %d\" {\n"
                      "  Heading \"Settings\"\n  Checkbox#c%d \"Enabled\" bind=on%d\n"
                      "  Slider \"Level\" bind=level%d min=0 max=%d.5\n  Separator\n  Spacing\n"
                      "  Row { Button#ok%d \"OK\" Button#no%d \"Cancel\" }\n  Text \"/* not a comment */\"\n}\n",
                      i, i, i, i, i, i, i, i, i);
        text += line;
    }
    TlnGui::VuiDocumentHandle doc;
    for (auto _ : state) {
        if (!TlnGui::ParseVui(text.data(), text.size(), &doc, nullptr)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc->nodes.data());
    }
    size_t nodes = 0;
    std::vector<const TlnGui::VuiNode*> stack;
    for (const TlnGui::VuiNode& n : doc->nodes) stack.push_back(&n);
    while (!stack.empty()) {
        const TlnGui::VuiNode* n = stack.back();
        stack.pop_back();
        ++nodes;
        for (const TlnGui::VuiNode& c : n->children) stack.push_back(&c);
    }
    state.counters["nodes"] = double(nodes);
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_VuiParse)->Unit(benchmark::kMicrosecond);

} // namespace
