// The recording file. All numbers little-endian.
//
//   header
//   offset  size        field
//   0       4           magic "TLNR"
//   4       4           format u32: 2 written, 1 and 2 read
//   8       4           version u32: the game protocol version
//   12      4           match_id u32
//   16      8           started i64: Unix seconds
//   24      varint+n    server_name, n <= 128
//   ..      4+n         setup: u32 length, then a whole MatchLoad message
//   ..      varint+n    packs_digest, n <= 64                (format 2 only)
//   ..      2           pack count u16, <= 64                (format 2 only)
//   ..      varint+n    each pack name, n <= 96              (format 2 only)
//
//   block, repeated
//   0       4           raw length u32: bytes of entries, 1..64 MiB;
//                       0 is the end marker (with a stored length of 0)
//   4       4           stored length u32: bytes that follow
//   8       stored      raw length == stored length: the entries as they are;
//                       else one zlib stream (RFC 1950) that inflates to
//                       exactly raw length bytes
//
//   entry, repeated inside a block's raw bytes, never crossing its end
//   0       4           time i32: milliseconds from the opening, never
//                       decreasing
//   4       4           length u32
//   8       length      one protocol message: id byte, then body
#include "game/rules/recording.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "eng/files.h"

namespace tln {

namespace {

constexpr uint8_t magic[4] = {'T', 'L', 'N', 'R'};
// Level 1 packs a full 256 KiB block about three times faster than level 6
// for some 9 % more bytes: a server compresses the blocks of every recorded
// room on one writer thread.
constexpr int compression_level = 1;
// Deflate cannot expand by more than this (a 258-byte match in two bits),
// so a raw length beyond it is a forgery and costs no allocation.
constexpr uint64_t deflate_ratio_max = 1032;
constexpr const char* not_a_recording = "Not a match recording.";
constexpr const char* damaged_block = "A block of the recording is damaged.";
constexpr const char* too_large = "The recording is too large.";
// Offsets into a loaded recording's buffer are 32-bit.
static_assert(recording_load_max <= UINT32_MAX);

// A failed write is not noticed: a disk that fills up leaves a file that
// ends early, which the reader takes for a recording cut short.
void write_all(int fd, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        size -= size_t(n);
    }
}

void put_u32_at(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

uint32_t get_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

eng::net::Bytes header_bytes(const RecordingHeader& h)
{
    using namespace eng::net;
    Bytes out;
    out.reserve(64 + h.server_name.size() + h.setup.size() + h.packs_digest.size() +
                h.packs.size() * (recording_pack_name_max + 2));
    for (uint8_t c : magic)
        put_byte(out, c);
    put_u32(out, recording_format);
    put_u32(out, h.version);
    put_u32(out, h.match_id);
    put_u64(out, uint64_t(h.started));
    write_blob(out, h.server_name);
    put_u32(out, uint32_t(h.setup.size()));
    out.insert(out.end(), h.setup.begin(), h.setup.end());
    write_blob(out, h.packs_digest);
    const size_t packs = std::min(h.packs.size(), recording_packs_max);
    put_u16(out, uint16_t(packs));
    for (size_t i = 0; i < packs; ++i)
        write_blob(out, h.packs[i]);
    return out;
}

// Inflates one block's zlib stream onto the end of `out`, which grows with
// what the stream really yields rather than with the length the file
// claims. The header is checked here and the rest inflated raw, so the
// Adler-32 trailer is not judged: a block is good when it inflates to
// exactly `raw` bytes. A bad block leaves `out` as it was.
bool inflate_block(const uint8_t* data, uint32_t stored, uint32_t raw, std::vector<uint8_t>& out)
{
    if (stored < 2) return false;
    const unsigned cmf = data[0];
    const unsigned flg = data[1];
    if (((cmf << 8) | flg) % 31 != 0) return false;
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7) return false;
    if (flg & 0x20) return false; // a preset dictionary
    if (uint64_t(raw) > uint64_t(stored) * deflate_ratio_max + 258) return false;

    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data + 2);
    z.avail_in = stored - 2;
    const size_t base = out.size();
    size_t have = 0;
    int rc = Z_OK;
    for (;;) {
        if (base + have == out.size()) {
            if (have == raw) {
                // Full: the stream must end here without one byte more.
                uint8_t probe;
                z.next_out = &probe;
                z.avail_out = 1;
                rc = inflate(&z, Z_NO_FLUSH);
                if (z.avail_out == 0) rc = Z_DATA_ERROR;
                break;
            }
            out.resize(base + std::min<size_t>(raw, std::max<size_t>(have * 2, 65536)));
        }
        z.next_out = out.data() + base + have;
        z.avail_out = uInt(out.size() - base - have);
        rc = inflate(&z, Z_NO_FLUSH);
        have = out.size() - base - z.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (rc == Z_BUF_ERROR && z.avail_out != 0) break; // the input ran out
    }
    inflateEnd(&z);
    const bool good = rc == Z_STREAM_END && have == raw;
    out.resize(good ? base + have : base);
    return good;
}

// The heap block of a vector of `length` bytes as glibc's allocator takes
// it: its size and an 8-byte header rounded up to 16, 32 at the least.
size_t heap_block(size_t length)
{
    return length == 0 ? 0 : std::max<size_t>(32, (length + 8 + 15) & ~size_t(15));
}

} // namespace

int32_t recording_time_ms(double seconds)
{
    if (!(seconds > 0)) return 0;
    const double ms = std::trunc(seconds * 1000.0);
    return ms >= double(INT32_MAX) ? INT32_MAX : int32_t(ms);
}

// [SECTION] Writer

void append_recording_entry(std::vector<uint8_t>& block, int32_t& last_time, int32_t time,
                            const uint8_t* bytes, size_t length)
{
    last_time = std::max(last_time, time);
    const size_t at = block.size();
    block.resize(at + 8 + length);
    put_u32_at(block, at, uint32_t(last_time));
    put_u32_at(block, at + 4, uint32_t(length));
    if (length > 0) std::memcpy(block.data() + at + 8, bytes, length);
}

bool RecordingWriter::open(const std::string& path, const RecordingHeader& header)
{
    close();
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    const eng::net::Bytes head = header_bytes(header);
    write_all(fd_, head.data(), head.size());
    bytes_written = head.size();
    buffer_.clear();
    last_time_ = 0;
    return true;
}

void RecordingWriter::append(int32_t time, const uint8_t* bytes, size_t length)
{
    if (fd_ < 0) return;
    // An entry that no reader would take is not written at all.
    if (length > recording_block_raw_max - 8) return;
    if (buffer_.size() + 8 + length > recording_block_raw_max) flush_block();
    append_recording_entry(buffer_, last_time_, time, bytes, length);
    if (buffer_.size() >= recording_block_target) flush_block();
}

void RecordingWriter::flush_block()
{
    write_block(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void RecordingWriter::write_block(const uint8_t* entries, size_t size)
{
    if (fd_ < 0 || size == 0 || size > recording_block_raw_max) return;
    const uint32_t raw = uint32_t(size);
    uLongf packed_size = compressBound(raw);
    packed_.resize(packed_size);
    const bool packed_ok =
        compress2(packed_.data(), &packed_size, entries, raw, compression_level) == Z_OK &&
        packed_size != 0 && packed_size != raw;
    const uint8_t* data = packed_ok ? packed_.data() : entries;
    const uint32_t stored = packed_ok ? uint32_t(packed_size) : raw;

    uint8_t head[8];
    for (int i = 0; i < 4; ++i) {
        head[i] = uint8_t(raw >> (8 * i));
        head[4 + i] = uint8_t(stored >> (8 * i));
    }
    write_all(fd_, head, sizeof head);
    write_all(fd_, data, stored);
    bytes_written += 8 + uint64_t(stored);
}

void RecordingWriter::cut()
{
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

void RecordingWriter::close()
{
    if (fd_ < 0) return;
    flush_block();
    const uint8_t end[8] = {};
    write_all(fd_, end, sizeof end);
    ::close(fd_);
    fd_ = -1;
}

// [SECTION] Reader

size_t recording_load_budget(size_t size, size_t memory_max)
{
    const size_t scaled = size > SIZE_MAX / recording_load_ratio ? SIZE_MAX
                                                                  : size * recording_load_ratio;
    return std::min(memory_max, std::max(recording_load_floor, scaled));
}

void RecordingMessages::push_back(std::span<const uint8_t> message)
{
    offsets.push_back(uint32_t(bytes.size()));
    lengths.push_back(uint32_t(message.size()));
    bytes.insert(bytes.end(), message.begin(), message.end());
}

size_t RecordingMessages::memory() const
{
    return bytes.capacity() + (offsets.capacity() + lengths.capacity()) * sizeof(uint32_t);
}


bool RecordingReader::open(const std::string& path, RecordingHeader& header)
{
    eng::fs::FileHandle file;
    if (!file.open(path)) return false;
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(file.size, recording_list_bytes)));
    head.resize(size_t(file.read_at(0, head.data(), head.size())));
    file.close();
    eng::net::Reader in;
    in.data = head.data();
    in.size = head.size();
    return read_header(in, header);
}

bool RecordingReader::read_header(eng::net::Reader& in, RecordingHeader& h)
{
    if (in.left() < 4 || std::memcmp(in.data + in.pos, magic, 4) != 0) return false;
    in.pos += 4;
    if (in.left() < 4) return false;
    const uint32_t format = in.u32();
    if (format != 1 && format != 2) return false;
    h.version = in.u32();
    h.match_id = in.u32();
    h.started = int64_t(in.u64());
    h.server_name = in.blob(recording_server_name_max);
    if (in.left() < 4) return false;
    const uint32_t setup_size = in.u32();
    if (in.bad || setup_size > in.left()) return false;
    h.setup.assign(in.data + in.pos, in.data + in.pos + setup_size);
    in.pos += setup_size;
    h.packs_digest.clear();
    h.packs.clear();
    if (format == 2) {
        h.packs_digest = in.blob(recording_packs_digest_max);
        if (in.left() < 2) return false;
        const uint16_t count = in.u16();
        if (count > recording_packs_max || in.bad) return false;
        h.packs.reserve(count);
        for (uint16_t i = 0; i < count; ++i)
            h.packs.push_back(in.blob(recording_pack_name_max));
    }
    return !in.bad;
}

bool RecordingReader::load(const uint8_t* bytes, size_t size, RecordingHeader& header,
                           RecordingFrames& frames, bool& complete, std::string* error,
                           size_t memory_max)
{
    frames = RecordingFrames{};
    complete = false;
    eng::net::Reader in;
    in.data = bytes;
    in.size = size;
    if (!read_header(in, header)) {
        if (error) *error = not_a_recording;
        return false;
    }
    const size_t budget = recording_load_budget(size, memory_max);
    const auto refuse = [&] {
        frames = RecordingFrames{};
        complete = false;
        if (error) *error = too_large;
        return false;
    };
    // What the blocks claim, read without inflating any: more than the
    // budget is refused before it costs a byte, and the rest inflates into
    // one buffer that never moves.
    uint64_t claimed = 0;
    for (eng::net::Reader scan = in; scan.left() >= 8;) {
        const uint32_t raw = scan.u32();
        const uint32_t stored = scan.u32();
        if (raw == 0 || raw > recording_block_raw_max || stored > scan.left()) break;
        // A block that cannot inflate that far is damaged: the reading ends
        // there, and so does what it may claim.
        if (stored != raw && uint64_t(raw) > uint64_t(stored) * deflate_ratio_max + 258) break;
        scan.pos += stored;
        claimed += raw;
    }
    if (claimed > budget) return refuse();
    RecordingMessages& messages = frames.messages;
    messages.bytes.reserve(size_t(claimed));

    int32_t last_time = 0;
    while (in.left() >= 8) {
        const uint32_t raw = in.u32();
        const uint32_t stored = in.u32();
        if (raw == 0) {
            complete = true;
            break;
        }
        if (raw > recording_block_raw_max || stored > in.left()) break;
        const uint8_t* data = in.data + in.pos;
        in.pos += stored;
        const size_t start = messages.bytes.size();
        if (stored != raw) {
            if (!inflate_block(data, stored, raw, messages.bytes)) {
                if (error) *error = damaged_block;
                break;
            }
        } else {
            messages.bytes.insert(messages.bytes.end(), data, data + raw);
        }
        // An entry that would run past the block's end drops the rest of the
        // block only; times that run backwards mean the block is damaged.
        const uint8_t* block = messages.bytes.data() + start;
        bool damaged = false;
        size_t at = 0;
        while (raw - at >= 8) {
            const int32_t time = int32_t(get_u32(block + at));
            const uint32_t length = get_u32(block + at + 4);
            if (length > raw - at - 8) break;
            if (time < last_time) {
                damaged = true;
                break;
            }
            if (frames.times.size() == frames.times.capacity()) {
                // The index grows by doubling, as far as the budget allows.
                constexpr size_t per_entry = sizeof(int32_t) + 2 * sizeof(uint32_t);
                const size_t held = messages.bytes.capacity();
                const size_t room = budget > held ? (budget - held) / per_entry : 0;
                const size_t grown =
                    std::min(room, std::max<size_t>(64, 2 * frames.times.capacity()));
                if (grown <= frames.times.size()) return refuse();
                frames.times.reserve(grown);
                messages.offsets.reserve(grown);
                messages.lengths.reserve(grown);
            }
            last_time = time;
            frames.times.push_back(time);
            messages.offsets.push_back(uint32_t(start + at + 8));
            messages.lengths.push_back(length);
            at += 8 + size_t(length);
        }
        if (damaged) {
            if (error) *error = damaged_block;
            break;
        }
    }
    return true;
}

bool RecordingReader::load(const uint8_t* bytes, size_t size, RecordingHeader& header,
                           std::vector<RecordingEntry>& entries, bool& complete, std::string* error,
                           size_t memory_max)
{
    entries.clear();
    RecordingFrames frames;
    if (!load(bytes, size, header, frames, complete, error, memory_max)) return false;
    const size_t count = frames.size();
    size_t cost = frames.memory() + count * sizeof(RecordingEntry);
    for (const uint32_t length : frames.messages.lengths)
        cost += heap_block(length);
    if (cost > recording_load_budget(size, memory_max)) {
        complete = false;
        if (error) *error = too_large;
        return false;
    }
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const std::span<const uint8_t> message = frames.messages[i];
        entries.push_back({frames.times[i], {message.begin(), message.end()}});
    }
    return true;
}

} // namespace tln
