// The stand-in's clans: founding, asking a soldier in and answering, the
// player's clan document and the directory; clan chat is taken and
// dropped. Enough for two players to meet in a clan. Test code.
#include <algorithm>
#include <ctime>
#include <set>
#include <string>

#include "eng/text.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

// An explicitly made array, so that a list with no entries is still written as an array.
eng::json::Value array() { return eng::json::Value(eng::json::Kind::array); }

// The day a clan was founded, as its window shows it: 2026-12-30 (UTC).
std::string day_of(uint64_t unix_seconds)
{
    // Zero stands for no known founding time and gives an empty text, not 1970-01-01. For example
    // 86400 gives "1970-01-02"; ten characters and the closing zero fit the 16 below.
    if (unix_seconds == 0) return {};
    const std::time_t t = std::time_t(unix_seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// Invitations waiting for one soldier: past this the oldest goes.
constexpr size_t invites_most = 20;
// The clan's log keeps its newest lines.
constexpr size_t clan_log_most = 100;

} // namespace

// The one wording for a clan at its bound. It is static in effect: it reads nothing but the
// constant and the name handed in, and the caller returns it as the refusal.
StandinAnswer QuasStandin::clan_full(const std::string& name)
{
    return StandinAnswer::error(
        409, name + " has " + std::to_string(clan_members_most) + " members: it takes no more.",
        "clan_full");
}

// mutex_ held.
QuasStandin::StandinClan* QuasStandin::clan_of(const std::string& code_name)
{
    for (auto& [name, clan] : clans_)
        for (const auto& [member, rank] : clan.members)
            if (member == code_name) return &clan;
    return nullptr;
}

// Builds what one soldier sees, in one of two shapes told apart by "member": the clan with its
// people and log, or the soldier's application and invitation. Reads clans_, the invitations and
// the accounts without locking, so the caller holds mutex_.
eng::json::Value QuasStandin::clan_document(const std::string& code_name)
{
    eng::json::Value doc(eng::json::Kind::object);
    const StandinClan* clan = clan_of(code_name);
    doc["member"] = clan != nullptr;
    if (!clan) {
        // Always present for a soldier without a clan, empty when no clan lists them as an
        // applicant. Should several do so, the last one walked is the one shown.
        doc["applied"] = "";
        for (const auto& [key, asked] : clans_)
            if (std::find(asked.applicants.begin(), asked.applicants.end(), code_name) !=
                asked.applicants.end())
                doc["applied"] = asked.name;
        // Only one invitation is shown, the oldest, since new ones go to the back of the queue.
        // Once it is answered the next one takes its place. The queue can be there and empty,
        // because answering removes entries from it, hence the second test.
        auto invites = clan_invites_.find(code_name);
        if (invites != clan_invites_.end() && !invites->second.empty())
            doc["invite"] = invites->second.front();
        return doc;
    }
    doc["name"] = clan->name;
    doc["master"] = clan->master;
    doc["notice"] = clan->notice;
    doc["founded"] = day_of(clan->founded);
    doc["mark"] = clan->mark;
    doc["open"] = clan->open;
    eng::json::Value members = array();
    for (const auto& [member, rank] : clan->members) {
        eng::json::Value m;
        m["name"] = member;
        m["rank"] = rank;
        // A member's name may have no account behind it. Such a member is still listed, as offline
        // and without "xp", so that the list agrees with the clan's own.
        const StandinAccount* account = account_named(member);
        m["online"] = account && is_online(account->aid);
        if (account) m["xp"] = account->xp;
        if (auto joined = clan->joined.find(member); joined != clan->joined.end())
            m["joined"] = joined->second;
        members.items.push_back(m);
        // Found in the same pass. It is always set in this shape, as clan_of chose the clan by
        // finding this very name among its members.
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

// Registers three routes, each called with the account its token named. All take mutex_ before
// they touch clans; the POST carries every change, chosen by "op", and answers with the soldier's
// new clan document, so the client needs no second request.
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
            c["founded"] = day_of(clan.founded);
            // Counted anew for each request from the accounts; a member without an account adds
            // nothing.
            size_t online = 0;
            for (const auto& [member, rank] : clan.members)
                if (const StandinAccount* account = account_named(member))
                    online += is_online(account->aid) ? 1 : 0;
            c["online"] = online;
            c["mark"] = clan.mark;
            c["open"] = clan.open;
            doc["clans"].items.push_back(c);
        }
        return StandinAnswer::json(200, doc);
    });
    // Each operation runs in four steps under one lock: copy the clans it may touch, change them
    // or return a refusal, tidy join dates and logs, then tell the soldiers concerned. A refusal
    // returns at once and skips the last two, so an operation must refuse before it changes a
    // clan.
    account_route("POST", "/v1/clan", [this](const StandinRequest& request, const StandinAccount&) {
        const eng::json::Value body = request.json();
        const std::string op = body.find("op").as_string();
        eng::json::Value doc;
        doc["ok"] = true;
        // Chat is answered before the lock is taken, as it reads and changes nothing; its answer
        // has no "state".
        if (op == "chat") return StandinAnswer::json(200, doc);
        std::lock_guard<std::mutex> lock(mutex_);
        // The code name as it is now: a rename may have come in since the
        // token was checked.
        const StandinAccount* held = bearer_account(request);
        // The account may also have gone since the token was checked. From here on the reference
        // is good because mutex_ stays held until the answer is built.
        if (!held) return signed_out();
        const StandinAccount& a = *held;
        // What the operation may change, as it stood: the clans the soldier
        // is in or names.
        std::map<std::string, std::optional<StandinClan>> before;
        // The copies must be made before any operation runs, or there would be nothing to compare
        // with. Which field names a clan depends on the operation, so all three are tried; a text
        // that is no clan's name just records a key without a clan.
        for (const std::string& named : {clan_of(a.cn) ? clan_of(a.cn)->name : std::string(),
                                         body.find("name").as_string(),
                                         body.find("clan").as_string(),
                                         body.find("text").as_string()}) {
            if (named.empty()) continue;
            auto found = clans_.find(eng::to_lower(named));
            // An empty optional says that no clan had this key, which lets a founding be told from
            // a change. Keys are lower case, as in clans_, so "Wolves" and "wolves" fill one
            // entry.
            before[eng::to_lower(named)] =
                found == clans_.end() ? std::nullopt : std::optional<StandinClan>(found->second);
        }
        const uint64_t now = uint64_t(std::time(nullptr));
        // All refusals come before the first use of clans_[...], which would itself create the
        // clan and leave an empty one behind.
        if (op == "create") {
            const std::string name = body.find("name").as_string();
            if (clan_of(a.cn))
                return StandinAnswer::error(409, "You are in a clan already.", "in_clan");
            // The founding form's rule: 2 to 12 letters, digits and spaces.
            const bool fits =
                name.size() >= 2 && name.size() <= 12 && name.front() != ' ' && name.back() != ' ' &&
                std::all_of(name.begin(), name.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ' ';
                });
            if (!fits)
                return StandinAnswer::error(
                    400, "A clan's name has 2 to 12 letters, digits and spaces.", "bad_name");
            if (!mark_fits(body.find("mark")))
                return StandinAnswer::error(400, "That emblem cannot be read.", "bad_request");
            // Compared in lower case, so names that differ only in capitals are the same name; the
            // clan keeps the spelling its founder gave.
            if (clans_.count(eng::to_lower(name)))
                return StandinAnswer::error(409, "That name is taken.", "name_taken");
            StandinClan& clan = clans_[eng::to_lower(name)];
            clan.name = name;
            clan.master = a.cn;
            clan.notice = eng::clean_text(body.find("text").as_string(), 80);
            clan.mark = body.find("mark");
            // The founder enters with rank 4, while a soldier who accepts an invitation enters
            // with rank 0.
            clan.members.push_back({a.cn, 4});
            clan.id = next_clan_id_++;
            clan.founded = now;
            clan.joined[a.cn] = now;
            // A soldier with a clan has no use for the invitations still waiting.
            clan_invites_.erase(a.cn);
            doc["text"] = "The clan " + name + " is founded.";
        } else if (op == "invite") {
            const StandinClan* clan = clan_of(a.cn);
            const std::string to = known_code_name(body.find("code_name").as_string());
            if (!clan) return StandinAnswer::error(403, "You are in no clan.", "no_clan");
            if (to.empty())
                return StandinAnswer::error(404, "No soldier is called that.", "no_player");
            // A snapshot: the emblem and the number of members are those at the moment of asking
            // and do not follow the clan later.
            eng::json::Value ref;
            ref["clan"] = clan->name;
            ref["from"] = a.cn;
            ref["mark"] = clan->mark;
            ref["members"] = clan->members.size();
            std::vector<eng::json::Value>& queue = clan_invites_[to];
            // One invitation per clan: asking again replaces the earlier one and moves it to the
            // back, so repeated asking cannot push out those of other clans.
            std::erase_if(queue, [&](const eng::json::Value& r) {
                return r.find("clan").as_string() == clan->name;
            });
            queue.push_back(ref);
            // One is added at a time, so dropping one is enough: with 20 waiting, the new one
            // makes 21 and the oldest goes.
            if (queue.size() > invites_most) queue.erase(queue.begin());
            if (const StandinAccount* invited = account_named(to))
                push_event(invited->aid, "clan_invite", ref);
            doc["text"] = to + " is asked in.";
        } else if (op == "answer") {
            const std::string name = body.find("clan").as_string();
            // Removed whatever the answer is, so a refusal to join uses the invitation up as well.
            std::erase_if(clan_invites_[a.cn], [&](const eng::json::Value& r) {
                return r.find("clan").as_string() == name;
            });
            auto clan = clans_.find(eng::to_lower(name));
            // A missing "accept" counts as no. Declining, a clan that is gone and a soldier
            // already in one all end in a normal answer whose "state" shows how things stand.
            if (body.find("accept").as_bool(false) && clan != clans_.end() && !clan_of(a.cn)) {
                if (clan->second.members.size() >= clan_members_most) return clan_full(clan->second.name);
                clan->second.members.push_back({a.cn, 0});
                clan->second.joined[a.cn] = now;
                clan->second.log.push_back(a.cn + " joined the clan.");
                clan_invites_.erase(a.cn);
            }
        } else if (op == "mark" || op == "leave") {
            // These helpers hand back an answer only to refuse; an empty optional means the change
            // is made and the shared steps below go on.
            if (std::optional<StandinAnswer> refused = clan_mark_or_leave(op, body, a)) return *refused;
        } else if (std::optional<StandinAnswer> refused = clan_operation(op, body, a)) {
            return *refused;
        }
        // Catches a clan the soldier is in now that was not among the copies. With no earlier
        // state it counts as new, so all its members are told.
        if (StandinClan* mine = clan_of(a.cn); mine && !before.count(eng::to_lower(mine->name)))
            before[eng::to_lower(mine->name)] = std::nullopt;
        // Whoever came in by any road came in today.
        for (const auto& [key, old] : before)
            if (auto clan = clans_.find(key); clan != clans_.end()) {
                StandinClan& c = clan->second;
                // Dates of those who left are dropped first, so someone who comes back gets a new
                // date and not the old one.
                std::erase_if(c.joined, [&](const auto& j) {
                    return std::none_of(c.members.begin(), c.members.end(),
                                        [&](const auto& m) { return m.first == j.first; });
                });
                // try_emplace leaves an existing date alone, so only newcomers get today's.
                for (const auto& [member, rank] : c.members)
                    c.joined.try_emplace(member, now);
                // With 103 lines the first 3 go and the newest 100 stay.
                if (c.log.size() > clan_log_most)
                    c.log.erase(c.log.begin(), c.log.end() - std::ptrdiff_t(clan_log_most));
            }
        // After the tidying, so that clans are compared in the form they will keep.
        tell_clan_changes(before);
        doc["state"] = clan_document(a.cn);
        return StandinAnswer::json(200, doc);
    });
}

// mutex_ held.
void QuasStandin::tell_clan_changes(const std::map<std::string, std::optional<StandinClan>>& before)
{
    // Filled only from clans that differ. A soldier missing from the first map came in, one
    // missing from the second went out.
    std::map<std::string, int> ranks_before, ranks_after; // code name -> rank, of these clans
    std::set<std::string> told;
    for (const auto& [key, old] : before) {
        auto now = clans_.find(key);
        // Null when the clan is gone; its former members are then still told, from the old copy.
        const StandinClan* after = now == clans_.end() ? nullptr : &now->second;
        // Clans merely named in the request, or left as they were, cause no events.
        if (old && after && *old == *after) continue;
        if (old)
            for (const auto& [member, rank] : old->members) {
                ranks_before[member] = rank;
                told.insert(member);
            }
        if (after)
            for (const auto& [member, rank] : after->members) {
                ranks_after[member] = rank;
                told.insert(member);
            }
    }
    for (const std::string& name : told) {
        StandinAccount* account = account_named(name);
        if (!account) continue;
        // The event carries no data; it only says that the clan changed. It goes to every member,
        // before and after, and the set makes it one event each.
        push_event(account->aid, "clan", eng::json::Value(eng::json::Kind::object));
        auto was = ranks_before.find(name);
        auto is = ranks_after.find(name);
        // The first half makes sure both are found or both are missing, so the second may read
        // both ranks. A new notice leaves ranks equal and stops below; a founder, missing before
        // and 4 after, goes on to a new revision.
        const bool same = (was == ranks_before.end()) == (is == ranks_after.end()) &&
                          (was == ranks_before.end() || was->second == is->second);
        // The profile game servers read carries the clan and the rank.
        if (same) continue;
        ++account->rev;
        settled_for_.insert(account->aid);
    }
}

} // namespace tlntest
