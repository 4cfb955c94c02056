#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <type_traits>
#include <vector>

#include "os/codec.h"

namespace corvalin::os {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converts as much as possible; returns false on an invalid or unmappable sequence, with
// `in`/`inLeft` at the offending input.
bool runConverter(iconv_t cd, char*& in, size_t& inLeft, std::vector<char>& out, size_t& used) {
  while (inLeft > 0) {
    if (out.size() - used < 16) out.resize(out.size() * 2 + 64);
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

// Converters are lent out for one conversion (iconv descriptors carry shift state) and a few
// are kept for the next. A thread_local one would tie the library to every thread that ever
// converted: the C runtime keeps a library with pending thread-exit destructors loaded, so the
// host could never unload the plugin. The pool is trivially destructible, so it is never
// destroyed while a worker may still convert at process exit; the module's teardown gives its
// converters back (releaseConverters).
class ConverterPool {
 public:
  class Lease {
   public:
    Lease(ConverterPool& pool, iconv_t cd) : pool_(pool), cd_(cd) {}
    ~Lease() { pool_.giveBack(cd_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    iconv_t get() const { return cd_; }
    bool valid() const { return cd_ != kNoConverter; }

   private:
    ConverterPool& pool_;
    iconv_t cd_;
  };

  constexpr ConverterPool(const char* to, const char* from) : to_(to), from_(from) {}

  Lease take() {
    {
      std::lock_guard lock(mutex_);
      if (idleCount_ > 0) return Lease(*this, idle_[--idleCount_]);
    }
    return Lease(*this, iconv_open(to_, from_));
  }

  void release() {
    std::lock_guard lock(mutex_);
    while (idleCount_ > 0) iconv_close(idle_[--idleCount_]);
  }

 private:
  void giveBack(iconv_t cd) {
    if (cd == kNoConverter) return;
    {
      std::lock_guard lock(mutex_);
      if (idleCount_ < kKept) {
        idle_[idleCount_++] = cd;
        return;
      }
    }
    iconv_close(cd);
  }

  static constexpr size_t kKept = 16;
  const char* to_;
  const char* from_;
  std::mutex mutex_;
  iconv_t idle_[kKept] = {};
  size_t idleCount_ = 0;
};

static_assert(std::is_trivially_destructible_v<ConverterPool>);
constinit ConverterPool toUtf16("UTF-16LE", "CP936");
constinit ConverterPool toCp936("CP936", "UTF-16LE");

}  // namespace

std::u16string toWide(std::string_view cp936) {
  const ConverterPool::Lease converter = toUtf16.take();
  if (cp936.empty() || !converter.valid()) return {};
  std::string buf(cp936);
  char* in = buf.data();
  size_t inLeft = buf.size();
  std::vector<char> out(buf.size() * 2 + 16);
  size_t used = 0;
  while (!runConverter(converter.get(), in, inLeft, out, used)) {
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
  const ConverterPool::Lease converter = toCp936.take();
  if (wide.empty() || !converter.valid()) return {};
  std::string buf(wide.size() * 2, '\0');
  for (size_t k = 0; k < wide.size(); ++k) {
    buf[2 * k] = static_cast<char>(wide[k] & 0xFF);
    buf[2 * k + 1] = static_cast<char>(wide[k] >> 8);
  }
  char* in = buf.data();
  size_t inLeft = buf.size();
  std::vector<char> out(wide.size() * 2 + 16);
  size_t used = 0;
  while (!runConverter(converter.get(), in, inLeft, out, used)) {
    // Each code unit the code page cannot map (each half of a surrogate pair too, as the
    // Windows converter does) becomes the default character.
    if (out.size() - used < 1) out.resize(out.size() * 2 + 16);
    out[used++] = '?';
    in += 2;
    inLeft -= 2;
  }
  return std::string(out.data(), used);
}

void releaseConverters() {
  toUtf16.release();
  toCp936.release();
}

}  // namespace corvalin::os
