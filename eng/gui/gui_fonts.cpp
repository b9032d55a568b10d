// The GUI host's parts that need no backend: the system font index, the
// font preference lists with their fallbacks, the UI scale and the work
// area below the application's bar.
#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "eng/gui/gui_host.h"

namespace eng {

namespace {

namespace stdfs = std::filesystem;

bool is_font_file(const stdfs::path& path)
{
    std::string ext = path.extension().string();
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".TTF";
}

// Depth-first, each folder's entries in the order the system lists them.
// A folder that cannot be read is skipped alone: the walk goes on with the
// next entry of the folder above. Folder links are not followed.
void index_folder(const stdfs::path& folder, int depth, FontIndex& index)
{
    std::error_code ec;
    stdfs::directory_iterator it(folder, stdfs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        const stdfs::directory_entry& entry = *it;
        if (entry.is_directory(type_ec) && !entry.is_symlink(type_ec)) {
            // The folder's own entries have depth 0; a folder deeper than 4
            // is not entered.
            if (depth + 1 <= 4) index_folder(entry.path(), depth + 1, index);
            continue;
        }
        if (is_font_file(entry.path()))
            index.emplace(entry.path().filename().string(), entry.path().string());
    }
}

struct FontList {
    float size;
    std::vector<const char*> names;
};

// In the order the fonts are loaded; the slot order of GuiHost.
const FontList kFontLists[7] = {
    {16,
     {"DejaVuSans.ttf", "NotoSans-Regular.ttf", "LiberationSans-Regular.ttf", "Helvetica.ttc",
      "Arial.ttf"}},
    {16,
     {"DejaVuSans-Bold.ttf", "NotoSans-Bold.ttf", "LiberationSans-Bold.ttf", "HelveticaNeue.ttc",
      "Arial Bold.ttf"}},
    {16,
     {"DejaVuSansCondensed-Bold.ttf", "NotoSans-CondensedBold.ttf", "LiberationSansNarrow-Bold.ttf",
      "Avenir Next Condensed.ttc", "Arial Narrow Bold.ttf"}},
    {14,
     {"DejaVuSansMono.ttf", "NotoSansMono-Regular.ttf", "LiberationMono-Regular.ttf", "Menlo.ttc"}},
    {16, {"DejaVuSans-Bold.ttf", "NotoSans-Black.ttf", "Arial Black.ttf"}},
    {16, {"Tahoma.ttf", "tahoma.ttf", "DejaVuSans.ttf", "NotoSans-Regular.ttf", "Verdana.ttf"}},
    {16,
     {"Tahoma Bold.ttf", "tahomabd.ttf", "DejaVuSans-Bold.ttf", "NotoSans-Bold.ttf",
      "Verdana Bold.ttf"}},
};

} // namespace

FontIndex build_font_index(const std::vector<std::string>& folders)
{
    FontIndex index;
    for (const std::string& folder : folders)
        index_folder(folder, -1, index);
    return index;
}

const FontIndex& system_font_index()
{
    static const FontIndex index = [] {
        std::vector<std::string> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
        if (const char* home = getenv("HOME")) {
            folders.push_back(std::string(home) + "/.local/share/fonts");
            folders.push_back(std::string(home) + "/.fonts");
        }
        return build_font_index(folders);
    }();
    return index;
}

ImFont* GuiHost::load_font(const char* const* names, size_t count, float size)
{
    return load_font_from(system_font_index(), names, count, size);
}

ImFont* GuiHost::load_font_from(const FontIndex& index, const char* const* names, size_t count,
                                float size)
{
    ImGuiIO& io = ImGui::GetIO();
    // A file the index names may still be unreadable or no font at all:
    // the GUI library then reports an error instead of asserting, and the
    // next name is tried.
    bool asserts = io.ConfigErrorRecoveryEnableAssert,
         tooltips = io.ConfigErrorRecoveryEnableTooltip;
    io.ConfigErrorRecoveryEnableAssert = false;
    io.ConfigErrorRecoveryEnableTooltip = false;
    ImFontConfig config;
    config.Flags |= ImFontFlags_NoLoadError;
    ImFont* font = nullptr;
    for (size_t i = 0; i < count && !font; ++i) {
        auto found = index.find(names[i]);
        if (found == index.end()) continue;
        // The GUI library asserts outright on font data of 100 bytes or
        // less instead of reporting it: such a file is no font anyway.
        std::error_code ec;
        uintmax_t bytes = stdfs::file_size(found->second, ec);
        if (ec || bytes <= 100) continue;
        font = io.Fonts->AddFontFromFileTTF(found->second.c_str(), size, &config);
    }
    io.ConfigErrorRecoveryEnableAssert = asserts;
    io.ConfigErrorRecoveryEnableTooltip = tooltips;
    return font;
}

void GuiHost::load_fonts(const FontIndex& index)
{
    ImFont** slots[7] = {&font_regular, &font_bold, &font_condensed, &font_mono,
                         &font_black,   &font_ui,   &font_ui_bold};
    for (int i = 0; i < 7; ++i)
        *slots[i] = load_font_from(index, kFontLists[i].names.data(), kFontLists[i].names.size(),
                                   kFontLists[i].size);
    // After every list was tried, so that each fallback names a font that
    // exists.
    if (!font_regular) font_regular = ImGui::GetIO().Fonts->AddFontDefault();
    if (!font_bold) font_bold = font_regular;
    if (!font_condensed) font_condensed = font_bold;
    if (!font_mono) font_mono = font_regular;
    if (!font_black) font_black = font_bold;
    if (!font_ui) font_ui = font_regular;
    if (!font_ui_bold) font_ui_bold = font_bold;
    font_ui_bold_alt = font_ui_bold;
    ImGui::GetIO().FontDefault = font_regular;
}

float gui_scale_step(float requested)
{
    if (!(requested >= 0.5f)) return 0.5f; // NaN too
    return std::round(std::min(requested, 4.0f) * 40.0f) / 40.0f;
}

bool GuiHost::apply_scale(float requested_scale)
{
    float scale = gui_scale_step(requested_scale);
    if (!(std::fabs(scale - ui_scale) > 0.001f)) return false;
    ui_scale = scale;
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    if (style_fn) style_fn(style);
    style.ScaleAllSizes(scale);
    style.FontScaleMain = scale;
    return true;
}

void GuiHost::apply_top_inset()
{
    if (!(top_inset > 0.0f)) return;
    ImGuiViewport* viewport = ImGui::GetMainViewport();
    float b = std::min(top_inset, viewport->WorkSize.y * 0.5f);
    viewport->WorkPos.y += b;
    viewport->WorkSize.y -= b;
}

} // namespace eng
