// The stand-in's shop, item and kit paths, and the game server's sale and
// sell-back paths that settle what the players asked for. Test code.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "eng/text.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

eng::json::Value ok_reply()
{
    eng::json::Value doc(eng::json::Kind::object);
    doc["ok"] = true;
    return doc;
}

} // namespace

// Walks all accounts, since accounts_ is keyed by token and not by id. The pointer leads into
// accounts_ itself, so changes made through it are kept; use it only while mutex_ is held. Null
// when no account has the id.
StandinAccount* QuasStandin::account_with_id(uint64_t aid)
{
    for (auto& [token, account] : accounts_)
        if (account.aid == aid) return &account;
    return nullptr;
}

// Raises the account's revision and then builds the profile, so call it after the balance or items
// have changed, or the reply shows the old state. It takes no lock: the callers here hold mutex_
// already. An unknown id gives a default Value and changes nothing.
eng::json::Value QuasStandin::changed_profile(uint64_t aid)
{
    StandinAccount* held = account_with_id(aid);
    if (!held) return eng::json::Value();
    ++held->rev;
    return profile_of(*held);
}

// Returns a copy made under the lock, so the caller can read it while routes go on adding sales.
// Calling this from a handler that holds mutex_ would lock it twice.
std::vector<eng::json::Value> QuasStandin::sales() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sales_;
}

// The handlers here parse the request body first and then hold mutex_ until they return, so each
// one's lookups and changes happen as one step. Those under account_route are given the caller's
// account, while the two server paths take the account id from the body.
void QuasStandin::add_shop_routes(const AccountRoute& account_route)
{
    account_route("POST", "/v1/approval",
                  [this](const StandinRequest& request, const StandinAccount& account) {
                      const eng::json::Value body = request.json();
                      std::lock_guard<std::mutex> lock(mutex_);
                      Approval approval{account.aid, body.find("amount").as_uint(0),
                                        body.find("currency").as_uint(0)};
                      // The counter goes up with each approval, so two for the same account never
                      // share a key: account 7 with the counter reaching 3 gets "ap-7-3".
                      const std::string text = eng::format("ap-%llu-%llu",
                                                           (unsigned long long)account.aid,
                                                           (unsigned long long)++approvals_made_);
                      approvals_[text] = approval;
                      eng::json::Value doc = ok_reply();
                      doc["approval"] = text;
                      return StandinAnswer::json(200, doc);
                  });

    // A sale settles only with an approval given to that account for that
    // amount, once.
    route("POST", "/v1/server/sale", [this](const StandinRequest& request) {
        const eng::json::Value body = request.json();
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t aid = body.find("account").as_uint(0);
        auto it = approvals_.find(body.find("approval").as_string());
        // Account, amount and currency must all equal what was stored. A field left out reads as 0
        // here just as it did when the approval was made.
        if (it == approvals_.end() || it->second.aid != aid ||
            it->second.amount != body.find("amount").as_uint(0) ||
            it->second.currency != body.find("currency").as_uint(0))
            return StandinAnswer::error(403, "That approval is not for this sale.", "bad_approval");
        // Copied out first, because the erase below ends the iterator's use. Currency 0 is SP and
        // any other value is coins.
        const uint64_t amount = it->second.amount;
        const bool in_sp = it->second.currency == 0;
        approvals_.erase(it);
        // Recorded as soon as the approval matches, so sales_ also holds requests that a check
        // further down refuses.
        sales_.push_back(body);
        eng::json::Value doc = ok_reply();
        StandinAccount* buyer = account_with_id(aid);
        // The buyer receives the goods unless "to" names someone else. Both pointers are null when
        // the id has no account.
        StandinAccount* receiver = buyer;
        const std::string to = body.find("to").as_string();
        if (!to.empty()) {
            const std::string known = known_code_name(to);
            if (known.empty())
                return StandinAnswer::error(404, "No soldier is called " + to + ".", "no_player");
            for (auto& [token, account] : accounts_)
                if (account.cn == known) {
                    // The reply carries the receiver's id, as the request gave only a name.
                    doc["to"] = account.aid;
                    receiver = &account;
                }
        }
        // Nothing is charged for what the record cannot take.
        if (receiver)
            if (std::optional<StandinAnswer> refusal = sale_refusal(*receiver, body)) return *refusal;
        // A gift to the buyer's own name leaves both pointers equal and skips the gift rules.
        if (buyer && receiver && receiver != buyer)
            if (std::optional<StandinAnswer> refused = gift_refusal(*buyer, *receiver)) return *refused;
        // A buyer short of the price gets nothing and pays nothing.
        if (buyer && amount > (in_sp ? buyer->sp : buyer->coins))
            return in_sp ? StandinAnswer::error(409, "Not enough SP: it costs SP " +
                                                         eng::group_thousands(amount) +
                                                         ", nothing was bought.",
                                                "no_sp")
                         : StandinAnswer::error(409, "Not enough coins: it takes " +
                                                         eng::group_thousands(amount) +
                                                         (amount == 1 ? " coin" : " coins") +
                                                         ", nothing was bought.",
                                                "no_coins");
        // The check above leaves amount no larger than the balance, so neither the cast nor the
        // subtraction can wrap.
        if (buyer && in_sp) buyer->sp -= uint32_t(amount);
        if (buyer && !in_sp) buyer->coins -= uint32_t(amount);
        if (receiver) grant_sale(*receiver, body);
        // Reached only once every refusal has been passed, so a refused sale does not mark the
        // account as settled.
        settled_for_.insert(aid);
        // The profile sent back is the buyer's, also when the goods went to another account.
        doc["me"] = changed_profile(aid);
        return StandinAnswer::json(200, doc);
    });
    route("POST", "/v1/server/sellback", [this](const StandinRequest& request) {
        const eng::json::Value body = request.json();
        std::lock_guard<std::mutex> lock(mutex_);
        sales_.push_back(body);
        eng::json::Value doc = ok_reply();
        const uint64_t paid = body.find("amount").as_uint(0);
        doc["paid"] = paid;
        if (StandinAccount* seller = account_with_id(body.find("account").as_uint(0))) {
            // Added in 64 bits and capped, so a balance near the top stays there instead of
            // wrapping: 4294967000 plus 1000 gives 4294967295.
            seller->sp = uint32_t(std::min<uint64_t>(uint64_t(seller->sp) + paid, UINT32_MAX));
            settled_for_.insert(seller->aid);
        }
        // Built after the payment, so the profile shows the new balance.
        doc["me"] = changed_profile(body.find("account").as_uint(0));
        return StandinAnswer::json(200, doc);
    });

    // The configuration is copied into the reply under the lock, and the same one goes to every
    // account that asks.
    account_route("GET", "/v1/qushop", [this](const StandinRequest&, const StandinAccount&) {
        std::lock_guard<std::mutex> lock(mutex_);
        eng::json::Value doc(eng::json::Kind::object);
        doc["config"] = central_shop_;
        return StandinAnswer::json(200, doc);
    });

    // Every small service agrees, says so and sends the changed profile; a
    // mending names the weapon it mended.
    for (const char* path :
         {"/v1/spray", "/v1/shop/coins", "/v1/shop/repair", "/v1/shop/sell", "/v1/gift/open",
          "/v1/shop/horror", "/v1/shop/crate", "/v1/shop/bag/buy", "/v1/item/equip",
          "/v1/item/use", "/v1/recharge", "/v1/loadout"}) {
        // One handler serves all these paths. It looks at no field but "weapon" and changes no
        // balance; only the account's revision moves.
        account_route("POST", path,
                      [this](const StandinRequest& request, const StandinAccount& account) {
                          const eng::json::Value body = request.json();
                          std::lock_guard<std::mutex> lock(mutex_);
                          eng::json::Value doc = ok_reply();
                          doc["text"] = "Done.";
                          const eng::json::Value& weapon = body.find("weapon");
                          // Echoed only when it is a string, so a request without a weapon gets a
                          // reply without that field.
                          if (weapon.kind == eng::json::Kind::string) doc["weapon"] = weapon;
                          // The account handed in is const, so the revision is raised on the
                          // stored one, found again by its id.
                          doc["me"] = changed_profile(account.aid);
                          return StandinAnswer::json(200, doc);
                      });
    }
}

} // namespace tlntest
