/*
 * Implements the loader interface with the Win32 library functions, passing each HMODULE around as
 * a void*.
 */
#include <windows.h>

#include "loader/dynamic_library.h"

namespace corvalin::loader {

const char kPluginFileName[] = "Corvalin.dll";

void* openLibrary(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  // The error code is per thread and later API calls may overwrite it, so it is read at once.
  if (!module && error) *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* findSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace corvalin::loader
