/*
 * Holds a pack's JSON definitions to the game's limits and to the files the pack really carries.
 * check_definitions drives it: file names first, then the caps on how much one pack may add, then
 * weapons, characters, parts and maps. Each checker reads its values with a fallback, stops at the
 * first broken rule and hands back a text for it. Two sets carry state between calls: `local`
 * holds the names used inside this pack, while `shared` belongs to the caller and can span several
 * packs. Characters come before parts, because a part may name one of them.
 */
#include "game/pack/definitions.h"

#include <cmath>

#include "game/pack/contents.h"
#include "game/rules/forces.h"
#include "game/rules/weapons.h"

namespace tln::pack {

// check_force looks for these in this order and reports the first one missing.
const char* const required_clips[9] = {"l_us",     "l_ud",     "l_ds",    "l_urf_01", "l_urb_01",
                                       "l_uwf_01", "l_dwf_01", "l_uj_00", "l_uj_01"};

namespace {

using eng::json::Kind;
using eng::json::Value;

// price_text spells this limit out in words, so the two have to change together.
constexpr int64_t max_price = 10000000;

// Lets through 1 to 40 characters with no "/", "." or ":". Names are joined into paths and ids
// such as "x:<pack>:<name>", where such a character would be taken for a separator.
bool is_name(std::string_view name)
{
    if (name.empty() || name.size() > 40) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A value that is not finite gives the fallback, so callers compare real numbers only.
double json_double(const Value& object, std::string_view key, double fallback)
{
    const double v = object.find(key).as_double(fallback);
    return std::isfinite(v) ? v : fallback;
}

std::string json_text(const Value& object, std::string_view key)
{
    const Value& v = object.find(key);
    return v.kind == Kind::string ? v.text : std::string();
}

size_t member_count(const Value& definitions, std::string_view key)
{
    const Value& v = definitions.find(key);
    if (v.kind == Kind::array) return v.items.size();
    if (v.kind == Kind::object) return v.members.size();
    return 0;
}

// The elements of an array member; nothing for any other kind.
const std::vector<Value>& elements(const Value& definitions, std::string_view key)
{
    // Static, so the reference returned for a missing list stays valid after the call.
    static const std::vector<Value> none;
    const Value& v = definitions.find(key);
    return v.kind == Kind::array ? v.items : none;
}

// Expects a class already held to 0 to 7: 0 to 3 give slot 0, 4 and 5 give slot 1, 6 gives slot 2
// and 7 gives slot 3.
int class_slot(int64_t weapon_class)
{
    if (weapon_class <= 3) return 0;
    if (weapon_class <= 5) return 1;
    return weapon_class == 6 ? 2 : 3;
}

bool price_ok(const Value& entry)
{
    // A missing price reads as 0 and is refused, so every entry has to state one.
    const int64_t price = entry.find("price").as_int(0);
    return price >= 1 && price <= max_price;
}

std::string price_text(const std::string& name)
{
    return name + ": a price of 1 to 10,000,000 SP (SH-8)";
}

// [SECTION] File names

bool check_file_names(const Pack& pack, const BaseLookup& lookup,
                      std::unordered_set<std::string>& shared, std::string* error)
{
    // Sector lighting maps directly in a "level1" folder skip all name rules and are not recorded,
    // so several maps may each carry a "sector_0_lightingmap.dds".
    for (const PackFile& file : pack.files) {
        const std::string_view name = file_name_of(file.key);
        if (file.library == uint8_t(Library::area) && starts_with(name, "sector_") &&
            name.find("lightingmap.") != std::string_view::npos &&
            ends_with(file.key, "/level1/" + std::string(name)))
            continue;
        // Only a count of exactly 1 is a clash. With a single base "wall.dds", a pack's "wall.tga"
        // is refused through its stem; if the base already holds that stem twice, both the name
        // and the stem rule let it pass.
        const BaseNames base = lookup(Library(file.library), name);
        const bool picture = is_picture_name(name);
        if (base.same_name == 1 || (picture && base.same_stem == 1))
            return set_error(error,
                             "a file named like one of Corvane's own (NM-2): " + std::string(name));
        const std::string library = library_name(file.library);
        // The insert runs only for names the base lacks, and the library is part of the entry, so
        // the same name may appear once in each library.
        if (base.same_name == 0 && !shared.insert(library + ":" + std::string(name)).second)
            return set_error(error, "two files with the same name in one library (NM-2): " +
                                        std::string(name));
        // Catches "a.dds" beside "a.tga", which differ as names but share a stem. The "picture:"
        // part keeps stems apart from the plain names in the same set.
        if (picture && base.same_stem == 0) {
            const std::string_view stem = name.substr(0, name.rfind('.'));
            if (!shared.insert(library + ":picture:" + std::string(stem)).second)
                return set_error(error, "two pictures with the same name in one library (NM-2): " +
                                            std::string(name));
        }
    }
    return true;
}

// [SECTION] Weapons

bool check_weapon(const Pack& pack, const Value& w, std::unordered_set<std::string>& local,
                  std::string* error)
{
    const std::string name = json_text(w, "name");
    if (!is_name(name)) return set_error(error, "a weapon's name breaks the rules: " + name);
    if (!local.insert("w:" + name).second) return set_error(error, "two weapons called " + name);

    // A missing class falls back to -1 and is refused, whereas the fallbacks of pellets, rpm,
    // magazine, damage and grip all lie inside their ranges. The range test also has to precede
    // class_slot, which would put a class of 9 in slot 3.
    const int64_t weapon_class = w.find("class").as_int(-1);
    if (weapon_class < 0 || weapon_class > 7)
        return set_error(error, name + ": no such weapon class");
    // The slot is optional. One that reads as -1 never matches, as class_slot returns 0 to 3.
    if (w.has("slot") && w.find("slot").as_int(-1) != class_slot(weapon_class))
        return set_error(error,
                         name + ": its slot does not match its class (a pistol is a sidearm)");
    const uint32_t pellets = uint32_t(w.find("pellets").as_int(1));
    if (pellets < 1 || pellets > 16)
        return set_error(error, name + ": pellets 1 to 16 (Shoot carries 16 hits at most)");
    const float rpm = json_float(w, "rpm", 600.0f);
    if (!(rpm >= 1.0f && rpm <= 1200.0f)) return set_error(error, name + ": rpm 1 to 1,200");
    // A negative count wraps to a huge unsigned value, so the upper bounds alone refuse it too.
    const uint64_t magazine = uint64_t(w.find("magazine").as_int(30));
    const uint64_t reserve = uint64_t(w.find("reserve").as_int(90));
    if (magazine > 300 || reserve > 999)
        return set_error(error, name + ": magazine 0 to 300, reserve 0 to 999");
    const double damage = json_double(w, "damage", 30.0);
    const double blast = json_double(w, "blast_radius", 0.0);
    if (!(damage >= 0.0 && damage <= 500.0) || !(blast >= 0.0 && blast <= 2000.0))
        return set_error(error, name + ": damage 0 to 500, blast radius 0 to 2,000 cm");
    const int64_t grip = w.find("grip").as_int(2);
    if (!((grip >= 1 && grip <= 7) || grip == 9 || grip == 10))
        return set_error(error, name + ": no arm clips exist for grip " + std::to_string(grip));
    // The server's movement check allows 1600 cm/s; this is the fastest a
    // force may carry the weapon, multiplied as the server does.
    const float move = json_float(w, "move_speed", 0.95f);
    // The fallback of 0.95 gives about 1137 cm/s, and the limit is met near a move_speed of 1.336.
    // The factor 1.04 is also the top run speed check_force allows: raising it there alone would
    // let a character outrun this bound.
    float top = move * 770.0f;
    top *= 1.04f;
    top *= 1.15f;
    top *= 1.3f;
    if (!(move > 0.0f) || !(top < 1600.0f))
        return set_error(error,
                         name + ": move speed too high (the server would refuse such movement)");
    if (!price_ok(w)) return set_error(error, price_text(name));

    const std::string model = json_text(w, "model");
    // A model is either "base:" with a base weapon's code or a folder of this pack.
    if (starts_with(model, "base:")) {
        const std::string code = model.substr(5);
        if (!weapon_by_code(code))
            return set_error(error, name + ": no base weapon is called " + code + " (PK-8)");
    } else {
        // Exactly one folder level may follow the prefix: "x/p1/bhw/rifle" passes if the pack has
        // a weapon file under it, "x/p1/bhw/rifle/a" does not.
        const std::string prefix = "x/" + pack.id + "/bhw/";
        if (!starts_with(model, prefix) || model.find('/', prefix.size()) != std::string::npos ||
            !has_folder(pack, Library::weapon, model))
            return set_error(error, name + ": its model is not in the pack (a gun's folder is x/" +
                                        pack.id + "/bhw/<folder>): " + model);
    }
    // Required even when the model itself is a base weapon's.
    const std::string like = json_text(w, "like");
    if (!weapon_by_code(like))
        return set_error(error, name + ": `like` names no base weapon: " + like);
    return true;
}

// [SECTION] Characters

bool check_force(const Pack& pack, const Value& f, std::unordered_set<std::string>& local,
                 std::string* error)
{
    const std::string name = json_text(f, "name");
    if (!is_name(name)) return set_error(error, "a character's name breaks the rules: " + name);
    if (!local.insert("f:" + name).second) return set_error(error, "two characters called " + name);

    // Compared as floats on purpose of the end values: a JSON 0.8 or 1.04 narrows to the very
    // number of the literal and passes, while as a double 1.04 would lie just above 1.04f and
    // fail.
    const float speed = json_float(f, "speed", 1.0f);
    if (!(speed >= 0.8f && speed <= 1.04f))
        return set_error(error, name + ": run speed 0.8 to 1.04 (the fastest base force's)");
    for (const char* key : {"upper_defense", "lower_defense", "avoid_headshot"}) {
        const float v = json_float(f, key, 0.0f);
        if (!(v >= 0.0f && v <= 0.05f)) return set_error(error, name + ": " + key + " 0 to 0.05");
    }
    const int64_t bones = f.find("bones").as_int(0);
    if (bones < 1 || bones > 128)
        return set_error(error, name + ": its skeleton has more than 128 bones, or none");
    // Both sizes fall back to 0, below their minimums, so a character that leaves one out is
    // refused.
    const float height = json_float(f, "height", 0.0f);
    const float width = json_float(f, "width", 0.0f);
    if (width > 220.0f || height < 150.0f || height > 200.0f || width < 30.0f)
        return set_error(error,
                         name + ": much bigger or smaller than every soldier's hitboxes (PK-6)");
    // Extra clips and elements that are not strings are ignored. When `clips` is not an array
    // nothing is found, and the first required clip is reported.
    const Value& clips = f.find("clips");
    for (const char* clip : required_clips) {
        bool found = false;
        if (clips.kind == Kind::array)
            for (const Value& c : clips.items)
                if (c.kind == Kind::string && c.text == clip) {
                    found = true;
                    break;
                }
        if (!found)
            return set_error(error, name + ": it cannot play the " + clip +
                                        " clip (every clip the animation code plays)");
    }
    // The search for a further "/" starts after the pack's folder, so "x/p1/cv_c_a" can pass but
    // "x/p1/cv_c_a/b" cannot.
    const std::string model = json_text(f, "model");
    const std::string folder = "x/" + pack.id + "/";
    if (!starts_with(model, folder + "cv_c_") ||
        model.find('/', folder.size()) != std::string::npos ||
        !has_folder(pack, Library::force, model))
        return set_error(error, name +
                                    ": its model is not in the pack (a character's folder is x/" +
                                    pack.id + "/cv_c_<name>): " + model);
    const std::string art = json_text(f, "art");
    if (!force_by_code(art)) return set_error(error, name + ": `art` names no base force: " + art);
    if (!price_ok(f)) return set_error(error, price_text(name));
    return true;
}

// [SECTION] Parts

bool check_part(const Pack& pack, const Value& p, std::unordered_set<std::string>& local,
                const std::unordered_set<std::string>& characters, std::string* error)
{
    const std::string name = json_text(p, "name");
    if (!is_name(name)) return set_error(error, "a part's name breaks the rules: " + name);
    if (!local.insert("p:" + name).second) return set_error(error, "two parts called " + name);

    // A number means a base force and must exist in the base table; a string must be the full
    // "x:<pack>:<name>" of a character in this same pack. Any other kind leaves `fits` false.
    const Value& force = p.find("force");
    bool fits = false;
    if (force.kind == Kind::number) {
        const int64_t id = force.as_int(-1);
        fits = id >= 0 && id <= 127 && force_by_id(int(id));
    } else if (force.kind == Kind::string) {
        fits = characters.count(force.text) != 0;
    }
    if (!fits)
        return set_error(error,
                         name + ": a part fits one of this pack's characters, or a base character");
    if (!price_ok(p)) return set_error(error, price_text(name));
    const float speed = json_float(p, "speed", 0.0f);
    if (!(speed >= 0.0f && speed <= 1.0f))
        return set_error(error, name + ": speed 0 to 1, as base parts");
    // is_name already bars "/" and ".", so only a bare name gets to has_model_file, which adds the
    // extension itself.
    const std::string model = json_text(p, "model");
    if (!is_name(model))
        return set_error(error,
                         name + ": its model is a file's name with no folder and no extension");
    if (!has_model_file(pack.files, model))
        return set_error(error, name + ": its model is not in the pack: " + model);
    return true;
}

// [SECTION] Maps

bool check_map(const Pack& pack, const Value& m, std::unordered_set<std::string>& local,
               std::string* error)
{
    // A "-" is barred because it joins the parts of the map's id. Without it the last "-" always
    // ends the pack's id: "x-a-b-c" can only be map "c" of pack "a-b".
    const std::string name = json_text(m, "name");
    if (!is_name(name) || name.find('-') != std::string::npos)
        return set_error(error, "a map's name breaks the rules: " + name);
    if (!local.insert("m:" + name).second) return set_error(error, "two maps called " + name);
    // The id spends 3 characters on "x-" and "-", so a pack id of 10 leaves 19 for the name, fewer
    // than is_name allows.
    const std::string map_id = "x-" + pack.id + "-" + name;
    if (map_id.size() > max_map_id_length)
        return set_error(error, map_id + ": a map's id is at most 32 characters (NM-8)");
    // The folder is fully determined by the pack's id and the map's name; the definition has to
    // repeat it exactly.
    const std::string folder = "x/" + pack.id + "/ground/cv_m_" + name;
    if (json_text(m, "folder") != folder || !has_area_file(pack, folder + "/cv_m_" + name + ".map"))
        return set_error(error, name + ": its files are not in the pack (a map is x/" + pack.id +
                                    "/ground/cv_m_" + name + "/cv_m_" + name + ".map)");
    return true;
}

} // namespace

// The test for a finite value comes after the narrowing to float, so it judges the number that
// callers will use.
float json_float(const eng::json::Value& object, std::string_view key, float fallback)
{
    const float v = float(object.find(key).as_double(fallback));
    return std::isfinite(v) ? v : fallback;
}

bool has_folder(const Pack& pack, Library library, std::string_view folder)
{
    // The closing "/" keeps "x/p1/bhw/gun" from being satisfied by a file under "x/p1/bhw/gun2/".
    const std::string prefix = std::string(folder) + "/";
    for (const PackFile& file : pack.files)
        if (file.library == uint8_t(library) && starts_with(file.key, prefix)) return true;
    return false;
}

// Compares file names only, so the model may lie in any folder of the force library.
bool has_model_file(const std::vector<PackFile>& files, std::string_view name)
{
    const std::string lma = std::string(name) + ".lma";
    const std::string fxa = std::string(name) + ".fxa";
    for (const PackFile& file : files) {
        if (file.library != uint8_t(Library::force)) continue;
        const std::string_view file_name = file_name_of(file.key);
        if (file_name == lma || file_name == fxa) return true;
    }
    return false;
}

bool has_area_file(const Pack& pack, std::string_view key)
{
    for (const PackFile& file : pack.files)
        if (file.library == uint8_t(Library::area) && file.key == key) return true;
    return false;
}

bool check_definitions(const Pack& pack, const eng::json::Value& definitions,
                       const BaseLookup& lookup, std::unordered_set<std::string>& shared,
                       std::string* error)
{
    if (definitions.kind != Kind::object)
        return set_error(error, "the pack's definitions are not readable");
    // With no lookup the whole pass is skipped, including the search for duplicates among the
    // packs' own files, and `shared` stays as it was.
    if (lookup && !check_file_names(pack, lookup, shared, error)) return false;
    if (member_count(definitions, "weapons") > max_pack_weapons ||
        member_count(definitions, "forces") > max_pack_forces ||
        member_count(definitions, "parts") > max_pack_parts ||
        member_count(definitions, "maps") > max_pack_maps)
        return set_error(error, "more weapons, characters, parts or maps than one pack may add");

    // One set serves all four kinds; the prefixes "w:", "f:", "p:" and "m:" let a weapon and a map
    // share a name.
    std::unordered_set<std::string> local;
    for (const Value& w : elements(definitions, "weapons"))
        if (!check_weapon(pack, w, local, error)) return false;
    for (const Value& f : elements(definitions, "forces"))
        if (!check_force(pack, f, local, error)) return false;
    // Filled once every character has passed, so it holds only valid names, in the form a part's
    // `force` must use.
    std::unordered_set<std::string> characters;
    for (const Value& f : elements(definitions, "forces"))
        characters.insert("x:" + pack.id + ":" + json_text(f, "name"));
    for (const Value& p : elements(definitions, "parts"))
        if (!check_part(pack, p, local, characters, error)) return false;
    for (const Value& m : elements(definitions, "maps"))
        if (!check_map(pack, m, local, error)) return false;
    return true;
}

} // namespace tln::pack
