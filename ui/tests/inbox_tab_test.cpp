// The Inbox and System tabs of the friends window: reading on click, the
// buttons with their limits and help, the two-press Report, the keeping
// texts and colours, and mail the service sends at its limits.
#include <string>
#include <vector>

#include "client/session/session.h"
#include "ui/tests/friends_rig.h"

namespace {

using menutest::FriendsWindow;
using tln::MailItem;

// A message made with the defaults has expires 0 and is not saved, so it gets no keeping text and
// neither of the keeping colours. Fields not set here, such as the time, keep MailItem's own
// defaults.
MailItem mail(uint32_t id, const char* from, bool read, bool system = false, bool saved = false,
              uint64_t expires = 0)
{
    MailItem m;
    m.id = id;
    m.from = from;
    m.read = read;
    m.system = system;
    m.saved = saved;
    m.expires = expires;
    m.text = "hello";
    return m;
}

// Days are rounded up and hours down: 90000 s is a day and an hour and reads as 2 days, while
// 86399 s is a second short of a day and reads as 23 h. The last check has now at 0, so 2^64 - 1
// seconds are left; adding 86399 to that before dividing would wrap to 86398 and give 0 days.
TEST(MailKeeping, TextsAndColoursByTimeLeft)
{
    // Being a constant lets sums such as now + 90000 go into the unsigned expires field inside
    // braces; from a run-time int64_t that would be a narrowing conversion, which braces do not
    // allow.
    constexpr int64_t now = 1'800'000'000;
    constexpr uint32_t grey = 0xff7a8080, orange = 0xff2692ec;
    struct Case {
        uint64_t expires;
        bool saved;
        const char* text;
        uint32_t colour;
    };
    // An expiry already past, by 5 s or all the way back to second 1, reads as within the hour and
    // not as the huge number an unsigned subtraction would give. An expiry of 0 means none, with
    // no text and colour 0. Saved wins over an expiry only 100 s away.
    const std::vector<Case> cases = {
        {now + 90000, false, "Deleted in 2 days", grey},
        {now + 86400, false, "Deleted in 1 days", grey},
        {now + 86399, false, "Deleted in 23 h", orange},
        {now + 4000, false, "Deleted in 1 h", orange},
        {now + 100, false, "Deleted within the hour", orange},
        {now - 5, false, "Deleted within the hour", orange},
        {1, false, "Deleted within the hour", orange},
        {~0ull, false, "Deleted in 213503982313768 days", grey},
        {0, false, "", 0},
        {now + 100, true, "Saved", 0xff50e4ca},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expires);
        const tln::KeepingText k = tln::mail_keeping(mail(1, "", true, false, c.saved, c.expires), now);
        EXPECT_EQ(k.text, c.text);
        EXPECT_EQ(k.colour, c.colour);
    }
    // The longest time left there is, rounded up without wrapping round.
    EXPECT_EQ(tln::mail_keeping(mail(1, "", true, false, false, ~0ull), 0).text,
              "Deleted in 213503982334602 days");
}

// The tests put mail straight into the session, press at fixed places in the window and compare
// the requests that went out with the selection left in the UI state. The places must follow the
// window's layout.
struct InboxTab : FriendsWindow {
    // Button middles on the row at y 591.
    static constexpr float y = 591, reply = 204, save = 294, remove = 384, report = 480,
                           read_all = 684, delete_read = 805;
    // The System tab has no Reply: its Save and Delete sit one place left.
    static constexpr float system_save = 204, system_remove = 294;

    // Writes through the session's mailbox, which must therefore exist already. The selection is
    // left alone, so a test that depends on it sets it itself.
    void set_mail(std::vector<MailItem> items, uint16_t saved_max = 50)
    {
        app.session.mail->items = std::move(items);
        app.session.mail->saved_max = saved_max;
    }
    // Rows are 40 high and the first starts at y 209, so row 0 is pressed at 229 and row 1 at 269.
    // Rows count the messages the open tab lists, not the places in the whole mailbox.
    void click_row(int row) { press(400, 209 + 40 * row + 20); }
    // The single mail request sent since the last look, as (op, id).
    std::pair<std::string, int64_t> one_request()
    {
        const std::vector<eng::json::Value> bodies = sent("/v1/mail");
        EXPECT_EQ(bodies.size(), 1u);
        // The expectation above does not stop the function, and a fatal one cannot be used where a
        // value is returned. This return keeps bodies[0] from being read when there is none; the
        // pair it gives matches no expected request.
        if (bodies.size() != 1) return {"", -1};
        return {bodies[0].find("op").as_string(), bodies[0].find("id").as_int(-1)};
    }
};

TEST_F(InboxTab, AClickReadsAnUnreadMessageOnce)
{
    // Two messages for the Inbox, one unread and one read, and an unread one for the System tab,
    // which has no sender name.
    set_mail({mail(7, "Vex", false), mail(8, "Ann", true), mail(9, "", false, true)});
    open(3);
    click_row(0);
    EXPECT_EQ(one_request(), (std::pair<std::string, int64_t>{"read", 7}));
    EXPECT_EQ(app.ui->selected_mail, 7u);
    click_row(1);
    EXPECT_TRUE(sent("/v1/mail").empty());
    EXPECT_EQ(app.ui->selected_mail, 8u);
    // Quillon's message is on the System tab only.
    open(4);
    // Row 0 is now message 9, the first one the System tab lists, though it is third in the
    // mailbox.
    click_row(0);
    EXPECT_EQ(one_request(), (std::pair<std::string, int64_t>{"read", 9}));
}

// Requests about the whole mailbox carry id 0. In selected_after 0 means no selection: Delete and
// Delete read both drop it, the latter even though message 1 is unread, while Save and Mark all
// read keep it.
TEST_F(InboxTab, EachButtonSendsItsOperation)
{
    struct Case {
        const char* what;
        int tab;
        uint32_t selected;
        float x;
        const char* op;
        int64_t id;
        uint32_t selected_after;
    };
    const std::vector<Case> cases = {
        {"save", 3, 1, save, "save", 1, 1},
        {"unsave a saved one", 3, 2, save, "unsave", 2, 2},
        {"delete", 3, 1, remove, "delete", 1, 0},
        {"mark all read", 3, 1, read_all, "read_all", 0, 1},
        {"delete read", 3, 1, delete_read, "delete_read", 0, 0},
        {"delete read without a selection", 3, 0, delete_read, "delete_read", 0, 0},
        {"system save", 4, 3, system_save, "save", 3, 3},
        {"system delete", 4, 3, system_remove, "delete", 3, 0},
        {"system mark all read", 4, 3, read_all, "read_all", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mailbox is filled anew for each case, so that whatever the last press or its answer
        // changed does not reach this one.
        set_mail({mail(1, "Vex", false), mail(2, "Ann", true, false, true),
                  mail(3, "", false, true)});
        app.ui->selected_mail = c.selected;
        open(c.tab);
        press(c.x, y);
        const auto request = one_request();
        EXPECT_EQ(request.first, c.op);
        EXPECT_EQ(request.second, c.id);
        EXPECT_EQ(app.ui->selected_mail, c.selected_after);
        app.ui->friends_open = false;
        step();
    }
}

// The limit holds back saving, not undoing it: at 50 of 50 a saved message can still be released.
// A limit of 0 counts as reached with nothing saved.
TEST_F(InboxTab, SavingStopsAtTheServicesLimit)
{
    struct Case {
        int saved;
        uint16_t saved_max;
        bool pick_saved; // the selected message is a saved one
        const char* help;
        const char* op; // null: nothing is sent
    };
    const std::vector<Case> cases = {
        {49, 50, false, "Keep it until you delete it", "save"},
        {50, 50, false, "50 saved already: delete one first", nullptr},
        {0, 0, false, "50 saved already: delete one first", nullptr},
        {50, 50, true, "Back on the 7 days, counted from now", "unsave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved << " of " << c.saved_max);
        std::vector<MailItem> items;
        // Saved messages are numbered from 100 to stay clear of message 1, the unsaved one put in
        // front of them. With pick_saved the selection is the first of these.
        for (int i = 0; i < c.saved; ++i) items.push_back(mail(uint32_t(100 + i), "Old", true, false, true));
        items.insert(items.begin(), mail(1, "Vex", true));
        set_mail(items, c.saved_max);
        app.ui->selected_mail = c.pick_saved ? 100 : 1;
        open(3);
        EXPECT_EQ(help_at(save, y), c.help);
        press(save, y);
        const std::vector<eng::json::Value> bodies = sent("/v1/mail");
        // Fatal, because the op is read from bodies[0] right after.
        ASSERT_EQ(bodies.size(), c.op ? 1u : 0u);
        if (c.op) {
            EXPECT_EQ(bodies[0].find("op").as_string(), c.op);
        }
        app.ui->friends_open = false;
        step();
    }
}

TEST_F(InboxTab, ButtonsNeedWhatTheyActOn)
{
    // Every shown message read, the other tab's unread: Mark all read off.
    set_mail({mail(1, "Vex", true), mail(2, "", false, true)});
    app.ui->selected_mail = 0;
    open(3);
    // Report is pressed twice because its first press sends nothing even with a message selected;
    // only the second could show a request slipping out. Reply is checked through whisper_to
    // instead.
    for (float x : {reply, save, remove, report, report, read_all}) press(x, y);
    EXPECT_TRUE(sent("/v1/mail").empty());
    EXPECT_TRUE(app.ui->whisper_to.empty());
    // Nothing listed: Delete read off too.
    set_mail({mail(2, "", false, true)});
    press(delete_read, y);
    EXPECT_TRUE(sent("/v1/mail").empty());
}

// No requests are looked at before the end, so the single one expected there also shows that
// pressing Reply sent nothing to the service.
TEST_F(InboxTab, ReplyAddressesTheWhisperRow)
{
    set_mail({mail(1, "Vex", true), mail(2, "", true, true)});
    app.ui->selected_mail = 1;
    open(3);
    press(reply, y);
    EXPECT_EQ(app.ui->whisper_to, "Vex");
    // The System tab has no Reply: at its place is Save.
    app.ui->whisper_to.clear();
    app.ui->selected_mail = 2;
    open(4);
    press(reply, y);
    EXPECT_TRUE(app.ui->whisper_to.empty());
    EXPECT_EQ(one_request(), (std::pair<std::string, int64_t>{"save", 2}));
}

// A first press arms Report and a second one soon after sends. With another message's Report in
// between, the arming moves to that message, so going back to message 1 counts as a first press
// again.
TEST_F(InboxTab, ReportNeedsASecondPressOnTheSameMessage)
{
    struct Case {
        const char* what;
        double pause;
        bool other_between; // a press on another message's Report in between
        bool sent;
    };
    const std::vector<Case> cases = {
        {"twice at once", 0.5, false, true},
        {"after three seconds", 3.1, false, false},
        {"another message between", 0.5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_mail({mail(1, "Vex", true), mail(2, "Ann", true)});
        // Puts the last arming far enough back that a press from the case before cannot count as
        // the first of this one.
        app.ui->friends_armed = -10.0;
        app.ui->selected_mail = 1;
        open(3);
        EXPECT_EQ(help_at(report, y), "Send this message to Tessaline Staff");
        press(report, y);
        EXPECT_TRUE(sent("/v1/mail").empty());
        clock += c.pause;
        if (c.other_between) {
            app.ui->selected_mail = 2;
            press(report, y);
            app.ui->selected_mail = 1;
        }
        press(report, y);
        if (c.sent)
            EXPECT_EQ(one_request(), (std::pair<std::string, int64_t>{"report", 1}));
        else
            EXPECT_TRUE(sent("/v1/mail").empty());
        app.ui->friends_open = false;
        step();
    }
}

TEST_F(InboxTab, UnreadDotsAndNearExpiriesShowInTheirColours)
{
    const uint64_t now = uint64_t(tln::now_seconds(app.session));
    // 200000 s is a little over two days, which reads as 3 days in grey. Checking first that both
    // colours are absent shows that nothing else in the window draws them.
    set_mail({mail(1, "Vex", true, false, false, now + 200000)});
    open(3);
    EXPECT_FALSE(drawn(0xff6ec4e0));
    EXPECT_FALSE(drawn(0xff2692ec));
    set_mail({mail(1, "Vex", false, false, false, now - 10)});
    step();
    EXPECT_TRUE(drawn(0xff6ec4e0));
    EXPECT_TRUE(drawn(0xff2692ec));
}

TEST_F(InboxTab, MailAtTheServicesLimitsDrawsAndAnswers)
{
    std::string text(tln::mail_text_max, 'x');
    // Every seventh character is replaced: a line break at even places and a NUL at odd ones, so 0
    // is a break, 7 a NUL and 14 a break again.
    for (size_t i = 0; i < text.size(); i += 7) text[i] = i % 2 ? '\0' : '\n';
    std::vector<MailItem> items;
    for (uint32_t i = 0; i < 400; ++i) {
        // Every fifth message, starting with id 1, is a System one without a sender. The others
        // have a name full of printf conversions, which would do harm if it were used as a format.
        // Odd places get an expiry long past and time 0, even ones no expiry and the largest time.
        MailItem m = mail(i + 1, i % 5 ? "%s%n##x" : "", i % 3 == 0, i % 5 == 0, false, i % 2 ? 1 : 0);
        m.text = text;
        m.time = i % 2 ? 0 : ~0ull;
        items.push_back(m);
    }
    set_mail(items, 0);
    for (int tab : {3, 4}) {
        open(tab);
        click_row(0);
    }
    EXPECT_EQ(app.ui->selected_mail, 1u);
    // An unanswered request leaves the mailbox as it was.
    tlntest::StandinFault fault;
    fault.silent = true;
    link.standin.set_fault("/v1/mail", fault);
    const std::vector<MailItem> before = app.session.mail->items;
    open(3);
    press(read_all, y);
    const double end = eng::now() + 3.0;
    while (link.standin.requests_to("/v1/mail").empty() && eng::now() < end) {
        link.step(app);
        step();
        eng::sleep_for(0.002);
    }
    // Further frames give a late change to the mailbox the chance to show before it is compared.
    for (int i = 0; i < 30; ++i) {
        link.step(app);
        step();
    }
    EXPECT_FALSE(link.standin.requests_to("/v1/mail").empty());
    EXPECT_EQ(app.session.mail->items, before);
    EXPECT_TRUE(app.ui->friends_open);
}

} // namespace
