/*
 * Chooses a font for each role and measures and draws text whose size is given in UI units.
 * set_fonts fills the slots, and each role then takes the first loaded font along its chain.
 * Drawing converts size and position to pixels first, so alignment and shadow are worked out in
 * pixels. Every text drawn is also passed to the recorder, which keeps it only while a sink is
 * set.
 */
#include "ui/kit/text.h"

#include <cmath>
#include <initializer_list>

#include "eng/gui/gui_host.h"
#include "ui/kit/space.h"

namespace tln::ui {
namespace {

// Copied from the host once; the host never changes them after loading.
ImFont* slots[8] = {};

// Borrowed: whoever sets the vector must set null again before destroying it.
std::vector<DrawnText>* drawn_sink = nullptr;

ImFont* first_of(std::initializer_list<int> chain)
{
    for (int slot : chain)
        if (slots[slot]) return slots[slot];
    // Without a context GetFont has nothing to read from, so the result is null and the text
    // functions do nothing.
    return ImGui::GetCurrentContext() ? ImGui::GetFont() : nullptr;
}

// A size in pixels a font can be drawn at; 0 when there is none.
float pixel_size(float size)
{
    float px = size * scale();
    // A NaN, infinite, zero or negative size becomes 0, which callers take as nothing to draw.
    return std::isfinite(px) && px > 0.0f ? px : 0.0f;
}

} // namespace

void set_fonts(eng::GuiHost& host)
{
    // The order fixes the slot numbers used by the chains below; a null entry simply makes a role
    // fall through to its next slot.
    ImFont* const fonts[8] = {host.font_regular, host.font_bold, host.font_condensed,
                              host.font_mono,    host.font_black, host.font_ui,
                              host.font_ui_bold, host.font_ui_bold_alt};
    for (int i = 0; i < 8; ++i) slots[i] = fonts[i];
}

ImFont* font_regular()
{
    return first_of({0});
}

ImFont* font_bold()
{
    return first_of({1, 0});
}

ImFont* font_condensed()
{
    return first_of({2, 1, 0});
}

ImFont* font_mono()
{
    return first_of({3, 0});
}

ImFont* font_black()
{
    return first_of({4, 1, 0});
}

ImFont* font_classic()
{
    return first_of({5, 0});
}

ImFont* font_classic_bold()
{
    return first_of({6, 1, 0});
}

ImFont* font_sharp()
{
    return first_of({7, 0});
}

ImVec2 measure_text(ImFont* font, std::string_view text, float size)
{
    if (!font) font = font_regular();
    float px = pixel_size(size);
    if (!font || px <= 0.0f) return ImVec2(0, 0);
    // An empty text is still one line high, as the library measures it; its
    // begin must not be null, or the library would look for a terminator.
    const char* begin = text.empty() ? "" : text.data();
    // The huge width limit and the wrap width of 0 mean the text is neither cut nor wrapped.
    return font->CalcTextSizeA(px, 1e9f, 0.0f, begin, begin + text.size());
}

void draw_text(ImDrawList* list, ImFont* font, uint32_t colour, std::string_view text,
               int alignment, float size, float x, float y, bool shadow)
{
    if (!font) font = font_regular();
    float px = pixel_size(size);
    if (!list || !font || px <= 0.0f || text.empty()) return;
    ImVec2 anchor = to_screen(x, y);
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) return;
    // Takes the unscaled size, since measure_text applies the scale itself; passing px would apply
    // it twice.
    float text_width = measure_text(font, text, size).x;
    // The anchor moves left by the measured width: for a text 60 pixels wide at 500, right
    // alignment starts it at 440 and centring at 470.
    if (alignment == AlignRight)
        anchor.x -= text_width;
    else if (alignment == AlignCentre)
        anchor.x -= text_width / 2.0f;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (shadow) {
        // Only the alpha byte is kept, so the shadow is black: an alpha of 255 gives 3 * 255 / 4 =
        // 191. It is added before the text so that the text covers it.
        uint32_t alpha = (3u * (colour >> 24)) / 4u;
        float offset = scale();
        list->AddText(font, px, ImVec2(anchor.x + offset, anchor.y + offset), alpha << 24, begin,
                      end);
    }
    list->AddText(font, px, anchor, colour, begin, end);
    note_drawn_text(text, anchor, colour);
}

void record_drawn_texts(std::vector<DrawnText>* sink)
{
    drawn_sink = sink;
}

void note_drawn_text(std::string_view text, ImVec2 at, uint32_t colour)
{
    // The characters are copied, as the view may not outlive the call.
    if (drawn_sink) drawn_sink->push_back({std::string(text), at, colour});
}

} // namespace tln::ui
