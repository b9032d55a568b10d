// Feeds arbitrary bytes to the message reader as one message: the id byte
// picks a body layout that uses every field form. The reader must stay in
// its span, and a body it accepts must survive being written again and read
// back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/proto/framing.h"

using namespace tln::proto;

namespace {

// The codes a layout row is built from. f_end closes a row and has no bytes in the message; the
// numbers after some names are the limits passed to the reader and writer.
enum Field : uint8_t {
    f_byte, f_flag, f_enum12, f_u16, f_u32, f_u64, f_i16, f_i32, f_float, f_vec3, f_angle, f_varint,
    f_string16, f_string4096, f_bytes64, f_loadout, f_u16_list32, f_string_list8, f_end
};

// Each row must end in f_end, since both loops stop only there. A row left without it would go on
// into its zero-filled tail, and zero is f_byte. The last row uses all eight places, so a longer
// one needs a wider array.
const Field layouts[8][8] = {
    {f_string16, f_byte, f_flag, f_end},
    {f_u16, f_u32, f_u64, f_i16, f_i32, f_end},
    {f_float, f_vec3, f_angle, f_end},
    {f_varint, f_bytes64, f_end},
    {f_byte, f_loadout, f_u16_list32, f_end},
    {f_string_list8, f_enum12, f_end},
    {f_string4096, f_angle, f_float, f_flag, f_end},
    {f_enum12, f_string16, f_string16, f_u16_list32, f_vec3, f_loadout, f_varint, f_end},
};

// What a body held, sorted by type rather than by field. Only the layout tells which entry belongs
// to which field, so both functions must walk the same row. Floats compare by value: a NaN would
// differ from itself and fail the round trip.
struct Values {
    std::vector<uint64_t> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<std::vector<uint16_t>> lists;
    bool operator==(const Values&) const = default;
};

// Reads on without looking for failure; the caller asks the reader once at the end. Each field
// adds its entries even if its read failed.
void read_fields(const Field* layout, Reader& r, Values& v) {
    for (; *layout != f_end; ++layout) {
        switch (*layout) {
        case f_byte: v.ints.push_back(r.byte()); break;
        case f_flag: v.ints.push_back(r.read_flag()); break;
        case f_enum12: v.ints.push_back(r.read_enum(12)); break;
        case f_u16: v.ints.push_back(r.u16()); break;
        case f_u32: v.ints.push_back(r.u32()); break;
        case f_u64: v.ints.push_back(r.u64()); break;
        // Widening extends the sign, so -2 is kept as 0xFFFFFFFFFFFFFFFE; the writer's cast to 16
        // bits gives -2 again.
        case f_i16: v.ints.push_back(static_cast<uint64_t>(r.read_i16())); break;
        case f_i32: v.ints.push_back(static_cast<uint64_t>(r.read_i32())); break;
        case f_float: v.floats.push_back(r.read_float()); break;
        case f_vec3: {
            const eng::Vec3 p = r.read_vec3();
            v.floats.insert(v.floats.end(), {p.x, p.y, p.z});
            break;
        }
        case f_angle: v.floats.push_back(r.read_angle16()); break;
        case f_varint: v.ints.push_back(r.varint()); break;
        case f_string16: v.strings.emplace_back(); r.read_string(v.strings.back(), 16); break;
        case f_string4096: v.strings.emplace_back(); r.read_string(v.strings.back(), 4096); break;
        case f_bytes64: v.blobs.emplace_back(); r.read_bytes(v.blobs.back(), 64); break;
        case f_loadout: {
            tln::Loadout l;
            r.read_loadout(l);
            v.lists.emplace_back(l.weapons.begin(), l.weapons.end());
            break;
        }
        case f_u16_list32: v.lists.emplace_back(); r.read_u16_list(v.lists.back(), 32); break;
        case f_string_list8: {
            std::vector<std::string> names;
            r.read_list(names, 8, 1, [](Reader& rd, std::string& s) { rd.read_string(s, 24); });
            // The names share one vector with other strings, so their number goes into ints. Names
            // "a" and "b" followed by an enum of 3 leave ints {2, 3}.
            v.ints.push_back(names.size());
            v.strings.insert(v.strings.end(), names.begin(), names.end());
            break;
        }
        case f_end: break;
        }
    }
}

// One cursor per vector, moved in the order read_fields filled it. Nothing checks the bounds, so v
// must come from the same layout.
void write_fields(const Field* layout, const Values& v, Bytes& out) {
    size_t i = 0, f = 0, s = 0, b = 0, l = 0;
    for (; *layout != f_end; ++layout) {
        switch (*layout) {
        case f_byte:
        case f_flag:
        case f_enum12: write_byte(out, static_cast<uint8_t>(v.ints[i++])); break;
        case f_u16: write_u16(out, static_cast<uint16_t>(v.ints[i++])); break;
        case f_u32: write_u32(out, static_cast<uint32_t>(v.ints[i++])); break;
        case f_u64: write_u64(out, v.ints[i++]); break;
        case f_i16: write_i16(out, static_cast<int16_t>(v.ints[i++])); break;
        case f_i32: write_i32(out, static_cast<int32_t>(v.ints[i++])); break;
        case f_float: write_float(out, v.floats[f++]); break;
        case f_vec3:
            write_vec3(out, eng::Vec3{v.floats[f], v.floats[f + 1], v.floats[f + 2]});
            f += 3;
            break;
        case f_angle: write_angle16(out, v.floats[f++]); break;
        case f_varint: eng::net::put_varint(out, v.ints[i++]); break;
        case f_string16: write_string(out, v.strings[s++], 16); break;
        case f_string4096: write_string(out, v.strings[s++], 4096); break;
        case f_bytes64: write_bytes(out, v.blobs[b++], 64); break;
        case f_loadout:
            // The ids go out bare, with no count before them, unlike the u16 list below.
            for (uint16_t id : v.lists[l]) write_u16(out, id);
            ++l;
            break;
        case f_u16_list32: write_u16_list(out, v.lists[l++], 32); break;
        case f_string_list8: {
            const size_t n = write_count(out, v.ints[i++], 8);
            for (size_t k = 0; k < n; ++k) write_string(out, v.strings[s++], 24);
            break;
        }
        case f_end: break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    (void)msg_name(data[0]);
    const Msg id = static_cast<Msg>(data[0]);
    Reader r;
    // The id is taken from the message itself, so opening it must succeed.
    if (!open_body({data, size}, id, r)) std::abort();
    // An id byte of 13 picks row 5, the string list followed by an enum.
    const Field* layout = layouts[data[0] % 8];

    Values first;
    read_fields(layout, r, first);
    // Checked before acceptance, so that a refused body is held to it too.
    if (r.pos > r.size) std::abort();
    if (!r.accepted()) return 0;

    Bytes again = begin_message(id);
    write_fields(layout, first, again);
    Reader r2;
    if (!open_body(again, id, r2)) std::abort();
    Values second;
    read_fields(layout, r2, second);
    // Compares values, not bytes, so the input may differ from what was written.
    if (!r2.accepted() || !(second == first)) std::abort();
    return 0;
}
