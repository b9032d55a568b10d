// Bodies of the content and request messages (after the id byte):
//
//   121 ManifestPart          169 ContentRequest        60 Request
//   index  u16                pack    str<=64           op       byte
//   count  u16                offset  u32               item     u16
//   data   block<=0xC000      cancel  bool              kind     u16
//                                                       match    u32
//   122 ContentChunk                                    approval str<=40
//   pack         str<=64
//   size         u32          A block is a varint count and that many bytes;
//   offset       u32          a count above its maximum or the bytes left
//   data         block<=0x6000  fails the message.
//   error        str<=200
//   queue_place  u16
#include "game/proto/content.h"

#include <algorithm>

#include "game/proto/tagged_decode.h"

namespace tln::proto {

using detail::decode_with;

// [SECTION] Content

void write_manifest_part(Bytes& out, const ManifestPart& p)
{
    // The three writes fix the wire order that read_manifest_part repeats; data above 0xC000 bytes
    // loses its tail without a sign to the caller.
    write_u16(out, p.index);
    write_u16(out, p.count);
    write_bytes(out, p.data, manifest_piece_max);
}

void read_manifest_part(ManifestPart& p, Reader& in)
{
    p.index = in.u16();
    p.count = in.u16();
    in.read_bytes(p.data, manifest_piece_max);
}

Bytes encode_manifest_part(const ManifestPart& p)
{
    Bytes out = begin_message(Msg::ManifestPart);
    write_manifest_part(out, p);
    return out;
}

// Fields go straight into out as they are read, while acceptance depends on the whole body, so a
// false result can leave out partly overwritten. Use it only on true.
bool decode_manifest_part(std::span<const uint8_t> message, ManifestPart& out)
{
    return decode_with(message, Msg::ManifestPart,
                       [&](Reader& in) { read_manifest_part(out, in); });
}

size_t manifest_piece_count(size_t length)
{
    // Adding 49151 before dividing by 49152 rounds up: 49152 bytes give 1 and 49153 give 2. A
    // length of 0 divides to 0, which the max raises to the one empty piece.
    return std::max<size_t>(1, (length + manifest_piece_max - 1) / manifest_piece_max);
}

std::vector<Bytes> encode_manifest_parts(std::string_view manifest)
{
    const size_t count = manifest_piece_count(manifest.size());
    std::vector<Bytes> parts;
    // The count travels as a uint16, so a larger one would wrap in the cast below. An empty vector
    // can only mean refusal, since even an empty manifest yields one message.
    if (count > UINT16_MAX) return parts;
    parts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t from = i * manifest_piece_max;
        // The subtraction cannot wrap: from is 0 for an empty manifest and below its size
        // otherwise. 100000 bytes make pieces of 49152, 49152 and 1696, the last starting at
        // 98304.
        const size_t n = std::min(manifest_piece_max, manifest.size() - from);
        Bytes out = begin_message(Msg::ManifestPart);
        // Same fields and order as write_manifest_part, but taken straight from the manifest's
        // memory, which spares a copy into a ManifestPart. A layout change has to be made in both,
        // and in read_manifest_part.
        write_u16(out, uint16_t(i));
        write_u16(out, uint16_t(count));
        write_bytes(out, std::span(reinterpret_cast<const uint8_t*>(manifest.data()) + from, n),
                    manifest_piece_max);
        parts.push_back(std::move(out));
    }
    return parts;
}

void write_content_request(Bytes& out, const ContentRequest& r)
{
    write_string(out, r.pack, pack_id_max);
    write_u32(out, r.offset);
    write_flag(out, r.cancel);
}

Bytes encode_content_request(const ContentRequest& r)
{
    Bytes out = begin_message(Msg::ContentRequest);
    write_content_request(out, r);
    return out;
}

bool decode_content_request(std::span<const uint8_t> message, ContentRequest& out)
{
    return decode_with(message, Msg::ContentRequest, [&](Reader& in) {
        in.read_string(out.pack, pack_id_max);
        out.offset = in.u32();
        out.cancel = in.read_flag();
    });
}

void write_content_chunk(Bytes& out, const ContentChunk& c)
{
    write_string(out, c.pack, pack_id_max);
    write_u32(out, c.size);
    write_u32(out, c.offset);
    // A cut here would leave size and offset as they stand, so the bytes past 0x6000 would be
    // missing unless sent again at their own offset.
    write_bytes(out, c.data, pack_part_max);
    write_string(out, c.error, content_error_max);
    write_u16(out, c.queue_place);
}

void read_content_chunk(ContentChunk& c, Reader& in)
{
    in.read_string(c.pack, pack_id_max);
    c.size = in.u32();
    c.offset = in.u32();
    in.read_bytes(c.data, pack_part_max);
    in.read_string(c.error, content_error_max);
    c.queue_place = in.u16();
}

Bytes encode_content_chunk(const ContentChunk& c)
{
    Bytes out = begin_message(Msg::ContentChunk);
    write_content_chunk(out, c);
    return out;
}

bool decode_content_chunk(std::span<const uint8_t> message, ContentChunk& out)
{
    return decode_with(message, Msg::ContentChunk,
                       [&](Reader& in) { read_content_chunk(out, in); });
}

// [SECTION] Requests

void write_request(Bytes& out, const Request& r)
{
    write_byte(out, r.op);
    write_u16(out, r.item);
    write_u16(out, r.kind);
    write_u32(out, r.match);
    write_string(out, r.approval, approval_max);
}

Bytes encode_request(const Request& r)
{
    Bytes out = begin_message(Msg::Request);
    write_request(out, r);
    return out;
}

bool decode_request(std::span<const uint8_t> message, Request& out)
{
    return decode_with(message, Msg::Request, [&](Reader& in) {
        // Read as a plain byte and not with read_enum, which would turn an unknown operation such
        // as 13 into 0, and 0 is shop, a valid request.
        out.op = in.byte();
        out.item = in.u16();
        out.kind = in.u16();
        out.match = in.u32();
        in.read_string(out.approval, approval_max);
    });
}

} // namespace tln::proto
