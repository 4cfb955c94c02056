#include "devhost/data_folder_view.h"
#include "devhost/step_actions.h"
#include "devhost/step_context.h"
#include "devhost/transcript.h"
#include "os/codec.h"

namespace corvalin::devhost {

namespace {

std::string utf8(std::string_view cp936) { return os::utf8FromCp936(cp936); }

}  // namespace

// A worker of the plugin may still be writing: the checks of the data folder wait for what
// they expect, as `expect` waits for a host call.
bool runFile(StepContext& c, Args a) {
  const std::string file = a[0].bytes(), section = a[1].bytes(), key = a[2].bytes();
  CapturedValues captured;
  std::string value;
  const bool held = c.waitUntil([&] {
    value = c.data.read(file, section, key);
    Mismatch ignored;
    captured.clear();
    return a[3].pattern.match(value, &captured, &ignored);
  });
  const std::string what = utf8(file) + " [" + utf8(section) + "] " + utf8(key);
  if (!held &&
      !c.matches(what + u8"（等了 " + milliseconds(c.options.timeout) + u8"）", a[3].pattern, value, &captured)) {
    return false;
  }
  c.keep(captured);
  return true;
}

bool runExists(StepContext& c, Args a) {
  const std::string file = a[0].bytes();
  if (c.waitUntil([&] { return c.data.exists(file); })) return true;
  return c.fail(utf8(file) + u8" 在 " + milliseconds(c.options.timeout) + u8" 内没有出现");
}

bool runAbsent(StepContext& c, Args a) {
  const std::string file = a[0].bytes();
  if (c.waitUntil([&] { return !c.data.exists(file); })) return true;
  const std::string content = c.data.content(file);
  return c.fail(utf8(file) + u8" 过了 " + milliseconds(c.options.timeout) +
                u8" 仍然存在\n     预期: 没有这个文件\n     收到: " + std::to_string(content.size()) + u8" 字节 " +
                quoted(content) + "\n           " + hexBytes(content, 16));
}

bool runWrite(StepContext& c, Args a) {
  const std::string file = a[0].bytes(), section = a[1].bytes(), key = a[2].bytes(), value = a[3].bytes();
  if (!c.data.write(file, section, key, value)) return c.fail(u8"写入失败：" + utf8(file));
  c.transcript.note(u8"写入 " + utf8(file) + " [" + utf8(section) + "] " + utf8(key) + "=" + quoted(value));
  return true;
}

bool runShow(StepContext& c, Args a) {
  std::vector<std::string> files;
  if (a.empty()) {
    files = c.data.files();
  } else {
    files.push_back(a[0].bytes());
  }
  std::string out;
  if (files.empty()) out = u8"   （数据文件夹是空的）\n";
  for (const std::string& file : files) {
    out += u8"   ┌ " + utf8(c.data.directory() + file) + "\n";
    const std::string text = utf8(c.data.content(file));
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out += u8"   │ " + line + "\n";
      pos = end + 1;
    }
    out += u8"   └\n";
  }
  c.transcript.block(out);
  return true;
}

}  // namespace corvalin::devhost
