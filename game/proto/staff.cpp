// Bodies of the staff, report and replay messages (after the id byte):
//
//   35 ReportPlayer         target u32, name str<=16, reason byte,
//                           note str<=200
//   38 StaffListReports     open_only bool                         total 2
//   39 StaffResolveReport   report u32, action byte                total 6
//   40 StaffAction          target str<=32, op byte, seconds u32,
//                           role byte, reason str<=120
//   41 StaffFindAccount     query str<=24
//   42 StaffEditAccount     target str<=32, field byte, value u32,
//                           text str<=24
//   43 StaffListRecordings  (none)                                 total 1
//   44 StaffRequestReplay   match u32                              total 5
//   95 StaffResult          result byte, text str<=300
//   96 StaffReportList      list<=200 of ReportEntry
//      ReportEntry          id u32, reporter str<=64, target_ref str<=32,
//                           target str<=16, reason byte, status byte,
//                           time u64, note str<=200, recording u32   (>= 25)
//   97 StaffAccountCard     ref str<=32, code_name str<=16, clan str<=24,
//                           role byte, xp sp kills deaths wins losses
//                           games u32 each, since u64, muted_until u64,
//                           banned_until u64, ban_reason str<=120,
//                           online bool, weapons forces items u16 each,
//                           chat_off_until u64
//   98 StaffRecordingList   list<=200 of RecordingEntry
//      RecordingEntry       match u32, started u64, map str<=48, mode byte,
//                           seconds u16, players byte, bytes u32,
//                           reports u16, live bool, names str<=400  (>= 25)
//   99 ReplayChunk          match u32, size u32, offset u32,
//                           data block<=0x6000, error str<=200
//  114 ReplayList           list<=100 of ReplayEntry
//      ReplayEntry          match u32, started u64, map str<=48, mode byte,
//                           seconds u16, players byte, bytes u32, team byte,
//                           outcome byte                             (>= 22)
#include "game/proto/staff.h"

#include <algorithm>

#include "game/proto/tagged_decode.h"

namespace tln::proto {

using detail::decode_exact;
using detail::decode_with;

namespace {

// The fewest bytes an entry can take on the wire, which bounds a list's
// count by the bytes left.
constexpr size_t report_entry_min = 4 + 1 + 1 + 1 + 1 + 1 + 8 + 1 + 4;
// Empty map and names still cost one length byte each, which gives 25. Raising this above the true
// minimum would refuse lists of short entries.
constexpr size_t recording_entry_min = 4 + 8 + 1 + 1 + 2 + 1 + 4 + 2 + 1 + 1;
// The fields add up to 23: match 4, started 8, empty map 1, mode 1, seconds 2, players 1, bytes 4,
// team 1 and outcome 1.
constexpr size_t replay_entry_min = 4 + 8 + 1 + 1 + 2 + 1 + 4 + 1 + 1;

// The whole message, or nothing when it would pass what the connection
// layer carries.
Bytes within_limit(Bytes message)
{
    // A message of exactly message_max bytes still passes. Beyond it the result is empty, without
    // even the id byte, so callers of the list encoders must test for empty before they send.
    if (message.size() > message_max) return {};
    return message;
}

} // namespace

// Merges the service-wide role with the role on this server into one level. The checks run from
// the highest global role down, and the first match wins.
uint8_t effective_role(uint8_t global_role, uint8_t server_role)
{
    if (global_role >= 4) return 4;
    // Global roles 2 and 3 count as at least 3 on every server, and a higher server role is kept:
    // global 2 with server 0 gives 3, global 2 with server 4 gives 4.
    if (global_role >= 2) return std::max<uint8_t>(server_role, 3);
    // A global role of 1 lifts a plain player to 1 but never lowers anyone: server 0 gives 1,
    // while server 2 falls through and stays 2.
    if (global_role == 1 && server_role < 2) return 1;
    // Reached with global role 0, or with global role 1 and a server role of 2 or more. The value
    // is returned as given, with no upper limit applied.
    return server_role;
}

// [SECTION] Requests

void write_report_player(Bytes& out, const ReportPlayer& r)
{
    write_u32(out, r.target);
    write_string(out, r.name, report_name_max);
    write_byte(out, r.reason);
    write_string(out, r.note, report_note_max);
}

Bytes encode_report_player(const ReportPlayer& r)
{
    Bytes out = begin_message(Msg::ReportPlayer);
    write_report_player(out, r);
    return out;
}

// The reason byte is passed on unchecked. A name over 16 or a note over 200 is the reader's
// failure, whereas write_report_player cuts both, so a message from this encoder stays within the
// limits.
bool decode_report_player(std::span<const uint8_t> message, ReportPlayer& out)
{
    return decode_with(message, Msg::ReportPlayer, [&](Reader& in) {
        out.target = in.u32();
        in.read_string(out.name, report_name_max);
        out.reason = in.byte();
        in.read_string(out.note, report_note_max);
    });
}

Bytes encode_staff_list_reports(bool open_only)
{
    Bytes out = begin_message(Msg::StaffListReports);
    write_flag(out, open_only);
    return out;
}

bool decode_staff_list_reports(std::span<const uint8_t> message, bool& open_only)
{
    // The total counts the id byte, so 2 is the id and one flag. Messages without texts or lists
    // have one possible length and use decode_exact; the others need decode_with.
    return decode_exact(message, Msg::StaffListReports, 2,
                        [&](Reader& in) { open_only = in.read_flag(); });
}

void write_staff_resolve_report(Bytes& out, const StaffResolveReport& r)
{
    write_u32(out, r.report);
    write_byte(out, r.action);
}

Bytes encode_staff_resolve_report(const StaffResolveReport& r)
{
    Bytes out = begin_message(Msg::StaffResolveReport);
    write_staff_resolve_report(out, r);
    return out;
}

bool decode_staff_resolve_report(std::span<const uint8_t> message, StaffResolveReport& out)
{
    // 1 id byte, 4 for the report and 1 for the action. A field added to
    // write_staff_resolve_report must raise this number too, or every such message is refused.
    return decode_exact(message, Msg::StaffResolveReport, 6, [&](Reader& in) {
        out.report = in.u32();
        out.action = in.byte();
    });
}

// Every op uses this one layout: seconds, role and reason are written whether or not the op needs
// them, so the reader never has to branch on op.
void write_staff_action(Bytes& out, const StaffAction& a)
{
    write_string(out, a.target, staff_target_max);
    write_byte(out, a.op);
    write_u32(out, a.seconds);
    write_byte(out, a.role);
    write_string(out, a.reason, staff_reason_max);
}

Bytes encode_staff_action(const StaffAction& a)
{
    Bytes out = begin_message(Msg::StaffAction);
    write_staff_action(out, a);
    return out;
}

// Neither op nor role is range-checked here, and nothing is known about the sender's rights. A
// caller has to decide both before it acts on the message.
bool decode_staff_action(std::span<const uint8_t> message, StaffAction& out)
{
    return decode_with(message, Msg::StaffAction, [&](Reader& in) {
        in.read_string(out.target, staff_target_max);
        out.op = in.byte();
        out.seconds = in.u32();
        out.role = in.byte();
        in.read_string(out.reason, staff_reason_max);
    });
}

// Only the query's length is limited, to 24; an empty query is encoded like any other and costs
// one length byte.
Bytes encode_staff_find_account(std::string_view query)
{
    Bytes out = begin_message(Msg::StaffFindAccount);
    write_string(out, query, staff_query_max);
    return out;
}

bool decode_staff_find_account(std::span<const uint8_t> message, std::string& query)
{
    return decode_with(message, Msg::StaffFindAccount,
                       [&](Reader& in) { in.read_string(query, staff_query_max); });
}

// Carries both a number and a text for every edit, and the field byte tells the receiver which
// account field is meant. Both are always on the wire, even if one is unused.
void write_staff_edit_account(Bytes& out, const StaffEditAccount& e)
{
    write_string(out, e.target, staff_target_max);
    write_byte(out, e.field);
    write_u32(out, e.value);
    write_string(out, e.text, staff_edit_text_max);
}

Bytes encode_staff_edit_account(const StaffEditAccount& e)
{
    Bytes out = begin_message(Msg::StaffEditAccount);
    write_staff_edit_account(out, e);
    return out;
}

// On false, `out` may already hold some of the new fields, because the lambda stores straight into
// it. The same goes for the other decoders in these messages.
bool decode_staff_edit_account(std::span<const uint8_t> message, StaffEditAccount& out)
{
    return decode_with(message, Msg::StaffEditAccount, [&](Reader& in) {
        in.read_string(out.target, staff_target_max);
        out.field = in.byte();
        out.value = in.u32();
        in.read_string(out.text, staff_edit_text_max);
    });
}

Bytes encode_staff_list_recordings()
{
    return begin_message(Msg::StaffListRecordings);
}

bool decode_staff_list_recordings(std::span<const uint8_t> message)
{
    // There is no body, so the id byte is the whole message and the lambda has nothing to read.
    // One extra byte makes the length 2 and the message is refused.
    return decode_exact(message, Msg::StaffListRecordings, 1, [](Reader&) {});
}

Bytes encode_staff_request_replay(uint32_t match)
{
    Bytes out = begin_message(Msg::StaffRequestReplay);
    write_u32(out, match);
    return out;
}

bool decode_staff_request_replay(std::span<const uint8_t> message, uint32_t& match)
{
    // Id byte plus a 4-byte match number. Whether such a match exists is for the caller to find
    // out.
    return decode_exact(message, Msg::StaffRequestReplay, 5, [&](Reader& in) { match = in.u32(); });
}

// [SECTION] Answers

Bytes encode_staff_result(const StaffResult& r)
{
    Bytes out = begin_message(Msg::StaffResult);
    write_byte(out, r.result);
    write_string(out, r.text, staff_result_text_max);
    return out;
}

bool decode_staff_result(std::span<const uint8_t> message, StaffResult& out)
{
    return decode_with(message, Msg::StaffResult, [&](Reader& in) {
        out.result = in.byte();
        in.read_string(out.text, staff_result_text_max);
    });
}

// A full entry takes about 335 bytes, 200 of them the note, so 200 full entries come to some 67000
// bytes. That is why encode_report_list checks the finished size.
void write_report_entry(Bytes& out, const ReportEntry& e)
{
    write_u32(out, e.id);
    write_string(out, e.reporter, reporter_max);
    write_string(out, e.target_ref, staff_target_max);
    write_string(out, e.target, report_name_max);
    write_byte(out, e.reason);
    write_byte(out, e.status);
    write_u64(out, e.time);
    write_string(out, e.note, report_note_max);
    write_u32(out, e.recording);
}

// The three texts follow one another with maxima 64, 32 and 16. Reading them in another order
// would put one person's name in another's place without any error for short texts.
void read_report_entry(ReportEntry& e, Reader& in)
{
    e.id = in.u32();
    in.read_string(e.reporter, reporter_max);
    in.read_string(e.target_ref, staff_target_max);
    in.read_string(e.target, report_name_max);
    e.reason = in.byte();
    e.status = in.byte();
    e.time = in.u64();
    in.read_string(e.note, report_note_max);
    e.recording = in.u32();
}

void write_report_list(Bytes& out, std::span<const ReportEntry> entries)
{
    // Keeps the first 200 entries and drops the rest, so the order of the span decides which
    // reports are seen.
    write_list(out, entries, report_list_max, write_report_entry);
}

void read_report_list(std::vector<ReportEntry>& entries, Reader& in)
{
    // Each entry needs at least 25 bytes, so a count of 200 is accepted only with 5000 or more
    // bytes left.
    in.read_list(entries, report_list_max, report_entry_min,
                 [](Reader& r, ReportEntry& e) { read_report_entry(e, r); });
}

// The entry limit alone does not bound the message enough, as the notes vary in length. An
// oversized list comes back empty as a whole; it is not shortened to fit, so a caller wanting a
// partial list must pass fewer entries.
Bytes encode_report_list(std::span<const ReportEntry> entries)
{
    Bytes out = begin_message(Msg::StaffReportList);
    write_report_list(out, entries);
    return within_limit(std::move(out));
}

bool decode_report_list(std::span<const uint8_t> message, std::vector<ReportEntry>& out)
{
    return decode_with(message, Msg::StaffReportList,
                       [&](Reader& in) { read_report_list(out, in); });
}

void write_account_card(Bytes& out, const AccountCard& c)
{
    write_string(out, c.ref, staff_target_max);
    write_string(out, c.code_name, report_name_max);
    // The clan maximum is a bare 24 here and again in read_account_card. Keep the two equal: a
    // larger value only here would produce cards that the reader refuses.
    write_string(out, c.clan, 24);
    write_byte(out, c.role);
    // The order in the braces is the wire order, seven counters of 4 bytes each. read_account_card
    // repeats the same list, and a counter moved in one place only would swap values unnoticed.
    for (uint32_t v : {c.xp, c.sp, c.kills, c.deaths, c.wins, c.losses, c.games})
        write_u32(out, v);
    write_u64(out, c.since);
    write_u64(out, c.muted_until);
    write_u64(out, c.banned_until);
    write_string(out, c.ban_reason, staff_reason_max);
    write_flag(out, c.online);
    write_u16(out, c.weapons);
    write_u16(out, c.forces);
    write_u16(out, c.items);
    // Placed at the very end, after the three u16 counts and apart from the other times; the
    // reader expects it there.
    write_u64(out, c.chat_off_until);
}

void read_account_card(AccountCard& c, Reader& in)
{
    in.read_string(c.ref, staff_target_max);
    in.read_string(c.code_name, report_name_max);
    in.read_string(c.clan, 24);
    c.role = in.byte();
    // Takes addresses because the elements of a braced list are const copies; looping over the
    // values themselves could not store into the card.
    for (uint32_t* v : {&c.xp, &c.sp, &c.kills, &c.deaths, &c.wins, &c.losses, &c.games})
        *v = in.u32();
    c.since = in.u64();
    c.muted_until = in.u64();
    c.banned_until = in.u64();
    in.read_string(c.ban_reason, staff_reason_max);
    c.online = in.read_flag();
    c.weapons = in.u16();
    c.forces = in.u16();
    c.items = in.u16();
    c.chat_off_until = in.u64();
}

// No size check is needed: the card holds one set of fields, with four texts limited to 32, 16, 24
// and 120, so it stays below 300 bytes.
Bytes encode_account_card(const AccountCard& c)
{
    Bytes out = begin_message(Msg::StaffAccountCard);
    write_account_card(out, c);
    return out;
}

bool decode_account_card(std::span<const uint8_t> message, AccountCard& out)
{
    return decode_with(message, Msg::StaffAccountCard,
                       [&](Reader& in) { read_account_card(out, in); });
}

// A full entry takes about 474 bytes, mostly the 400 of names, so 200 of them would reach some
// 94800. The list encoder therefore tests the total.
void write_recording_entry(Bytes& out, const RecordingEntry& e)
{
    write_u32(out, e.match);
    write_u64(out, e.started);
    write_string(out, e.map, recording_map_max);
    write_byte(out, e.mode);
    write_u16(out, e.seconds);
    write_byte(out, e.players);
    write_u32(out, e.bytes);
    write_u16(out, e.reports);
    write_flag(out, e.live);
    write_string(out, e.names, recording_names_max);
}

// The fields up to bytes have the same order as in a replay entry; after that the two differ, so
// the read functions cannot stand in for each other.
void read_recording_entry(RecordingEntry& e, Reader& in)
{
    e.match = in.u32();
    e.started = in.u64();
    in.read_string(e.map, recording_map_max);
    e.mode = in.byte();
    e.seconds = in.u16();
    e.players = in.byte();
    e.bytes = in.u32();
    e.reports = in.u16();
    e.live = in.read_flag();
    in.read_string(e.names, recording_names_max);
}

void write_recording_entries(Bytes& out, std::span<const RecordingEntry> entries)
{
    write_list(out, entries, recording_list_max, write_recording_entry);
}

void read_recording_entries(std::vector<RecordingEntry>& entries, Reader& in)
{
    in.read_list(entries, recording_list_max, recording_entry_min,
                 [](Reader& r, RecordingEntry& e) { read_recording_entry(e, r); });
}

// Cuts to 200 entries first and tests the size afterwards. Long name lists can make the result
// empty even with fewer than 200 entries.
Bytes encode_recording_list(std::span<const RecordingEntry> entries)
{
    Bytes out = begin_message(Msg::StaffRecordingList);
    write_recording_entries(out, entries);
    // The move hands the buffer over without copying it; `out` must not be used after this.
    return within_limit(std::move(out));
}

bool decode_recording_list(std::span<const uint8_t> message, std::vector<RecordingEntry>& out)
{
    return decode_with(message, Msg::StaffRecordingList,
                       [&](Reader& in) { read_recording_entries(out, in); });
}

void write_replay_entry(Bytes& out, const ReplayEntry& e)
{
    write_u32(out, e.match);
    write_u64(out, e.started);
    write_string(out, e.map, recording_map_max);
    write_byte(out, e.mode);
    write_u16(out, e.seconds);
    write_byte(out, e.players);
    write_u32(out, e.bytes);
    write_byte(out, e.team);
    write_byte(out, e.outcome);
}

// Mode, team and outcome are stored without a range check, so check them before using one as an
// index.
void read_replay_entry(ReplayEntry& e, Reader& in)
{
    e.match = in.u32();
    e.started = in.u64();
    in.read_string(e.map, recording_map_max);
    e.mode = in.byte();
    e.seconds = in.u16();
    e.players = in.byte();
    e.bytes = in.u32();
    e.team = in.byte();
    e.outcome = in.byte();
}

void write_replay_list(Bytes& out, std::span<const ReplayEntry> entries)
{
    write_list(out, entries, replay_list_max, write_replay_entry);
}

void read_replay_list(std::vector<ReplayEntry>& entries, Reader& in)
{
    in.read_list(entries, replay_list_max, replay_entry_min,
                 [](Reader& r, ReplayEntry& e) { read_replay_entry(e, r); });
}

// Returns the message without a size test: a full entry is about 71 bytes, so 100 of them stay
// near 7100, far less than a full shop configuration that fits one message.
Bytes encode_replay_list(std::span<const ReplayEntry> entries)
{
    Bytes out = begin_message(Msg::ReplayList);
    write_replay_list(out, entries);
    return out;
}

bool decode_replay_list(std::span<const uint8_t> message, std::vector<ReplayEntry>& out)
{
    return decode_with(message, Msg::ReplayList, [&](Reader& in) { read_replay_list(out, in); });
}

// Size is written as the caller set it and is not derived from data. It stands for the whole file,
// while data holds only the part that starts at offset.
void write_replay_chunk(Bytes& out, const ReplayChunk& c)
{
    write_u32(out, c.match);
    write_u32(out, c.size);
    write_u32(out, c.offset);
    write_bytes(out, c.data, replay_part_max);
    write_string(out, c.error, replay_error_max);
}

Bytes encode_replay_chunk(const ReplayChunk& c)
{
    Bytes out = begin_message(Msg::ReplayChunk);
    write_replay_chunk(out, c);
    return out;
}

// Writes the same layout as write_replay_chunk, straight from the file's bytes, so no ReplayChunk
// has to be filled first. The two must be kept in step by hand.
Bytes encode_replay_part(uint32_t match, std::span<const uint8_t> file, uint32_t offset)
{
    // Limits the start to the end of the file, which keeps the subtraction below from wrapping and
    // subspan within range. An offset at or past the end gives an empty part.
    const size_t from = std::min<size_t>(offset, file.size());
    // The last part is shorter. For a file of 50000 bytes and parts of 24576, offset 0 sends
    // 24576, offset 49152 sends the remaining 848.
    const size_t n = std::min(replay_part_max, file.size() - from);
    Bytes out = begin_message(Msg::ReplayChunk);
    write_u32(out, match);
    write_u32(out, uint32_t(file.size()));
    // Sends the offset as asked, not the limited one, so the receiver can match the answer to its
    // request even when the part is empty.
    write_u32(out, offset);
    write_bytes(out, file.subspan(from, n), replay_part_max);
    // The error text is always on the wire; here it is empty and takes only its length byte, which
    // decode_replay_chunk still has to read.
    write_string(out, {}, replay_error_max);
    return out;
}

// Does not check that offset plus the data length stays within size. Whoever puts the parts
// together must test that before copying into a buffer of that size.
bool decode_replay_chunk(std::span<const uint8_t> message, ReplayChunk& out)
{
    return decode_with(message, Msg::ReplayChunk, [&](Reader& in) {
        out.match = in.u32();
        out.size = in.u32();
        out.offset = in.u32();
        in.read_bytes(out.data, replay_part_max);
        in.read_string(out.error, replay_error_max);
    });
}

} // namespace tln::proto
