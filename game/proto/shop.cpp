// Bodies of the shop messages (after the id byte):
//
//   110 ShopState, 62 StaffShopSave: the configuration body
//     entries        list<=1024 of entry
//     marquee        str<=240
//     coin_price     u32
//     capsules       list<=32 of capsule
//     gift_discount  byte
//     bags           list<=32 of capsule
//   entry    kind byte (no range check), item u16, listed bool,
//            offers list<=4 of offer, giftable bool                (>= 6)
//   offer    days u16, price u32                                   (6)
//   capsule  id u16, name str<=40, picture str<=64, coins byte,
//            listed bool, prizes list<=16 of prize, price u32      (>= 11)
//   prize    kind byte, item u16, days u16, lo u32, hi u32,
//            weight u16                                            (15)
//
//   25 Buy            kind byte, item u16, offer byte, approval str<=40,
//                     amount u32
//   163 SendGift      kind byte, item u16, offer byte, to str<=16,
//                     approval str<=40, amount u32
//   91 ShopResult     result byte, text str<=160
//   111 ServiceResult op byte, ok bool, weapon u16, text str<=160
//   112 CapsuleResult id u16, ok bool, prize, text str<=160
#include "game/proto/shop.h"

#include "game/proto/tagged_decode.h"

namespace tln::proto {

using detail::decode_with;

namespace {

// These constants count bytes on the wire, not sizeof: two for days plus four for price. They are
// the minimum element sizes handed to read_list, so they must follow any change to the matching
// write function. A value larger than the true minimum would make the reader refuse lists that the
// writer produces.
constexpr size_t offer_size = 6;
// A prize has no text or list in it, so this is its exact size: 1 + 2 + 2 + 4 + 4 + 2. A count of
// 3 therefore needs 45 bytes after it.
constexpr size_t prize_size = 15;
// Kind, item, listed flag, a one-byte count for an empty offer list, and the giftable flag make 6.
// An entry with four offers takes 6 + 4 * 6 = 30.
constexpr size_t entry_min = 1 + 2 + 1 + 1 + 1;
// In wire order: id, the length bytes of an empty name and picture, coins, listed flag, the count
// of an empty prize list, and price, 11 in all.
constexpr size_t capsule_min = 2 + 1 + 1 + 1 + 1 + 1 + 4;

} // namespace

// [SECTION] The configuration body

void write_offer(Bytes& out, const ShopOffer& o)
{
    write_u16(out, o.days);
    write_u32(out, o.price);
}

// Mirrors write_offer field by field. The wire carries no tags or names, so swapping two reads
// would still consume 6 bytes and give wrong values without an error.
void read_offer(ShopOffer& o, Reader& in)
{
    o.days = in.u16();
    o.price = in.u32();
}

// Offers beyond `max` are dropped without a report, so a caller that must not lose any has to
// check the length first.
void write_offers(Bytes& out, std::span<const ShopOffer> offers, size_t max)
{
    write_list(out, offers, max, write_offer);
}

// Stricter than the writer: a count above `max` is a failure here, not a cut. The lambda only
// swaps the arguments, since read_list passes the reader first and read_offer takes it last.
void read_offers(std::vector<ShopOffer>& offers, size_t max, Reader& in)
{
    in.read_list(offers, max, offer_size, [](Reader& r, ShopOffer& o) { read_offer(o, r); });
}

void write_shop_entry(Bytes& out, const ShopEntry& e)
{
    write_byte(out, e.kind);
    write_u16(out, e.item);
    write_flag(out, e.listed);
    write_offers(out, e.offers, shop_offers_max);
    write_flag(out, e.giftable);
}

// The kind is stored as it came, whatever its value. The giftable flag follows the variable-length
// offers, so its position depends on the offer count.
void read_shop_entry(ShopEntry& e, Reader& in)
{
    e.kind = in.byte();
    e.item = in.u16();
    e.listed = in.read_flag();
    read_offers(e.offers, shop_offers_max, in);
    e.giftable = in.read_flag();
}

void write_shop_entries(Bytes& out, std::span<const ShopEntry> entries, size_t max)
{
    write_list(out, entries, max, write_shop_entry);
}

// With a 6-byte minimum, a claimed count of 1000 needs at least 6000 bytes left in the message
// before the entries are read.
void read_shop_entries(std::vector<ShopEntry>& entries, size_t max, Reader& in)
{
    in.read_list(entries, max, entry_min, [](Reader& r, ShopEntry& e) { read_shop_entry(e, r); });
}

// Shared by the capsule lists and by CapsuleResult, so a change of layout here alters three
// messages: ShopState, StaffShopSave and CapsuleResult.
void write_prize(Bytes& out, const CapsulePrize& p)
{
    write_byte(out, p.kind);
    write_u16(out, p.item);
    write_u16(out, p.days);
    write_u32(out, p.lo);
    write_u32(out, p.hi);
    write_u16(out, p.weight);
}

// Neither the order of lo and hi nor the weight is checked; a caller gets the numbers exactly as
// sent.
void read_prize(CapsulePrize& p, Reader& in)
{
    p.kind = in.byte();
    p.item = in.u16();
    p.days = in.u16();
    p.lo = in.u32();
    p.hi = in.u32();
    p.weight = in.u16();
}

void write_prizes(Bytes& out, std::span<const CapsulePrize> prizes, size_t max)
{
    write_list(out, prizes, max, write_prize);
}

// The price comes last, after the prizes, although it has a fixed size. read_capsule depends on
// that order.
void write_capsule(Bytes& out, const ShopCapsule& c)
{
    write_u16(out, c.id);
    write_string(out, c.name, capsule_name_max);
    write_string(out, c.picture, capsule_picture_max);
    write_byte(out, c.coins);
    write_flag(out, c.listed);
    write_prizes(out, c.prizes, capsule_prizes_max);
    write_u32(out, c.price);
}

void read_capsule(ShopCapsule& c, Reader& in)
{
    c.id = in.u16();
    in.read_string(c.name, capsule_name_max);
    in.read_string(c.picture, capsule_picture_max);
    c.coins = in.byte();
    c.listed = in.read_flag();
    // prize_size bounds the count by the bytes left, but it takes no account of the 4 price bytes
    // that must still follow; a message that ends too early for those fails at the price read.
    in.read_list(c.prizes, capsule_prizes_max, prize_size,
                 [](Reader& r, CapsulePrize& p) { read_prize(p, r); });
    c.price = in.u32();
}

void write_capsules(Bytes& out, std::span<const ShopCapsule> capsules, size_t max)
{
    write_list(out, capsules, max, write_capsule);
}

void read_capsules(std::vector<ShopCapsule>& capsules, size_t max, Reader& in)
{
    in.read_list(capsules, max, capsule_min, [](Reader& r, ShopCapsule& c) { read_capsule(c, r); });
}

// Largest case: 1024 entries of 30 bytes make 30720, and 64 capsules and bags of about 355 bytes
// (16 prizes take 240 of them) make 22720. With the marquee and the small fields that is just
// under 54000 bytes, which is why the encoders below do not test the size.
void write_shop_config(Bytes& out, const ShopConfig& c)
{
    write_shop_entries(out, c.entries, shop_entries_max);
    write_string(out, c.marquee, shop_marquee_max);
    write_u32(out, c.coin_price);
    write_capsules(out, c.capsules, shop_capsules_max);
    write_byte(out, c.gift_discount);
    // Bags use the capsule layout and the same maximum, but stay a separate list after the
    // discount byte.
    write_capsules(out, c.bags, shop_capsules_max);
}

// Fills the caller's object in place, so after a failed decode it can hold a mix of new and
// earlier fields. Use it only when the decoder returned true.
void read_shop_config(ShopConfig& c, Reader& in)
{
    read_shop_entries(c.entries, shop_entries_max, in);
    in.read_string(c.marquee, shop_marquee_max);
    c.coin_price = in.u32();
    read_capsules(c.capsules, shop_capsules_max, in);
    c.gift_discount = in.byte();
    read_capsules(c.bags, shop_capsules_max, in);
}

Bytes encode_shop_state(const ShopConfig& c)
{
    Bytes out = begin_message(Msg::ShopState);
    write_shop_config(out, c);
    return out;
}

bool decode_shop_state(std::span<const uint8_t> message, ShopConfig& out)
{
    return decode_with(message, Msg::ShopState, [&](Reader& in) { read_shop_config(out, in); });
}

// Same body as ShopState under another id. The id is what tells the two apart, so
// decode_shop_state refuses this message and the other way round.
Bytes encode_staff_shop_save(const ShopConfig& c)
{
    Bytes out = begin_message(Msg::StaffShopSave);
    write_shop_config(out, c);
    return out;
}

bool decode_staff_shop_save(std::span<const uint8_t> message, ShopConfig& out)
{
    return decode_with(message, Msg::StaffShopSave, [&](Reader& in) { read_shop_config(out, in); });
}

// [SECTION] Purchases and gifts

void write_buy(Bytes& out, const Buy& b)
{
    write_byte(out, b.kind);
    write_u16(out, b.item);
    write_byte(out, b.offer);
    write_string(out, b.approval, shop_approval_max);
    write_u32(out, b.amount);
}

Bytes encode_buy(const Buy& b)
{
    Bytes out = begin_message(Msg::Buy);
    write_buy(out, b);
    return out;
}

// Reads inline what write_buy writes; the two must change together. The kind and the offer index
// are not compared with any shop, so a caller must check them before using them to look something
// up.
bool decode_buy(std::span<const uint8_t> message, Buy& out)
{
    return decode_with(message, Msg::Buy, [&](Reader& in) {
        out.kind = in.byte();
        out.item = in.u16();
        out.offer = in.byte();
        in.read_string(out.approval, shop_approval_max);
        out.amount = in.u32();
    });
}

// Matches Buy except for the receiver's name, which sits between the offer and the approval.
void write_send_gift(Bytes& out, const SendGift& g)
{
    write_byte(out, g.kind);
    write_u16(out, g.item);
    write_byte(out, g.offer);
    write_string(out, g.to, gift_to_max);
    write_string(out, g.approval, shop_approval_max);
    write_u32(out, g.amount);
}

// The two texts are adjacent and have different maxima, 16 and 40, so exchanging these reads would
// refuse long approvals and mix up the short ones.
void read_send_gift(SendGift& g, Reader& in)
{
    g.kind = in.byte();
    g.item = in.u16();
    g.offer = in.byte();
    in.read_string(g.to, gift_to_max);
    in.read_string(g.approval, shop_approval_max);
    g.amount = in.u32();
}

Bytes encode_send_gift(const SendGift& g)
{
    Bytes out = begin_message(Msg::SendGift);
    write_send_gift(out, g);
    return out;
}

bool decode_send_gift(std::span<const uint8_t> message, SendGift& out)
{
    return decode_with(message, Msg::SendGift, [&](Reader& in) { read_send_gift(out, in); });
}

// [SECTION] Answers

Bytes encode_shop_result(const ShopResult& r)
{
    Bytes out = begin_message(Msg::ShopResult);
    write_byte(out, r.result);
    write_string(out, r.text, shop_result_text_max);
    return out;
}

// The result byte is not limited to 0 and 1 here; other values reach the caller.
bool decode_shop_result(std::span<const uint8_t> message, ShopResult& out)
{
    return decode_with(message, Msg::ShopResult, [&](Reader& in) {
        out.result = in.byte();
        in.read_string(out.text, shop_result_text_max);
    });
}

void write_service_result(Bytes& out, const ServiceReply& r)
{
    write_byte(out, r.op);
    write_flag(out, r.ok);
    write_u16(out, r.weapon);
    write_string(out, r.text, service_text_max);
}

Bytes encode_service_result(const ServiceReply& r)
{
    Bytes out = begin_message(Msg::ServiceResult);
    write_service_result(out, r);
    return out;
}

bool decode_service_result(std::span<const uint8_t> message, ServiceReply& out)
{
    return decode_with(message, Msg::ServiceResult, [&](Reader& in) {
        out.op = in.byte();
        out.ok = in.read_flag();
        out.weapon = in.u16();
        in.read_string(out.text, service_text_max);
    });
}

// The prize is written even when ok is false, so its 15 bytes are always present and the text
// always starts after them. A failed turn needs no separate layout.
void write_capsule_result(Bytes& out, const PrizeReply& r)
{
    write_u16(out, r.id);
    write_flag(out, r.ok);
    write_prize(out, r.prize);
    write_string(out, r.text, service_text_max);
}

Bytes encode_capsule_result(const PrizeReply& r)
{
    Bytes out = begin_message(Msg::CapsuleResult);
    write_capsule_result(out, r);
    return out;
}

bool decode_capsule_result(std::span<const uint8_t> message, PrizeReply& out)
{
    return decode_with(message, Msg::CapsuleResult, [&](Reader& in) {
        out.id = in.u16();
        out.ok = in.read_flag();
        // Read regardless of the ok flag just before it, as the writer does; skipping it on a
        // refusal would leave the text misaligned.
        read_prize(out.prize, in);
        in.read_string(out.text, service_text_max);
    });
}

} // namespace tln::proto
