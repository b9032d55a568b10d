// Text helpers, progress widgets, skeletons, status widgets, gesture widgets
// and blocks through the real GUI host on the device (a private Xvfb, GLES
// on Mesa), rendered and read back. The frame is saved as
// "gui_extras_frame.png" in the build folder, the command palette the host
// shows as "gui_palette_frame.png"; an interface description with a data
// grid, a message box and the open dialog as "gui_vui_grid_frame.png",
// "gui_message_box_frame.png" and "gui_file_dialog_frame.png". Motion is
// switched off and the frame time fixed, so every figure stands at its
// final place.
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
#include "gui/blocks.h"
#include "gui/busy.h"
#include "gui/command_palette.h"
#include "gui/data_grid.h"
#include "gui/dialogs.h"
#include "gui/gestures.h"
#include "gui/motion.h"
#include "gui/progress.h"
#include "gui/spinners.h"
#include "gui/text.h"
#include "gui/vui.h"

namespace {

// SetUp puts this into the busy style, and the pixel checks look for it in widgets that are not
// handed it directly.
constexpr ImU32 accent = IM_COL32(80, 160, 255, 255);

struct Rgb {
    int r, g, b;
};

// Opens a window and the GUI host in it, draws test bodies into one full-size GUI window and hands
// back the picture. Screen positions recorded by a body are used unchanged as pixel positions in
// that picture.
class ExtrasOnDisplay : public engtest::GuiOnDisplay {
protected:
    ExtrasOnDisplay() : GuiOnDisplay(1024, 768) {}
    // Size of the host window and of the GUI window in it. A derived fixture changes it in its
    // constructor, which runs before SetUp opens the window; later would be too late.
    float width = 640, height = 480;

    void SetUp() override
    {
        open_window(U"Extras", int(width), int(height));
        // A fatal assertion inside a helper returns from that helper alone, so SetUp has to ask
        // after each step before it builds on it.
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
        TlnGui::GetMotionSettings()->duration_scale = 0.0f;
        TlnGui::GetBusyStyle()->accent = accent;
    }
    // GoogleTest calls this even when SetUp stopped early. The motion and busy settings are
    // reached through global accessors, so they go back to their defaults here, before the base
    // class takes the GUI down.
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        *TlnGui::GetBusyStyle() = TlnGui::BusyStyle{};
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        GuiOnDisplay::TearDown();
    }

    // Runs one whole frame. The body must submit its widgets anew on each call, and whatever it
    // records by reference then describes the latest frame. With a picture given, those positions
    // and the pixels belong to the same frame.
    void frame(const std::function<void()>& body, eng::Image* picture = nullptr)
    {
        const float clear[4] = {0.1f, 0.1f, 0.12f, 1.0f};
        frame_over(
            clear,
            [&] {
                // Position and size apply to the next Begin, so they have to come before it.
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(width, height));
                ImGui::Begin("extras", nullptr, ImGuiWindowFlags_NoDecoration);
                body();
                ImGui::End();
            },
            picture);
    }

    static Rgb pixel(const eng::Image& img, float x, float y)
    {
        // Four bytes per pixel, rows from the top, fractions cut off: in a picture 640 wide,
        // (10.7, 2.2) reads byte (2 * 640 + 10) * 4 = 5160. The point must lie inside the picture.
        const uint8_t* p = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

// Compares channel by channel and ignores alpha. With the default tolerance, (86, 154, 250) still
// counts as the accent (80, 160, 255), while a red of 87 does not. In an EXPECT_FALSE a larger
// tolerance is the stricter test, as the pixel must then lie further away.
bool near(Rgb a, ImU32 c, int tolerance = 6)
{
    return std::abs(a.r - int(c & 0xFF)) <= tolerance && std::abs(a.g - int((c >> 8) & 0xFF)) <= tolerance &&
           std::abs(a.b - int((c >> 16) & 0xFF)) <= tolerance;
}

TEST_F(ExtrasOnDisplay, EveryWidgetOnTheHostLooksRight)
{
    ImVec2 bar_min, bar_max, steps_min, icon_centre, countdown_min, canvas_min;
    TlnGui::CanvasState canvas;
    canvas.zoom = 2.0f;
    const ImU32 dot = IM_COL32(240, 90, 40, 255);
    float icon_r = 14.0f;
    auto body = [&] {
        TlnGui::KeyboardShortcut("Ctrl+Shift+P");
        ImGui::SameLine(0, 20);
        TlnGui::KeyboardShortcut("Ctrl++");
        TlnGui::TextEllipsis("A line far too long to fit into the room it has been given here", 260.0f);
        TlnGui::LabelValue("Server", "Tessaline test host", 120.0f);
        TlnGui::LabelValueF("Players", "%d of %d", 12, 16);
        TlnGui::LabeledSeparator("Progress##section");
        TlnGui::TextHighlighted("Find the fox: the quick brown fox\njumps over the lazy Fox.", "FOX");
        TlnGui::ProgressBar("bar", 0.5f, "50%", 0, ImVec2(300, 0));
        // The item rectangle is that of the last widget submitted, so it must be read before the
        // next one.
        bar_min = ImGui::GetItemRectMin();
        bar_max = ImGui::GetItemRectMax();
        TlnGui::ProgressBarBuffered("buffered", 0, 0.3f, 0.7f, ImVec2(300, 0));
        TlnGui::ProgressSteps("steps", 4, 0, 2.5f, ImVec2(300, 0));
        steps_min = ImGui::GetItemRectMin();
        TlnGui::ProgressIndeterminate("sweep", 0, ImVec2(300, 0));
        TlnGui::ProgressRingSpec ring;
        ring.radius = 22.0f;
        ring.format = "%.0f%%";
        ring.end_colour = IM_COL32(255, 120, 200, 255);
        TlnGui::ProgressRingEx("ring", ring, 0.7f);
        ImGui::SameLine();
        TlnGui::ProgressRing("chase", 0, -1.0f, 22.0f);
        ImGui::SameLine();
        TlnGui::Countdown("count", 0, 65.0f, 120.0f, 22.0f);
        countdown_min = ImGui::GetItemRectMin();
        ImGui::SameLine();
        TlnGui::Countdown("late", 0, 2.5f, 60.0f, 22.0f);
        TlnGui::SkeletonCircle(16.0f);
        ImGui::SameLine();
        // The group keeps all three text lines to the right of the circle; without it the second
        // would start at the window's left edge.
        ImGui::BeginGroup();
        TlnGui::SkeletonText(3, 0.0f);
        ImGui::EndGroup();
        TlnGui::StatusIcon("busy", TlnGui::StatusBusy, 0, icon_r);
        ImGui::SameLine();
        TlnGui::StatusIcon("done", TlnGui::StatusSuccess, 0, icon_r);
        icon_centre = ImVec2(ImGui::GetItemRectMin().x + icon_r, ImGui::GetItemRectMin().y + icon_r);
        ImGui::SameLine();
        TlnGui::StatusIcon("failed", TlnGui::StatusError, 0, icon_r);
        ImGui::SameLine();
        TlnGui::BusyButton("Save", TlnGui::StatusNone, ImVec2(90, 0));
        ImGui::SameLine();
        TlnGui::BusyButton("Saving", TlnGui::StatusBusy, ImVec2(90, 0));
        TlnGui::BeginBusy("region", true);
        ImGui::Button("Covered content", ImVec2(300, 50));
        TlnGui::EndBusy("Working");

        // The right-hand column: gestures and blocks.
        ImGui::SetCursorScreenPos(ImVec2(330, 310));
        // Inside the group each new line starts at x = 330 again, which keeps the column in place.
        ImGui::BeginGroup();
        TlnGui::CanvasState& c = canvas;
        TlnGui::BeginZoomPanCanvas("canvas", &c, true, ImVec2(300, 90), ImVec2(0.25f, 0), ImVec2(4, 0));
        canvas_min = ImGui::GetItemRectMin();
        // Canvas to screen: take off the pan, scale by the zoom, add the origin. Origin and pan
        // are read after BeginZoomPanCanvas, so they are the ones in force this frame.
        const ImVec2 spot(c.origin.x + (40 - c.pan.x) * c.zoom, c.origin.y + (30 - c.pan.y) * c.zoom);
        // The radius is scaled too, to 24 px. The second canvas probe below, 120 px to the right
        // of the centre, is thus well clear of the dot.
        ImGui::GetWindowDrawList()->AddCircleFilled(spot, 12 * c.zoom, dot);
        TlnGui::EndZoomPanCanvas();
        const TlnGui::SwipeAction keep{"Keep", 0, -1}, remove{"Remove", 0, -1};
        TlnGui::BeginSwipeRow("row", &keep, &remove);
        ImGui::Button("Swipe me", ImVec2(300, 0));
        TlnGui::EndSwipeRow();
        TlnGui::AppearSpec spec;
        TlnGui::BeginAppear(ImGui::GetID("appear"), &spec);
        ImGui::TextUnformatted("Appeared");
        TlnGui::EndAppear();
        ImGui::SameLine();
        TlnGui::BeginPageTransition(ImGui::GetID("pages"), 2, &spec);
        ImGui::TextUnformatted("Page 2 of 3");
        TlnGui::EndPageTransition();
        ImGui::SameLine();
        TlnGui::BeginLayoutGlide(ImGui::GetID("glide"), 0.3f);
        ImGui::TextUnformatted("Glided");
        TlnGui::EndLayoutGlide();
        ImGui::EndGroup();
    };
    for (int i = 0; i < 20; ++i) frame(body); // fonts up, fades done
    ASSERT_FALSE(HasFatalFailure());
    eng::Image picture;
    // The body runs once more for the shot, so the rectangles used below were taken in this very
    // frame.
    frame(body, &picture);
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_extras_frame.png";
    const std::vector<uint8_t> png = eng::encode_png(picture);
    // The picture is written before any pixel is checked, so a failed check still leaves it to
    // look at.
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));

    // The bar is filled to its middle in the accent, its right half is track.
    const float y = 0.5f * (bar_min.y + bar_max.y);
    const float x25 = bar_min.x + 0.25f * (bar_max.x - bar_min.x);
    // Despite its name this point stands at 85 % of the width. On the 300 px bar the two probes
    // are 75 and 255 px in, on either side of the fill's edge at 150.
    const float x75 = bar_min.x + 0.85f * (bar_max.x - bar_min.x);
    EXPECT_TRUE(near(pixel(picture, x25, y - 5), accent));
    EXPECT_FALSE(near(pixel(picture, x75, y), accent, 40));
    // Two whole step segments in the accent, the fourth left as track.
    const float sh = std::fmax(4.0f, 0.3f * ImGui::GetFontSize());
    // These figures repeat the widget's own layout and must follow it. At a font size of 13 the
    // height is 4, the gap 2.4 and a segment (300 - 7.2) / 4 = 73.2 wide, which puts the probes
    // 36.6 and 263.4 px in.
    const float gap = std::fmax(2.0f, 0.6f * sh);
    const float sw = (300.0f - 3 * gap) / 4;
    EXPECT_TRUE(near(pixel(picture, steps_min.x + 0.5f * sw, steps_min.y + 0.5f * sh), accent));
    EXPECT_FALSE(near(pixel(picture, steps_min.x + 3 * (sw + gap) + 0.5f * sw, steps_min.y + 0.5f * sh), accent, 40));
    // The success icon's ring is green at its top.
    const ImU32 green = TlnGui::GetBusyStyle()->success;
    // For a radius of 14 the stroke is 2.24 px thick. Half of that below the icon's top edge is
    // the middle of the stroke, and the wide tolerance allows for its softened edges.
    const float th = std::fmax(1.5f, 0.16f * icon_r);
    EXPECT_TRUE(near(pixel(picture, icon_centre.x, icon_centre.y - icon_r + 0.5f * th), green, 30));
    // The countdown with 65 of 120 s keeps its arc on the left half, in the accent.
    EXPECT_TRUE(near(pixel(picture, countdown_min.x + 1.5f, countdown_min.y + 22.0f), accent, 30));
    // The canvas point (40, 30) at zoom 2 lies 80, 60 px in, in the dot's colour.
    EXPECT_TRUE(near(pixel(picture, canvas_min.x + 80, canvas_min.y + 60), dot, 10));
    EXPECT_FALSE(near(pixel(picture, canvas_min.x + 200, canvas_min.y + 60), dot, 60));
}

// The palette is 580 px wide and up to 420 high, its point (0.5, 0.3) on
// the window's centre: a window of the menu's size holds it whole.
class PaletteOnDisplay : public ExtrasOnDisplay {
protected:
    PaletteOnDisplay()
    {
        width = 800;
        height = 600;
    }
};

TEST_F(PaletteOnDisplay, ThePaletteOpensOnCtrlKAndRunsTheChosenCommand)
{
    // The callback captures nothing, so it can write to this variable only because it is static.
    // It stays -1 until a command runs and then holds that command's index, carried as a number in
    // user_data.
    static int ran = -1;
    static const char* names[] = {"Open file", "Options", "Stop recording", "Quit"};
    // The command list outlives a single test, so it is emptied before use and again at the end.
    TlnGui::ClearCommands();
    for (int i = 0; i < 4; ++i) {
        TlnGui::Command c;
        c.name = names[i];
        c.hint = i == 3 ? "exit leave" : nullptr;
        c.callback = [](void* user) { ran = int(reinterpret_cast<intptr_t>(user)); };
        c.user_data = reinterpret_cast<void*>(intptr_t(i));
        ASSERT_TRUE(TlnGui::RegisterCommand(c));
    }
    auto screen = [] { ImGui::TextUnformatted("A screen under the palette"); };
    ImGuiIO& io = ImGui::GetIO();
    frame(screen);
    // Queued input is taken up by the next frame. Ctrl goes down ahead of K so that the frame sees
    // the two together, and the release waits for the frame after.
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_K, true);
    frame(screen);
    io.AddKeyEvent(ImGuiKey_K, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    for (int i = 0; i < 3; ++i) frame(screen);
    ASSERT_TRUE(TlnGui::IsCommandPaletteOpen());
    // The text is sent only once the palette is known to be open, so that there is something to
    // receive it.
    io.AddInputCharactersUTF8("op");
    for (int i = 0; i < 20; ++i) frame(screen);
    ASSERT_FALSE(HasFatalFailure());
    // "op" occurs in "Open", "Options" and "Stop". Neither "Quit" nor its hint "exit leave"
    // contains it.
    ASSERT_EQ(TlnGui::GetCommandPaletteResultCount(), 3); // Open file, Options, Stop recording
    eng::Image picture;
    frame(screen, &picture);
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = std::string(TLN_TEST_HELPER_DIR) + "/gui_palette_frame.png";
    const std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    // The matched letters are drawn in the highlight somewhere on the shot.
    int highlighted = 0;
    // Looks at every pixel, so the check does not depend on where the palette places its rows.
    // Each match adds 1.
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
            highlighted += near(pixel(picture, float(x), float(y)), IM_COL32(255, 217, 77, 255), 12);
    EXPECT_GT(highlighted, 20);

    // One step down moves the choice from the best result to the second. Press and release again
    // get a frame each, here and for Enter.
    io.AddKeyEvent(ImGuiKey_DownArrow, true);
    frame(screen);
    io.AddKeyEvent(ImGuiKey_DownArrow, false);
    frame(screen);
    io.AddKeyEvent(ImGuiKey_Enter, true);
    frame(screen);
    io.AddKeyEvent(ImGuiKey_Enter, false);
    frame(screen);
    EXPECT_EQ(ran, 1); // the second best: Options
    EXPECT_FALSE(TlnGui::IsCommandPaletteOpen());
    TlnGui::ClearCommands();
}

// [SECTION] Interface descriptions, data grid and dialogs

constexpr ImU32 selected_colour = IM_COL32(210, 50, 40, 255);
// These colours are pushed over single style entries so that a scan can find one kind of widget by
// colour. Any two of the four differ by more than 100 in some channel, far beyond the tolerances
// used.
constexpr ImU32 grab_colour = IM_COL32(40, 220, 90, 255);
constexpr ImU32 button_colour = IM_COL32(60, 90, 200, 255);
constexpr ImU32 folder_colour = IM_COL32(250, 200, 30, 255);

// Forty rows, more than the 260 px high grid can show at once.
int cells(void*) { return 40; }
void cell(void*, int row, int column, char* buffer, int size)
{
    // The row number is padded to two digits so that sorting as text keeps the numeric order:
    // "r02" comes before "r10", whereas "r2" would come after it. Row 0 therefore stays on top,
    // where the selection is looked for.
    std::snprintf(buffer, size_t(size), "r%02d c%d", row, column);
}

class ToolsOnDisplay : public ExtrasOnDisplay {
protected:
    ToolsOnDisplay()
    {
        width = 800;
        height = 600;
    }
    // A failed write ends this function only; the calling test goes on to its pixel checks.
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
    // Parsed once and rendered every frame. The bindings tie names in the text to local variables
    // by address, so those must live as long as frames are drawn.
    TlnGui::VuiDocumentHandle doc;
    ASSERT_TRUE(TlnGui::ParseVui(text, std::strlen(text), &doc, nullptr));
    bool mute = true;
    float level = 0.75f;
    TlnGui::VuiContext context;
    context.bindings = {{"mute", TlnGui::VuiBindBool, &mute}, {"level", TlnGui::VuiBindFloat, &level}};
    const TlnGui::DataGridColumn columns[3] = {{"Name", 0, true}, {"Kind", 120, true}, {"Note", 0, false}};
    const TlnGui::DataGridSource source{cells, cell, nullptr};
    int selected = 0; // the first row shown: the first column sorts ascending
    ImVec2 slider_min, slider_max, grid_min;
    float frame_width = 0, row = 0, filter_box = 0;
    auto body = [&] {
        // Measured inside the body because these values depend on the current window, font and
        // style.
        frame_width = ImGui::CalcItemWidth();
        row = ImGui::GetTextLineHeight() + 2 * ImGui::GetStyle().CellPadding.y;
        filter_box = ImGui::GetFrameHeightWithSpacing();
        ImGui::PushStyleColor(ImGuiCol_SliderGrab, grab_colour);
        TlnGui::RenderVui(&doc, &context);
        ImGui::PopStyleColor();
        // RenderVui leaves the last item it submitted as the current one. That is the slider
        // because it is the last line of the description; a line added after it would move this
        // rectangle.
        slider_min = ImGui::GetItemRectMin();
        slider_max = ImGui::GetItemRectMax();
        ImGui::Spacing();
        grid_min = ImGui::GetCursorScreenPos();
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
    // The bounds start crossed over, so the assertion on them fails when no pixel of the grab was
    // found.
    float lo = 1e9f, hi = -1e9f;
    // The scan ends at the frame's width and not at slider_max, as a slider's item rectangle also
    // takes in its label.
    for (float x = slider_min.x; x < slider_min.x + frame_width; x += 1.0f)
        if (near(pixel(picture, x, y), grab_colour, 8)) {
            lo = std::fmin(lo, x);
            hi = std::fmax(hi, x);
        }
    ASSERT_LT(lo, hi);
    // The grab has a width and stays inside the frame, so its centre is a little off the plain
    // share. In a 500 px frame with a 12 px grab and 2 px padding it stands at 8 + 0.75 * 484 =
    // 371, a share of 0.742.
    const float at = (0.5f * (lo + hi) - slider_min.x) / frame_width;
    EXPECT_NEAR(at, 0.75f, 0.04f);

    // The selected row spans all columns; the next row does not carry it.
    const float first_row_y = grid_min.y + filter_box + row + 0.5f * row;
    for (float x : {grid_min.x + 100, grid_min.x + 400, grid_min.x + 700})
        EXPECT_TRUE(near(pixel(picture, x, first_row_y), selected_colour, 10)) << x;
    EXPECT_FALSE(near(pixel(picture, grid_min.x + 400, first_row_y + row), selected_colour, 60));
}

TEST_F(ToolsOnDisplay, AMessageBoxDimsTheFrameBehindIt)
{
    bool ask = false;
    auto body = [&] {
        ImGui::TextUnformatted("Behind the box");
        // Opening is a single event, so the flag is cleared after one frame, while MessageBox is
        // called in all of them. Both calls must use the same name to mean the same box.
        if (ask) TlnGui::OpenMessageBox("Confirm");
        ask = false;
        ImGui::PushStyleColor(ImGuiCol_Button, button_colour);
        TlnGui::MessageBox("Confirm", "Overwrite the file?", TlnGui::MessageBoxButtonsYesNo);
        ImGui::PopStyleColor();
    };
    eng::Image before, after;
    for (int i = 0; i < 3; ++i) frame(body);
    // The frame to compare with is taken before the box is asked for.
    frame(body, &before);
    ask = true;
    for (int i = 0; i < 10; ++i) frame(body);
    frame(body, &after);
    ASSERT_FALSE(HasFatalFailure());
    save(after, "gui_message_box_frame.png");

    ImGuiWindow* box = ImGui::FindWindowByName("Confirm");
    ASSERT_NE(box, nullptr);
    // A window can still be found by name after it has closed; Active says that it was submitted
    // in this frame.
    ASSERT_TRUE(box->Active);
    // Two buttons of 110 px in the button colour inside the box.
    int button_pixels = 0;
    for (float y = box->Pos.y; y < box->Pos.y + box->Size.y; y += 1.0f)
        for (float x = box->Pos.x; x < box->Pos.x + box->Size.x; x += 1.0f)
            if (near(pixel(after, x, y), button_colour, 12)) ++button_pixels;
    // The lower bound leaves room for the labels and corners, which are not in the button colour.
    // The upper one, 6600 pixels, rules out the colour filling more than two buttons.
    EXPECT_GT(button_pixels, 2 * 90 * 10);
    EXPECT_LT(button_pixels, 2 * 110 * 30);
    EXPECT_GE(box->Size.x, 2 * 110.0f);
    // Everything behind the box is dimmed.
    const Rgb corner_before = pixel(before, 4, height - 4), corner_after = pixel(after, 4, height - 4);
    // The window is so dark that the layer laid over it makes the corner brighter, not darker. The
    // three channels together must rise by more than 30, about 10 each.
    EXPECT_GT(corner_after.r + corner_after.g + corner_after.b, corner_before.r + corner_before.g + corner_before.b + 30);
}

TEST_F(ToolsOnDisplay, TheOpenDialogListsFoldersInTheNavigationColour)
{
    engtest::TempFolder scratch{"dialogs_display"};
    ASSERT_FALSE(scratch.path.empty());
    // The second name consists of printf conversions. It has to come through as plain text, which
    // it would not if it were used as a format.
    for (const char* d : {"maps", "%s%n"}) ASSERT_EQ(::mkdir((scratch.path + "/" + d).c_str(), 0700), 0);
    for (const char* f : {"menu.vui", "notes.txt"}) ASSERT_TRUE(eng::fs::write_text_atomic(scratch.path + "/" + f, "x"));
    TlnGui::FileDialogState files;
    auto body = [&] {
        ImGui::TextUnformatted("Behind the dialog");
        ImGui::PushStyleColor(ImGuiCol_NavCursor, folder_colour);
        TlnGui::FileDialog(&files, "Open File##shown", nullptr);
        ImGui::PopStyleColor();
    };
    frame(body);
    // The state is changed between frames, and refresh is set along with it so that the list is
    // read again for the new folder and filter.
    files.folder = scratch.path;
    files.filter = ".vui";
    files.refresh = true;
    for (int i = 0; i < 10; ++i) frame(body);
    ASSERT_FALSE(HasFatalFailure());
    eng::Image picture;
    frame(body, &picture);
    ASSERT_FALSE(HasFatalFailure());
    save(picture, "gui_file_dialog_frame.png");
    // The names are sorted by character, with '%' ahead of 'm'. Folders are listed whatever the
    // filter says, while "notes.txt" is dropped by it.
    EXPECT_EQ(files.folders, (std::vector<std::string>{"%s%n", "maps"}));
    EXPECT_EQ(files.files, std::vector<std::string>{"menu.vui"});

    // The window is looked up by its full name, including the part after "##" that ImGui does not
    // display.
    ImGuiWindow* dialog = ImGui::FindWindowByName("Open File##shown");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Size.x, 560.0f);
    EXPECT_EQ(dialog->Size.y, 420.0f);
    // Two folder lines in the navigation colour; the file line is not.
    int folder_pixels = 0;
    for (float y = dialog->Pos.y; y < dialog->Pos.y + dialog->Size.y; y += 1.0f)
        for (float x = dialog->Pos.x; x < dialog->Pos.x + dialog->Size.x; x += 1.0f)
            if (near(pixel(picture, x, y), folder_colour, 40)) ++folder_pixels;
    // Letters are thin and blend into the background, hence the wide tolerance and a count instead
    // of fixed probe points.
    EXPECT_GT(folder_pixels, 40);
}

} // namespace
