// [SECTION] Writing the manifest
// [SECTION] Reading helpers
// [SECTION] Weapons
// [SECTION] Characters, parts and maps
// [SECTION] Building the registry
#include "game/pack/manifest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "eng/text.h"
#include "game/pack/definitions.h"
#include "game/rules/forces.h"
#include "game/rules/weapons.h"

namespace tln::pack {
namespace {

using eng::json::Kind;
using eng::json::Value;

// The elements of an array member; nothing for any other kind.
const std::vector<Value>& elements(const Value& object, std::string_view key)
{
    // A static empty list, because the function returns a reference and needs something that
    // outlives the call when the member is no array.
    static const std::vector<Value> none;
    const Value& v = object.find(key);
    return v.kind == Kind::array ? v.items : none;
}

// [SECTION] Writing the manifest

// Copies of one pack's definitions of one kind, numbered from `next` on.
void add_numbered(const Value& definitions, std::string_view kind, const std::string& pack,
                  int64_t& next, Value& out)
{
    // `next` is the caller's counter, taken by reference, so numbering runs on across packs: if
    // the first pack adds two weapons they get 0x8000 and 0x8001, and the next pack's first weapon
    // gets 0x8002. Reordering packs or their definitions therefore changes the numbers.
    for (const Value& definition : elements(definitions, kind)) {
        Value entry = definition;
        const std::string name = definition.find("name").as_string();
        // The three assignments replace whatever the definition itself said under these keys, so a
        // pack cannot choose its own number or code. Pack "p" with a weapon named "n" gives the
        // code "x:p:n".
        entry["id"] = next++;
        entry["code"] = "x:" + pack + ":" + name;
        entry["pack"] = pack;
        out.push_back(std::move(entry));
    }
}

// Maps carry a text id in place of a number, so no counter is passed. Pack "p" with a map named
// "n" gives "x-p-n", the form that build_map later tests for.
void add_maps(const Value& definitions, const std::string& pack, Value& out)
{
    for (const Value& definition : elements(definitions, "maps")) {
        Value entry = definition;
        const std::string name = definition.find("name").as_string();
        entry["id"] = "x-" + pack + "-" + name;
        entry["pack"] = pack;
        out.push_back(std::move(entry));
    }
}

} // namespace

void manifest_to_json(eng::json::Value& out, std::span<const Pack> packs,
                      std::span<const uint32_t> sizes)
{
    // Starts from a new object, so members left in `out` by an earlier use cannot reach the text
    // that is hashed.
    out = Value(Kind::object);
    out["format"] = 1;
    // The arrays exist before any pack is read, so a kind that no pack adds is still written, as
    // an empty array.
    Value heads(Kind::array), weapons(Kind::array), forces(Kind::array), parts(Kind::array),
        maps(Kind::array);
    int64_t next_weapon = first_manifest_weapon;
    int64_t next_force = first_manifest_force;
    int64_t next_part = first_manifest_part;
    for (size_t i = 0; i < packs.size(); ++i) {
        const Pack& pack = packs[i];
        Value head(Kind::object);
        head["id"] = pack.id;
        head["version"] = pack.version;
        head["sha256"] = pack.sha256;
        head["size"] = i < sizes.size() ? sizes[i] : uint32_t(0);
        // The head is stored before the definitions are parsed. That order is what keeps a pack
        // listed when the parse below fails and the loop moves on; the counters then stay where
        // they were for the next pack.
        heads.push_back(std::move(head));

        Value definitions;
        if (!eng::json::parse(pack.definitions, definitions, nullptr, eng::json::default_max_depth))
            continue;
        add_numbered(definitions, "weapons", pack.id, next_weapon, weapons);
        add_numbered(definitions, "forces", pack.id, next_force, forces);
        add_numbered(definitions, "parts", pack.id, next_part, parts);
        add_maps(definitions, pack.id, maps);
    }
    // Member order is part of the text that peers must reproduce byte for byte, so these lines
    // must keep their order.
    out["packs"] = std::move(heads);
    out["weapons"] = std::move(weapons);
    out["forces"] = std::move(forces);
    out["parts"] = std::move(parts);
    out["maps"] = std::move(maps);
}

namespace {

// [SECTION] Reading helpers

std::string text(const Value& object, std::string_view key)
{
    // A missing key and a member of another kind both come back as an empty text. Callers that
    // need a real value have to test for it, as build_map does with the id's length.
    const Value& v = object.find(key);
    return v.kind == Kind::string ? v.text : std::string();
}

// "title" when it is a text, else `fallback`, as a display text.
std::string title(const Value& entry, const std::string& fallback, size_t limit)
{
    // A "title" that is an empty text still counts as a text, so the fallback is not used for it.
    const Value& v = entry.find("title");
    return eng::clean_text(v.kind == Kind::string ? v.text : fallback, limit);
}

float clamped(const Value& object, std::string_view key, float fallback, float low, float high)
{
    // json_float has already replaced a value that is not finite, so std::clamp never sees a NaN.
    // For a character's speed, 1.2 becomes 1.04 and a missing member gives 1.0.
    return std::clamp(json_float(object, key, fallback), low, high);
}

int64_t clamped_int(const Value& object, std::string_view key, int64_t fallback, int64_t low,
                    int64_t high)
{
    // Clamping happens in 64 bits, before the caller narrows the result. A magazine of 70000
    // becomes 300 here; cast straight to 16 bits it would have wrapped to 4464.
    return std::clamp(object.find(key).as_int(fallback), low, high);
}

// Below 1 becomes 1; above 32 bits stays at the most 32 bits hold.
uint32_t price(const Value& entry)
{
    return uint32_t(clamped_int(entry, "price", 1, 1, std::numeric_limits<uint32_t>::max()));
}

// [SECTION] Weapons

bool grip_ok(int64_t grip)
{
    // The accepted numbers have a gap: 8 is refused, as are 0 and anything above 10.
    return (grip >= 1 && grip <= 7) || grip == 9 || grip == 10;
}

// The bounds the match and the wire rely on; looser than the pack checks.
bool weapon_in_bounds(const Value& w)
{
    // The fallbacks here must stay equal to those build_weapon uses when it reads the same members
    // again. If they differed, a missing member would be checked as one value and stored as
    // another.
    const float rpm = json_float(w, "rpm", 600.0f);
    const float damage = json_float(w, "damage", 30.0f);
    const float blast = json_float(w, "blast_radius", 0.0f);
    const float move = json_float(w, "move_speed", 0.95f);
    const uint32_t pellets = uint32_t(w.find("pellets").as_int(1));
    const int64_t grip = w.find("grip").as_int(2);
    return rpm >= 1.0f && rpm <= 1200.0f && damage >= 0.0f && damage <= 500.0f && blast >= 0.0f &&
           blast <= 2000.0f && move > 0.0f && move <= 1.5f && pellets >= 1 && pellets <= 16 &&
           grip_ok(grip);
}

// Two policies meet here. A wrong number, class, bound or "like" refuses the whole manifest, while
// magazine, reserve, reload, draw, price and grenade are quietly pulled into range.
bool build_weapon(const Value& w, Registry& out, std::string* error)
{
    const int64_t id = w.find("id").as_int(0);
    // Tested on the 64-bit value, before the cast to 16 bits: 0x18000 would otherwise be cut down
    // to 0x8000 and look valid. A missing id reads as 0 and is refused too.
    if (id < 0x8000 || id > 0xFFFE)
        return set_error(error, "a pack weapon with a base weapon's number (NM-4)");
    // The fallback is -1 so that a weapon without a class is refused; 0 would silently put it in
    // the first class.
    const int64_t weapon_class = w.find("class").as_int(-1);
    if (weapon_class < 0 || weapon_class > 7) return set_error(error, "a pack weapon of no class");
    const std::string code = text(w, "code");
    if (!weapon_in_bounds(w)) return set_error(error, "a pack weapon out of bounds: " + code);

    WeaponInfo r;
    r.id = uint16_t(id);
    // Two codes with different jobs: item_code is the weapon's own "x:pack:name", while code names
    // the model it wears.
    r.item_code = code;
    r.code = text(w, "model");
    // Drops the five characters of the prefix, so "base:abc" is stored as "abc". A code that
    // starts with "x/" is left whole, and check_weapons recognises a pack's own model by it.
    if (r.code.starts_with("base:")) r.code.erase(0, 5);
    r.name = title(w, text(w, "name"), 32);
    r.weapon_class = uint8_t(weapon_class);
    r.slot = uint8_t(weapon_class_slot(int(weapon_class)));
    r.price = price(w);
    r.sold = 1;
    r.damage = json_float(w, "damage", 30.0f);
    r.head = json_float(w, "head", 4.0f);
    r.leg = json_float(w, "leg", 0.75f);
    r.range = json_float(w, "range", 9000.0f);
    r.falloff_start = json_float(w, "falloff_start", 3000.0f);
    r.falloff_min = json_float(w, "falloff_min", 0.7f);
    r.rpm = json_float(w, "rpm", 600.0f);
    r.automatic = w.find("automatic").as_bool(true) ? 1 : 0;
    r.magazine = uint16_t(clamped_int(w, "magazine", 30, 0, 300));
    r.reserve = uint16_t(clamped_int(w, "reserve", 90, 0, 999));
    r.reload = clamped(w, "reload", 2.4f, 0.1f, 10.0f);
    r.draw = clamped(w, "draw", 0.55f, 0.05f, 5.0f);

    // Members of the group fall back one by one, so a definition may give just some of them. The
    // same holds for recoil below.
    const Value& spread = w.find("spread");
    r.spread.stand = json_float(spread, "stand", 0.32f);
    r.spread.crouch = json_float(spread, "crouch", 0.2f);
    r.spread.move = json_float(spread, "move", 2.4f);
    r.spread.move_rate = json_float(spread, "move_rate", 2.5f);
    r.spread.per_shot = json_float(spread, "per_shot", 0.18f);
    r.spread.max = json_float(spread, "max", 3.3f);
    r.spread.recover = json_float(spread, "recover", 7.0f);
    r.spread.run = json_float(spread, "run", 1.5f);
    r.spread.air = json_float(spread, "air", 2.0f);
    r.spread.walk = json_float(spread, "walk", 1.0f);
    const Value& recoil = w.find("recoil");
    r.recoil.up = json_float(recoil, "up", 0.38f);
    r.recoil.up_max = json_float(recoil, "up_max", 5.5f);
    r.recoil.side = json_float(recoil, "side", 0.22f);
    r.recoil.recover = json_float(recoil, "recover", 14.0f);
    r.recoil.side_max = json_float(recoil, "side_max", 2.5f);

    r.move_speed = json_float(w, "move_speed", 0.95f);
    r.grip = uint8_t(w.find("grip").as_int(2));
    const Value& scope = w.find("scope");
    r.zoom = json_float(scope, "zoom", 0.0f);
    // Derived from the zoom alone: a "scope" that has an image but no zoom above 0 leaves the
    // weapon unscoped.
    r.scoped = r.zoom > 0.0f ? 1 : 0;
    r.image = text(scope, "image");
    r.scope.move = json_float(scope, "move", 1.5f);
    r.pellets = uint8_t(w.find("pellets").as_int(1));
    r.grenade = uint8_t(clamped_int(w, "grenade", 0, 0, 4));
    r.fuse = json_float(w, "fuse", 0.0f);
    r.blast_radius = json_float(w, "blast_radius", 0.0f);
    r.melee_range = json_float(w, "melee_range", 0.0f);

    const WeaponInfo* like = weapon_by_code(text(w, "like"));
    if (!like) return set_error(error, "a pack weapon like no base weapon: " + code);
    r.like = like->code;
    const Value& carried = w.find("carried");
    // A "carried" text wins, even an empty one; otherwise the value comes from the base weapon
    // named by "like".
    r.carried = carried.kind == Kind::string ? carried.text : like->carried;
    // Added last, so a weapon refused at any step above leaves no half-filled record in the
    // registry.
    out.weapons.push_back(std::move(r));
    return true;
}

// [SECTION] Characters, parts and maps

bool build_force(const Value& f, Registry& out, std::string* error)
{
    const int64_t id = f.find("id").as_int(0);
    // The id must fit the 8-bit field, which is why the range ends at 0xFE; the test precedes the
    // cast for the same reason as with weapons.
    if (id < 0x80 || id > 0xFE)
        return set_error(error, "a pack character with a base force's number (NM-5)");
    PackForce r;
    r.info.id = uint8_t(id);
    r.pack = text(f, "pack");
    r.code = text(f, "code");
    r.model = text(f, "model");
    r.title = title(f, text(f, "name"), 32);
    r.nation = eng::clean_text(text(f, "nation"), 24);
    r.info.price = price(f);
    // Speed and the three defence values are clamped, not refused: a defence of 0.2 becomes 0.05.
    r.info.speed = clamped(f, "speed", 1.0f, 0.8f, 1.04f);
    r.info.upper_defense = clamped(f, "upper_defense", 0.0f, 0.0f, 0.05f);
    r.info.lower_defense = clamped(f, "lower_defense", 0.0f, 0.0f, 0.05f);
    r.info.avoid_headshot = clamped(f, "avoid_headshot", 0.0f, 0.0f, 0.05f);
    const ForceInfo* art = force_by_code(text(f, "art"));
    if (!art) return set_error(error, "a pack character with no base force's art: " + r.code);
    r.art = art->code;
    out.forces.push_back(std::move(r));
    return true;
}

// An integer names a force by number; a text names a character of this
// manifest by its code.
uint8_t part_force(const Value& part, const Registry& built)
{
    // A number is held to 0..127, below the first pack number 0x80, so a pack character can be
    // reached by its code but not by number: 200 becomes 127. A text that matches no character
    // yields 0 without an error.
    const Value& force = part.find("force");
    if (force.kind == Kind::number) return uint8_t(std::clamp<int64_t>(force.as_int(0), 0, 127));
    if (force.kind == Kind::string)
        for (const PackForce& f : built.forces)
            if (f.code == force.text) return f.info.id;
    return 0;
}

bool build_part(const Value& p, Registry& out, std::string* error)
{
    const int64_t id = p.find("id").as_int(0);
    if (id < 0xC000 || id > 0xFFFE)
        return set_error(error, "a pack part with a base item's number (NM-6)");
    PackItem r;
    r.info.id = uint16_t(id);
    r.info.usable = 0;
    r.info.force = part_force(p, out);
    // Names cross over here: the "slot" member fills info.piece, while the record's own `slot` is
    // a text taken from "tab" further down.
    r.info.piece = int16_t(clamped_int(p, "slot", 0, 0, 64));
    r.info.speed = clamped(p, "speed", 0.0f, 0.0f, 1.0f);
    // One permanent offer at the part's price; its days are 0.
    r.info.offers[0] = {0, price(p)};
    r.pack = text(p, "pack");
    r.code = text(p, "code");
    r.name = title(p, text(p, "name"), 32);
    r.description = eng::clean_text(text(p, "info"), 120);
    const Value& tab = p.find("tab");
    r.slot = eng::clean_text(tab.kind == Kind::string ? tab.text : std::string("Accessory"), 16);
    r.model = text(p, "model");
    r.picture = text(p, "picture");
    out.items.push_back(std::move(r));
    return true;
}

bool build_map(const Value& m, Registry& out, std::string* error)
{
    PackMap r;
    r.id = text(m, "id");
    // The limit covers the whole id. With "x-" and the second dash taking three characters, pack
    // id and map name may share 29.
    if (r.id.size() < 2 || r.id.size() > max_map_id_length || !r.id.starts_with("x-"))
        return set_error(error, "a pack map id that breaks NM-8: " + r.id);
    r.pack = text(m, "pack");
    // Falls back to the full id, unlike the other kinds, which fall back to "name".
    r.title = title(m, r.id, 40);
    r.folder = text(m, "folder");
    r.night = m.find("night").as_bool(false);
    out.maps.push_back(std::move(r));
    return true;
}

// [SECTION] Building the registry

bool build(const Value& manifest, Registry& out, std::string* error)
{
    if (manifest.kind != Kind::object || manifest.find("format").as_uint(0) != 1)
        return set_error(error, "a manifest of another format");
    const std::vector<Value>& weapons = elements(manifest, "weapons");
    const std::vector<Value>& forces = elements(manifest, "forces");
    const std::vector<Value>& parts = elements(manifest, "parts");
    // Counted before anything is built. The limits keep running numbers inside their ranges: 127
    // characters from 0x80 end at 0xFE, and 16382 parts from 0xC000 end at 0xFFFD.
    if (weapons.size() > max_manifest_weapons || forces.size() > max_manifest_forces ||
        parts.size() > max_manifest_parts)
        return set_error(error, "a manifest adding more than the numbers allow (NM-4..NM-6)");

    out.weapons.reserve(weapons.size());
    for (const Value& w : weapons)
        if (!build_weapon(w, out, error)) return false;
    // Stable, so that of two weapons with one number the first listed stays
    // the one a lookup finds.
    std::stable_sort(out.weapons.begin(), out.weapons.end(),
                     [](const WeaponInfo& a, const WeaponInfo& b) { return a.id < b.id; });
    // Characters must be built before parts, because part_force looks for a part's character in
    // out.forces.
    out.forces.reserve(forces.size());
    for (const Value& f : forces)
        if (!build_force(f, out, error)) return false;
    out.items.reserve(parts.size());
    for (const Value& p : parts)
        if (!build_part(p, out, error)) return false;
    for (const Value& m : elements(manifest, "maps"))
        if (!build_map(m, out, error)) return false;
    return true;
}

} // namespace

bool registry_from_manifest(const eng::json::Value& manifest, Registry& out, std::string* error)
{
    out = Registry{};
    const bool ok = build(manifest, out, error);
    // Runs after the last insertion and the sort, since both can move records and their strings,
    // which would leave text pointers aimed at old places. It also runs after a failure, so the
    // partial registry is aimed as well.
    aim_registry_texts(out);
    return ok;
}

} // namespace tln::pack
