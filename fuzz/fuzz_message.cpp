// The message reader over arbitrary bytes: the first byte of each step picks
// the field to read from the rest, as a protocol decoder would.
#include <cstdint>
#include <cstdlib>

#include "eng/message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::net::Reader r{data, size};
    while (r.pos < r.size) {
        uint8_t op = r.byte();
        switch (op % 7) {
        case 0: r.byte(); break;
        case 1: r.u16(); break;
        case 2: r.u32(); break;
        case 3: r.u64(); break;
        case 4: r.f32(); break;
        case 5: {
            uint64_t before = r.pos;
            uint64_t v = r.varint();
            // A complete varint that read back must re-encode no longer than it was read.
            if (!r.bad && eng::net::varint_size(v) > r.pos - before) abort();
            break;
        }
        case 6: {
            uint64_t max = op >> 3;  // 0..31
            std::string s = r.blob(max * 8);
            if (s.size() > max * 8) abort();
            break;
        }
        }
        if (r.pos > r.size) abort();
    }
    return 0;
}
