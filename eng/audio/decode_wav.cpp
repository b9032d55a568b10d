// RIFF WAVE reader and the IMA ADPCM decoder.
//
// RIFF WAVE (little-endian):
//   0   "RIFF"      4  file size - 8 (not used)     8  "WAVE"
//   12  chunks: id (4 bytes), declared size (u32), body; a body of odd size
//       is followed by one pad byte.
// "fmt " body (offsets from the chunk head):
//   +8  format tag (1 PCM, 3 float, 17 IMA ADPCM, 0xFFFE extensible)
//   +10 channels    +12 sample rate (read as signed)   +16 bytes a second
//   +20 block align +22 bits a sample                  +24 extension size
//   +32 first two bytes of the extensible format's sub-format id
// "data" body: the samples. A later "data" chunk replaces an earlier one.
//
// IMA ADPCM block: per channel a 4-byte head (predictor i16, step index,
// reserved), then the codes: mono two per byte, low nibble first; stereo in
// groups of 8 bytes, 4 for the left channel's 8 codes, then 4 for the right.
#include <algorithm>
#include <cstring>

#include "eng/audio/decode.h"

namespace eng::audio {

namespace {

uint16_t u16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t u32(const uint8_t* p)
{
    return uint32_t(u16(p)) | (uint32_t(u16(p + 2)) << 16);
}

bool fail(std::string* error, const char* text)
{
    if (error) *error = text;
    return false;
}

constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct AdpcmChannel {
    int predictor = 0;
    int index = 0;

    int16_t decode(int code)
    {
        int step = kStepTable[index];
        int difference = step >> 3;
        if (code & 4) difference += step;
        if (code & 2) difference += step >> 1;
        if (code & 1) difference += step >> 2;
        predictor += (code & 8) ? -difference : difference;
        predictor = std::clamp(predictor, -32768, 32767);
        index = std::clamp(index + kIndexTable[code], 0, 88);
        return int16_t(predictor);
    }
};

} // namespace

bool decode_ima_adpcm(const uint8_t* data, size_t size, uint32_t channels, uint32_t block_align,
                      Pcm& out)
{
    if (channels != 1 && channels != 2) return false;
    if (block_align < 4 * channels) return false;
    const size_t head = 4 * channels;
    const size_t blocks = size / block_align;
    // Each byte after the heads yields two samples: bounded by the data.
    out.samples.reserve(out.samples.size() + blocks * (channels + 2 * (block_align - head)));
    for (size_t b = 0; b < blocks; ++b) {
        const uint8_t* block = data + b * block_align;
        AdpcmChannel state[2];
        for (uint32_t c = 0; c < channels; ++c) {
            const uint8_t* h = block + 4 * c;
            state[c].predictor = int16_t(u16(h));
            state[c].index = std::min<int>(h[2], 88);
            out.samples.push_back(int16_t(state[c].predictor));
        }
        const uint8_t* codes = block + head;
        const size_t length = block_align - head;
        if (channels == 1) {
            for (size_t i = 0; i < length; ++i) {
                out.samples.push_back(state[0].decode(codes[i] & 15));
                out.samples.push_back(state[0].decode(codes[i] >> 4));
            }
            continue;
        }
        for (size_t g = 0; g + 8 <= length; g += 8) {
            int16_t left[8], right[8];
            for (int i = 0; i < 4; ++i) {
                left[2 * i] = state[0].decode(codes[g + i] & 15);
                left[2 * i + 1] = state[0].decode(codes[g + i] >> 4);
            }
            for (int i = 0; i < 4; ++i) {
                right[2 * i] = state[1].decode(codes[g + 4 + i] & 15);
                right[2 * i + 1] = state[1].decode(codes[g + 4 + i] >> 4);
            }
            for (int i = 0; i < 8; ++i) {
                out.samples.push_back(left[i]);
                out.samples.push_back(right[i]);
            }
        }
    }
    return !out.samples.empty();
}

bool decode_wav(const uint8_t* bytes, size_t size, Pcm& out, std::string* error)
{
    out = Pcm();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF WAVE file");
    if (size < 20) return fail(error, "no format or data chunk");

    uint32_t tag = 0, channels = 0, block_align = 0, bits = 0;
    int32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t data_length = 0;
    // 64-bit positions: a forged size cannot wrap the walk back.
    uint64_t pos = 12;
    while (size - pos >= 8) {
        const uint8_t* chunk = bytes + pos;
        uint32_t declared = u32(chunk + 4);
        size_t usable = size_t(std::min<uint64_t>(declared, size - pos - 8));
        if (std::memcmp(chunk, "fmt ", 4) == 0 && usable >= 16) {
            tag = u16(chunk + 8);
            channels = u16(chunk + 10);
            rate = int32_t(u32(chunk + 12));
            block_align = u16(chunk + 20);
            bits = u16(chunk + 22);
            if (tag == 0xFFFE && usable >= 26) tag = u16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            data_length = usable;
        }
        pos += 8 + uint64_t(declared) + (declared & 1);
        if (pos > size) break;
    }
    if (!data || channels == 0 || rate <= 0) return fail(error, "no format or data chunk");

    out.channels = channels;
    out.sample_rate = uint32_t(rate);
    out.samples.clear();
    std::vector<int16_t>& s = out.samples;
    if (tag == 1) {
        switch (bits) {
        case 8:
            s.resize(data_length);
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = int16_t((int(data[i]) - 128) * 256);
            break;
        case 16:
            s.resize(data_length / 2);
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = int16_t(u16(data + 2 * i));
            break;
        case 24:
            s.resize(data_length / 3);
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = int16_t(u16(data + 3 * i + 1));
            break;
        case 32:
            s.resize(data_length / 4);
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = int16_t(u16(data + 4 * i + 2));
            break;
        default:
            return fail(error, "unsupported PCM sample width");
        }
    } else if (tag == 3 && bits == 32) {
        s.resize(data_length / 4);
        for (size_t i = 0; i < s.size(); ++i) {
            uint32_t word = u32(data + 4 * i);
            float x;
            std::memcpy(&x, &word, 4);
            // NaN has no sample value; it is taken as silence.
            if (x < -1.0f)
                s[i] = -32767;
            else if (x >= -1.0f)
                s[i] = int16_t(std::min(x, 1.0f) * 32767.0f);
            else
                s[i] = 0;
        }
    } else if (tag == 17) {
        if (!decode_ima_adpcm(data, data_length, channels, block_align, out))
            return fail(error, "bad IMA ADPCM data");
    } else {
        return fail(error, "unsupported WAVE codec");
    }
    if (s.empty()) return fail(error, "empty sound");
    return true;
}

bool decode(const uint8_t* bytes, size_t size, Pcm& out, std::string* error)
{
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0)
        return decode_wav(bytes, size, out, error);
    return decode_mp3(bytes, size, out, error);
}

} // namespace eng::audio
