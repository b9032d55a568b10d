// Daily rewards, quests, events and reward boxes at the central service:
// the player's rewards state, claims, opening boxes, and for staff the
// rewards and events configuration the service applies on every server.
//
// Replies come from outside: the documents are read by their lenient
// readers, and a failed reply never clears what the session already holds.
#include <algorithm>
#include <ctime>

#include "client/session/session.h"
#include "game/service/json_read.h"

namespace tln {

namespace {

constexpr const char* rewards_saved_text = "The rewards and events are saved, on every server.";

} // namespace

// [SECTION] The player's rewards

void Session::request_rewards()
{
    quas.get(
        "/v1/rewards", [this](const QuReply& reply) { on_rewards_reply(reply); }, quas_timeout);
}

void Session::on_rewards_reply(const QuReply& reply)
{
    if (!reply.ok()) return;
    read_me_member(reply.json);
    rewards = RewardsState::from_json(reply.json);
    rewards_time = now;
    const uint64_t service_now = json_read::u64(reply.json.find("now"));
    if (service_now != 0)
        clock_offset = int64_t(std::min<uint64_t>(service_now, INT64_MAX)) -
                       int64_t(std::time(nullptr));
}

void Session::claim_reward(proto::ClaimKind kind, uint8_t index)
{
    eng::json::Value body(eng::json::Kind::object);
    body["kind"] = uint8_t(kind) <= uint8_t(proto::ClaimKind::all)
                       ? claim_kind_name(uint8_t(kind))
                       : "";
    body["index"] = index;
    qu_post("/v1/rewards/claim", body, [this](const QuReply& reply) { on_claim_reply(reply); });
}

void Session::on_claim_reply(const QuReply& reply)
{
    notice_of_reply(reply);
    if (!reply.ok()) return;
    read_me_member(reply.json);
    request_rewards();
}

void Session::open_box(uint8_t box)
{
    eng::json::Value body(eng::json::Kind::object);
    body["box"] = box;
    qu_post("/v1/rewards/box", body,
            [this, box](const QuReply& reply) { on_box_reply(reply, box); });
}

void Session::on_box_reply(const QuReply& reply, uint8_t box)
{
    // The box-opening window shows the result, a failure too: no toast.
    OpenBoxReply result =
        OpenBoxReply::from_json(reply.ok() ? reply.json : eng::json::null_value, box);
    if (reply.ok()) {
        read_me_member(reply.json);
        request_rewards();
    } else {
        result.text = quas_error_text(reply);
    }
    box_result = std::move(result);
}

// [SECTION] The staff editor

void Session::staff_request_rewards()
{
    quas.get(
        "/v1/staff/rewards",
        [this](const QuReply& reply) { on_staff_rewards_reply(reply, false); }, quas_timeout);
}

void Session::staff_save_rewards(const RewardsConfig& config)
{
    eng::json::Value body(eng::json::Kind::object);
    body["config"] = RewardsConfig::to_json(config);
    qu_post("/v1/staff/rewards", body,
            [this](const QuReply& reply) { on_staff_rewards_reply(reply, true); });
}

void Session::on_staff_rewards_reply(const QuReply& reply, bool saved)
{
    if (!reply.ok()) {
        staff_results.push_back({0, quas_error_text(reply)});
        return;
    }
    read_me_member(reply.json);
    RewardsConfig config;
    if (RewardsConfig::from_json(reply.json.find("config"), config)) {
        staff_rewards = std::move(config);
        staff_rewards_now = json_read::u64(reply.json.find("now"));
        staff_rewards_time = now;
    }
    if (!saved) return;
    staff_results.push_back({1, rewards_saved_text});
    request_rewards();
}

} // namespace tln
