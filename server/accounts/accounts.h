// The game server's store of soldiers' records, its staff list and the
// players' reports, with their three files:
//
//   <folder>/<account id>.cfg  what only this server knows of one soldier
//                              (mutes, ban, pack wares and pack choices)
//   <folder>/reports.cfg       the reports, one [report] section each
//   <staff file>               this server's staff, one [staff] section each
//
// Everything universal (rank, SP, inventory) is the central service's and is
// never written here. Records are kept for the soldiers on the server; the
// folder's file names give the code names of the others.
//
// Owned by the server; every call comes from the server thread. Files are
// written atomically, so a cut-off save leaves the old file or the new one.
// With a `writer`, the texts are made on the server thread and written on the
// writer thread: a record whose last write is still under way stays changed
// until it is over, so no save overtakes an older one and a change made
// during a write is written after it. Reads the wall clock only for a
// report's time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "eng/json.h"
#include "server/disk_writer.h"
#include "server/accounts/account.h"

namespace tlns {

struct Report {
    uint32_t id = 0;
    uint64_t reporter = 0; // 0: filed by the server itself
    uint64_t target = 0;
    std::string reporter_name;
    std::string target_name;
    uint8_t reason = 0; // 0..5
    uint8_t state = 0;  // 0 open, 1 actioned, 2 dismissed
    uint64_t time = 0;
    std::string note;
    uint32_t match = 0; // an automatic report's: the last match it was filed for
    uint32_t count = 1; // an automatic report's: the matches it was filed for
};

inline constexpr size_t max_reports = 2000;

// The files' rule for unsigned numbers: leading zeros skipped, the leading
// decimal digits taken, anything after them ignored; 0 without a digit or
// when the value does not fit in 64 bits.
uint64_t read_unsigned(std::string_view text);

struct Accounts {
    struct StaffEntry {
        uint8_t role = 0; // 1 moderator, 2 game master, 3 admin
        std::string code_name;
    };

    std::string folder;
    std::string staff_file;
    std::unordered_map<uint64_t, std::unique_ptr<Account>> records;
    std::map<uint64_t, std::string> names;
    std::vector<uint64_t> changed;
    std::map<uint64_t, StaffEntry> staff;
    uint64_t owner = 0;
    std::vector<Report> reports;
    uint32_t next_report_id = 1;
    bool reports_changed = false;
    bool staff_changed = false;
    // Null: every file is written at once, on the calling thread.
    DiskWriter* writer = nullptr;
    // Writes handed to the writer and not over yet, by account id; 0 counts
    // the reports file.
    std::unordered_map<uint64_t, uint32_t> saving;

    bool load(const std::string& folder, const std::string& staff_file);
    // With a writer, true once handed over; a failed write is logged there.
    bool save();
    Account* find(uint64_t id) const;
    // By code name, trimmed, ASCII letter case ignored.
    Account* find_by_name(std::string_view text) const;
    // "#" + id, or a code name as find_by_name: a loaded record first, else
    // the one of `names` with the highest id, read from its file and kept.
    Account* find_or_load(std::string_view text);
    void mark_changed(uint64_t id);
    void load_account(Account& record);
    bool save_account(const Account& record);
    bool save_staff();
    void unload(uint64_t id);
    // Changes a loaded account (then marked changed), or the account's file,
    // read and written at once.
    void change(uint64_t id, const std::function<void(Account&)>& change);
    void add_pack_ware(uint64_t id, const Account::PackWare& ware);
    void add_custom(uint64_t id, const std::string& name, uint16_t days, tln::ShopKind kind,
                    int64_t now);
    uint8_t staff_role(uint64_t id) const;
    // The central service's profile document (an object whose "id" is the
    // soldier's) applied to the soldier's record, made when absent.
    Account& apply_profile(const eng::json::Value& profile);
    void set_staff(uint64_t id, uint8_t role, const std::string& code_name);
    Report& add_report(const Account* reporter, const Account& target, uint8_t reason,
                       const std::string& note, uint32_t match);
    Report* find_report(uint32_t id);
    bool has_open_report(uint64_t reporter, uint64_t target) const;
    // The server's own open report on the soldier, or null.
    Report* open_automatic_report(uint64_t target);
    // A report the server files itself: merged into the soldier's open one
    // (count, last match and note updated) when there is one, else filed.
    // It never pushes an open report out: with the list full of open
    // reports it is not filed, and the result is null.
    Report* add_automatic_report(const Account& target, const std::string& note, uint32_t match);

    std::string account_path(uint64_t id) const;
    std::string reports_path() const;

private:
    struct PendingFile {
        uint64_t key = 0; // the account id, 0 for the reports file
        std::string path;
        std::string text;
    };
    using Batch = std::vector<PendingFile>;
    bool write_file(uint64_t key, const std::string& path, std::string text);
    // With a writer, one job for them all, true once handed over; without
    // one, written at once, true when every file was.
    bool write_files(Batch batch);
};

// The files' texts, written and read by the store; apart for the tests.
std::string account_file_text(const Account& record);
// False when the text is no INI text; the record is then unchanged.
bool read_account_file(std::string_view text, Account& record);
std::string staff_file_text(const std::map<uint64_t, Accounts::StaffEntry>& staff);
void read_staff_file(std::string_view text, std::map<uint64_t, Accounts::StaffEntry>& staff);
std::string reports_file_text(const std::vector<Report>& reports);
// Appends the reports of the text and raises next_id past each one's id.
void read_reports_file(std::string_view text, std::vector<Report>& reports, uint32_t& next_id);

} // namespace tlns
