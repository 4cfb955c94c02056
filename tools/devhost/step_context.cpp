/*
 * Gives step actions their shared state and their way of reporting. begin() records where a step
 * came from, and fail() puts that in front of its message, so begin() has to run before anything
 * that may fail. Captures are collected apart from the named values and reach later steps through
 * keep().
 */
#include "devhost/step_context.h"

#include <thread>

#include "devhost/host_operations.h"
#include "devhost/plugin_driver.h"
#include "devhost/transcript.h"
#include "os/codec.h"

namespace corvalin::devhost {

namespace {

// Often enough that a check passes soon after the plugin's worker wrote, seldom enough
// that the data folder is not read hundreds of times a second.
constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

StepContext::StepContext(PluginDriver& plugin, DevHost& host, Transcript& transcript, const DataFolderView& data,
                         const RunnerOptions& options, HostCallQueue& calls)
    : plugin(plugin), host(host), transcript(transcript), data(data), options(options), calls(calls) {}

// Only the step's address is kept, so the step must outlive its action.
void StepContext::begin(const std::string& source, const Step& step) {
  source_ = source;
  step_ = &step;
}

bool StepContext::fail(const std::string& message) {
  transcript.failure(source_ + ":" + std::to_string(step_->line) + ": " + std::string(step_->def->keyword) + ": " +
                     message);
  return false;
}

bool StepContext::ensureStarted() {
  if (plugin.started()) return true;
  std::string error;
  if (!plugin.start(&error)) return fail(u8"插件无法加载：" + error);
  return true;
}

bool StepContext::matches(const std::string& what, const TextPattern& expected, std::string_view received,
                          CapturedValues* captured) {
  Mismatch mismatch;
  // A match leaves its captures with the caller; they become named values once keep() is called.
  if (expected.match(received, captured, &mismatch)) return true;
  return fail(what + u8" 不符\n" + mismatchReport(expected.display(), received, mismatch));
}

void StepContext::keep(const CapturedValues& captured) {
  // A name captured again takes the newer value.
  for (const auto& [name, value] : captured) values[name] = value;
}

bool StepContext::waitUntil(const std::function<bool()>& holds) const {
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  for (;;) {
    // Asked before the clock is read, so the condition is tested at least once, even with a zero
    // timeout.
    if (holds()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string describeCall(const HostCall& call) {
  // Operation names are held in CP936, while reports are UTF-8.
  std::string out = os::utf8FromCp936(kOperations[call.operation].name) + "(";
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) out += ", ";
    out += call.args[i].isNull ? "null" : quoted(call.args[i].text);
  }
  return out + ")";
}

std::string milliseconds(std::chrono::milliseconds duration) { return std::to_string(duration.count()) + " ms"; }

std::string mismatchReport(const std::string& expected, std::string_view received, const Mismatch& mismatch) {
  // The offset counts received bytes from 0: for "abc" expected and "abd" received it is 2, with
  // 63 expected and 64 received. It may equal the received length but not pass it, or substr()
  // throws.
  return u8"     预期: " + expected + u8"\n     收到: " + quoted(received) + u8"\n     从第 " +
         std::to_string(mismatch.offset) + u8" 字节起: 预期 " + hexBytes(mismatch.expected, 16) + u8"，收到 " +
         hexBytes(received.substr(mismatch.offset), 16);
}

}  // namespace corvalin::devhost
