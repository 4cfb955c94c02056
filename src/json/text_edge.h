// The engine's edge: code page 936 texts in, UTF-16 inside, converted by the OS layer's converter.
// Arguments are read up to their first NUL.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "os/codec.h"

namespace corvalin::json {

std::u16string_view upToNul(std::u16string_view text) noexcept;
std::string_view upToNul(std::string_view text) noexcept;

// UTF-16 of a code page 936 argument (up to its first NUL), converted into a buffer that is not
// filled first: zero-filling a document's UTF-16 before converting it was a pass of its own over
// megabytes (6 % of the instructions of parsing canada.json's text form).
class WideArgument {
 public:
  explicit WideArgument(std::string_view text) noexcept;
  // False when memory ran out (a text that is not empty converts to one that is not).
  bool converted() const { return converted_; }
  std::u16string_view view() const { return {units_.get(), length_}; }

 private:
  std::unique_ptr<char16_t[]> units_;
  size_t length_ = 0;
  bool converted_ = true;
};

// Code page 936 of a result; the empty text when memory runs out.
std::string narrowResult(std::u16string_view text) noexcept;

// Calls `use` with the UTF-16 form of a short argument (the common case of a path or key)
// without allocating. When memory runs out converting a longer one, the answer is use's type
// made empty (null, false): the failure, never the empty path.
template <typename Use>
auto withWide(std::string_view text, Use&& use) {
  text = upToNul(text);
  constexpr size_t kInline = 64;
  if (text.size() <= kInline) {
    char16_t buffer[kInline];
    return use(std::u16string_view(buffer, os::toWide(text, buffer)));
  }
  const WideArgument wide(text);
  if (!wide.converted()) return decltype(use(std::u16string_view())){};
  return use(wide.view());
}

}  // namespace corvalin::json
