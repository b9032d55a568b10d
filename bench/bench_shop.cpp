// The shop configuration at its largest: an entry with four offers for every
// ware the catalogue sells, 32 capsules and 32 bags of 16 prizes each and the
// longest marquee. Writes its file text, reads it back, normalises it, and
// reads a file of 100,000 entry sections that mostly repeat or name nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"

namespace {

// Builds the input for every benchmark here but the one of 100,000 sections. The lists are filled
// first and normalised last, so the sizes reported are those that normalise leaves, and the
// normalise benchmark runs on a configuration that has been through it once already.
tln::ShopConfig largest()
{
    tln::ShopConfig c = tln::ShopConfig::defaults();
    c.marquee = std::string(tln::shop_marquee_max, 'm');
    c.gift_discount = 10;
    auto add = [&](uint8_t kind, uint16_t id) {
        // The loops below try whole ranges of ids, such as 0 to 255 for shop_force, so an id
        // without offers in the catalogue has to drop out here.
        if (tln::catalog_offers(kind, id).empty()) return;
        c.entries.push_back({kind, id, true, {{1, 11}, {7, 77}, {30, 333}, {0, 9999}}, false});
    };
    for (const tln::WeaponInfo& w : tln::weapons())
        add(tln::shop_weapon, w.id);
    // The counter is 16 bits wide because a uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (uint16_t f = 0; f < 256; ++f)
        add(tln::shop_force, f);
    for (const tln::ItemInfo& i : tln::items())
        add(tln::shop_item, i.id);
    for (uint16_t s = 1; s <= 16; ++s)
        add(tln::shop_spray, s);

    const uint16_t ak = tln::weapon_by_code("ak74")->id;
    tln::ShopCapsule cap;
    cap.name = std::string(tln::capsule_name_max, 'n');
    cap.picture = std::string(tln::capsule_picture_max, 'p');
    cap.coins = 20;
    // p % 5 sets the kind and the fields that go with it: p = 6 gives kind 1, item 1028, 30 in the
    // third field and 7 in the last.
    for (int p = 0; p < 16; ++p)
        cap.prizes.push_back({uint8_t(p % 5),
                              uint16_t(p % 5 == 0   ? ak
                                       : p % 5 == 1 ? 1028
                                                    : 3),
                              uint16_t(p % 5 < 3 ? 30 : 0), 10, 90, uint16_t(p + 1)});
    c.capsules.clear();
    for (uint16_t i = 1; i <= 32; ++i) {
        cap.id = i;
        c.capsules.push_back(cap);
    }
    // The bags reuse the capsule with its 16 prizes and count ids from 1 again, so bag 1 differs
    // from capsule 1 in its price alone.
    cap.price = 123456;
    for (uint16_t i = 1; i <= 32; ++i) {
        cap.id = i;
        c.bags.push_back(cap);
    }
    c.normalise();
    return c;
}

void BM_shop_to_text_largest(benchmark::State& state)
{
    const tln::ShopConfig c = largest();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = c.to_text();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["entries"] = double(c.entries.size());
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_shop_to_text_largest)->Unit(benchmark::kMillisecond);

void BM_shop_from_text_largest(benchmark::State& state)
{
    const std::string text = largest().to_text();
    for (auto _ : state) {
        // A new object each pass keeps one reading from finding the results of the last; making it
        // is part of the time.
        tln::ShopConfig c;
        benchmark::DoNotOptimize(tln::ShopConfig::from_text(text.data(), text.size(), c, nullptr));
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_shop_from_text_largest)->Unit(benchmark::kMillisecond);

void BM_shop_normalise_largest(benchmark::State& state)
{
    const tln::ShopConfig c = largest();
    for (auto _ : state) {
        // normalise works in place, so each pass needs its own copy, and the time measured
        // includes the copying.
        tln::ShopConfig copy = c;
        copy.normalise();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_shop_normalise_largest)->Unit(benchmark::kMillisecond);

void BM_shop_from_text_100k_sections(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        switch (i % 4) {
        case 0:
            text += "[entry]\nware = spray E131\noffer = 0 1\n";
            break;
        case 1:
            text += "[entry]\nware = rocket E131\noffer = 0 1\n";
            break;
        case 2:
            text += "[entry]\nware = weapon NOPE\noffer = 0 1\n";
            break;
        case 3:
            // i is 4k + 3 here, so i % 922 takes just the 461 odd values and the codes come round
            // again: i = 3 and i = 1847 both write B3003, with 3 and 1847 in their offers.
            text += eng::format("[entry]\nware = item B%d\noffer = 0 %d\n", 3000 + i % 922, i);
        }
    }
    for (auto _ : state) {
        tln::ShopConfig c;
        benchmark::DoNotOptimize(tln::ShopConfig::from_text(text.data(), text.size(), c, nullptr));
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_shop_from_text_100k_sections)->Unit(benchmark::kMillisecond);

void BM_shop_ware_offers(benchmark::State& state)
{
    const tln::ShopConfig c = largest();
    // largest() adds the sprays last, so the last entry's item is looked up as a spray. That holds
    // while normalise leaves a spray at the end.
    const uint16_t id = c.entries.back().item;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.ware_offers(tln::shop_spray, id));
}
BENCHMARK(BM_shop_ware_offers);

} // namespace
