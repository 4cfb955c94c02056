/*
 * Gives the running program a hard link in another folder and runs it through that link, so that
 * the child finds itself in that folder. runsFromFolder is the test for a process that is already
 * there.
 */
#include "devhost/run_from_folder.h"

#include <system_error>

#include "devhost/process.h"

namespace corvalin::devhost {

bool runsFromFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // Compares the folders themselves, not their spelling; a folder that does not exist yet yields
  // an error and so false.
  return std::filesystem::equivalent(folder, programPath().parent_path(), error);
}

int runFromFolder(const std::filesystem::path& folder, const std::vector<std::string>& args, std::string* error) {
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  if (failure) {
    *error = "cannot make the folder " + utf8FromPath(folder) + ": " + failure.message();
    return -1;
  }
  const std::filesystem::path program = programPath();
  const std::filesystem::path link = folder / program.filename();
  // A link an earlier run left may name an older build.
  if (!std::filesystem::equivalent(link, program, failure)) {
    std::filesystem::remove(link, failure);
    // Making a hard link fails when the name is taken, so the old file goes first; this call
    // overwrites whatever remove left in failure.
    std::filesystem::create_hard_link(program, link, failure);
    if (failure) {
      *error = "cannot link " + utf8FromPath(program) + " into " + utf8FromPath(folder) + ": " + failure.message() +
               " (a hard link needs the folder on the same file system)";
      return -1;
    }
  }
  return runProgram(link, args, error);
}

}  // namespace corvalin::devhost
