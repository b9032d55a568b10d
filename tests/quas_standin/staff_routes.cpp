// The stand-in's ID card paths and the central service's own staff tools
// over its accounts and registered servers. Test code.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "eng/text.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

// Registers five handlers through the account_route callback, which hands each the request and an
// account: an ID card lookup, setting the caller's card line, and staff paths to find accounts,
// edit one and list servers. They capture this, so the object must outlive the registered routes.
// Shared maps are read and written under mutex_, while checks needing only the request or the
// caller's role run before it is taken. A line stored by the card path shows up in later ID card
// lookups, because both use the account id as the key. The two lambdas in the middle give the
// staff paths a common refusal and a common account view.
void QuasStandin::add_card_and_staff_routes(const AccountRoute& account_route)
{
    account_route("POST", "/v1/idcard", [this](const StandinRequest& request,
                                               const StandinAccount&) {
        const std::string wanted = eng::to_lower(request.json().find("name").as_string());
        eng::json::Value doc;
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [token, account] : accounts_) {
            // Both sides are lower-cased, so "ABC" finds "abc". Accounts without a code name are
            // skipped, so an empty name in the request matches nobody. The first match in map
            // order answers.
            if (account.cn.empty() || eng::to_lower(account.cn) != wanted) continue;
            doc["found"] = true;
            doc["code_name"] = account.cn;
            doc["xp"] = account.xp;
            auto message = card_messages_.find(account.aid);
            // An account that never set a line gets an empty string, so the key is present in
            // every found answer.
            doc["message"] = message == card_messages_.end() ? std::string() : message->second;
            const eng::json::Value clan = clan_profile(account.cn);
            // Without a clan object both clan keys are left out rather than sent empty.
            if (clan.kind == eng::json::Kind::object) {
                doc["clan"] = clan.find("name");
                doc["clan_mark"] = clan.find("mark");
            }
            // The soldier as game servers dress them from the record: no
            // force sent is the first force, a slot not sent carries nothing.
            doc["force"] = std::max(account.record.force, 0);
            eng::json::Value& loadout = doc["loadout"] = eng::json::Value(eng::json::Kind::array);
            // The array has six entries whatever the record holds: with four stored, slots 4 and 5
            // become empty strings, and anything past the sixth is dropped.
            for (size_t slot = 0; slot < 6; ++slot)
                loadout.push_back(slot < account.record.loadout.size()
                                      ? account.record.loadout[slot]
                                      : std::string());
            // The record holds no character parts: the force's own uniform.
            doc["parts"] = eng::json::Value(eng::json::Kind::array);
            return StandinAnswer::json(200, doc);
        }
        // A miss is still a 200; callers must look at "found", not at the status.
        doc["found"] = false;
        return StandinAnswer::json(200, doc);
    });
    account_route("POST", "/v1/card", [this](const StandinRequest& request,
                                             const StandinAccount& account) {
        const std::string text = request.json().find("text").as_string();
        // A text of size 60 passes and 61 is refused, before anything is stored.
        if (text.size() > 60)
            return StandinAnswer::error(400, "A card's line has at most 60 letters.", "too_long");
        std::lock_guard<std::mutex> lock(mutex_);
        // Overwrites the earlier line. An empty text is stored too, and the lookup then shows the
        // same as for no line at all.
        card_messages_[account.aid] = text;
        eng::json::Value doc;
        doc["ok"] = true;
        doc["text"] = "Your card says so now.";
        return StandinAnswer::json(200, doc);
    });

    auto staff_only = [] {
        return StandinAnswer::error(403, "Only Quillon's staff may do that.", "no_right");
    };
    // What a find and an edit show of an account; mutex_ held.
    auto card_of = [](const StandinAccount& account) {
        eng::json::Value card;
        card["id"] = account.aid;
        card["username"] = "user" + std::to_string(account.aid);
        card["code_name"] = account.cn;
        card["global_role"] = account.grole;
        card["xp"] = account.xp;
        return card;
    };
    account_route("POST", "/v1/staff/find", [this, staff_only, card_of](
                                                 const StandinRequest& request,
                                                 const StandinAccount& staff) {
        // Any nonzero role may search; editing below asks for at least 2.
        if (staff.grole == 0) return staff_only();
        const std::string prefix = eng::to_lower(request.json().find("q").as_string());
        eng::json::Value doc;
        eng::json::Value& results = doc["results"];
        // Made an array up front so that a search with no hits answers an empty list.
        results = eng::json::Value(eng::json::Kind::array);
        // Held until the return, because found keeps pointers into accounts_ that are read again
        // while the cards are built.
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<const StandinAccount*> found;
        // An empty prefix matches every account that has a code name.
        for (const auto& [token, account] : accounts_)
            if (!account.cn.empty() && eng::to_lower(account.cn).starts_with(prefix))
                found.push_back(&account);
        // The map is walked in its own order, so sorting gives an order by code name. The
        // comparison is case-sensitive, unlike the match: "Zed" comes before "adam".
        std::sort(found.begin(), found.end(),
                  [](const StandinAccount* a, const StandinAccount* b) { return a->cn < b->cn; });
        for (const StandinAccount* account : found)
            results.push_back(card_of(*account));
        return StandinAnswer::json(200, doc);
    });
    account_route("POST", "/v1/staff/edit", [this, staff_only, card_of](
                                                 const StandinRequest& request,
                                                 const StandinAccount& staff) {
        if (staff.grole < 2) return staff_only();
        const eng::json::Value body = request.json();
        const std::string field = body.find("field").as_string();
        const std::string ref = body.find("account").as_string();
        // The staff tools name an account by its number, with or without "#".
        const char* digits = ref.c_str() + (ref.starts_with('#') ? 1 : 0);
        // strtoull would also take leading spaces or a sign, so the first character must be a
        // digit. "#12" and "12" both give 12, "abc" gives 0, and 0 is answered as no such account.
        const uint64_t aid = *digits >= '0' && *digits <= '9' ? std::strtoull(digits, nullptr, 10) : 0;
        std::lock_guard<std::mutex> lock(mutex_);
        StandinAccount* account = aid == 0 ? nullptr : account_with_id(aid);
        if (!account) return StandinAnswer::error(404, "No such account.", "no_account");
        std::optional<StandinAnswer> refusal;
        // A true result means the field was handled here, with refusal set if the edit was turned
        // down. On false the branches below try the field by name.
        if (edit_record(*account, field, body.find("value").as_uint(0), body.find("text").as_string(),
                        refusal)) {
            if (refusal) return *refusal;
        } else if (field == "code_name") {
            // The code name field's size, which the accounts file keeps.
            const std::string name = body.find("text").as_string();
            if (name.empty() || name.size() > 16)
                return StandinAnswer::error(
                    400,
                    eng::format("A code name has 1 to 16 characters; this one has %zu.", name.size()),
                    "bad_value");
            account->cn = name;
        } else if (field == "xp") {
            account->xp = uint32_t(body.find("value").as_uint(0));
        } else if (field == "grant_box") {
            if (!grant_box(account->aid, body.find("text").as_string(), body.find("value").as_uint(0)))
                return StandinAnswer::error(400, "No such box, or not that many.", "bad_value");
        } else {
            return StandinAnswer::error(400, "The stand-in edits no " + field + ".", "bad_field");
        }
        // Reached only once an edit went through, since every refusal returns earlier; a failed
        // edit leaves the revision alone.
        ++account->rev;
        eng::json::Value doc;
        doc["ok"] = true;
        doc["text"] = "Saved.";
        doc["card"] = card_of(*account);
        // Staff editing their own account learn of it as any change of theirs.
        if (account->aid == staff.aid) doc["me"] = profile_of(*account);
        return StandinAnswer::json(200, doc);
    });
    account_route("GET", "/v1/staff/servers", [this, staff_only](const StandinRequest&,
                                                                 const StandinAccount& staff) {
        if (staff.grole == 0) return staff_only();
        eng::json::Value doc;
        eng::json::Value& list = doc["servers"];
        list = eng::json::Value(eng::json::Kind::array);
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, key] : servers_by_id_) {
            // push_back returns the element inside the list, so the fields are filled in place.
            eng::json::Value& entry = list.push_back(eng::json::Value(eng::json::Kind::object));
            entry["id"] = id;
            entry["name"] = "Server " + std::to_string(id);
            entry["address"] = "127.0.0.1";
            entry["port"] = 27240;
        }
        return StandinAnswer::json(200, doc);
    });
}

} // namespace tlntest
