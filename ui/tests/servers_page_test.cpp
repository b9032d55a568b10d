// The server list page's status line over the session's sign-in and list
// states.
#include "ui/menus/servers.h"

#include <gtest/gtest.h>

#include "client/session/session.h"
#include "game/rules/ranks.h"

namespace {

TEST(ServersStatus, SaysWhoIsSignedInThenHowTheListStands)
{
    const std::string tester = std::string("Signed in as Tester  (") + tln::rank_name(0) + ")";
    struct Case {
        bool signed_in, pending;
        const char* code_name;
        bool asking;
        const char* error;
        bool known, down;
        std::string want;
    } cases[] = {
        {false, false, "", false, "", false, false, "Not signed in"},
        {false, true, "", false, "", false, false, "Signing in..."},
        {true, false, "", false, "", false, false, "Signed in: choose your code name"},
        {true, false, "Tester", false, "", false, false, tester},
        // The request in flight hides an earlier failure and the service state.
        {true, false, "Tester", true, "Quillon did not answer.", true, true,
         tester + "   |   Asking Quillon for the list..."},
        {true, false, "Tester", false, "Quillon did not answer.", true, true,
         tester + "   |   Quillon did not answer."},
        {false, false, "", false, "", true, true,
         "Not signed in   |   Quillon's services are down; try again shortly."},
        {false, false, "", false, "", false, true, "Not signed in"}, // down but not known
        // An outside text with format signs is shown as it stands.
        {true, false, "%n%s", false, "%s%n", false, false,
         std::string("Signed in as %n%s  (") + tln::rank_name(0) + ")   |   %s%n"},
    };
    for (const Case& c : cases) {
        tln::Session s;
        s.signed_in = c.signed_in;
        s.sign_in_pending = c.pending;
        s.code_name = c.code_name;
        s.servers_pending = c.asking;
        s.servers_error = c.error;
        s.status_known = c.known;
        s.service_down = c.down;
        EXPECT_EQ(tln::servers_status_text(s), c.want) << c.want;
    }
}

} // namespace
