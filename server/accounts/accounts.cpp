/*
 * Turns soldiers' records, the staff list and the reports into INI text and back, and keeps the
 * loaded ones in memory between the two. load fills the staff, the reports and an index of id to
 * code name, while a soldier's record is read only when find_or_load or change needs it. Edits
 * mark an id or a flag as changed, and save turns those marks into file texts. These go through
 * write_files, which writes at once or hands them to the writer and counts them in `saving` until
 * they are over. Staff texts bypass that count.
 */
#include "server/accounts/accounts.h"

#include <algorithm>
#include <functional>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "eng/files.h"
#include "eng/ini.h"
#include "eng/log.h"
#include "eng/text.h"

namespace tlns {
namespace {

constexpr const char* account_header = "# This server's own data for one Quillon account (rank, SP "
                                       "and everything universal are QUAS's)\n";
constexpr const char* staff_header = "# This server's staff by Quillon account id (the Owner is "
                                     "the account that registered the server)\n"
                                     "# role = admin | game_master | moderator\n";
constexpr const char* reports_header = "# This server's reports (written by the server)\n";

std::string decimal(uint64_t v)
{
    return std::to_string(v);
}

// A value past 32 bits becomes 0, not a cut-off remainder: 4294967297 gives 0, where a plain cast
// would give 1. For a report's id that 0 then makes the reader skip the section.
uint32_t read_u32(std::string_view text)
{
    const uint64_t v = read_unsigned(text);
    return v > UINT32_MAX ? 0 : uint32_t(v);
}

// "As an integer, clamped": a negative number clamps to the bottom.
uint8_t read_clamped(std::string_view text, uint8_t high)
{
    const std::string_view t = eng::trim(text);
    if (t.size() > 1 && t[0] == '-' && t[1] >= '0' && t[1] <= '9') return 0;
    // With `high` at 5, "9" gives 5 and "3" gives 3; text without a leading digit gives 0.
    return uint8_t(std::min<uint64_t>(read_unsigned(t), high));
}

bool write_text(const std::string& path, const std::string& text)
{
    return eng::fs::write_text_atomic(path, text);
}

// The report cap: the first handled report goes, else the oldest.
void trim_reports(std::vector<Report>& reports)
{
    // Loops because a file read at load may hold more than one report too many. The scan runs from
    // the front, so among handled reports the one longest in the list goes, and an open one goes
    // only when none is handled.
    while (reports.size() > max_reports) {
        auto handled = std::find_if(reports.begin(), reports.end(),
                                    [](const Report& r) { return r.state != 0; });
        reports.erase(handled != reports.end() ? handled : reports.begin());
    }
}

} // namespace

uint64_t read_unsigned(std::string_view text)
{
    std::string_view t = eng::trim(text);
    size_t i = 0;
    // Leading zeros are passed over before counting, so they don't use up the 20 digits that the
    // largest 64-bit number needs.
    while (i < t.size() && t[i] == '0')
        ++i;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (++digits > 20) return 0;
        const uint64_t d = uint64_t(t[i] - '0');
        // Tests before multiplying, since unsigned overflow would wrap unnoticed. After
        // 1844674407370955161 a final 5 passes, as (UINT64_MAX - 5) / 10 is that same number, and
        // gives UINT64_MAX; a final 6 lowers the limit by one and the result is 0.
        if (value > (UINT64_MAX - d) / 10) return 0;
        value = value * 10 + d;
    }
    return value;
}

// [SECTION] File texts

std::string account_file_text(const Account& a)
{
    // The one section has no name, so its keys stand at the top of the file, where
    // read_account_file and load look for them through root(). The reference `s` stays good only
    // while no further section is added to the document.
    eng::ini::Document doc;
    doc.sections.emplace_back();
    eng::ini::Section& s = doc.sections.back();
    auto add = [&s](const char* key, std::string value) {
        s.entries.emplace_back(key, std::move(value));
    };
    // Written even when nothing else is, because load builds its index of names from this key.
    // read_account_file doesn't read it back; the caller sets the record's name.
    add("code_name", a.code_name);
    if (a.muted_until) add("muted_until", decimal(a.muted_until));
    if (a.global_muted_until) add("global_muted_until", decimal(a.global_muted_until));
    // A ban for ever is stored as the word, and the reader turns it back into all bits set.
    if (a.banned_until)
        add("banned_until", a.banned_until == UINT64_MAX ? "forever" : decimal(a.banned_until));
    if (!a.ban_reason.empty()) add("ban_reason", a.ban_reason);
    if (!a.pack_wares.empty()) {
        std::string text;
        // Each ware becomes name|expiry|kind, and commas part the wares. A ware named x:p:hat held
        // for good is written as x:p:hat|0| and its kind, the 0 being the expiry that never runs
        // out.
        for (const Account::PackWare& w : a.pack_wares) {
            if (!text.empty()) text += ',';
            text += w.name + "|" + decimal(w.expires) + "|" + decimal(uint8_t(w.kind));
        }
        add("custom", text);
    }
    if (std::any_of(a.pack_loadout.begin(), a.pack_loadout.end(),
                    [](const std::string& n) { return !n.empty(); })) {
        std::string text;
        // The place in the list is the slot, so empty slots keep their commas. With only slot 2
        // set to x:p:gun the text is ",,x:p:gun,,,"; leaving the empty ones out would move the
        // choice to slot 0 on reading.
        for (size_t i = 0; i < a.pack_loadout.size(); ++i) {
            if (i) text += ',';
            text += a.pack_loadout[i];
        }
        add("overrides", text);
    }
    if (!a.pack_force.empty()) add("force", a.pack_force);
    if (!a.pack_parts.empty()) {
        std::string text;
        for (const std::string& p : a.pack_parts) {
            if (!text.empty()) text += ',';
            text += p;
        }
        add("parts", text);
    }
    return account_header + eng::ini::write(doc);
}

// Fills in only the fields this server keeps, so id, code name and roles stay as the caller set
// them. Wares and parts are appended, not replaced: hand it a record whose lists are still empty,
// or they end up holding entries twice.
bool read_account_file(std::string_view text, Account& a)
{
    eng::ini::Document doc;
    // Parsing comes before the first assignment, which is what leaves the record untouched on
    // failure.
    if (!eng::ini::parse(text, doc)) return false;
    const eng::ini::Section& s = doc.root();
    a.muted_until = read_unsigned(s.get("muted_until"));
    a.global_muted_until = read_unsigned(s.get("global_muted_until"));
    const std::string_view banned = s.get("banned_until");
    a.banned_until = banned == "forever" ? UINT64_MAX : read_unsigned(banned);
    a.ban_reason = s.get_string("ban_reason");
    for (std::string_view piece : eng::split(s.get("custom"), ',', true)) {
        const std::vector<std::string_view> f = eng::split(eng::trim(piece), '|', true);
        // A piece that lacks one of its three fields, or whose name is not "x:" plus at least one
        // character, is dropped alone; the other wares are still read.
        if (f.size() != 3 || f[0].size() <= 2 || !f[0].starts_with("x:")) continue;
        Account::PackWare ware;
        ware.name = std::string(f[0]);
        ware.expires = read_unsigned(f[1]);
        // Bounded before the cast, so that a larger number in the file, say 9, becomes kind 3.
        ware.kind = tln::ShopKind(std::min<uint64_t>(read_unsigned(f[2]), 3));
        a.pack_wares.push_back(std::move(ware));
    }
    if (s.has("overrides")) {
        const std::vector<std::string_view> f = eng::split(s.get("overrides"), ',', false);
        // Stops at the shorter of the two: surplus entries are ignored, and slots beyond a short
        // list keep what they had.
        for (size_t i = 0; i < f.size() && i < a.pack_loadout.size(); ++i)
            a.pack_loadout[i] = std::string(eng::trim(f[i]));
    }
    if (s.has("force")) a.pack_force = s.get_string("force");
    for (std::string_view piece : eng::split(s.get("parts"), ',', true))
        a.pack_parts.emplace_back(eng::trim(piece));
    return true;
}

// The map hands out its entries by rising id, so the same staff gives the same text. Any role
// other than 3 or 2 is written as moderator; the owner's 4 has no word here, and set_staff keeps
// it out of the map.
std::string staff_file_text(const std::map<uint64_t, Accounts::StaffEntry>& staff)
{
    eng::ini::Document doc;
    for (const auto& [id, entry] : staff) {
        eng::ini::Section s;
        s.name = "staff";
        s.entries.emplace_back("account", decimal(id));
        s.entries.emplace_back("code_name", entry.code_name);
        s.entries.emplace_back("role", entry.role == 3   ? "admin"
                                       : entry.role == 2 ? "game_master"
                                                         : "moderator");
        doc.sections.push_back(std::move(s));
    }
    return staff_header + eng::ini::write(doc);
}

// Adds to the map without clearing it, which load does first. When two sections name the same
// account, the later one wins.
void read_staff_file(std::string_view text, std::map<uint64_t, Accounts::StaffEntry>& staff)
{
    eng::ini::Document doc;
    if (!eng::ini::parse(text, doc)) return;
    for (const eng::ini::Section* s : doc.sections_named("staff")) {
        const uint64_t id = read_unsigned(s->get("account"));
        const std::string role = eng::to_lower(eng::trim(s->get("role")));
        uint8_t r = role == "admin" ? 3 : role == "game_master" ? 2 : role == "moderator" ? 1 : 0;
        // An entry without a usable id or with an unknown role word is skipped, so a misspelt role
        // grants nothing.
        if (id == 0 || r == 0) continue;
        staff[id] = Accounts::StaffEntry{r, s->get_string("code_name")};
    }
}

std::string reports_file_text(const std::vector<Report>& reports)
{
    eng::ini::Document doc;
    for (const Report& r : reports) {
        eng::ini::Section s;
        s.name = "report";
        auto add = [&s](const char* key, std::string value) {
            s.entries.emplace_back(key, std::move(value));
        };
        add("id", decimal(r.id));
        // A report filed by the server has reporter 0 and gets neither reporter key; reading gives
        // it 0 again.
        if (r.reporter) {
            add("reporter", decimal(r.reporter));
            add("reporter_name", r.reporter_name);
        }
        add("target", decimal(r.target));
        add("target_name", r.target_name);
        add("reason", decimal(r.reason));
        add("state", decimal(r.state));
        add("time", decimal(r.time));
        if (!r.note.empty()) add("note", r.note);
        if (r.match) add("match", decimal(r.match));
        // A count of 1 is left out, and the reader raises a missing or zero count back to 1.
        if (r.count > 1) add("count", decimal(r.count));
        doc.sections.push_back(std::move(s));
    }
    return reports_header + eng::ini::write(doc);
}

void read_reports_file(std::string_view text, std::vector<Report>& reports, uint32_t& next_id)
{
    eng::ini::Document doc;
    if (!eng::ini::parse(text, doc)) return;
    for (const eng::ini::Section* s : doc.sections_named("report")) {
        Report r;
        r.id = read_u32(s->get("id"));
        // Id 0 stands for a missing or unreadable id, so such a section is left out.
        if (r.id == 0) continue;
        r.reporter = read_unsigned(s->get("reporter"));
        r.target = read_unsigned(s->get("target"));
        r.time = read_unsigned(s->get("time"));
        r.reporter_name = s->get_string("reporter_name");
        r.target_name = s->get_string("target_name");
        r.note = s->get_string("note");
        r.reason = read_clamped(s->get("reason"), 5);
        r.state = read_clamped(s->get("state"), 2);
        r.match = read_u32(s->get("match"));
        r.count = std::max<uint32_t>(1, read_u32(s->get("count")));
        // An id of UINT32_MAX leaves the counter where it is rather than
        // wrapping it to 0.
        if (r.id != UINT32_MAX) next_id = std::max(next_id, r.id + 1);
        reports.push_back(std::move(r));
    }
}

// [SECTION] Store

std::string Accounts::account_path(uint64_t id) const
{
    // The name is the plain decimal id, which load turns back into the id from the file's stem.
    return (std::filesystem::path(folder) / (decimal(id) + ".cfg")).string();
}

std::string Accounts::reports_path() const
{
    return (std::filesystem::path(folder) / "reports.cfg").string();
}

// Replaces the staff, reports and names, but leaves `records` and `changed` alone. An empty folder
// or staff path means that part is neither read nor written. A file that is missing doesn't fail
// the load; its list just stays empty.
bool Accounts::load(const std::string& folder_, const std::string& staff_file_)
{
    folder = folder_;
    staff_file = staff_file_;
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);

    staff.clear();
    if (!staff_file.empty())
        if (auto text = eng::fs::read_text(staff_file)) read_staff_file(*text, staff);

    reports.clear();
    // Reset before reading, since the reader only ever raises it: reports with ids 7 and 3 leave
    // it at 8.
    next_report_id = 1;
    if (!folder.empty())
        if (auto text = eng::fs::read_text(reports_path())) {
            read_reports_file(*text, reports, next_report_id);
            trim_reports(reports);
        }

    names.clear();
    if (!folder.empty()) {
        std::filesystem::directory_iterator it(folder, ec), end;
        // The error_code forms keep a missing or unreadable folder from throwing; an error simply
        // ends the scan with the names found so far.
        for (; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& p = it->path();
            if (p.extension() != ".cfg") continue;
            const std::string stem = p.stem().string();
            // Only all-digit stems are accounts; this also passes over reports.cfg, which lies in
            // the same folder.
            if (stem.empty() ||
                !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            const uint64_t id = read_unsigned(stem);
            if (id == 0) continue;
            auto text = eng::fs::read_text(p.string());
            if (!text) continue;
            eng::ini::Document doc;
            if (!eng::ini::parse(*text, doc)) continue;
            names[id] = doc.root().get_string("code_name");
        }
    }
    eng::log_message(
        1, "Accounts: %zu server staff, %zu reports, %zu soldiers with a record here (%s)",
        staff.size(), reports.size(), names.size(), folder.c_str());
    return true;
}

bool Accounts::save()
{
    bool ok = true;
    std::vector<uint64_t> still_saving;
    // One job for all the records: the tick pays for their texts only.
    Batch batch;
    for (uint64_t id : changed) {
        const Account* a = find(id);
        // An id without a loaded record has nothing to write and is dropped from the list; unload
        // takes its id off the list itself after a last save.
        if (!a) continue;
        // The id is carried over to the next save, whose text will then hold whatever changed in
        // the meantime.
        if (saving.count(id)) {
            still_saving.push_back(id);
            continue;
        }
        if (folder.empty()) continue;
        names[id] = a->code_name;
        batch.push_back({id, account_path(id), account_file_text(*a)});
    }
    changed = std::move(still_saving);
    // The call stands left of && so that it runs whatever `ok` holds; the same order below lets
    // one failed write not stop the next.
    ok = write_files(std::move(batch)) && ok;
    if (staff_changed) ok = save_staff() && ok;
    // While an earlier write of the reports is under way the flag stays set, and a later save
    // takes them up.
    if (reports_changed && !folder.empty() && !saving.count(0)) {
        ok = write_file(0, reports_path(), reports_file_text(reports)) && ok;
        reports_changed = false;
    }
    return ok;
}

bool Accounts::write_file(uint64_t key, const std::string& path, std::string text)
{
    Batch one;
    one.push_back({key, path, std::move(text)});
    return write_files(std::move(one));
}

bool Accounts::write_files(Batch batch)
{
    if (batch.empty()) return true;
    if (!writer) {
        bool ok = true;
        for (const PendingFile& f : batch)
            ok = write_text(f.path, f.text) && ok;
        return ok;
    }
    // Counted before the job is posted, so that the finishing callback finds an entry to lower. A
    // count can pass 1: save hands over a record and unload then hands over the same one, and the
    // id is free only after both.
    for (const PendingFile& f : batch)
        ++saving[f.key];
    // Both callbacks share this one batch. The first touches only the texts and paths in it, never
    // the store; the second changes `saving` without a lock, so it has to run on the server
    // thread, and the store must outlive it.
    auto files = std::make_shared<Batch>(std::move(batch));
    writer->post(
        [files] {
            for (const PendingFile& f : *files)
                if (!write_text(f.path, f.text))
                    eng::log_message(3, "Accounts: cannot write %s", f.path.c_str());
        },
        [this, files] {
            for (const PendingFile& f : *files) {
                auto it = saving.find(f.key);
                if (it != saving.end() && --it->second == 0) saving.erase(it);
            }
        });
    return true;
}

Account* Accounts::find(uint64_t id) const
{
    auto it = records.find(id);
    return it == records.end() ? nullptr : it->second.get();
}

// Walks all loaded records, as they are keyed by id; an exact match ends the walk early.
Account* Accounts::find_by_name(std::string_view text) const
{
    const std::string_view name = eng::trim(text);
    // Of names that differ only in letter case the exact one wins, else the
    // highest id, so the answer never hangs on the table's order.
    Account* found = nullptr;
    for (const auto& [id, record] : records) {
        if (!eng::equals_nocase(record->code_name, name)) continue;
        if (record->code_name == name) return record.get();
        if (!found || id > found->id) found = record.get();
    }
    return found;
}

Account* Accounts::find_or_load(std::string_view text)
{
    const std::string_view t = eng::trim(text);
    uint64_t id = 0;
    if (t.empty()) return nullptr; // not the records of files that name nobody
    if (t.starts_with("#")) {
        id = read_unsigned(t.substr(1));
        if (Account* a = find(id)) return a;
        // An id is accepted only if it is loaded or has a known name, so a mistyped number doesn't
        // create a record.
        if (!names.count(id)) return nullptr;
    } else {
        // The exact name first, loaded then on file; only then one that
        // differs in letter case, loaded then on file.
        Account* loaded = find_by_name(t);
        if (loaded && loaded->code_name == t) return loaded;
        // `names` is ordered by id, so walking it backwards finds the highest id first. With "bob"
        // loaded and "Bob" only on file, asking for "Bob" picks the one on file here, before the
        // loaded near match is considered.
        for (auto it = names.rbegin(); it != names.rend() && id == 0; ++it)
            if (it->second == t) id = it->first;
        if (id == 0 && loaded) return loaded;
        for (auto it = names.rbegin(); it != names.rend() && id == 0; ++it)
            if (eng::equals_nocase(it->second, t)) id = it->first;
    }
    if (id == 0) return nullptr;
    // A loaded record stays the one record of its id (peers point at it),
    // also when the file's name is older than the record's.
    if (Account* a = find(id)) return a;
    auto record = std::make_unique<Account>();
    record->id = id;
    record->code_name = names[id];
    load_account(*record);
    // Taken from the staff list, because the soldier's file holds no role.
    record->server_role = staff_role(id);
    Account* out = record.get();
    // The map holds pointers, so the Account keeps its address while the table grows, and pointers
    // handed out earlier stay good until unload.
    records[id] = std::move(record);
    return out;
}

void Accounts::mark_changed(uint64_t id)
{
    // Keeps each id in the list once, so save makes one text per record however often it changed.
    if (std::find(changed.begin(), changed.end(), id) == changed.end()) changed.push_back(id);
}

void Accounts::load_account(Account& record)
{
    if (folder.empty()) return;
    auto text = eng::fs::read_text(account_path(record.id));
    // No file is the normal case for a soldier without local data; the record keeps what the
    // caller put in it.
    if (!text) return;
    // Parsed into a copy so that a file that does not parse changes nothing.
    Account read = record;
    if (!read_account_file(*text, read)) {
        eng::log_message(3, "Accounts: %llu.cfg could not be read; it is left as it is",
                         (unsigned long long)record.id);
        return;
    }
    record = std::move(read);
}

bool Accounts::save_account(const Account& record)
{
    if (folder.empty()) return true;
    // Keeps the index in step, so that the soldier can still be found by the current name once
    // unloaded.
    names[record.id] = record.code_name;
    return write_file(record.id, account_path(record.id), account_file_text(record));
}

bool Accounts::save_staff()
{
    staff_changed = false;
    if (staff_file.empty()) return true;
    // Rare, and small: no wait for an earlier write, which it follows.
    if (!writer) return write_text(staff_file, staff_file_text(staff));
    // The text and path are copied into the job, so the writer thread never reads `staff` while
    // the server thread changes it.
    const std::string text = staff_file_text(staff);
    writer->post([path = staff_file, text] {
        if (!write_text(path, text)) eng::log_message(3, "Accounts: cannot write %s", path.c_str());
    });
    return true;
}

// Pointers to the record are dead after this. A pending change is written first, from the record,
// as the next save could no longer find it.
void Accounts::unload(uint64_t id)
{
    auto it = std::find(changed.begin(), changed.end(), id);
    const bool was_changed = it != changed.end();
    if (was_changed) changed.erase(it);
    auto rec = records.find(id);
    if (rec == records.end()) return;
    if (was_changed) save_account(*rec->second);
    records.erase(rec);
}


// Lets callers edit a soldier whether or not he is loaded. For one who isn't, the callback gets a
// temporary that is gone on return, so it must not keep the reference; nothing is added to
// `records`.
void Accounts::change(uint64_t id, const std::function<void(Account&)>& change)
{
    if (Account* a = find(id)) {
        change(*a);
        mark_changed(id);
        return;
    }
    Account record;
    record.id = id;
    auto name = names.find(id);
    if (name != names.end()) record.code_name = name->second;
    load_account(record);
    change(record);
    save_account(record);
}

void Accounts::add_pack_ware(uint64_t id, const Account::PackWare& ware)
{
    // Appends without looking for a ware of the same name, unlike add_custom, which lengthens the
    // one held.
    change(id, [&](Account& a) { a.pack_wares.push_back(ware); });
}

void Accounts::add_custom(uint64_t id, const std::string& name, uint16_t days,
                          tln::ShopKind kind, int64_t now)
{
    change(id, [&](Account& a) { a.add_custom(name, days, kind, now); });
}

uint8_t Accounts::staff_role(uint64_t id) const
{
    // The owner comes before the list, so an entry there can't lower him. The test for 0 keeps an
    // unset owner from making id 0 the owner.
    if (id != 0 && id == owner) return 4;
    auto it = staff.find(id);
    return it == staff.end() ? 0 : it->second.role;
}

void Accounts::set_staff(uint64_t id, uint8_t role, const std::string& code_name)
{
    // Ownership rests on `owner` alone, so a 4 is not stored; like 0, it removes the entry.
    if (role == 0 || role == 4)
        staff.erase(id);
    else
        staff[id] = StaffEntry{role, code_name};
    staff_changed = true;
    // Asks staff_role again instead of copying `role`: the owner given role 1 still shows 4.
    if (Account* a = find(id)) a->server_role = staff_role(id);
    save_staff();
}

Report& Accounts::add_report(const Account* reporter, const Account& target, uint8_t reason,
                             const std::string& note, uint32_t match)
{
    Report r;
    r.id = next_report_id++;
    if (reporter) {
        r.reporter = reporter->id;
        r.reporter_name = reporter->code_name;
    }
    r.target = target.id;
    r.target_name = target.code_name;
    r.reason = reason;
    r.note = note;
    r.match = match;
    r.time = uint64_t(std::time(nullptr));
    reports.push_back(std::move(r));
    // The new report survives the trim: it is open and last in the list, while the trim takes a
    // handled one or the first. So back() is still it. The reference holds only until the list
    // next changes.
    trim_reports(reports);
    reports_changed = true;
    return reports.back();
}

Report* Accounts::find_report(uint32_t id)
{
    for (Report& r : reports)
        if (r.id == id) return &r;
    return nullptr;
}

bool Accounts::has_open_report(uint64_t reporter, uint64_t target) const
{
    // Handled reports don't count, so a soldier can be reported again by the same player once the
    // first report is closed.
    return std::any_of(reports.begin(), reports.end(), [&](const Report& r) {
        return r.state == 0 && r.reporter == reporter && r.target == target;
    });
}

Report* Accounts::open_automatic_report(uint64_t target)
{
    for (Report& r : reports)
        if (r.state == 0 && r.reporter == 0 && r.target == target) return &r;
    return nullptr;
}

Report* Accounts::add_automatic_report(const Account& target, const std::string& note,
                                       uint32_t match)
{
    if (Report* open = open_automatic_report(target.id)) {
        // Stops at the top value instead of wrapping to 0.
        open->count = open->count == UINT32_MAX ? open->count : open->count + 1;
        open->match = match;
        open->note = note;
        reports_changed = true;
        return open;
    }
    // add_report trims after adding, so a full list without a handled report would lose its oldest
    // open one. With 2000 open the result is null; with 1999 open and one dismissed, the dismissed
    // one makes room.
    if (reports.size() >= max_reports &&
        std::none_of(reports.begin(), reports.end(), [](const Report& r) { return r.state != 0; }))
        return nullptr;
    return &add_report(nullptr, target, 0, note, match);
}

} // namespace tlns
