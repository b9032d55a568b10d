// The late mode work of a match: the end-of-match report of a full room of
// 16 soldiers (12 humans with sellable weapons, 4 bots), built and written
// as the text the central service gets.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "server/match.h"
#include "server/server.h"

namespace {

const tln::WeaponInfo* sellable(int slot)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == slot && tln::weapon_is_sellable(w) && !(w.id & 0x8000)) return &w;
    return nullptr;
}

// Only whether a player has a brain matters to the report.
std::shared_ptr<tlns::BotBrain> no_brain()
{
    static unsigned char storage[64] = {};
    return std::shared_ptr<tlns::BotBrain>(std::make_shared<char>(),
                                           reinterpret_cast<tlns::BotBrain*>(storage));
}

void BM_ReportOf16Players(benchmark::State& state)
{
    tlns::Server server;
    tlns::Room room;
    room.number = 1;
    room.settings.mode = 0;
    auto match = std::make_unique<tlns::Match>(server, room, "arena");
    match->started_unix = 1'700'000'000;
    match->round = 5;
    match->winner = 1;
    const tln::WeaponInfo* primary = sellable(tln::slot_primary);
    const tln::WeaponInfo* secondary = sellable(tln::slot_secondary);
    for (uint32_t i = 1; i <= 16; ++i) {
        tlns::MatchPlayer& p = match->players[i];
        p.id = i;
        p.team = uint8_t(i % 2);
        p.kills = uint16_t(i * 3), p.bot_kills = uint16_t(i), p.deaths = uint16_t(i * 2);
        p.shots = 400 + i, p.hits = 120 + i, p.score = uint16_t(i * 10);
        if (i > 12) {
            p.brain = no_brain();
            continue;
        }
        p.account_id = 5000 + i;
        if (primary) p.owned_loadout.weapons[0] = primary->id;
        if (secondary) p.owned_loadout.weapons[1] = secondary->id;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (auto& [id, p] : match->players) p.weapon_uses[0] = 300;
        const std::string text = match->build_report(400.0, 5, 1'700'000'400).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ReportOf16Players)->Unit(benchmark::kMicrosecond);

} // namespace
