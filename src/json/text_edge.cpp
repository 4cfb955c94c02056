#include "json/text_edge.h"

#include <new>

#include "json/cp936_pairs.h"
#include "os/codec.h"

namespace corvalin::json {

std::u16string_view upToNul(std::u16string_view text) noexcept {
  const size_t nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

std::string_view upToNul(std::string_view text) noexcept {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::u16string wideArgument(std::string_view text) noexcept {
  try {
    text = upToNul(text);
    std::u16string wide(text.size(), u'\0');
    const ptrdiff_t length = decodeCp936(text, wide.data());
    if (length < 0) return os::toWide(text);
    wide.resize(static_cast<size_t>(length));
    return wide;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string narrowResult(std::u16string_view text) noexcept {
  try {
    text = upToNul(text);
    if (!isAscii(text)) return os::fromWide(text);
    std::string narrow(text.size(), '\0');
    narrowAscii(text, narrow.data());
    return narrow;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace corvalin::json
