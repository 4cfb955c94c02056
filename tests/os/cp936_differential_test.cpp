// Win32 only: the portable code page 936 converter held against the system's, called as the
// plugin calls it (code page 936, no flags, no default character of the caller's): every UTF-16
// code unit, every byte and every two-byte sequence alone, then long and random texts in which
// pairs, lone lead bytes, NULs and ASCII runs meet.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "os/portable_cp936.h"

namespace corvalin::os {
namespace {

std::u16string systemDecoded(const std::string& bytes) {
  std::u16string wide(bytes.size(), u'\0');
  const int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()),
                                    reinterpret_cast<wchar_t*>(wide.data()), static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return wide;
}

std::string systemEncoded(const std::u16string& wide) {
  std::string bytes(wide.size() * 2, '\0');
  const int n =
      WideCharToMultiByte(936, 0, reinterpret_cast<const wchar_t*>(wide.data()), static_cast<int>(wide.size()),
                          bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

std::u16string portableDecoded(const std::string& bytes) {
  std::u16string wide(bytes.size(), u'\0');
  wide.resize(portable::decodeCp936(bytes, wide.data()));
  return wide;
}

std::string portableEncoded(const std::u16string& wide) {
  std::string bytes(portable::encodedCp936Size(wide), '\0');
  portable::encodeCp936(wide, bytes.data());
  return bytes;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

std::string hex(const std::u16string& units) {
  std::string out;
  char buf[8];
  for (char16_t u : units) {
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(u));
    out += buf;
  }
  return out;
}

// Counts the texts on which the two converters differ, reporting the first few.
class Differences {
 public:
  explicit Differences(const char* what) : what_(what) {}

  template <typename Text, typename Converted>
  void compare(const Text& input, const Converted& system, const Converted& portable) {
    ++compared_;
    if (system == portable) return;
    if (++count_ <= 10) {
      ADD_FAILURE() << what_ << ": " << hex(input) << "system " << hex(system) << "portable " << hex(portable);
    }
  }
  // The figure, printed for the record; the number of differences.
  int reported() const {
    std::printf("code page 936, %s: %d of %d differ\n", what_, count_, compared_);
    return count_;
  }

 private:
  const char* what_;
  int compared_ = 0;
  int count_ = 0;
};

TEST(Cp936Differential, EveryCodeUnitEncodesAsTheSystemEncodesIt) {
  Differences differences("BMP code points encoded");
  std::u16string all;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string one(1, static_cast<char16_t>(unit));
    differences.compare(one, systemEncoded(one), portableEncoded(one));
    all += one;
  }
  EXPECT_EQ(differences.reported(), 0);
  EXPECT_EQ(portableEncoded(all), systemEncoded(all));
}

TEST(Cp936Differential, EveryByteAndPairDecodesAsTheSystemDecodesIt) {
  Differences singles("single bytes decoded");
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    singles.compare(one, systemDecoded(one), portableDecoded(one));
  }
  EXPECT_EQ(singles.reported(), 0);
  Differences pairs("two-byte sequences decoded");
  std::string all;
  for (unsigned lead = 0; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
      pairs.compare(two, systemDecoded(two), portableDecoded(two));
      all += two;
    }
  }
  EXPECT_EQ(pairs.reported(), 0);
  // One after the other, a sequence's second byte may pair with the next sequence's first.
  EXPECT_EQ(portableDecoded(all), systemDecoded(all));
}

TEST(Cp936Differential, RandomTextsConvertAsTheSystemConvertsThem) {
  std::mt19937 random(936);
  Differences decoded("random texts decoded");
  Differences encoded("random texts encoded");
  for (int round = 0; round < 20000; ++round) {
    // Mostly ASCII, so that runs long enough for the block copy come up between the rest.
    std::string bytes;
    std::u16string wide;
    const size_t length = random() % 80;
    for (size_t k = 0; k < length; ++k) {
      const unsigned kind = random() % 8;
      bytes.push_back(static_cast<char>(kind < 5 ? 0x20 + random() % 0x5F : kind < 7 ? 0x80 + random() % 0x80 : 0));
      wide.push_back(static_cast<char16_t>(kind < 5 ? 0x20 + random() % 0x5F : random() % 0x10000));
    }
    decoded.compare(bytes, systemDecoded(bytes), portableDecoded(bytes));
    encoded.compare(wide, systemEncoded(wide), portableEncoded(wide));
  }
  EXPECT_EQ(decoded.reported(), 0);
  EXPECT_EQ(encoded.reported(), 0);
}

TEST(Cp936Differential, LongAsciiRunsWithOtherBytesAndNulsAnywhereDecodeAsTheSystemDecodesThem) {
  // The portable decoder converts ASCII a run at a time and a NUL ends its pieces: each kind of
  // byte (or pair) at each place of a long ASCII text, with a NUL after it or not.
  const std::string inserts[] = {std::string(1, '\0'), "\x81", "\xB0\xA1", "\x80", "\xFF", std::string("\x81\0", 2)};
  Differences decoded("ASCII runs decoded");
  Differences prefixes("ASCII runs decoded up to their first NUL");
  const std::string ascii(100, 'q');
  for (size_t at = 0; at <= ascii.size(); ++at) {
    for (const std::string& insert : inserts) {
      for (const bool nulLater : {false, true}) {
        std::string bytes = ascii;
        bytes.insert(at, insert);
        if (nulLater) bytes[bytes.size() - 1 - at % 40] = '\0';
        decoded.compare(bytes, systemDecoded(bytes), portableDecoded(bytes));
        std::u16string prefix(bytes.size(), u'\0');
        const portable::Cp936Prefix read = portable::decodeCp936UpToNul(bytes, prefix.data());
        prefix.resize(read.units);
        const size_t nul = bytes.find('\0');
        EXPECT_EQ(read.bytes, nul == std::string::npos ? bytes.size() : nul) << hex(bytes);
        prefixes.compare(bytes, systemDecoded(bytes.substr(0, read.bytes)), prefix);
      }
    }
  }
  EXPECT_EQ(decoded.reported(), 0);
  EXPECT_EQ(prefixes.reported(), 0);
}

}  // namespace
}  // namespace corvalin::os
