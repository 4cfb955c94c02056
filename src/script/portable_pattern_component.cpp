// std::regex with the ECMAScript grammar over UTF-16 code units, so that classes, positions
// and the $ substitutions of replace behave as the Windows component's do.
#include <regex>
#include <vector>

#include "script/pattern_component.h"

namespace corvalin::script {
namespace {

// The script engines' classes: \d and \w hold ASCII characters only, and \s the ECMAScript
// white space, whatever the C library's wide classification says about other characters.
struct EcmaScriptTraits : std::regex_traits<wchar_t> {
  bool isctype(wchar_t c, char_class_type f) const {
    if (c < 0x80) return std::regex_traits<wchar_t>::isctype(c, f);
    static const char_class_type space = [] {
      const wchar_t name[] = L"s";
      return std::regex_traits<wchar_t>().lookup_classname(name, name + 1);
    }();
    if (!((f & space) == space)) return false;
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
  }
};

using Regex = std::basic_regex<wchar_t, EcmaScriptTraits>;
using RegexIterator = std::regex_iterator<std::wstring::const_iterator, wchar_t, EcmaScriptTraits>;

std::wstring toWString(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::u16string toU16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(static_cast<char16_t>(c));
  return out;
}

// The replacement text with its $ substitutions, by the script engines' rules: $$, $&, $`,
// $', and $n or $nn for a group that the pattern has (else the text stays as written).
std::wstring expand(const std::wstring& format, const std::wsmatch& m, const std::wstring& subject) {
  const size_t groups = m.size() - 1;
  std::wstring out;
  for (size_t i = 0; i < format.size(); ++i) {
    const wchar_t c = format[i];
    const wchar_t next = i + 1 < format.size() ? format[i + 1] : L'\0';
    if (c != L'$' || next == L'\0') {
      out += c;
      continue;
    }
    if (next == L'$') {
      out += L'$';
      ++i;
    } else if (next == L'&') {
      out += m[0].str();
      ++i;
    } else if (next == L'`') {
      out.append(subject.cbegin(), m[0].first);
      ++i;
    } else if (next == L'\'') {
      out.append(m[0].second, subject.cend());
      ++i;
    } else if (next >= L'0' && next <= L'9') {
      size_t n = next - L'0';
      size_t used = 1;
      const wchar_t third = i + 2 < format.size() ? format[i + 2] : L'\0';
      if (third >= L'0' && third <= L'9' && n * 10 + (third - L'0') <= groups && n * 10 + (third - L'0') > 0) {
        n = n * 10 + (third - L'0');
        used = 2;
      }
      if (n >= 1 && n <= groups) {
        out += m[n].matched ? m[n].str() : std::wstring();
        i += used;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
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
        for (auto it = RegexIterator(text.begin(), text.end(), *regex_); it != RegexIterator(); ++it) {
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
      const std::wstring text = toWString(subject);
      const std::wstring format = toWString(replacement);
      std::wstring out;
      auto copiedUpTo = text.cbegin();
      for (auto it = RegexIterator(text.begin(), text.end(), *regex_); it != RegexIterator(); ++it) {
        out.append(copiedUpTo, (*it)[0].first);
        out += expand(format, *it, text);
        copiedUpTo = (*it)[0].second;
        if (!global_) break;
      }
      out.append(copiedUpTo, text.cend());
      return toU16(out);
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
  std::optional<Regex> regex_;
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
