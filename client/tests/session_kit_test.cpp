// Wearing, using and recharging, and the kit saved, against the stand-in
// central service with the scripted game server of the pack rig: what
// changes at once, what each party hears, and what each reply leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/tests/session_shop_rig.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/service/shop_documents.h"

using namespace tln;
using namespace tln::test;

namespace {

const char* const one_throwable =
    "The account service kept only one throwable: it needs its update to carry three.";

Loadout kit(std::array<uint16_t, 6> weapons)
{
    Loadout l;
    l.weapons = weapons;
    return l;
}

using Kit = ShopRig;

// [SECTION] Wearing

TEST_F(Kit, WearingTogglesAtOnceAndARefusalKeepsIt)
{
    // Item 3 is listed twice to show that taking an item off removes all its entries, while
    // putting one on appends a single entry at the end: {3, 9, 3} becomes {3, 3}, then {3, 3, 9},
    // then {9}.
    s.worn_items = {3, 9, 3};
    standin.route("POST", "/v1/item/equip", answer(R"({"ok":false,"text":"Not yours."})"));
    s.equip_item(9);
    EXPECT_EQ(s.worn_items, (std::vector<uint16_t>{3, 3}));
    s.equip_item(9); // before any reply: on again, the same body
    EXPECT_EQ(s.worn_items, (std::vector<uint16_t>{3, 3, 9}));
    s.equip_item(3); // every occurrence goes
    EXPECT_EQ(s.worn_items, (std::vector<uint16_t>{9}));
    // All three requests are refused, yet the list stays as the last toggle left it: a refusal is
    // reported and nothing is rolled back.
    settle();
    EXPECT_EQ(s.worn_items, (std::vector<uint16_t>{9}));
    // Three workers carry the requests: they may arrive in any order.
    std::vector<std::string> bodies;
    for (const auto& r : standin.requests_to("/v1/item/equip"))
        bodies.push_back(r.body);
    std::sort(bodies.begin(), bodies.end());
    // The body names the item and not whether it goes on or off, so the two toggles of 9 send
    // identical requests.
    EXPECT_EQ(bodies, (std::vector<std::string>{R"({"item":3})", R"({"item":9})", R"({"item":9})"}));
    ASSERT_EQ(s.notices.size(), 3u);
    for (const Session::Notice& n : s.notices)
        EXPECT_EQ(n.kind, 2);
    EXPECT_EQ(s.notices[0].text, "Not yours.");
    // Items with these ids are the service's business; the game server is sent nothing about them.
    EXPECT_TRUE(rig.server.received.empty());
}

TEST_F(Kit, WearingRepliesBecomeWarningsOnlyWhenRefused)
{
    struct Case {
        const char* what;
        std::string body;
        int status;
        std::vector<std::string> warnings;
    };
    // The text of an agreed reply is dropped, while a refusal without text still leaves a notice,
    // an empty one. A 403 carries its message under "error" instead of "text", and a body that is
    // not JSON gives the standard text even with status 200.
    const std::vector<Case> cases = {
        {"agreed", R"({"ok":true,"text":"Worn."})", 200, {}},
        {"refused", R"({"ok":false,"text":"Not yours."})", 200, {"Not yours."}},
        {"refused in silence", R"({"ok":false})", 200, {""}},
        {"forbidden", R"({"error":"No."})", 403, {"No."}},
        {"no JSON", "<html>", 200, {"Quillon's services are down; try again shortly."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        standin.route("POST", "/v1/item/equip", answer(c.body, c.status));
        s.equip_item(12);
        settle();
        // Must stop the test on a mismatch, since the loop below indexes the notices by the
        // expected count.
        ASSERT_EQ(s.notices.size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(s.notices[i].text, c.warnings[i]);
    }
}

TEST_F(Kit, APackItemIsWornThroughTheGameServerOnly)
{
    // Worn items stay {5} after both calls: unlike the service's items, pack items are not toggled
    // locally. The messages are compared in the order of the calls.
    s.worn_items = {5};
    s.equip_item(0xC000);
    s.equip_item(pack_hat);
    settle();
    EXPECT_EQ(s.worn_items, (std::vector<uint16_t>{5}));
    EXPECT_EQ(standin.count("/v1/item/equip"), 0u);
    ASSERT_EQ(rig.server.received.size(), 2u);
    EXPECT_EQ(rig.server.received[0], proto::encode_equip({2, 0xC000}));
    EXPECT_EQ(rig.server.received[1], proto::encode_equip({2, pack_hat}));
}

// [SECTION] Using and recharging

TEST_F(Kit, UsingAndRechargingEachLeaveOneShopResult)
{
    struct Case {
        const char* what;
        std::function<void(Session&)> call;
        const char* path;
        std::string sent;
        std::string body;
        int status;
        proto::ShopResult result;
    };
    // The long recharge text shows the cleaning of a reply: its escaped line break is removed
    // without a space in its place, and the rest is cut to 160 characters, "Charged" (7) plus 153
    // of the 170 z. A reply without "ok" counts as refused but keeps its own text, and a 503 gives
    // the standard text. The quotes in the first row must arrive escaped in the request.
    const std::vector<Case> cases = {
        {"a use", [](Session& x) { x.use_item(40, 3, "Hello \"all\""); }, "/v1/item/use",
         R"({"item":40,"value":3,"text":"Hello \"all\""})", R"({"ok":true,"text":"Used."})", 200,
         {1, "Used."}},
        {"a recharge with a line break", [](Session& x) { x.recharge_sp(); }, "/v1/recharge", "{}",
         R"({"ok":true,"text":"Charged\n)" + std::string(170, 'z') + "\"}", 200,
         {1, "Charged" + std::string(153, 'z')}},
        {"a refused recharge", [](Session& x) { x.recharge_sp(); }, "/v1/recharge", "{}",
         R"({"ok":false,"text":"Full already."})", 200, {0, "Full already."}},
        {"a use the service is down for", [](Session& x) { x.use_item(40, 0, ""); },
         "/v1/item/use", R"({"item":40,"value":0,"text":""})", "{}", 503,
         {0, "Quillon's services are down; try again shortly."}},
        {"a use without \"ok\"", [](Session& x) { x.use_item(41, 0, ""); }, "/v1/item/use",
         R"({"item":41,"value":0,"text":""})", R"({"text":"Hm."})", 200, {0, "Hm."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        standin.route("POST", c.path, answer(c.body, c.status));
        c.call(s);
        settle();
        EXPECT_EQ(last_body(c.path), c.sent);
        ASSERT_EQ(s.shop_results.size(), 1u);
        EXPECT_EQ(s.shop_results[0], c.result);
    }
}

// [SECTION] The kit

TEST_F(Kit, TheKitIsStoredAtOnceAndItsWeaponsNamedForTheService)
{
    // The service is sent weapons as key texts, not as the numeric ids the loadout holds, so the
    // expected bodies are built from the same key function.
    const std::string a = ware_key_text(shop_weapon, 0), b = ware_key_text(shop_weapon, 3);
    struct Case {
        const char* what;
        uint8_t force;
        Loadout weapons;
        std::string body;
    };
    // An empty slot (0xFFFF) is sent as "", but a weapon without a key, from a pack or with an
    // unknown id, is sent as null, which keeps the two apart. Force 127 is sent as it is, while
    // the pack force 0x81 leaves the whole "force" member out.
    const std::vector<Case> cases = {
        {"base weapons and empty slots", 2, kit({0, 3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}),
         R"({"force":2,"weapons":[")" + a + R"(",")" + b + R"(","","","",""]})"},
        {"a pack weapon in slot 2 and a pack force", 0x81,
         kit({0, pack_gun, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}),
         R"({"weapons":[")" + a + R"(",null,"","","",""]})"},
        {"an id that names no weapon", 127, kit({0x7FFE, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}),
         R"({"force":127,"weapons":[null,"","","","",""]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        s.set_loadout(c.force, c.weapons);
        // Read before settle(), so the profile must hold the new kit without waiting for the
        // service.
        EXPECT_EQ(s.profile.force, c.force);
        EXPECT_EQ(s.profile.loadout, c.weapons);
        settle();
        EXPECT_EQ(last_body("/v1/loadout"), c.body);
        // A refusal keeps what was stored.
        EXPECT_EQ(s.profile.loadout, c.weapons);
    }
}

TEST_F(Kit, TheGameServerHearsTheKitAfterTheReplyWhenJoined)
{
    const Loadout weapons = kit({0, 3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    const proto::Bytes set = proto::encode_set_loadout({4, weapons});
    struct Case {
        const char* what;
        Session::State state;
        uint32_t revision;
        int status;
        std::vector<proto::Bytes> sent;
    };
    // Any answer releases the kit to the game server, a 403 included. A refresh follows it when
    // the service revision is not 0, and a session that is not joined sends neither.
    const std::vector<Case> cases = {
        {"joined with a revision", Session::joined, 12, 200, {set, proto::encode_refresh(12)}},
        {"joined, the service refusing", Session::joined, 12, 403, {set, proto::encode_refresh(12)}},
        {"joined with revision 0", Session::joined, 0, 200, {set}},
        {"not joined", Session::link_up, 12, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        s.state = c.state;
        s.service_rev = c.revision;
        // A value no real refresh time takes, so the checks below can tell whether the reply
        // stamped a refresh.
        s.last_refresh = -1000.0;
        standin.route("POST", "/v1/loadout", answer(R"({"ok":true})", c.status));
        ASSERT_TRUE(s.link.connection);
        // The link numbers its reliable messages, so an unchanged next id right after the call
        // shows that none was handed to it yet.
        const uint16_t reliable_before = s.link.connection->next_reliable_id;
        s.set_loadout(4, weapons);
        // Nothing goes before the service has answered.
        EXPECT_EQ(s.link.connection->next_reliable_id, reliable_before);
        settle();
        EXPECT_EQ(standin.count("/v1/loadout"), 1u);
        // The session's own refresh in its update may follow; only what the
        // reply sent is counted here.
        ASSERT_GE(rig.server.received.size(), c.sent.size());
        for (size_t i = 0; i < c.sent.size(); ++i)
            EXPECT_EQ(rig.server.received[i], c.sent[i]);
        if (c.state == Session::joined && c.revision != 0) {
            EXPECT_GT(s.last_refresh, 0.0);
        } else {
            EXPECT_EQ(s.last_refresh, -1000.0);
        }
        // With no messages expected, the size check and the loop above pass whatever arrived, so
        // silence has to be checked on its own.
        if (c.state != Session::joined) {
            EXPECT_TRUE(rig.server.received.empty());
        }
        // Put back so that the next clear() runs with a joined session, whatever state this row
        // used.
        s.state = Session::joined;
    }
}

TEST_F(Kit, TheThrowableCheckLooksAtTheKitAsItStandsAtTheReply)
{
    const uint16_t nade = 3;
    struct Case {
        const char* what;
        Loadout asked;
        std::function<void(Session&)> meanwhile; // may be null
        int status;
        bool warned;
    };
    // The check takes the weapons asked for in slots 5 and 6 (indices 4 and 5) and looks for them
    // anywhere in the profile's kit when the reply comes. With 3 and 4 asked, {0, 1, 2, 3, 0xFFFF,
    // 4} still holds both and gives no warning. Empty slots and pack weapons are passed over.
    const std::vector<Case> cases = {
        {"slots 5 and 6 empty, the kit replaced", kit({0, 1, 2, 0xFFFF, 0xFFFF, 0xFFFF}),
         [](Session& x) { x.profile.loadout = kit({0, 1, 2, 0xFFFF, 0xFFFF, 0xFFFF}); }, 200,
         false},
        {"both throwables kept", kit({0, 1, 2, 0xFFFF, nade, 4}), nullptr, 200, false},
        {"slot 6 dropped by a Profile meanwhile", kit({0, 1, 2, 0xFFFF, nade, 4}),
         [](Session& x) { x.profile.loadout.weapons[5] = 0xFFFF; }, 200, true},
        {"slot 5 moved to another slot", kit({0, 1, 2, 0xFFFF, nade, 4}),
         [](Session& x) { x.profile.loadout.weapons = {0, 1, 2, nade, 0xFFFF, 4}; }, 200, false},
        {"both dropped: one warning", kit({0, 1, 2, 0xFFFF, nade, 4}),
         [](Session& x) { x.profile.loadout.weapons[4] = x.profile.loadout.weapons[5] = 0xFFFF; },
         200, true},
        {"pack weapons in slots 5 and 6", kit({0, 1, 2, 0xFFFF, pack_gun, 0x8002}),
         [](Session& x) { x.profile.loadout.weapons[4] = x.profile.loadout.weapons[5] = 0xFFFF; },
         200, false},
        {"a failed reply checks nothing", kit({0, 1, 2, 0xFFFF, nade, 4}),
         [](Session& x) { x.profile.loadout.weapons[5] = 0xFFFF; }, 503, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        standin.route("POST", "/v1/loadout", answer(R"({"ok":true})", c.status));
        s.set_loadout(1, c.asked);
        // Runs between the local store and the handling of the reply, which is when a Profile from
        // the game server could change the kit.
        if (c.meanwhile) c.meanwhile(s);
        settle();
        if (c.warned) {
            // One result even when both throwables are gone, with 0 marking it as a failure.
            ASSERT_EQ(s.shop_results.size(), 1u);
            EXPECT_EQ(s.shop_results[0], (proto::ShopResult{0, one_throwable}));
        } else {
            EXPECT_TRUE(s.shop_results.empty());
        }
    }
}

} // namespace
