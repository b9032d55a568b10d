// The game server's own files on arbitrary bytes: the first byte picks the
// account file, the staff file, the reports file, the channels file, the
// games file or a recording's notes; the rest is the text.
// Whatever a file holds, what is read keeps the files' limits, and writing
// it and reading that text again gives the same text.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "server/accounts/accounts.h"
#include "server/lobby/channels.h"
#include "server/match/recordings.h"
#include "eng/log.h"

namespace {

// Calls abort() itself instead of using assert, so the rules below still hold when NDEBUG is
// defined.
void check(bool ok)
{
    if (!ok) abort();
}

// Read once and never written back: only the rules on pack wares are checked, and only for text
// the reader accepts.
void account(const std::string& text)
{
    tlns::Account a;
    if (!tlns::read_account_file(text, a)) return;
    for (const tlns::Account::PackWare& w : a.pack_wares) {
        // At least one character must follow the prefix: "x:" alone has size 2 and fails, "x:a"
        // passes.
        check(w.name.size() > 2 && w.name.starts_with("x:"));
        check(w.kind <= 3);
    }
    // The result is dropped; the call is here so that a crash in it shows, and only text that
    // passed as an account file reaches it.
    tlns::read_unsigned(text);
}

// The reader reports no failure here, so whatever landed in the map is checked, an empty map
// included. The map is keyed by id, so an id given twice can leave only one entry.
void staff(const std::string& text)
{
    std::map<uint64_t, tlns::Accounts::StaffEntry> list;
    tlns::read_staff_file(text, list);
    for (const auto& [id, entry] : list) {
        check(id != 0);
        check(entry.role >= 1 && entry.role <= 3);
    }
    const std::string written = tlns::staff_file_text(list);
    std::map<uint64_t, tlns::Accounts::StaffEntry> again;
    tlns::read_staff_file(written, again);
    check(again.size() == list.size());
    // Equal sizes and each id found again mean the two maps hold the same ids. count() has to come
    // first, because operator[] would insert a default entry for a missing id.
    for (const auto& [id, entry] : list)
        check(again.count(id) && again[id].role == entry.role);
}

void reports(const std::string& text)
{
    std::vector<tlns::Report> list;
    uint32_t next = 1;
    tlns::read_reports_file(text, list, next);
    for (const tlns::Report& r : list) {
        check(r.id != 0);
        check(r.reason <= 5 && r.state <= 2);
        check(r.count >= 1);
        // The next free id must lie above each id read: with reports 4 and 9 it is at least 10.
        // UINT32_MAX is let through because no 32-bit number lies above it.
        check(r.id == UINT32_MAX || next > r.id);
    }
    std::vector<tlns::Report> again;
    uint32_t next_again = 1;
    tlns::read_reports_file(tlns::reports_file_text(list), again, next_again);
    check(again.size() == list.size());
    // reports_file_text is given the list but not the counter, so the second read has to arrive at
    // the same next id from the written reports alone.
    check(next_again == next);
    // Compared by position, so a round trip that reordered reports with different counts fails
    // too.
    for (size_t i = 0; i < list.size() && i < again.size(); ++i)
        check(again[i].count == list[i].count);
}

void channels(const std::string& text)
{
    uint32_t revision = 0;
    std::string error;
    // The list is checked whether or not an error was set, so even a text with faults must yield
    // channels within the limits. The 512 passed here is also the top capacity accepted below.
    const std::vector<tln::ChannelConfig> list =
        tlns::read_channels_text(text, "channels.cfg", 512, &revision, &error);
    check(list.size() <= 64);
    for (const tln::ChannelConfig& c : list) {
        check(c.id >= 1 && c.id <= 64 && c.kind <= 7 && c.capacity >= 1 && c.capacity <= 512);
        check(c.maps.size() <= 64);
    }
    // The revision goes into the written text but is not asked for again, hence the null; only the
    // channels are compared.
    const std::vector<tln::ChannelConfig> again =
        tlns::read_channels_text(tlns::channels_file_text(list, revision), "channels.cfg", 512, nullptr, &error);
    check(again.size() == list.size());
    for (size_t i = 0; i < list.size(); ++i)
        check(again[i].id == list[i].id && again[i].modes == list[i].modes);
}

void games(const std::string& text)
{
    tln::GamesConfig g;
    std::string error;
    if (!tlns::read_games_text(text, g, &error)) return;
    // Only the low twelve bits may be set: 0x0FFF passes, 0x1000 does not.
    check(g.modes_off <= 0x0FFF && g.maps_off.size() <= 256);
    tln::GamesConfig again;
    // The first read may refuse its text, but text written from an accepted configuration must be
    // accepted.
    check(tlns::read_games_text(tlns::games_file_text(g), again, &error));
    // Map names wrapped in quotes lose them on the way back (the INI text's
    // own rule), so only the modes must survive unchanged.
    check(again.modes_off == g.modes_off);
}

void recording_notes(const std::string& text)
{
    tlns::RecordingInfo info;
    if (!tlns::read_recording_info(text, info)) return;
    check(info.match != 0 && info.winner <= 3);
    for (uint8_t team : info.teams) check(team <= 3);
    tlns::RecordingInfo again;
    check(tlns::read_recording_info(tlns::recording_info_text(info), again));
    check(again.match == info.match && again.started == info.started &&
          again.accounts == info.accounts && again.teams == info.teams &&
          again.finished == info.finished && again.report_waiting == info.report_waiting);
    // The winner has to survive only for a finished recording; for an unfinished one the two reads
    // may differ.
    check(!info.finished || again.winner == info.winner);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // A static's initialiser runs once per process, so the empty log sink is installed on the
    // first non-empty input and stays for all later ones.
    static const bool quiet = [] {
        eng::set_log_sink([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    // The remainder gives every first byte a reader: 9 picks the channels, and 5, 11 or 255 % 6 =
    // 3 show how the values wrap round.
    switch (data[0] % 6) {
    case 0:
        account(text);
        break;
    case 1:
        staff(text);
        break;
    case 2:
        reports(text);
        break;
    case 3:
        channels(text);
        break;
    case 4:
        games(text);
        break;
    default:
        recording_notes(text);
        break;
    }
    return 0;
}
