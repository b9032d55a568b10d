// Badges, avatars, cards, rolling numbers and the password, tag and range
// inputs through the real GUI host on the device (a private Xvfb, GLES on
// Mesa), rendered and read back. The frame is saved as
// "gui_badges_frame.png" in the build folder. Motion is off and the frame
// time fixed, so everything stands at its final place.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "gui/badges.h"
#include "gui/inputs.h"
#include "gui/motion.h"

namespace {

struct Rgb {
    int r, g, b;
};

// The window must be up before the GUI is opened in it. The motion settings and the frame-time
// override are library state, not members of the fixture, so TearDown puts them back for whatever
// test runs next.
class BadgesOnDisplay : public engtest::GuiOnDisplay {
protected:
    BadgesOnDisplay() : GuiOnDisplay(800, 600) {}

    void SetUp() override
    {
        open_window(U"Badges", 640, 480);
        // A fatal assertion inside open_window only returns from that function, so SetUp has to
        // look for the failure itself before going on.
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
        TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    }
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        GuiOnDisplay::TearDown();
    }

    // Draws `body` in one undecorated window that covers 640 x 480 from (0, 0), so the positions
    // ImGui reports inside `body` serve directly as pixel positions in `picture`.
    void frame(const std::function<void()>& body, eng::Image* picture = nullptr)
    {
        const float clear[4] = {0.1f, 0.1f, 0.12f, 1.0f};
        frame_over(
            clear,
            [&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(640, 480));
                ImGui::Begin("badges", nullptr, ImGuiWindowFlags_NoDecoration);
                body();
                ImGui::End();
            },
            picture);
    }

    // Cuts the position down to a whole pixel and reads four bytes per pixel, row by row: with a
    // width of 640, (6.5, 2.0) starts at byte (2 * 640 + 6) * 4 = 5144. The position must lie
    // inside the picture.
    static Rgb pixel(const eng::Image& img, float x, float y)
    {
        const uint8_t* p = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

// Compares channel by channel with red in the lowest byte of `c`, and leaves alpha out. A
// difference equal to the tolerance still passes.
bool near(Rgb a, ImU32 c, int tolerance = 8)
{
    return std::abs(a.r - int(c & 0xFF)) <= tolerance && std::abs(a.g - int((c >> 8) & 0xFF)) <= tolerance &&
           std::abs(a.b - int((c >> 16) & 0xFF)) <= tolerance;
}

TEST_F(BadgesOnDisplay, TheWidgetsOnTheHostLookRight)
{
    char password[32] = "hunter2";
    ImVector<char*> tags;
    for (const char* t : {"sniper", "medic", "night owl"}) TlnGui::AddTag(&tags, t);
    float low = 25.0f, high = 75.0f;
    int ilow = 2, ihigh = 7;
    ImVec2 avatar_min, badge_button_max, badge_button_min, range_min, range_max, card_min;
    auto body = [&] {
        TlnGui::CopyButton("copy", "XK-42-QZ");
        ImGui::SameLine();
        TlnGui::Avatar("red fox", ImTextureID(0), IM_COL32(80, 160, 255, 255), 40.0f);
        avatar_min = ImGui::GetItemRectMin();
        ImGui::SameLine();
        TlnGui::Avatar("Ada Lovelace", ImTextureID(0), 0, 40.0f);
        ImGui::SameLine(0, 24);
        ImGui::Button("Inbox", ImVec2(80, 30));
        // Taken before Badge is called, while the button is still the last item.
        badge_button_min = ImGui::GetItemRectMin();
        badge_button_max = ImGui::GetItemRectMax();
        TlnGui::Badge(7);
        ImGui::SameLine(0, 24);
        ImGui::Button("Alerts", ImVec2(80, 30));
        TlnGui::Badge(120);
        ImGui::SameLine(0, 24);
        ImGui::Button("News", ImVec2(80, 30));
        TlnGui::Badge(0);
        ImGui::Dummy(ImVec2(0, 6));
        TlnGui::StatCard("Kills", "1,284", "%", true, 2.5f, ImVec2(180, 0));
        card_min = ImGui::GetItemRectMin();
        ImGui::SameLine();
        TlnGui::StatCard("Deaths", "312", "%", false, 4.0f, ImVec2(180, 0));
        ImGui::SameLine();
        TlnGui::StatCard("Ping", "48 ms", nullptr, false, 0.0f, ImVec2(180, 0));
        TlnGui::RollingNumber("score", 0, "Score ", nullptr, 128450.0);
        ImGui::SameLine(0, 30);
        TlnGui::RollingNumber("cash", 2, "$", nullptr, 19.99);
        TlnGui::InputPassword("Password", password, sizeof password);
        TlnGui::InputTags("Tags", &tags, "add a tag");
        // The last item is the label: the frame is taken before.
        range_min = ImGui::GetCursorScreenPos();
        range_max = ImVec2(range_min.x + ImGui::CalcItemWidth(), range_min.y + ImGui::GetFrameHeight());
        TlnGui::RangeSlider("Range", &low, &high, 0.0f, 100.0f, "%.0f");
        TlnGui::RangeSliderInt("Levels", &ilow, &ihigh, 0, 10);
        ImGui::BeginChild("empty", ImVec2(400, 150));
        TlnGui::EmptyState(128, "No friends yet", "Add someone you play with", "Find people");
        ImGui::EndChild();
    };
    for (int i = 0; i < 20; ++i) frame(body); // fonts up, nothing moving
    ASSERT_FALSE(HasFatalFailure());
    eng::Image picture;
    // The same body once more, so the rectangles kept from this frame belong to the picture.
    frame(body, &picture);
    // The tag texts are ImGui allocations the test owns, no longer needed once the last frame is
    // drawn.
    for (char* t : tags) ImGui::MemFree(t);
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_badges_frame.png";
    const std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));

    // The avatar's disc left of its centre, off the initials.
    ImVec4 fill(0, 0, 0, 1);
    // The fill is worked out again from the name: its FNV-1a hash modulo 360 is the hue in
    // degrees, at saturation 0.45 and value 0.62.
    uint32_t h = 2166136261u;
    for (const char* s = "red fox"; *s; ++s) h = (h ^ uint8_t(*s)) * 16777619u;
    ImGui::ColorConvertHSVtoRGB(float(h % 360u) / 360.0f, 0.45f, 0.62f, fill.x, fill.y, fill.z);
    EXPECT_TRUE(near(pixel(picture, avatar_min.x + 6.0f, avatar_min.y + 20.0f), ImGui::ColorConvertFloat4ToU32(fill)));
    // The badge's red pill over the button's top-right corner.
    const float pill_h = std::floor(0.72f * ImGui::GetFontSize()) + 4.0f;
    EXPECT_TRUE(near(pixel(picture, badge_button_max.x - 2.0f, std::floor(badge_button_min.y - 0.35f * pill_h) + 2.0f),
                     IM_COL32(228, 64, 64, 255)));
    // The selected range in the grab colour at its middle, the frame outside it.
    const float cy = std::floor((range_min.y + range_max.y) * 0.5f) + 0.5f;
    // A selection of 25 to 75 out of 0 to 100 holds the middle of the slider but not the point a
    // tenth of the way along. The wider tolerance makes the second check stricter: some channel
    // must differ by more than 30.
    const float mid = (range_min.x + range_max.x) * 0.5f;
    EXPECT_TRUE(near(pixel(picture, mid, cy), ImGui::GetColorU32(ImGuiCol_SliderGrab)));
    EXPECT_FALSE(near(pixel(picture, range_min.x + 0.1f * (range_max.x - range_min.x), cy),
                      ImGui::GetColorU32(ImGuiCol_SliderGrab), 30));
    // The good change's green triangle on the first card.
    const float pad = std::floor(0.8f * ImGui::GetFontSize()), lh = ImGui::GetTextLineHeight();
    const float m = 0.32f * ImGui::GetFontSize();
    // With a 16 px font, 12 of padding, 16 for the label, 32 for the value and 2 of spacing put
    // the change row 62 px below the card's top. The sample sits 0.4 * m under the row's middle,
    // towards the triangle's wide base.
    const float row = card_min.y + pad + lh + std::floor(2.0f * ImGui::GetFontSize()) + 2.0f;
    EXPECT_TRUE(near(pixel(picture, card_min.x + pad + m, row + lh * 0.5f + 0.4f * m), IM_COL32(70, 190, 110, 255), 12));
}

} // namespace
