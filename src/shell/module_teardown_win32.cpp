#include <windows.h>

#include "shell/plugin_module.h"

// The runtime calls this before it runs the module's static destructors. `reserved` is set when
// the process is exiting: the system has already ended every other thread, possibly inside a
// lock, so nothing is released then; the process's end frees it all.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) corvalin::shell::releasePluginModule();
  return TRUE;
}
