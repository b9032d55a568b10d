// A profile document from the central service on arbitrary bytes: whatever
// it holds, the record keeps its members' ranges, and the same document
// applied twice gives the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "eng/json.h"
#include "server/accounts/accounts.h"
#include "server/server.h"

namespace {

void check(bool ok)
{
    if (!ok) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eng::json::Value doc;
    if (!eng::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), doc, nullptr,
                          64, size_t(1) << 16))
        return 0;
    if (doc.kind != eng::json::Kind::object) return 0;
    tlns::Accounts store;
    tlns::Account& a = store.apply_profile(doc);
    check(a.global_role <= 3 && a.sp_charge <= 100 && a.clan_rank <= 4);
    check(a.forces.size() <= doc.find("record").find("forces").members.size());
    for (const auto& [id, state] : a.weapon_state) check(state.condition <= 100);
    for (const auto& [id, count] : a.bags) check(id != 0 && count != 0);
    for (const tlns::Account::Gift& g : a.gifts) check(g.kind <= 3);
    const tln::proto::Profile profile = a.to_profile();
    const tln::proto::Inventory inventory = tlns::inventory_of(a, 1000);
    tlns::Account& again = store.apply_profile(doc);
    check(&again == &a);
    check(again.to_profile() == profile);
    check(tlns::inventory_of(again, 1000) == inventory);
    tln::proto::encode_inventory(inventory);
    return 0;
}
