// The length and distance codes of deflate (RFC 1951), shared by the GUI
// layer's deflate and inflate: symbol 257 + i stands for lengths from
// DeflateLengthBase[i] with DeflateLengthExtra[i] extra bits after it;
// distance code i for distances from DeflateDistanceBase[i] with
// DeflateDistanceExtra[i] extra bits. Length 258 is its own code (285).
#pragma once

#include <cstdint>

namespace TlnGui {

inline constexpr uint16_t DeflateLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t DeflateLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint16_t DeflateDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                     33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr uint8_t DeflateDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

} // namespace TlnGui
