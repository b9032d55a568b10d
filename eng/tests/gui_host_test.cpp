// The GUI host's own rules: the font index walk, the preference lists and
// their fallbacks, the UI scale steps and the style rebuild, and the work
// area below the application's bar.
#include "eng/gui/gui_host.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "eng/files.h"
#include "eng/gfx/device.h"
#include "eng/tests/temp_folder.h"
#include "eng/window/window.h"

namespace {

namespace stdfs = std::filesystem;
using eng::FontIndex;
using eng::GuiHost;

// One GUI context for the test's life.
struct GuiContext {
    // The member initialiser runs before the constructor body, so GetIO below already has a
    // current context to work on.
    ImGuiContext* context = ImGui::CreateContext();
    GuiContext()
    {
        // With null names ImGui neither reads nor writes its settings and log files in the working
        // directory, so one run cannot influence the next.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().LogFilename = nullptr;
    }
    ~GuiContext() { ImGui::DestroyContext(context); }
};

// Makes the parent folders as needed and writes a single byte, which is no font. That is enough
// for the index tests, which look at names and paths alone. Errors are not reported here; a file
// that was not made shows up as a failed check on the index.
void touch(const std::string& path)
{
    std::error_code ec;
    stdfs::create_directories(stdfs::path(path).parent_path(), ec);
    eng::fs::write_text_atomic(path, "x");
}

TEST(GuiFontIndex, WalksFourFoldersDeepWithTheFontExtensions)
{
    engtest::TempFolder dir("gui-fonts");
    const std::string root = dir.path + "/fonts";
    touch(root + "/top.ttf");
    // Depth counts from 0 at the first folder below the root: a is 0, b 1, c 2, d 3, e 4.
    touch(root + "/a/b/c/d/e/deepest.ttf");    // folder e has depth 4
    touch(root + "/a/b/c/d/e/f/too_deep.ttf"); // folder f has depth 5
    // Extensions count in all lower or all upper case: the mixed x.Ttf is left out. So are
    // x.ttf.txt, whose last extension is .txt, and the bare name ttf, which has none.
    for (const char* name : {"x.otf", "x.ttc", "X.TTF", "x.Ttf", "x.woff", "x.ttf.txt", "ttf"})
        touch(root + "/kinds/" + name);
    FontIndex index = eng::build_font_index({root});
    EXPECT_EQ(index.at("top.ttf"), root + "/top.ttf");
    EXPECT_EQ(index.at("deepest.ttf"), root + "/a/b/c/d/e/deepest.ttf");
    EXPECT_EQ(index.count("too_deep.ttf"), 0u);
    std::vector<std::string> kinds;
    for (const auto& [name, path] : index)
        if (path.find("/kinds/") != std::string::npos) kinds.push_back(name);
    // The expected order is byte order, where X sorts before x, so this also relies on the index
    // iterating sorted by name.
    EXPECT_EQ(kinds, (std::vector<std::string>{"X.TTF", "x.otf", "x.ttc"}));
}

TEST(GuiFontIndex, EarlierFoldersWinAndUnreadableFoldersAreSkipped)
{
    engtest::TempFolder dir("gui-fonts");
    touch(dir.path + "/first/Same.ttf");
    touch(dir.path + "/second/Same.ttf");
    touch(dir.path + "/second/locked/Hidden.ttf");
    touch(dir.path + "/second/zz/After.ttf");
    chmod((dir.path + "/second/locked").c_str(), 0);
    // The missing folder stands first, so the files found after it show that it does not end the
    // walk.
    FontIndex index =
        eng::build_font_index({dir.path + "/missing", dir.path + "/first", dir.path + "/second"});
    // Access comes back before the checks, so the folder can be listed and emptied again whatever
    // their outcome.
    chmod((dir.path + "/second/locked").c_str(), 0755);
    EXPECT_EQ(index.at("Same.ttf"), dir.path + "/first/Same.ttf");
    // The locked folder costs its own content alone; its neighbour zz is still indexed.
    EXPECT_EQ(index.at("After.ttf"), dir.path + "/second/zz/After.ttf");
    if (geteuid() != 0) { // root reads it anyway
        EXPECT_EQ(index.count("Hidden.ttf"), 0u);
    }
}

// The system's own DejaVu files under their names, nothing else.
FontIndex dejavu_only()
{
    FontIndex all = eng::build_font_index({"/usr/share/fonts"});
    FontIndex index;
    // Without this filter another installed font could come first in a preference list and change
    // which file a slot gets.
    for (const auto& [name, path] : all)
        if (name.starts_with("DejaVu")) index[name] = path;
    return index;
}

// Gives the name of the font's first source. A null font or one without sources gives an empty
// string, so a comparison fails with a message instead of crashing.
std::string font_file(ImFont* font)
{
    if (!font || font->Sources.Size == 0) return "";
    return font->Sources[0]->Name;
}

TEST(GuiFonts, OnlyDejaVuFillsEverySlotFromIt)
{
    FontIndex index = dejavu_only();
    if (!index.count("DejaVuSansCondensed-Bold.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    GuiContext gui;
    GuiHost host;
    host.load_fonts(index);
    EXPECT_EQ(font_file(host.font_regular), "DejaVuSans.ttf");
    EXPECT_EQ(font_file(host.font_bold), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(font_file(host.font_condensed), "DejaVuSansCondensed-Bold.ttf");
    EXPECT_EQ(font_file(host.font_mono), "DejaVuSansMono.ttf");
    EXPECT_EQ(font_file(host.font_black), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(font_file(host.font_ui), "DejaVuSans.ttf");
    EXPECT_EQ(font_file(host.font_ui_bold), "DejaVuSans-Bold.ttf");
    // Compares pointers where the lines above compare file names: the two slots share one font
    // object.
    EXPECT_EQ(host.font_ui_bold_alt, host.font_ui_bold);
    EXPECT_EQ(ImGui::GetIO().FontDefault, host.font_regular);
    EXPECT_EQ(host.font_mono->LegacySize, 14.0f);
    EXPECT_EQ(host.font_regular->LegacySize, 16.0f);
}

TEST(GuiFonts, WithoutAnyListedFileEverySlotIsTheBuiltInFont)
{
    GuiContext gui;
    GuiHost host;
    host.load_fonts({});
    ASSERT_NE(host.font_regular, nullptr);
    for (ImFont* f : {host.font_bold, host.font_condensed, host.font_mono, host.font_black,
                      host.font_ui, host.font_ui_bold, host.font_ui_bold_alt})
        EXPECT_EQ(f, host.font_regular);
    // One font in the atlas shows that the built-in font is added once and shared by the slots,
    // not added again for each.
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1);
}

TEST(GuiFonts, FallbacksNameFontsThatExist)
{
    // Only a bold face: regular falls to the built-in font, bold keeps its
    // file, and the fallbacks of bold (condensed, black, UI bold) follow it.
    FontIndex index;
    index["NotoSans-Bold.ttf"] = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
    if (!stdfs::exists(index["NotoSans-Bold.ttf"]))
        GTEST_SKIP() << "fonts-noto-core is not installed";
    GuiContext gui;
    GuiHost host;
    host.load_fonts(index);
    EXPECT_EQ(font_file(host.font_bold), "NotoSans-Bold.ttf");
    EXPECT_EQ(host.font_condensed, host.font_bold);
    EXPECT_EQ(host.font_black, host.font_bold);
    // Checked by file name, not by pointer, so UI bold may be a font object of its own made from
    // the same file.
    EXPECT_EQ(font_file(host.font_ui_bold), "NotoSans-Bold.ttf");
    EXPECT_NE(host.font_regular, host.font_bold);
    EXPECT_EQ(host.font_mono, host.font_regular);
    EXPECT_EQ(host.font_ui, host.font_regular);
}

TEST(GuiFonts, FilesThatAreNoFontArePassedOver)
{
    engtest::TempFolder dir("gui-fonts");
    touch(dir.path + "/Tiny.ttf"); // one byte
    eng::fs::write_text_atomic(dir.path + "/Garbage.ttf", std::string(4096, 'g'));
    FontIndex index;
    index["Tiny.ttf"] = dir.path + "/Tiny.ttf";
    index["Garbage.ttf"] = dir.path + "/Garbage.ttf";
    index["Missing.ttf"] = dir.path + "/missing.ttf";
    index["NotoSans-Regular.ttf"] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    GuiContext gui;
    GuiHost host;
    const char* names[] = {"Nowhere.ttf", "Tiny.ttf", "Missing.ttf", "Garbage.ttf",
                           "NotoSans-Regular.ttf"};
    // A count of 4 stops before the Noto name. The four tried fail in different ways: not in the
    // index, one byte long, indexed without a file on disk, and 4096 bytes that are no font.
    EXPECT_EQ(host.load_font_from(index, names, 4, 16), nullptr);
    // A failed try must leave nothing behind in the atlas.
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 0);
    if (stdfs::exists(index["NotoSans-Regular.ttf"])) {
        EXPECT_EQ(font_file(host.load_font_from(index, names, 5, 16)), "NotoSans-Regular.ttf");
    }
}

TEST(GuiScale, RequestsMoveInStepsOfAFortieth)
{
    struct Case {
        float requested, expected;
    };
    // A step is 0.025, rounded to the nearest: 1.012 * 40 = 40.48 gives 40 and so 1.0, while 1.013
    // * 40 = 40.52 gives 41 and so 1.025. The result stays within 0.5 and 4. NAN needs its own
    // case because it fails every ordered comparison and would pass through a plain clamp.
    const Case cases[] = {{0.49f, 0.5f}, {1.012f, 1.0f}, {1.013f, 1.025f}, {7.3f, 4.0f},
                          {1.0f, 1.0f},  {-3.0f, 0.5f},  {NAN, 0.5f},      {2.51f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_FLOAT_EQ(eng::gui_scale_step(c.requested), c.expected);
    }
}

void padded_style(ImGuiStyle& style)
{
    style.WindowPadding = ImVec2(10, 6);
    style.FrameRounding = 3;
}

TEST(GuiScale, TheStyleIsRebuiltOnlyWhenTheStepChanges)
{
    GuiContext gui;
    GuiHost host;
    host.style_fn = padded_style;
    EXPECT_TRUE(host.apply_scale(1.0f)); // the first frame always builds it
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, 10);
    ImGui::GetStyle().WindowPadding.x = 99; // a rebuild would undo this
    // 1.0004 * 40 = 40.016 rounds to 40, the step already in force, so the marker 99 survives.
    EXPECT_FALSE(host.apply_scale(1.0004f));
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, 99);

    EXPECT_TRUE(host.apply_scale(2.0f));
    EXPECT_FLOAT_EQ(host.ui_scale, 2.0f);
    // A padding of 20 is 10 * 2, not 99 * 2: the rebuild starts from a fresh style, so scales do
    // not pile up over successive changes.
    const ImGuiStyle& s = ImGui::GetStyle();
    // The game's look first, then every size scaled, and the font scale.
    EXPECT_FLOAT_EQ(s.WindowPadding.x, 20);
    EXPECT_FLOAT_EQ(s.WindowPadding.y, 12);
    EXPECT_FLOAT_EQ(s.FrameRounding, 6);
    EXPECT_FLOAT_EQ(s.ItemSpacing.x, ImGuiStyle().ItemSpacing.x * 2);
    EXPECT_FLOAT_EQ(s.FontScaleMain, 2.0f);

    // 2.0125 * 40 is 80.5, a tie that goes up to 81 and so to 2.025.
    EXPECT_TRUE(host.apply_scale(2.0125f));
    EXPECT_FLOAT_EQ(host.ui_scale, 2.025f);

    GuiHost plain; // without a style function: the library's defaults
    // Same context but a new host: its first call builds although a style is already in place, and
    // nothing of the padded look remains.
    EXPECT_TRUE(plain.apply_scale(1.0f));
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, ImGuiStyle().WindowPadding.x);
}

TEST(GuiInset, TheWorkAreaStartsBelowTheBar)
{
    struct Case {
        float inset;
        float top, height;
    };
    // On a height of 720, an inset of 40 leaves 680, a negative one counts as 0, and 500 is held
    // to half the height, 360.
    const Case cases[] = {{40, 40, 680}, {0, 0, 720}, {-5, 0, 720}, {500, 360, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inset);
        // Made anew for each case, so no inset carries over to the next.
        GuiContext gui;
        ImGuiIO& io = ImGui::GetIO();
        // There is no platform backend to fill in the display size and frame time, so the test
        // sets them before NewFrame.
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60;
        // No renderer: the atlas's texture requests are simply not served.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        ImGui::NewFrame();
        GuiHost host;
        host.top_inset = c.inset;
        // Has to follow NewFrame, which sets the viewport's work area afresh and would wipe out an
        // earlier inset.
        host.apply_top_inset();
        ImGuiViewport* v = ImGui::GetMainViewport();
        EXPECT_FLOAT_EQ(v->WorkPos.y, c.top);
        EXPECT_FLOAT_EQ(v->WorkSize.y, c.height);
        EXPECT_FLOAT_EQ(v->WorkSize.x, 1280);
        ImGui::EndFrame();
    }
}

TEST(GuiHostCreate, ABackendThatDoesNotStartFailsAndUndoesNothing)
{
    // A window that was never opened still takes the GUI's platform side; a
    // device without a context refuses the renderer side.
    eng::Window window;
    // Created but never given init, which is what makes the renderer side refuse.
    std::unique_ptr<eng::Device> device = eng::create_device();
    ASSERT_NE(device, nullptr);
    GuiHost host;
    EXPECT_FALSE(host.create(&window, device.get(), nullptr));
    EXPECT_FALSE(host.installed);
    EXPECT_EQ(host.window, &window);
    EXPECT_EQ(host.device, device.get());
    ASSERT_NE(ImGui::GetCurrentContext(), nullptr); // the context stays
    EXPECT_TRUE(window.gui_installed);
    // Fonts are already loaded when the renderer side fails.
    EXPECT_NE(host.font_regular, nullptr);
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    EXPECT_EQ(ImGui::GetIO().LogFilename, nullptr);
    EXPECT_FALSE(host.wants_mouse());
    host.shutdown(); // not installed: nothing happens
    EXPECT_NE(ImGui::GetCurrentContext(), nullptr);
    EXPECT_TRUE(window.gui_installed);
    // As host.shutdown did nothing, the test takes down what create left. The window's side goes
    // first, while the context it was installed on still exists.
    window.gui_shutdown();
    ImGui::DestroyContext();
}

} // namespace
