// Sound decoding: RIFF WAVE (PCM of 8, 16, 24 and 32 bits, 32-bit float and
// IMA ADPCM, read by our own code) and MPEG audio (through libmpg123) into
// a Pcm of interleaved signed 16-bit samples.
//
// Every decoder works on the file's bytes in memory, never reads outside
// them, sizes nothing from a length the file states without holding it to
// the bytes given, keeps no state and may run on any thread. Nothing is
// logged: a failure returns false and fills the error text when one is
// given; the caller logs it with the sound's name. After a failure the Pcm
// is not to be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "eng/audio/mixer.h"

namespace eng::audio {

// At least 12 bytes beginning with "RIFF" go to decode_wav, all else to
// decode_mp3.
bool decode(const uint8_t* bytes, size_t size, Pcm& out, std::string* error);

bool decode_wav(const uint8_t* bytes, size_t size, Pcm& out, std::string* error);

// Appends the samples of every whole block; true when the Pcm holds any
// sample afterwards.
bool decode_ima_adpcm(const uint8_t* data, size_t size, uint32_t channels, uint32_t block_align,
                      Pcm& out);

bool decode_mp3(const uint8_t* bytes, size_t size, Pcm& out, std::string* error);

// The length in bytes of the MPEG audio frame whose head is at `p` (4 bytes
// readable), or 0 when the bytes are no frame head.
size_t mpeg_frame_length(const uint8_t* p);

} // namespace eng::audio
