// The staff tabs' shared colours (0xAABBGGRR) and their rows' text sizes.
#pragma once

#include <cstdint>

namespace tln::staff {

inline constexpr uint32_t grey = 0xFF98A0A0;      // captions, hints, disabled, secondary
inline constexpr uint32_t light = 0xFFE8ECEC;     // values and ordinary text
inline constexpr uint32_t good = 0xFF46DCAA;      // "ON", official
inline constexpr uint32_t attention = 0xFF46BEF0; // changed, staff roles, counts
inline constexpr uint32_t danger = 0xFF465AEB;    // bans, errors, revoked, "OFF"
inline constexpr uint32_t field_back = 0xAA000000;

} // namespace tln::staff
