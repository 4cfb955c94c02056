#include "json/text_edge.h"

#include <new>

#include "os/codec.h"
#include "os/unit_vectors.h"

namespace corvalin::json {

// Eight code units at a time: texts such as a written document run to megabytes.
std::u16string_view upToNul(std::u16string_view text) noexcept { return text.substr(0, vec::findUnit<u'\0'>(text, 0)); }

std::string_view upToNul(std::string_view text) noexcept {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

WideArgument::WideArgument(std::string_view text) noexcept {
  // A text that ends at once takes no memory.
  if (text.empty() || text.front() == '\0') return;
  // A code page 936 text has at least as many bytes as its UTF-16 form has units. The conversion
  // stops at the text's NUL itself: a search for it first was a pass of its own over the text
  // (2 % of the time of parsing canada.json's text form).
  units_.reset(new (std::nothrow) char16_t[text.size()]);
  if (units_) length_ = os::toWideUpToNul(text, units_.get());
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
