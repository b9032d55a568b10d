// The kit's fonts and text: eight font roles over the GUI host's fonts, each
// with its chain of fallbacks, and the two text primitives of the HUD, the
// panels and the buttons, which measure and draw in UI units so that text of
// size 17 is 17 UI units high at any UI scale.
//
// The host loads the fonts; the kit only borrows them and never frees or
// changes them. Main thread only, inside a GUI frame.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
struct GuiHost;
}

namespace tln::ui {

enum : int {
    AlignLeft = 0,
    AlignCentre = 1,
    AlignRight = 2, // any other value draws left-aligned
};

// Borrows the host's eight fonts as the slots 0..7: regular, bold, condensed
// bold, monospace, black, classic regular, classic bold, the sharp
// interface's face. Called once by the application after the host is made.
void set_fonts(eng::GuiHost& host);

// Never null inside a GUI frame: a chain that runs out (or no set at all)
// ends at the GUI library's current font.
ImFont* font_regular();
ImFont* font_bold();
ImFont* font_condensed();
ImFont* font_mono();
ImFont* font_black();
ImFont* font_classic();
ImFont* font_classic_bold();
ImFont* font_sharp();

// The size in pixels, not UI units, of the text drawn at size x UI scale.
ImVec2 measure_text(ImFont* font, std::string_view text, float size);

// One line at UI point (x, y), its top; `colour` packed (0xAABBGGRR). The
// shadow lies one UI unit right and down in black at three quarters of the
// text's alpha.
void draw_text(ImDrawList* list, ImFont* font, uint32_t colour, std::string_view text,
               int alignment, float size, float x, float y, bool shadow);

// A text one of the kit's primitives handed to the GUI library, its shadow
// aside: the top-left of its first line in screen pixels, its colour packed.
struct DrawnText {
    std::string text;
    ImVec2 at;
    uint32_t colour = 0;
};

// While a sink is set, the kit's text primitives append each text they draw
// to it; null stops. Only tests set one, to read which texts a page drew.
void record_drawn_texts(std::vector<DrawnText>* sink);
void note_drawn_text(std::string_view text, ImVec2 at, uint32_t colour);

} // namespace tln::ui
