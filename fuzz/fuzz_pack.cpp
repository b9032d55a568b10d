// A pack image from a stranger (a server offers it) through the reader and
// then the content checks, as the pack load does. Besides not crashing: a
// failed reading always says why, every file a successful reading lists
// lies inside the image, and the reading with digests is never kinder than
// the one without.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/pack/contents.h"
#include "game/pack/pack_file.h"

using namespace tln::pack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pack unverified;
    std::string error;
    const bool read_unverified = read_pack(data, size, unverified, &error, false);
    if (!read_unverified && error.empty()) abort();

    Pack pack;
    error.clear();
    if (!read_pack(data, size, pack, &error, true)) {
        if (error.empty()) abort();
        return 0;
    }
    if (!read_unverified) abort();
    for (const PackFile& file : pack.files)
        if (file_bytes(data, size, file).size() != file.size) abort();
    error.clear();
    const bool contents_ok = check_contents(pack, data, size, &error, max_picture_side);
    if (!contents_ok && error.empty()) abort();
    // The client's smaller limit refuses at least what the larger one does.
    if (!contents_ok && check_contents(pack, data, size, nullptr, 1024)) abort();
    return 0;
}
