// The prelude's JSON reader against Duktape's built-in one: on any text both accept or both
// reject, and what they accept reads back as the same value. The prelude's reader is the one
// the script control uses, where it must read the host's texts as data only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "os/codec.h"
#include "script/script_engine.h"
#include "script/script_prelude.h"
#include "support/fuzz_check.h"

using corvalin::script::ScriptEngine;

namespace {

// A neutral dump of a value, written without either JSON implementation.
constexpr char16_t kDump[] =
    uR"js(
function fuzz__dump(v) {
  var out, k, i;
  if (v === null) return 'null';
  if (typeof v == 'string') return 's' + v.length + ':' + v;
  if (typeof v == 'number') return 'n' + String(v);
  if (typeof v == 'boolean') return 'b' + String(v);
  if (Object.prototype.toString.call(v) == '[object Array]') {
    out = '[';
    for (i = 0; i < v.length; i += 1) out += fuzz__dump(v[i]) + ',';
    return out + ']';
  }
  out = '{';
  for (k in v) {
    if (Object.prototype.hasOwnProperty.call(v, k)) out += 's' + k.length + ':' + k + '=' + fuzz__dump(v[k]) + ',';
  }
  return out + '}';
}
)js";

std::shared_ptr<ScriptEngine> engine(bool preludeJson) {
  auto e = corvalin::script::duktapeScriptComponent()->createEngine();
  FUZZ_CHECK(e);
  FUZZ_CHECK(!preludeJson || e->evalBoolean(u"delete this.JSON").value_or(false));
  FUZZ_CHECK(e->addCode(corvalin::script::kScriptPrelude) && e->addCode(kDump));
  return e;
}

std::optional<std::u16string> read(ScriptEngine& e, const std::u16string& text) {
  FUZZ_CHECK(e.call(u"get__hold", text));
  return e.evalText(u"fuzz__dump(JSON.parse(str_arg))");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto builtIn = engine(false);
  static const auto prelude = engine(true);
  const std::u16string text = corvalin::os::wideFromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  // Duktape gives "__proto__" its setter on plain assignment; the script control has none.
  if (text.find(u"__proto__") != std::u16string::npos) return 0;
  FUZZ_CHECK(read(*builtIn, text) == read(*prelude, text));
  return 0;
}
