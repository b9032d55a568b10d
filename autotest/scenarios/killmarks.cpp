// The kill marks gallery ("--killmarks"): one room and match in which the
// match world shows every kill effect it has, one after another, each
// photographed; the count ends the run.
#include <cctype>
#include <cstdio>
#include <string>

#include "autotest/stages.h"
#include "client/app.h"
#include "client/screen.h"
#include "client/world/world.h"

namespace tln::autotest {

namespace {

// The next effect to show; counts on through the process, never reset.
int gallery_index = 0;
// The effect shown at stage 953's first step, empty when none was.
std::string shown_effect;

void stage_950(Step& s)
{
    if (!s.waited(0.5)) return;
    proto::RoomSettings room;
    room.name = "Autotest kill marks";
    room.mode = 1;
    room.map = s.app.options.map.empty() ? "crossroad" : s.app.options.map;
    room.goal = 100;
    room.time_limit = 10;
    s.app.session.create_room(room);
    next_stage(s.app);
}

void stage_951(Step& s)
{
    if (s.app.screen != Screen::room || !s.waited(1.0)) return;
    s.app.session.start_game();
    next_stage(s.app);
}

void stage_952(Step& s)
{
    if (s.app.screen != Screen::match || !s.app.world || !s.waited(3.0)) return;
    next_stage(s.app);
}

void stage_953(Step& s)
{
    App& app = s.app;
    if (s.entered) {
        const char* effect = app.world ? app.world->autotest_kill_effects(gallery_index) : nullptr;
        shown_effect = effect ? effect : "";
        if (shown_effect.empty()) {
            report("kill marks: %d photographed", gallery_index);
            finish(app);
        }
        return;
    }
    if (shown_effect.empty() || !s.waited(0.75)) return;
    std::string name = shown_effect;
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    char shot[96];
    std::snprintf(shot, sizeof shot, "K%02d_%s", gallery_index, name.c_str());
    take_screenshot(app, shot);
    ++gallery_index;
    advance(app, 953);
}

} // namespace

StageCode killmarks_stage(int32_t stage)
{
    switch (stage) {
    case 950: return stage_950;
    case 951: return stage_951;
    case 952: return stage_952;
    case 953: return stage_953;
    default: return nullptr;
    }
}

} // namespace tln::autotest
