#include "ui/kit/classic/cards.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/widgets.h"

namespace tln::ui {

namespace {

constexpr float card_width = 203, card_height = 144;
constexpr float column_pitch = 213, row_pitch = 152;
constexpr float wheel_step = 76; // half a row a notch
constexpr float margin = 2;

// Per grid node for the whole run; a node is never changed while its page
// lives, so its address names it.
std::map<const Page*, float>& scroll_memory()
{
    static std::map<const Page*, float> memory;
    return memory;
}

// The ID scope of card i, wrapping as the page's IDs may reach any int.
int card_scope(int id, int64_t i) { return int(uint32_t(id) * 1000u + uint32_t(i)); }

void scroll_column(int id, float& s, float max_scroll, float overflow, float view,
                   const ClassicRect& r)
{
    const float x0 = r.right + 3, x1 = r.right + 22;
    bool up_hovered = false, down_hovered = false;
    if (classic_hit_button("##gridup", id, &up_hovered, nullptr, x0, r.top, x1, r.top + 20))
        s = std::max(s - row_pitch, 0.0f);
    if (classic_hit_button("##griddown", id, &down_hovered, nullptr, x0, r.bottom - 20, x1,
                           r.bottom))
        s = std::min(s + row_pitch, max_scroll);
    classic_fill(0xC80C0E0E, x0, r.top, x1, r.bottom);
    classic_sprite("scroll_up_button_1", up_hovered ? 1 : 0, 2, 0xFFFFFFFF, x0, r.top, x1,
                   r.top + 20);
    classic_sprite("scroll_down_button_1", down_hovered ? 1 : 0, 2, 0xFFFFFFFF, x0,
                   r.bottom - 20, x1, r.bottom);
    if (overflow <= 0) return;
    const float track = r.bottom - r.top - 44;
    const float length = std::max(view * track / (view + overflow), 14.0f);
    const float thumb_top = r.top + 22 + (s / overflow) * (track - length);
    classic_fill(0xFF565C5C, r.right + 8, thumb_top, r.right + 17, thumb_top + length);
}

} // namespace

int node_card_grid(const PageHolder& page, int id, int count, int selected,
                   const CardDrawer& drawer)
{
    IM_ASSERT(drawer && "a card grid needs a card drawer");
    ClassicRect r;
    const Page* node = drawer ? find_node(page, id, "BTNON3BTNCTRL", r) : nullptr;
    if (!node) return -1;
    ImDrawList* list = ImGui::GetWindowDrawList();
    classic_fill(0xA5000000, r.left, r.top, r.right, r.bottom);

    const int64_t cards = std::max(count, 0);
    const int64_t rows = (cards + 2) / 3;
    const float view = (r.bottom - r.top) - margin;
    const float overflow = float(rows) * row_pitch - view;
    const float max_scroll = std::max(overflow, 0.0f);
    float& memory = scroll_memory().try_emplace(node, 0.0f).first->second;
    float s = memory;

    const ImVec2 p0 = classic_to_screen(r.left, r.top);
    const ImVec2 p1 = classic_to_screen(r.right, r.bottom);
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    if (io.MouseWheel != 0 && ImGui::IsWindowHovered() && mouse.x >= p0.x && mouse.x < p1.x &&
        mouse.y >= p0.y && mouse.y < p1.y)
        s -= wheel_step * io.MouseWheel;
    s = std::clamp(s, 0.0f, max_scroll);

    // Only the rows that may show are visited, so a long inventory costs
    // what the grid shows; the test below is the exact one.
    const int64_t first_row =
        std::max<int64_t>(0, int64_t(std::floor((s - margin - card_height) / row_pitch)));
    const int64_t last_row = std::min<int64_t>(
        rows - 1, int64_t(std::floor((r.bottom - r.top - margin + s) / row_pitch)) + 1);
    int result = -1;
    list->PushClipRect(p0, p1, true);
    for (int64_t row = first_row; row <= last_row; ++row) {
        const float y0 = r.top + margin + row_pitch * float(row) - s;
        const float y1 = y0 + card_height;
        if (y1 < r.top || y0 > r.bottom) continue;
        for (int64_t column = 0; column < 3; ++column) {
            const int64_t i = row * 3 + column;
            if (i >= cards) break;
            const float x0 = r.left + margin + column_pitch * float(column);
            const float x1 = x0 + card_width;
            // Card buttons drawn on the face come before the card's own hit
            // item, so they keep the mouse over themselves; an overlapped
            // card would lose the click landing with the pointer. The hit
            // area is the part of the card the grid shows, so what comes
            // after (the scroll column) keeps the mouse beside it.
            const int scope = card_scope(id, i);
            const float hit_top = std::max(r.top, y0), hit_bottom = std::min(r.bottom, y1);
            const float hit_right = std::min(r.right, x1);
            const bool hovered =
                classic_hit_may_hover("##card", scope, x0, hit_top, hit_right, hit_bottom);
            const bool is_selected = i == selected;
            draw_classic_sprite(list, "item_bottom_1", is_selected ? 2 : (hovered ? 1 : 0), 3,
                                0xFFFFFFFF, x0, y0, x1, y1);
            drawer(Card{x0, y0, x1, y1, int(i), hovered, is_selected});
            if (classic_hit_button("##card", scope, nullptr, nullptr, x0, hit_top, hit_right,
                                   hit_bottom)) {
                play_click();
                result = int(i);
            }
        }
    }
    list->PopClipRect();

    scroll_column(id, s, max_scroll, overflow, view, r);
    memory = s;
    return result;
}

bool card_button(int id, std::string_view sprite_name, bool enabled, const char* help, float x,
                 float y)
{
    const float x1 = x + 43, y1 = y + 23;
    bool hovered = false, held = false;
    const bool clicked = classic_hit_button("##cardbtn", id, &hovered, &held, x, y, x1, y1);
    int k = 0;
    if (enabled && hovered) k = held ? 2 : 1;
    classic_sprite(sprite_name, k, 3, 0xFFFFFFFF, x, y, x1, y1);
    if (!enabled) classic_fill(0x82000000, x, y, x1, y1);
    if (hovered) status_text(help);
    if (!(clicked && enabled)) return false;
    play_click();
    return true;
}

} // namespace tln::ui
