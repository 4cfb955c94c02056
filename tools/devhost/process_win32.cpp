/*
 * Starts a program with CreateProcessW and waits for it, and reads this process's arguments and
 * path from the wide system calls, converting between UTF-8 and UTF-16 at the edges. Windows
 * passes a child one command line instead of a list of words, so runProgram quotes each word in a
 * way that CommandLineToArgvW, which programArguments uses, splits back into the same words.
 */
#include <windows.h>
// The command line's words.
#include <shellapi.h>

#include "devhost/process.h"
#include "os/codec.h"

namespace corvalin::devhost {

namespace {

std::wstring wide(const std::string& utf8) {
  const std::u16string text = os::wideFromUtf8(utf8);
  // wchar_t holds one UTF-16 unit on Windows, so the units are copied one for one, surrogate pairs
  // included.
  return std::wstring(text.begin(), text.end());
}

// One word of a command line as CommandLineToArgvW reads it back: quoted when it holds a
// blank or a quote, with the backslashes before a quote doubled.
std::wstring commandLineWord(const std::wstring& word) {
  // An empty word must still get its quotes, or it would vanish from the command line.
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. Before a quote, n
    // of them become 2n + 1, the odd one escaping the quote: one backslash and a quote come out as
    // three backslashes and a quote. Before other characters they stay as they are.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so trailing backslashes are doubled, or the last one would escape
  // it.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The child writes where this process writes, so its standard handles must be inherited.
HANDLE inheritable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

}  // namespace

std::vector<std::string> programArguments(int, char**) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    const std::wstring word(words[i]);
    args.push_back(os::utf8FromWide(std::u16string(word.begin(), word.end())));
  }
  LocalFree(words);
  return args;
}

std::filesystem::path programPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A buffer that is too small makes the call return the buffer's full size, so only a smaller n
    // proves the path whole; otherwise the buffer doubles and the loop tries again.
    if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
}

int runProgram(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error) {
  std::wstring commandLine = commandLineWord(program.wstring());
  for (const std::string& arg : args) commandLine += L" " + commandLineWord(wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the mutable buffer; TRUE lets the child
  // inherit the handles marked above.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    *error = "CreateProcess failed with error " + std::to_string(GetLastError());
    return -1;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

std::filesystem::path pathFromUtf8(const std::string& utf8) { return std::filesystem::path(wide(utf8)); }

std::string utf8FromPath(const std::filesystem::path& path) {
  const std::wstring text = path.wstring();
  return os::utf8FromWide(std::u16string(text.begin(), text.end()));
}

}  // namespace corvalin::devhost
