#include "json/text_edge.h"

#include <new>

#include "json/unit_vectors.h"
#include "os/codec.h"

namespace corvalin::json {

// Eight code units at a time: texts such as a written document run to megabytes.
std::u16string_view upToNul(std::u16string_view text) noexcept {
  size_t k = 0;
  for (; k + 8 <= text.size(); k += 8) {
    const uint32_t nuls = vec::maskOfUnits<u'\0'>(vec::units8(text.data() + k));
    if (nuls != 0) return text.substr(0, k + static_cast<size_t>(__builtin_ctz(nuls)) / 2);
  }
  for (; k < text.size(); ++k) {
    if (text[k] == u'\0') return text.substr(0, k);
  }
  return text;
}

std::string_view upToNul(std::string_view text) noexcept {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

WideArgument::WideArgument(std::string_view text) noexcept {
  text = upToNul(text);
  if (text.empty()) return;
  // A code page 936 text has at least as many bytes as its UTF-16 form has units.
  units_.reset(new (std::nothrow) char16_t[text.size()]);
  if (units_) length_ = os::toWide(text, units_.get());
  converted_ = length_ > 0;
}

std::string narrowResult(std::u16string_view text) noexcept {
  try {
    return os::fromWide(upToNul(text));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace corvalin::json
