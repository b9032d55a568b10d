/*
 * Shop and account helpers built around one saved shop configuration, shared through a
 * function-local static that starts empty. Putting it back sends that copy to the server and keeps
 * it, so it can be sent again.
 */
#include "autotest/scenarios/shop_common.h"

#include <algorithm>

#include "client/app.h"
#include "eng/text.h"
#include "game/rules/weapons.h"
#include "game/service/account_documents.h"

namespace tln::autotest {

std::optional<ShopConfig>& saved_shop()
{
    static std::optional<ShopConfig> saved;
    return saved;
}

void put_shop_back(App& app)
{
    if (saved_shop()) app.session.save_server_shop(*saved_shop());
}

void own_staff_edit(App& app, proto::AccountField field, uint32_t value, const std::string& text)
{
    // The account is named by its number, so id 42 goes out as "#42".
    const std::string account = eng::format("#%llu", (unsigned long long)app.session.account_id);
    app.session.global_staff_edit(account, field, value, text);
}

const WeaponInfo* issued_m4a1()
{
    const WeaponInfo* found = nullptr;
    // There is no early exit, so a later match replaces an earlier one; null when none matches.
    for (const WeaponInfo& weapon : weapons())
        if (weapon.code == "m4a1" && weapon.special == 0 && weapon.skin.empty()) found = &weapon;
    return found;
}

const WeaponInfo* fixture_k2()
{
    return weapon_by_name("A011");
}

bool rented_for_a_week(int64_t seconds_left)
{
    // At 86400 seconds a day, 518400 left is exactly six days and fails, while 518401 passes.
    return seconds_left >= 518401 && seconds_left <= 604800;
}

uint32_t time_left_argument(int64_t seconds_left)
{
    if (seconds_left < 0) return 0xFFFFFFFFu;
    // The cap stops one short of 0xFFFFFFFF, so a huge remainder is never taken for the permanent
    // value.
    return uint32_t(std::min<int64_t>(seconds_left, 0xFFFFFFFEu));
}

ShopConfig shop_with_fixture_edits(const ShopConfig& in_force)
{
    ShopConfig shop = in_force;
    if (const WeaponInfo* k2 = fixture_k2())
        shop.set_entry(shop_weapon, k2->id, true, {ShopOffer{0, k2->price}}, true);
    shop.marquee = fixture_marquee;
    return shop;
}

std::string card_text(const IdCard* card, bool& missed)
{
    if (!card) {
        missed = true;
        return "no card came";
    }
    missed = card->message.empty();
    return eng::format("%s: %u games, the line ", card->code_name.c_str(), unsigned(card->matches)) +
           "\"" + card->message + "\"";
}

} // namespace tln::autotest
