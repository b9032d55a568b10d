// Arbitrary bytes read as a classic page, then drawn by the page drawer and
// offered to every node widget in a GUI frame without a renderer, under a
// sheet set whose sprites the pages may name: no crash, no draw list past
// what 16-bit indices reach, every vertex a number.
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "data/document.h"
#include "eng/gfx/device.h"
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
        const char* names[] = {"a", "b", "c", "ready_1", "value_bottom_1", "durability_bar_1"};
        for (uint32_t i = 0; i < 6; ++i) {
            set.sprites.push_back({names[i], 0, 0, int(i) * 8, 32, int(i) * 8 + 8 * int(i + 1)});
            set.sprite_index[names[i]].push_back(i);
        }
        auto texture = std::make_shared<StandInTexture>();
        texture->desc.width = 64;
        texture->desc.height = 256;
        set.textures.push_back(texture);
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
        float l, t, r, b;
        tln::ui::node_rect(page, id, l, t, r, b);
    }
    tln::ui::classic_durability(~0u, 0, 0, 100, 10, float(size % 3) / 2.0f);
    check(ImGui::GetWindowDrawList());
    tln::ui::end_classic_page();
    check(ImGui::GetBackgroundDrawList());
    ImGui::Render();
    return 0;
}
