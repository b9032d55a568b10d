// The stand-in's clans: founding, asking a soldier in and answering, the
// player's clan document and the directory; clan chat is taken and
// dropped. Enough for two players to meet in a clan. Test code.
#include <algorithm>
#include <string>

#include "eng/text.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

eng::json::Value array() { return eng::json::Value(eng::json::Kind::array); }

} // namespace

// mutex_ held.
QuasStandin::StandinClan* QuasStandin::clan_of(const std::string& code_name)
{
    for (auto& [name, clan] : clans_)
        for (const auto& [member, rank] : clan.members)
            if (member == code_name) return &clan;
    return nullptr;
}

eng::json::Value QuasStandin::clan_document(const std::string& code_name)
{
    eng::json::Value doc(eng::json::Kind::object);
    const StandinClan* clan = clan_of(code_name);
    doc["member"] = clan != nullptr;
    if (!clan) {
        doc["applied"] = "";
        for (const auto& [key, asked] : clans_)
            if (std::find(asked.applicants.begin(), asked.applicants.end(), code_name) !=
                asked.applicants.end())
                doc["applied"] = asked.name;
        auto invites = clan_invites_.find(code_name);
        if (invites != clan_invites_.end() && !invites->second.empty())
            doc["invite"] = invites->second.front();
        return doc;
    }
    doc["name"] = clan->name;
    doc["master"] = clan->master;
    doc["notice"] = clan->notice;
    doc["founded"] = "2026-12-29";
    doc["mark"] = clan->mark;
    doc["open"] = clan->open;
    eng::json::Value members = array();
    for (const auto& [member, rank] : clan->members) {
        eng::json::Value m;
        m["name"] = member;
        m["rank"] = rank;
        m["online"] = true;
        members.items.push_back(m);
        if (member == code_name) doc["my_rank"] = rank;
    }
    doc["members"] = members;
    doc["applicants"] = array();
    for (const std::string& name : clan->applicants) {
        eng::json::Value applicant;
        applicant["name"] = name;
        doc["applicants"].items.push_back(applicant);
    }
    doc["log"] = array();
    for (const std::string& line : clan->log) {
        eng::json::Value entry;
        entry["text"] = line;
        doc["log"].items.push_back(entry);
    }
    return doc;
}

void QuasStandin::add_clan_routes(const AccountRoute& account_route)
{
    account_route("GET", "/v1/clan", [this](const StandinRequest&, const StandinAccount& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        return StandinAnswer::json(200, clan_document(a.cn));
    });
    account_route("GET", "/v1/clans", [this](const StandinRequest&, const StandinAccount&) {
        std::lock_guard<std::mutex> lock(mutex_);
        eng::json::Value doc;
        doc["clans"] = array();
        for (const auto& [name, clan] : clans_) {
            eng::json::Value c;
            c["name"] = clan.name;
            c["owner"] = clan.master;
            c["notice"] = clan.notice;
            c["members"] = clan.members.size();
            c["mark"] = clan.mark;
            c["open"] = clan.open;
            doc["clans"].items.push_back(c);
        }
        return StandinAnswer::json(200, doc);
    });
    account_route("POST", "/v1/clan", [this](const StandinRequest& request, const StandinAccount&) {
        const eng::json::Value body = request.json();
        const std::string op = body.find("op").as_string();
        eng::json::Value doc;
        doc["ok"] = true;
        if (op == "chat") return StandinAnswer::json(200, doc);
        std::lock_guard<std::mutex> lock(mutex_);
        // The code name as it is now: a rename may have come in since the
        // token was checked.
        const StandinAccount* held = bearer_account(request);
        if (!held) return signed_out();
        const StandinAccount& a = *held;
        if (op == "create") {
            const std::string name = body.find("name").as_string();
            if (clan_of(a.cn))
                return StandinAnswer::error(409, "You are in a clan already.", "in_clan");
            if (name.empty() || clans_.count(eng::to_lower(name)))
                return StandinAnswer::error(409, "That name is taken.", "name_taken");
            StandinClan& clan = clans_[eng::to_lower(name)];
            clan.name = name;
            clan.master = a.cn;
            clan.notice = body.find("text").as_string();
            clan.mark = body.find("mark");
            clan.members.push_back({a.cn, 4});
            clan_invites_.erase(a.cn);
            doc["text"] = "The clan " + name + " is founded.";
        } else if (op == "invite") {
            const StandinClan* clan = clan_of(a.cn);
            const std::string to = known_code_name(body.find("code_name").as_string());
            if (!clan) return StandinAnswer::error(403, "You are in no clan.", "no_clan");
            if (to.empty())
                return StandinAnswer::error(404, "No soldier is called that.", "no_player");
            eng::json::Value ref;
            ref["clan"] = clan->name;
            ref["from"] = a.cn;
            ref["mark"] = clan->mark;
            ref["members"] = clan->members.size();
            std::vector<eng::json::Value>& queue = clan_invites_[to];
            std::erase_if(queue, [&](const eng::json::Value& r) {
                return r.find("clan").as_string() == clan->name;
            });
            queue.push_back(ref);
            doc["text"] = to + " is asked in.";
        } else if (op == "answer") {
            const std::string name = body.find("clan").as_string();
            std::erase_if(clan_invites_[a.cn], [&](const eng::json::Value& r) {
                return r.find("clan").as_string() == name;
            });
            auto clan = clans_.find(eng::to_lower(name));
            if (body.find("accept").as_bool(false) && clan != clans_.end() && !clan_of(a.cn)) {
                clan->second.members.push_back({a.cn, 0});
                clan_invites_.erase(a.cn);
            }
        } else if (op == "mark" || op == "leave") {
            if (std::optional<StandinAnswer> refused = clan_mark_or_leave(op, body, a)) return *refused;
        } else if (std::optional<StandinAnswer> refused = clan_operation(op, body, a)) {
            return *refused;
        }
        doc["state"] = clan_document(a.cn);
        return StandinAnswer::json(200, doc);
    });
}

} // namespace tlntest
