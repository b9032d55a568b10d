// The kit's own widgets, in Corvane's look: a titled panel, the backdrop,
// pictures in UI rects, borderless overlay windows, text buttons in six
// colour styles, sprite buttons cut from the interface sheets, a segmented
// selector and a stepper; the click hook that makes every kit button heard;
// and the GUI style that makes plain GUI widgets match the kit.
//
// Positions and sizes are UI units unless said; colours packed 0xAABBGGRR.
// Main thread only, inside a GUI frame. Widgets keep nothing between frames
// but their hover and selection tweens, keyed by their GUI ids.
#pragma once

#include <imgui.h>

#include <functional>
#include <string_view>
#include <vector>

#include "ui/kit/sheets.h"

namespace tln::ui {

// Handed to the GUI host, which calls it on a fresh default style.
void apply_style(ImGuiStyle& style);

// An empty callable removes the hook.
void set_click_hook(std::function<void()> hook);
void play_click();

// Fills the UI area, draws the picture covering it and fades it to black.
void draw_backdrop(const Picture& picture, float fade);
void draw_image(ImDrawList* list, const Sprite& sprite, uint32_t tint, float x, float y, float w,
                float h);
// The crop keeps the picture's proportions and cuts the overflow evenly.
void draw_image_fit(ImDrawList* list, const Picture& picture, uint32_t tint, bool crop, float x,
                    float y, float w, float h);
void draw_panel(ImDrawList* list, std::string_view title, bool highlight, float x, float y,
                float w, float h);
// A panel whose opaque body hides what lies beneath it; its shadow is drawn
// only where it shows. The body takes the colours a translucent body showed
// over what it hid: one where the shadow lay beneath it, another in the
// bands at its top and left that the shadow's offset leaves, and a third in
// a rim along its sides (an outline beneath it).
struct SolidBody {
    uint32_t over_shadow = 0;
    uint32_t beside_shadow = 0;
    uint32_t rim = 0;
    float rim_width = 0.0f;
};
void draw_solid_panel(ImDrawList* list, std::string_view title, const SolidBody& body, float x,
                      float y, float w, float h);

bool begin_overlay(const char* name, ImGuiWindowFlags extra, float x, float y, float w, float h);
void end_overlay();

// Frames: 0 normal, 1 hover, 2 pressed, 3 disabled, falling back when the
// sprite has fewer. Without the sprite a grey placeholder names it.
bool sprite_button(const char* window, const char* sprite_name, bool enabled, int frames,
                   const char* tooltip, float x, float y, float w, float h);
// At the GUI cursor; style 0..5 (others are 0); "##" starts the id suffix.
bool text_button(const char* label, int style, bool enabled, float w, float h);
bool overlay_button(const char* window, const char* label, int style, bool enabled, float x,
                    float y, float w, float h);
bool segmented(const char* id, const std::vector<std::string_view>& items, int* selected,
               float width, float height);
bool stepper(const char* id, std::string_view text, int* index, int count, float width,
             float height);
bool checkbox(const char* label, bool* value);

} // namespace tln::ui
