// Sound decoding: the WAVE chunk walk and every sample format, IMA ADPCM
// against sox's decoding of the same files, MP3 through the frame loop and
// the rescan, and the error texts of bad files.
#include "eng/audio/decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "eng/files.h"

namespace {

using eng::audio::Pcm;
using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits little-endian on any host and drops the rest, which is why put32 can pass
// its value unmasked for the lower half.
void put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, v);
    put16(b, v >> 16);
}

// A declared size of 0 or more replaces the true one, so a test can forge it; the parameter is 64
// bits wide so that 0xFFFFFFFF still fits beside the -1 default. No pad byte is written: a caller
// that puts another chunk after an odd-sized body adds it itself.
void chunk(Bytes& b, const char* id, const Bytes& body, int64_t declared = -1)
{
    b.insert(b.end(), id, id + 4);
    put32(b, declared < 0 ? uint32_t(body.size()) : uint32_t(declared));
    b.insert(b.end(), body.begin(), body.end());
}

// The fields of a "fmt " chunk, by default 16-bit mono PCM. Nothing is derived from anything else:
// a test that changes bits or channels keeps block_align at 2 unless it sets that too, so the PCM
// and float tests also show that the sample width is taken from bits.
struct Format {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t block_align = 2;
    uint16_t bits = 16;
    int extensible_tag = -1; // sub-format of a 0xFFFE format

    Bytes body() const
    {
        Bytes b;
        put16(b, extensible_tag >= 0 ? 0xFFFE : tag);
        put16(b, channels);
        put32(b, rate);
        put32(b, rate * block_align);
        put16(b, block_align);
        put16(b, bits);
        // The plain body is 16 bytes. The extension adds its own size field and the 22 bytes that
        // field counts: valid bits (2), channel mask (4) and a 16-byte sub-format identifier that
        // begins with the real tag. That makes 40 in all.
        if (extensible_tag >= 0) {
            put16(b, 22);
            put16(b, bits);
            put32(b, 0);
            put16(b, uint16_t(extensible_tag));
            for (int i = 0; i < 14; ++i)
                b.push_back(0);
        }
        return b;
    }
};

Bytes riff_head()
{
    // The RIFF size stays 0 in the files built from this head, so the tests that decode them also
    // show that the reader does not depend on it.
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    return b;
}

Bytes wav(const Format& f, const Bytes& data)
{
    Bytes b = riff_head();
    chunk(b, "fmt ", f.body());
    chunk(b, "data", data);
    return b;
}

bool decode(const Bytes& b, Pcm& out, std::string* error = nullptr)
{
    return eng::audio::decode(b.data(), b.size(), out, error);
}

std::string error_of(const Bytes& b)
{
    Pcm out;
    // The placeholder tells a failure that wrote no text apart from one that did: it would show up
    // in the caller's comparison.
    std::string error = "(none)";
    EXPECT_FALSE(decode(b, out, &error));
    return error;
}

Bytes fixture(const char* name)
{
    auto bytes = eng::fs::read_file(std::string(TLN_SOURCE_DIR) + "/eng/tests/data/audio/" + name);
    // An ASSERT cannot be used in a function that returns a value, so a missing file is recorded
    // here and an empty buffer goes back in place of reading an empty optional.
    EXPECT_TRUE(bytes) << name;
    return bytes ? *bytes : Bytes();
}

Bytes floats(std::initializer_list<float> values)
{
    Bytes b;
    for (float v : values) {
        // The bit pattern is copied rather than converted, then written low byte first: 0.5f is
        // 0x3F000000 and becomes 00 00 00 3F.
        uint32_t w;
        std::memcpy(&w, &v, 4);
        put32(b, w);
    }
    return b;
}

// [SECTION] WAVE sample formats

TEST(DecodeWav, PcmWidthsKeepTheUpperSixteenBits)
{
    struct Case {
        const char* what;
        uint16_t bits;
        Bytes data;
        std::vector<int16_t> expected;
    };
    // Eight-bit samples are unsigned and are scaled as (v - 128) * 256, so 255 gives 127 * 256 =
    // 32512 and 0 gives -32768. The wider formats keep their top two bytes: AA 34 12 is 0x1234AA
    // and gives 0x1234.
    const Case cases[] = {
        {"8-bit is offset by 128", 8, {128, 0, 255, 129}, {0, -32768, 32512, 256}},
        {"16-bit is copied", 16, {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80}, {0x1234, -1, -32768}},
        {"24-bit drops the low byte", 24, {0xAA, 0x34, 0x12, 0x01, 0x00, 0x80}, {0x1234, -32768}},
        {"32-bit drops the low two bytes",
         32,
         {0xAA, 0xBB, 0x34, 0x12, 1, 2, 0xFF, 0x7F},
         {0x1234, 0x7FFF}},
        {"a trailing part sample is ignored", 16, {1, 0, 2, 0, 3}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Format f;
        f.bits = c.bits;
        Pcm out;
        ASSERT_TRUE(decode(wav(f, c.data), out));
        EXPECT_EQ(out.channels, 1u);
        EXPECT_EQ(out.sample_rate, 22050u);
        EXPECT_EQ(out.samples, c.expected);
    }
}

TEST(DecodeWav, FloatSamplesAreClampedAndTruncated)
{
    Format f;
    f.tag = 3;
    f.bits = 32;
    f.block_align = 4;
    Pcm out;
    ASSERT_TRUE(
        decode(wav(f, floats({1.5f, -2.0f, 0.5f, -0.5f, 1.0f, -1.0f, NAN, -INFINITY})), out));
    // Values are clamped to -1..1, multiplied by 32767 and cut toward zero: 0.5 gives 16383.5 and
    // so 16383, and -0.5 gives -16383, not -16384. The scale is symmetric, so even minus infinity
    // stops at -32767. NaN becomes silence.
    EXPECT_EQ(out.samples,
              (std::vector<int16_t>{32767, -32767, 16383, -16383, 32767, -32767, 0, -32767}));
}

TEST(DecodeWav, ExtensibleFormatUsesItsSubFormat)
{
    Format f;
    f.channels = 2;
    f.extensible_tag = 1;
    Pcm out;
    ASSERT_TRUE(decode(wav(f, {1, 0, 2, 0, 3, 0}), out));
    EXPECT_EQ(out.channels, 2u);
    // The sample count need not be a multiple of the channels.
    EXPECT_EQ(out.samples, (std::vector<int16_t>{1, 2, 3}));

    // The same Pcm is decoded into again: the single sample expected below shows that a new
    // decoding replaces the old samples instead of adding to them.
    f.extensible_tag = 3;
    f.bits = 32;
    ASSERT_TRUE(decode(wav(f, floats({0.5f})), out));
    EXPECT_EQ(out.samples, (std::vector<int16_t>{16383}));
}

TEST(DecodeWav, UnsupportedFormatsAreNamed)
{
    // The two texts separate two decisions. An unknown width under the PCM tag is a width error,
    // while a float format that is not 32 bits wide counts as an unsupported codec.
    struct Case {
        const char* what;
        Format format;
        const char* error;
    };
    Format twelve_bit;
    twelve_bit.bits = 12;
    Format double_float;
    double_float.tag = 3;
    double_float.bits = 64;
    Format mp3_in_wave;
    mp3_in_wave.tag = 0x55;
    Format short_extensible; // too short to hold a sub-format
    // extensible_tag stays -1, so body() writes this tag with the bare 16 bytes and no extension
    // behind it.
    short_extensible.tag = 0xFFFE;
    const Case cases[] = {
        {"12-bit PCM", twelve_bit, "unsupported PCM sample width"},
        {"64-bit float", double_float, "unsupported WAVE codec"},
        {"MPEG in WAVE", mp3_in_wave, "unsupported WAVE codec"},
        {"extensible without its extension", short_extensible, "unsupported WAVE codec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The data chunk is not empty, so the refusal can only come from the format.
        EXPECT_EQ(error_of(wav(c.format, Bytes(8, 1))), c.error);
    }
}

// [SECTION] WAVE chunk walk

TEST(DecodeWav, ChunksAreFoundInAnyOrderWithPadBytes)
{
    Format f;
    Bytes data = {5, 0, 6, 0};

    // The data comes before the format that explains it, so the reader has to remember where it
    // was until the walk is done.
    Bytes data_first = riff_head();
    chunk(data_first, "data", data);
    chunk(data_first, "fmt ", f.body());

    // If the pad byte were not skipped, the next chunk id would be read one byte early and the
    // format never found.
    Bytes odd = riff_head();
    chunk(odd, "LIST", {1, 2, 3});
    odd.push_back(0); // the pad byte of an odd-sized chunk
    chunk(odd, "fmt ", f.body());
    chunk(odd, "data", data);

    // The last data chunk wins, even though a format and a data chunk were both known before it.
    // Taking the first would give the single sample 0x0909.
    Bytes replaced = riff_head();
    chunk(replaced, "data", {9, 9});
    chunk(replaced, "fmt ", f.body());
    chunk(replaced, "data", data);

    // A format chunk of 14 bytes is below the 16 needed; it is passed over, and the complete one
    // after it is used.
    Bytes short_format_skipped = riff_head();
    chunk(short_format_skipped, "fmt ", Bytes(14, 0));
    chunk(short_format_skipped, "fmt ", f.body());
    chunk(short_format_skipped, "data", data);

    for (const Bytes* b : {&data_first, &odd, &replaced, &short_format_skipped}) {
        Pcm out;
        ASSERT_TRUE(decode(*b, out));
        EXPECT_EQ(out.samples, (std::vector<int16_t>{5, 6}));
    }
}

TEST(DecodeWav, StatedSizesBeyondTheFileAreCutToIt)
{
    Format f;
    // A data chunk that claims 4 GiB holds what the file holds.
    Bytes forged = riff_head();
    chunk(forged, "fmt ", f.body());
    chunk(forged, "data", {1, 0, 2, 0, 3, 0}, 0xFFFFFFF0);
    Pcm out;
    ASSERT_TRUE(decode(forged, out));
    EXPECT_EQ(out.samples, (std::vector<int16_t>{1, 2, 3}));
    // A buffer reserved from the claimed size would hold about two billion samples; the bound is
    // loose enough for ordinary vector growth.
    EXPECT_LT(out.samples.capacity(), 1024u); // nothing sized from the claim

    // A chunk before the format that claims more than the file ends the walk.
    Bytes lost = riff_head();
    // The claim covers the valid chunks that follow, so they count as part of the junk and are not
    // searched for.
    chunk(lost, "junk", {0, 0}, 0xFFFFFFFF);
    chunk(lost, "fmt ", f.body());
    chunk(lost, "data", {1, 0});
    EXPECT_EQ(error_of(lost), "no format or data chunk");
}

TEST(DecodeWav, BadHeadsAndFormatsGiveTheirTexts)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // Changes one thing in a good format and adds two samples of data, so that the changed field
    // alone is what makes the file fail.
    auto with = [](auto change) {
        Format f;
        change(f);
        return wav(f, {1, 0, 2, 0});
    };
    Bytes riff12 = riff_head();
    Bytes riff19 = riff_head();
    // Seven of the eight bytes of a chunk head: the walk must stop here without reading the
    // missing size byte.
    riff19.insert(riff19.end(), {'f', 'm', 't', ' ', 16, 0, 0});
    Bytes not_wave = riff_head();
    // Padded to 40 bytes so that the file is not simply too short; what is wrong is the form type,
    // now "AAVE".
    not_wave[8] = 'A';
    not_wave.resize(40, 0);
    Bytes no_data = riff_head();
    chunk(no_data, "fmt ", Format().body());
    Bytes no_format = riff_head();
    chunk(no_format, "data", {1, 0});
    Bytes empty = wav(Format(), {});
    Format eight_bit;
    eight_bit.bits = 8;
    Bytes eight_bit_nothing = wav(eight_bit, {});

    const Case cases[] = {
        {"RIFF of 12 bytes", riff12, "no format or data chunk"},
        {"RIFF of 19 bytes", riff19, "no format or data chunk"},
        {"RIFF but not WAVE", not_wave, "not a RIFF WAVE file"},
        {"no data chunk", no_data, "no format or data chunk"},
        {"no format chunk", no_format, "no format or data chunk"},
        {"zero channels", with([](Format& f) { f.channels = 0; }), "no format or data chunk"},
        {"sample rate 0", with([](Format& f) { f.rate = 0; }), "no format or data chunk"},
        {"sample rate negative as signed", with([](Format& f) { f.rate = 0x80000000u; }),
         "no format or data chunk"},
        {"no samples", empty, "empty sound"},
        {"8-bit without data", eight_bit_nothing, "empty sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pcm out;
        std::string error;
        // Calls the WAVE reader directly, so the choice decode() makes from the head plays no part
        // in the result.
        EXPECT_FALSE(eng::audio::decode_wav(c.bytes.data(), c.bytes.size(), out, &error));
        EXPECT_EQ(error, c.error);
        // Without an error text to fill, the result alone tells.
        EXPECT_FALSE(eng::audio::decode_wav(c.bytes.data(), c.bytes.size(), out, nullptr));
    }
}

// Guards against an upper limit or a table of known rates: 10 MHz passes through unchanged. The
// lower end, 0 and values negative as signed, is refused in the test above.
TEST(DecodeWav, AnyPositiveSampleRateIsKept)
{
    Format f;
    f.rate = 10000000;
    Pcm out;
    ASSERT_TRUE(decode(wav(f, {1, 0}), out));
    EXPECT_EQ(out.sample_rate, 10000000u);
}

// The error text reveals which reader ran. The boundary is the 12-byte head: one byte less goes to
// the MP3 reader although the first four bytes match.
TEST(Decode, ChoosesTheReaderByTheRiffHead)
{
    // Eleven bytes beginning with "RIFF" are too short for WAVE: MP3 it is.
    Bytes eleven = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'};
    EXPECT_EQ(error_of(eleven), "no MPEG audio frames");
    Bytes twelve = riff_head();
    EXPECT_EQ(error_of(twelve), "no format or data chunk");
}

// [SECTION] IMA ADPCM

std::vector<int16_t> raw_samples(const Bytes& b)
{
    // The bytes are taken in host order, so the .raw files must be stored in that order; an odd
    // last byte would be dropped.
    std::vector<int16_t> s(b.size() / 2);
    std::memcpy(s.data(), b.data(), s.size() * 2);
    return s;
}

TEST(DecodeImaAdpcm, MatchesSoxOnMonoAndStereoFiles)
{
    struct Case {
        const char* wav;
        const char* raw;
        uint32_t channels, rate;
    };
    const Case cases[] = {{"ima_mono.wav", "ima_mono.raw", 1, 11025},
                          {"ima_stereo.wav", "ima_stereo.raw", 2, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wav);
        Pcm out;
        std::string error;
        ASSERT_TRUE(decode(fixture(c.wav), out, &error)) << error;
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.sample_rate, c.rate);
        // Compared sample for sample with no tolerance: the decoding is pure integer arithmetic,
        // so any difference is an error in step, index or rounding.
        EXPECT_EQ(out.samples, raw_samples(fixture(c.raw)));
    }
}

TEST(DecodeImaAdpcm, CodesFollowTheStepAndIndexTables)
{
    // Predictor 0, index 0; code 7 adds 7 + 3 + 1 + 0 = 11 and moves the
    // index to 8 (step 16); code 0 then adds 16 >> 3 = 2.
    // Code 15 from predictor 100 at index 88 subtracts the most there is and
    // stops at -32768; code 0 then adds 32767 >> 3.
    const uint8_t mono[] = {0, 0, 0, 0, 0x07, 100, 0, 88, 0, 0x0F};
    Pcm out;
    ASSERT_TRUE(eng::audio::decode_ima_adpcm(mono, sizeof mono, 1, 5, out));
    // Two blocks of 5 bytes, each a 4-byte head and one byte of two codes, low nibble first. The
    // head's predictor is itself the first sample, which makes 3 samples a block. The second block
    // starts from its own head, and nothing carries over from the first.
    EXPECT_EQ(out.samples, (std::vector<int16_t>{0, 11, 13, 100, -32768, -32768 + 4095}));

    // A step index above 88 counts as 88.
    const uint8_t high_index[] = {0, 0, 200, 0, 0x01};
    Pcm high;
    ASSERT_TRUE(eng::audio::decode_ima_adpcm(high_index, sizeof high_index, 1, 5, high));
    // Code 1 adds step/8 + step/4, each part cut separately: 4095 + 8191 = 12286. One division of
    // 3 * 32767 by 8 would give 12287.
    EXPECT_EQ(high.samples[1], 32767 / 8 + 32767 / 4);
}

TEST(DecodeImaAdpcm, BlockLayoutAndItsLimits)
{
    // Stereo heads (left 100, right -100), then one group: 8 left codes of
    // 0, then 8 right codes of 0; each code 0 at index 0 adds 0.
    Bytes stereo = {100, 0, 0, 0, 0x9C, 0xFF, 0, 0};
    stereo.resize(16, 0);
    Pcm out;
    ASSERT_TRUE(eng::audio::decode_ima_adpcm(stereo.data(), stereo.size(), 2, 16, out));
    // One frame from the two heads and 8 from the group, times 2 channels, is 18 samples, stored
    // left and right in turn.
    ASSERT_EQ(out.samples.size(), 18u);
    for (size_t i = 0; i < 18; i += 2) {
        EXPECT_EQ(out.samples[i], 100);
        EXPECT_EQ(out.samples[i + 1], -100);
    }

    struct Case {
        const char* what;
        size_t size;
        uint32_t channels, block_align;
        bool ok;
        size_t samples;
    };
    // The heads take 4 bytes a channel and a stereo group another 8. So 24 bytes at align 8 are 3
    // blocks of one frame, 6 samples, and 20 bytes at align 16 are one whole block of 18 samples
    // with 4 bytes left over.
    const Case cases[] = {
        {"blocks of only heads give one frame each", 24, 2, 8, true, 6},
        {"a stereo block under 16 bytes has no group", 12, 2, 12, true, 2},
        {"a trailing partial block is ignored", 20, 2, 16, true, 18},
        {"block align below the heads", 64, 2, 7, false, 0},
        {"three channels", 64, 3, 12, false, 0},
        {"no whole block", 10, 1, 16, false, 0},
    };
    Bytes zeros(64, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pcm p;
        p.samples.clear();
        EXPECT_EQ(eng::audio::decode_ima_adpcm(zeros.data(), c.size, c.channels, c.block_align, p),
                  c.ok);
        EXPECT_EQ(p.samples.size(), c.samples);
    }

    Format f;
    f.tag = 17;
    f.channels = 2;
    // Below the 8 bytes two heads need, so the block decoder refuses; through decode() that
    // refusal has to arrive as a text.
    f.block_align = 4;
    f.bits = 4;
    EXPECT_EQ(error_of(wav(f, Bytes(16, 0))), "bad IMA ADPCM data");
}

// [SECTION] MP3

TEST(DecodeMp3, DecodesMonoAndStereoFrames)
{
    struct Case {
        const char* file;
        uint32_t channels, rate;
        size_t samples; // frames x samples a frame x channels
    };
    // The MPEG-2 rate of 22050 Hz has 576 samples a frame and channel, the MPEG-1 rate of 44100 Hz
    // has 1152. That makes 3456 and 11520 samples.
    const Case cases[] = {{"tone_mono.mp3", 1, 22050, 6 * 576},
                          {"tone_stereo.mp3", 2, 44100, 5 * 1152 * 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Pcm out;
        std::string error;
        ASSERT_TRUE(decode(fixture(c.file), out, &error)) << error;
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.sample_rate, c.rate);
        EXPECT_EQ(out.samples.size(), c.samples);
        // A tone at -6 dB: its peak lies near half of full scale.
        int peak = 0;
        for (int16_t s : out.samples)
            peak = std::max(peak, std::abs(int(s)));
        // Half of full scale is about 16400. The wide limits allow for lossy coding but still
        // catch silence, clipping and a wrong scale.
        EXPECT_GT(peak, 12000);
        EXPECT_LT(peak, 21000);
    }
}

TEST(DecodeMp3, AnId3TagIsSkipped)
{
    Pcm plain, tagged;
    ASSERT_TRUE(decode(fixture("tone_mono.mp3"), plain));
    ASSERT_TRUE(decode(fixture("tone_id3.mp3"), tagged));
    // Equality shows both that no tag byte was decoded as sound and that no frame was lost in
    // skipping it.
    EXPECT_EQ(tagged.samples, plain.samples);
}

TEST(DecodeMp3, GarbageTheDecoderGivesUpOnIsRescanned)
{
    Bytes mp3 = fixture("tone_mono.mp3");
    Pcm plain;
    ASSERT_TRUE(decode(mp3, plain));
    // The decoder's own search ends well before 70000 bytes of junk.
    Bytes junk(70000, 0);
    // Each 0xFF looks like the start of a frame sync, but the zero after it breaks it off, so the
    // rescan meets 10000 false starts. The last lies at 69993 with six zeros behind it, so it
    // cannot join up with the first real frame.
    for (size_t i = 0; i < junk.size(); i += 7)
        junk[i] = 0xFF;
    junk.insert(junk.end(), mp3.begin(), mp3.end());
    Pcm rescued;
    std::string error;
    ASSERT_TRUE(decode(junk, rescued, &error)) << error;
    EXPECT_EQ(rescued.channels, 1u);
    EXPECT_EQ(rescued.sample_rate, 22050u);
    EXPECT_EQ(rescued.samples, plain.samples);
}

TEST(DecodeMp3, FramesOfAnotherChannelCountAreDropped)
{
    Bytes mono = fixture("tone_mono.mp3"), stereo = fixture("tone_stereo.mp3");
    // The first frame fixes the channel count at 1. The five stereo frames behind it must vanish
    // without being mixed down or changing the result's format.
    Bytes both = mono;
    both.insert(both.end(), stereo.begin(), stereo.end());
    Pcm alone, mixed;
    ASSERT_TRUE(decode(mono, alone));
    ASSERT_TRUE(decode(both, mixed));
    EXPECT_EQ(mixed.channels, 1u);
    EXPECT_EQ(mixed.samples, alone.samples);
}

TEST(DecodeMp3, BadFilesGiveTheirTexts)
{
    Bytes mp3 = fixture("tone_mono.mp3");
    // The last four bytes of the 10-byte tag head are the size, 7 bits in each. Here it is 20, so
    // head and tag fill the 30 bytes exactly.
    Bytes id3_only = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    id3_only.resize(30, 0);
    Bytes id3_beyond = id3_only;
    id3_beyond[6] = 0x7F; // 256 MiB of tag in 30 bytes
    Bytes text(300, 'a');
    Bytes first_frame_cut(mp3.begin(), mp3.begin() + 60);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, "no MPEG audio frames"},
        {"text", text, "no MPEG audio frames"},
        {"cut inside the first frame", first_frame_cut, "no MPEG audio frames"},
        {"only an ID3 tag", id3_only, "an ID3 tag and nothing after it"},
        {"an ID3 tag longer than the file", id3_beyond, "an ID3 tag and nothing after it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pcm out;
        std::string error;
        EXPECT_FALSE(eng::audio::decode_mp3(c.bytes.data(), c.bytes.size(), out, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(eng::audio::decode_mp3(c.bytes.data(), c.bytes.size(), out, nullptr));
    }
}

TEST(DecodeMp3, ACutFileKeepsItsWholeFrames)
{
    Bytes mp3 = fixture("tone_stereo.mp3");
    Pcm whole, cut;
    ASSERT_TRUE(decode(mp3, whole));
    Bytes half(mp3.begin(), mp3.begin() + mp3.size() / 2);
    ASSERT_TRUE(decode(half, cut));
    EXPECT_GT(cut.samples.size(), 0u);
    EXPECT_LT(cut.samples.size(), whole.samples.size());
    // What is left must be a prefix of the full decoding: the frame broken by the cut adds no
    // samples and does not disturb those before it.
    EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.end(), whole.samples.begin()));
}

TEST(DecodeMp3, FrameLengthsFollowTheStandards)
{
    struct Case {
        const char* what;
        uint8_t head[4];
        size_t length;
    };
    const Case cases[] = {
        {"MPEG-1 layer III 128 kbit/s 44100 Hz", {0xFF, 0xFB, 0x90, 0x00}, 417},
        {"the same, padded", {0xFF, 0xFB, 0x92, 0x00}, 418},
        {"MPEG-2 layer III 32 kbit/s 22050 Hz", {0xFF, 0xF3, 0x40, 0x00}, 104},
        {"MPEG-2.5 layer III 8 kbit/s 8000 Hz", {0xFF, 0xE3, 0x18, 0x00}, 72},
        {"MPEG-1 layer I 32 kbit/s 48000 Hz", {0xFF, 0xFF, 0x14, 0x00}, 32},
        {"MPEG-1 layer II 384 kbit/s 32000 Hz", {0xFF, 0xFD, 0xE8, 0x00}, 1728},
        {"MPEG-2 layer II 160 kbit/s 16000 Hz", {0xFF, 0xF5, 0xE8, 0x00}, 1440},
        {"no sync byte", {0xFE, 0xFB, 0x90, 0x00}, 0},
        {"sync bits of byte 1 missing", {0xFF, 0xDB, 0x90, 0x00}, 0},
        {"reserved version", {0xFF, 0xEB, 0x90, 0x00}, 0},
        {"reserved layer", {0xFF, 0xF9, 0x90, 0x00}, 0},
        {"free bit rate", {0xFF, 0xFB, 0x00, 0x00}, 0},
        {"bad bit rate", {0xFF, 0xFB, 0xF0, 0x00}, 0},
        {"reserved sample rate", {0xFF, 0xFB, 0x9C, 0x00}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Length 0 means "not a usable frame head". That includes the free bit rate, which is
        // legal in the standard but gives no length to compute from the head.
        EXPECT_EQ(eng::audio::mpeg_frame_length(c.head), c.length);
    }
}

} // namespace
