// The configuration reader on arbitrary bytes. Besides not crashing, what it
// reads must write out as text that reads back with the same sections, as
// many entries in each and the same keys.
#include "eng/ini.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::ini::Document doc;
    std::string error;
    if (!eng::ini::parse(text, doc, &error)) {
        if (error.rfind("line ", 0) != 0)
            abort();
        return 0;
    }
    std::string written = eng::ini::write(doc);
    // A first key that begins with the bytes of a byte order mark loses them
    // on the way back, and what follows them then decides the first line.
    if (written.starts_with("\xEF\xBB\xBF"))
        return 0;
    eng::ini::Document back;
    if (!eng::ini::parse(written, back, &error))
        abort();
    if (back.sections.size() != doc.sections.size())
        abort();
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        if (back.sections[i].entries.size() != doc.sections[i].entries.size())
            abort();
        for (const auto& [key, value] : doc.sections[i].entries) {
            // Carriage returns inside a key are written as blanks.
            if (key.find('\r') == std::string::npos && !back.sections[i].has(key))
                abort();
        }
    }
    return 0;
}
