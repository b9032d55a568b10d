// The SHA-256 compression both ways, for the tests that hold the processor's
// SHA extensions and the portable code to the same state on any machine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace eng::crypto::detail {

bool sha256_block_extensions_available();
// Compresses count 64-byte blocks into h with the chosen code.
void sha256_blocks(bool extensions, uint32_t h[8], const uint8_t* blocks, size_t count);

} // namespace eng::crypto::detail
