// The stand-in's development paths, which a development instance of the
// service has and the real one does not: the self-test gives its own
// account a global role with them. They need no token, so only a stand-in
// started for the tests has them: the service scripts/run starts for a
// player answers them as any unknown path. Test code.
#include <string>

#include "tests/quas_standin/standin.h"

namespace tlntest {

void QuasStandin::enable_dev_routes()
{
    route("POST", "/v1/dev/settings", [](const StandinRequest& request) {
        if (request.json().kind != eng::json::Kind::object)
            return StandinAnswer::error(400, "Those settings cannot be read.", "bad_request");
        eng::json::Value doc;
        doc["ok"] = true;
        return StandinAnswer::json(200, doc);
    });

    route("POST", "/v1/dev/role", [this](const StandinRequest& request) {
        const eng::json::Value body = request.json();
        const eng::json::Value& name = body.find("username");
        const eng::json::Value& role = body.find("role");
        // 0 none, 1 moderator, 2 game master, 3 admin.
        const int64_t wanted = role.kind == eng::json::Kind::number && role.is_integer ? role.as_int(-1) : -1;
        if (name.kind != eng::json::Kind::string || name.as_string().empty() || wanted < 0 || wanted > 3)
            return StandinAnswer::error(400, "Give a username and a role 0 to 3.", "bad_request");
        std::lock_guard<std::mutex> lock(mutex_);
        auto user = users_.find(name.as_string());
        auto account = user == users_.end() ? accounts_.end() : accounts_.find(user->second.token);
        if (account == accounts_.end())
            return StandinAnswer::error(404, "No such account.", "no_account");
        account->second.grole = int(wanted);
        ++account->second.rev;
        settled_for_.insert(account->second.aid);
        eng::json::Value doc;
        doc["ok"] = true;
        doc["global_role"] = wanted;
        return StandinAnswer::json(200, doc);
    });
}

} // namespace tlntest
