// [SECTION] Loading and saving
// [SECTION] The merge with the central shop
// [SECTION] Shop messages
//
// The server's own shop: read from its file at start (the game's catalog
// when there is none), written after every change, brought into line with
// the central service's shop on servers it does not rank Official, edited
// by staff, and sent to the players as ShopState.
//
// Server thread only; the file is written on the writer thread.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/proto/content.h"
#include "game/proto/framing.h"
#include "game/proto/shop.h"
#include "game/service/shop_documents.h"
#include "server/server.h"

namespace tlns {
namespace {

using tln::proto::Msg;

constexpr double central_timeout = 15.0;
// bring_shop_in_line moves lower ids up by this much and handle_shop turns requests below it away,
// so both must keep using the same bound.
constexpr uint16_t first_own_capsule = 1000;
// Weapon ids from 0x8000 up count as pack weapons; 0x7FFF is still one of the game's own.
constexpr uint16_t first_pack_weapon = 0x8000;

// Beside the accounts folder ("x/accounts" gives "x/shop.cfg").
std::string default_shop_path(const std::string& accounts_dir)
{
    std::string folder = accounts_dir;
    // Trailing slashes go first, because the parent of "x/accounts/" is "x/accounts" and the file
    // would land inside the folder. The size test leaves a lone "/" alone.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // A bare "accounts" has an empty parent, which gives plain "shop.cfg" in the working
    // directory.
    return (std::filesystem::path(folder).parent_path() / "shop.cfg").string();
}

bool is_pack_weapon_prize(const tln::CapsulePrize& prize)
{
    return prize.kind == tln::prize_weapon && prize.item >= first_pack_weapon;
}

// SH-1 and SH-2 on one entry of a ware the service sells: not listed when
// the service does not sell it, only its lengths, none under its price.
bool follow_central_listing(tln::ShopEntry& entry, const tln::WareListing& central)
{
    bool changed = false;
    // Listing is only ever taken away here: an entry the server itself took off stays off even
    // when the service sells the ware.
    if (!central.on_sale && entry.listed) {
        entry.listed = false;
        changed = true;
    }
    // Offers are rebuilt in their old order. With 7 days at 100 and 90 days at 500 against a
    // central 7 days at 150, what remains is 7 days at 150.
    std::vector<tln::ShopOffer> kept;
    for (tln::ShopOffer offer : entry.offers) {
        auto same = std::find_if(central.offers.begin(), central.offers.end(),
                                 [&](const tln::ShopOffer& c) { return c.days == offer.days; });
        if (same == central.offers.end()) {
            changed = true;
            continue;
        }
        // Only a lower price is lifted. An equal or higher one stays and does not count as a
        // change.
        if (offer.price < same->price) {
            offer.price = same->price;
            changed = true;
        }
        kept.push_back(offer);
    }
    // When no length matches, the entry is left with no offers but stays in the list.
    entry.offers = std::move(kept);
    return changed;
}

} // namespace

// [SECTION] Loading and saving

void Server::load_shop()
{
    shop_path = options.shop_file.empty() ? default_shop_path(options.accounts_dir)
                                          : options.shop_file;
    // The catalog is set up first, so a missing, unreadable or malformed file still leaves a
    // usable shop.
    shop = tln::ShopConfig::defaults();
    shop.normalise();

    std::error_code ec;
    const bool exists = std::filesystem::exists(shop_path, ec);
    // An error from the lookup is not taken as a missing file, since save_shop would then write
    // the catalog over a file that may well be there.
    if (!exists && !ec) {
        eng::log_message(1, "Shop: %s does not exist yet; the game's own catalog is written there",
                         shop_path.c_str());
        save_shop();
        return;
    }
    std::string error;
    const std::optional<std::string> text = eng::fs::read_text(shop_path);
    if (!text) error = ec ? ec.message() : std::string("the file cannot be read");
    tln::ShopConfig read;
    // Parsing fills a separate object, so a file that fails halfway cannot leave the live shop
    // half replaced.
    if (text && tln::ShopConfig::from_text(text->data(), text->size(), read, &error)) {
        shop = std::move(read);
        eng::log_message(1, "Shop: %zu things changed from the catalog, %zu capsules",
                         shop.entries.size(), shop.capsules.size());
        return;
    }
    eng::log_message(3, "Shop: %s: %s (the game's own catalog is used; the file is left as it is)",
                     shop_path.c_str(), error.c_str());
    // With an empty path save_shop does nothing, so later edits hold in memory only and the file
    // that failed to load is not overwritten.
    shop_path.clear();
}

// The result does not tell whether the file was written: the write is only queued here, and a
// failure shows up in the log alone.
bool Server::save_shop()
{
    if (shop_path.empty()) return true;
    // The text is made now, on the server thread, and the job owns it and the path. The writer
    // thread therefore does not touch the shop while it is being edited.
    disk.post([path = shop_path, text = shop.to_text()] {
        if (!eng::fs::write_text_atomic(path, text))
            eng::log_message(3, "Shop: cannot write %s", path.c_str());
    });
    return true;
}

// [SECTION] The merge with the central shop

bool Server::bring_shop_in_line()
{
    // No entries together with revision 0 means there is no central shop to follow yet. An empty
    // one with a later revision is still followed.
    if (tier == 2 || (central_shop.entries.empty() && central_shop_revision == 0)) return false;
    bool changed = false;
    for (tln::ShopEntry& entry : shop.entries) {
        // A ware with a pack name is the server's own, so the central shop has no say in its price
        // or lengths.
        if (!pack_ware_name(entry.kind, entry.item).empty()) continue;
        // The call must run for each entry: writing "changed || ..." would skip the rest after the
        // first change.
        changed |= follow_central_listing(entry, central_shop.ware_offers(entry.kind, entry.item));
    }
    for (tln::ShopCapsule& capsule : shop.capsules) {
        const size_t before = capsule.prizes.size();
        // The weights of the prizes that stay are not touched, so their odds rise: of two prizes
        // weighing 50 each, the one left is drawn every time.
        std::erase_if(capsule.prizes,
                      [](const tln::CapsulePrize& p) { return !is_pack_weapon_prize(p); });
        changed |= capsule.prizes.size() != before;
        // The service turns the capsules below 1000; a server's own are above.
        if (capsule.id < first_own_capsule) {
            // Capsule 7 becomes 1007, and a second pass leaves 1007 as it is.
            capsule.id = uint16_t(capsule.id + first_own_capsule);
            changed = true;
        }
    }
    // A capsule emptied by the loop has already set the change flag; one that came with no prizes
    // and an id of its own goes without setting it.
    std::erase_if(shop.capsules, [](const tln::ShopCapsule& c) { return c.prizes.empty(); });
    // Not a change: the file keeps its bags until it is next written.
    shop.bags.clear();
    if (changed)
        eng::log_message(
            1, "Shop: prices under Quillon's lifted, lengths QU does not sell taken off (SH-1, SH-2)");
    return changed;
}

// Saves and sends only when something changed, so merging again with the same central shop writes
// nothing.
void Server::merge_central_shop()
{
    if (!bring_shop_in_line()) return;
    save_shop();
    send_shop_to_joined();
}

// An empty name is how the callers recognise one of the game's own wares.
std::string Server::pack_ware_name(uint8_t kind, uint16_t id) const
{
    return tln::pack::ware_pack_name(kind, id);
}

// [SECTION] Shop messages

void Server::send_shop_state(Peer& peer)
{
    host.send(peer.link_id, tln::proto::encode_shop_state(shop), true);
}

void Server::send_shop_to_joined()
{
    // Encoded once, since each player gets the same bytes.
    const eng::net::Bytes bytes = tln::proto::encode_shop_state(shop);
    for (const auto& [id, peer] : peers)
        if (peer.state == 5 && peer.account) host.send(id, bytes, true);
}

// Messages that do not decode are dropped without an answer. The handlers called from here read
// peer.account without testing it, so the peer must already have an account.
void Server::handle_shop(Peer& peer, uint8_t id, const eng::net::Bytes& message)
{
    switch (Msg(id)) {
    case Msg::Buy: {
        tln::proto::Buy request;
        if (tln::proto::decode_buy(message, request)) buy(peer, request);
        return;
    }
    case Msg::SendGift: {
        tln::proto::SendGift gift;
        if (tln::proto::decode_send_gift(message, gift)) send_gift(peer, gift);
        return;
    }
    case Msg::StaffShopSave: {
        tln::ShopConfig config;
        if (tln::proto::decode_staff_shop_save(message, config))
            staff_shop_save(peer, std::move(config));
        return;
    }
    case Msg::Request:
        break;
    default:
        return;
    }

    tln::proto::Request request;
    // An op outside the known range is dropped silently, while a known one that is not served here
    // gets the notice in the default case.
    if (!tln::proto::decode_request(message, request) ||
        request.op >= tln::proto::request_op_count)
        return;
    using Op = tln::proto::RequestOp;
    switch (Op(request.op)) {
    case Op::shop:
        send_shop_state(peer);
        return;
    case Op::capsule:
        if (request.item < first_own_capsule)
            notice(peer.link_id, 0, "Quillon's capsules are turned through Quillon.");
        else
            custom_capsule(peer, request.item, request.approval);
        return;
    case Op::recordings:
        send_recording_list(peer);
        return;
    case Op::recording:
        request_recording(peer, request.match);
        return;
    case Op::sell: {
        const uint8_t kind = uint8_t(request.kind & 0xFF);
        if (!pack_ware_name(kind, request.item).empty())
            custom_sell(peer, kind, request.item);
        else
            notice(peer.link_id, 0, "Base items are sold back through Quillon, at its price.");
        return;
    }
    default:
        notice(peer.link_id, 0,
               "That is one of Quillon's own services: your game asks Quillon for it.");
        return;
    }
}

void Server::staff_shop_save(Peer& peer, tln::ShopConfig config)
{
    const Account& account = *peer.account;
    // Either role is enough at 2 or above: the one on this server or the global one.
    if (account.server_role < 2 && account.global_role < 2) {
        staff_result(peer.link_id, false,
                     "Only the Owner, Server Admins and Game Masters change the shop.");
        return;
    }
    config.normalise();
    // Compared after normalise, so tidying alone is not reported as a new line, and before the
    // move below overwrites the old marquee.
    const char* text = config.marquee == shop.marquee
                           ? "The shop is saved, and in use now."
                           : "The shop is saved, and the line along the bottom is changed for "
                             "everyone.";
    shop = std::move(config);
    if (tier == 2) {
        // The edit is already in force when this is sent. A refusal is only logged and does not
        // bring the old shop back.
        eng::json::Value body(eng::json::Kind::object);
        body["config"] = tln::shop_config_to_json(shop);
        central.post(
            "/v1/server/qushop", body,
            [](const QuasReply& reply) {
                if (!reply.ok())
                    eng::log_message(3, "QUAS: the QU shop was not taken: %s",
                                     reply.error.c_str());
            },
            central_timeout);
    } else {
        // bring_shop_in_line clears the bags too, but not when it returns early for want of a
        // central shop, so they are cleared here first.
        shop.bags.clear();
        // Written and sent below with the edit, not a second time here.
        bring_shop_in_line();
    }
    save_shop();
    // Counted after the merge, so the log shows the shop actually in use rather than the one
    // submitted.
    log_staff_action(account, nullptr, "shop.save", "",
                     eng::format("%zu entries, %zu capsules", shop.entries.size(),
                                 shop.capsules.size()));
    send_shop_to_joined();
    staff_result(peer.link_id, true, text);
}

} // namespace tlns
