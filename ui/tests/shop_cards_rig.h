// The shop cards on a bare application: one card drawn into a cell of a
// classic page, its buttons pressed by moving the mouse over them, the
// session's catalogue state and the shop in force set by hand. Test code.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/proto/join.h"
#include "game/rules/forces.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "gui/motion.h"
#include "gui/notifications.h"
#include "ui/kit/classic/cards.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/social/card_faces.h"
#include "ui/tests/bare_menu_rig.h"

namespace cardtest {

constexpr float cell_left = 100, cell_top = 100;

inline tln::ui::Card cell(bool selected = false)
{
    return {cell_left, cell_top, cell_left + 203, cell_top + 144, 0, false, selected};
}

struct CardsRig : menutest::BareMenuRig {
    TlnGui::MotionSettings motion;
    std::string status;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        motion = *TlnGui::GetMotionSettings();
        TlnGui::GetMotionSettings()->window_animations = false;
        tln::ui::set_status_sink(&status);
        app.session.inventory_time = app.frame_time;
        app.session.server_shop = tln::ShopConfig{};
    }
    void TearDown() override
    {
        tln::ui::set_status_sink(nullptr);
        *TlnGui::GetMotionSettings() = motion;
        BareMenuRig::TearDown();
    }

    // The shop in force sells the ware with these offers.
    void sell(uint8_t kind, uint16_t id, std::vector<tln::ShopOffer> offers, bool listed = true)
    {
        app.session.server_shop->set_entry(kind, id, listed, std::move(offers), true);
    }
    // A weapon owned with `left` seconds (0xFFFFFFFF for good) at the rig's clock.
    void own_weapon(uint16_t id, uint32_t left = tln::proto::held_for_good, uint8_t condition = 100)
    {
        app.session.owned_weapons.push_back(id);
        app.session.weapon_states.push_back({id, left, condition});
        app.session.inventory_time = app.frame_time;
    }

    // One frame of the card drawn by `draw` on a classic page.
    template <class Draw> void show(const Draw& draw)
    {
        frame([&] {
            if (tln::ui::begin_classic_page("##cards")) draw();
            tln::ui::end_classic_page();
        });
    }
    template <class Draw> void hover(float x, float y, const Draw& draw)
    {
        tln::ui::set_classic_space();
        const ImVec2 at = tln::ui::classic_to_screen(x, y);
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        status.clear();
        show(draw);
        show(draw);
    }
    // Presses the button at `place` (1 the rightmost) of the cell.
    template <class Draw> void press(int place, const Draw& draw)
    {
        const tln::ui::Card c = cell();
        hover(c.right - 48.0f * float(place) + 20, c.bottom - 15, draw);
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        show(draw);
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        show(draw);
    }
    std::string last_toast() const
    {
        const int n = TlnGui::GetNotificationCount();
        return n > 0 ? std::string(TlnGui::GetNotification(n - 1)->text) : std::string();
    }
};

inline const tln::WeaponInfo& weapon(const char* code)
{
    const tln::WeaponInfo* w = tln::weapon_by_code(code);
    EXPECT_NE(w, nullptr) << code;
    static const tln::WeaponInfo none;
    return w ? *w : none;
}

// The first built-in weapon for sale of that slot, other than `besides`.
inline const tln::WeaponInfo& sold_weapon(uint8_t slot, uint16_t besides = 0xFFFF)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == slot && w.price != 0 && !w.special && !tln::is_default_weapon(w.id) &&
            w.id != besides)
            return w;
    ADD_FAILURE() << "no weapon of slot " << int(slot);
    static const tln::WeaponInfo none;
    return none;
}

} // namespace cardtest
