// The road onto a server in the program itself, driven by real clicks and
// keys: the sign-in modal, the code name page, the server list with its
// tabs, context menu and settings, joining This PC, the quit question, and
// the stand-in service answering badly. Places are the classic units of
// the 1024 x 768 window (one unit a pixel), read off its shots.
#include "ui/tests/menu_run.h"

#include <ctime>

#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/service/tickets.h"
#include "game/tests/pack_fixture.h"
#include "server/server.h"
#include "server/tests/linked_options.h"

namespace {

using uitest::MenuRun;
using namespace std::chrono_literals;

// The sign-in modal, signing in.
constexpr float user_x = 510, user_y = 341, password_y = 387;
constexpr float sign_in_x = 438, sign_in_y = 459, create_x = 585;
// ... and making an account.
constexpr float new_user_y = 336, new_password_y = 382, new_again_y = 428, create_button_y = 500;
// The server list.
constexpr float sign_out_x = 415, sign_out_y = 145;
constexpr float first_row_y = 205, second_row_y = 225;
constexpr float exit_x = 984, exit_y = 32;
// The quit question (UI units 420 x 190 centred): Leave, Stay.
constexpr float leave_x = 438, stay_x = 585, quit_buttons_y = 420;

constexpr uint32_t status_green = 0xff58c47e;
constexpr uint32_t list_green = 0xff48d060;
constexpr uint32_t official_gold = 0xff6ec4e0; // an official server's name
constexpr uint32_t server_grey = 0xffe8ecec;   // another server's name
// The modals' error text is light red.
bool reddish(int r, int g, int b)
{
    return r > 160 && r > g + 60 && r > b + 60;
}

class MenuRoad : public MenuRun {
protected:
    // The program on the server list, its sign-in modal up by itself.
    void SetUp() override
    {
        MenuRun::SetUp();
        if (IsSkipped()) return;
        standin.add_user("vip", "right-password", "vip-token", {2001, "Vip", 0, 0, 0, 1, 0});
    }

    // Whether a modal's panel covers the classic point, judged against the
    // empty list below every modal, and has stood still (its fade-in run);
    // or has gone.
    bool modal(bool up, float x = 380, float y = 300) { return modal_up(up, 30.0, x, y); }
    // Shots until the rectangle stands still between two of them.
    bool still(float left, float top, float right, float bottom, eng::Image& image)
    {
        return settled(image, left, top, right, bottom);
    }

    // The program on the server list with the sign-in modal up by itself.
    bool on_servers()
    {
        if (!start()) return false;
        if (!wait_log("Screen: boot -> servers")) return false;
        return modal(true);
    }

    bool sign_in(const std::string& user, const std::string& password)
    {
        type_at(user_x, user_y, user);
        type_at(user_x, password_y, password);
        return key("Return");
    }

    // The program on the server list without the sign-in modal: a username
    // given at launch keeps it from opening by itself.
    bool on_list()
    {
        if (!start({"--user", "vip"})) return false;
        if (!wait_log("Screen: boot -> servers")) return false;
        if (!wait_for([&] { return standin.count("/v1/servers") >= 1; }, 30.0)) return false;
        eng::Image image;
        return still(20, 195, 700, 320, image);
    }

    std::string setting(const std::string& key) const
    {
        const std::string text = settings_text();
        size_t at = text.find("\n" + key);
        if (at == std::string::npos) return {};
        size_t end = text.find('\n', at + 1);
        return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    }

    bool requested(const std::string& path, size_t n = 1, double seconds = 30.0)
    {
        return wait_for([&] { return standin.count(path) >= n; }, seconds);
    }
};

TEST_F(MenuRoad, ANewAccountIsMadeInTheSignInModalAndLandsOnTheCodeNamePage)
{
    ASSERT_TRUE(on_servers()) << log();
    eng::Image before;
    ASSERT_TRUE(keep_shot("sign_in", &before));
    // The modal's panel lies over the list.
    EXPECT_NE(classic_pixel(before, 380, 300), classic_pixel(before, 380, 650));

    click(create_x, sign_in_y);
    ASSERT_TRUE(modal(true, 380, 232)); // it fades in anew, taller
    type_at(user_x, new_user_y, "recruit7");
    type_at(user_x, new_password_y, "long-password");
    type_at(user_x, new_again_y, "long-password");
    click(sign_in_x, create_button_y);
    keep_shot("create_sent");
    ASSERT_TRUE(requested("/v1/account/create"));
    ASSERT_TRUE(wait_log("Screen: servers -> codename")) << log();
    const auto made = standin.requests_to("/v1/account/create");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].json().find("username").as_string(), "recruit7");
    eng::Image page;
    ASSERT_TRUE(still(204, 340, 800, 460, page)); // the panel has slid in
    ASSERT_TRUE(keep_shot("codename", &page));
}

TEST_F(MenuRoad, AWrongPasswordShowsTheServiceTextInTheModal)
{
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "wrong-password"));
    ASSERT_TRUE(requested("/v1/session"));
    eng::Image image;
    EXPECT_TRUE(shot_until(
        [&](const eng::Image& i) { return classic_count(i, reddish, 360, 400, 664, 520) > 20; },
        image))
        << "no message in the modal";
    keep_shot("wrong_password");
    EXPECT_FALSE(log_has("Screen: servers ->")) << log();
}

TEST_F(MenuRoad, KeepMeSignedInSurvivesARestartAndSignOutEndsIt)
{
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    ASSERT_TRUE(wait_for([&] { return settings_text().find("vip") != std::string::npos; }, 30.0))
        << settings_text();
    stop();
    standin.clear_requests();

    ASSERT_TRUE(start()) << log();
    ASSERT_TRUE(wait_log("Screen: boot -> servers")) << log();
    ASSERT_TRUE(requested("/v1/me"));
    // Past the time the sign-in modal would have opened by itself: what is
    // judged is what does not happen in that time, so the time is let pass.
    std::this_thread::sleep_for(1500ms);
    eng::Image image;
    ASSERT_TRUE(still(0, 130, 470, 215, image));
    EXPECT_EQ(standin.count("/v1/session"), 0u);
    ASSERT_TRUE(keep_shot("resumed", &image));
    // No sign-in modal over the list, which stands undimmed: the status
    // line's text and This PC's condition in their colours.
    EXPECT_EQ(classic_pixel(image, 380, 300), classic_pixel(image, 380, 650));
    EXPECT_TRUE(classic_has(image, status_green, 0, 748, 258, 768)) << "status line";
    // The list's text comes through a hair lighter or darker.
    EXPECT_TRUE(classic_has(image, list_green, 20, first_row_y - 8, 110, first_row_y + 8, 3))
        << "This PC's condition";

    click(sign_out_x, sign_out_y);
    ASSERT_TRUE(requested("/v1/session/end"));
}

TEST_F(MenuRoad, ExitAsksFirstStayKeepsTheProgramAndLeaveEndsIt)
{
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    ASSERT_TRUE(modal(false));
    click(exit_x, exit_y);
    ASSERT_TRUE(modal(true, 380, 400));
    keep_shot("quit");
    click(stay_x, quit_buttons_y);
    ASSERT_TRUE(modal(false, 380, 400));
    EXPECT_FALSE(exited(0.5).has_value());
    click(exit_x, exit_y);
    ASSERT_TRUE(modal(true, 380, 400));
    click(leave_x, quit_buttons_y);
    std::optional<int> status = exited(30.0);
    ASSERT_TRUE(status.has_value()) << log();
    EXPECT_EQ(*status, 0);
}

// Listed servers of every kind, with the outside texts a stranger may send.
const char* const listed_servers = R"([
    {"id": 12, "name": "Community %n%s", "address": "127.0.0.1", "port": 1, "locked": true,
     "slots": 16, "players": 3},
    {"id": 11, "name": "Alpha Official", "address": "127.0.0.1", "port": 2, "official": true,
     "slots": 32},
    {"id": 13, "name": "##", "address": "127.0.0.1", "port": 0},
    {"id": 14, "name": "NAME", "address": "127.0.0.1", "port": 3, "pack_bytes": 3145728}
])";

TEST_F(MenuRoad, TheListKeepsThisPCFirstAndItsTabsFavouritesAndAddedServers)
{
    std::string text = listed_servers;
    text.replace(text.find("NAME"), 4, std::string(10240, 'N'));
    eng::json::Value servers;
    ASSERT_TRUE(eng::json::parse(text, servers));
    standin.set_servers(servers);
    ASSERT_TRUE(on_list()) << log();
    eng::Image all;
    ASSERT_TRUE(keep_shot("list", &all));
    EXPECT_TRUE(classic_has(all, list_green, 20, first_row_y - 8, 110, first_row_y + 8, 3))
        << "This PC first";
    EXPECT_TRUE(classic_has(all, official_gold, 110, second_row_y - 8, 700, second_row_y + 8, 3))
        << "the official server next";

    click(156, 102); // Official
    eng::Image official;
    EXPECT_TRUE(shot_until(
        [&](const eng::Image& i) {
            return classic_has(i, official_gold, 110, first_row_y - 8, 700, first_row_y + 8, 3);
        },
        official));
    keep_shot("list_official");
    EXPECT_FALSE(classic_has(official, list_green, 20, first_row_y - 8, 110, first_row_y + 8, 3));

    // The official server's menu: Add to Favourites, kept in the settings.
    click(300, first_row_y, 3);
    ASSERT_TRUE(modal(true, 540, 260));
    keep_shot("list_menu");
    click(330, first_row_y + 12);
    ASSERT_TRUE(
        wait_for([&] { return setting("favourites").find("11") != std::string::npos; }, 30.0))
        << settings_text();
    ASSERT_TRUE(modal(false, 540, 260));
    click(340, 102); // Favourites: the official server alone
    eng::Image favourites;
    ASSERT_TRUE(still(20, 195, 700, 320, favourites));
    keep_shot("list_favourites");
    EXPECT_TRUE(classic_has(favourites, official_gold, 110, first_row_y - 8, 700, first_row_y + 8, 3));
    EXPECT_FALSE(classic_has(favourites, server_grey, 110, second_row_y - 8, 700, second_row_y + 8, 3))
        << "a second row";

    // A server added by address joins the list and the settings.
    click(300, first_row_y, 3);
    ASSERT_TRUE(modal(true, 540, 260));
    click(380, first_row_y + 110);
    ASSERT_TRUE(modal(true, 380, 330));
    keep_shot("add_server");
    type_at(510, 359, "Home %s");
    type_at(510, 405, "127.0.0.1:27300");
    key("Return");
    ASSERT_TRUE(wait_for([&] { return setting("servers").find('@') != std::string::npos; }, 30.0))
        << settings_text();
    EXPECT_NE(setting("servers").find("Home %s@127.0.0.1:27300"), std::string::npos)
        << settings_text();
}

TEST_F(MenuRoad, TheRecentViewAndTheFiltersDropRows)
{
    eng::json::Value servers;
    std::string text = listed_servers;
    text.replace(text.find("NAME"), 4, "Packed");
    ASSERT_TRUE(eng::json::parse(text, servers));
    standin.set_servers(servers);
    ASSERT_TRUE(eng::fs::write_file_atomic(settings_file, "recent = 12\n", 12));
    ASSERT_TRUE(on_list()) << log();
    // A row shows text in the name column.
    auto rows = [&](const eng::Image& i) {
        int n = 0;
        for (int row = 0; row < 8; ++row) {
            const float y = first_row_y + 21.0f * float(row);
            n += classic_has(i, server_grey, 110, y - 7, 700, y + 7, 3) ||
                         classic_has(i, official_gold, 110, y - 7, 700, y + 7, 3)
                     ? 1
                     : 0;
        }
        return n;
    };
    eng::Image image;
    ASSERT_TRUE(shot_until([&](const eng::Image& i) { return rows(i) == 5; }, image))
        << rows(image) << " rows";

    click(326, 145); // Recent: the one server joined lately, without This PC
    EXPECT_TRUE(shot_until([&](const eng::Image& i) { return rows(i) == 1; }, image))
        << rows(image) << " rows";
    keep_shot("list_recent");
    EXPECT_FALSE(classic_has(image, list_green, 20, first_row_y - 8, 110, first_row_y + 8, 3));
    click(326, 145);
    EXPECT_TRUE(shot_until([&](const eng::Image& i) { return rows(i) == 5; }, image));

    const struct {
        float item_y;
        int rows;
    } filters[] = {{52, 4}, {88, 3}}; // Hide locked servers, then those that need a download
    for (const auto& f : filters) {
        // The official server's menu, which begins with its favourites item.
        click(300, second_row_y, 3);
        ASSERT_TRUE(modal(true, 540, 280));
        click(380, second_row_y + f.item_y);
        EXPECT_TRUE(shot_until([&](const eng::Image& i) { return rows(i) == f.rows; }, image))
            << rows(image) << " rows, not " << f.rows;
    }
    keep_shot("list_filtered");
}

TEST_F(MenuRoad, EnterOnTheListJoinsTheSelectedServer)
{
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    ASSERT_TRUE(modal(false));
    EXPECT_FALSE(log_has("Screen: servers -> channels"));
    key("Return"); // This PC, the first row, is selected by itself
    ASSERT_TRUE(wait_log("Screen: servers -> channels", 30)) << log();
}

TEST_F(MenuRoad, JoiningThisPCByADoubleClickLeadsToTheChannelsScreen)
{
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    ASSERT_TRUE(modal(false));
    ASSERT_TRUE(double_click(300, first_row_y));
    ASSERT_TRUE(wait_log("Screen: servers -> channels", 30)) << log();
    keep_shot("joined");
    // This PC is no listed server: it is kept as the last one, not as recent.
    EXPECT_NE(setting("last_server").find("This PC"), std::string::npos) << settings_text();
    EXPECT_EQ(setting("recent").find_first_of("0123456789"), std::string::npos) << settings_text();
}

TEST_F(MenuRoad, BadListRepliesChangeNothingAndFramesGoOnWhileASignInIsHeld)
{
    tlntest::StandinFault failing;
    failing.status = 500;
    failing.body = "<html>down</html>";
    standin.set_fault("/v1/servers", failing);
    tlntest::StandinFault held;
    held.silent = true;
    standin.set_fault("/v1/session", held);
    ASSERT_TRUE(on_list()) << log();

    tlntest::StandinFault not_json;
    not_json.status = 200;
    not_json.body = "{\"servers\": [";
    standin.set_fault("/v1/servers", not_json);
    click(812, 720); // Refresh
    ASSERT_TRUE(requested("/v1/servers", 2));
    eng::Image list;
    ASSERT_TRUE(still(20, 195, 700, 320, list));
    keep_shot("bad_list");
    EXPECT_TRUE(classic_has(list, list_green, 20, first_row_y - 8, 110, first_row_y + 8, 3))
        << "This PC is still listed";

    click(sign_out_x, sign_out_y); // Sign in
    ASSERT_TRUE(modal(true));
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    eng::Image first, second;
    ASSERT_TRUE(keep_shot("held_1", &first));
    EXPECT_TRUE(shot_until(
        [&](const eng::Image& i) { return classic_changes(first, i, 362, 440, 392, 480) > 0; },
        second, 30.0))
        << "the spinner stood still";
    ASSERT_TRUE(keep_shot("held_2"));
    EXPECT_FALSE(exited(0.2).has_value()) << log();
}

TEST_F(MenuRoad, TheCodeNamePageOffersOnlyTheFreeForceAndEnlistsWithIt)
{
    ASSERT_TRUE(on_servers()) << log();
    click(create_x, sign_in_y);
    ASSERT_TRUE(modal(true, 380, 232));
    type_at(user_x, new_user_y, "recruit8");
    type_at(user_x, new_password_y, "long-password");
    type_at(user_x, new_again_y, "long-password");
    click(sign_in_x, create_button_y);
    ASSERT_TRUE(wait_log("Screen: servers -> codename")) << log();
    eng::Image before;
    ASSERT_TRUE(still(204, 340, 800, 460, before)); // the panel has slid in
    click(425, 356); // Delta Force, sold in the shop
    move(600, 600);
    eng::Image after;
    ASSERT_TRUE(still(204, 340, 800, 460, after));
    keep_shot("codename_paid");
    // ARTC keeps the chosen look, Delta Force the plain one.
    EXPECT_EQ(classic_pixel(after, 215, 345), classic_pixel(before, 215, 345));
    EXPECT_EQ(classic_pixel(after, 365, 345), classic_pixel(before, 365, 345));
    EXPECT_NE(classic_pixel(after, 215, 345), classic_pixel(after, 365, 345));

    type_at(331, 293, "Recruit8");
    click(286, 521); // Enlist
    ASSERT_TRUE(requested("/v1/account/codename"));
    const auto sent = standin.requests_to("/v1/account/codename");
    EXPECT_EQ(sent[0].json().find("name").as_string(), "Recruit8");
    EXPECT_EQ(sent[0].json().find("force").as_int(-1), int64_t(tln::forces()[0].id));
    EXPECT_TRUE(wait_log("Screen: codename -> servers")) << log();
}

TEST_F(MenuRoad, AResetPasswordIsChangedBeforeAnythingElse)
{
    standin.route("POST", "/v1/session", [](const tlntest::StandinRequest&) {
        eng::json::Value doc;
        doc["token"] = "vip-token";
        doc["username"] = "vip";
        doc["must_change"] = true;
        eng::json::Value me;
        me["id"] = 2001;
        me["code_name"] = "Vip";
        me["rev"] = 1;
        doc["me"] = me;
        return tlntest::StandinAnswer::json(200, doc);
    });
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    // The sign-in modal gives way to the password change, taller.
    ASSERT_TRUE(modal(true, 380, 265)) << "no password change";
    keep_shot("change_password");
    EXPECT_FALSE(log_has("Screen: servers ->")) << log();

    // A wrong temporary password: the service's refusal in the modal.
    type_at(510, 354, "temporary");
    type_at(510, 400, "fresh-password");
    type_at(510, 446, "fresh-password");
    click(438, 483); // Change it
    ASSERT_TRUE(requested("/v1/account/password"));
    eng::Image refused;
    EXPECT_TRUE(shot_until(
        [&](const eng::Image& i) { return classic_count(i, reddish, 360, 465, 664, 490) > 20; },
        refused))
        << "no refusal";
    keep_shot("password_refused");

    click(510, 354);
    key("ctrl+a");
    type("right-password");
    click(438, 500); // Change it, below the refusal
    ASSERT_TRUE(requested("/v1/account/password", 2));
    const auto sent = standin.requests_to("/v1/account/password");
    EXPECT_EQ(sent[1].json().find("old").as_string(), "right-password");
    EXPECT_EQ(sent[1].json().find("new").as_string(), "fresh-password");
    EXPECT_TRUE(modal(false, 380, 265)) << "still asked";
    keep_shot("password_changed");
}

TEST_F(MenuRoad, ALockedServerAsksItsPasswordAndCancelEndsTheJoin)
{
    eng::json::Value servers;
    ASSERT_TRUE(eng::json::parse(R"([{"id": 21, "name": "Locked room", "address": "127.0.0.1",
                                      "port": 9, "locked": true, "slots": 8}])",
                                 servers));
    standin.set_servers(servers);
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    ASSERT_TRUE(modal(false));
    eng::Image listed;
    ASSERT_TRUE(shot_until(
        [&](const eng::Image& i) {
            return classic_has(i, server_grey, 110, second_row_y - 8, 700, second_row_y + 8, 3);
        },
        listed));
    click(300, second_row_y);
    click(942, 720); // Join
    ASSERT_TRUE(modal(true, 380, 330)) << "no password asked";
    keep_shot("server_password");
    EXPECT_FALSE(log_has("Screen: servers ->")) << log();
    type_at(510, 373, "door");
    click(437, 412); // Join
    // A quick join never shows its progress; this one gets no answer.
    ASSERT_TRUE(modal(true, 360, 450)) << "no progress";
    keep_shot("joining");
    click(418, 387); // Cancel
    ASSERT_TRUE(modal(false, 360, 450)) << "still joining";
    // The join is over: Join asks the password again.
    click(942, 720);
    EXPECT_TRUE(modal(true, 380, 330));
}

TEST_F(MenuRoad, AHugeNewsLineAndControlBytesInTheStatusLeaveThePageRunning)
{
    standin.route("GET", "/v1/status", [](const tlntest::StandinRequest&) {
        eng::json::Value doc;
        doc["time"] = int64_t(std::time(nullptr));
        doc["registration_open"] = true;
        doc["keys"]["0"] = tlntest::QuasStandin::test_key(0).public_key_hex();
        std::string news;
        while (news.size() < (size_t(1) << 20)) news += "News of the day %s%n ## ";
        doc["news"] = news;
        std::string bytes;
        for (int c = 1; c < 32; ++c) bytes.push_back(char(c));
        doc["forgot_password"] = bytes + "%s%n##";
        return tlntest::StandinAnswer::json(200, doc);
    });
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(requested("/v1/status"));
    eng::Image first, second;
    ASSERT_TRUE(keep_shot("huge_news_1", &first));
    // The news scrolls through the ticker: frames go on.
    EXPECT_TRUE(shot_until(
        [&](const eng::Image& i) { return classic_changes(first, i, 420, 60, 1004, 80) > 0; },
        second, 30.0))
        << "the ticker stood still";
    ASSERT_TRUE(keep_shot("huge_news_2"));
    // The sign-in modal is up with its forgotten-password line.
    EXPECT_NE(classic_pixel(second, 380, 300), classic_pixel(second, 380, 650));
    EXPECT_FALSE(exited(0.2).has_value()) << log();
}

// A game server of the test's own on loopback, linked to the stand-in and
// listed by it, that adds one pack of `pack_size` bytes of sound and sends
// it slowly.
struct PackServer {
    tlns::Server server;
    std::string folder;
    uint64_t id = 0;

    bool start(tlntest::QuasStandin& standin, const std::string& dir, size_t pack_size)
    {
        folder = dir;
        std::filesystem::create_directories(folder + "/packs");
        std::string sound(pack_size, '\0');
        for (size_t i = 0; i < pack_size; ++i) sound[i] = char(uint8_t(i * 131 + i / 977));
        const std::vector<uint8_t> pack = tln::pack::test::make_pack(
            "harbour", {{tln::pack::Library::sound, "x/harbour/snd/horn.wav", sound}},
            R"({"weapons": [{"name": "blade", "class": 6, "price": 5, "model": "base:m9",
                             "like": "m9"}]})");
        if (!eng::fs::write_file_atomic(folder + "/packs/harbour.tlnpack", pack.data(), pack.size()))
            return false;
        const tln::KeyPair key = tln::KeyPair::generate();
        tlns::ServerOptions options = tlns::test::linked_server_options(folder, standin, key);
        options.name = "Harbour";
        options.packs_dir = folder + "/packs";
        options.upload_rate = 800; // 100 KB a second: the bar takes its time
        id = options.server_id;
        std::string error;
        if (!server.run(options, &error)) return false;
        eng::json::Value list;
        std::string text = R"([{"id": ID, "name": "Harbour", "address": "127.0.0.1", "port": PORT,
                                "slots": 16, "pack_bytes": BYTES}])";
        text.replace(text.find("ID"), 2, std::to_string(id));
        text.replace(text.find("PORT"), 4, std::to_string(server.host.socket.local_port));
        text.replace(text.find("BYTES"), 5, std::to_string(pack.size()));
        if (!eng::json::parse(text, list)) return false;
        standin.set_servers(list);
        return true;
    }
    ~PackServer()
    {
        server.stop();
        tln::forget_ticket_keys();
        tln::pack::clear_registry();
    }
};

TEST_F(MenuRoad, ALargePackIsAskedForDownloadedWithItsBarCancelledOrPutOff)
{
    PackServer packs;
    ASSERT_TRUE(packs.start(standin, home.path + "/server", size_t(6) << 20));
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    ASSERT_TRUE(modal(false));
    ASSERT_TRUE(requested("/v1/servers", 2)); // asked again once signed in
    eng::Image listed;
    ASSERT_TRUE(shot_until(
        [&](const eng::Image& i) {
            return classic_has(i, server_grey, 110, second_row_y - 8, 700, second_row_y + 8, 3);
        },
        listed));
    click(300, second_row_y);
    click(942, 720); // Join
    ASSERT_TRUE(modal(true, 360, 450)) << log();
    keep_shot("pack_question");
    click(428, 415); // Download
    // The bar fills as the pack comes, slowly.
    auto filled = [&](const eng::Image& i) {
        return classic_count(
            i, [](int r, int g, int b) { return r > 180 && g > 120 && b < 90; }, 356, 372, 667,
            381);
    };
    eng::Image first, second;
    ASSERT_TRUE(shot_until([&](const eng::Image& i) { return filled(i) > 0; }, first));
    keep_shot("pack_download");
    ASSERT_TRUE(shot_until([&](const eng::Image& i) { return filled(i) > filled(first); }, second))
        << "the bar stood still";
    click(418, 431); // Cancel
    ASSERT_TRUE(modal(false, 360, 450)) << "still joining";

    // Asked again, and Not now: no download, no join.
    click(942, 720);
    ASSERT_TRUE(modal(true, 360, 450)) << log();
    click(580, 415); // Not now
    ASSERT_TRUE(modal(false, 360, 450));
    EXPECT_FALSE(log_has("Screen: servers -> channels")) << log();
}

TEST_F(MenuRoad, TheCreditsFromTheOptionsWindowScrollByThemselvesAndStopForTheWheel)
{
    ASSERT_TRUE(on_list()) << log();
    click(247, 145); // Options
    ASSERT_TRUE(modal(true, 380, 300));
    eng::Image options;
    ASSERT_TRUE(keep_shot("options", &options));
    click(314, 615); // Credits
    // The credits window covers the Options window's Credits button.
    const auto credits_button_seen = [&](const eng::Image& i) {
        return classic_changes(options, i, 278, 604, 352, 628) == 0;
    };
    eng::Image shown;
    ASSERT_TRUE(shot_until([&](const eng::Image& i) { return !credits_button_seen(i); }, shown));
    // Its fade-in over: its Close button stands still.
    ASSERT_TRUE(still(690, 617, 750, 641, shown));
    // By itself the list moves up.
    eng::Image first, second;
    ASSERT_TRUE(keep_shot("credits", &first));
    EXPECT_TRUE(shot_until(
        [&](const eng::Image& i) { return classic_changes(first, i, 270, 150, 740, 598) > 0; },
        second, 30.0))
        << "the credits stood still";
    // A turn of the wheel takes the scrolling over: then it stays.
    click(510, 400, 5);
    // Standing still while the program draws on: the news ticker beside the
    // window moved between the two shots.
    eng::Image after_wheel, later, last;
    bool first_shot = true;
    ASSERT_TRUE(shot_until(
        [&](const eng::Image& i) {
            const bool held = !first_shot && classic_changes(last, i, 270, 150, 740, 598) == 0 &&
                              classic_changes(last, i, 780, 60, 1004, 80) > 0;
            first_shot = false;
            last = i;
            return held;
        },
        after_wheel, 30.0));
    ASSERT_TRUE(keep_shot("credits_wheel"));
    // What is judged is that the list stays over a span of time.
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(shot(home.path + "/shots/credits_later.png", &later));
    EXPECT_EQ(classic_changes(after_wheel, later, 270, 150, 740, 598), 0) << "it kept scrolling";
    click(720, 629); // Close: back to the Options window
    eng::Image back;
    EXPECT_TRUE(shot_until(credits_button_seen, back)) << "the credits stayed";
}

} // namespace
