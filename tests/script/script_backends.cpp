#include "script/script_backends.h"

namespace corvalin::script::testing {
namespace {

// Duktape without its built-in JSON, so the prelude installs its own.
class PreludeJsonComponent final : public ScriptComponent {
 public:
  std::shared_ptr<ScriptEngine> createEngine() override {
    auto engine = duktapeScriptComponent()->createEngine();
    if (engine && !engine->evalBoolean(u"delete this.JSON").value_or(false)) return nullptr;
    return engine;
  }
  std::unique_ptr<ScriptComponent> another() const override { return std::make_unique<PreludeJsonComponent>(); }
};

}  // namespace

std::vector<ScriptBackend> scriptBackends() {
  std::vector<ScriptBackend> backends{
      {"Duktape", [] { return duktapeScriptComponent(); }, false},
      {"DuktapePreludeJson", [] { return std::make_unique<PreludeJsonComponent>(); }, true},
  };
#ifdef _WIN32
  backends.push_back({"ScriptControl", [] { return comScriptComponent(); }, true});
#endif
  return backends;
}

}  // namespace corvalin::script::testing
