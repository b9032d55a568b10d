// The server list and the roads onto a server: signing in, joining an
// entry, adding a server by address, this PC's own server (its identity
// asked of the central service, then started inside the process), and
// switching to another server. Main thread only; the "/v1/thispc" reply runs
// inside the session's update.
#include <memory>
#include <string_view>
#include <utility>

#include "client/app.h"
#include "client/folders.h"
#include "client/world/world.h"
#include "eng/files.h"
#include "eng/json.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/service/signing.h"
#include "game/service/tickets.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

constexpr uint16_t default_port = 27240;
constexpr double service_timeout = 15.0;

const char* const this_pc_motd =
    "You are playing on your own PC. Friends on your network can join you here. Nothing played "
    "here counts toward your rank, record or SP.";

// A port typed by the player: blanks around it, decimal or "0x" hex, held to
// 1..65535. Leading zeros stay decimal (a port is never octal), and the
// value saturates instead of wrapping, so "99999999999" is 65535, not some
// remainder. Nullopt when it is no number.
std::optional<uint16_t> read_port(std::string_view text)
{
    text = eng::trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        value = std::min<uint32_t>(value * base + digit, 65535u);
    }
    if (negative || value == 0) return uint16_t(1);
    return uint16_t(value);
}

} // namespace

// [SECTION] Server entries

ServerEntry ServerEntry::from_saved(const SavedServer& saved)
{
    ServerEntry entry;
    entry.saved = true;
    entry.name = saved.name;
    const size_t colon = saved.address.rfind(':');
    if (colon == std::string::npos) {
        entry.address = saved.address;
        return entry;
    }
    entry.address = saved.address.substr(0, colon);
    entry.port = read_port(std::string_view(saved.address).substr(colon + 1)).value_or(default_port);
    return entry;
}

std::string ServerEntry::address_text() const
{
    return address + ":" + std::to_string(port);
}

std::vector<ServerEntry> App::server_list()
{
    std::vector<ServerEntry> list;
    list.reserve(session.servers.size() + 1);
    ServerEntry& here = list.emplace_back();
    here.name = "This PC (play and host here)";
    here.address = "127.0.0.1";
    here.port = default_port;
    here.this_pc = true;
    here.id = local_server_id;
    here.online = local_server != nullptr;
    list.insert(list.end(), session.servers.begin(), session.servers.end());
    return list;
}

// [SECTION] Signing in and joining

void App::sign_in(bool create)
{
    ui->signin_status.clear();
    ui->signin_busy = true;
    if (ui->signin_toast != 0) ui::toast_result(int(ui->signin_toast), false, "Cancelled.");
    ui->signin_toast =
        uint32_t(ui::toast_sticky(create ? "Creating your account..." : "Signing in..."));
    session.qu_sign_in(ui->typed_user, ui->typed_password, create, settings.remember);
}

void App::join_server(const ServerEntry& entry, const std::string& password)
{
    if (!session.signed_in) {
        open_sign_in_form(*ui);
        return;
    }
    pending_server = entry;
    ui->joining = true;
    ui->join_started = frame_time;
    ui->signin_status.clear();
    if (ui->join_toast != 0) ui::toast_result(int(ui->join_toast), false, "Cancelled.");
    const std::string text = "Joining " + entry.name + "...";
    ui->join_toast = uint32_t(ui::toast_sticky(text.c_str()));
    if (entry.this_pc) {
        start_local();
        return;
    }
    session.connect(entry.address_text(), entry.id, password, frame_time);
}

void App::add_direct_server(const SavedServer& saved)
{
    session.servers.push_back(ServerEntry::from_saved(saved));
    session.query_server(session.servers.back(), frame_time);
}

// [SECTION] This PC's server

void App::connect_local()
{
    session.connect("127.0.0.1:" + std::to_string(local_server->host.socket.local_port),
                    local_server_id, "", frame_time);
}

// The join ends here too when the server could not start: no link event
// will come to clear the joining flag.
void App::report_local_failure(const std::string& text)
{
    ui->joining = false;
    if (ui->join_toast != 0) {
        ui::toast_result(int(ui->join_toast), false, text.c_str());
        ui->join_toast = 0;
    } else {
        ui::toast(ui::ToastError, "%s", text.c_str());
    }
}

void App::start_local()
{
    if (local_server) {
        connect_local();
        return;
    }
    if (local_start_pending) return;
    local_start_pending = true;
    KeyPair key = KeyPair::generate();
    eng::json::Value body(eng::json::Kind::object);
    body["pubkey"] = key.public_key_hex();
    session.quas.post(
        "/v1/thispc", body,
        [this, key](const QuReply& reply) { on_local_identity(reply, key); }, service_timeout);
}

void App::on_local_identity(const QuReply& reply, const KeyPair& key)
{
    // The session's last drain, as the application is destroyed, can still
    // bring the reply; the destructor has given the start up by then.
    if (!local_start_pending) return;
    local_start_pending = false;
    if (!reply.ok()) {
        report_local_failure(quas_error_text(reply));
        return;
    }
    local_server_id = reply.json.find("server_id").as_uint(0);

    tlns::ServerOptions server_options;
    server_options.base_url = session.quas.base();
    server_options.server_id = local_server_id;
    server_options.key = key;
    server_options.name = "This PC";
    server_options.motd = this_pc_motd;
    server_options.listed = false;
    server_options.this_pc = true;
    server_options.loopback_only = !options.autotest.empty();
    if (!options.autotest.empty()) server_options.match_starts_at_once = tlns::self_test_match_starts;
    // In the user's data folder: the program's own folder is the build
    // folder that a clean build deletes, or an installed one nobody may
    // write. A test run keeps the fresh folder it runs the program from, so
    // runs side by side share nothing and none touches the player's files.
    const std::string program = eng::fs::exe_dir();
    const std::string home = test_mode ? program : data_home_dir();
    if (!test_mode)
        for (const std::string& line : move_this_pc_files(program, home))
            eng::log_message(1, "%s", line.c_str());
    server_options.accounts_dir = home + "/thispc/accounts";
    server_options.staff_file = home + "/thispc/staff.cfg";
    server_options.channels_file = home + "/thispc/channels.cfg";
    server_options.shop_file = home + "/thispc/shop.cfg";
    server_options.recordings_dir = home + "/recordings";
    server_options.packs_dir.clear();
    server_options.data_dir = data.root();

    std::string error;
    auto server = std::make_unique<tlns::Server>();
    if (!server->run(server_options, &error)) {
        // Port taken, most likely: any free port will do for this PC.
        server_options.port = 0;
        server = std::make_unique<tlns::Server>();
        error.clear();
        if (!server->run(server_options, &error)) {
            server.reset();
            report_local_failure("Could not start a server on this PC: " + error);
            return;
        }
    }
    if (local_server) local_server->stop();
    local_server = std::move(server);
    ui::toast(ui::ToastSuccess, "%s", "Your own server is running on this PC.");
    connect_local();
}

// [SECTION] Switching servers and the self-test's shop roll

void App::switch_server(const ServerEntry& entry)
{
    if (world && !world->settings.map.empty() && session.state == Session::joined)
        session.leave_match();
    session.flush(frame_time);
    session.leave_server("switching servers");
    world.reset();
    window.set_mouse_captured(false);
    go(Screen::servers);
    join_server(entry, "");
}

void App::set_dev_shop_roll(int32_t value)
{
    if (is_local_address(session.quas.base())) {
        eng::json::Value body(eng::json::Kind::object);
        body["dev_shop_roll"] = int64_t(value);
        session.quas.post("/v1/dev/settings", body, [](const QuReply&) {}, service_timeout);
    }
    if (local_server) local_server->forced_roll.exchange(value);
}

} // namespace tln
