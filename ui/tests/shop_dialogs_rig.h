// The shop's dialogs over the weapon shop page on a bare application with
// the fixture's layouts, its session joined to a listening loopback host
// and signed in at the stand-in service: clicks at the dialogs' classic
// places, the tooltips they leave, and what reached the host or the
// service. Test code.
#pragma once

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app.h"
#include "client/ui_state.h"
#include "game/proto/shop.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "gui/motion.h"
#include "ui/kit/classic/draw.h"
#include "ui/social/shop.h"
#include "ui/tests/menu_page_rig.h"

namespace dialogtest {

struct ShopDialogs : menutest::MenuPageRig {
    std::string status;
    tln::UiState& u = *app.ui;
    tln::Session& s = app.session;
    TlnGui::MotionSettings motion;

    void SetUp() override
    {
        MenuPageRig::SetUp();
        // Colours are read from the vertices: no fading in.
        motion = *TlnGui::GetMotionSettings();
        TlnGui::GetMotionSettings()->window_animations = false;
        app.screen = tln::Screen::shop;
        u.shop_kind = 0;
        s.server_shop = tln::ShopConfig{};
        s.inventory_time = app.frame_time;
        // A sale is approved only for a server the session knows.
        s.server_info = tln::proto::ServerInfo{};
        s.server_info->id = 4242;
        draw = [this] {
            if (app.screen == tln::Screen::shop) tln::shop_page(app);
        };
        tln::ui::set_status_sink(&status);
        run(3);
    }
    void TearDown() override
    {
        tln::ui::set_status_sink(nullptr);
        *TlnGui::GetMotionSettings() = motion;
        MenuPageRig::TearDown();
    }
    std::string hover(float x, float y)
    {
        status.clear();
        move_to(x, y);
        return status;
    }
    void sell(uint8_t kind, uint16_t id, std::vector<tln::ShopOffer> offers, bool listed = true,
              bool giftable = true)
    {
        s.server_shop->set_entry(kind, id, listed, std::move(offers), giftable);
    }
    void own_weapon(uint16_t id, uint32_t left = tln::proto::held_for_good, uint8_t condition = 100)
    {
        s.owned_weapons.push_back(id);
        s.weapon_states.push_back({id, left, condition});
        s.inventory_time = app.frame_time;
    }
    // Every colour of the vertices the GUI drew last.
    bool drew_colour(uint32_t colour) const
    {
        const ImDrawData* data = ImGui::GetDrawData();
        if (!data) return false;
        for (const ImDrawList* list : data->CmdLists)
            for (const ImDrawVert& v : list->VtxBuffer)
                if (v.col == colour) return true;
        return false;
    }
    // Everything of that message id the host took, decoded.
    std::vector<tln::proto::Buy> buys() const
    {
        std::vector<tln::proto::Buy> out;
        for (const tln::proto::Bytes& m : link.received) {
            tln::proto::Buy b;
            if (m[0] == uint8_t(tln::proto::Msg::Buy) && tln::proto::decode_buy(m, b)) out.push_back(b);
        }
        return out;
    }
    std::vector<tln::proto::SendGift> gifts() const
    {
        std::vector<tln::proto::SendGift> out;
        for (const tln::proto::Bytes& m : link.received) {
            tln::proto::SendGift g;
            if (m[0] == uint8_t(tln::proto::Msg::SendGift) && tln::proto::decode_send_gift(m, g))
                out.push_back(g);
        }
        return out;
    }
};

// The first built-in weapon for sale of the slot that the player may sell.
inline const tln::WeaponInfo& sold_weapon(uint8_t slot)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == slot && tln::weapon_is_sellable(w)) return w;
    ADD_FAILURE() << "no weapon of slot " << int(slot);
    static const tln::WeaponInfo none;
    return none;
}

// The first built-in item that fits.
template <class Fits> const tln::ItemInfo& item_where(Fits fits)
{
    for (const tln::ItemInfo& i : tln::items())
        if (fits(i)) return i;
    ADD_FAILURE() << "no such item";
    static const tln::ItemInfo none;
    return none;
}

inline const tln::ItemInfo& item_of_function(uint8_t function)
{
    return item_where([&](const tln::ItemInfo& i) { return i.usable == 1 && i.function == function; });
}

} // namespace dialogtest
