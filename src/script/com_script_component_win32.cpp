// The script control "MSScriptControl.ScriptControl" with JavaScript, through late-bound
// calls by name.
#include <memory>

#include "os/codec.h"
#include "os/com_apartment.h"
#include "script/com_dispatch_win32.h"
#include "script/script_engine.h"

namespace corvalin::script {
namespace {

// The script's own truthiness of an automation value.
bool truthy(const ComVariant& value) {
  switch (value.get()->vt) {
    case VT_EMPTY:
    case VT_NULL:
      return false;
    case VT_BOOL:
      return value.get()->boolVal != VARIANT_FALSE;
    case VT_BSTR:
      return SysStringLen(value.get()->bstrVal) > 0;
    case VT_DISPATCH:
      return value.get()->pdispVal != nullptr;
    default: {
      const auto number = value.number();
      return number && *number != 0 && *number == *number;
    }
  }
}

class ComScriptEngine final : public ScriptEngine {
 public:
  explicit ComScriptEngine(ComDispatch control) : control_(std::move(control)) {}

  bool addCode(const std::u16string& code) override {
    return control_.call(L"AddCode", {ComVariant(code)}).has_value();
  }

  std::optional<std::u16string> evalText(const std::u16string& expression) override {
    const auto value = eval(expression);
    return value ? value->text() : std::nullopt;
  }

  std::optional<double> evalNumber(const std::u16string& expression) override {
    const auto value = eval(expression);
    return value ? value->number() : std::nullopt;
  }

  std::optional<bool> evalBoolean(const std::u16string& expression) override {
    const auto value = eval(expression);
    return value ? std::optional<bool>(truthy(*value)) : std::nullopt;
  }

  bool call(const std::u16string& function, const std::u16string& argument) override {
    return control_.call(L"Run", {ComVariant(function), ComVariant(argument)}).has_value();
  }

  ScriptError lastError() override {
    ScriptError error;
    const auto object = control_.get(L"Error");
    if (!object) return error;
    const ComDispatch e = object->object();
    const auto text = [&](const wchar_t* name) {
      const auto v = e.get(name);
      return v ? os::fromWide(v->text().value_or(u"")) : std::string();
    };
    const auto number = [&](const wchar_t* name) {
      const auto v = e.get(name);
      const auto n = v ? v->number() : std::nullopt;
      return n ? static_cast<int32_t>(static_cast<int64_t>(*n)) : 0;
    };
    error.number = number(L"Number");
    error.source = text(L"Source");
    error.description = text(L"Description");
    error.helpFile = text(L"HelpFile");
    error.helpContext = number(L"HelpContext");
    error.text = text(L"Text");
    error.line = number(L"Line");
    error.column = number(L"Column");
    return error;
  }

 private:
  std::optional<ComVariant> eval(const std::u16string& expression) {
    return control_.call(L"Eval", {ComVariant(expression)});
  }

  ComDispatch control_;
};

class ComScriptComponent final : public ScriptComponent {
 public:
  std::shared_ptr<ScriptEngine> createEngine() override {
    ComDispatch control = ComDispatch::create(L"MSScriptControl.ScriptControl");
    if (!control || !control.put(L"Language", ComVariant(std::u16string(u"JavaScript")))) return nullptr;
    return std::make_shared<ComScriptEngine>(std::move(control));
  }
  std::unique_ptr<ScriptComponent> another() const override { return std::make_unique<ComScriptComponent>(); }

 private:
  os::ComApartment apartment_;
};

}  // namespace

std::unique_ptr<ScriptComponent> comScriptComponent() { return std::make_unique<ComScriptComponent>(); }

std::unique_ptr<ScriptComponent> platformScriptComponent() { return comScriptComponent(); }

}  // namespace corvalin::script
