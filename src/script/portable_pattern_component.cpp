// std::regex with the ECMAScript grammar over UTF-16 code units, so that classes, positions
// and the $ substitutions of replace behave as the Windows component's do.
#include <regex>
#include <vector>

#include "script/pattern_component.h"

namespace corvalin::script {
namespace {

std::wstring toWString(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::u16string toU16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(static_cast<char16_t>(c));
  return out;
}

struct PortableMatch {
  FoundMatch found;
  std::vector<std::u16string> groups;
};

class PortablePatternSearch final : public PatternSearch {
 public:
  PortablePatternSearch(const std::u16string& pattern, const std::u16string& subject, const PatternOptions& options)
      : pattern_(pattern), global_(options.global) {
    auto flags = std::regex_constants::ECMAScript;
    if (options.ignoreCase) flags |= std::regex_constants::icase;
    if (options.multiline) flags |= std::regex_constants::multiline;
    try {
      regex_.emplace(toWString(pattern), flags);
      const std::wstring text = toWString(subject);
      if (options.global) {
        for (auto it = std::wsregex_iterator(text.begin(), text.end(), *regex_); it != std::wsregex_iterator(); ++it) {
          add(*it);
        }
      } else if (std::wsmatch m; std::regex_search(text, m, *regex_)) {
        add(m);
      }
      searched_ = true;
    } catch (const std::regex_error&) {
      // An invalid pattern, or a search too complex for the engine: no match collection.
      matches_.clear();
    }
  }

  std::u16string pattern() const override { return pattern_; }
  bool hasMatches() const override { return searched_; }
  int matchCount() const override { return static_cast<int>(matches_.size()); }

  std::optional<FoundMatch> match(int index) const override {
    if (index < 0 || index >= matchCount()) return std::nullopt;
    return matches_[index].found;
  }

  std::optional<std::u16string> group(int matchIndex, int groupIndex) const override {
    if (matchIndex < 0 || matchIndex >= matchCount()) return std::nullopt;
    const auto& groups = matches_[matchIndex].groups;
    if (groupIndex < 0 || groupIndex >= static_cast<int>(groups.size())) return std::nullopt;
    return groups[groupIndex];
  }

  int groupCount() const override { return matches_.empty() ? 0 : static_cast<int>(matches_[0].groups.size()); }

  std::optional<std::u16string> replace(const std::u16string& subject,
                                        const std::u16string& replacement) const override {
    if (!searched_) return std::nullopt;
    try {
      const auto flags = global_ ? std::regex_constants::format_default : std::regex_constants::format_first_only;
      return toU16(std::regex_replace(toWString(subject), *regex_, toWString(replacement), flags));
    } catch (const std::regex_error&) {
      return std::nullopt;
    }
  }

 private:
  void add(const std::wsmatch& m) {
    PortableMatch match{{toU16(m.str()), static_cast<int>(m.position())}, {}};
    for (size_t g = 1; g < m.size(); ++g) match.groups.push_back(m[g].matched ? toU16(m[g].str()) : std::u16string());
    matches_.push_back(std::move(match));
  }

  std::u16string pattern_;
  bool global_;
  std::optional<std::wregex> regex_;
  bool searched_ = false;
  std::vector<PortableMatch> matches_;
};

class PortablePatternComponent final : public PatternComponent {
 public:
  std::shared_ptr<const PatternSearch> execute(const std::u16string& pattern, const std::u16string& subject,
                                               const PatternOptions& options) override {
    return std::make_shared<PortablePatternSearch>(pattern, subject, options);
  }
  std::unique_ptr<PatternComponent> another() const override { return std::make_unique<PortablePatternComponent>(); }
};

}  // namespace

std::unique_ptr<PatternComponent> portablePatternComponent() { return std::make_unique<PortablePatternComponent>(); }

}  // namespace corvalin::script
