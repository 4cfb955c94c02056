/*
 * Cuts a text at its first NUL, then converts it between the code page and UTF-16 through the os
 * codec.
 */
#include "old_engine/text_edge.h"

#include <new>

#include "os/codec.h"

namespace corvalin::json_old {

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
    return os::toWide(upToNul(text));
  } catch (const std::bad_alloc&) {
    // Only bad_alloc turns into the empty text; another exception would run into noexcept and end
    // the process.
    return {};
  }
}

std::string narrowResult(std::u16string_view text) noexcept {
  try {
    return os::fromWide(upToNul(text));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace corvalin::json_old
