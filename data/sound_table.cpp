/*
 * Reads the sound table into named sound definitions and weapon rows, and answers lookups on them.
 * load gets the bytes and hands them to parse, which stores the rows and fills maps from a key to
 * a row's index, so rows and maps must change together. Keys are lowered or reduced to letters and
 * digits, and a lookup has to apply the same rule as the filling did. Found pointers lead into the
 * stored rows and do not outlive the next clear, parse or load.
 */
#include "data/sound_table.h"

#include <filesystem>

#include "data/damage.h"
#include "data/game_data.h"
#include "data/status.h"
#include "data/xml.h"
#include "eng/log.h"
#include "eng/text.h"

namespace cv1::data {

namespace {

constexpr std::string_view file_name_of_table = "cvsound.xml";

float number_of(const XmlElement& e, std::string_view name, float fallback)
{
    const std::string* v = e.attribute(name);
    float out = fallback;
    // Setting the fallback again makes the result independent of whatever a failed parse_float
    // leaves in out.
    if (v && !eng::parse_float(*v, out)) out = fallback;
    return out;
}

// A "file" attribute wins over the element's text, even when it is empty. Missing or unreadable
// numbers give near 0, far 0 and volume 1.
SoundClip clip_of(const XmlElement& e)
{
    SoundClip clip;
    if (const std::string* f = e.attribute("file"))
        clip.file = *f;
    else
        clip.file = e.text;
    clip.near = number_of(e, "near", 0.0f);
    clip.far = number_of(e, "far", 0.0f);
    clip.volume = number_of(e, "volume", 1.0f);
    return clip;
}

// Appends to the list and drops blank pieces: "a.wav; ;b.wav" adds two names.
void add_files(std::vector<std::string>& files, std::string_view list)
{
    for (std::string_view piece : eng::split(list, ';', true)) {
        std::string_view f = eng::trim(piece);
        if (!f.empty()) files.emplace_back(f);
    }
}

} // namespace

const SoundEntry* SoundDefinition::entry(std::string_view entry_name) const
{
    for (const SoundEntry& e : entries)
        if (eng::equals_nocase(e.name, entry_name)) return &e;
    return nullptr;
}

// Drops everything but ASCII letters and digits, so different spellings meet in one key: "Big
// Gun-2" and "biggun 2" both give "biggun2". A name without such characters gives an empty key.
std::string sound_name_key(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(c);
    }
    return out;
}

void SoundTable::clear()
{
    definitions_.clear();
    weapons_.clear();
    by_name_.clear();
    weapon_by_file_.clear();
    weapon_by_name_.clear();
}

bool SoundTable::parse(std::string_view text, std::string* error)
{
    // Clearing before parsing means a failed parse leaves an empty table, not the previous rows.
    clear();
    int line = 0;
    auto root = parse_xml(text, &line);
    if (!root) {
        if (error)
            *error =
                eng::format("cvsound.xml: %s at line %d", status_text(Status::parse_error), line);
        return false;
    }

    // Depth-first over the whole tree, so the rows may sit in any group.
    std::vector<const XmlElement*> todo{&*root};
    // The stack holds pointers into root's tree, which must stay alive and unchanged until the
    // loop ends.
    while (!todo.empty()) {
        const XmlElement* e = todo.back();
        todo.pop_back();
        if (eng::equals_nocase(e->name, "event")) {
            SoundDefinition def;
            if (const std::string* n = e->attribute("name")) def.name = *n;
            def.near = number_of(*e, "near", 0.0f);
            def.far = number_of(*e, "far", 0.0f);
            def.volume = number_of(*e, "volume", 1.0f);
            def.positional = number_of(*e, "positional", 0.0f) != 0.0f ? 1 : 0;
            for (const XmlElement& c : e->children) {
                if (!eng::equals_nocase(c.name, "entry")) continue;
                SoundEntry entry;
                if (const std::string* n = c.attribute("name")) entry.name = *n;
                if (const std::string* list = c.attribute("files")) add_files(entry.files, *list);
                for (const XmlElement& f : c.children) {
                    // Child elements add to the names from the "files" list. For each child the
                    // "file" attribute is tried first, then "name", then the element's text.
                    const std::string* file = f.attribute("file");
                    if (!file) file = f.attribute("name");
                    std::string_view value = file ? std::string_view(*file) : f.text;
                    if (!value.empty()) entry.files.emplace_back(value);
                }
                // An entry without a name could not be looked up and is dropped. One with a name
                // but no files is kept, so find_material can return an empty list as well as null.
                if (!entry.name.empty()) def.entries.push_back(std::move(entry));
            }
            // The map entry is made first, with the index the definition is about to take: the
            // third one gets 2. If the name is already there, emplace fails and nothing is pushed,
            // so the first definition wins and the indexes stay right.
            if (!def.name.empty() &&
                by_name_.emplace(lower_name(def.name), definitions_.size()).second)
                definitions_.push_back(std::move(def));
            // The children were handled above and are not pushed, so a row nested inside another
            // row is not found.
            continue;
        }
        if (eng::equals_nocase(e->name, "weapon")) {
            WeaponSoundRow row;
            if (const std::string* n = e->attribute("name")) row.name = *n;
            // Lowered here because weapon_by_file lowers the name it is asked for.
            if (const std::string* f = e->attribute("file")) row.model_file = lower_name(*f);
            // A repeated "fire", "end" or "extra" replaces the earlier one, while each "timed"
            // adds a clip.
            for (const XmlElement& c : e->children) {
                if (eng::equals_nocase(c.name, "fire"))
                    row.fire = clip_of(c);
                else if (eng::equals_nocase(c.name, "end"))
                    row.end = clip_of(c);
                else if (eng::equals_nocase(c.name, "extra"))
                    row.extra = clip_of(c).file;
                else if (eng::equals_nocase(c.name, "timed"))
                    row.timed.push_back(clip_of(c));
            }
            // Unlike sound definitions, weapon rows are stored even when their names repeat.
            // emplace keeps the existing key, so lookups lead to the first row.
            size_t index = weapons_.size();
            if (!row.model_file.empty()) weapon_by_file_.emplace(row.model_file, index);
            if (!row.name.empty()) weapon_by_name_.emplace(sound_name_key(row.name), index);
            weapons_.push_back(std::move(row));
            continue;
        }
        // Children are pushed in reverse so that they are popped in document order; otherwise "the
        // first one wins" would pick the last of two siblings.
        for (auto c = e->children.rbegin(); c != e->children.rend(); ++c)
            todo.push_back(&*c);
    }
    return true;
}

bool SoundTable::load(GameData& root, std::string* error)
{
    clear();
    auto bytes = root.read_named(static_cast<int>(LibraryId::sound), file_name_of_table);
    // The data folder itself is tried only when the library returns nothing. An empty file from
    // the library still counts as found and fails below.
    if (!bytes && !root.root().empty())
        bytes =
            eng::fs::read_file((std::filesystem::path(root.root()) / file_name_of_table).string());
    if (!bytes) {
        if (error) *error = "cvsound.xml is missing";
        return false;
    }
    if (bytes->empty()) {
        if (error) *error = "cvsound.xml is empty";
        note_damaged_file(std::string(file_name_of_table), "empty");
        return false;
    }
    std::string text_error;
    // The view borrows the bytes, so they must stay alive until parse returns.
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // parse reports into a local string because the log and the damage note need the reason even
    // when the caller passed no error pointer.
    if (!parse(text, &text_error)) {
        eng::log_message(2, "CV: %s", text_error.c_str());
        if (error) *error = text_error;
        note_damaged_file(std::string(file_name_of_table), text_error);
        return false;
    }
    eng::log_message(1, "CV: cvsound.xml: %zu sounds, %zu weapon rows", definitions_.size(),
                     weapons_.size());
    return true;
}

const SoundDefinition* SoundTable::find(std::string_view name) const
{
    auto hit = by_name_.find(lower_name(name));
    return hit == by_name_.end() ? nullptr : &definitions_[hit->second];
}

// Gives null for an unknown sound as well as an unknown material, with no fallback to another
// entry. The material is compared without regard to case.
const std::vector<std::string>* SoundTable::find_material(std::string_view name,
                                                          std::string_view material) const
{
    const SoundDefinition* def = find(name);
    const SoundEntry* entry = def ? def->entry(material) : nullptr;
    return entry ? &entry->files : nullptr;
}

const WeaponSoundRow* SoundTable::weapon_by_file(std::string_view model_file) const
{
    auto hit = weapon_by_file_.find(lower_name(model_file));
    return hit == weapon_by_file_.end() ? nullptr : &weapons_[hit->second];
}

// Expects a key already made by sound_name_key; a raw name with capitals or spaces finds nothing.
const WeaponSoundRow* SoundTable::weapon_by_normalised_name(std::string_view normalised) const
{
    auto hit = weapon_by_name_.find(std::string(normalised));
    return hit == weapon_by_name_.end() ? nullptr : &weapons_[hit->second];
}

const WeaponSoundRow* weapon_sound_files(const SoundTable& table, std::string_view,
                                         std::string_view model)
{
    if (model.empty()) return nullptr;
    // Builds the file name under which the rows are keyed: model "Rifle1" looks up
    // "cv_a_rifle1.cvc".
    return table.weapon_by_file("cv_a_" + lower_name(model) + ".cvc");
}

const WeaponSoundRow* normalise_sound_name(const SoundTable& table, std::string_view name)
{
    std::string key = sound_name_key(name);
    // Rows whose name is empty were never entered in the map, and an empty key names no weapon, so
    // it is answered at once.
    return key.empty() ? nullptr : table.weapon_by_normalised_name(key);
}

} // namespace cv1::data
