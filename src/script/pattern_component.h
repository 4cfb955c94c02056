// The regular-expression component behind `PatternMatcher`: "VBScript.RegExp" on Windows,
// std::regex elsewhere. Both backends take and give UTF-16 texts, and positions count UTF-16
// code units, as the Windows component does; `PatternMatcher` turns them into bytes.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace corvalin::script {

struct PatternOptions {
  bool ignoreCase = true;
  bool multiline = true;
  bool global = true;
};

struct FoundMatch {
  std::u16string value;
  int firstIndex = 0;  // UTF-16 code units before the match
};

// One compiled expression with the matches of one search: the component's expression object
// and the match collection it returned. Indexes are 0-based; an index out of range gives none.
class PatternSearch {
 public:
  virtual ~PatternSearch() = default;
  virtual std::u16string pattern() const = 0;
  // False when the component rejected the pattern or the search failed.
  virtual bool hasMatches() const = 0;
  virtual int matchCount() const = 0;
  virtual std::optional<FoundMatch> match(int index) const = 0;
  // A group that took part in nothing gives the empty text.
  virtual std::optional<std::u16string> group(int matchIndex, int groupIndex) const = 0;
  // The number of capture groups as the first match reports them; 0 without a match.
  virtual int groupCount() const = 0;
  // `subject` with the matches replaced by the component's own rules ($ substitutions, the
  // first match only unless global); none when the component fails.
  virtual std::optional<std::u16string> replace(const std::u16string& subject,
                                                const std::u16string& replacement) const = 0;
};

// One per matcher. The COM backend holds the thread's COM initialisation for its whole life.
class PatternComponent {
 public:
  virtual ~PatternComponent() = default;
  // Compiles and runs one search; none when the component itself could not be created.
  virtual std::shared_ptr<const PatternSearch> execute(const std::u16string& pattern, const std::u16string& subject,
                                                       const PatternOptions& options) = 0;
  // A new component of the same kind for the calling thread (what a copied matcher uses).
  virtual std::unique_ptr<PatternComponent> another() const = 0;
};

std::unique_ptr<PatternComponent> portablePatternComponent();
// "VBScript.RegExp"; Windows builds only.
std::unique_ptr<PatternComponent> comPatternComponent();
// The component of the build's platform: COM on Windows, the portable one elsewhere.
std::unique_ptr<PatternComponent> platformPatternComponent();

}  // namespace corvalin::script
