// The script helpers: JSON reading through a script engine (`ScriptJson`) and pattern
// matching (`PatternMatcher`), each over a system COM component on Windows and a portable
// engine elsewhere. Uses only the OS seam.
//
// This header: `PatternMatcher`, a regular expression run over a code page 936 text. Match
// texts come back as code page 936 and positions count bytes of the subject.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "script/pattern_component.h"

namespace corvalin::script {

class PatternMatcher {
 public:
  // The platform's component; a matcher belongs to the thread that creates it.
  PatternMatcher();
  explicit PatternMatcher(std::unique_ptr<PatternComponent> component);
  // Shares the expression and matches of `other`, keeps its own subject, and takes its own
  // component (so its own COM initialisation) for the calling thread.
  PatternMatcher(const PatternMatcher& other);
  PatternMatcher& operator=(const PatternMatcher&) = delete;
  ~PatternMatcher();

  // Options left out: case-insensitive, multiline, global, no quote marker. With the quote
  // marker every "#引号" of the pattern stands for a double quote. True when the component
  // accepted the pattern (zero matches included).
  bool execute(std::string_view pattern, std::string_view subject, bool caseSensitive = false, bool multiline = true,
               bool global = true, bool quoteMarker = false);
  void noop() const {}
  std::string getPattern() const;
  // The subject with the matches replaced; the empty text before any execute.
  std::string replace(std::string_view replacement) const;
  int matchCount() const;
  // Match `index` counted from 1. `position` receives the 0-based byte offset of the match in
  // the subject, or -1 when there is no such match.
  std::string matchText(int index, int* position = nullptr) const;
  // Capture group `groupIndex` of match `matchIndex`, both from 1. `position` receives the
  // first byte offset at or after the match's start where the group's text occurs, or -1.
  std::string subMatchText(int matchIndex, int groupIndex, int* position = nullptr) const;
  int subMatchCount() const;

 private:
  std::unique_ptr<PatternComponent> component_;
  std::shared_ptr<const PatternSearch> search_;
  std::string subject_;
};

}  // namespace corvalin::script
