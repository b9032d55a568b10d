// The match's check of a player's suspicious statistics, once when he
// leaves or the match ends. Nothing is done to the player: a report is
// filed for the staff to judge, since every statistic here also has honest
// causes (a lag spike is an impossible move).
//
// Server thread only.
#include <cstdio>

#include "eng/log.h"
#include "game/rules/modes.h"
#include "server/match/match.h"
#include "server/server.h"

namespace tlns {

namespace {

// Below this many shots a high hit ratio says nothing.
constexpr uint32_t min_shots_for_ratio = 60;

std::string format_text(const char* fmt, uint32_t a, uint32_t b)
{
    char text[96];
    std::snprintf(text, sizeof text, fmt, unsigned(a), unsigned(b));
    return text;
}

} // namespace

void Match::append_finding(std::string& findings, const std::string& text)
{
    if (!findings.empty()) findings += "; ";
    findings += text;
}

std::string Match::anticheat_findings(const MatchPlayer& p, const ServerOptions& o)
{
    std::string findings;
    // The ratios compare in float, as the thresholds are kept: 60 shots at
    // 0.85 want 51 hits, not 52.
    if (p.kills >= o.ac_min_kills && float(p.headshots) >= float(p.kills) * o.ac_head_ratio)
        append_finding(findings, format_text("%u of %u kills were head shots", p.headshots, p.kills));
    if (p.shots >= min_shots_for_ratio && float(p.hits) >= float(p.shots) * o.ac_hit_ratio)
        append_finding(findings, format_text("hit %u of %u shots", p.hits, p.shots));
    if (p.snap_headshots >= o.ac_snaps)
        append_finding(findings, format_text("%u head shots a moment after a 30-degree swing",
                                             p.snap_headshots, 0));
    if (p.impossible_moves >= o.ac_impossible_moves)
        append_finding(findings,
                       format_text("moved further than possible %u times", p.impossible_moves, 0));
    if (p.rejected_hits >= o.ac_unseen_hits)
        append_finding(findings,
                       format_text("%u hits on soldiers out of sight", p.rejected_hits, 0));
    return findings;
}

void Match::report_anticheat(MatchPlayer& player)
{
    if (player.is_bot() || player.anticheat_done) return;
    // Marked first: a player whose peer is already gone is not looked at
    // again at the match's end either.
    player.anticheat_done = 1;
    const Peer* peer = server->find_peer(player.id);
    if (!peer || !peer->account || settings.mode == tln::training_mode) return;

    const std::string findings = anticheat_findings(player, server->options);
    if (findings.empty()) return;
    const Account& account = *peer->account;
    eng::log_message(2, "anticheat: %s (#%llu) in match %u: %s", account.code_name.c_str(),
                     (unsigned long long)account.id, unsigned(id), findings.c_str());
    // One open report per soldier, however many matches flag him: a soldier
    // who flags himself match after match must not flood the staff, nor push
    // the other open reports out of the list.
    Accounts& accounts = server->accounts;
    const Report* open = accounts.open_automatic_report(account.id);
    const uint32_t count = !open ? 1 : open->count == UINT32_MAX ? UINT32_MAX : open->count + 1;
    const std::string note =
        count > 1 ? format_text("Automatic, %u matches (last %u): ", count, id) + findings
                  : "Automatic: " + findings;
    if (!accounts.add_automatic_report(account, note, id)) {
        eng::log_message(2,
                         "anticheat: the report list is full of open reports; the report on "
                         "%s (#%llu) is dropped",
                         account.code_name.c_str(), (unsigned long long)account.id);
        return;
    }
    if (!open)
        server->notify_staff("Automatic report: " + account.code_name + " (" + findings +
                             "). F9 to review.");
}

} // namespace tlns
