/*
 * Turns entries of the area library into a Map made of script data, collision triangles with their
 * search tree, and a visual model. load_map() finds the map by its listed name, then reads the
 * parts asked for, deriving each entry key from the map file's key. The script reader walks the
 * XML tree recursively and stops at the first malformed number, leaving the error text in the
 * reader for its caller. load_map_textures() runs afterwards on the texture list of a loaded map
 * and reduces it to one brightness value.
 */
#include "data/map.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "data/game_data.h"
#include "data/library.h"
#include "data/names.h"
#include "data/stand_in.h"
#include "data/status.h"
#include "data/xml.h"
#include "eng/image.h"
#include "eng/text.h"
#include "eng/texture_image.h"

namespace cv {

using cv1::data::GameData;
using cv1::data::Status;

namespace {

// Library id for the map list, scripts, collision and visuals; textures carry a library id of
// their own.
constexpr int area = 0;

void set_error(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

std::string_view without_extension(std::string_view key)
{
    const size_t dot = key.rfind('.');
    const size_t slash = key.rfind('/');
    // A dot inside a folder name is no extension: "a.b/c" comes back whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return key;
    return key.substr(0, dot);
}

// [SECTION] World script

struct ScriptReader {
    // A view only, so the caller's string must outlive the reader.
    std::string_view file;
    // Set wherever a value is refused; read_world_script() hands it on when read_element() returns
    // false.
    std::string error;

    bool number(const cv1::data::XmlElement& e, const char* attribute, float& out)
    {
        const std::string* text = e.attribute(attribute);
        // A missing attribute is no error and leaves out untouched, so the default of the field
        // stands.
        if (!text) return true;
        const std::string value(eng::trim(*text));
        char* end = nullptr;
        const float f = std::strtof(value.c_str(), &end);
        // The empty test is needed because strtof then stops at the terminator, which looks like
        // success. "1.5x", "nan" and numbers too large for a float are refused as well.
        if (value.empty() || *end != '\0' || !std::isfinite(f)) {
            error = std::string(file) + ": " + cv1::data::status_text(Status::malformed_record) +
                    " (" + e.name + " " + attribute + ")";
            return false;
        }
        out = f;
        return true;
    }
    bool point(const cv1::data::XmlElement& e, const char* x, const char* y, const char* z,
               eng::Vec3& out)
    {
        return number(e, x, out.x) && number(e, y, out.y) && number(e, z, out.z);
    }
    std::string text(const cv1::data::XmlElement& e, const char* attribute)
    {
        const std::string* t = e.attribute(attribute);
        return t ? *t : std::string();
    }
    bool spawn(const cv1::data::XmlElement& e, uint8_t team, std::vector<MapSpawn>& list)
    {
        MapSpawn s;
        s.team = team;
        s.name = text(e, "name");
        // The spawn joins the list only when all its numbers are valid.
        if (!point(e, "x", "y", "z", s.position) || !number(e, "yaw", s.yaw)) return false;
        list.push_back(std::move(s));
        return true;
    }
};

struct Spawns {
    // Kept apart while reading, because the script may mix the kinds in any order;
    // read_world_script() joins them afterwards.
    std::vector<MapSpawn> red, blue, personal;
};

bool read_element(ScriptReader& r, const cv1::data::XmlElement& e, Map& map, Spawns& spawns)
{
    // Element names match without regard to case. An element that fits no branch is not an error,
    // and its children are still visited.
    auto is = [&](const char* name) { return eng::equals_nocase(e.name, name); };
    bool ok = true;
    if (is("SpawnTeam_Red")) {
        ok = r.spawn(e, 0, spawns.red);
    } else if (is("SpawnTeam_Blue")) {
        ok = r.spawn(e, 1, spawns.blue);
    } else if (is("SpawnPersonal")) {
        ok = r.spawn(e, 2, spawns.personal);
    } else if (is("SpawnZM2_Zombie")) {
        // The two horror2 lists go straight into the map and take no part in the joining of
        // spawns.
        ok = r.spawn(e, 0, map.horror2_undead);
    } else if (is("SpawnZM2_Human")) {
        ok = r.spawn(e, 1, map.horror2_human);
    } else if (is("MissionObjectData")) {
        MapObject o;
        o.kind = r.text(e, "type");
        o.name = r.text(e, "file");
        o.sector = r.text(e, "sector");
        ok = r.point(e, "x", "y", "z", o.position) && r.point(e, "ax", "ay", "az", o.angles);
        map.objects.push_back(std::move(o));
    } else if (is("EvacuationData")) {
        MapEvacuation v;
        float team = 0;
        ok = r.number(e, "team", team) && r.point(e, "x", "y", "z", v.position) &&
             r.number(e, "radius", v.radius);
        // Only exactly 1 counts as blue; a missing attribute or any other number gives 0.
        v.blue = team == 1.0f ? 1 : 0;
        map.evacuations.push_back(v);
    } else if (is("WaterMarkPos")) {
        MapWaterMark w;
        w.name = r.text(e, "name");
        ok = r.point(e, "x", "y", "z", w.position) && r.number(e, "radius", w.radius);
        map.water_marks.push_back(std::move(w));
    } else if (is("NpcSpawnPos") || is("AmmoboxSpawnPos")) {
        eng::Vec3 p;
        ok = r.point(e, "x", "y", "z", p);
        (is("NpcSpawnPos") ? map.npc_spawns : map.ammo_boxes).push_back(p);
    } else if (is("Sun")) {
        ok = r.point(e, "x", "y", "z", map.sun);
    } else if (is("SunTravel")) {
        ok = r.point(e, "x", "y", "z", map.sun_travel);
    } else if (is("Light")) {
        const std::string all = r.text(e, "values");
        const std::vector<std::string_view> values = eng::split(all, ' ', true);
        // At most six values are used and further ones are ignored. Fewer leave the rest as they
        // were: "1 2 3" sets light[0] to light[2] only.
        for (size_t i = 0; i < values.size() && i < 6 && ok; ++i) {
            const std::string value(values[i]);
            char* end = nullptr;
            const float f = std::strtof(value.c_str(), &end);
            if (*end != '\0' || !std::isfinite(f)) {
                r.error = std::string(r.file) + ": " +
                          cv1::data::status_text(Status::malformed_record) + " (Light values)";
                ok = false;
            } else {
                map.light[i] = f;
            }
        }
    } else if (is("Lamp")) {
        MapLamp l;
        float beam = 0;
        ok = r.point(e, "x", "y", "z", l.position) && r.point(e, "dx", "dy", "dz", l.direction) &&
             r.number(e, "s1", l.size1) && r.number(e, "s2", l.size2) && r.number(e, "beam", beam);
        l.beam = beam != 0.0f ? 1 : 0;
        if (const std::string* c = e.attribute("color")) {
            char* end = nullptr;
            // Base 0 lets the prefix choose the notation: "0xFF" and "255" are equal, and "010" is
            // octal 8. A negative number wraps to a huge one and fails the range test.
            const unsigned long v = std::strtoul(c->c_str(), &end, 0);
            if (c->empty() || *end != '\0' || v > 0xFFFFFF) {
                r.error = std::string(r.file) + ": " +
                          cv1::data::status_text(Status::malformed_record) + " (Lamp color)";
                ok = false;
            }
            l.color = static_cast<uint32_t>(v);
        }
        // Computed in double, because the squares of large floats would overflow in float.
        const double x = l.direction.x, y = l.direction.y, z = l.direction.z;
        const double len = std::sqrt(x * x + y * y + z * z);
        // A lamp without a beam ignores its written direction, and one with almost no length
        // cannot be normalised; both get the fixed direction. Otherwise (0, -3, 4) has length 5
        // and becomes (0, -0.6, 0.8).
        if (!l.beam || !(len > 1e-6)) {
            l.direction = {0.0f, -1.0f, 0.0f};
        } else {
            l.direction = {static_cast<float>(x / len), static_cast<float>(y / len),
                           static_cast<float>(z / len)};
        }
        map.lamps.push_back(l);
    } else if (is("Zone")) {
        MapZone z;
        float active = 0;
        // The corners are stored as written, without sorting them into smaller and larger.
        ok = r.point(e, "x0", "y0", "z0", z.min) && r.point(e, "x1", "y1", "z1", z.max) &&
             r.number(e, "active", active);
        z.active = active != 0.0f ? 1 : 0;
        map.zones.push_back(z);
    }
    // Depth first, so entries land in the lists in document order. The first failure ends the walk
    // at every level.
    for (size_t i = 0; i < e.children.size() && ok; ++i)
        ok = read_element(r, e.children[i], map, spawns);
    return ok;
}

} // namespace

// On failure the map may already hold part of the script, so the caller should discard it, as
// load_map() does.
bool read_world_script(std::string_view text, std::string_view file, Map& map, std::string* error)
{
    int line = 0;
    std::optional<cv1::data::XmlElement> root = cv1::data::parse_xml(text, &line);
    if (!root) {
        set_error(error, std::string(file) + ": " + cv1::data::status_text(Status::parse_error) +
                             " at line " + std::to_string(line));
        return false;
    }
    ScriptReader r{file, {}};
    map.mission = r.text(*root, "mission");
    map.loading_picture = r.text(*root, "picture");
    Spawns spawns;
    // The root goes through read_element() as well, so a script whose root is itself a known
    // element has it recorded.
    if (!read_element(r, *root, map, spawns)) {
        set_error(error, r.error);
        return false;
    }
    // The result runs red, blue, personal, whatever the script's order. This replaces map.spawns,
    // while the other lists are appended to, so the function expects a fresh map.
    map.spawns = std::move(spawns.red);
    map.spawns.insert(map.spawns.end(), spawns.blue.begin(), spawns.blue.end());
    map.spawns.insert(map.spawns.end(), spawns.personal.begin(), spawns.personal.end());
    return true;
}

// [SECTION] Collision

void MapGeometry::build_collision(const MapGeometry& geometry, eng::CollisionTree& tree)
{
    // The tree takes whole triangles; a ragged tail of indices is dropped.
    const size_t whole = geometry.indices.size() / 3 * 3;
    tree.build(geometry.vertices, std::span<const uint32_t>(geometry.indices.data(), whole),
               geometry.layers);
}

bool read_map(GameData& data, std::string_view map_key, Map& map, std::string* error)
{
    // The key "a/cv_m_b.map" leads to "a/cv_m_b_c.cft".
    const std::string key = std::string(without_extension(map_key)) + "_c.cft";
    const auto bytes = data.read_named(area, key);
    if (!bytes) {
        set_error(error, file_error(key, Status::entry_not_found));
        return false;
    }
    // Read into a local mesh first, so a damaged file leaves the map's geometry as it was.
    CollisionMesh mesh;
    const Status status = read_collision_file(bytes->data(), bytes->size(), mesh);
    if (status != Status::ok) {
        set_error(error, file_error(key, status));
        return false;
    }
    map.geometry.vertices = std::move(mesh.vertices);
    map.geometry.indices = std::move(mesh.indices);
    map.geometry.layers = std::move(mesh.layers);
    return true;
}

// [SECTION] Listing

std::string canonical_map_name(std::string_view key)
{
    std::string stem(without_extension(cv1::data::file_name(key)));
    // The size test keeps a name that is nothing but the prefix from becoming empty.
    if (stem.size() > 5 && eng::equals_nocase(std::string_view(stem).substr(0, 5), "cv_m_"))
        stem.erase(0, 5);
    // A map in a folder under "x/" carries that folder in its name: "x/pack/cv_m_dust.map" becomes
    // "x-pack-dust". With no second slash, "x/cv_m_dust.map" is just "dust".
    if (key.size() > 2 && key.substr(0, 2) == "x/") {
        const size_t end = key.find('/', 2);
        if (end != std::string_view::npos && end > 2)
            return "x-" + std::string(key.substr(2, end - 2)) + "-" + stem;
    }
    return stem;
}

std::vector<MapListEntry> list_maps(GameData& data)
{
    std::vector<MapListEntry> maps;
    const auto library = data.library(area);
    if (!library) return maps;
    std::unordered_set<std::string> names;
    for (const cv1::data::ListedEntry& e : library->list("", ".map")) {
        const std::string_view file = cv1::data::file_name(e.key);
        // Nine is the length of "cv_m_" plus ".map", so at least one character must stand between
        // them.
        if (file.size() <= 9 || file.substr(0, 5) != "cv_m_") continue;
        MapListEntry m;
        m.name = canonical_map_name(e.key);
        // Names must be unique, as load_map() selects by name. Of "a/cv_m_dust.map" and
        // "b/cv_m_dust.map" the first in key order is listed and the other left out.
        if (!names.insert(m.name).second) continue;
        m.file = e.key;
        m.title = std::string(without_extension(file).substr(5));
        const std::string script = std::string(without_extension(e.key)) + ".xml";
        const auto id = library->find(script);
        // find() may fall back to a key in another folder that merely ends in the script's name,
        // so the flag is set only if the entry found has exactly the key beside the map.
        m.flag = id && library->entry_name(*id) == script ? 1 : 0;
        maps.push_back(std::move(m));
    }
    return maps;
}

// [SECTION] Loading

std::optional<Map> load_map(GameData& data, std::string_view name, int parts, std::string* error)
{
    const MapListEntry* entry = nullptr;
    // entry points into this vector, so it has to live until the function returns.
    const std::vector<MapListEntry> maps = list_maps(data);
    for (const MapListEntry& m : maps)
        if (eng::equals_nocase(m.name, name)) {
            entry = &m;
            break;
        }
    if (!entry) {
        set_error(error, std::string(name) + ": no map of that name in the area library");
        return std::nullopt;
    }
    Map map;
    map.name = entry->name;
    const std::string base(without_extension(entry->file));
    // parts is a set of bits. A script or collision mesh that was asked for must be there, or the
    // load fails.
    if (parts & map_part_script) {
        const std::string key = base + ".xml";
        const auto bytes = data.read_named(area, key);
        if (!bytes) {
            set_error(error, file_error(key, Status::entry_not_found));
            return std::nullopt;
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (!read_world_script(text, key, map, error)) return std::nullopt;
    }
    // Grows over the collision vertices and the visual model, so the final box covers whichever of
    // them were loaded.
    Box bounds;
    if (parts & map_part_collision) {
        if (!read_map(data, entry->file, map, error)) return std::nullopt;
        auto tree = std::make_shared<eng::CollisionTree>();
        MapGeometry::build_collision(map.geometry, *tree);
        map.collision = std::move(tree);
        for (eng::Vec3 v : map.geometry.vertices)
            bounds.add(v);
    }
    if (parts & map_part_visuals) {
        const std::string key = base + ".wld";
        // Missing visuals are accepted and leave the map without a model, but an entry that exists
        // and cannot be parsed fails the load.
        if (const auto bytes = data.read_named(area, key)) {
            auto visuals = std::make_shared<Model>();
            const Status status = read_model_file(bytes->data(), bytes->size(), *visuals);
            if (status != Status::ok) {
                set_error(error, file_error(key, status));
                return std::nullopt;
            }
            map.textures = visuals->textures;
            bounds.add(Model::bounds(*visuals));
            // Moved last, since the lines above still read through the pointer.
            map.visuals = std::move(visuals);
        }
    }
    map.bounds_min = bounds.min;
    map.bounds_max = bounds.max;
    return map;
}

float load_map_textures(GameData& data, const Map& map)
{
    double sum = 0.0;
    uint64_t count = 0;
    for (const ModelTexture& texture : map.textures) {
        const auto bytes = data.read_named(texture.library, texture.key);
        // Textures that are missing or cannot be decoded are passed over and do not affect the
        // mean.
        if (!bytes) continue;
        eng::Image image;
        if (!eng::load_texture_image(bytes->data(), bytes->size(), image, nullptr)) continue;
        // Samples every fourth pixel both ways, about one in sixteen: an 8 by 8 image gives four
        // samples.
        for (uint32_t y = 0; y < image.height; y += 4)
            for (uint32_t x = 0; x < image.width; x += 4) {
                const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                // The weights add up to 1, so white gives 1.0. Nearly black samples are left out
                // of the mean: grey 5 gives about 0.0196 and is skipped, grey 6 gives about 0.0235
                // and counts.
                const double b = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
                if (b >= 0.02) {
                    sum += b;
                    ++count;
                }
            }
    }
    // Twice the mean, so an average of 0.5 returns 1.0. With no sample counted the result is -1,
    // which no real mean can give.
    return count ? static_cast<float>(2.0 * sum / static_cast<double>(count)) : -1.0f;
}

} // namespace cv
