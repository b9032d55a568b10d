// The Events and Rewards tabs of the staff panel for a Game Master, over a
// stand-in service that keeps a rewards configuration: asked for, it sends
// it with its time; a save replaces it (unless saves are refused) and is
// answered with it. Test code.
#pragma once

#include <mutex>

#include "game/rules/calendar.h"
#include "game/rules/rewards.h"
#include "ui/staff/editors/edit_fields.h"
#include "ui/tests/staff_tab_rig.h"

namespace menutest {

struct StaffRewardsRig : StaffTabRig {
    struct Served {
        std::mutex lock;
        tln::RewardsConfig config;
        uint64_t now = 0;
        bool refuse = false;

        eng::json::Value reply()
        {
            eng::json::Value v(eng::json::Kind::object);
            v["config"] = tln::RewardsConfig::to_json(config);
            v["now"] = now;
            return v;
        }
    } served;

    void SetUp() override
    {
        StaffTabRig::SetUp();
        app.session.profile.role = 2;
        app.session.profile.global_role = 2;
        tln::end_field_edit();
        served.config.set_defaults();
        served.now = tln::days_from_civil(2026, 12, 24, 12, 0);
        link.standin.route("GET", "/v1/staff/rewards", [this](const tlntest::StandinRequest&) {
            std::lock_guard<std::mutex> hold(served.lock);
            return tlntest::StandinAnswer::json(200, served.reply());
        });
        link.standin.route("POST", "/v1/staff/rewards", [this](const tlntest::StandinRequest& r) {
            std::lock_guard<std::mutex> hold(served.lock);
            if (served.refuse)
                return tlntest::StandinAnswer::error(403, "Not for you.", "no_right");
            tln::RewardsConfig::from_json(r.json().find("config"), served.config);
            return tlntest::StandinAnswer::json(200, served.reply());
        });
    }
    void serve(const tln::RewardsConfig& config)
    {
        std::lock_guard<std::mutex> hold(served.lock);
        served.config = config;
    }
    tln::RewardsConfig held()
    {
        std::lock_guard<std::mutex> hold(served.lock);
        return served.config;
    }
    void refuse_saves()
    {
        std::lock_guard<std::mutex> hold(served.lock);
        served.refuse = true;
    }
    // The tab shown and the service's answer taken.
    void open(int tab)
    {
        show(tab);
        settle();
    }
    void settle()
    {
        link.settle(app);
        step(2);
    }
    // The configuration as if it came from the service, limits and all
    // passed, with nothing changed or asked.
    void arrive(const tln::RewardsConfig& config, int tab)
    {
        app.session.staff_rewards = config;
        app.ui->staff_rewards.reset();
        app.ui->staff_rewards_dirty = false;
        app.ui->staff_rewards_asked = true;
        show(tab);
        EXPECT_TRUE(app.ui->staff_rewards.has_value());
    }
    tln::RewardsConfig& working()
    {
        EXPECT_TRUE(app.ui->staff_rewards.has_value());
        if (!app.ui->staff_rewards) app.ui->staff_rewards.emplace();
        return *app.ui->staff_rewards;
    }
    void click_save() { press(831, 659); }
    void click_undo() { press(678, 659); }
};

} // namespace menutest
