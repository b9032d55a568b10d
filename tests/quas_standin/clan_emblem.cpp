// The stand-in's clan operations the main walk uses after founding its
// clan: a new emblem ("mark") and leaving ("leave"). Test code.
#include <algorithm>
#include <string>

#include "eng/text.h"
#include "game/rules/clans.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

std::optional<StandinAnswer> QuasStandin::clan_mark_or_leave(const std::string& op,
                                                             const eng::json::Value& body,
                                                             const StandinAccount& actor)
{
    StandinClan* clan = clan_of(actor.cn);
    if (!clan) return StandinAnswer::error(403, "You are in no clan.", "no_clan");
    auto self = std::find_if(clan->members.begin(), clan->members.end(),
                             [&](const auto& m) { return m.first == actor.cn; });
    if (self == clan->members.end()) return StandinAnswer::error(403, "You are in no clan.", "no_clan");
    const int rank = self->second;
    // Every member's profile shows the clan: their revision is the news.
    auto tell_members = [&] {
        for (auto& [token, account] : accounts_) {
            const bool member = std::any_of(clan->members.begin(), clan->members.end(),
                                            [&](const auto& m) { return m.first == account.cn; });
            if (!member && account.aid != actor.aid) continue;
            ++account.rev;
            settled_for_.insert(account.aid);
        }
    };
    if (op == "mark") {
        const eng::json::Value& mark = body.find("mark");
        if (mark.kind != eng::json::Kind::object || !mark_fits(mark))
            return StandinAnswer::error(400, "That emblem cannot be read.", "bad_request");
        if (!tln::clan_may_act(rank, int(tln::ClanOp::change_emblem), 0))
            return StandinAnswer::error(403, "Your rank cannot change the emblem.", "no_right");
        clan->mark = mark;
        tell_members();
        return std::nullopt;
    }
    // Leaving: the clan goes with its last member; a leaving master hands it
    // to the highest-ranked member who stays, the longest in among equals.
    const std::string key = eng::to_lower(clan->name);
    tell_members();
    clan->members.erase(self);
    if (clan->members.empty()) {
        clans_.erase(key);
        return std::nullopt;
    }
    if (clan->master == actor.cn) {
        auto heir = std::max_element(clan->members.begin(), clan->members.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        clan->master = heir->first;
        heir->second = int(tln::ClanRank::owner);
    }
    return std::nullopt;
}

} // namespace tlntest
