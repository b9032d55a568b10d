// The JSON reader on arbitrary bytes. Besides not crashing, whatever it
// accepts must write out as text it accepts again, and that text must be a
// fixed point of one more read and write (the first pass may normalise, for
// example -0.0 to the integer 0).
#include "eng/json.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::json::Value v;
    std::string error;
    if (!eng::json::parse(reinterpret_cast<const char*>(data), size, v, &error)) {
        if (error.empty())
            abort();
        return 0;
    }
    std::string once = v.dump();
    eng::json::Value again;
    if (!eng::json::parse(once, again, &error))
        abort();
    std::string twice = again.dump();
    eng::json::Value third;
    if (!eng::json::parse(twice, third, &error) || third.dump() != twice || !(third == again))
        abort();
    return 0;
}
