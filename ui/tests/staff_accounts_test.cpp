// The Accounts tab on a session joined to a loopback server and signed in at
// the stand-in service: what each click sends, to which of the two, and
// which buttons the card and the viewer's roles allow.
#include <functional>

#include "game/proto/staff.h"
#include "ui/staff/tabs.h"
#include "ui/tests/staff_tab_rig.h"

namespace {

using tln::proto::StaffAction;
using tln::proto::StaffEditAccount;

// Each test puts a card into the session, shows the tab, calls `to_server` or `to_service` once to
// set aside earlier traffic, clicks at classic points and reads what was sent. The counts then
// cover the clicks alone.
struct AccountsTab : menutest::StaffTabRig {
    void SetUp() override { StaffTabRig::SetUp(); }
    // A card of this server or of the service, as a find would leave it.
    tln::proto::AccountCard& card(const char* ref)
    {
        tln::proto::AccountCard& c = app.session.account_card.emplace();
        c.ref = ref;
        c.code_name = "Vex";
        c.online = true;
        return c;
    }
    // Keeps only the messages that decode as staff actions.
    std::vector<StaffAction> actions()
    {
        return decoded<StaffAction>([](const tln::proto::Bytes& m, StaffAction& a) {
            return tln::proto::decode_staff_action(m, a);
        });
    }
};

// The rows of this server's scope for a viewer without a global role.
constexpr float kick_y = 254, mute_y = 284, unmute_y = 314, ban_y = 344, unban_y = 374;

// The arrows beside a length step through a list that wraps at both ends. Mute index 0 is 10
// minutes, so one step left gives 7 days, 7 * 86400 = 604800 seconds. Ban index 4 is for good and
// goes out as 0 seconds; one step right gives 1 hour, 3600. The global chat button takes its
// length from the mute setting: index 2 sends 86400.
TEST_F(AccountsTab, ServerActionsSendTheWholeAccountTextWithTheirSeconds)
{
    app.session.profile.role = 3;
    app.session.profile.server_role = 3;
    struct Case {
        const char* what;
        std::function<void(AccountsTab&)> clicks;
        uint8_t op;
        uint32_t seconds;
    } const cases[] = {
        {"kick", [](AccountsTab& t) { t.press(498, kick_y); }, 0, 0},
        {"mute, 1 hour at first", [](AccountsTab& t) { t.press(498, mute_y); }, 1, 3600},
        {"mute wraps left from 10 minutes to 7 days",
         [](AccountsTab& t) {
             t.app.ui->staff_mute_length = 0;
             t.press(573, mute_y - 1);
             t.press(498, mute_y);
         },
         1, 604800},
        {"off global chat for the mute length",
         [](AccountsTab& t) {
             t.app.ui->staff_mute_length = 2;
             t.press(652, unmute_y);
         },
         6, 86400},
        {"ban, 1 day at first", [](AccountsTab& t) { t.press(498, ban_y); }, 3, 86400},
        {"ban wraps right from for good to 1 hour",
         [](AccountsTab& t) {
             t.app.ui->staff_ban_length = 4;
             t.press(909, ban_y - 1);
             t.press(498, ban_y);
         },
         3, 3600},
        {"ban for good",
         [](AccountsTab& t) {
             t.app.ui->staff_ban_length = 4;
             t.press(498, ban_y);
         },
         3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *app.ui = tln::UiState{};
        // Has to follow the reset of the UI state, which would wipe it.
        app.ui->staff_reason = "spam";
        card("#1234 name");
        show(tln::staff_tab_accounts);
        to_server();
        c.clicks(*this);
        const std::vector<StaffAction> sent = actions();
        // Exactly one message also shows that the arrow clicks send nothing themselves.
        ASSERT_EQ(sent.size(), 1u);
        // This server gets the card's reference whole, name included, where the service gets only
        // the number.
        EXPECT_EQ(sent[0].target, "#1234 name");
        EXPECT_EQ(sent[0].op, c.op);
        EXPECT_EQ(sent[0].seconds, c.seconds);
        EXPECT_EQ(sent[0].reason, "spam");
    }
}

TEST_F(AccountsTab, ButtonsFollowTheCard)
{
    // Read once for all cases; the times ahead of it leave a minute or more, so a slow run does
    // not let them expire.
    const uint64_t now = uint64_t(tln::now_seconds(app.session));
    // Mute and ban are judged differently. A mute that ended at now - 1 disables "unmute", but a
    // ban that ended at now - 100 still allows "unban", since any ban time other than 0 does.
    struct Case {
        const char* what;
        bool online;
        uint64_t muted, banned, chat_off;
        float x, y;
        bool sends;
    } const cases[] = {
        {"kick offline", false, 0, 0, 0, 498, kick_y, false},
        {"unmute while muted", true, now + 600, 0, 0, 498, unmute_y, true},
        {"unmute after the mute", true, now - 1, 0, 0, 498, unmute_y, false},
        {"unban a ban for good", true, 0, UINT64_MAX, 0, 498, unban_y, true},
        {"unban an expired ban", true, 0, now - 100, 0, 498, unban_y, true},
        {"unban without a ban", true, 0, 0, 0, 498, unban_y, false},
        {"back on global chat", true, 0, 0, now + 60, 830, unmute_y, true},
        {"back on it while on it", true, 0, 0, 0, 830, unmute_y, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tln::proto::AccountCard& k = card("#5");
        k.online = c.online;
        k.muted_until = c.muted;
        k.banned_until = c.banned;
        k.chat_off_until = c.chat_off;
        show(tln::staff_tab_accounts);
        to_server();
        press(c.x, c.y);
        EXPECT_EQ(actions().size(), c.sends ? 1u : 0u);
    }
    // A disabled button still explains itself: the pointer over "kick" puts the reason in the
    // status line.
    card("#5").online = false;
    show(tln::staff_tab_accounts);
    EXPECT_EQ(help_at(498, kick_y), "They are not online.");
}

// The first click tries the admin radio and the second sends the role. If the radio is disabled,
// the choice stays at 0 from the fresh UI state and role 0 is sent; otherwise role 3 is. Server
// role 4 is enough alone, while server role 3 needs a global role, here 2 or 3.
TEST_F(AccountsTab, TheAdminRadioNeedsTheOwnerOrAGlobalGameMaster)
{
    struct Case {
        uint8_t server_role, global_role;
        uint8_t sent_role;
    } const cases[] = {
        {3, 0, 0},
        {4, 0, 3},
        {3, 2, 3},
        {3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.server_role) << " " << int(c.global_role));
        *app.ui = tln::UiState{};
        app.session.profile.role = c.server_role;
        app.session.profile.server_role = c.server_role;
        app.session.profile.global_role = c.global_role;
        card("#5");
        show(tln::staff_tab_accounts);
        // With a global role the scope radios push everything 28 down.
        const float dy = c.global_role ? 28 : 0;
        to_server();
        press(698, 429 + dy);
        press(878, 429 + dy);
        const std::vector<StaffAction> sent = actions();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].op, 5);
        EXPECT_EQ(sent[0].role, c.sent_role);
    }
}

// The seven edits are fields 4 to 10 in a ring, and a fresh UI state starts on field 5. One step
// left gives 4, five right give 10, and six right wrap to 4. Fields 4 and 6 split the typed text
// at the space into code and days: "x:p:gun 30" gives "x:p:gun" and 30, and a negative count gives
// 0. Field 5 takes no days and sends the text as typed.
TEST_F(AccountsTab, ServerEditsSendCodeAndDays)
{
    app.session.profile.role = 2;
    struct Case {
        int steps; // right arrow clicks from "Revoke weapon"
        const char* typed;
        uint8_t field;
        uint32_t value;
        const char* text;
    } const cases[] = {
        {-1, "x:p:gun 30", 4, 30, "x:p:gun"},
        {-1, "x:p:gun -3", 4, 0, "x:p:gun"},
        {0, "x:p:gun 30", 5, 0, "x:p:gun 30"},
        {1, "x:p:man 7", 6, 7, "x:p:man"},
        {5, "", 10, 0, ""},
        {6, "x:p:gun 30", 4, 30, "x:p:gun"}, // wraps from the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        *app.ui = tln::UiState{};
        card("#5");
        show(tln::staff_tab_accounts);
        // The sign picks the arrow, left at 445 or right at 621, and the size is the number of
        // clicks.
        for (int i = 0; i < std::abs(c.steps); ++i)
            press(c.steps < 0 ? 445 : 621, 461);
        app.ui->staff_edit_value = c.typed;
        to_server();
        press(880, 460);
        const std::vector<StaffEditAccount> sent =
            decoded<StaffEditAccount>([](const tln::proto::Bytes& m, StaffEditAccount& e) {
                return tln::proto::decode_staff_edit_account(m, e);
            });
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, "#5");
        EXPECT_EQ(sent[0].field, c.field);
        EXPECT_EQ(sent[0].value, c.value);
        EXPECT_EQ(sent[0].text, c.text);
    }
}

// Presses where the edit and role buttons are for a higher viewer. The edit text is filled in, so
// an empty value cannot be why nothing is sent.
TEST_F(AccountsTab, AViewerBelowGameMasterSeesNoEditTools)
{
    app.session.profile.role = 1;
    card("#5");
    show(tln::staff_tab_accounts);
    app.ui->staff_edit_value = "x:p:gun 30";
    to_server();
    press(880, 460);
    press(878, 429);
    EXPECT_TRUE(to_server().empty());
}

TEST_F(AccountsTab, FindSendsAtMost24BytesAndNothingWhenEmpty)
{
    show(tln::staff_tab_accounts);
    to_server();
    press(871, 167); // empty
    // The input box itself stops at 24 of the 40 letters.
    type_at(542, 167, std::string(40, 'k'));
    EXPECT_EQ(app.ui->staff_find_text, std::string(24, 'k'));
    key(ImGuiKey_Enter);
    // Written past the input box and its limit, so the cut to 24 has to happen when the search is
    // sent.
    app.ui->staff_find_text = std::string(40, 'r'); // as the reports list may leave it
    press(871, 167);
    std::vector<std::string> finds;
    for (const tln::proto::Bytes& m : to_server()) {
        std::string q;
        if (tln::proto::decode_staff_find_account(m, q)) finds.push_back(q);
    }
    // Two searches for three tries: the click on the empty box sent none.
    EXPECT_EQ(finds, (std::vector<std::string>{std::string(24, 'k'), std::string(24, 'r')}));
}

// In the service's scope (a viewer with a global role): 28 further down.
struct ServiceAccounts : AccountsTab {
    // A global role brings up the scope radios and the flag picks the service. A test that resets
    // the UI state must set the flag again, or its clicks go by this server's scope.
    void SetUp() override
    {
        AccountsTab::SetUp();
        app.session.profile.global_role = 2;
        app.session.profile.role = 3;
        app.ui->staff_account_global = true;
    }
};

// The account is the number after "#" in the card's reference: "#1234 name" gives "1234". A
// reference without digits there still sends the request, with an empty account.
TEST_F(ServiceAccounts, ActionsAndEditsGoToTheServiceUnderTheAccountNumber)
{
    struct Case {
        const char* account;
        const char* key;
    } const cases[] = {{"#1234 name", "1234"}, {"#", ""}, {"#abc", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        *app.ui = tln::UiState{};
        app.ui->staff_account_global = true;
        tln::proto::AccountCard& k = card(c.account);
        k.online = false; // kicks at the service whatever the card says
        show(tln::staff_tab_accounts);
        to_service("/v1/staff/action");
        // The kick row at 254, moved down by 28.
        press(498, 282);
        const std::vector<eng::json::Value> kicks = to_service("/v1/staff/action");
        ASSERT_EQ(kicks.size(), 1u);
        EXPECT_EQ(kicks[0].find("account").as_string(), c.key);
        EXPECT_EQ(kicks[0].find("op").as_string(), "kick");
        // The same click must not reach the game server as well.
        EXPECT_TRUE(to_server().empty());
    }
}

// Text that is no whole number in range counts as 0, and the edit is still sent. Twenty nines
// exceed the largest 64-bit number, about 1.8e19, and so become 0 rather than wrap.
TEST_F(ServiceAccounts, SetSpReadsAWholeNumberOrSendsZero)
{
    struct Case {
        const char* typed;
        double value;
    } const cases[] = {{"1500", 1500}, {"abc", 0}, {"99999999999999999999", 0}, {"-4", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        *app.ui = tln::UiState{};
        app.ui->staff_account_global = true;
        app.ui->staff_edit_field = 0; // "Set SP"
        card("#1234 name");
        show(tln::staff_tab_accounts);
        app.ui->staff_edit_value = c.typed;
        to_service("/v1/staff/edit");
        press(880, 488);
        const std::vector<eng::json::Value> edits = to_service("/v1/staff/edit");
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(edits[0].find("account").as_string(), "1234");
        EXPECT_EQ(edits[0].find("field").as_string(), "sp");
        // The fallback of -1 tells a missing value from a 0 that was sent.
        EXPECT_EQ(edits[0].find("value").as_double(-1), c.value);
        EXPECT_EQ(app.ui->staff_edit_value, c.typed); // stays as typed
    }
}

// Spaces and NUL bytes at the ends are trimmed before the note is counted. The first note has 13
// characters but 9 after trimming, so the button stays disabled; the last has 12 and keeps 10,
// which is enough.
TEST_F(ServiceAccounts, PasswordResetNeedsTenLettersAndTwoClicks)
{
    card("#1234 name");
    // The NUL strings are built with a length, since a plain literal would end at the first NUL.
    // They are kept apart from the digits because "\0" followed by "12" would read as one octal
    // escape.
    struct Case {
        std::string note;
        bool enabled;
    } const cases[] = {
        {"  123456789  ", false},
        {std::string("\0\0", 2) + "123456789" + std::string("\0", 1), false},
        {" 1234567890 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.size());
        app.ui->staff_password_note = c.note;
        show(tln::staff_tab_accounts);
        to_service("/v1/staff/password");
        press(854, 542);
        press(854, 542);
        const std::vector<eng::json::Value> resets = to_service("/v1/staff/password");
        // Two clicks give a single request, not one each.
        ASSERT_EQ(resets.size(), c.enabled ? 1u : 0u);
        if (!c.enabled) continue;
        EXPECT_EQ(resets[0].find("account").as_string(), "1234");
        EXPECT_EQ(resets[0].find("checked").as_string(), "1234567890");
        // The note is used up by the reset, so another one needs a new note.
        EXPECT_TRUE(app.ui->staff_password_note.empty());
    }
}

// The scope decides where a click is sent, so a card kept across the switch would have its actions
// sent to a place it was not found in.
TEST_F(ServiceAccounts, ChoosingTheOtherScopeForgetsTheCard)
{
    card("#1234 name");
    show(tln::staff_tab_accounts);
    press(124, 167);
    EXPECT_FALSE(app.ui->staff_account_global);
    EXPECT_FALSE(app.session.account_card.has_value());
}

TEST_F(ServiceAccounts, AFoundAccountIsEditedAtTheServiceByItsNumber)
{
    link.standin.add_account("token-me", {77, "Me", 0, 0, 2, 1, 0});
    link.standin.add_account("token-vex", {88, "Vex", 500, 0, 0, 1, 0});
    app.ui->staff_edit_field = 2; // "Set XP"
    show(tln::staff_tab_accounts);
    // Part of a name in another case is enough to find "Vex".
    app.ui->staff_find_text = "ve";
    press(871, 195);
    link.settle(app);
    ASSERT_TRUE(app.session.account_card.has_value());
    EXPECT_EQ(app.session.account_card->ref, "#88 user88");
    EXPECT_EQ(app.session.account_card->code_name, "Vex");
    // Draws the tab once with the card just found, before the edit is typed and sent.
    step();
    app.ui->staff_edit_value = "125000";
    press(880, 488);
    link.settle(app);
    ASSERT_TRUE(app.session.account_card.has_value());
    // The session's card shows the new value after the edit, without a second search.
    EXPECT_EQ(app.session.account_card->xp, 125000u);
}

} // namespace
