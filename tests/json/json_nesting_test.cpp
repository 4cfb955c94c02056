#include "json/json_nesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace corvalin::json {
namespace {

std::u16string repeated(std::u16string_view piece, size_t times) {
  std::u16string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::u16string arrays(size_t depth) { return repeated(u"[", depth) + repeated(u"]", depth); }

TEST(JsonNesting, CountsBracketsOutsideStringsUpToTheLimit) {
  struct Case {
    const char* name;
    std::u16string text;
    bool within;
  };
  const Case cases[] = {
      {"empty text", u"", true},
      {"flat document", u"{\"a\":[1,2],\"b\":{}}", true},
      {"512 arrays", arrays(512), true},
      {"513 arrays", arrays(513), false},
      {"513 objects and arrays", repeated(u"{\"a\":[", 256) + u"{" + repeated(u"]}", 256) + u"}", false},
      {"512 objects and arrays", repeated(u"{\"a\":[", 256) + repeated(u"]}", 256), true},
      {"siblings of 512 each", u"[" + arrays(511) + u"," + arrays(511) + u"]", true},
      {"unclosed 512", repeated(u"[", 512), true},
      {"unclosed 513", repeated(u"[", 513), false},
      {"brackets in a string", u"[\"" + repeated(u"[{", 1000) + u"\"]", true},
      {"brackets in a key", u"{\"" + repeated(u"{", 1000) + u"\":1}", true},
      {"brackets after a string", u"[\"x\"," + arrays(512) + u"]", false},
      {"escaped quote keeps the string open", u"[\"\\\"" + repeated(u"[", 1000) + u"\"]", true},
      {"escaped backslash ends before the quote", u"[\"\\\\\"" + repeated(u"[", 512) + u"]", false},
      {"escaped escapes", u"[\"\\\\\\\"" + repeated(u"[", 1000) + u"\"]", true},
      {"unclosed string", u"\"" + repeated(u"[", 1000), true},
      {"closers first do not lower the count", repeated(u"]}", 1000) + repeated(u"[", 513), false},
      {"closers first, then 512", repeated(u"]", 1000) + repeated(u"[", 512), true},
      {"mismatched closers still close", repeated(u"[", 512) + u"}" + u"[", true},
      {"20,000 levels", arrays(20000), false},
  };
  for (const Case& c : cases) EXPECT_EQ(withinJsonNesting(c.text), c.within) << c.name;
}

// The scan runs on every event text: a mebibyte must cost well under a frame of the host's
// work. The figure is printed for the record.
TEST(JsonNesting, ScansAMebibyteQuickly) {
  const std::u16string piece = u"{\"a\":[1,\"b\\\"[{\",{\"c\":null}]},";
  const std::u16string text = u"[" + repeated(piece, (1 << 20) / piece.size()) + u"0]";
  auto best = std::chrono::steady_clock::duration::max();
  bool within = false;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    within = withinJsonNesting(text);
    best = std::min(best, std::chrono::steady_clock::now() - start);
  }
  EXPECT_TRUE(within);
  const double ms = std::chrono::duration<double, std::milli>(best).count();
  std::printf("scan of %zu code units: %.3f ms (best of 5)\n", text.size(), ms);
  EXPECT_LT(ms, 100.0);
}

}  // namespace
}  // namespace corvalin::json
