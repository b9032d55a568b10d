/*
 * Draws the kit's status widgets by turning UI units into pixels with `scale` and `to_screen`,
 * then adding shapes and text to an ImGui draw list. The strip takes its place from the ImGui
 * cursor and the spinner opens a window, while the others are placed by the caller or cover the
 * display. Moving parts derive their position from `time()` on each call, so a skipped frame costs
 * them nothing.
 */
#include "ui/kit/status.h"

#include <cmath>

#include "gui/motion.h"
#include "gui/spinners.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"

namespace tln::ui {
namespace {

constexpr ImU32 label_colour = 0xFFDCE2E1;

float unit(float v)
{
    if (!(v > 0.0f)) return 0.0f; // NaN too
    return v < 1.0f ? v : 1.0f;
}

} // namespace

const char* this_pc_label()
{
    return "this PC";
}

void draw_progress_bar(ImDrawList* list, std::string_view label, float fraction, float x, float y,
                       float w, float h)
{
    if (!list) return;
    const float s = scale();
    const ImVec2 p0 = to_screen(x, y);
    const ImVec2 p1 = to_screen(x + w, y + h);
    const float f = unit(fraction);
    list->AddRectFilled(p0, p1, 0xE6050606);
    // In pixels: a bar 400 wide at 0.25 fills 100.
    const float fill = (p1.x - p0.x) * f;
    if (fill > 0.0f) {
        list->AddRectFilledMultiColor(p0, ImVec2(p0.x + fill, p1.y), 0xFF8ED2F3, 0xFF55ACD5,
                                      0xFF366A83, 0xFF366A83);
    }
    if (fill > 20.0f * s) {
        // One sweep takes 1 / 0.8 = 1.25 seconds. fmod keeps the sign of its input, so a negative
        // clock needs the shift below to land in 0..1.
        float phase = static_cast<float>(std::fmod(0.8 * time(), 1.0));
        if (phase < 0.0f) phase += 1.0f;
        float band_end = p0.x + fill * phase;
        // The band trails its right end by up to 30 units and is cut at the bar's left edge, so it
        // slides in. At scale 1 with a fill of 200, phase 0.1 gives 0 to 20 and phase 0.5 gives 70
        // to 100.
        float band_start = std::fmax(band_end - 30.0f * s, p0.x);
        if (band_end > band_start)
            list->AddRectFilledMultiColor(ImVec2(band_start, p0.y), ImVec2(band_end, p1.y),
                                          0x00FFFFFF, 0x46FFFFFF, 0x46FFFFFF, 0x00FFFFFF);
    }
    // The two outlines sit one pixel outside and one inside the bar at any UI scale, as the
    // offsets are pixels.
    list->AddRect(ImVec2(p0.x - 1, p0.y - 1), ImVec2(p1.x + 1, p1.y + 1), 0xFF000000, 0.0f, 0,
                  1.0f);
    list->AddRect(ImVec2(p0.x + 1, p0.y + 1), ImVec2(p1.x - 1, p1.y - 1), 0x8C384C4F, 0.0f, 0,
                  1.0f);
    // The kit's text shadow is this one: a unit right and down, black at
    // three quarters of the text's alpha (0xBF).
    if (!label.empty())
        draw_text(list, font_bold(), label_colour, label, AlignCentre, 13, x + w / 2, y + h + 6,
                  true);
    TlnGui::MarkAnimating();
}

void progress_strip(const Colour& colour, std::string_view label, float fraction, float w,
                    float h)
{
    const float s = scale();
    const ImVec2 size(w * s, h * s);
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    // Reserves the space and moves the cursor on, so p0 has to be read before it.
    ImGui::Dummy(size);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 p1(p0.x + size.x, p0.y + size.y);
    list->AddRectFilled(p0, p1, 0xE6080A0A);
    const float fill = size.x * unit(fraction);
    if (fill > 0.0f) list->AddRectFilled(p0, ImVec2(p0.x + fill, p1.y), colour.packed());
    list->AddRect(p0, p1, 0xFF000000, 0.0f, 0, 1.0f);
    if (label.empty()) return;
    ImFont* font = font_bold();
    const ImVec2 text = measure_text(font, label, 12);
    // The end pointer is passed because a string_view need not end in a null character.
    list->AddText(font, 12.0f * s,
                  ImVec2(p0.x + (size.x - text.x) / 2, p0.y + (size.y - text.y) / 2),
                  label_colour, label.data(), label.data() + label.size());
}

void draw_ticker(ImDrawList* list, std::string_view text, float x, float y, float width,
                 float size)
{
    TlnGui::MarkAnimating();
    if (!list) return;
    const float s = scale();
    const ImVec2 top_left = to_screen(x, y);
    const ImVec2 bottom_right = to_screen(x + width, y + 1.4f * size);
    ImFont* font = font_bold();
    const float text_width = measure_text(font, text, size).x;
    // Once the text's right end leaves the box its left edge is back at the
    // box's right edge: one round is the box and the text end to end.
    const double round = static_cast<double>(width) * s + text_width;
    // Distance travelled from the box's right edge, in pixels. At scale 1 with a box of 300 and
    // text of 100 a round is 400: after 5 seconds the offset is 350, the text half out on the
    // left. The test on `round` keeps fmod from dividing by zero, which would give NaN.
    double offset = round > 0.0 ? std::fmod(70.0 * s * time(), round) : 0.0;
    if (offset < 0.0) offset += round;
    if (text.empty()) return;
    // Keeps the text inside the box while it enters and leaves; each push needs the pop below.
    list->PushClipRect(top_left, bottom_right, true);
    list->AddText(font, size * s,
                  ImVec2(bottom_right.x - static_cast<float>(offset), top_left.y), 0xFF4949FA,
                  text.data(), text.data() + text.size());
    list->PopClipRect();
}

void spinner_window(const char* name, const Colour& colour, float x, float y, float radius)
{
    const float r = radius * scale();
    const ImVec2 at = to_screen(x, y);
    // Two pixels larger than the radius on each side, matching the padding pushed below: radius 20
    // gives a window of 44 with 40 left for content.
    ImGui::SetNextWindowPos(ImVec2(at.x - (r + 2), at.y - (r + 2)));
    ImGui::SetNextWindowSize(ImVec2(2 * r + 4, 2 * r + 4));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNavInputs |
        ImGuiWindowFlags_NoNavFocus;
    if (ImGui::Begin(name, nullptr, flags))
        TlnGui::Spinner("##spin", colour.packed(), r, std::fmax(0.16f * r, 2.0f), 1.2f);
    // ImGui wants End even when Begin returned false, and the pop count must match the two pushes
    // above.
    ImGui::End();
    ImGui::PopStyleVar(2);
}

void draw_fade(float alpha)
{
    const ImVec2 display = display_size();
    // Becomes the top byte over zero colour bytes, hence black: 0.5 gives 127, or 0x7F000000.
    const ImU32 a = static_cast<ImU32>(unit(alpha) * 255.0f);
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), display, a << 24);
}

} // namespace tln::ui
