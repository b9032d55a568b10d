#include "game/pack/registry.h"

#include <mutex>

#include "game/rules/shop.h"

namespace tln::pack {
namespace {

std::shared_mutex& registry_mutex()
{
    static std::shared_mutex m;
    return m;
}

// Written under the lock, by the one writer; read by it without.
uint64_t installed_generation = 0;
uint64_t last_generation = 0;

} // namespace

void aim_registry_texts(Registry& r)
{
    for (PackForce& f : r.forces) {
        f.info.code = f.model.c_str();
        f.info.name = f.title.c_str();
        f.info.nation = f.nation.c_str();
        f.info.art = f.art.c_str();
    }
    for (PackItem& p : r.items) {
        p.info.code = p.code.c_str();
        p.info.name = p.name.c_str();
        p.info.description = p.description.c_str();
        p.info.slot = p.slot.c_str();
        p.info.model = p.model.c_str();
        p.info.picture = p.picture.c_str();
    }
}

Registry& registry()
{
    static Registry one;
    return one;
}

uint64_t install_registry(Registry& from)
{
    // The old content is destroyed outside the lock: readers only need the
    // swap itself kept from overlapping them.
    Registry old;
    uint64_t generation = 0;
    {
        std::unique_lock<std::shared_mutex> hold(registry_mutex());
        Registry& one = registry();
        old = std::move(one);
        one = std::move(from);
        aim_registry_texts(one);
        generation = installed_generation = ++last_generation;
    }
    from = Registry{};
    return generation;
}

uint64_t install_registry(Registry&& from)
{
    return install_registry(from);
}

void clear_registry()
{
    install_registry(Registry{});
}

bool clear_registry(uint64_t generation)
{
    if (generation == 0 || generation != installed_generation) return false;
    clear_registry();
    return true;
}

uint64_t registry_generation()
{
    return installed_generation;
}

bool registry_empty()
{
    const Registry& r = registry();
    return r.weapons.empty() && r.forces.empty() && r.items.empty() && r.maps.empty();
}

std::shared_lock<std::shared_mutex> registry_read_lock()
{
    return std::shared_lock<std::shared_mutex>(registry_mutex());
}

const WeaponInfo* registry_weapon(uint16_t id)
{
    if (!(id & pack_weapon_bit)) return nullptr;
    const std::vector<WeaponInfo>& list = registry().weapons;
    // Pack weapons are numbered 0x8000 + position, so the indexed try is
    // almost always the one.
    const size_t at = id & 0x7FFF;
    if (at < list.size() && list[at].id == id) return &list[at];
    for (const WeaponInfo& w : list)
        if (w.id == id) return &w;
    return nullptr;
}

const PackForce* registry_force(int id)
{
    const int b = id & 0xFF;
    for (const PackForce& f : registry().forces)
        if (f.info.id == b) return &f;
    return nullptr;
}

const PackItem* registry_item(uint16_t id)
{
    for (const PackItem& item : registry().items)
        if (item.info.id == id) return &item;
    return nullptr;
}

const WeaponInfo* registry_weapon_by_name(std::string_view name)
{
    for (const WeaponInfo& w : registry().weapons)
        if (w.item_code == name) return &w;
    return nullptr;
}

const PackForce* registry_force_by_name(std::string_view name)
{
    for (const PackForce& f : registry().forces)
        if (f.code == name) return &f;
    return nullptr;
}

const PackItem* registry_item_by_name(std::string_view name)
{
    for (const PackItem& p : registry().items)
        if (p.code == name) return &p;
    return nullptr;
}

const PackMap* registry_map_by_name(std::string_view name)
{
    for (const PackMap& m : registry().maps)
        if (m.id == name) return &m;
    return nullptr;
}

std::string ware_pack_name(uint8_t kind, uint16_t id)
{
    switch (kind) {
    case shop_weapon:
        if (id >= 0x8000 && id != Loadout::empty)
            if (const WeaponInfo* w = registry_weapon(id)) return w->item_code;
        break;
    case shop_force:
        if (id >= 0x80 && id <= 0xFE)
            if (const PackForce* f = registry_force(id)) return f->code;
        break;
    case shop_item:
        if (id >= first_pack_item_id)
            if (const PackItem* i = registry_item(id)) return i->code;
        break;
    default:
        break;
    }
    return {};
}

} // namespace tln::pack

namespace tln {

std::vector<const WeaponInfo*> weapons_with_packs()
{
    std::vector<const WeaponInfo*> out;
    const auto& pack = pack::registry().weapons;
    out.reserve(weapons().size() + pack.size());
    for (const WeaponInfo& w : weapons())
        out.push_back(&w);
    for (const WeaponInfo& w : pack)
        out.push_back(&w);
    return out;
}

std::vector<const ForceInfo*> forces_with_packs()
{
    std::vector<const ForceInfo*> out;
    const auto& pack = pack::registry().forces;
    out.reserve(forces().size() + pack.size());
    for (const ForceInfo& f : forces())
        out.push_back(&f);
    for (const pack::PackForce& f : pack)
        out.push_back(&f.info);
    return out;
}

std::vector<const ItemInfo*> items_with_packs()
{
    std::vector<const ItemInfo*> out;
    const auto& pack = pack::registry().items;
    out.reserve(items().size() + pack.size());
    for (const ItemInfo& i : items())
        out.push_back(&i);
    for (const pack::PackItem& i : pack)
        out.push_back(&i.info);
    return out;
}

} // namespace tln
