#include "script/pattern_matcher.h"

#include "os/codec.h"

namespace corvalin::script {
namespace {

constexpr std::string_view kQuoteMarker = "#引号";

std::string withQuotes(std::string_view pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.substr(i, kQuoteMarker.size()) == kQuoteMarker) {
      out += '"';
      i += kQuoteMarker.size();
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

// Bytes of code page 936 text before the given UTF-16 code unit of the subject.
int byteOffset(const std::string& subject, int codeUnits) {
  const std::u16string wide = os::toWide(subject);
  if (codeUnits < 0 || static_cast<size_t>(codeUnits) > wide.size()) return -1;
  return static_cast<int>(os::fromWide(std::u16string_view(wide).substr(0, codeUnits)).size());
}

void report(int* position, int value) {
  if (position) *position = value;
}

}  // namespace

PatternMatcher::PatternMatcher() : PatternMatcher(platformPatternComponent()) {}

PatternMatcher::PatternMatcher(std::unique_ptr<PatternComponent> component) : component_(std::move(component)) {}

PatternMatcher::PatternMatcher(const PatternMatcher& other)
    : component_(other.component_->another()), search_(other.search_), subject_(other.subject_) {}

PatternMatcher::~PatternMatcher() {
  // The searches hold component objects: release them before the component's COM goes.
  search_.reset();
}

bool PatternMatcher::execute(std::string_view pattern, std::string_view subject, bool caseSensitive, bool multiline,
                             bool global, bool quoteMarker) {
  search_.reset();
  const std::string effective = quoteMarker ? withQuotes(pattern) : std::string(pattern);
  subject_ = std::string(subject);
  search_ = component_->execute(os::toWide(effective), os::toWide(subject_),
                                PatternOptions{!caseSensitive, multiline, global});
  return search_ && search_->hasMatches();
}

std::string PatternMatcher::getPattern() const { return search_ ? os::fromWide(search_->pattern()) : std::string(); }

std::string PatternMatcher::replace(std::string_view replacement) const {
  if (!search_) return {};
  const auto replaced = search_->replace(os::toWide(subject_), os::toWide(replacement));
  return replaced ? os::fromWide(*replaced) : std::string();
}

int PatternMatcher::matchCount() const { return search_ ? search_->matchCount() : 0; }

std::string PatternMatcher::matchText(int index, int* position) const {
  const auto found = search_ ? search_->match(index - 1) : std::nullopt;
  if (!found) {
    report(position, -1);
    return {};
  }
  report(position, byteOffset(subject_, found->firstIndex));
  return os::fromWide(found->value);
}

std::string PatternMatcher::subMatchText(int matchIndex, int groupIndex, int* position) const {
  const auto group = search_ ? search_->group(matchIndex - 1, groupIndex - 1) : std::nullopt;
  if (!group) {
    report(position, -1);
    return {};
  }
  std::string text = os::fromWide(*group);
  if (position) {
    // The component gives no position for a group: look for its text from the match's start.
    const int start = byteOffset(subject_, search_->match(matchIndex - 1)->firstIndex);
    const size_t at = start < 0 ? std::string::npos : subject_.find(text, static_cast<size_t>(start));
    *position = at == std::string::npos ? -1 : static_cast<int>(at);
  }
  return text;
}

int PatternMatcher::subMatchCount() const { return search_ ? search_->groupCount() : 0; }

}  // namespace corvalin::script
