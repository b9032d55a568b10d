// Arbitrary bytes read as a classic page, then drawn by the page drawer and
// offered to every node widget, field and list, card grid and dialog
// control (and the selectors and lists over the nodes' rectangles, and a
// dialog placed by a node) in a GUI frame without a renderer, under a
// sheet set whose sprites the pages may name: no crash, no draw list past
// what 16-bit indices reach, every vertex a number.
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/document.h"
#include "eng/gfx/device.h"
#include "ui/kit/classic/cards.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/page.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sheets.h"
#include "ui/kit/space.h"
#include "ui/kit/timers.h"

namespace {

struct StandInTexture : eng::Texture {
    uint64_t native_handle() const override { return 7; }
};

struct Rig {
    tln::ui::SheetSet set;
    Rig()
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = ImVec2(1600, 900);
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        set.sheets.push_back({"s", "s.png"});
        const char* names[] = {"a", "b", "c", "ready_1", "value_bottom_1", "durability_bar_1",
                               // the card grid's and the dialogs'
                               "item_bottom_1", "x_1", "radio_btn_1", "checkbox", "title_box_1",
                               "scroll_up_button_1"};
        for (uint32_t i = 0; i < std::size(names); ++i) {
            set.sprites.push_back({names[i], 0, 0, int(i) * 8, 32, int(i) * 8 + 8 * int(i + 1)});
            set.sprite_index[names[i]].push_back(i);
        }
        auto texture = std::make_shared<StandInTexture>();
        texture->desc.width = 64;
        texture->desc.height = 256;
        set.textures.push_back(texture);
        // The selectors', lists' and fields' sprites.
        const char* lists[] = {"bg_gray_1", "m_left_1", "m_right_1", "trackbar", "list_selected_1",
                               "scroll_up_button_1", "scroll_down_button_1"};
        for (const char* name : lists) {
            const uint32_t i = uint32_t(set.sprites.size());
            set.sprites.push_back({name, 0, 0, int(i % 6) * 8, 32, int(i % 6) * 8 + 40});
            set.sprite_index[name].push_back(i);
        }
        tln::ui::set_sheets(&set);
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    }
};

void collect_ids(const tln::ui::Page& node, std::vector<int>& ids)
{
    if (ids.size() >= 48) return;
    ids.push_back(node.id());
    for (const tln::ui::Page& child : node.children) collect_ids(child, ids);
}

void check(const ImDrawList* list)
{
    if (list->_VtxCurrentIdx >= 65536) std::abort();
    for (const ImDrawVert& v : list->VtxBuffer)
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    tln::ui::PageHolder page = cv1::data::TextDocument::parse(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!page) return 0;
    std::vector<int> ids = {0, 1, 2};
    collect_ids(*page, ids);
    const int32_t skip[] = {1, 0};
    tln::ui::set_time(double(size % 97) * 0.37);
    ImGui::NewFrame();
    tln::ui::begin_classic_page("##page_fuzz");
    tln::ui::draw_page(page, std::span<const int32_t>(skip, size % 3));
    const std::string_view labels[] = {"One", "", "Three"};
    tln::ui::Picture picture;
    picture.id = 9;
    picture.width = float(size % 5);
    picture.height = 3;
    for (int id : ids) {
        tln::ui::node_button(page, id, size & 1, (size & 2) ? "b" : nullptr, "help", size & 4);
        // The current tab is the next id, wrapping rather than overflowing at the top.
        tln::ui::node_tabs(page, id, int(uint32_t(id) + 1u), [](int tab) { return tab % 2 == 0; }, labels);
        tln::ui::node_toggle_tabs(page, id, size & 1);
        tln::ui::node_horizbar(page, id, "text", size & 2);
        tln::ui::node_valuebar(page, id, ~0u, float(size % 7) / 4.0f);
        tln::ui::node_image(page, id, picture, size & 1);
        tln::ui::node_text(page, id, "label", ~0u, int(size % 4), size & 1);
        tln::ui::node_text_fit(page, id, "a wrapped label of a few words", ~0u);
        tln::ui::node_flowtext(page, id, (size & 1) ? "" : "news");
        float l = 0, t = 0, r = 0, b = 0;
        tln::ui::node_rect(page, id, l, t, r, b);
        // Card grids with their buttons, and the dialog controls placed by
        // the node's rectangle and labelled with its text.
        tln::ui::node_card_grid(page, id, int(size % 40) - 2, int(size % 9) - 1,
                                [&](const tln::ui::Card& card) {
                                    tln::ui::card_button(card.index, "b", card.index & 1, "help",
                                                         card.left + 8, card.bottom - 27);
                                });
        const tln::ui::Page* node = page->find_by_id(id);
        const std::string text = node ? node->attribute("TEXT") : std::string();
        tln::ui::classic_kit_button(id, "b", size & 1, "help", int(size % 5) - 1, l, t, r, b);
        tln::ui::classic_label(text, l, t, r);
        tln::ui::classic_panel(l, t, r, b);
        bool value = size & 2;
        tln::ui::classic_radio(id, text, size & 1, size & 2, "help", l, t);
        tln::ui::classic_checkbox(id, text, value, size & 4, "help", r, b);
    }
    {
        // A dialog over the page, placed by the first node's rectangle.
        float l = 0, t = 0, r = 0, b = 0;
        tln::ui::node_rect(page, ids[3 % ids.size()], l, t, r, b);
        bool open = true;
        if ((size & 8) != 0) tln::ui::guard_next_modal_escape();
        if (tln::ui::begin_classic_modal("##modal_fuzz", page->attribute("TEXT"), &open, l, t, r, b)) {
            tln::ui::classic_label("Heading", l + 20, t + 40, r - 20);
            check(ImGui::GetWindowDrawList());
            tln::ui::end_classic_modal();
        }
    }
    tln::ui::classic_durability(~0u, 0, 0, 100, 10, float(size % 3) / 2.0f);
    // Fields, drop-downs, logs and lists on the page's nodes, and the
    // selectors and lists over their rectangles.
    static const std::string items[] = {"One", "Two", "Three", "Four"};
    static const tln::ui::LogLine lines[] = {{"a line", ~0u}, {"a longer line that wraps in a narrow log", 0xFF00FF00}};
    static std::vector<tln::ui::ListRow> rows;
    if (rows.empty()) {
        for (int i = 0; i < 30; ++i) {
            tln::ui::ListCell cell;
            cell.text = i % 3 ? "cell" : "";
            cell.align = i % 3;
            cell.picture.id = i % 2 ? 9 : 0;
            cell.sprite = tln::ui::sprite(rig.set, "a", 0, 1);
            rows.push_back({{cell, cell, cell}, i});
        }
    }
    const std::string titles[] = {"Title"};
    const int row_count = int(size % 31);
    for (size_t k = 0; k < ids.size(); ++k) {
        const int id = ids[k];
        std::string text = (size & 1) ? std::string(300, 'x') : "text";
        tln::ui::node_edit(page, id, text, "hint", size & 2);
        // Untouched without a field, else cut to the field's limit.
        if (text.size() > 250 && text.size() != 300) std::abort();
        int selected = int(size % 9) - 2;
        tln::ui::node_combobox(page, id, selected, items, int(size % 5));
        tln::ui::node_log(page, id, lines, 2);
        tln::ui::node_listbox(page, id, rows.data(), row_count, int(size % 7), titles, int(size % 2));
        float l, t, r, b;
        if (!tln::ui::node_rect(page, id, l, t, r, b)) continue;
        // The controls keep their scroll per id for the run: a few ids.
        const int control = int(k % 4);
        tln::ui::classic_arrow_selector(control, "text", size & 1, l, t, r, b);
        float value = float(size % 11);
        tln::ui::classic_trackbar(control, &value, (size & 1) ? "%.1f" : nullptr, size & 2, l, t, r, b,
                                  float(size % 3), float(size % 5));
        tln::ui::classic_picker(control, items, int(size % 5), int(size % 6) - 1, nullptr, l, t, r, b);
        tln::ui::classic_list(control, row_count, 1, [](int, float, float, float, float, bool, bool) {},
                              l, t, r, b, float(size % 4) * 9.0f);
        tln::ui::classic_tiles(control, row_count, 2, [](int, float, float, float, float) {}, l, t, r, b,
                               float(size % 5) * 11.0f);
        tln::ui::classic_tab_text(control, "tab", size & 1, l, t, r, b);
        tln::ui::classic_text_button(control, "button", size & 2, "help", l, t, r, b);
    }
    check(ImGui::GetWindowDrawList());
    tln::ui::end_classic_page();
    check(ImGui::GetBackgroundDrawList());
    ImGui::Render();
    return 0;
}
