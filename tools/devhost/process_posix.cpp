/*
 * Starts a program with posix_spawn and waits for it, and finds this process's own file through
 * the /proc/self/exe link. Path text is taken as UTF-8 bytes already, so the conversions only
 * change the type.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "devhost/process.h"

extern char** environ;

namespace corvalin::devhost {

std::vector<std::string> programArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::filesystem::path programPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

int runProgram(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must be complete by now: growing it later
  // could move them.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (const int failed = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ)) {
    *error = std::strerror(failed);
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // EINTR means a signal broke off the wait while the child may still run, so the loop waits
    // again.
    if (errno != EINTR) {
      *error = std::strerror(errno);
      return -1;
    }
  }
  // A child ended by signal 9 gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

std::filesystem::path pathFromUtf8(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string utf8FromPath(const std::filesystem::path& path) { return path.string(); }

}  // namespace corvalin::devhost
