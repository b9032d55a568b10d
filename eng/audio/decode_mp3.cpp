// MPEG audio reader over libmpg123, with the ID3v2 skip and the rescan for
// data the decoder cannot synchronise on.
//
// ID3v2 tag head: "ID3", version (2 bytes), flags (1), size (4 bytes of 7
// bits each, most significant first); the tag is 10 + size bytes long.
// MPEG audio frame head (4 bytes):
//   byte 0      0xFF
//   byte 1      bits 7-5 all set; 4-3 version (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5,
//               1 reserved); 2-1 layer (3 I, 2 II, 1 III, 0 reserved); 0 no CRC
//   byte 2      bits 7-4 bit-rate index (0 free, 15 bad); 3-2 sample-rate
//               index (3 reserved); 1 padding; 0 private
//   byte 3      channel mode and the rest (not read here)
//
// libmpg123 is asked for signed 16-bit output at each frame's own rate and
// channel count, without gapless trimming and with the encoder's info frame
// decoded as audio, so every frame's samples come out as they are coded.
#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "eng/audio/decode.h"

namespace eng::audio {

namespace {

bool fail(std::string* error, const char* text)
{
    if (error) *error = text;
    return false;
}

struct Decoder {
    mpg123_handle* handle = nullptr;
    long rate = 0; // of the frames being decoded
    int channels = 0;

    explicit Decoder(bool whole_frames_fed)
    {
        // Needed by older libmpg123 only; harmless and idempotent in newer.
        static const int initialised = mpg123_init();
        if (initialised != MPG123_OK) return;
        handle = mpg123_new(nullptr, nullptr);
        if (!handle) return;
        long flags = MPG123_QUIET | MPG123_IGNORE_INFOFRAME;
        if (whole_frames_fed) flags |= MPG123_NO_READAHEAD;
        mpg123_param(handle, MPG123_FLAGS, flags, 0);
        mpg123_format_none(handle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(handle) != MPG123_OK) {
            mpg123_delete(handle);
            handle = nullptr;
        }
    }
    ~Decoder()
    {
        if (handle) mpg123_delete(handle);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Feeds the bytes and appends the samples of every frame that is then
    // complete. The first frame with samples sets the channels and the rate;
    // later frames of another channel count are dropped.
    void feed_and_drain(const uint8_t* bytes, size_t size, Pcm& out)
    {
        while (size > 0) {
            size_t part = std::min<size_t>(size, INT_MAX);
            if (mpg123_feed(handle, bytes, part) != MPG123_OK) return;
            bytes += part;
            size -= part;
        }
        int encoding = 0;
        for (;;) {
            off_t frame = 0;
            unsigned char* audio = nullptr;
            size_t length = 0;
            int status = mpg123_decode_frame(handle, &frame, &audio, &length);
            if (status == MPG123_NEW_FORMAT) {
                mpg123_getformat(handle, &rate, &channels, &encoding);
                continue;
            }
            if (status != MPG123_OK) return;
            if (!audio || length < 2 || channels < 1) continue;
            if (out.channels == 0) {
                out.channels = uint32_t(channels);
                out.sample_rate = uint32_t(rate);
            } else if (uint32_t(channels) != out.channels) {
                continue;
            }
            size_t count = length / 2;
            size_t at = out.samples.size();
            out.samples.resize(at + count);
            std::memcpy(out.samples.data() + at, audio, count * 2);
        }
    }
};

constexpr uint16_t kBitRates[2][3][16] = {
    // MPEG-1: layers I, II, III
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    // MPEG-2 and 2.5: layers I, II, III
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

} // namespace

size_t mpeg_frame_length(const uint8_t* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    int version = (p[1] >> 3) & 3;
    int layer_bits = (p[1] >> 1) & 3;
    int rate_index = p[2] >> 4;
    int sample_index = (p[2] >> 2) & 3;
    if (version == 1 || layer_bits == 0 || rate_index == 0 || rate_index == 15 || sample_index == 3)
        return 0;
    int layer = 4 - layer_bits; // 1, 2 or 3
    bool mpeg1 = version == 3;
    size_t bit_rate = kBitRates[mpeg1 ? 0 : 1][layer - 1][rate_index];
    static const size_t kSampleRates[3] = {44100, 48000, 32000};
    size_t sample_rate = kSampleRates[sample_index];
    if (version == 2) sample_rate /= 2;
    if (version == 0) sample_rate /= 4;
    size_t padding = (p[2] >> 1) & 1;
    if (layer == 1) return (bit_rate * 12000 / sample_rate + padding) * 4;
    size_t factor = layer == 3 && !mpeg1 ? 72000 : 144000;
    return bit_rate * factor / sample_rate + padding;
}

bool decode_mp3(const uint8_t* bytes, size_t size, Pcm& out, std::string* error)
{
    if (size >= 11 && std::memcmp(bytes, "ID3", 3) == 0) {
        uint64_t tag = 10 + ((uint64_t(bytes[6] & 0x7F) << 21) | (uint64_t(bytes[7] & 0x7F) << 14) |
                             (uint64_t(bytes[8] & 0x7F) << 7) | uint64_t(bytes[9] & 0x7F));
        if (tag >= size) return fail(error, "an ID3 tag and nothing after it");
        bytes += tag;
        size -= size_t(tag);
    }
    out = Pcm();
    out.channels = 0;
    {
        Decoder decoder(false);
        if (decoder.handle) decoder.feed_and_drain(bytes, size, out);
    }
    if (!out.samples.empty()) return true;

    // The rescan: every offset that holds a frame head is handed to a fresh
    // decoder as one whole frame (less at the end of the data).
    Decoder decoder(true);
    if (decoder.handle) {
        size_t pos = 0;
        while (size - pos >= 4) {
            size_t length = mpeg_frame_length(bytes + pos);
            if (length == 0) {
                ++pos;
                continue;
            }
            decoder.feed_and_drain(bytes + pos, std::min(length, size - pos), out);
            pos += std::min(length, size - pos);
        }
    }
    if (out.samples.empty()) {
        out.channels = 1;
        return fail(error, "no MPEG audio frames");
    }
    return true;
}

} // namespace eng::audio
