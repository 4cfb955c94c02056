// The helpers that every `ScriptJson` engine gets before its first document: the get__
// functions and a JSON reader and writer for engines that have none.
#pragma once

namespace corvalin::script {

extern const char16_t kScriptPrelude[];

}  // namespace corvalin::script
