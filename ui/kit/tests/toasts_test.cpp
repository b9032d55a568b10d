/*
 * Checks where a toast ends up: in the notification queue, with a look and duration chosen from
 * its integer kind, or in an installed sink. Queue and sink are both global, so the fixture resets
 * them around each test. A sticky toast goes to the queue even while a sink is set, and its id is
 * then used to move its progress and to close it when the result arrives.
 */
#include "ui/kit/toasts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/notifications.h"

namespace {

// The last index holds the newest entry; the result is null when the queue is empty.
const TlnGui::Notification* newest()
{
    int n = TlnGui::GetNotificationCount();
    return n > 0 ? TlnGui::GetNotification(n - 1) : nullptr;
}

class Toasts : public ::testing::Test {
protected:
    void SetUp() override
    {
        TlnGui::ClearNotifications();
        tln::ui::set_toast_sink(nullptr);
    }
    void TearDown() override
    {
        TlnGui::ClearNotifications();
        // A sink may capture a test's locals by reference, as the one below does, so it must not
        // stay set for the next test.
        tln::ui::set_toast_sink(nullptr);
    }
};

TEST_F(Toasts, WithoutASinkToastsAreNotificationsByKind)
{
    struct Case {
        int kind;
        TlnGui::NotificationKind notification;
        float duration;
    };
    // Kinds outside 0..3, on either side, fall back to info; only errors stay longer.
    const Case cases[] = {{0, TlnGui::NotificationInfo, 4000},
                          {1, TlnGui::NotificationSuccess, 4000},
                          {2, TlnGui::NotificationWarning, 4000},
                          {3, TlnGui::NotificationError, 6000},
                          {7, TlnGui::NotificationInfo, 4000},
                          {-1, TlnGui::NotificationInfo, 4000}};
    for (const Case& c : cases) {
        tln::ui::toast(c.kind, "kind %d", c.kind);
        const TlnGui::Notification* n = newest();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->kind, c.notification) << c.kind;
        EXPECT_EQ(n->duration, c.duration) << c.kind;
        EXPECT_EQ(std::string(n->text), "kind " + std::to_string(c.kind));
    }
}

TEST_F(Toasts, ASinkTakesEveryToastButTheStickyOne)
{
    std::vector<std::pair<int, std::string>> got;
    tln::ui::set_toast_sink([&](int kind, const std::string& text) { got.emplace_back(kind, text); });
    for (int kind = 0; kind < 4; ++kind) tln::ui::toast(kind, "to the list");
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].first, 3);
    EXPECT_EQ(TlnGui::GetNotificationCount(), 0);
    std::string long_text(600, 'y');
    tln::ui::toast(0, "%s", long_text.c_str());
    // Long texts are cut: 600 characters arrive as 511, as many as a 512-byte buffer holds beside
    // its terminator.
    EXPECT_EQ(got.back().second.size(), 511u);

    int id = tln::ui::toast_sticky("Signing in");
    ASSERT_EQ(TlnGui::GetNotificationCount(), 1);
    EXPECT_EQ(newest()->id, id);
    EXPECT_EQ(newest()->duration, 60000.0f);
    EXPECT_EQ(newest()->progress, 0.0f);
    EXPECT_EQ(tln::ui::toast_progress(id, 0.5f), 0.5f);
    EXPECT_EQ(newest()->progress, 0.5f);
}

TEST_F(Toasts, TheOutcomeReplacesTheStickyToastAndShowsItsTextAsItStands)
{
    int id = tln::ui::toast_sticky("Joining");
    tln::ui::toast_result(id, false, "100% full: %s %d");
    ASSERT_EQ(TlnGui::GetNotificationCount(), 2);
    // The sticky toast is marked as closing but still counts, so it keeps index 0 and the total is
    // two.
    EXPECT_TRUE(TlnGui::GetNotification(0)->closing);
    // The outcome text must never be used as a format string, or its %s and %d would read
    // arguments that were not passed.
    EXPECT_STREQ(newest()->text, "100% full: %s %d");
    EXPECT_EQ(newest()->kind, TlnGui::NotificationError);
    tln::ui::toast_result(id, true, "Joined");
    EXPECT_EQ(newest()->kind, TlnGui::NotificationSuccess);
}

} // namespace
