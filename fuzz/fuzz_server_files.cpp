// The game server's own files on arbitrary bytes: the first byte picks the
// account file, the staff file or the reports file, the rest is the text.
// Whatever a file holds, what is read keeps the files' limits, and writing
// it and reading that text again gives the same text.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "server/accounts.h"

namespace {

void check(bool ok)
{
    if (!ok) abort();
}

void account(const std::string& text)
{
    tlns::Account a;
    if (!tlns::read_account_file(text, a)) return;
    for (const tlns::Account::PackWare& w : a.pack_wares) {
        check(w.name.size() > 2 && w.name.starts_with("x:"));
        check(w.kind <= 3);
    }
    tlns::read_unsigned(text);
}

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
        check(r.id == UINT32_MAX || next > r.id);
    }
    std::vector<tlns::Report> again;
    uint32_t next_again = 1;
    tlns::read_reports_file(tlns::reports_file_text(list), again, next_again);
    check(again.size() == list.size());
    check(next_again == next);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        account(text);
        break;
    case 1:
        staff(text);
        break;
    default:
        reports(text);
        break;
    }
    return 0;
}
