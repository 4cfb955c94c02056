#include <windows.h>

#include "os/codec.h"

namespace corvalin::os {

namespace {
constexpr UINT kCodePage = 936;
}

std::u16string toWide(std::string_view cp936) {
  if (cp936.empty()) return {};
  const int n = MultiByteToWideChar(kCodePage, 0, cp936.data(), static_cast<int>(cp936.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(kCodePage, 0, cp936.data(), static_cast<int>(cp936.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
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

// The system converts without keeping anything.
void releaseConverters() {}

}  // namespace corvalin::os
