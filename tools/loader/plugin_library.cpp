/*
 * Opens the plugin, checks that each required export exists, and only then fills the table of
 * typed function pointers. The PluginLibrary object owns the handle from the moment it is opened.
 */
#include "loader/plugin_library.h"

#include "loader/dynamic_library.h"

namespace corvalin::loader {

namespace {
template <typename Fn>
void bind(Fn& slot, void* address) {
  // The cast checks nothing: the slot's type must match the real signature of the export.
  slot = reinterpret_cast<Fn>(address);
}
}  // namespace

const char* PluginLibrary::fileName() { return kPluginFileName; }

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string* error) {
  void* handle = openLibrary(path, error);
  if (!handle) return nullptr;
  std::unique_ptr<PluginLibrary> lib(new PluginLibrary(handle));
  for (const char* name : abi::kExportNames) {
    if (!lib->symbol(name)) {
      if (error) *error = std::string("missing export ") + name;
      // Returning here destroys lib, which unloads the library again.
      return nullptr;
    }
  }
  PluginExports& e = lib->exports_;
  bind(e.Init, lib->symbol("Init"));
  bind(e.Uninit, lib->symbol("Uninit"));
  bind(e.Setting, lib->symbol("Setting"));
  bind(e.Enable, lib->symbol("Enable"));
  bind(e.Disable, lib->symbol("Disable"));
  bind(e.GetPluginVersion, lib->symbol("GetPluginVersion"));
  bind(e.onGroupMsg, lib->symbol("onGroupMsg"));
  bind(e.onFriendMsg, lib->symbol("onFriendMsg"));
  bind(e.onEventMsg, lib->symbol("onEventMsg"));
  bind(e.onGuildMsg, lib->symbol("onGuildMsg"));
  return lib;
}

// Pointers taken from exports() dangle after this, so no plugin code may still be running.
PluginLibrary::~PluginLibrary() { closeLibrary(handle_); }

void* PluginLibrary::symbol(const char* name) const { return findSymbol(handle_, name); }

}  // namespace corvalin::loader
