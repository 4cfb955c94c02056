// The embedded Duktape engine. Duktape keeps strings as CESU-8 and counts UTF-16 code units
// only for texts given that way, so every UTF-16 code unit crosses as its own sequence.
#include <duktape.h>

#include "os/codec.h"
#include "script/script_engine.h"

namespace corvalin::script {
namespace {

std::string cesu8FromWide(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t unit : text) {
    const unsigned c = unit;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string wideFromCesu8(const char* data, size_t size) {
  std::u16string out;
  out.reserve(size);
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size;) {
    const unsigned lead = p[i];
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead >= 0x80 && (lead < 0xC0 || i + length > size)) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    unsigned c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (p[i + k] & 0x3F);
    if (c > 0xFFFF) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

class DuktapeEngine final : public ScriptEngine {
 public:
  DuktapeEngine() : context_(duk_create_heap_default()) {}
  ~DuktapeEngine() override {
    if (context_) duk_destroy_heap(context_);
  }
  DuktapeEngine(const DuktapeEngine&) = delete;
  DuktapeEngine& operator=(const DuktapeEngine&) = delete;

  bool ready() const { return context_ != nullptr; }

  bool addCode(const std::u16string& code) override {
    const bool ok = evaluate(code);
    duk_pop(context_);
    return ok;
  }

  std::optional<std::u16string> evalText(const std::u16string& expression) override {
    std::optional<std::u16string> text;
    if (evaluate(expression) && !duk_is_null_or_undefined(context_, -1)) {
      duk_size_t size = 0;
      const char* data = duk_safe_to_lstring(context_, -1, &size);
      text = wideFromCesu8(data, size);
    }
    duk_pop(context_);
    return text;
  }

  std::optional<double> evalNumber(const std::u16string& expression) override {
    std::optional<double> number;
    if (evaluate(expression) && !duk_is_null_or_undefined(context_, -1)) {
      const double value = duk_to_number(context_, -1);
      if (value == value) number = value;  // a text that reads as no number converts to nothing
    }
    duk_pop(context_);
    return number;
  }

  std::optional<bool> evalBoolean(const std::u16string& expression) override {
    std::optional<bool> value;
    if (evaluate(expression)) value = duk_to_boolean(context_, -1) != 0;
    duk_pop(context_);
    return value;
  }

  bool call(const std::u16string& function, const std::u16string& argument) override {
    const std::string name = cesu8FromWide(function);
    duk_get_global_lstring(context_, name.data(), name.size());
    const std::string text = cesu8FromWide(argument);
    duk_push_lstring(context_, text.data(), text.size());
    const bool ok = duk_pcall(context_, 1) == DUK_EXEC_SUCCESS;
    record(ok);
    duk_pop(context_);
    return ok;
  }

  ScriptError lastError() override { return error_; }

 private:
  // Leaves the value or the error on the stack.
  bool evaluate(const std::u16string& code) {
    const std::string source = cesu8FromWide(code);
    const bool ok = duk_peval_lstring(context_, source.data(), source.size()) == 0;
    record(ok);
    return ok;
  }

  std::string property(const char* name) {
    duk_get_prop_string(context_, -1, name);
    std::string text;
    if (!duk_is_null_or_undefined(context_, -1)) {
      duk_size_t size = 0;
      const char* data = duk_safe_to_lstring(context_, -1, &size);
      text = os::fromWide(wideFromCesu8(data, size));
    }
    duk_pop(context_);
    return text;
  }

  // The error at the top of the stack becomes the error record; Duktape's error code stands
  // for the number and the error's name for its source.
  void record(bool ok) {
    error_ = ScriptError{};
    if (ok) return;
    error_.number = duk_get_error_code(context_, -1);
    if (duk_is_object(context_, -1)) {
      error_.source = property("name");
      error_.description = property("message");
      duk_get_prop_string(context_, -1, "lineNumber");
      error_.line = duk_is_number(context_, -1) ? static_cast<int32_t>(duk_get_number(context_, -1)) : 0;
      duk_pop(context_);
    } else {
      duk_size_t size = 0;
      duk_dup(context_, -1);
      const char* data = duk_safe_to_lstring(context_, -1, &size);
      error_.description = os::fromWide(wideFromCesu8(data, size));
      duk_pop(context_);
    }
  }

  duk_context* context_;
  ScriptError error_;
};

class DuktapeScriptComponent final : public ScriptComponent {
 public:
  std::shared_ptr<ScriptEngine> createEngine() override {
    auto engine = std::make_shared<DuktapeEngine>();
    return engine->ready() ? engine : nullptr;
  }
  std::unique_ptr<ScriptComponent> another() const override { return std::make_unique<DuktapeScriptComponent>(); }
};

}  // namespace

std::unique_ptr<ScriptComponent> duktapeScriptComponent() { return std::make_unique<DuktapeScriptComponent>(); }

}  // namespace corvalin::script
