// A packs manifest from a stranger, read as a client reads the one a server
// sends, then turned into a registry; and the same bytes as one pack's
// definitions, written into a manifest as every peer writes it. Besides not
// crashing: a refusal says why; an accepted registry holds only numbers in
// the pack ranges, weapons in number order and texts that read as the
// records' own; the written manifest reads back as an equal document (not
// always the same bytes: a -0 written from a definition reads back as 0).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eng/json.h"
#include "game/pack/manifest.h"

using namespace tln::pack;

namespace {

void check_registry(const eng::json::Value& manifest)
{
    Registry out;
    std::string error;
    if (!registry_from_manifest(manifest, out, &error)) {
        if (error.empty()) abort();
        return;
    }
    for (size_t i = 0; i < out.weapons.size(); ++i) {
        const uint16_t id = out.weapons[i].id;
        if (id < 0x8000 || id == 0xFFFF) abort();
        if (i && out.weapons[i - 1].id > id) abort();
        if (out.weapons[i].pellets < 1 || out.weapons[i].pellets > 16) abort();
    }
    for (const PackForce& f : out.forces)
        if (f.info.id < 0x80 || f.info.id == 0xFF || std::strcmp(f.info.name, f.title.c_str()) ||
            f.title.size() > 32)
            abort();
    for (const PackItem& p : out.items) {
        // A part's force is a number up to 127 or one of the characters built.
        bool force_known = p.info.force <= 127;
        for (const PackForce& f : out.forces)
            force_known = force_known || f.info.id == p.info.force;
        if (p.info.id < 0xC000 || p.info.id == 0xFFFF || p.info.code != p.code.c_str() ||
            !force_known || p.description.size() > 120)
            abort();
    }
    for (const PackMap& m : out.maps)
        if (m.id.size() < 2 || m.id.size() > 32 || m.id.compare(0, 2, "x-") != 0) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > max_definitions_size) return 0; // longer definitions never get past the reader
    const std::string text(reinterpret_cast<const char*>(data), size);

    eng::json::Value manifest;
    if (eng::json::parse(text, manifest, nullptr, eng::json::default_max_depth))
        check_registry(manifest);

    Pack pack;
    pack.id = "fuzz";
    pack.sha256 = std::string(64, '0');
    pack.definitions = text;
    const uint32_t length = uint32_t(size);
    eng::json::Value written;
    manifest_to_json(written, {&pack, 1}, {&length, 1});
    const std::string dumped = written.dump();
    // Each entry gains members, so the written document may hold more values
    // than the reader's usual bound; each value takes a byte at least.
    eng::json::Value again;
    if (!eng::json::parse(dumped, again, nullptr, eng::json::default_max_depth, dumped.size()) ||
        !(again == written))
        abort();
    check_registry(written);
    return 0;
}
