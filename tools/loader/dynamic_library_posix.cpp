/*
 * Implements the loader interface with dlopen and its companions.
 */
#include <dlfcn.h>

#include "loader/dynamic_library.h"

namespace corvalin::loader {

const char kPluginFileName[] = "libcorvalin.so";

void* openLibrary(const std::string& path, std::string* error) {
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && error) *error = dlerror();
  return handle;
}

void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }

void closeLibrary(void* handle) { dlclose(handle); }

}  // namespace corvalin::loader
