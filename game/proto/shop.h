// Shop messages of a game server's own shop: its configuration to the
// players (ShopState) and a staff member's edit of it back (StaffShopSave),
// a purchase (Buy) and a gift (SendGift) of one of its wares with the
// server's answer (ShopResult), and the answers to the shop services that
// the generic Request asks of it: a sale (ServiceResult) and a capsule turn
// (CapsuleResult).
//
// What the configuration's fields mean, and their limits, belong to the shop
// configuration: the readers here check only the wire's own maxima and never
// normalise (the server normalises what it takes). Writers cut texts and
// lists to their maxima; the decoders are tagged (false unless the id
// matches, neither reader flag is set and every byte was consumed). A full
// configuration takes about 54 KB and always fits one message. Any thread;
// no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/proto/framing.h"
#include "game/rules/shop.h"
#include "game/service/account_documents.h"

namespace tln::proto {

inline constexpr size_t shop_entries_max = 1024;
inline constexpr size_t shop_result_text_max = 160;
inline constexpr size_t gift_to_max = 16;
inline constexpr size_t shop_approval_max = 40;
inline constexpr size_t service_text_max = 160;

// [SECTION] The configuration body

void write_offer(Bytes& out, const ShopOffer& offer);
void read_offer(ShopOffer& offer, Reader& in);
void write_offers(Bytes& out, std::span<const ShopOffer> offers, size_t max);
void read_offers(std::vector<ShopOffer>& offers, size_t max, Reader& in);
void write_shop_entry(Bytes& out, const ShopEntry& entry);
void read_shop_entry(ShopEntry& entry, Reader& in);
void write_shop_entries(Bytes& out, std::span<const ShopEntry> entries, size_t max);
void read_shop_entries(std::vector<ShopEntry>& entries, size_t max, Reader& in);
void write_prize(Bytes& out, const CapsulePrize& prize);
void read_prize(CapsulePrize& prize, Reader& in);
void write_prizes(Bytes& out, std::span<const CapsulePrize> prizes, size_t max);
void write_capsule(Bytes& out, const ShopCapsule& capsule);
// A prize count above 16 or above the bytes left sets the invalid flag and
// empties the prizes.
void read_capsule(ShopCapsule& capsule, Reader& in);
void write_capsules(Bytes& out, std::span<const ShopCapsule> capsules, size_t max);
void read_capsules(std::vector<ShopCapsule>& capsules, size_t max, Reader& in);

void write_shop_config(Bytes& out, const ShopConfig& config);
void read_shop_config(ShopConfig& config, Reader& in);

Bytes encode_shop_state(const ShopConfig& config);
bool decode_shop_state(std::span<const uint8_t> message, ShopConfig& out);
Bytes encode_staff_shop_save(const ShopConfig& config);
bool decode_staff_shop_save(std::span<const uint8_t> message, ShopConfig& out);

// [SECTION] Purchases and gifts

struct Buy {
    uint8_t kind = 0; // ShopKind; the server ignores one above 3
    uint16_t item = 0;
    uint8_t offer = 0;    // index into the ware's offers under the server's shop
    std::string approval; // <= 40, from the central service
    uint32_t amount = 0;  // the SP price the player saw and approved

    bool operator==(const Buy&) const = default;
};

void write_buy(Bytes& out, const Buy& buy);
Bytes encode_buy(const Buy& buy);
bool decode_buy(std::span<const uint8_t> message, Buy& out);

struct SendGift {
    uint8_t kind = 0;
    uint16_t item = 0;
    uint8_t offer = 0;
    std::string to;       // <= 16: the receiver's code name
    std::string approval; // <= 40
    uint32_t amount = 0;  // the gift price the player saw and approved

    bool operator==(const SendGift&) const = default;
};

void write_send_gift(Bytes& out, const SendGift& gift);
void read_send_gift(SendGift& gift, Reader& in);
Bytes encode_send_gift(const SendGift& gift);
bool decode_send_gift(std::span<const uint8_t> message, SendGift& out);

// [SECTION] Answers

struct ShopResult {
    uint8_t result = 0; // 1 done, 0 refused or failed
    std::string text;   // <= 160

    bool operator==(const ShopResult&) const = default;
};

Bytes encode_shop_result(const ShopResult& result);
bool decode_shop_result(std::span<const uint8_t> message, ShopResult& out);

// ServiceResult carries a ServiceReply in its field order; CapsuleResult a
// PrizeReply.
void write_service_result(Bytes& out, const ServiceReply& reply);
Bytes encode_service_result(const ServiceReply& reply);
bool decode_service_result(std::span<const uint8_t> message, ServiceReply& out);
void write_capsule_result(Bytes& out, const PrizeReply& reply);
Bytes encode_capsule_result(const PrizeReply& reply);
bool decode_capsule_result(std::span<const uint8_t> message, PrizeReply& out);

} // namespace tln::proto
