// The widgets that make a classic page live: each finds its node by ID and
// type, places an invisible hit item over it on the current window (the
// page window), draws the node's hover, pressed, selected or disabled look
// over the page's art, and returns what the player did this frame. Buttons,
// tab rows, toggles, arrow bars, value and durability bars, pictures and
// texts.
//
// A missing node, or one whose rectangle is not usable, draws nothing,
// places no hit item and gives the empty result (false, -1 or 0). Hover
// help goes to the status sink; a reported click plays the UI click once.
// Main thread only; nothing is kept between frames.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "ui/kit/classic/page.h"
#include "ui/kit/sheets.h"

namespace tln::ui {

// Frame 0 is the page's; hovered shows frame 1, pressed and selected frame
// 2 (as far as the strip has them). `sprite`, when given, replaces the
// node's "UNITTEX" and is always drawn.
bool node_button(const PageHolder& page, int id, bool enabled, const char* sprite = nullptr,
                 const char* help = nullptr, bool selected = false);
// A "TABCTRL" (else "BTNTABCTRL") row of "TAB" / "BUTTONTAB" children: the
// ID of the tab clicked, else -1. Tab j with a non-empty label j gets the
// classic text-tab face instead of its sprite. An empty test enables all.
int node_tabs(const PageHolder& page, int id, int current_tab,
              const std::function<bool(int)>& enabled = {},
              std::span<const std::string_view> labels = {});
bool node_toggle_tabs(const PageHolder& page, int id, bool on);
// -1 for the left arrow, +1 for the right one, else 0.
int node_horizbar(const PageHolder& page, int id, std::string_view text, bool enabled);
// The fill sprite cut (not stretched) to the fraction, clamped to 0..1.
void node_valuebar(const PageHolder& page, int id, uint32_t tint, float fraction);
void classic_durability(uint32_t tint, float left, float top, float right, float bottom,
                        float fraction);
void node_image(const PageHolder& page, int id, const Picture& picture, bool keep_aspect);
// Needs only a "RECT"; a node under 12 units high is drawn as 18 high.
void node_text(const PageHolder& page, int id, std::string_view text, uint32_t colour,
               int alignment, bool bold);
void node_text_fit(const PageHolder& page, int id, std::string_view text, uint32_t colour);
// An empty text scrolls the node's own "MSG".
void node_flowtext(const PageHolder& page, int id, std::string_view text);

} // namespace tln::ui
