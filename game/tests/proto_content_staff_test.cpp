/*
 * Tests the encoders and decoders of the content, report, staff and replay messages. all_cases()
 * pairs filled records with their encoded bytes, their decoder and the limits of their strings,
 * and three tests hand that one list to shared helpers. The other tests cover what such a list
 * cannot: exact bytes, clipping by the writers, hand-built messages that the encoders would not
 * produce, the splitting of manifests and recordings into parts, and a table of combined roles. A
 * new message of this group belongs in all_cases(), with its strings filled to their maxima.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/proto/content.h"
#include "game/proto/staff.h"
#include "game/tests/message_cases.h"

namespace tln::proto {
namespace {

using namespace test_cases;

// Gives n bytes that run 3, 10, 17 and so on, wrapping at 256: index 36 gives 255 and index 37
// gives 6. Because 7 is odd, all 256 values occur before the sequence repeats, so a lost or
// shifted byte shows in a comparison.
std::vector<uint8_t> pattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

// Fills the texts to their maxima, each with its own letter. all_cases() names the same letters
// with the same limits, so a letter changed here must be changed there too.
ReportEntry filled_report(uint32_t id)
{
    ReportEntry e;
    e.id = id;
    e.reporter = fill('r', reporter_max);
    e.target_ref = fill('f', staff_target_max);
    e.target = fill('g', report_name_max);
    e.reason = 4;
    e.status = 2;
    // Eight different bytes, so a wrong byte order or a cut to 32 bits changes the value.
    e.time = 0x0102030405060708ull;
    e.note = fill('n', report_note_max);
    e.recording = 77;
    return e;
}

RecordingEntry filled_recording(uint32_t match, char letter = 'm')
{
    RecordingEntry e;
    e.match = match;
    e.started = 1700000000;
    e.map = fill(letter, recording_map_max);
    e.mode = 5;
    // 65535 and 255 are the largest values of 16 and 8 bits; a narrower field on the wire would
    // lose them.
    e.seconds = 65535;
    e.players = 255;
    e.bytes = 123456;
    e.reports = 3;
    e.live = true;
    e.names = fill('s', recording_names_max);
    return e;
}

ReplayEntry filled_replay(uint32_t match)
{
    ReplayEntry e;
    e.match = match;
    e.started = 1700000000;
    e.map = fill('p', recording_map_max);
    e.mode = 2;
    e.seconds = 600;
    e.players = 16;
    e.bytes = 99999;
    e.team = 1;
    e.outcome = 0;
    return e;
}

// Counters that stand next to each other get different numbers, so two fields swapped in only the
// encoder or only the decoder come back unequal.
AccountCard filled_card()
{
    AccountCard c;
    c.ref = fill('r', staff_target_max);
    c.code_name = fill('c', report_name_max);
    // The limit of the clan text is written as a number here and again in the StaffAccountCard
    // case; the two must agree.
    c.clan = fill('l', 24);
    c.role = 3;
    c.xp = 1;
    c.sp = 2;
    c.kills = 3;
    c.deaths = 4;
    c.wins = 5;
    c.losses = 6;
    c.games = 7;
    c.since = 8;
    c.muted_until = 9;
    // All 64 bits set, so a field written or read with fewer bits would not match.
    c.banned_until = ~0ull;
    c.ban_reason = fill('b', staff_reason_max);
    c.online = true;
    c.weapons = 10;
    c.forces = 11;
    c.items = 12;
    c.chat_off_until = 13;
    return c;
}

// A record that only decodes: the bool and uint32 requests.
template <class T>
struct Boxed {
    // Starts as false or 0, so the expected true or 0x0A0B0C0D can come only from the decoded
    // message.
    T value{};
    bool operator==(const Boxed&) const = default;
};

// Builds one case per message: its name, the expected record, the encoded bytes, the decoder and,
// where strings are listed, pairs of fill letter and maximum. A letter stands for one string
// within its message, so letters must differ inside a case but may recur between cases: 'r' is the
// reporter in one and the account reference in another. The lambdas adapt decoders that fill a
// plain bool or uint32_t to the record form.
std::vector<MessageCase> all_cases()
{
    const ManifestPart manifest{2, 3, pattern(manifest_piece_max)};
    const ContentRequest request{fill('k', pack_id_max), 4096, true};
    const ContentChunk chunk{fill('k', pack_id_max),       900000, 24576, pattern(pack_part_max),
                             fill('e', content_error_max), 0xFFFF};
    const Request service{7, 1001, 2, 0xAABBCCDD, fill('a', approval_max)};
    const ReportPlayer report{42, fill('q', report_name_max), 5, fill('n', report_note_max)};
    const StaffResolveReport resolve{0x01020304, 2};
    const StaffAction action{fill('t', staff_target_max), 6, 3600, 2, fill('w', staff_reason_max)};
    const StaffEditAccount edit{fill('t', staff_target_max), 4, 30, fill('x', staff_edit_text_max)};
    const StaffResult result{1, fill('z', staff_result_text_max)};
    const std::vector<ReportEntry> reports = {filled_report(1), filled_report(2), filled_report(3)};
    const std::vector<RecordingEntry> recordings = {filled_recording(9), filled_recording(10)};
    // The replay list is taken at its full length, with the index as the match number so that a
    // change of order shows. Reports and recordings use short lists, because full lists of such
    // filled entries are too large to encode.
    std::vector<ReplayEntry> replays;
    for (uint32_t i = 0; i < replay_list_max; ++i)
        replays.push_back(filled_replay(i));
    const ReplayChunk replay{31, 0x10000000, 0x6000, pattern(replay_part_max),
                             fill('e', replay_error_max)};

    return {
        make_case("ManifestPart", manifest, encode_manifest_part(manifest), decode_manifest_part),
        make_case("ContentRequest", request, encode_content_request(request),
                  decode_content_request, {{'k', pack_id_max}}),
        make_case("ContentChunk", chunk, encode_content_chunk(chunk), decode_content_chunk,
                  {{'k', pack_id_max}, {'e', content_error_max}}),
        make_case("Request", service, encode_request(service), decode_request,
                  {{'a', approval_max}}),
        make_case("ReportPlayer", report, encode_report_player(report), decode_report_player,
                  {{'q', report_name_max}, {'n', report_note_max}}),
        make_case("StaffListReports", Boxed<bool>{true}, encode_staff_list_reports(true),
                  [](Span m, Boxed<bool>& b) { return decode_staff_list_reports(m, b.value); }),
        make_case("StaffResolveReport", resolve, encode_staff_resolve_report(resolve),
                  decode_staff_resolve_report),
        make_case("StaffAction", action, encode_staff_action(action), decode_staff_action,
                  {{'t', staff_target_max}, {'w', staff_reason_max}}),
        make_case("StaffFindAccount", fill('y', staff_query_max),
                  encode_staff_find_account(fill('y', staff_query_max)), decode_staff_find_account,
                  {{'y', staff_query_max}}),
        make_case("StaffEditAccount", edit, encode_staff_edit_account(edit),
                  decode_staff_edit_account, {{'t', staff_target_max}, {'x', staff_edit_text_max}}),
        make_case(
            "StaffRequestReplay", Boxed<uint32_t>{0x0A0B0C0D},
            encode_staff_request_replay(0x0A0B0C0D),
            [](Span m, Boxed<uint32_t>& b) { return decode_staff_request_replay(m, b.value); }),
        make_case("StaffResult", result, encode_staff_result(result), decode_staff_result,
                  {{'z', staff_result_text_max}}),
        make_case("StaffReportList", reports, encode_report_list(reports), decode_report_list,
                  {{'r', reporter_max},
                   {'f', staff_target_max},
                   {'g', report_name_max},
                   {'n', report_note_max}}),
        make_case(
            "StaffAccountCard", filled_card(), encode_account_card(filled_card()),
            decode_account_card,
            {{'r', staff_target_max}, {'c', report_name_max}, {'l', 24}, {'b', staff_reason_max}}),
        make_case("StaffRecordingList", recordings, encode_recording_list(recordings),
                  decode_recording_list, {{'m', recording_map_max}, {'s', recording_names_max}}),
        make_case("ReplayList", replays, encode_replay_list(replays), decode_replay_list,
                  {{'p', recording_map_max}}),
        make_case("ReplayChunk", replay, encode_replay_chunk(replay), decode_replay_chunk,
                  {{'e', replay_error_max}}),
    };
}

TEST(ProtoContentStaff, EveryFilledRecordSurvivesEncodeAndDecode)
{
    expect_round_trips(all_cases());
}

TEST(ProtoContentStaff, EveryMessageRefusesItsMalformedForms)
{
    expect_malformed_refused(all_cases());
}

TEST(ProtoContentStaff, EveryStringOneByteOverItsMaximumIsRefused)
{
    expect_long_strings_refused(all_cases());
}

TEST(ProtoContentStaffLayouts, FixedBodiesInWireOrder)
{
    EXPECT_EQ(encode_request(Request{3, 0x0102, 0x0304, 0x05060708, "ab"}),
              (Bytes{60, 3, 0x02, 0x01, 0x04, 0x03, 0x08, 0x07, 0x06, 0x05, 2, 'a', 'b'}));
    EXPECT_EQ(encode_staff_list_reports(false), (Bytes{38, 0}));
    EXPECT_EQ(encode_staff_resolve_report({7, 1}), (Bytes{39, 7, 0, 0, 0, 1}));
    EXPECT_EQ(encode_staff_request_replay(0x01020304), (Bytes{44, 4, 3, 2, 1}));
    EXPECT_EQ(encode_staff_list_recordings(), (Bytes{43}));
    // The single-letter text takes two bytes, the 5 takes four and the flag takes the last one.
    EXPECT_EQ(encode_content_request({"p", 5, false}), (Bytes{169, 1, 'p', 5, 0, 0, 0, 0}));
    // Index and count are 16 bits wide, and the block has its length, here 1, in front of the byte
    // 9.
    EXPECT_EQ(encode_manifest_part({1, 2, {9}}), (Bytes{121, 1, 0, 2, 0, 1, 9}));
}

TEST(ProtoContentStaff, FixedLengthRequestsRefuseAnyOtherLength)
{
    // Starts as true, so the false expected below proves that the decoder wrote it.
    bool open_only = true;
    EXPECT_TRUE(decode_staff_list_reports(Bytes{38, 0}, open_only));
    EXPECT_FALSE(open_only);
    EXPECT_FALSE(decode_staff_list_reports(Bytes{38, 0, 0}, open_only));
    EXPECT_TRUE(decode_staff_list_reports(Bytes{38, 9}, open_only));
    EXPECT_TRUE(open_only); // any non-zero byte
    StaffResolveReport r;
    // The body is a 32-bit number and one action byte. The decoder checks the length but not the
    // range of the action; with the action byte missing it refuses.
    EXPECT_TRUE(decode_staff_resolve_report(Bytes{39, 1, 0, 0, 0, 3}, r));
    EXPECT_EQ(r.action, 3); // the server answers that one
    EXPECT_FALSE(decode_staff_resolve_report(Bytes{39, 1, 0, 0, 0}, r));
    // This message is its id byte and nothing else, so an extra byte, another id and an empty
    // message are all refused.
    EXPECT_TRUE(decode_staff_list_recordings(Bytes{43}));
    EXPECT_FALSE(decode_staff_list_recordings(Bytes{43, 0}));
    EXPECT_FALSE(decode_staff_list_recordings(Bytes{44}));
    EXPECT_FALSE(decode_staff_list_recordings(Bytes{}));
}

TEST(ProtoContentStaff, RequestOpsAboveTheTableStillDecodeForTheServerToIgnore)
{
    // 13 is request_op_count, the first number after the last op, reserved at 12. It must decode
    // and keep its value; a reader that turned unknown numbers into 0, as read_enum does, would
    // deliver it as op 0.
    Request r;
    EXPECT_TRUE(decode_request(encode_request(Request{13, 0, 0, 0, ""}), r));
    EXPECT_EQ(r.op, request_op_count);
    EXPECT_EQ(uint8_t(RequestOp::reserved), 12);
    EXPECT_EQ(uint8_t(RequestOp::buy_bag), 11);
}

TEST(ProtoContentStaff, WritersCutTextsAndBlocks)
{
    // Encoders shorten what is too long and still produce a valid message. Messages that break a
    // maximum therefore have to be built by hand, as in the tests further down.
    Request r;
    ASSERT_TRUE(decode_request(encode_request(Request{3, 1, 0, 0, fill('a', 41)}), r));
    EXPECT_EQ(r.approval.size(), approval_max);
    ContentChunk c;
    ContentChunk big;
    // Ten bytes over the maximum: the block arrives with pack_part_max bytes and the surplus is
    // not sent.
    big.data = pattern(pack_part_max + 10);
    ASSERT_TRUE(decode_content_chunk(encode_content_chunk(big), c));
    EXPECT_EQ(c.data.size(), pack_part_max);
    std::string q;
    ASSERT_TRUE(decode_staff_find_account(encode_staff_find_account(fill('q', 30)), q));
    EXPECT_EQ(q, fill('q', staff_query_max));
}

// A byte block's count is checked against its maximum even when the bytes
// follow.
TEST(ProtoContentStaff, BlocksOverTheirMaximumAreRefused)
{
    // Written field by field, because encode_content_chunk would cut the block to its maximum.
    Bytes m = begin_message(Msg::ContentChunk);
    write_string(m, "p", pack_id_max);
    write_u32(m, 0x6001);
    write_u32(m, 0);
    // The announced count is one too many and that many bytes really follow, so the maximum is the
    // only ground for refusal. The closing text and number are written as well, to keep the
    // message from being refused as too short.
    eng::net::put_varint(m, pack_part_max + 1);
    const std::vector<uint8_t> data = pattern(pack_part_max + 1);
    m.insert(m.end(), data.begin(), data.end());
    write_string(m, "", content_error_max);
    write_u16(m, 0);
    ContentChunk c;
    EXPECT_FALSE(decode_content_chunk(m, c));
    // A refused block must not leave part of its bytes in the record.
    EXPECT_TRUE(c.data.empty());

    // The opposite case: a count of 10 is within the maximum, but only four bytes follow it.
    Bytes manifest = begin_message(Msg::ManifestPart);
    write_u16(manifest, 0);
    write_u16(manifest, 1);
    eng::net::put_varint(manifest, 10); // more than is left
    manifest.insert(manifest.end(), 4, uint8_t('x'));
    ManifestPart p;
    EXPECT_FALSE(decode_manifest_part(manifest, p));
}

TEST(ProtoContentStaff, TheManifestGoesInPiecesOfAtMost0xC000Bytes)
{
    struct Case {
        size_t length;
        std::vector<size_t> pieces;
    };
    // An empty manifest still makes one piece of length 0, so the receiver gets a part with count
    // 1 and not silence. One byte over the limit adds a piece of length 1, and an exact multiple
    // adds no empty piece at the end.
    const Case cases[] = {
        {0, {0}},
        {1, {1}},
        {manifest_piece_max, {manifest_piece_max}},
        {manifest_piece_max + 1, {manifest_piece_max, 1}},
        {3 * manifest_piece_max, {manifest_piece_max, manifest_piece_max, manifest_piece_max}},
    };
    for (const Case& c : cases) {
        // The letters repeat every 26 bytes and 0xC000 leaves 12 when divided by 26, so the second
        // piece starts with 'm' and not 'a'. Pieces joined in the wrong order would show.
        std::string manifest(c.length, ' ');
        for (size_t i = 0; i < c.length; ++i)
            manifest[i] = char('a' + i % 26);
        const std::vector<Bytes> parts = encode_manifest_parts(manifest);
        // Must stop the test on a mismatch, since the loop below indexes c.pieces by part number.
        ASSERT_EQ(parts.size(), c.pieces.size()) << c.length;
        EXPECT_EQ(manifest_piece_count(c.length), c.pieces.size());
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i) {
            // The limit applies to the whole message, with its id, index, count and block length,
            // and not just to the data.
            EXPECT_LE(parts[i].size(), message_max);
            ManifestPart p;
            ASSERT_TRUE(decode_manifest_part(parts[i], p));
            EXPECT_EQ(p.index, i);
            EXPECT_EQ(p.count, c.pieces.size());
            EXPECT_EQ(p.data.size(), c.pieces[i]);
            joined.append(p.data.begin(), p.data.end());
        }
        EXPECT_EQ(joined, manifest);
    }
}

TEST(ProtoContentStaff, ARecordingGoesInPartsOfAtMost0x6000Bytes)
{
    // An exact multiple gives three parts; one byte more gives a fourth part that holds that
    // single byte.
    for (size_t size : {replay_part_max * 3, replay_part_max * 3 + 1}) {
        const std::vector<uint8_t> file = pattern(size);
        std::vector<uint8_t> joined;
        size_t parts = 0;
        // The offset advances by what was received, as a receiver would do it when asking for the
        // next part.
        for (uint32_t offset = 0; offset < size;) {
            ReplayChunk c;
            ASSERT_TRUE(decode_replay_chunk(encode_replay_part(8, file, offset), c));
            EXPECT_EQ(c.match, 8u);
            // The size sent with each part is that of the whole recording, not of the part.
            EXPECT_EQ(c.size, size);
            // The pattern repeats every 256 bytes, so whole parts can look alike; the offset is
            // what tells them apart.
            EXPECT_EQ(c.offset, offset);
            EXPECT_TRUE(c.error.empty());
            // An empty part would leave the offset where it is and the loop would never end, so
            // this has to stop the test.
            ASSERT_FALSE(c.data.empty());
            joined.insert(joined.end(), c.data.begin(), c.data.end());
            offset += uint32_t(c.data.size());
            ++parts;
        }
        EXPECT_EQ(parts, size == replay_part_max * 3 ? 3u : 4u);
        EXPECT_EQ(joined, file);
    }
    // An offset of 50 in a recording of 10 bytes still gives a message that decodes, with no data
    // in it.
    ReplayChunk past;
    ASSERT_TRUE(decode_replay_chunk(encode_replay_part(8, pattern(10), 50), past));
    EXPECT_TRUE(past.data.empty());
}

TEST(ProtoContentStaff, ListsOverTheirMaximaOrTheBytesLeftAreRefused)
{
    Bytes reports = begin_message(Msg::StaffReportList);
    // The loop runs up to and including report_list_max, so the extra entry is really there and
    // only the maximum can refuse the list.
    eng::net::put_varint(reports, report_list_max + 1);
    for (size_t i = 0; i <= report_list_max; ++i)
        write_report_entry(reports, ReportEntry{});
    std::vector<ReportEntry> got;
    EXPECT_FALSE(decode_report_list(reports, got));
    EXPECT_TRUE(got.empty());

    Bytes replays = begin_message(Msg::ReplayList);
    // Announces three entries and writes one, so here the bytes run out while the count is
    // allowed.
    eng::net::put_varint(replays, 3);
    write_replay_entry(replays, ReplayEntry{});
    std::vector<ReplayEntry> list;
    EXPECT_FALSE(decode_replay_list(replays, list));

    // The encoder drops the last five entries and sends a full list.
    std::vector<ReplayEntry> many(replay_list_max + 5, filled_replay(1));
    ASSERT_TRUE(decode_replay_list(encode_replay_list(many), list));
    EXPECT_EQ(list.size(), replay_list_max);
}

// The connection layer refuses reliable messages above 65,536 bytes: a list
// that a full list would pass is refused by its encoder, not sent.
TEST(ProtoContentStaff, ListsThatCannotBeSentAreRefusedByTheirEncoders)
{
    // With all texts at their maxima, a list of report_list_max entries exceeds message_max. The
    // encoder signals this with an empty result, which a caller has to check for; 150 such entries
    // still fit.
    std::vector<ReportEntry> reports(report_list_max, filled_report(1));
    EXPECT_TRUE(encode_report_list(reports).empty());
    std::vector<ReportEntry> fewer(150, filled_report(1));
    const Bytes fits = encode_report_list(fewer);
    ASSERT_FALSE(fits.empty());
    EXPECT_LE(fits.size(), message_max);

    std::vector<RecordingEntry> recordings(recording_list_max, filled_recording(1));
    EXPECT_TRUE(encode_recording_list(recordings).empty());
    // The same number of entries with empty texts is encoded, so the refusal above depends on the
    // size in bytes and not on the count.
    std::vector<RecordingEntry> short_names(recording_list_max, RecordingEntry{});
    EXPECT_FALSE(encode_recording_list(short_names).empty());

    // The remaining messages fit even when filled to their maxima.
    std::vector<ReplayEntry> replays(replay_list_max, filled_replay(1));
    EXPECT_LE(encode_replay_list(replays).size(), message_max);
    ContentChunk chunk{fill('k', pack_id_max),       1, 0, pattern(pack_part_max),
                       fill('e', content_error_max), 0};
    EXPECT_LE(encode_content_chunk(chunk).size(), message_max);
    EXPECT_LE(encode_manifest_part({0, 1, pattern(manifest_piece_max)}).size(), message_max);
}

TEST(ProtoContentStaff, EffectiveRoleOnAServer)
{
    // In these rows the result is the higher of the two roles, with a global role of 2 counted as
    // 3. So 2 and 0 give 3, 2 and 4 give 4, and 1 and 2 give 2, because a server role of 2 is not
    // raised.
    struct Case {
        uint8_t global_role, server_role, effective;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 3, 3}, {0, 4, 4}, {1, 0, 1}, {1, 1, 1}, {1, 2, 2},
        {1, 3, 3}, {2, 0, 3}, {3, 1, 3}, {2, 4, 4}, {4, 0, 4}, {4, 3, 4},
    };
    // The roles are cast to int for the failure text, since a uint8_t would be streamed as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(effective_role(c.global_role, c.server_role), c.effective)
            << int(c.global_role) << "/" << int(c.server_role);
}

} // namespace
} // namespace tln::proto
