// The platform's dynamic loader, reduced to what the plugin loader needs.
#pragma once

#include <string>

namespace corvalin::loader {

void* openLibrary(const std::string& path, std::string* error);
void* findSymbol(void* handle, const char* name);
void closeLibrary(void* handle);
extern const char kPluginFileName[];

}  // namespace corvalin::loader
