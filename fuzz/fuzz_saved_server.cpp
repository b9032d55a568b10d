// A saved server's address as the settings file gives it: the entry made
// from it keeps a port in 1..65535 and an address that prefixes the text,
// and its address text reads back as the same entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tln::ServerEntry entry = tln::ServerEntry::from_saved({"name", text});
    if (entry.port == 0) abort();
    if (text.compare(0, entry.address.size(), entry.address) != 0) abort();
    const tln::ServerEntry again = tln::ServerEntry::from_saved({"name", entry.address_text()});
    if (again.address != entry.address || again.port != entry.port) abort();
    return 0;
}
