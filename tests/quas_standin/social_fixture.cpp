// The stand-in's social fixture for the self-test's social scenario, and the
// clan operations it walks through: promoting a member, the notice, asking
// to join, taking an applicant in and opening or closing the clan. The
// rights are the game's own (clan_may_act). Test code.
#include <algorithm>
#include <ctime>
#include <limits>
#include <string>

#include "eng/text.h"
#include "game/rules/clans.h"
#include "game/service/self_test_fixture.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

using tln::autotest::fixture_clan;
using tln::autotest::fixture_first_account;
using tln::autotest::fixture_second_account;
using tln::autotest::fixture_third_account;

constexpr uint64_t fixture_clan_id = 301;

// Builds one entry in the shape friends_of reads. The state uses the 0 to 3 numbering of a friend
// link, and "online" and "xp" stay in the entry as the values to show until the service knows
// better.
eng::json::Value friend_entry(const char* name, int state, bool online)
{
    eng::json::Value entry;
    entry["name"] = name;
    entry["state"] = state;
    entry["online"] = online;
    entry["xp"] = 4200;
    return entry;
}

// The age is in seconds before now, so 3600 dates the letter one hour back. No "expires" is set;
// mailbox_of reads that as 0, which keeps the letter from lapsing.
eng::json::Value mail_item(uint64_t id, const char* from, const char* text, bool system,
                           uint64_t age)
{
    eng::json::Value item;
    item["id"] = id;
    item["from"] = from;
    item["time"] = uint64_t(std::time(nullptr)) - age;
    item["text"] = text;
    item["read"] = false;
    item["saved"] = false;
    item["system"] = system;
    return item;
}

// A refusal for lack of rank uses the default code; the refusals about being or not being in a
// clan pass their own, so a caller can tell them apart.
StandinAnswer refuse(const char* text, const char* code = "no_right")
{
    return StandinAnswer::error(403, text, code);
}

} // namespace

// Lower-casing makes the token the same however the code name is spelled, so it can be worked out
// again from the name alone.
std::string QuasStandin::fixture_token(const std::string& code_name)
{
    return "fixture-" + eng::to_lower(code_name);
}

// Fills the accounts, the shared friends and mail documents, and one clan led by own_code_name.
// The documents are only templates: each account's own list and mailbox are copied from them on
// first use, unless it has them already.
void QuasStandin::seed_social_fixture(const std::string& own_code_name)
{
    const char* names[3] = {fixture_first_account, fixture_second_account, fixture_third_account};
    // The ids run 7001, 7002, 7003 in the order of names. The loop further down that keeps these
    // soldiers online counts the same ids, so both must change together.
    for (int i = 0; i < 3; ++i) {
        StandinAccount account;
        account.aid = 7001 + uint64_t(i);
        account.cn = names[i];
        account.xp = 4200;
        add_account(fixture_token(names[i]), account);
    }

    eng::json::Value friends(eng::json::Kind::object);
    friends["entries"] = eng::json::Value(eng::json::Kind::array);
    friends["entries"].push_back(friend_entry(fixture_second_account, 0, true));
    friends["entries"].push_back(friend_entry(fixture_first_account, 1, true));
    set_friends(std::move(friends));

    // The ids 1 and 2 leave a mailbox made from this document with 3 or more as its next id, so a
    // letter delivered later cannot take one of theirs.
    eng::json::Value mail(eng::json::Kind::object);
    mail["items"] = eng::json::Value(eng::json::Kind::array);
    mail["items"].push_back(
        mail_item(1, fixture_first_account, "Good game last night. Again on Friday?", false, 3600));
    mail["items"].push_back(mail_item(
        2, "Quillon", "Welcome to the front. Your first box waits in Rewards.", true, 7200));
    mail["now"] = uint64_t(std::time(nullptr));
    set_mail(std::move(mail));

    // Held for the direct writes to social_ and clans_ below. A std::mutex cannot be locked twice
    // by one thread, so a call that locks it itself must stay above this line.
    std::lock_guard<std::mutex> lock(mutex_);
    // The fixture's soldiers are always about, as its lists say.
    for (int i = 0; i < 3; ++i)
        social_[7001 + uint64_t(i)].polled_at = std::numeric_limits<double>::infinity();
    // The key is the lower-cased name, as "apply" looks it up. Seeding again finds the same entry
    // and sets its fields anew instead of adding a second clan.
    StandinClan& clan = clans_[eng::to_lower(fixture_clan)];
    clan.name = fixture_clan;
    clan.id = fixture_clan_id;
    clan.master = own_code_name;
    clan.notice = "Scrims on Fridays.";
    clan.mark = tln::ClanMark::to_json(tln::ClanMark{7, 4, 20, {}});
    // The third account is a plain member, so there is somebody to promote, and the second is only
    // an applicant, so there is somebody to accept.
    clan.members = {{own_code_name, int(tln::ClanRank::owner)},
                    {fixture_third_account, int(tln::ClanRank::member)}};
    clan.applicants = {fixture_second_account};
    clan.log = {std::string(fixture_third_account) + " joined the clan.",
                own_code_name + " founded the clan."};
    const uint64_t now = uint64_t(std::time(nullptr));
    // 30 * 86400 is 2592000 seconds, thirty days back. The owner's joining time equals the
    // founding, and the names in joined must match those in members.
    clan.founded = now - 30 * 86400;
    clan.joined = {{own_code_name, clan.founded}, {fixture_third_account, now - 86400}};
}

// Searches the members of the clans for the exact spelling and stops at the first match. A soldier
// without a clan gets an empty value that is no object, which is how friends_document tells the
// two apart.
eng::json::Value QuasStandin::clan_profile(const std::string& code_name) const
{
    for (const auto& [key, clan] : clans_)
        for (const auto& [member, rank] : clan.members) {
            if (member != code_name) continue;
            eng::json::Value doc;
            doc["id"] = clan.id;
            doc["name"] = clan.name;
            doc["mark"] = clan.mark;
            doc["rank"] = rank;
            return doc;
        }
    return {};
}

// Returns nothing when the operation went through and an answer when it was refused. "apply" comes
// first because it is the one operation for a soldier without a clan; the others need the actor's
// clan and rank.
std::optional<StandinAnswer> QuasStandin::clan_operation(const std::string& op,
                                                         const eng::json::Value& body,
                                                         const StandinAccount& actor)
{
    using tln::ClanOp;
    const std::string text = body.find("text").as_string();
    if (op == "apply") {
        if (clan_of(actor.cn)) return refuse("You are in a clan already.", "in_clan");
        auto asked = clans_.find(eng::to_lower(text));
        if (asked == clans_.end())
            return StandinAnswer::error(404, "No clan is called that.", "no_clan");
        StandinClan& clan = asked->second;
        // Withdraws his applications everywhere, the asked clan included, so asking twice leaves
        // one entry and not two.
        for (auto& [key, other] : clans_)
            std::erase(other.applicants, actor.cn);
        // An open clan takes him at once as a recruit, if there is room; a closed one only notes
        // his name until "accept".
        if (clan.open) {
            if (clan.members.size() >= clan_members_most) return clan_full(clan.name);
            clan.members.push_back({actor.cn, int(tln::ClanRank::recruit)});
            clan.log.push_back(actor.cn + " joined the clan.");
        } else {
            clan.applicants.push_back(actor.cn);
        }
        return std::nullopt;
    }
    StandinClan* clan = clan_of(actor.cn);
    static const char* const own_words[] = {"promote", "notice", "accept", "set_open"};
    // Checked before the membership, so an unknown word gets 400 even from a soldier without a
    // clan. It also lets the last branch below stand for "set_open" without naming it.
    if (std::find(std::begin(own_words), std::end(own_words), op) == std::end(own_words))
        return StandinAnswer::error(400, "The stand-in knows no such clan operation.", "bad_op");
    if (!clan) return refuse("You are in no clan.", "no_clan");
    int rank = 0;
    for (const auto& [member, r] : clan->members)
        if (member == actor.cn) rank = r;

    if (op == "promote") {
        const std::string named = body.find("code_name").as_string();
        auto target = std::find_if(clan->members.begin(), clan->members.end(),
                                   [&](const auto& m) { return m.first == named; });
        if (target == clan->members.end())
            return StandinAnswer::error(404, named + " is not in the clan.", "no_member");
        // The target's present rank goes into the check, as the right to raise depends on both
        // ranks.
        if (!tln::clan_may_act(rank, int(ClanOp::raise), target->second))
            return refuse("Your rank cannot raise that member.");
        // The iterator points into the member list, so this changes the stored rank, and the log
        // line after it names the new one.
        ++target->second;
        clan->log.push_back(actor.cn + " raised " + named + " to " +
                            tln::clan_rank_name(target->second) + ".");
    } else if (op == "notice") {
        if (!tln::clan_may_act(rank, int(ClanOp::edit_notice), 0))
            return refuse("Your rank cannot change the notice.");
        // The cut at 80 equals the bound the accounts file reads a notice back with, so a saved
        // notice returns whole.
        clan->notice = eng::clean_text(text, 80);
    } else if (op == "accept") {
        if (!tln::clan_may_act(rank, int(ClanOp::answer_applications), 0))
            return refuse("Your rank cannot answer applications.");
        // No name takes the oldest application in.
        const std::string named = body.find("code_name").as_string();
        // With no applicants begin() equals end(), so an empty name on an empty list also ends in
        // the 404 below.
        auto applicant = named.empty() ? clan->applicants.begin()
                                       : std::find(clan->applicants.begin(),
                                                   clan->applicants.end(), named);
        if (applicant == clan->applicants.end())
            return StandinAnswer::error(404, "Nobody waits by that name.", "no_application");
        // Copied, because the erase below invalidates the iterator while the name is still needed.
        const std::string joining = *applicant;
        // Refused before the erase, so the application is still there once a place is free. An
        // applicant who is in a clan already needs no place: his application is just removed.
        if (!clan_of(joining) && clan->members.size() >= clan_members_most) return clan_full(clan->name);
        clan->applicants.erase(applicant);
        if (!clan_of(joining)) {
            clan->members.push_back({joining, int(tln::ClanRank::recruit)});
            clan->log.push_back(actor.cn + " took " + joining + " in.");
        }
    } else {
        if (!tln::clan_may_act(rank, int(ClanOp::open_close), 0))
            return refuse("Your rank cannot open or close the clan.");
        // Only these two exact words pass, so a misspelled one cannot close the clan by accident.
        if (text != "open" && text != "closed")
            return StandinAnswer::error(400, "Say \"open\" or \"closed\".", "bad_request");
        clan->open = text == "open";
        clan->log.push_back(actor.cn + (clan->open ? " opened the clan." : " closed the clan."));
    }
    return std::nullopt;
}

} // namespace tlntest
