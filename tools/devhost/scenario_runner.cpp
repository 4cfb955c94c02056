#include "devhost/scenario_runner.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>

#include "devhost/data_folder_view.h"
#include "devhost/host_operations.h"
#include "devhost/plugin_driver.h"
#include "devhost/transcript.h"
#include "os/codec.h"

namespace corvalin::devhost {

namespace {

std::string utf8(std::string_view cp936) { return os::utf8FromCp936(cp936); }

std::string describeCall(const HostCall& call) {
  std::string out = utf8(kOperations[call.operation].name) + "(";
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) out += ", ";
    out += call.args[i].isNull ? "null" : quoted(call.args[i].text);
  }
  return out + ")";
}

std::string seconds(std::chrono::milliseconds d) { return std::to_string(d.count()) + " ms"; }

std::optional<size_t> operationNamed(const std::string& utf8Name) {
  return operationIndex(os::cp936FromUtf8(utf8Name));
}

}  // namespace

ScenarioRunner::ScenarioRunner(PluginDriver& plugin, DevHost& host, Transcript& transcript, const DataFolderView& data,
                               RunnerOptions options)
    : plugin_(plugin), host_(host), transcript_(transcript), data_(data), options_(std::move(options)) {
  if (!options_.interactive) host_.recordInto(&queue_);
}

ScenarioRunner::~ScenarioRunner() { host_.recordInto(nullptr); }

bool ScenarioRunner::run(const Scenario& scenario) {
  plugin_.stop();
  if (!options_.keepData) data_.wipe();
  host_.setBehaviour(options_.behaviour);
  queue_.clear();
  values_.clear();
  haveResult_ = false;
  transcript_.note(u8"场景 " + scenario.name);
  for (const Step& step : scenario.steps) {
    if (!runStep(scenario.name, step)) {
      plugin_.stop();
      return false;
    }
  }
  // Whatever the plugin still sends after the last step was not expected.
  if (auto stray = queue_.next(options_.settle)) {
    Step end;
    end.line = scenario.steps.empty() ? 0 : scenario.steps.back().line;
    end.keyword = "end";
    fail(end, u8"场景结束后仍有未预期的主机调用：" + describeCall(*stray));
    plugin_.stop();
    return false;
  }
  plugin_.stop();
  transcript_.success(scenario.name + u8"：" + std::to_string(scenario.steps.size()) + u8" 步全部通过");
  return true;
}

bool ScenarioRunner::fail(const Step& step, const std::string& message) {
  transcript_.failure(source_ + ":" + std::to_string(step.line) + ": " + step.keyword + ": " + message);
  return false;
}

bool ScenarioRunner::ensureStarted(const Step& step) {
  if (plugin_.started()) return true;
  std::string error;
  if (!plugin_.start(&error)) return fail(step, u8"插件无法加载：" + error);
  return true;
}

bool ScenarioRunner::literal(const Step& step, size_t arg, std::string* cp936) {
  TextPattern pattern;
  std::string error;
  if (!TextPattern::compile(step.args[arg], values_, &pattern, &error)) return fail(step, error);
  if (pattern.hasCaptures()) return fail(step, u8"{?…} 只能用在预期里");
  *cp936 = pattern.text();
  return true;
}

bool ScenarioRunner::messageId(const Step& step, size_t arg, std::string* cp936) {
  if (step.args[arg] == "-") {
    *cp936 = "msg-" + std::to_string(++autoId_);
    return true;
  }
  return literal(step, arg, cp936);
}

bool ScenarioRunner::matches(const Step& step, const std::string& what, size_t arg, const std::string& received,
                             CapturedValues* captured) {
  TextPattern pattern;
  std::string error;
  if (!TextPattern::compile(step.args[arg], values_, &pattern, &error)) return fail(step, error);
  Mismatch mismatch;
  if (pattern.match(received, captured, &mismatch)) return true;
  return fail(step, what + u8" 不符\n     预期: " + pattern.display() + u8"\n     收到: " + quoted(received) +
                        u8"\n     从第 " + std::to_string(mismatch.offset) + u8" 字节起: 预期 " +
                        hexBytes(mismatch.expected, 16) + u8"，收到 " +
                        hexBytes(std::string_view(received).substr(mismatch.offset), 16));
}

bool ScenarioRunner::runStep(const std::string& source, const Step& step) {
  source_ = source;
  const std::string& k = step.keyword;
  const auto& a = step.args;

  if (k == "friend" || k == "group" || k == "guild" || k == "event") {
    std::vector<std::string> texts(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      const bool isId =
          (k == "friend" && i == 1) || ((k == "group" || k == "guild") && i == 2) || (k == "event" && i == 3);
      if (!(isId ? messageId(step, i, &texts[i]) : literal(step, i, &texts[i]))) return false;
    }
    if (!ensureStarted(step)) return false;
    if (k == "friend") {
      lastResult_ = plugin_.friendMessage(texts[0], texts[1], texts[2]);
    } else if (k == "group") {
      lastResult_ = plugin_.groupMessage(texts[0], texts[1], texts[2], texts[3]);
    } else if (k == "guild") {
      lastResult_ = plugin_.guildMessage(texts[0], texts[1], texts[2], texts[3]);
    } else {
      lastResult_ = plugin_.event(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
    }
    haveResult_ = true;
    return true;
  }
  if (k == "wait") {
    std::chrono::milliseconds d;
    if (!parseDuration(a[0], &d)) return fail(step, u8"时长写法：500ms、2s、1.5min");
    std::this_thread::sleep_for(d);
    return true;
  }
  if (k == "expect") return expectCall(step);
  if (k == "quiet") return expectQuiet(step);
  if (k == "returned") {
    if (!haveResult_) return fail(step, u8"还没有消息或事件交给插件");
    if (std::to_string(lastResult_) != a[0]) {
      return fail(step, u8"预期返回 " + a[0] + u8"，实际返回 " + std::to_string(lastResult_));
    }
    return true;
  }
  if (k == "file") {
    std::string file, section, key;
    if (!literal(step, 0, &file) || !literal(step, 1, &section) || !literal(step, 2, &key)) return false;
    CapturedValues captured;
    if (!matches(step, a[0] + " [" + a[1] + "] " + a[2], 3, data_.read(file, section, key), &captured)) return false;
    for (auto& [name, value] : captured) values_[name] = value;
    return true;
  }
  if (k == "write") {
    std::string file, section, key, value;
    if (!literal(step, 0, &file) || !literal(step, 1, &section) || !literal(step, 2, &key) ||
        !literal(step, 3, &value)) {
      return false;
    }
    if (!data_.write(file, section, key, value)) return fail(step, u8"写入失败：" + a[0]);
    transcript_.note(u8"写入 " + a[0] + " [" + a[1] + "] " + a[2] + "=" + a[3]);
    return true;
  }
  if (k == "exists" || k == "absent") {
    std::string file;
    if (!literal(step, 0, &file)) return false;
    const bool there = data_.exists(file);
    if (there != (k == "exists")) return fail(step, a[0] + (there ? u8" 存在" : u8" 不存在"));
    return true;
  }
  if (k == "plugin") {
    if (!ensureStarted(step)) return false;
    std::string received;
    if (a[0] == "name") {
      received = plugin_.name();
    } else if (a[0] == "description") {
      received = plugin_.description();
    } else if (a[0] == "version") {
      received = plugin_.version();
    } else if (a[0] == "init") {
      received = std::to_string(plugin_.initResult());
    } else {
      return fail(step, u8"可查看的项：name、description、version、init");
    }
    CapturedValues captured;
    if (!matches(step, a[0], 1, received, &captured)) return false;
    for (auto& [name, value] : captured) values_[name] = value;
    return true;
  }
  if (k == "let") {
    const bool goodName = std::all_of(a[0].begin(), a[0].end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (!goodName) return fail(step, u8"名字只能由字母、数字、_ 和 - 组成");
    std::string value;
    if (!literal(step, 1, &value)) return false;
    values_[a[0]] = utf8(value);
    return true;
  }
  if (k == "host") return configureHost(step);
  if (k == "start") return ensureStarted(step);
  if (k == "restart") {
    plugin_.stop();
    return ensureStarted(step);
  }
  if (k == "enable" || k == "disable") {
    if (!ensureStarted(step)) return false;
    k == "enable" ? plugin_.enable() : plugin_.disable();
    return true;
  }
  if (k == "say") {
    std::string text;
    if (!literal(step, 0, &text)) return false;
    transcript_.narrate(utf8(text));
    return true;
  }
  if (k == "show") return showFiles(step);
  if (k == "setting") {
    if (!options_.interactive) return fail(step, u8"设置窗口只能在 repl 中打开");
    if (!ensureStarted(step)) return false;
    plugin_.setting();
    return true;
  }
  return fail(step, u8"未知的步骤");
}

bool ScenarioRunner::expectCall(const Step& step) {
  if (options_.interactive) return fail(step, u8"expect 只能用在场景文件里");
  const auto operation = operationNamed(step.args[0]);
  if (!operation) return fail(step, u8"没有这个主机操作：" + step.args[0]);
  const OperationSignature& signature = kOperations[*operation];
  if (static_cast<int>(step.args.size()) - 1 != signature.arity) {
    return fail(step, step.args[0] + u8" 有 " + std::to_string(signature.arity) + u8" 个参数，预期里写了 " +
                          std::to_string(step.args.size() - 1) + u8" 个");
  }
  const auto call = queue_.next(options_.timeout);
  if (!call) return fail(step, u8"预期 " + step.args[0] + u8"，但 " + seconds(options_.timeout) + u8" 内没有主机调用");
  if (call->operation != *operation) {
    return fail(step, u8"预期 " + step.args[0] + u8"，收到 " + describeCall(*call));
  }
  CapturedValues captured;
  for (int i = 0; i < signature.arity; ++i) {
    const HostArgument& arg = call->args[i];
    const std::string what = step.args[0] + u8" 的第 " + std::to_string(i + 1) + u8" 个参数";
    if (arg.isNull) return fail(step, what + u8" 是空指针（应为指向空文本的指针）");
    if (!matches(step, what, i + 1, arg.text, &captured)) return false;
  }
  for (auto& [name, value] : captured) values_[name] = value;
  return true;
}

bool ScenarioRunner::expectQuiet(const Step& step) {
  if (options_.interactive) return fail(step, u8"quiet 只能用在场景文件里");
  std::chrono::milliseconds d;
  if (!parseDuration(step.args[0], &d)) return fail(step, u8"时长写法：500ms、2s、1.5min");
  if (auto call = queue_.next(d)) return fail(step, u8"预期没有主机调用，收到 " + describeCall(*call));
  return true;
}

bool ScenarioRunner::configureHost(const Step& step) {
  const auto& a = step.args;
  if (a[0] == "rate-limit" && a.size() == 2) {
    char* end = nullptr;
    const long k = std::strtol(a[1].c_str(), &end, 10);
    if (*end || k < 0) return fail(step, u8"rate-limit 后面是次数");
    host_.setRateLimitedSends(static_cast<int>(k));
    transcript_.note(u8"主机：接下来 " + a[1] + u8" 次发送回答频率限制");
    return true;
  }
  if (a[0] == "delay" && a.size() == 2) {
    std::chrono::milliseconds d;
    if (!parseDuration(a[1], &d)) return fail(step, u8"时长写法：500ms、2s、1.5min");
    host_.setDelay(d);
    transcript_.note(u8"主机：每个主机函数耗时 " + seconds(d));
    return true;
  }
  if ((a[0] == "without" || a[0] == "with") && a.size() == 2) {
    const auto operation = operationNamed(a[1]);
    if (!operation) return fail(step, u8"没有这个主机操作：" + a[1]);
    host_.setUnavailable(*operation, a[0] == "without");
    // The table is handed over at Init: a started plugin sees the change after a restart.
    transcript_.note(u8"主机：函数表" + std::string(a[0] == "without" ? u8"不含 " : u8"包含 ") + a[1] +
                     (plugin_.started() ? u8"（下次启动时生效）" : ""));
    return true;
  }
  return fail(step, u8"用法：host rate-limit K | host delay 时长 | host without 操作 | host with 操作");
}

bool ScenarioRunner::showFiles(const Step& step) {
  std::vector<std::string> files;
  if (step.args.empty()) {
    files = data_.files();
  } else {
    std::string file;
    if (!literal(step, 0, &file)) return false;
    files.push_back(file);
  }
  std::string out;
  if (files.empty()) out = u8"   （数据文件夹是空的）\n";
  for (const std::string& file : files) {
    out += u8"   ┌ " + utf8(data_.directory() + file) + "\n";
    std::string text = utf8(data_.content(file));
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
  transcript_.block(out);
  return true;
}

}  // namespace corvalin::devhost
