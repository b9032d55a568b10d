// The sound table: named sound definitions ("events") with their entries
// and variant files, and the weapon sound rows, read from "cvsound.xml".
//
// Corvane's schema is not documented; this reader takes a tolerant
// stand-in (element and attribute names compare without regard to case):
//     <event name="Walk" near="2" far="30" volume="1" positional="1">
//       <entry name="Soil"> <file>walk/soil1.wav</file> ... </entry>
//       <entry name="Metal" files="walk/metal1.wav;walk/metal2.wav"/>
//     </event>
//     <weapon name="AK-47" file="cv_a_ak47.cvc">
//       <fire file=".." near=".." far=".." volume=".."/>  <end .../>
//       <extra file=".."/>  <timed .../> <timed .../>
//     </weapon>
// anywhere below the root. Missing numbers are near 0, far 0, volume 1,
// not positional. Distances are in metres. A built table is read-only;
// loading runs on the loading thread, lookups on any thread afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cv1::data {

class GameData;

struct SoundEntry {
    std::string name;
    std::vector<std::string> files; // the variants
};

struct SoundDefinition {
    std::string name;
    float near = 0.0f;
    float far = 0.0f;
    float volume = 1.0f;
    uint8_t positional = 0;
    std::vector<SoundEntry> entries;

    // Entry names compare without regard to ASCII case.
    const SoundEntry* entry(std::string_view entry_name) const;
};

struct SoundClip {
    std::string file;
    float near = 0.0f;
    float far = 0.0f;
    float volume = 1.0f;
};

struct WeaponSoundRow {
    std::string name;
    std::string model_file; // "cv_a_<model>.cvc", lower case
    SoundClip fire;
    SoundClip end;
    std::string extra; // preloaded only
    std::vector<SoundClip> timed;
};

class SoundTable {
public:
    // Reads "cvsound.xml" from the sound library, else from the data
    // folder itself. False with an error text when it is missing, empty or
    // unreadable as XML; the table is then empty.
    bool load(GameData& root, std::string* error);
    bool parse(std::string_view text, std::string* error);
    void clear();

    // Names compare without regard to ASCII case.
    const SoundDefinition* find(std::string_view name) const;
    // The variant files of the definition's entry (a material's name or
    // another word); null when either is missing.
    const std::vector<std::string>* find_material(std::string_view name,
                                                  std::string_view material) const;

    const std::vector<SoundDefinition>& definitions() const { return definitions_; }
    const std::vector<WeaponSoundRow>& weapons() const { return weapons_; }
    const WeaponSoundRow* weapon_by_file(std::string_view model_file) const;
    const WeaponSoundRow* weapon_by_normalised_name(std::string_view normalised) const;

private:
    std::vector<SoundDefinition> definitions_;
    std::vector<WeaponSoundRow> weapons_;
    std::unordered_map<std::string, size_t> by_name_;
    std::unordered_map<std::string, size_t> weapon_by_file_;
    std::unordered_map<std::string, size_t> weapon_by_name_;
};

// The weapon name folded for lookups: ASCII letters lowered, everything but
// letters and digits dropped ("AK-47" and "ak47" meet).
std::string sound_name_key(std::string_view name);

// The row of the weapon's model sound file, "cv_a_" + lower-cased model +
// ".cvc"; none when the model is empty or has no row. The weapon's name
// plays no part in this lookup (normalise_sound_name is the name lookup).
const WeaponSoundRow* weapon_sound_files(const SoundTable& table, std::string_view name,
                                         std::string_view model);
// The row whose name has the same sound_name_key as `name`; none without.
const WeaponSoundRow* normalise_sound_name(const SoundTable& table, std::string_view name);

} // namespace cv1::data
