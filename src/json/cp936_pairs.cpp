#include "json/cp936_pairs.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "os/codec.h"

namespace corvalin::json {

namespace {

constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFE;
constexpr size_t kLeads = kLastLead - kFirstLead + 1;
constexpr size_t kTrails = kLastTrail - kFirstTrail + 1;

enum RowState : uint8_t { kUnbuilt, kBuilding, kBuilt };

// The pairs of each lead byte as the converter decodes them, 0 for a pair left to it. In static
// storage: a plugin loaded and unloaded again leaves nothing allocated behind.
char16_t gRows[kLeads][kTrails];
std::atomic<uint8_t> gRowStates[kLeads];
std::atomic<int> gAsciiState{0};  // 0 not known yet, 1 ASCII decodes to itself, 2 it does not

bool asciiStandsForItself() noexcept {
  int state = gAsciiState.load(std::memory_order_acquire);
  if (state == 0) {
    try {
      std::string bytes;
      for (int b = 1; b < 0x80; ++b) bytes.push_back(static_cast<char>(b));
      const std::u16string wide = os::toWide(bytes);
      bool same = wide.size() == bytes.size();
      for (size_t k = 0; same && k < wide.size(); ++k) same = wide[k] == static_cast<char16_t>(k + 1);
      state = same ? 1 : 2;
    } catch (const std::bad_alloc&) {
      return false;
    }
    gAsciiState.store(state, std::memory_order_release);
  }
  return state == 1;
}

// Every pair of the lead byte, each followed by a line feed, through the converter in one call;
// a pair is kept when its piece between line feeds is one code unit that is not the default
// character. A row whose line feeds do not all come back is left to the converter whole.
void buildRow(unsigned lead, char16_t* row) noexcept {
  try {
    std::string bytes;
    for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      bytes.push_back(static_cast<char>(lead));
      bytes.push_back(static_cast<char>(trail));
      bytes.push_back('\n');
    }
    const std::u16string wide = os::toWide(bytes);
    size_t lineFeeds = 0;
    for (char16_t c : wide) lineFeeds += c == u'\n';
    if (lineFeeds != kTrails) return;
    size_t start = 0;
    for (size_t trail = 0; trail < kTrails; ++trail) {
      const size_t end = wide.find(u'\n', start);
      const bool single = end == start + 1 && wide[start] != u'?' && wide[start] != 0;
      row[trail] = single ? wide[start] : 0;
      start = end + 1;
    }
  } catch (const std::bad_alloc&) {
    for (size_t trail = 0; trail < kTrails; ++trail) row[trail] = 0;
  }
}

// The row of a lead byte, built on first use; null while another thread builds it.
const char16_t* rowOf(unsigned lead) noexcept {
  std::atomic<uint8_t>& state = gRowStates[lead - kFirstLead];
  char16_t* row = gRows[lead - kFirstLead];
  uint8_t seen = state.load(std::memory_order_acquire);
  if (seen == kBuilt) return row;
  if (seen != kUnbuilt || !state.compare_exchange_strong(seen, kBuilding, std::memory_order_acq_rel)) return nullptr;
  buildRow(lead, row);
  state.store(kBuilt, std::memory_order_release);
  return row;
}

}  // namespace

ptrdiff_t decodeCp936(std::string_view bytes, char16_t* out) noexcept {
  if (!asciiStandsForItself()) return -1;
  size_t n = 0;
  size_t i = 0;
  while (i < bytes.size()) {
#if defined(__SSE2__)
    // Sixteen ASCII bytes at a time, the usual content of a JSON text.
    for (; i + 16 <= bytes.size(); i += 16, n += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      if (_mm_movemask_epi8(chunk) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), _mm_unpacklo_epi8(chunk, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + 8), _mm_unpackhi_epi8(chunk, _mm_setzero_si128()));
    }
    if (i >= bytes.size()) break;
#endif
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out[n++] = lead;
      ++i;
      continue;
    }
    if (lead < kFirstLead || lead > kLastLead || i + 1 >= bytes.size()) return -1;
    const auto trail = static_cast<unsigned char>(bytes[i + 1]);
    if (trail < kFirstTrail || trail > kLastTrail) return -1;
    const char16_t* row = rowOf(lead);
    if (!row || !row[trail - kFirstTrail]) return -1;
    out[n++] = row[trail - kFirstTrail];
    i += 2;
  }
  return static_cast<ptrdiff_t>(n);
}

bool isAscii(std::u16string_view text) noexcept {
  size_t k = 0;
  char16_t seen = 0;
#if defined(__SSE2__)
  __m128i any = _mm_setzero_si128();
  for (; k + 8 <= text.size(); k += 8) {
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + k)));
  }
  // A unit of 0x80 or more has a bit of 0xFF80 set.
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(any, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                        _mm_setzero_si128())) != 0xFFFF) {
    return false;
  }
#endif
  for (; k < text.size(); ++k) seen |= text[k];
  return seen < 0x80;
}

void narrowAscii(std::u16string_view text, char* out) noexcept {
  size_t k = 0;
#if defined(__SSE2__)
  for (; k + 16 <= text.size(); k += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + k));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + k + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(low, high));
  }
#endif
  for (; k < text.size(); ++k) out[k] = static_cast<char>(text[k]);
}

}  // namespace corvalin::json
