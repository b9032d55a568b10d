// The kit's progress bars, ticker, text fields and spinner window with the
// GUI layer's ten spinners on a real display (Xvfb, OpenGL ES on Mesa, the
// GUI host), saved as "ui_status_screen.png" in the build folder and checked
// by pixel.
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>

#include "eng/files.h"
#include "eng/image.h"
#include "eng/log.h"
#include "eng/window/window.h"
#include "gui/spinners.h"
#include "ui/kit/status.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/kit/text_field.h"
#include "ui/kit/timers.h"

namespace {

class StatusScreen : public uitest::KitOnDisplay {};

int brightness(const eng::Image& img, int x, int y)
{
    const uint8_t* p = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
    return p[0] + p[1] + p[2];
}

TEST_F(StatusScreen, BarsTickerFieldsAndTheTenSpinners)
{
    // Small bars of 100 x 16 units at x = 100, one a row: the shine's band
    // ends half way along the fill at this clock (0.8 x 0.625 = 0.5).
    const float fractions[] = {1.7f, 1.0f, -0.3f, 0.5f, 0.1f};
    std::string name = "Ranger";
    const char* styles[10] = {"Chase", "Arc",   "Comet", "Dots",      "Bars",
                              "Pulse", "Bounce", "Orbit", "DoubleArc", "Track"};
    ImVec2 spinner_centres[10];
    eng::Image picture;
    // Past the spinners' fade-in, the bars' clock held still.
    const double start = eng::now();
    for (int frame = 0; frame < 400; ++frame) {
        const bool last = eng::now() - start > 0.5;
        tln::ui::set_time(0.625);
        begin(0.2f);
        ImDrawList* back = ImGui::GetBackgroundDrawList();
        for (int i = 0; i < 5; ++i)
            tln::ui::draw_progress_bar(back, "", fractions[i], 100, 100 + 40.0f * i, 100, 16);
        tln::ui::draw_progress_bar(back, "Opening the map archives", 0.62f, 300, 100, 600, 18);
        tln::ui::draw_ticker(back, "Server restarts in five minutes - finish your round", 300,
                             180, 600, 18);
        ImGui::SetNextWindowPos(ImVec2(300, 240));
        ImGui::SetNextWindowSize(ImVec2(640, 140));
        ImGui::Begin("Sign in", nullptr, ImGuiWindowFlags_NoSavedSettings);
        tln::ui::input_text("##name", "Code name", name, false, 0, 400);
        std::string pass = "secret";
        tln::ui::input_text("##pass", "Password", pass, true, 0, 400);
        tln::ui::progress_strip({0.35f, 0.75f, 0.35f, 1.0f}, "Downloading packs 40 %", 0.4f, 400,
                                22);
        ImGui::End();

        ImGui::SetNextWindowPos(ImVec2(100, 420));
        ImGui::SetNextWindowSize(ImVec2(1100, 150));
        ImGui::Begin("Spinners", nullptr, ImGuiWindowFlags_NoSavedSettings);
        for (int i = 0; i < 10; ++i) {
            ImGui::BeginGroup();
            TlnGui::SpinnerSpec spec;
            spec.style = i;
            spec.radius = 24;
            spec.second_colour = IM_COL32(90, 200, 255, 255);
            ImGui::PushID(i);
            TlnGui::SpinnerEx("##spinner", spec);
            ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            spinner_centres[i] = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
            ImGui::PopID();
            ImGui::TextUnformatted(styles[i]);
            ImGui::EndGroup();
            if (i < 9) ImGui::SameLine(0, 28);
        }
        ImGui::End();
        tln::ui::spinner_window("##joining", {0.95f, 0.78f, 0.35f, 1.0f}, 1350, 120, 30);
        tln::ui::end_text_input();
        end(last ? &picture : nullptr);
        if (last) break;
    }
    ASSERT_EQ(picture.width, 1600u);
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/ui_status_screen.png";
    std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));

    auto mid = [](int row) { return 100 + 40 * row + 8; };
    // 1.7 fills like 1.0, to the bar's end.
    EXPECT_NEAR(brightness(picture, 197, mid(0)), brightness(picture, 197, mid(1)), 6);
    EXPECT_GT(brightness(picture, 197, mid(0)), 300);
    // -0.3 fills nothing: the trough over the grey clear, about 10 a channel.
    EXPECT_LT(brightness(picture, 150, mid(2)), 45);
    // The fill darkens to the right; only the shine's band makes a pixel
    // just before its end brighter than one at the fill's start.
    EXPECT_GT(brightness(picture, 124, mid(3)), brightness(picture, 102, mid(3)) + 30);
    EXPECT_LE(brightness(picture, 104, mid(4)), brightness(picture, 102, mid(4)) + 3);

    // Every spinner shows: light pixels in its 48 x 48 box over the dark
    // window (the figures are drawn in the light Text colour or the accent).
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(styles[i]);
        int lit = 0;
        int cx = int(spinner_centres[i].x), cy = int(spinner_centres[i].y);
        for (int y = cy - 24; y < cy + 24; ++y)
            for (int x = cx - 36; x < cx + 36; ++x)
                if (brightness(picture, x, y) > 300) ++lit;
        EXPECT_GT(lit, 40);
    }
    int lit = 0;
    for (int y = 90; y < 150; ++y)
        for (int x = 1320; x < 1380; ++x)
            if (brightness(picture, x, y) > 300) ++lit;
    EXPECT_GT(lit, 40) << "spinner window";
}

// An on-screen keyboard standing in for the one X11 lacks, behind the
// platform's hooks, on the real host: what it edits reaches the field
// through the GUI's own key and character handling.
struct StandIn {
    int begins = 0, ends = 0;
    std::optional<std::string> edit;
};
StandIn* stand_in = nullptr;

TEST_F(StatusScreen, TheKeyboardsEditsReachTheFieldOnTheRealHost)
{
    static const eng::TextInputHooks hooks = {
        [] { return true; },
        [] { ++stand_in->begins; },
        [] { ++stand_in->ends; },
        [](std::string& out) {
            if (!stand_in->edit) return false;
            out = *stand_in->edit;
            stand_in->edit.reset();
            return true;
        },
        [](std::string&, bool&) { return false; },
    };
    StandIn keyboard;
    stand_in = &keyboard;
    eng::set_text_input_hooks(&hooks);
    struct Restore {
        ~Restore()
        {
            eng::set_text_input_hooks(nullptr);
            stand_in = nullptr;
        }
    } restore;
    std::string name = "Ranger";
    bool shown = true;
    bool active = false;
    auto draw = [&](bool focus) {
        begin(0.2f);
        ImGui::SetNextWindowPos(ImVec2(300, 240));
        ImGui::SetNextWindowSize(ImVec2(640, 100));
        ImGui::Begin("Sign in", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (shown) {
            if (focus) ImGui::SetKeyboardFocusHere();
            tln::ui::input_text("##name", "Code name", name, false, 0, 400);
            active = ImGui::IsItemActive();
        }
        ImGui::End();
        tln::ui::end_text_input();
        end();
    };
    draw(true);
    for (int i = 0; i < 10 && !active; ++i)
        draw(false);
    ASSERT_TRUE(active);
    EXPECT_EQ(keyboard.begins, 1);
    keyboard.edit = "Ranger Six\xC3\xA9";
    for (int i = 0; i < 200 && name != "Ranger Six\xC3\xA9"; ++i)
        draw(false);
    EXPECT_EQ(name, "Ranger Six\xC3\xA9");
    keyboard.edit = "Rang";
    for (int i = 0; i < 200 && name != "Rang"; ++i)
        draw(false);
    EXPECT_EQ(name, "Rang");
    // The screen changes: two frames later the keyboard is put away.
    shown = false;
    draw(false);
    EXPECT_EQ(keyboard.ends, 0);
    draw(false);
    EXPECT_EQ(keyboard.ends, 1);
}

} // namespace
