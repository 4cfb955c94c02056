#include <iconv.h>

#include <cerrno>
#include <vector>

#include "os/codec.h"

namespace corvalin::os {

namespace {

// One converter per thread and direction: iconv descriptors carry shift state.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible; returns false on an invalid or unmappable sequence, with
  // `in`/`inLeft` at the offending input.
  bool run(char*& in, size_t& inLeft, std::vector<char>& out, size_t& used) {
    while (inLeft > 0) {
      if (out.size() - used < 16) out.resize(out.size() * 2 + 64);
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      size_t r = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      return false;
    }
    return true;
  }
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

 private:
  iconv_t cd_;
};

Converter& toUtf16() {
  thread_local Converter c("UTF-16LE", "CP936");
  return c;
}
Converter& toCp936() {
  thread_local Converter c("CP936", "UTF-16LE");
  return c;
}

}  // namespace

std::u16string toWide(std::string_view cp936) {
  if (cp936.empty() || !toUtf16().valid()) return {};
  std::string buf(cp936);
  char* in = buf.data();
  size_t inLeft = buf.size();
  std::vector<char> out(buf.size() * 2 + 16);
  size_t used = 0;
  while (!toUtf16().run(in, inLeft, out, used)) {
    // A byte the code page cannot decode (a lone lead byte, an invalid pair) reads as "?",
    // as the Windows converter substitutes its default character.
    if (out.size() - used < 2) out.resize(out.size() * 2 + 16);
    out[used++] = '?';
    out[used++] = '\0';
    ++in;
    --inLeft;
  }
  std::u16string result(used / 2, u'\0');
  for (size_t k = 0; k < result.size(); ++k) {
    result[k] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * k]) |
                                      (static_cast<unsigned char>(out[2 * k + 1]) << 8));
  }
  return result;
}

std::string fromWide(std::u16string_view wide) {
  if (wide.empty() || !toCp936().valid()) return {};
  std::string buf(wide.size() * 2, '\0');
  for (size_t k = 0; k < wide.size(); ++k) {
    buf[2 * k] = static_cast<char>(wide[k] & 0xFF);
    buf[2 * k + 1] = static_cast<char>(wide[k] >> 8);
  }
  char* in = buf.data();
  size_t inLeft = buf.size();
  std::vector<char> out(wide.size() * 2 + 16);
  size_t used = 0;
  while (!toCp936().run(in, inLeft, out, used)) {
    // Each code unit the code page cannot map (each half of a surrogate pair too, as the
    // Windows converter does) becomes the default character.
    if (out.size() - used < 1) out.resize(out.size() * 2 + 16);
    out[used++] = '?';
    in += 2;
    inLeft -= 2;
  }
  return std::string(out.data(), used);
}

}  // namespace corvalin::os
