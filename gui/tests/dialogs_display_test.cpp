// An interface description, a data grid, a message box and the open
// dialog through the real GUI host on the device (a private Xvfb, GLES on
// Mesa), rendered and read back. The frames are saved in the build folder
// as "gui_vui_grid_frame.png", "gui_message_box_frame.png" and
// "gui_file_dialog_frame.png". Motion is
// switched off, so every fade stands at its end.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "eng/tests/temp_folder.h"
#include "gui/data_grid.h"
#include "gui/dialogs.h"
#include "gui/motion.h"
#include "gui/vui.h"

namespace {

// Draws widgets in marker colours, reads the finished frame back and finds the widgets by their
// pixels. Each test hands frame() a body to run inside one window that fills the display window,
// so positions the library reports are also positions in the picture. Several frames are drawn
// before the one that is read, to let layout and popups settle. The fixture changes motion
// settings shared by the whole process, so its tear-down must put them back.
struct Rgb {
    int r, g, b;
};

// Compares each channel by itself, the tolerance included, and ignores alpha. Red is the lowest
// byte of the packed colour: with a tolerance of 10, a red of 210 accepts 200 to 220.
bool near(Rgb a, ImU32 c, int tolerance)
{
    return std::abs(a.r - int(c & 0xFF)) <= tolerance && std::abs(a.g - int((c >> 8) & 0xFF)) <= tolerance &&
           std::abs(a.b - int((c >> 16) & 0xFF)) <= tolerance;
}

// The four marker colours are opaque and far apart, so at the tolerances used below a pixel counts
// for one of them at most.
constexpr ImU32 selected_colour = IM_COL32(210, 50, 40, 255);
constexpr ImU32 grab_colour = IM_COL32(40, 220, 90, 255);
constexpr ImU32 button_colour = IM_COL32(60, 90, 200, 255);
constexpr ImU32 folder_colour = IM_COL32(250, 200, 30, 255);

int cells(void*) { return 40; }
void cell(void*, int row, int column, char* buffer, int size)
{
    // The row number is padded to two digits because these cells sort as text: "r02" comes before
    // "r10", while "r2" would come after it. Ascending order is thus row order.
    std::snprintf(buffer, size_t(size), "r%02d c%d", row, column);
}

class ToolsOnDisplay : public engtest::GuiOnDisplay {
protected:
    ToolsOnDisplay() : GuiOnDisplay(1024, 768) {}
    float width = 800, height = 600;

    void SetUp() override
    {
        open_window(U"Tools", int(width), int(height));
        // A fatal assertion in a helper leaves only that helper, so set-up has to ask for itself
        // whether to go on.
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
        // Scales every duration to nothing, so pictures do not depend on how many frames a fade
        // has had.
        TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    }
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        // Undone before the base class takes the GUI down, so that later tests in this process run
        // with ordinary motion.
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        GuiOnDisplay::TearDown();
    }
    // Runs one whole frame, with the body inside the "tools" window. A failed read-back is a fatal
    // failure that ends only this method, so callers test HasFatalFailure() before they use the
    // picture.
    void frame(const std::function<void()>& body, eng::Image* picture = nullptr)
    {
        window.pump_events();
        const float clear[4] = {0.1f, 0.1f, 0.12f, 1.0f};
        device->begin_frame(clear);
        host.new_frame(1.0f);
        // Window and picture share their top left corner, which lets pixel() take the library's
        // screen coordinates unchanged.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, height));
        ImGui::Begin("tools", nullptr, ImGuiWindowFlags_NoDecoration);
        body();
        ImGui::End();
        host.render();
        if (picture) {
            // Read before presenting, since the contents of the back buffer are no longer defined
            // after the swap.
            ASSERT_TRUE(device->read_back(*picture));
        }
        device->present();
    }
    static Rgb pixel(const eng::Image& img, float x, float y)
    {
        // Four bytes a pixel, row after row, with fractions cut off: at a width of 800, the point
        // (400.7, 10) starts at byte (10 * 800 + 400) * 4 = 33600. The point must lie inside the
        // picture.
        const uint8_t* p = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    static void save(const eng::Image& picture, const char* name)
    {
        const std::string path = std::string(TLN_TEST_HELPER_DIR) + "/" + name;
        const std::vector<uint8_t> png = eng::encode_png(picture);
        ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    }
};

TEST_F(ToolsOnDisplay, ADescriptionAndAGridDrawTheirBoundValuesAndSelection)
{
    const char* text = "Heading \"Panel\"\n"
                       "Text \"Bound to the caller's variables:\"\n"
                       "Checkbox \"Mute\" bind=mute\n"
                       "Row { Button#apply \"Apply\" Button \"Plain\" }\n"
                       "Slider \"Level\" bind=level min=0 max=1\n";
    TlnGui::VuiDocumentHandle doc;
    ASSERT_TRUE(TlnGui::ParseVui(text, std::strlen(text), &doc, nullptr));
    bool mute = true;
    float level = 0.75f;
    TlnGui::VuiContext context;
    // The names match the bind= words of the description. The bindings hold pointers to the local
    // variables, which must live as long as frames are drawn.
    context.bindings = {{"mute", TlnGui::VuiBindBool, &mute}, {"level", TlnGui::VuiBindFloat, &level}};
    const TlnGui::DataGridColumn columns[3] = {{"Name", 0, true}, {"Kind", 120, true}, {"Note", 0, false}};
    const TlnGui::DataGridSource source{cells, cell, nullptr};
    int selected = 0; // the first row shown: the first column sorts ascending
    ImVec2 slider_min, slider_max, grid_min;
    float frame_width = 0, row = 0, filter_box = 0;
    auto body = [&] {
        // Measured inside the window, where the style and item width that the widgets use are in
        // force. The test reads these values after the last frame.
        frame_width = ImGui::CalcItemWidth();
        row = ImGui::GetTextLineHeight() + 2 * ImGui::GetStyle().CellPadding.y;
        filter_box = ImGui::GetFrameHeightWithSpacing();
        ImGui::PushStyleColor(ImGuiCol_SliderGrab, grab_colour);
        TlnGui::RenderVui(&doc, &context);
        ImGui::PopStyleColor();
        // The slider is the last line of the description, so it is the library's last item here;
        // any widget drawn before these two calls would take its place.
        slider_min = ImGui::GetItemRectMin();
        slider_max = ImGui::GetItemRectMax();
        ImGui::Spacing();
        grid_min = ImGui::GetCursorScreenPos();
        // Selected rows are filled with the header colour, so this marker shows the selection.
        ImGui::PushStyleColor(ImGuiCol_Header, selected_colour);
        TlnGui::DataGrid("grid", columns, 3, &source, &selected, ImVec2(0, 260));
        ImGui::PopStyleColor();
    };
    for (int i = 0; i < 10; ++i) frame(body);
    ASSERT_FALSE(HasFatalFailure());
    eng::Image picture;
    frame(body, &picture);
    ASSERT_FALSE(HasFatalFailure());
    save(picture, "gui_vui_grid_frame.png");

    // The grab stands three quarters along the slider's frame.
    const float y = 0.5f * (slider_min.y + slider_max.y);
    // The ends start the wrong way round, so if no pixel matches, lo stays above hi and the
    // assertion below fails.
    float lo = 1e9f, hi = -1e9f;
    // Stops at the frame's width instead of slider_max, because the item's rectangle also takes in
    // the label to its right.
    for (float x = slider_min.x; x < slider_min.x + frame_width; x += 1.0f)
        if (near(pixel(picture, x, y), grab_colour, 8)) {
            lo = std::fmin(lo, x);
            hi = std::fmax(hi, x);
        }
    ASSERT_LT(lo, hi);
    // The middle of the grab as a share of the frame. The grab stays whole inside the frame, so
    // its middle falls slightly short of the exact value, which the tolerance allows for.
    const float at = (0.5f * (lo + hi) - slider_min.x) / frame_width;
    EXPECT_NEAR(at, 0.75f, 0.04f);

    // The selected row spans all columns; the next row does not carry it.
    const float first_row_y = grid_min.y + filter_box + row + 0.5f * row;
    // The sampled height skips the filter box and the header row and then goes half a row down, to
    // the middle of the first data row.
    for (float x : {grid_min.x + 100, grid_min.x + 400, grid_min.x + 700})
        EXPECT_TRUE(near(pixel(picture, x, first_row_y), selected_colour, 10)) << x;
    // The wide tolerance makes this check stricter: even a colour only roughly like the marker
    // counts as a failure.
    EXPECT_FALSE(near(pixel(picture, grid_min.x + 400, first_row_y + row), selected_colour, 60));
}

TEST_F(ToolsOnDisplay, AMessageBoxDimsTheFrameBehindIt)
{
    bool ask = false;
    auto body = [&] {
        ImGui::TextUnformatted("Behind the box");
        // The request comes before the box is drawn and is cleared at once, so the box is opened a
        // single time and not again on each frame.
        if (ask) TlnGui::OpenMessageBox("Confirm");
        ask = false;
        ImGui::PushStyleColor(ImGuiCol_Button, button_colour);
        TlnGui::MessageBox("Confirm", "Overwrite the file?", TlnGui::MessageBoxButtonsYesNo);
        ImGui::PopStyleColor();
    };
    eng::Image before, after;
    for (int i = 0; i < 3; ++i) frame(body);
    // Taken while the box is still closed, as the measure for the background.
    frame(body, &before);
    ask = true;
    for (int i = 0; i < 10; ++i) frame(body);
    frame(body, &after);
    ASSERT_FALSE(HasFatalFailure());
    save(after, "gui_message_box_frame.png");

    ImGuiWindow* box = ImGui::FindWindowByName("Confirm");
    ASSERT_NE(box, nullptr);
    // The library keeps a window's record after it closes, so finding it does not prove that it is
    // shown.
    ASSERT_TRUE(box->Active);
    // Two buttons of 110 px in the button colour inside the box.
    int button_pixels = 0;
    for (float y = box->Pos.y; y < box->Pos.y + box->Size.y; y += 1.0f)
        for (float x = box->Pos.x; x < box->Pos.x + box->Size.x; x += 1.0f)
            if (near(pixel(after, x, y), button_colour, 12)) ++button_pixels;
    // The bounds are 1800 and 6600 pixels. Labels and rounded corners take some of the button
    // colour away, so no exact area is asked for.
    EXPECT_GT(button_pixels, 2 * 90 * 10);
    EXPECT_LT(button_pixels, 2 * 110 * 30);
    EXPECT_GE(box->Size.x, 2 * 110.0f);
    // Everything behind the box is dimmed.
    const Rgb corner_before = pixel(before, 4, height - 4), corner_after = pixel(after, 4, height - 4);
    // The veil over this dark background makes it lighter, not darker, so the sum of the channels
    // has to rise by more than 30.
    EXPECT_GT(corner_after.r + corner_after.g + corner_after.b, corner_before.r + corner_before.g + corner_before.b + 30);
}

TEST_F(ToolsOnDisplay, TheOpenDialogListsFoldersInTheNavigationColour)
{
    engtest::TempFolder scratch{"dialogs_display"};
    ASSERT_FALSE(scratch.path.empty());
    // A name full of format marks shows that names are handled as plain text.
    for (const char* d : {"maps", "%s%n"}) ASSERT_EQ(::mkdir((scratch.path + "/" + d).c_str(), 0700), 0);
    for (const char* f : {"menu.vui", "notes.txt"}) ASSERT_TRUE(eng::fs::write_text_atomic(scratch.path + "/" + f, "x"));
    TlnGui::FileDialogState files;
    auto body = [&] {
        ImGui::TextUnformatted("Behind the dialog");
        ImGui::PushStyleColor(ImGuiCol_NavCursor, folder_colour);
        TlnGui::FileDialog(&files, "Open File##shown", nullptr);
        ImGui::PopStyleColor();
    };
    // The dialog sets its folder to the working folder when it opens, so the test's own folder can
    // only be put in after this first frame.
    frame(body);
    files.folder = scratch.path;
    files.filter = ".vui";
    // Asks for a new listing, needed because folder and filter were changed from outside.
    files.refresh = true;
    for (int i = 0; i < 10; ++i) frame(body);
    ASSERT_FALSE(HasFatalFailure());
    eng::Image picture;
    frame(body, &picture);
    ASSERT_FALSE(HasFatalFailure());
    save(picture, "gui_file_dialog_frame.png");
    // Byte order puts "%" before "m", whatever order the folders were made in.
    EXPECT_EQ(files.folders, (std::vector<std::string>{"%s%n", "maps"}));
    EXPECT_EQ(files.files, std::vector<std::string>{"menu.vui"});

    ImGuiWindow* dialog = ImGui::FindWindowByName("Open File##shown");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Size.x, 560.0f);
    EXPECT_EQ(dialog->Size.y, 420.0f);
    // Two folder lines in the navigation colour; the file line is not.
    int folder_pixels = 0;
    // The thin strokes of text blend with the background at their edges, so the tolerance is wide
    // and only a lower bound is set.
    for (float y = dialog->Pos.y; y < dialog->Pos.y + dialog->Size.y; y += 1.0f)
        for (float x = dialog->Pos.x; x < dialog->Pos.x + dialog->Size.x; x += 1.0f)
            if (near(pixel(picture, x, y), folder_colour, 40)) ++folder_pixels;
    EXPECT_GT(folder_pixels, 40);
}

} // namespace
