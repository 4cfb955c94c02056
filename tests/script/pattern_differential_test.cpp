// The portable matcher against "VBScript.RegExp" on the same inputs (Windows builds, run
// under Wine or on Windows). Every observable result of each case must agree.
#include <gtest/gtest.h>

#include <sstream>

#include "script/pattern_matcher.h"

namespace corvalin::script {
namespace {

struct Case {
  std::string pattern, subject;
  bool caseSensitive = false, multiline = true, global = true, quoteMarker = false;
};

// Everything a caller can observe after one execute, as one text.
std::string observe(PatternMatcher& m, const Case& c) {
  std::ostringstream out;
  out << "execute=" << m.execute(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global, c.quoteMarker)
      << " pattern=" << m.getPattern() << " count=" << m.matchCount() << " groups=" << m.subMatchCount();
  for (int i = 1; i <= m.matchCount() + 1; ++i) {
    int position = -2;
    out << " | " << i << ":" << m.matchText(i, &position) << "@" << position;
    for (int g = 1; g <= m.subMatchCount() + 1; ++g) {
      out << " (" << m.subMatchText(i, g, &position) << "@" << position << ")";
    }
  }
  out << " | replace=" << m.replace("<$1|$&>");
  return out.str();
}

const Case kCases[] = {
    // Classes.
    {"[0-9]", "a1b22c"},
    {"[0-9]", "ab１２"},
    {"\\d+", "x12y345"},
    {"\\D+", "x12y345"},
    {"\\w+", "ab_1 c-d"},
    {"\\W", "ab_1 c-d"},
    {"\\s", "a b\tc\r\nd"},
    {"\\S+", "a b\tc"},
    {"[^a-z]+", "abcDEF12gh"},
    {"[a-c]+", "aBcAbD"},
    {"[a-c]+", "aBcAbD", true},
    {".", "a中\nb"},
    {"[.]", "a.b"},
    {"\\bab", "ab cab ab"},
    {"\\Bb", "ab b"},
    {"[\\u4e00-\\u9fa5]+", "abc中文def汉字"},
    {"[^\\x00-\\x7f]+", "ab中文c字"},
    // Anchors with and without multiline.
    {"^x", "x1\nx2\nx3"},
    {"^x", "x1\nx2\nx3", false, false},
    {"[0-9]$", "x1\nx2"},
    {"[0-9]$", "x1\nx2", false, false},
    {"^.*$", "line1\nline2"},
    {"^a", "b\r\na"},
    // Case options.
    {"a", "aAbA"},
    {"a", "aAbA", true},
    {"[A-Z]+", "abCD"},
    {"[A-Z]+", "abCD", true},
    {"中", "中文中"},
    // Global off.
    {"[0-9]", "a1b22c", false, true, false},
    {"(\\d)(\\d)", "12 34", false, true, false},
    // Groups and alternation.
    {"(a)(b)?", "ab a"},
    {"((a)b)c", "abcabc"},
    {"(?:ab)+", "ababx"},
    {"a|bc|d", "abcd"},
    {"(a)|(b)", "ba"},
    {"(a)\\1", "aa a"},
    {"a+?", "aaa"},
    {"a{2,3}", "aaaaaaa"},
    {"x(?=y)", "xy xz"},
    {"x(?!y)", "xy xz"},
    {"(中)(文)", "中文中文"},
    {"(\\d+)-(\\d+)", "10-20 3-4"},
    // The quote marker.
    {"#引号x#引号", "a\"x\"b #引号x#引号", false, true, true, true},
    {"#引号x#引号", "a\"x\"b #引号x#引号"},
    {"#引号(\\w+)#引号", "\"k\":\"v\"", false, true, true, true},
    // Code page 936 subjects and positions.
    {"[0-9]", "中a1"},
    {"文b+", "中文bb文bbb"},
    {"(文)(b+)", "中文bb文bbb"},
    {"\\d", "１2３4"},
    {"[a-z]", "ａbｃd"},
    {"\\w+", "中文ab_9"},
    {"\\s", "a　b c"},
    {"[\\s\\d]+", "中 1　2"},
    {"α", "αΑ"},
    {"б", "бБ"},
    {"[α-ω]+", "ΑΒγ"},
    // Invalid patterns.
    {"(", "a(b"},
    {"[", "a[b"},
    {"a)", "a)"},
    {"*a", "a"},
};

// Patterns that can match the empty text are left out: Wine's component spends some 16 s on
// them and then fails (Windows returns the empty matches, as the portable matcher does).

TEST(PatternDifferential, PortableMatcherAgreesWithTheSystemComponent) {
  int divergences = 0;
  for (const auto& c : kCases) {
    PatternMatcher portable(portablePatternComponent());
    PatternMatcher system(comPatternComponent());
    const std::string expected = observe(system, c);
    const std::string actual = observe(portable, c);
    if (actual == expected) continue;
    ++divergences;
    ADD_FAILURE() << "pattern " << c.pattern << " subject " << c.subject << "\n system:   " << expected
                  << "\n portable: " << actual;
  }
  std::printf("%zu cases, %d divergences\n", std::size(kCases), divergences);
}

}  // namespace
}  // namespace corvalin::script
