#include "game/pack/registry.h"

namespace tln::pack {

Registry& registry() {
    static Registry one;
    return one;
}

const WeaponInfo* registry_weapon(uint16_t id) {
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

const PackForce* registry_force(int id) {
    const int b = id & 0xFF;
    for (const PackForce& f : registry().forces)
        if (f.info.id == b) return &f;
    return nullptr;
}

const PackItem* registry_item(uint16_t id) {
    for (const PackItem& item : registry().items)
        if (item.info.id == id) return &item;
    return nullptr;
}

const WeaponInfo* registry_weapon_by_name(std::string_view name) {
    for (const WeaponInfo& w : registry().weapons)
        if (w.code == name) return &w;
    return nullptr;
}

const PackForce* registry_force_by_name(std::string_view name) {
    for (const PackForce& f : registry().forces)
        if (f.code == name) return &f;
    return nullptr;
}

const PackItem* registry_item_by_name(std::string_view name) {
    for (const PackItem& item : registry().items)
        if (item.code == name) return &item;
    return nullptr;
}

const PackMap* registry_map_by_name(std::string_view name) {
    for (const PackMap& m : registry().maps)
        if (m.id == name) return &m;
    return nullptr;
}

} // namespace tln::pack
