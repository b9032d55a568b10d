// CPU time of a menu-like GUI frame (50 buttons, 20 check boxes, a 30-node
// tree, a 200-line list, tabs), NewFrame to Render. Built twice: on the
// patched library with the motion hooks (motion on and off), and on the
// unchanged library (bench_gui_hooks_pristine) for the overhead.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>

#ifndef TLN_BENCH_PRISTINE
#include "gui/hooks/library.h"
#include "gui/motion.h"
#endif

namespace {

// Check box states, file-wide because menu_frame hands ImGui their addresses, run flips them
// between frames and each new Context puts them back.
bool checks[20];
// Counts frames across all Contexts and is not reset, so a later benchmark starts at another point
// of the pointer sweep and toggle cycle.
int frame_no = 0;

// Goes depth first, and the node budget is shared by reference through the whole recursion. With
// 30 and every node open, a full subtree below the root takes 13 nodes, so the first root uses 1 +
// 13 + 13 + 3 and no second root is made.
void tree(int depth, int& left)
{
    for (int i = 0; i < 3 && left > 0; ++i) {
        --left;
        ImGui::SetNextItemOpen(true, ImGuiCond_Once);
        char label[32];
        // The same text recurs under different parents; an open TreeNode pushes its own ID, which
        // keeps these nodes apart.
        std::snprintf(label, sizeof label, "Node %d.%d", depth, i);
        if (ImGui::TreeNode(label)) {
            if (depth < 3) tree(depth + 1, left);
            ImGui::TreePop();
        }
    }
}

void menu_frame()
{
    ImGuiIO& io = ImGui::GetIO();
    // The pointer sweeps over the buttons, so hover fades keep starting.
    ++frame_no;
    // Queued before NewFrame, which takes in the events. Frame 52 gives x = 60 + 3 * 30 = 150 and
    // y = 40 + 2 * 8 = 56.
    io.AddMousePosEvent(60.0f + (float)(frame_no % 7) * 30.0f, 40.0f + (float)(frame_no % 50) * 8.0f);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 720));
    ImGui::Begin("Menu");
    ImGui::BeginChild("Buttons", ImVec2(300, 0));
    for (int i = 0; i < 50; ++i) {
        ImGui::PushID(i);
        ImGui::Button("Button", ImVec2(120, 0));
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("Checks", ImVec2(300, 0));
    for (int i = 0; i < 20; ++i) {
        ImGui::PushID(i);
        ImGui::Checkbox("Option", &checks[i]);
        ImGui::PopID();
    }
    int left = 30;
    tree(0, left);
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("Side", ImVec2(0, 0));
    // Unlike EndChild, which is always due, EndTabBar may be called only if this returned true.
    if (ImGui::BeginTabBar("Tabs")) {
        for (const char* name : {"Play", "Shop", "Friends", "Options"})
            if (ImGui::BeginTabItem(name)) ImGui::EndTabItem();
        ImGui::EndTabBar();
    }
    ImGui::BeginChild("List", ImVec2(0, 0), ImGuiChildFlags_Borders);
    for (int i = 0; i < 200; ++i) ImGui::Selectable("A line of the list", i == 3);
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::End();
    ImGui::Render();
}

struct Context {
    Context()
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60.0f;
        // No settings file is read or written, so runs don't affect each other through saved
        // window state.
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.Fonts->AddFontDefault();
        for (int i = 0; i < 20; ++i) checks[i] = (i % 3) == 0;
#ifndef TLN_BENCH_PRISTINE
        TlnGui::InstallLibraryHooks();
#endif
        // Warm-up frames keep first-use work, such as creating the windows, out of the timing.
        for (int i = 0; i < 10; ++i) menu_frame();
    }
    ~Context()
    {
#ifndef TLN_BENCH_PRISTINE
        TlnGui::RemoveLibraryHooks();
        TlnGui::ShutdownMotion();
#endif
        ImGui::DestroyContext();
    }
};

// Needs a live Context. Frame 60, for example, flips check box 2 before the next frame is built.
void run(benchmark::State& state)
{
    for (auto _ : state) {
        // Check boxes toggle now and then, so their marks animate too.
        if (frame_no % 30 == 0) checks[frame_no / 30 % 20] ^= true;
        menu_frame();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    state.counters["vertices"] = (double)ImGui::GetDrawData()->TotalVtxCount;
}

#ifdef TLN_BENCH_PRISTINE
void BM_MenuFrame_Pristine(benchmark::State& state)
{
    Context c;
    run(state);
}
BENCHMARK(BM_MenuFrame_Pristine)->Unit(benchmark::kMicrosecond);
#else
void BM_MenuFrame_MotionOn(benchmark::State& state)
{
    Context c;
    *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
    run(state);
    // Read before c is destroyed, since its destructor shuts the motion engine down.
    state.counters["tweens"] = (double)TlnGui::CountActiveTweens();
}
BENCHMARK(BM_MenuFrame_MotionOn)->Unit(benchmark::kMicrosecond);

void BM_MenuFrame_MotionOff(benchmark::State& state)
{
    Context c;
    *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
    // The hooks stay installed, so their cost is still measured.
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    run(state);
    *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
}
BENCHMARK(BM_MenuFrame_MotionOff)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
