// Catalogue lookups and the message reader on a typical small body.
#include <benchmark/benchmark.h>

#include <string>

#include "game/proto/framing.h"
#include "game/rules/forces.h"
#include "game/rules/ranks.h"
#include "game/rules/weapons.h"

namespace {

void BM_weapon_by_id(benchmark::State& state) {
    uint16_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tln::weapon_by_id(id));
        // Walks the ids 0 to 81 and wraps, as 81 + 1 gives 0, so the time is an average over them
        // and not that of one id.
        id = static_cast<uint16_t>((id + 1) % 82);
    }
}
BENCHMARK(BM_weapon_by_id);

void BM_weapon_by_code_last(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tln::weapon_by_code("LIMITED_BERETTA"));
}
BENCHMARK(BM_weapon_by_code_last);

void BM_weapon_id_from_text_legacy(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tln::weapon_id_from_text(" WRDC03 "));
}
BENCHMARK(BM_weapon_id_from_text_legacy);

void BM_rank_for_xp(benchmark::State& state) {
    uint32_t xp = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tln::rank_for_xp(xp));
        xp += 4000037;
        // The step reaches 296002738 after 74 additions; the next would pass the limit, so xp
        // returns to 0 and a cycle has 75 values.
        if (xp > 300000000) xp = 0;
    }
}
BENCHMARK(BM_rank_for_xp);

void BM_loadout_sanitise(benchmark::State& state) {
    tln::Loadout l;
    l.weapons = {0, 39, 54, 51, 51, 50};
    for (auto _ : state) {
        // Sanitising changes the loadout itself, so each pass starts from a new copy; otherwise
        // later passes would get its own output. The input names 51 twice.
        tln::Loadout copy = l;
        copy.sanitise();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_loadout_sanitise);

// A body like a lobby entry: id, two strings, a loadout and a short id list.
void BM_read_small_body(benchmark::State& state) {
    using namespace tln::proto;
    // The message is built once, outside the timing; the loop only reads it.
    Bytes m = begin_message(Msg::LobbyUser);
    write_u32(m, 1234);
    write_string(m, "Soldier", 16);
    write_string(m, "Clan of the night", 24);
    tln::Loadout l = tln::Loadout::unpack(tln::default_loadout());
    write_loadout(m, l);
    const uint16_t ids[] = {0, 1, 2, 3, 4};
    write_u16_list(m, ids, 32);
    std::string name, clan;
    std::vector<uint16_t> worn;
    for (auto _ : state) {
        // A new reader starts at the head of the body each pass. The reads must keep the order and
        // the limits of the writes above: number, strings of 16 and 24, loadout, then the list of
        // up to 32.
        Reader r;
        open_body(m, Msg::LobbyUser, r);
        benchmark::DoNotOptimize(r.u32());
        r.read_string(name, 16);
        r.read_string(clan, 24);
        r.read_loadout(l);
        r.read_u16_list(worn, 32);
        // Asked after the last read, so the verdict covers the whole body.
        benchmark::DoNotOptimize(r.accepted());
    }
}
BENCHMARK(BM_read_small_body);

} // namespace
