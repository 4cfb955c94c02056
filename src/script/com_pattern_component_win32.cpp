// "VBScript.RegExp" through late-bound calls by name.
#include <memory>

#include "os/com_apartment.h"
#include "script/com_dispatch_win32.h"
#include "script/pattern_component.h"

namespace corvalin::script {
namespace {

class ComPatternSearch final : public PatternSearch {
 public:
  ComPatternSearch(ComDispatch regex, ComDispatch matches) : regex_(std::move(regex)), matches_(std::move(matches)) {}

  std::u16string pattern() const override {
    const auto value = regex_.get(L"Pattern");
    return value ? value->text().value_or(u"") : u"";
  }

  bool hasMatches() const override { return static_cast<bool>(matches_); }

  int matchCount() const override {
    const auto count = matches_.get(L"Count");
    const auto n = count ? count->number() : std::nullopt;
    return n ? static_cast<int>(*n) : 0;
  }

  std::optional<FoundMatch> match(int index) const override {
    const ComDispatch item = itemOf(matches_, index);
    const auto value = item.get(L"Value");
    const auto first = item.get(L"FirstIndex");
    if (!value || !first) return std::nullopt;
    return FoundMatch{value->text().value_or(u""), static_cast<int>(first->number().value_or(0))};
  }

  std::optional<std::u16string> group(int matchIndex, int groupIndex) const override {
    const auto subMatches = itemOf(matches_, matchIndex).get(L"SubMatches");
    if (!subMatches) return std::nullopt;
    const auto value = subMatches->object().get(L"Item", {ComVariant(groupIndex)});
    if (!value) return std::nullopt;
    return value->text().value_or(u"");  // Empty for a group that took part in nothing
  }

  int groupCount() const override {
    const auto subMatches = itemOf(matches_, 0).get(L"SubMatches");
    const auto count = subMatches ? subMatches->object().get(L"Count") : std::nullopt;
    const auto n = count ? count->number() : std::nullopt;
    return n ? static_cast<int>(*n) : 0;
  }

  std::optional<std::u16string> replace(const std::u16string& subject,
                                        const std::u16string& replacement) const override {
    const auto result = regex_.call(L"Replace", {ComVariant(subject), ComVariant(replacement)});
    return result ? result->text() : std::nullopt;
  }

 private:
  static ComDispatch itemOf(const ComDispatch& collection, int index) {
    if (index < 0) return {};
    const auto item = collection.get(L"Item", {ComVariant(index)});
    return item ? item->object() : ComDispatch();
  }

  ComDispatch regex_;
  ComDispatch matches_;
};

class ComPatternComponent final : public PatternComponent {
 public:
  std::shared_ptr<const PatternSearch> execute(const std::u16string& pattern, const std::u16string& subject,
                                               const PatternOptions& options) override {
    ComDispatch regex = ComDispatch::create(L"VBScript.RegExp");
    if (!regex) return nullptr;
    regex.put(L"IgnoreCase", ComVariant(options.ignoreCase));
    regex.put(L"Multiline", ComVariant(options.multiline));
    regex.put(L"Global", ComVariant(options.global));
    regex.put(L"Pattern", ComVariant(pattern));
    const auto matches = regex.call(L"Execute", {ComVariant(subject)});
    return std::make_shared<ComPatternSearch>(regex, matches ? matches->object() : ComDispatch());
  }

  std::unique_ptr<PatternComponent> another() const override { return std::make_unique<ComPatternComponent>(); }

 private:
  os::ComApartment apartment_;
};

}  // namespace

std::unique_ptr<PatternComponent> comPatternComponent() { return std::make_unique<ComPatternComponent>(); }

std::unique_ptr<PatternComponent> platformPatternComponent() { return comPatternComponent(); }

}  // namespace corvalin::script
