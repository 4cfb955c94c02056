// The dev host's own process: its program file, its arguments, and starting a program and
// waiting for it. One implementation file per platform.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvalin::devhost {

// The arguments after the program's name, as UTF-8 whatever the platform hands over.
std::vector<std::string> programArguments(int argc, char** argv);

// The file of this process's executable, as the system reports it.
std::filesystem::path programPath();

// Runs `program` with `args` (UTF-8), sharing this process's standard streams and working
// folder, and waits for it. Its exit code (128 + the signal for one a signal ended), or -1
// with `error` when it could not be started.
int runProgram(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error);

// A path from UTF-8 text, and back.
std::filesystem::path pathFromUtf8(const std::string& utf8);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace corvalin::devhost
