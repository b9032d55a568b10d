// The content, request, shop, staff, report and replay decoders over outside
// bytes: the input is one whole message (its id byte, then a body), handed
// to the decoder of that id. A message that decodes must encode again to
// bytes that decode to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "game/proto/content.h"
#include "game/proto/shop.h"
#include "game/proto/staff.h"

namespace {

using namespace tln::proto;
using Span = std::span<const uint8_t>;

// T is named by the caller, while the two callables are deduced. A message the decoder refuses
// ends the check quietly; once it has accepted one, any later failure aborts.
template <class T, class Decode, class Encode>
void check(Span m, Decode decode, Encode encode)
{
    T first{};
    if (!decode(m, first)) return;
    const Bytes once = encode(first);
    // The encoded form must obey the same limit the entry point puts on its input, or a record
    // that arrived in one message could not be sent on in one.
    if (once.size() > message_max) std::abort();
    T second{};
    // From here a refusal is an error, since these bytes came from the encoder and not from
    // outside.
    if (!decode(Span(once), second)) std::abort();
    if (!(second == first)) std::abort();
    // Compared with the first encoding and not with the input, which may spell the same record in
    // other bytes. This also catches an encoded field that operator== passes over.
    if (encode(second) != once) std::abort();
}

// For messages that carry a list: the decoder fills a vector but the encoder takes a span, so the
// encoder is wrapped to fit check(). Vector equality then covers the length, the order and each
// element. Capturing by reference is fine because check() finishes before this returns.
template <class T, class Decode, class Encode>
void check_list(Span m, Decode decode, Encode encode)
{
    check<std::vector<T>>(m, decode,
                          [&](const std::vector<T>& v) { return encode(std::span<const T>(v)); });
}

// Needs at least one byte, as m[0] is read straight away; the entry point turns empty input away.
// Decoders get the whole span with the id byte still in front, and encoders must produce that same
// layout for the second decode to work.
void run(Span m)
{
    const Msg id = Msg(m[0]);
    switch (id) {
    case Msg::ManifestPart:
        return check<ManifestPart>(m, decode_manifest_part, encode_manifest_part);
    case Msg::ContentRequest:
        return check<ContentRequest>(m, decode_content_request, encode_content_request);
    case Msg::ContentChunk:
        return check<ContentChunk>(m, decode_content_chunk, encode_content_chunk);
    case Msg::Request:
        return check<Request>(m, decode_request, encode_request);
    case Msg::ReportPlayer:
        return check<ReportPlayer>(m, decode_report_player, encode_report_player);
    case Msg::StaffListReports:
        // The record here is a single bool, so the round trip has just two values to keep.
        return check<bool>(m, decode_staff_list_reports, encode_staff_list_reports);
    case Msg::StaffResolveReport:
        return check<StaffResolveReport>(m, decode_staff_resolve_report,
                                         encode_staff_resolve_report);
    case Msg::StaffAction:
        return check<StaffAction>(m, decode_staff_action, encode_staff_action);
    case Msg::StaffFindAccount:
        return check<std::string>(m, decode_staff_find_account, [](const std::string& q) {
            return encode_staff_find_account(q);
        });
    case Msg::StaffEditAccount:
        return check<StaffEditAccount>(m, decode_staff_edit_account, encode_staff_edit_account);
    case Msg::StaffListRecordings:
        // This decoder fills no record, so there is nothing to encode again. Its answer alone is
        // checked: true for the id byte by itself (size 1), false as soon as one more byte
        // follows.
        if (decode_staff_list_recordings(m) != (m.size() == 1)) std::abort();
        return;
    case Msg::StaffRequestReplay:
        return check<uint32_t>(m, decode_staff_request_replay, encode_staff_request_replay);
    case Msg::StaffResult:
        return check<StaffResult>(m, decode_staff_result, encode_staff_result);
    case Msg::StaffReportList: {
        // A list that decoded came in one message, so it fits one again.
        return check_list<ReportEntry>(m, decode_report_list, [](std::span<const ReportEntry> v) {
            return encode_report_list(v);
        });
    }
    case Msg::StaffAccountCard:
        return check<AccountCard>(m, decode_account_card, encode_account_card);
    case Msg::StaffRecordingList:
        return check_list<RecordingEntry>(
            m, decode_recording_list,
            [](std::span<const RecordingEntry> v) { return encode_recording_list(v); });
    case Msg::ReplayList:
        return check_list<ReplayEntry>(m, decode_replay_list, [](std::span<const ReplayEntry> v) {
            return encode_replay_list(v);
        });
    case Msg::ReplayChunk:
        return check<ReplayChunk>(m, decode_replay_chunk, encode_replay_chunk);
    case Msg::ShopState:
        // The shop state and the staff's save share one record type but have different ids, so
        // each case must keep its own decoder and encoder pair.
        return check<tln::ShopConfig>(m, decode_shop_state, encode_shop_state);
    case Msg::StaffShopSave:
        return check<tln::ShopConfig>(m, decode_staff_shop_save, encode_staff_shop_save);
    case Msg::Buy:
        return check<Buy>(m, decode_buy, encode_buy);
    case Msg::SendGift:
        return check<SendGift>(m, decode_send_gift, encode_send_gift);
    case Msg::ShopResult:
        return check<ShopResult>(m, decode_shop_result, encode_shop_result);
    case Msg::ServiceResult:
        return check<tln::ServiceReply>(m, decode_service_result, encode_service_result);
    case Msg::CapsuleResult:
        return check<tln::PrizeReply>(m, decode_capsule_result, encode_capsule_result);
    // Any byte can be cast to Msg, so ids without a case above end here and count as a normal run.
    default:
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The connection layer hands over no message above its limit.
    if (size == 0 || size > message_max) return 0;
    // The span only borrows the fuzzer's buffer, which is enough because everything decoded from
    // it is finished with before this call returns.
    run(Span(data, size));
    return 0;
}
