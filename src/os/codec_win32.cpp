#include <windows.h>

#include "os/codec.h"

namespace corvalin::os {

namespace {
constexpr UINT kCodePage = 936;
}

std::u16string toWide(std::string_view cp936) {
  std::u16string wide(cp936.size(), u'\0');
  wide.resize(toWide(cp936, wide.data()));
  return wide;
}

size_t toWide(std::string_view cp936, char16_t* out) noexcept {
  if (cp936.empty()) return 0;
  const int size = static_cast<int>(cp936.size());
  const int n = MultiByteToWideChar(kCodePage, 0, cp936.data(), size, reinterpret_cast<wchar_t*>(out), size);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// The system's converter reads through NULs: the text is cut at its first one before.
size_t toWideUpToNul(std::string_view cp936, char16_t* out) noexcept {
  return toWide(cp936.substr(0, cp936.find('\0')), out);
}

std::string fromWide(std::u16string_view wide) {
  if (wide.empty()) return {};
  const auto* src = reinterpret_cast<const wchar_t*>(wide.data());
  const int n = WideCharToMultiByte(kCodePage, 0, src, static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kCodePage, 0, src, static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace corvalin::os
