// The system's code page 936 tables (scripts/generate-cp936-tables writes them from Wine's code
// page file): what the portable converter reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvalin::os::cp936 {

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kLastLead = 0xFE;
inline constexpr size_t kLeadBytes = kLastLead - kFirstLead + 1;
// What a byte or a character the code page does not define becomes, in both directions.
inline constexpr char16_t kDefaultUnit = u'?';
inline constexpr char kDefaultByte = '?';

// The UTF-16 unit of each byte that stands alone (0 at the lead bytes, which never do).
extern const char16_t kByteUnits[256];
// The UTF-16 unit of each pair, by [lead byte - kFirstLead][trail byte]; kDefaultUnit where the
// code page defines no character.
extern const char16_t kPairUnits[kLeadBytes][256];
// The code of each UTF-16 unit: a single byte (up to 0xFF), or the lead byte in the high half and
// the trail byte in the low one. Characters without an exact code have their best fit, the rest
// (each half of a surrogate pair too) kDefaultByte.
extern const uint16_t kUnitCodes[65536];

}  // namespace corvalin::os::cp936
