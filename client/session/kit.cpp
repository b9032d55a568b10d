// The player's items and kit at the central service: wearing or taking off
// an item, using one, recharging SP and saving the force with its six
// weapons. Wearing and the kit change the session at once so the screens
// need not wait; a refusal does not change them back, and the next
// Inventory or Profile from the game server says what it really holds.
#include <algorithm>

#include "client/session/session.h"
#include "eng/text.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "game/service/json_read.h"
#include "game/service/shop_documents.h"

namespace tln {

namespace {

constexpr size_t result_text_max = 160;
constexpr uint8_t first_pack_force = 128;
constexpr const char* one_throwable_text =
    "The account service kept only one throwable: it needs its update to carry three.";

// The service knows a weapon by its key text; a pack weapon is the game
// server's and has none there.
eng::json::Value weapon_member(uint16_t id)
{
    if (id == Loadout::empty) return eng::json::Value("");
    if (id & pack_weapon_bit) return eng::json::Value();
    const std::string key = ware_key_text(shop_weapon, id);
    return key.empty() ? eng::json::Value() : eng::json::Value(key);
}

// One shop result for every reply, good or not.
QuasClient::Callback shop_result_of(Session& session)
{
    return [&session](const QuReply& reply) {
        if (!reply.ok()) {
            session.shop_results.push_back(
                {0, eng::clean_text(quas_error_text(reply), result_text_max)});
            return;
        }
        const bool ok = reply.json.find("ok").as_bool(false);
        session.shop_results.push_back(
            {uint8_t(ok ? 1 : 0), json_text(reply.json.find("text"), result_text_max)});
        session.read_me_member(reply.json);
    };
}

} // namespace

void Session::equip_item(uint16_t id)
{
    if (id >= first_pack_item_id) {
        proto::Equip equip;
        equip.item = id;
        send(proto::encode_equip(equip));
        return;
    }
    const size_t before = worn_items.size();
    std::erase(worn_items, id);
    if (worn_items.size() == before) worn_items.push_back(id);
    eng::json::Value body(eng::json::Kind::object);
    body["item"] = id;
    qu_post("/v1/item/equip", body, [this](const QuReply& reply) {
        if (!reply.ok()) {
            notices.push_back({2, eng::clean_text(quas_error_text(reply), result_text_max)});
            return;
        }
        if (!reply.json.find("ok").as_bool(false))
            notices.push_back({2, json_text(reply.json.find("text"), result_text_max)});
        read_me_member(reply.json);
    });
}

void Session::use_item(uint16_t id, uint8_t value, const std::string& text)
{
    eng::json::Value body(eng::json::Kind::object);
    body["item"] = id;
    body["value"] = value;
    body["text"] = text;
    qu_post("/v1/item/use", body, shop_result_of(*this));
}

void Session::recharge_sp()
{
    qu_post("/v1/recharge", eng::json::Value(), shop_result_of(*this));
}

void Session::set_loadout(uint8_t force, const Loadout& loadout)
{
    profile.force = force;
    profile.loadout = loadout;
    eng::json::Value body(eng::json::Kind::object);
    if (force < first_pack_force) body["force"] = force;
    eng::json::Value weapons(eng::json::Kind::array);
    for (uint16_t id : loadout.weapons)
        weapons.push_back(weapon_member(id));
    body["weapons"] = std::move(weapons);
    qu_post("/v1/loadout", body, [this, force, loadout](const QuReply& reply) {
        if (reply.ok()) {
            read_me_member(reply.json);
            // An account service that keeps one throwable drops the second
            // and third; a Profile may have replaced the kit meanwhile, so
            // the kit as it stands now is what counts.
            const auto kept = [&](uint16_t id) {
                return id >= pack_weapon_bit ||
                       std::find(profile.loadout.weapons.begin(), profile.loadout.weapons.end(),
                                 id) != profile.loadout.weapons.end();
            };
            if (!kept(loadout.weapons[4]) || !kept(loadout.weapons[5]))
                shop_results.push_back({0, one_throwable_text});
        }
        if (state != joined) return;
        proto::SetLoadout set;
        set.force = force;
        set.loadout = loadout;
        send(proto::encode_set_loadout(set));
        if (service_rev != 0) {
            last_refresh = now;
            send(proto::encode_refresh(service_rev));
        }
    });
}

} // namespace tln
