// What the accounts file keeps of the social side, beside each user entry's
// profile and record, and read back with the same care:
//
//   user entry  "friends": [{"aid", "state": 0..3}], "mail": {"next",
//               "items": [{"id", "from", "time", "text", "read", "saved",
//               "system", "expires"}]}, "card": the ID card's line,
//               "clan_invites": [{"clan", "from"}], each only when there is
//               something to keep
//   document    "clans": [{"name", "id", "master", "notice", "mark", "open",
//               "founded", "members": [{"name", "rank", "joined"}],
//               "applicants": [code names], "log": [texts]}], "next_clan_id"
//
// Every member is checked for its kind and bounded as the paths bound what
// they take; a list past its bound keeps its first entries. A clan that
// cannot be used (no usable name, the name of an earlier clan, no members)
// is left out and named, as a user entry is, so the file is copied aside
// before it is written again without it.
#include <algorithm>
#include <set>

#include "eng/text.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

using eng::json::Kind;
using eng::json::Value;

// As the paths bound them (social_routes.cpp, clan_routes.cpp and the card
// path), with room for the saved letters beside the kept ones.
constexpr size_t friends_read_most = 200;
constexpr size_t mail_read_most = 120;
constexpr size_t mail_text_most = 600;
constexpr size_t name_most = 16;
constexpr size_t card_most = 60;
constexpr size_t invites_read_most = 20;
constexpr size_t clan_name_most = 12;
constexpr size_t clan_notice_most = 80;
constexpr size_t clan_log_most = 100;
constexpr size_t clan_line_most = 96;
constexpr size_t clans_read_most = 100000;
constexpr size_t clan_list_read_most = 100000; // members or applicants

Value array()
{
    return Value(Kind::array);
}

std::string bounded(const Value& v, size_t most)
{
    std::string text = v.as_string();
    if (text.size() > most) text.resize(most);
    return text;
}

uint64_t number(const Value& v, uint64_t most)
{
    return std::min<uint64_t>(v.as_uint(0), most);
}

} // namespace

void QuasStandin::social_members(uint64_t aid, Value& entry) const
{
    if (auto card = card_messages_.find(aid); card != card_messages_.end() && !card->second.empty())
        entry["card"] = card->second;
    const auto found = social_.find(aid);
    if (found != social_.end()) {
        const Social& social = found->second;
        if (std::any_of(social.friends.begin(), social.friends.end(),
                        [](const FriendLink& l) { return l.aid != 0; })) {
            Value& friends = entry["friends"] = array();
            for (const FriendLink& link : social.friends) {
                if (link.aid == 0) continue;
                Value f(Kind::object);
                f["aid"] = link.aid;
                f["state"] = int(link.state);
                friends.push_back(std::move(f));
            }
        }
        if (!social.mail.empty()) {
            Value mail(Kind::object);
            mail["next"] = social.next_mail;
            Value& items = mail["items"] = array();
            for (const MailEntry& m : social.mail) items.push_back(mail_json(m));
            entry["mail"] = std::move(mail);
        }
    }
    const std::string cn = entry.find("cn").as_string();
    if (auto invites = clan_invites_.find(cn); !cn.empty() && invites != clan_invites_.end() &&
                                               !invites->second.empty()) {
        Value& kept = entry["clan_invites"] = array();
        for (const Value& invite : invites->second) {
            Value i(Kind::object);
            i["clan"] = invite.find("clan");
            i["from"] = invite.find("from");
            kept.push_back(std::move(i));
        }
    }
}

void QuasStandin::read_social_members(const Value& entry, uint64_t aid,
                                      std::map<uint64_t, Social>& socials,
                                      std::map<uint64_t, std::string>& cards,
                                      std::map<std::string, std::vector<Value>>& invites) const
{
    const std::string cn = entry.find("cn").as_string();
    for (const Value& invite : entry.find("clan_invites").items) {
        std::vector<Value>& queue = invites[cn];
        const std::string clan = bounded(invite.find("clan"), clan_name_most);
        if (cn.empty() || clan.empty() || queue.size() >= invites_read_most) continue;
        Value ref(Kind::object);
        ref["clan"] = clan;
        ref["from"] = bounded(invite.find("from"), name_most);
        queue.push_back(std::move(ref));
    }
    if (const Value& card = entry.find("card"); card.kind == Kind::string && !card.text.empty())
        cards[aid] = bounded(card, card_most);
    Social& social = socials[aid];
    // An account from the file has its own lists, whatever a test seeds.
    social.friends_made = social.mail_made = true;
    for (const Value& f : entry.find("friends").items) {
        if (social.friends.size() >= friends_read_most) break;
        const uint64_t other = f.find("aid").as_uint(0);
        const Value& state = f.find("state");
        if (other == 0 || other == aid || state.kind != Kind::number || state.as_uint(9) > 3) continue;
        if (std::any_of(social.friends.begin(), social.friends.end(),
                        [other](const FriendLink& l) { return l.aid == other; }))
            continue;
        social.friends.push_back({other, uint8_t(state.as_uint(0)), {}});
    }
    const Value& mail = entry.find("mail");
    std::set<uint32_t> ids;
    for (const Value& item : mail.find("items").items) {
        if (social.mail.size() >= mail_read_most) break;
        MailEntry m;
        const uint64_t id = item.find("id").as_uint(0);
        if (item.kind != Kind::object || id == 0 || id > UINT32_MAX || !ids.insert(uint32_t(id)).second)
            continue;
        m.id = uint32_t(id);
        m.from = bounded(item.find("from"), name_most);
        m.time = item.find("time").as_uint(0);
        m.text = bounded(item.find("text"), mail_text_most);
        m.read = item.find("read").as_bool(false);
        m.saved = item.find("saved").as_bool(false);
        m.system = item.find("system").as_bool(false);
        m.expires = m.saved ? 0 : item.find("expires").as_uint(0);
        social.next_mail = std::max<uint32_t>(social.next_mail, m.id == UINT32_MAX ? m.id : m.id + 1);
        social.mail.push_back(std::move(m));
    }
    social.next_mail = std::max<uint32_t>(
        social.next_mail, uint32_t(number(mail.find("next"), UINT32_MAX)));
}

Value QuasStandin::clans_member() const
{
    if (clans_.empty()) return {};
    Value list = array();
    for (const auto& [key, clan] : clans_) {
        Value c(Kind::object);
        c["name"] = clan.name;
        c["id"] = clan.id;
        c["master"] = clan.master;
        c["notice"] = clan.notice;
        c["mark"] = clan.mark;
        c["open"] = clan.open;
        c["founded"] = clan.founded;
        Value& members = c["members"] = array();
        for (const auto& [member, rank] : clan.members) {
            Value m(Kind::object);
            m["name"] = member;
            m["rank"] = rank;
            if (auto joined = clan.joined.find(member); joined != clan.joined.end())
                m["joined"] = joined->second;
            members.push_back(std::move(m));
        }
        Value& applicants = c["applicants"] = array();
        for (const std::string& name : clan.applicants)
            applicants.push_back(name);
        Value& log = c["log"] = array();
        for (const std::string& line : clan.log)
            log.push_back(line);
        list.push_back(std::move(c));
    }
    return list;
}

bool QuasStandin::mark_fits(const Value& mark)
{
    return mark.kind != Kind::object || mark.dump().size() <= clan_mark_bytes_most;
}

void QuasStandin::read_clans(const Value& member, std::map<std::string, StandinClan>& clans,
                             uint64_t& next_id, std::vector<std::string>* unusable) const
{
    size_t index = 0;
    for (const Value& c : member.items) {
        if (++index > clans_read_most) break;
        const Value& name = c.find("name");
        const char* why = nullptr;
        StandinClan clan;
        if (c.kind != Kind::object)
            why = "not an object";
        else if (name.kind != Kind::string || name.text.empty() || name.text.size() > clan_name_most)
            why = "no clan name of 1 to 12 bytes";
        else if (clans.count(eng::to_lower(name.text)))
            why = "the name of an earlier clan";
        if (!why) {
            for (const Value& m : c.find("members").items) {
                const std::string who = bounded(m.find("name"), name_most);
                if (who.empty() || clan.members.size() >= clan_list_read_most) continue;
                if (std::any_of(clan.members.begin(), clan.members.end(),
                                [&](const auto& held) { return held.first == who; }))
                    continue;
                clan.members.push_back({who, int(number(m.find("rank"), 4))});
                if (const uint64_t joined = m.find("joined").as_uint(0)) clan.joined[who] = joined;
            }
            if (clan.members.empty()) why = "no members";
        }
        if (why) {
            if (unusable) {
                std::string label = "clan " + std::to_string(index);
                if (name.kind == Kind::string && !name.text.empty() && name.text.size() <= 32 &&
                    eng::clean_text(name.text, 32) == name.text)
                    label += " (\"" + name.text + "\")";
                unusable->push_back(label + ": " + why);
            }
            continue;
        }
        clan.name = name.text;
        clan.id = c.find("id").as_uint(0);
        if (clan.id >= UINT64_MAX / 2) clan.id = 0;
        if (clan.id) next_id = std::max(next_id, clan.id + 1);
        clan.master = bounded(c.find("master"), name_most);
        // A master who is not among the members hands the clan to the first.
        if (std::none_of(clan.members.begin(), clan.members.end(),
                         [&](const auto& m) { return m.first == clan.master; }))
            clan.master = clan.members.front().first;
        clan.notice = bounded(c.find("notice"), clan_notice_most);
        if (const Value& mark = c.find("mark"); mark.kind == Kind::object && mark_fits(mark))
            clan.mark = mark;
        clan.open = c.find("open").as_bool(false);
        clan.founded = c.find("founded").as_uint(0);
        for (const Value& a : c.find("applicants").items) {
            const std::string who = bounded(a, name_most);
            if (!who.empty() && clan.applicants.size() < clan_list_read_most &&
                std::find(clan.applicants.begin(), clan.applicants.end(), who) == clan.applicants.end())
                clan.applicants.push_back(who);
        }
        const auto& lines = c.find("log").items;
        for (size_t i = lines.size() > clan_log_most ? lines.size() - clan_log_most : 0; i < lines.size(); ++i)
            clan.log.push_back(bounded(lines[i], clan_line_most));
        clans[eng::to_lower(clan.name)] = std::move(clan);
    }
    // Clans made before ids were kept get theirs now, above every kept one.
    for (auto& [key, clan] : clans)
        if (clan.id == 0) clan.id = next_id++;
}

} // namespace tlntest
