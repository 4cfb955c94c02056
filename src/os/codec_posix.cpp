#include <iconv.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "os/codec.h"

namespace corvalin::os {

namespace {

// One converter per conversion and direction at a time: iconv descriptors carry shift state.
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

// Converters are lent out for one conversion and kept for the next. A thread_local one would
// tie the library to every thread that ever converted: the C runtime keeps a library with
// pending thread-exit destructors loaded, so the host could never unload the plugin.
class ConverterPool {
 public:
  class Lease {
   public:
    Lease(ConverterPool& pool, std::unique_ptr<Converter> converter) : pool_(pool), converter_(std::move(converter)) {}
    ~Lease() { pool_.giveBack(std::move(converter_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Converter* operator->() const { return converter_.get(); }

   private:
    ConverterPool& pool_;
    std::unique_ptr<Converter> converter_;
  };

  ConverterPool(const char* to, const char* from) : to_(to), from_(from) {}

  Lease take() {
    std::unique_lock lock(mutex_);
    if (idle_.empty()) {
      lock.unlock();
      return Lease(*this, std::make_unique<Converter>(to_, from_));
    }
    std::unique_ptr<Converter> converter = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(converter));
  }

 private:
  void giveBack(std::unique_ptr<Converter> converter) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(converter));
  }

  const char* to_;
  const char* from_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Converter>> idle_;
};

ConverterPool& toUtf16() {
  static ConverterPool pool("UTF-16LE", "CP936");
  return pool;
}
ConverterPool& toCp936() {
  static ConverterPool pool("CP936", "UTF-16LE");
  return pool;
}

}  // namespace

std::u16string toWide(std::string_view cp936) {
  const ConverterPool::Lease converter = toUtf16().take();
  if (cp936.empty() || !converter->valid()) return {};
  std::string buf(cp936);
  char* in = buf.data();
  size_t inLeft = buf.size();
  std::vector<char> out(buf.size() * 2 + 16);
  size_t used = 0;
  while (!converter->run(in, inLeft, out, used)) {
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
  const ConverterPool::Lease converter = toCp936().take();
  if (wide.empty() || !converter->valid()) return {};
  std::string buf(wide.size() * 2, '\0');
  for (size_t k = 0; k < wide.size(); ++k) {
    buf[2 * k] = static_cast<char>(wide[k] & 0xFF);
    buf[2 * k + 1] = static_cast<char>(wide[k] >> 8);
  }
  char* in = buf.data();
  size_t inLeft = buf.size();
  std::vector<char> out(wide.size() * 2 + 16);
  size_t used = 0;
  while (!converter->run(in, inLeft, out, used)) {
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
