/*
 * Builds shop messages, encodes them and decodes them again to check round trips, byte layouts and
 * size limits. The filled records feed all_cases(), whose table is handed to the shared helpers
 * for good, malformed and overlong input. Tests of the writers pass oversized records and expect
 * shortened lists, while tests of the readers assemble the bytes by hand, because the writers
 * would cut the excess before it reached the reader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/proto/shop.h"
#include "game/tests/message_cases.h"

namespace tln::proto {
namespace {

using namespace test_cases;

// The numbers differ from each other so that swapped fields would show, and n tells the prizes of
// one capsule apart.
CapsulePrize filled_prize(uint16_t n)
{
    return CapsulePrize{4, n, 30, 5, 0x01020304, 7};
}

// Takes separate letters for name and picture, each filled to its maximum, so a caller can give
// one capsule texts that occur nowhere else in the message. Prizes are numbered from 0.
ShopCapsule filled_capsule(uint16_t id, char name, char picture, size_t prizes)
{
    ShopCapsule c;
    c.id = id;
    c.name = fill(name, capsule_name_max);
    c.picture = fill(picture, capsule_picture_max);
    c.coins = 3;
    c.listed = false;
    for (size_t i = 0; i < prizes; ++i)
        c.prizes.push_back(filled_prize(uint16_t(i)));
    c.price = 25000;
    return c;
}

// The largest configuration the wire carries, each text at its maximum.
ShopConfig full_config()
{
    ShopConfig c;
    for (uint16_t i = 0; i < shop_entries_max; ++i) {
        ShopEntry e;
        // The remainders by 4, 2 and 3 vary independently, so neighbouring entries differ in kind
        // and flags and a slip by one entry would not go unnoticed.
        e.kind = uint8_t(i % 4);
        e.item = i;
        e.listed = i % 2;
        e.offers.assign(shop_offers_max, ShopOffer{7, 1234567});
        e.giftable = !(i % 3);
        c.entries.push_back(e);
    }
    c.marquee = fill('m', shop_marquee_max);
    c.coin_price = 4000;
    // Only the first capsule uses the letters n and p, and the rest use z. Each listed letter thus
    // marks a single text when the length cases refer to it. The bags below follow the same plan
    // with b and c.
    c.capsules.push_back(filled_capsule(1000, 'n', 'p', capsule_prizes_max));
    for (uint16_t i = 1; i < shop_capsules_max; ++i)
        c.capsules.push_back(filled_capsule(1000 + i, 'z', 'z', 16));
    c.gift_discount = 15;
    c.bags.push_back(filled_capsule(5, 'b', 'c', 2));
    for (uint16_t i = 1; i < shop_capsules_max; ++i)
        c.bags.push_back(filled_capsule(5 + i, 'z', 'z', 16));
    return c;
}

std::vector<MessageCase> all_cases()
{
    // One configuration serves both ShopState and StaffShopSave, which carry the same record under
    // different message ids.
    const ShopConfig config = full_config();
    const Buy buy{2, 22795, 1, fill('a', shop_approval_max), 35000};
    const SendGift gift{0, 10, 3, fill('t', gift_to_max), fill('a', shop_approval_max), 29750};
    const ShopResult result{1, fill('r', shop_result_text_max)};
    const ServiceReply sold{7, true, 10, fill('s', service_text_max)};
    const PrizeReply turned{1001, true, filled_prize(9), fill('x', service_text_max)};
    return {
        make_case("ShopState", config, encode_shop_state(config), decode_shop_state,
                  {{'m', shop_marquee_max},
                   {'n', capsule_name_max},
                   {'p', capsule_picture_max},
                   {'b', capsule_name_max},
                   {'c', capsule_picture_max}}),
        make_case("StaffShopSave", config, encode_staff_shop_save(config), decode_staff_shop_save,
                  {{'m', shop_marquee_max}}),
        make_case("Buy", buy, encode_buy(buy), decode_buy, {{'a', shop_approval_max}}),
        make_case("SendGift", gift, encode_send_gift(gift), decode_send_gift,
                  {{'t', gift_to_max}, {'a', shop_approval_max}}),
        make_case("ShopResult", result, encode_shop_result(result), decode_shop_result,
                  {{'r', shop_result_text_max}}),
        make_case("ServiceResult", sold, encode_service_result(sold), decode_service_result,
                  {{'s', service_text_max}}),
        make_case("CapsuleResult", turned, encode_capsule_result(turned), decode_capsule_result,
                  {{'x', service_text_max}}),
    };
}

TEST(ProtoShop, EveryFilledRecordSurvivesEncodeAndDecode)
{
    expect_round_trips(all_cases());
}

TEST(ProtoShop, EveryMessageRefusesItsMalformedForms)
{
    expect_malformed_refused(all_cases());
}

TEST(ProtoShop, EveryStringOneByteOverItsMaximumIsRefused)
{
    expect_long_strings_refused(all_cases());
}

TEST(ProtoShop, AFullConfigurationFitsOneMessage)
{
    // Every list and text limit adds to this size, so raising any of them has to keep the largest
    // configuration within message_max.
    EXPECT_LE(encode_shop_state(full_config()).size(), message_max);
}

TEST(ProtoShopLayouts, RecordsInWireOrder)
{
    Bytes offer;
    // Each byte has its own value, which shows the low byte going first: 0x0102 is sent as 02 01,
    // followed by the four bytes of the price.
    write_offer(offer, ShopOffer{0x0102, 0x03040506});
    EXPECT_EQ(offer, (Bytes{0x02, 0x01, 0x06, 0x05, 0x04, 0x03}));
    Bytes prize;
    write_prize(prize, CapsulePrize{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(prize, (Bytes{1, 2, 0, 3, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0}));
    EXPECT_EQ(encode_buy(Buy{1, 0x0203, 4, "a", 5}), (Bytes{25, 1, 3, 2, 4, 1, 'a', 5, 0, 0, 0}));
    EXPECT_EQ(encode_service_result(ServiceReply{7, true, 0xFFFF, "ok"}),
              (Bytes{111, 7, 1, 0xFF, 0xFF, 2, 'o', 'k'}));
    const Bytes empty = encode_shop_state(ShopConfig{.entries = {},
                                                     .marquee = "",
                                                     .coin_price = 1,
                                                     .capsules = {},
                                                     .gift_discount = 2,
                                                     .bags = {}});
    // After the id come an empty entry list, a zero text length, the coin price in four bytes, no
    // capsules, the discount in one byte and no bags.
    EXPECT_EQ(empty, (Bytes{110, 0, 0, 1, 0, 0, 0, 0, 2, 0}));
}

TEST(ProtoShop, WritersCutListsToTheirMaxima)
{
    ShopConfig c;
    c.entries.resize(1030);
    for (size_t i = 0; i < c.entries.size(); ++i)
        c.entries[i].item = uint16_t(i);
    c.entries[0].offers.assign(5, ShopOffer{1, 2});
    c.capsules.push_back(filled_capsule(1, 'n', 'p', 17));
    c.marquee = fill('m', shop_marquee_max + 1);
    ShopConfig got;
    ASSERT_TRUE(decode_shop_state(encode_shop_state(c), got));
    // The size is asserted before back() and the indexing below, which need the list to be filled.
    ASSERT_EQ(got.entries.size(), shop_entries_max);
    EXPECT_EQ(got.entries.back().item, shop_entries_max - 1);
    EXPECT_EQ(got.entries[0].offers.size(), shop_offers_max);
    EXPECT_EQ(got.capsules[0].prizes.size(), capsule_prizes_max);
    EXPECT_EQ(got.marquee.size(), shop_marquee_max);
}

// The counts one above their maxima, with the bytes there, each make the
// whole body refused.
TEST(ProtoShop, CountsAboveTheirMaximaRefuseTheBody)
{
    {
        Bytes m = begin_message(Msg::ShopState);
        // The count is written directly and the loop runs through i equal to the maximum, so the
        // extra entry really is there. The refusal therefore comes from the limit and not from
        // missing bytes.
        eng::net::put_varint(m, shop_entries_max + 1);
        for (size_t i = 0; i <= shop_entries_max; ++i)
            write_shop_entry(m, ShopEntry{});
        write_string(m, "", shop_marquee_max);
        write_u32(m, 0);
        write_capsules(m, {}, shop_capsules_max);
        write_byte(m, 0);
        write_capsules(m, {}, shop_capsules_max);
        ShopConfig c;
        EXPECT_FALSE(decode_shop_state(m, c));
    }
    {
        Bytes m = begin_message(Msg::ShopState);
        eng::net::put_varint(m, 1);
        write_byte(m, 0);
        write_u16(m, 1);
        write_flag(m, true);
        // Five offers for a single entry exceed shop_offers_max, although the entry count itself
        // is fine. The limit has to hold inside each entry, too.
        eng::net::put_varint(m, 5);
        for (int i = 0; i < 5; ++i)
            write_offer(m, ShopOffer{1, 1});
        write_flag(m, true);
        write_string(m, "", shop_marquee_max);
        write_u32(m, 0);
        write_capsules(m, {}, shop_capsules_max);
        write_byte(m, 0);
        write_capsules(m, {}, shop_capsules_max);
        ShopConfig c;
        EXPECT_FALSE(decode_shop_state(m, c));
    }
    {
        Bytes m = begin_message(Msg::StaffShopSave);
        write_shop_entries(m, {}, shop_entries_max);
        write_string(m, "", shop_marquee_max);
        write_u32(m, 0);
        // One capsule is spelled out field by field up to its prize count, which is one too high.
        // Its price, the discount and an empty bag list follow, so the body is otherwise complete.
        eng::net::put_varint(m, 1);
        write_u16(m, 1000);
        write_string(m, "c", capsule_name_max);
        write_string(m, "", capsule_picture_max);
        write_byte(m, 1);
        write_flag(m, true);
        eng::net::put_varint(m, capsule_prizes_max + 1);
        for (size_t i = 0; i <= capsule_prizes_max; ++i)
            write_prize(m, filled_prize(1));
        write_u32(m, 0);
        write_byte(m, 0);
        write_capsules(m, {}, shop_capsules_max);
        ShopConfig c;
        EXPECT_FALSE(decode_staff_shop_save(m, c));
    }
}

TEST(ProtoShop, KindBytesAreReadWithoutARangeCheck)
{
    ShopConfig c;
    ShopEntry e;
    // The filled configuration only uses kinds 0 to 3. An unknown kind must pass through decoding
    // unchanged, so code that uses the value has to deal with numbers outside that range itself.
    e.kind = 9;
    c.entries.push_back(e);
    ShopConfig got;
    ASSERT_TRUE(decode_shop_state(encode_shop_state(c), got));
    EXPECT_EQ(got.entries[0].kind, 9);
    Buy b;
    ASSERT_TRUE(decode_buy(encode_buy(Buy{7, 1, 0, "x", 1}), b));
    EXPECT_EQ(b.kind, 7); // the server ignores it
}

TEST(ProtoShop, AnApprovalOfFortyOneBytesIsRefused)
{
    Bytes m = begin_message(Msg::Buy);
    write_byte(m, 0);
    write_u16(m, 1);
    write_byte(m, 0);
    // The length and its 41 characters are written separately, without the maximum that
    // write_string() takes. The price still follows, so the text length is the only thing wrong.
    eng::net::put_varint(m, 41);
    m.insert(m.end(), 41, uint8_t('a'));
    write_u32(m, 10);
    Buy b;
    EXPECT_FALSE(decode_buy(m, b));
}

} // namespace
} // namespace tln::proto
