// What every player has for dealing with other players: the report window
// ("REPORT A PLAYER"), the kick-vote window ("KICK A PLAYER"), both picking
// from one list of candidates, and the banner of a running kick vote, which
// takes the player's vote on F1 and F2. The windows keep their choices in
// the menu state; every request goes through the session. Main thread only,
// inside a GUI frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tln {

class App;

struct ReportCandidate {
    uint32_t id = 0;
    std::string name;
    std::string note; // empty when the candidate may be voted on
    bool selectable = false;
};

// In a room its members but the player, each with why it cannot be voted
// on; otherwise the lobby's players, none of them selectable.
std::vector<ReportCandidate> report_candidates(App& app);

void report_modal(App& app);
void vote_call_modal(App& app);

// The banner's lines for the vote as the session holds it at App clock
// `now`; `ended` once the banner has run its time.
struct VoteBannerText {
    bool ended = false;
    bool voting = false;
    std::string title;  // the question, or the result
    std::string count;  // who called it and the count
    std::string prompt; // "You have voted." and the like; empty when F1 and F2 work
};
VoteBannerText vote_banner_text(const App& app, double now);
void vote_banner(App& app);

} // namespace tln
