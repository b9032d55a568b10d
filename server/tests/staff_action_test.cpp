/*
 * Sends staff commands such as mutes, bans and rank changes to a real server and checks the reply,
 * the account state, the log and what the target receives. Soldiers are seated with a server rank
 * or a separate staff tier. An encoded action is handed to the server's message handler under the
 * sender's link, so the sender is known by link and is not named in the message. State carries
 * over between the steps of a test, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/json.h"
#include "game/proto/join.h"
#include "game/proto/staff.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/loopback_soldiers.h"

namespace tlns {
namespace {

using tln::proto::Msg;

class StaffActions : public test::LoopbackSoldiers {
protected:
    // Goes through the live peer, so at() throws once that peer is gone; checks after a disconnect
    // use server.accounts by id.
    Account& account(size_t i) { return *server.peers.at(links[i]).account; }
    // Sends one action and returns its reply. With seconds at 0 the server picks the length: 10
    // minutes for a mute, 1 hour off global chat, no end for a ban. A missing reply is reported
    // and gives a default result, as got[0] on an empty list would be undefined.
    tln::proto::StaffResult act(size_t i, const std::string& target, uint8_t op, uint32_t seconds = 0,
                                uint8_t role = 0, const std::string& reason = "")
    {
        server.on_message(links[i], tln::proto::encode_staff_action({target, op, seconds, role, reason}),
                          eng::now());
        tln::proto::StaffResult r;
        const auto got = of(inbox(i), Msg::StaffResult);
        EXPECT_EQ(got.size(), 1u) << target << " op " << int(op);
        if (!got.empty()) {
            EXPECT_TRUE(tln::proto::decode_staff_result(got[0], r));
        }
        return r;
    }
};

TEST_F(StaffActions, TheRoleTable)
{
    const size_t mod = soldier("mod", 1), gm = soldier("gm", 2), admin = soldier("admin", 3);
    const size_t owner = soldier("owner", 4), player = soldier("pvt");
    // The third argument is the staff tier, kept apart from the server rank in the second: tmod
    // has tier 1 and no rank, yet can mute admin2 of rank 3.
    const size_t t_mod = soldier("tmod", 0, 1), t_gm = soldier("tgm", 0, 2), t_admin = soldier("tadmin", 0, 3);
    const size_t other_admin = soldier("admin2", 3);
    (void)owner;
    // Rows run in order on the same accounts: pvt must be made rank 2 before the same request is
    // answered with "already". By their replies, op 1 mutes, 2 unmutes, 3 bans, 4 unbans, 5 sets
    // the rank given in role and 6 stops global chat.
    const struct {
        size_t actor;
        const char* target;
        uint8_t op, role;
        bool ok;
        const char* text;
    } cases[] = {
        {mod, "pvt", 1, 0, true, "Muted pvt for 10 minute(s)."},
        {mod, "pvt", 3, 0, false, "Moderators kick and mute; a ban is for Game Masters and above."},
        {mod, "pvt", 4, 0, false, "Only Game Masters and above lift a ban."},
        {mod, "gm", 1, 0, false, "gm is a Game Master here: they outrank you or share your rank."},
        {gm, "pvt", 5, 1, false, "Only the Owner and Server Admins name this server's staff."},
        {gm, "pvt", 3, 0, true, "Banned pvt from this server for good."},
        {gm, "pvt", 4, 0, true, "Unbanned pvt."},
        {admin, "pvt", 5, 2, true, "pvt is now a Game Master on this server."},
        {admin, "pvt", 5, 2, false, "pvt is already a Game Master here."},
        {admin, "pvt", 5, 3, false, "You can name staff only below your own rank."},
        {admin, "pvt", 5, 4, false, "The Owner is the account that registered the server."},
        {admin, "admin2", 1, 0, false, "admin2 is a Server Admin here: they outrank you or share your rank."},
        {admin, "admin", 1, 0, false, "You cannot use that on your own account."},
        {admin, "tmod", 1, 0, false, "tmod is Tessaline Staff: nobody on a server acts on them."},
        {t_mod, "tmod", 1, 0, false, "You cannot use that on your own account."},
        {t_gm, "tmod", 6, 0, true, "Took tmod off global chat for 1 hour(s)."},
        {t_gm, "tadmin", 1, 0, false, "tadmin is Tessaline Staff of your tier or above."},
        {t_admin, "tgm", 2, 0, true, "Unmuted tgm."},
        {t_admin, "owner", 5, 3, true, "owner is now a Server Admin on this server."},
        {t_mod, "admin2", 1, 0, true, "Muted admin2 for 10 minute(s)."},
        {t_mod, "#424242", 1, 0, false, "No soldier here called #424242."},
    };
    for (const auto& c : cases) {
        const tln::proto::StaffResult r = act(c.actor, c.target, c.op, 0, c.role);
        EXPECT_EQ(r.result, c.ok ? 1 : 0) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
    EXPECT_EQ(account(player).server_role, 2);
    // The new rank must be in the account store as well as on the live account, and the refused
    // requests for ranks 3 and 4 must have changed neither.
    EXPECT_EQ(server.accounts.staff_role(account(player).id), 2);
    EXPECT_EQ(account(other_admin).muted_until > 0, true);
}

TEST_F(StaffActions, LengthsAndWhatTheTargetIsTold)
{
    const size_t gm = soldier("gm", 2), pvt = soldier("pvt");
    test::LogLines log;
    const int64_t before = Server::now();
    EXPECT_EQ(act(gm, "pvt", 1, 0, 0, "spam").text, "Muted pvt for 10 minute(s).");
    // The clock may move during the call, so the end is held between 600 s after the earlier
    // reading and 600 s after one taken now.
    EXPECT_GE(account(pvt).muted_until, uint64_t(before + 600));
    EXPECT_LE(account(pvt).muted_until, uint64_t(Server::now() + 600));
    EXPECT_TRUE(log.has_line(1, "staff: gm (#7001) mute pvt -- spam (600 s)"));
    EXPECT_EQ(act(gm, "pvt", 1, 59).text, "Muted pvt for 1 minute(s).");
    EXPECT_EQ(act(gm, "pvt", 6).text, "Took pvt off global chat for 1 hour(s).");
    std::vector<std::pair<int, std::string>> told;
    // Notices may need several reads to arrive; the loop stops at three or after 40 rounds, so a
    // lost one fails the comparison instead of hanging.
    for (int round = 0; round < 40 && told.size() < 3; ++round)
        for (const eng::net::Bytes& b : of(inbox(pvt), Msg::Notice)) {
            tln::proto::Notice n;
            if (tln::proto::decode_notice(b, n)) told.emplace_back(n.kind, n.text);
        }
    EXPECT_EQ(told, (std::vector<std::pair<int, std::string>>{
                        {3, "You have been muted on this server for 10 minute(s): spam"},
                        {3, "You have been muted on this server for 1 minute(s)."},
                        {3, "You are off this server's global chat for 1 hour(s)."}}));

    EXPECT_EQ(act(gm, "pvt", 3, 0, 0, "cheating").text, "Banned pvt from this server for good.");
    // The largest value stands for a ban with no end, which ban_text words as "for good".
    EXPECT_EQ(account(pvt).banned_until, UINT64_MAX);
    EXPECT_EQ(server.ban_text(account(pvt)), "You are banned from this server for good: cheating");
    EXPECT_TRUE(log.has_line(1, "staff: gm (#7001) ban pvt -- cheating (for good)"));
    // Sent off with the ban's text; once gone, a kick is refused, the
    // unban and a new ban work offline.
    std::vector<eng::net::Bytes> refused;
    for (int round = 0; round < 40 && refused.empty(); ++round) refused = of(inbox(pvt), Msg::Refused);
    ASSERT_EQ(refused.size(), 1u);
    std::string text;
    ASSERT_TRUE(tln::proto::decode_refused(refused[0], text));
    EXPECT_EQ(text, "You are banned from this server for good: cheating");
    // Taken while the peer still exists: after the drop the account is reached by this id.
    const uint64_t banned = account(pvt).id;
    // The disconnect needs server ticks to finish; 2000 rounds of 2 ms give it about 4 seconds or
    // more.
    for (int i = 0; i < 2000 && server.find_peer_of_account(server.accounts.find(banned)); ++i) {
        server.tick(eng::now());
        eng::sleep_for(0.002);
    }
    ASSERT_FALSE(server.find_peer_of_account(server.accounts.find(banned)));
    EXPECT_EQ(act(gm, "pvt", 0).text, "pvt is not on this server.");
    EXPECT_EQ(act(gm, "pvt", 4).text, "Unbanned pvt.");
    EXPECT_EQ(server.accounts.find(banned)->banned_until, 0u);
    // Two and a half hours: the whole hours left stay 2 while the test's
    // seconds tick on.
    EXPECT_EQ(act(gm, "pvt", 3, 9000).text, "Banned pvt from this server for 2 hour(s).");
    EXPECT_EQ(server.ban_text(*server.accounts.find(banned)),
              "You are banned from this server for another 2 hour(s).");
}

TEST_F(StaffActions, PlayersAndBadMessagesAreIgnored)
{
    const size_t pvt = soldier("pvt"), mod = soldier("mod", 1);
    // Sent without act, which expects a reply: a soldier with no rank gets silence, not a refusal.
    server.on_message(links[pvt], tln::proto::encode_staff_action({"mod", 1, 0, 0, ""}), eng::now());
    EXPECT_TRUE(of(inbox(pvt), Msg::StaffResult).empty());
    EXPECT_EQ(account(mod).muted_until, 0u);
    eng::net::Bytes odd = tln::proto::encode_staff_action({"pvt", 1, 0, 0, ""});
    // One byte too many after an otherwise valid mute by a moderator: the message is ignored, with
    // no reply and no mute.
    odd.push_back(0);
    server.on_message(links[mod], odd, eng::now());
    EXPECT_TRUE(of(inbox(mod), Msg::StaffResult).empty());
    EXPECT_EQ(account(pvt).muted_until, 0u);
}

} // namespace
} // namespace tlns
