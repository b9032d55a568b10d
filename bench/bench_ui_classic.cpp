// The classic page on the CPU (goal: within 1 ms a frame):
//   BM_ClassicPage  one GUI frame, new frame to render without a renderer,
//                   of a page of 120 nodes (buttons, tab rows with their
//                   tabs, arrow bars, value bars, texts, scrolling texts,
//                   pictures, frames, a list box with its columns, a card
//                   grid) drawn by the page drawer, with 40 node widgets,
//                   the list box of 40 rows and the grid of 30 cards (each
//                   face a picture, two texts and two card buttons) over it;
//                   argument 0 draws the page alone.
//   BM_PageParse    reading that page's text into nodes.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/headless_gui.h"
#include "data/document.h"
#include "eng/gfx/device.h"
#include "ui/kit/classic/cards.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/page.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sheets.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace {

// Gives the sprites a texture without a graphics device. Nothing is rendered here, so the handle
// only has to be some fixed number.
struct StandInTexture : eng::Texture {
    uint64_t native_handle() const override { return 42; }
};

// 20 buttons, 4 tab rows of 4 tabs, 8 arrow bars, 8 value bars, 33 texts,
// 8 scrolling texts, 8 pictures, 8 frames, a list box of 3 columns, a card
// grid, the backdrop and the root: 120.
std::string page_text()
{
    // The WINDOW brace stays open through all the appends below and is closed by the return, which
    // makes every other node a descendant of this one.
    std::string s = "WINDOW {\nID 1\nRECT 0 0 1024 768\nIMAGE { ID 2; RECT 0 0 1024 768; BACKCOLOR 255 20 20 20 }\n";
    // Places slot i on a grid of 8 columns, 125 apart, and rows 30 apart. Slot 20 with size 120 by
    // 24 gives x = 500 and y = 60, so "500 60 620 84".
    auto rect = [](int i, int w, int h) {
        const int x = (i % 8) * 125, y = (i / 8) * 30;
        return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + w) + " " +
               std::to_string(y + h);
    };
    // Next free grid cell. The nodes use 109 cells, 0 to 108, so the last row starts at y = 390
    // and ends by 418, above the card grid at 440 and the list box at 470. Cells from 112 on would
    // start at 420 and could run into the card grid.
    int slot = 0;
    for (int i = 0; i < 20; ++i)
        s += "BUTTON { ID " + std::to_string(100 + i) + "; RECT " + rect(slot++, 64, 24) + "; UNITTEX btn }\n";
    for (int r = 0; r < 4; ++r) {
        // The row itself takes no cell: it shares the corner of its first tab, and slot moves on
        // by 4 after the tabs. Tab ids are 210 + r * 10 + t, so row 203 holds 240 to 243 and no id
        // meets those of the rows, 200 to 203.
        s += "TABCTRL { ID " + std::to_string(200 + r) + "; RECT " + rect(slot, 120, 24) + "\n";
        for (int t = 0; t < 4; ++t)
            s += "TAB { ID " + std::to_string(210 + r * 10 + t) + "; RECT " + rect(slot + t, 30, 24) + "; UNITTEX tab }\n";
        slot += 4;
        s += "}\n";
    }
    for (int i = 0; i < 8; ++i)
        s += "HORIZBAR { ID " + std::to_string(300 + i) + "; RECT " + rect(slot++, 120, 20) + "; LEFTUT arrow; RIGHTUT arrow }\n";
    for (int i = 0; i < 8; ++i)
        s += "VALUEBAR { ID " + std::to_string(400 + i) + "; RECT " + rect(slot++, 120, 12) + "; BOTTOMUT trough; BARUT bar }\n";
    for (int i = 0; i < 33; ++i)
        s += "TEXT { ID " + std::to_string(500 + i) + "; RECT " + rect(slot++, 120, 18) + "; TEXT \"Label " + std::to_string(i) + "\"; FONTCOLOR 255 230 230 230 }\n";
    for (int i = 0; i < 8; ++i)
        s += "FLOWTEXT { ID " + std::to_string(600 + i) + "; RECT " + rect(slot++, 120, 18) + "; MSG \"News of the day\" }\n";
    for (int i = 0; i < 8; ++i)
        s += "IMAGE { ID " + std::to_string(700 + i) + "; RECT " + rect(slot++, 60, 28) + "; UNITTEX picture }\n";
    for (int i = 0; i < 8; ++i)
        s += "LINEFRAME { ID " + std::to_string(800 + i) + "; RECT " + rect(slot++, 120, 28) + " }\n";
    s += "LISTBOX { ID 900; RECT 560 470 1000 700; SCROLLID 1\n"
         "COLUMN { TITLE \"Room\"; WIDTH 200 }\nCOLUMN { TITLE \"Map\"; WIDTH 120 }\nCOLUMN { TITLE \"Players\" }\n}\n";
    s += "BTNON3BTNCTRL { ID 950; RECT 20 440 661 740 }\n";
    return s + "}\n";
}

// Counts the node itself and everything below it, so a leaf gives 1. The benchmark reports the
// result, which shows whether a change to page_text() still yields 120.
size_t count_nodes(const tln::ui::Page& node)
{
    size_t n = 1;
    for (const tln::ui::Page& child : node.children) n += count_nodes(child);
    return n;
}

// Registers its own set with the UI by address and takes it back when destroyed. The object must
// therefore stay where it is and outlive every frame that draws sprites.
struct Sheets {
    tln::ui::SheetSet set;
    Sheets()
    {
        set.sheets.push_back({"main", "sheet.png"});
        const char* names[] = {"btn", "tab", "arrow", "trough", "bar", "picture"};
        const int heights[] = {96, 72, 48, 12, 12, 64};
        for (uint32_t i = 0; i < 6; ++i) {
            // Sprites are strips 32 wide, side by side: "arrow", i = 2, spans x 64 to 96 and y 0
            // to 48. sprite_index holds positions in set.sprites, so i has to equal the place each
            // sprite is pushed to.
            set.sprites.push_back({names[i], 0, int(i) * 32, 0, int(i) * 32 + 32, heights[i]});
            set.sprite_index[names[i]].push_back(i);
        }
        // The list box's highlight and scroll buttons.
        for (const char* name : {"list_selected_1", "scroll_up_button_1", "scroll_down_button_1"}) {
            // Read before the push, so it is the index the new sprite will get: 6, 7 and 8 here.
            // The offset 6 is the number of sprites above; adding one there moves these down by
            // 40.
            const uint32_t i = uint32_t(set.sprites.size());
            set.sprites.push_back({name, 0, 192, int(i - 6) * 40, 256, int(i - 6) * 40 + 40});
            set.sprite_index[name].push_back(i);
        }
        // The card grid's plates and the card buttons.
        for (const char* name : {"item_bottom_1", "buy_1", "view_1"}) {
            // These get 9, 10 and 11, so the offset 9 likewise depends on the two lists before.
            const uint32_t i = uint32_t(set.sprites.size());
            set.sprites.push_back({name, 0, 160, int(i - 9) * 60, 192, int(i - 9) * 60 + 60});
            set.sprite_index[name].push_back(i);
        }
        auto texture = std::make_shared<StandInTexture>();
        // 256 by 256 holds every rectangle above: the furthest right edge is 256 and the lowest
        // bottom edge 180.
        texture->desc.width = 256;
        texture->desc.height = 256;
        set.textures.push_back(texture);
        tln::ui::set_sheets(&set);
    }
    ~Sheets() { tln::ui::set_sheets(nullptr); }
};

void BM_ClassicPage(benchmark::State& state)
{
    HeadlessGui gui(1600, 900);
    tln::ui::apply_style(ImGui::GetStyle());
    tln::ui::set_fonts(gui.host);
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    Sheets sheets;
    tln::ui::PageHolder page = cv1::data::TextDocument::parse(page_text());
    if (!page) {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed before page is used.
        state.SkipWithError("the page does not parse");
        return;
    }
    const bool widgets = state.range(0) != 0;
    // Node 600 is left to node_flowtext, which gives it other text. The list is passed for both
    // arguments, so the page drawer does the same work with and without the widgets.
    const int32_t skip[] = {600};
    const std::string_view labels[] = {"Rooms", "Chat"};
    std::vector<tln::ui::ListRow> rows(40);
    for (int i = 0; i < 40; ++i) {
        tln::ui::ListCell room, map, players;
        room.text = "Room " + std::to_string(i + 1);
        room.bold = true;
        room.sprite = tln::ui::sprite(sheets.set, "picture", 0, 1);
        map.text = "Shanghai";
        players.text = std::to_string(i % 17) + " / 16";
        players.align = 1;
        // The row carries i as its id beside the cells. Row 17 reads "Room 18" and "0 / 16", since
        // i % 17 starts again there.
        rows[size_t(i)] = {{room, map, players}, i};
    }
    const std::string ware_names[3] = {"Rifle", "Helmet", "Spray"};
    double clock = 0;
    int clicks = 0;
    // Called by the card grid with each card's rectangle, from which all positions are taken.
    // Button ids are 4 * index and 4 * index + 1, so card 7 uses 28 and 29 and no two cards share
    // one.
    const tln::ui::CardDrawer face = [&](const tln::ui::Card& card) {
        tln::ui::classic_sprite("picture", 0, 1, ~0u, card.left + 30, card.top + 24, card.right - 30, card.bottom - 34);
        tln::ui::classic_text(ware_names[card.index % 3], 0xFFE6E6E6, 0, true, card.left + 6, card.top + 4, card.right - 6, card.top + 22, 12);
        tln::ui::classic_text("SP 12,500", 0xFF5AE8E0, 2, true, card.left + 6, card.bottom - 50, card.right - 6, card.bottom - 32, 11);
        clicks += tln::ui::card_button(4 * card.index, "buy_1", card.index % 4 != 0, "Buy it", card.right - 96, card.bottom - 27);
        clicks += tln::ui::card_button(4 * card.index + 1, "view_1", true, "Look at it", card.right - 48, card.bottom - 27);
    };
    auto frame = [&] {
        // Time moves by a fixed sixtieth of a second per frame, so animations advance equally
        // however fast the machine runs.
        clock += 1.0 / 60.0;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        tln::ui::begin_classic_page("##page_bench");
        // The page comes first because the widgets are drawn over it, and both have to lie between
        // the begin and end calls of the classic page.
        tln::ui::draw_page(page, skip);
        if (widgets) {
            for (int i = 0; i < 20; ++i) clicks += tln::ui::node_button(page, 100 + i, i % 5 != 0, nullptr, "help", i == 3);
            // Only the first row gets labels, two for its four tabs; the others pass an empty
            // span.
            for (int r = 0; r < 4; ++r) clicks += tln::ui::node_tabs(page, 200 + r, 211, {}, r == 0 ? std::span(labels) : std::span<const std::string_view>());
            for (int i = 0; i < 4; ++i) clicks += tln::ui::node_horizbar(page, 300 + i, "Shanghai", true);
            for (int i = 0; i < 4; ++i) tln::ui::node_valuebar(page, 400 + i, ~0u, 0.6f);
            for (int i = 0; i < 6; ++i) tln::ui::node_text(page, 500 + i, "A value", ~0u, i % 3, true);
            tln::ui::node_flowtext(page, 600, "The screen's own news");
            tln::ui::node_text_fit(page, 520, "A wrapped text of a few words in its node", ~0u);
            clicks += tln::ui::node_listbox(page, 900, rows.data(), 40, 5).row_id;
            clicks += tln::ui::node_card_grid(page, 950, 30, 4, face);
        }
        tln::ui::end_classic_page();
        ImGui::Render();
    };
    // Untimed frames take the work that only the first ones do, such as creating windows and
    // baking glyphs.
    for (int i = 0; i < 4; ++i) frame();
    for (auto _ : state) frame();
    benchmark::DoNotOptimize(clicks);
    state.counters["nodes"] = double(count_nodes(*page));
}
BENCHMARK(BM_ClassicPage)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PageParse(benchmark::State& state)
{
    const std::string text = page_text();
    for (auto _ : state) {
        // The page is also destroyed within each pass, so the time covers building the nodes and
        // freeing them.
        auto page = cv1::data::TextDocument::parse(text);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_PageParse)->Unit(benchmark::kMicrosecond);

} // namespace
