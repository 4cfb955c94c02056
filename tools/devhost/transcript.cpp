#include "devhost/transcript.h"

#include "devhost/host_operations.h"
#include "devhost/terminal.h"
#include "os/codec.h"

namespace corvalin::devhost {

namespace {

constexpr char kIncoming[] = "\x1b[36m";
constexpr char kOutgoing[] = "\x1b[32m";
constexpr char kRefused[] = "\x1b[33m";
constexpr char kLog[] = "\x1b[1;33m";
constexpr char kNote[] = "\x1b[90m";
constexpr char kNarration[] = "\x1b[1;35m";
constexpr char kSuccess[] = "\x1b[1;32m";
constexpr char kFailure[] = "\x1b[1;31m";
constexpr char kReset[] = "\x1b[0m";

constexpr char kBodyIndent[] = "      ";

std::string utf8(std::string_view cp936) { return os::utf8FromCp936(cp936); }

std::string argumentText(const HostArgument& arg) { return arg.isNull ? u8"(空指针!)" : utf8(arg.text); }

// The UTF-8 form of a plugin text, its line breaks shown as lines indented by `indent`.
std::string displayText(std::string_view cp936, std::string_view indent) {
  const std::string text = utf8(cp936);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
    if (text[i] == '\n') out += indent;
  }
  return out;
}

// The marks of `count` resends of one send, each refused again.
std::string refusedResendMarks(int count) {
  if (count == 1) return u8" (重发，限流拒绝)";
  return u8" (重发，限流拒绝，共" + std::to_string(count) + u8"次)";
}

}  // namespace

Transcript::Transcript(bool colours, Output output)
    : colours_(colours), output_(output ? std::move(output) : Output(&writeOutput)) {}

std::string Transcript::paint(const char* colour, std::string_view text) const {
  if (!colours_) return std::string(text);
  return std::string(colour) + std::string(text) + kReset;
}

Transcript::~Transcript() { flush(); }

std::string Transcript::line(const char* colour, std::string_view marker, std::string_view header,
                             std::string_view body) const {
  std::string text =
      paint(colour, header.empty() ? std::string(marker) : std::string(marker) + " " + std::string(header));
  if (!body.empty()) {
    // A text of several lines starts on a line of its own, so its frame stays aligned.
    text += body.find('\n') == std::string_view::npos ? std::string(" ") : std::string("\n") + kBodyIndent;
    text += body;
  }
  return text + "\n";
}

void Transcript::writeLocked(std::string text) {
  // The counted resends first, so that the transcript keeps the order in which sends began.
  for (const RefusedResends& resends : refusedResends_) {
    output_(line(kRefused, "<<", resends.header + refusedResendMarks(resends.count) + ":", resends.body));
  }
  refusedResends_.clear();
  if (!text.empty()) output_(text);
}

void Transcript::emit(const char* colour, std::string_view marker, std::string_view header, std::string_view body) {
  std::string text = line(colour, marker, header, body);
  std::lock_guard lock(mutex_);
  writeLocked(std::move(text));
}

void Transcript::flush() {
  std::lock_guard lock(mutex_);
  writeLocked({});
}

void Transcript::friendMessage(std::string_view sender, std::string_view messageId, std::string_view text) {
  emit(kIncoming, ">>", u8"好友 " + utf8(sender) + " [" + utf8(messageId) + "]:", displayText(text, kBodyIndent));
}

void Transcript::groupMessage(std::string_view group, std::string_view sender, std::string_view messageId,
                              std::string_view text) {
  emit(kIncoming, ">>", u8"群 " + utf8(group) + u8" · 成员 " + utf8(sender) + " [" + utf8(messageId) + "]:",
       displayText(text, kBodyIndent));
}

void Transcript::guildMessage(std::string_view channel, std::string_view sender, std::string_view messageId,
                              std::string_view text) {
  emit(kIncoming, ">>", u8"频道 " + utf8(channel) + u8" · 成员 " + utf8(sender) + " [" + utf8(messageId) + "]:",
       displayText(text, kBodyIndent));
}

void Transcript::event(std::string_view type, std::string_view group, std::string_view operatorId,
                       std::string_view eventId, std::string_view buttonData, std::string_view json) {
  // An event whose group is its operator comes from a one-to-one chat, as the plugin reads it.
  const std::string chat = group == operatorId ? std::string(u8"单聊") : u8"群 " + utf8(group);
  std::string header =
      u8"事件 " + utf8(type) + u8" · " + chat + u8" · 操作者 " + utf8(operatorId) + " [" + utf8(eventId) + "]";
  if (!buttonData.empty()) header += u8" · 按钮 " + utf8(buttonData);
  emit(kIncoming, ">>", header + ":", displayText(json, kBodyIndent));
}

void Transcript::hostCall(const HostCall& call) {
  const std::string name = utf8(kOperations[call.operation].name);
  const auto& a = call.args;
  if (call.operation == kWriteLog) {
    emit(kLog, u8"## 主机日志 ##", "", argumentText(a[0]));
    return;
  }
  // An operator looks for these when the platform limits the rate.
  std::string marks;
  if (call.resend && call.refused) {
    marks = refusedResendMarks(1);
  } else if (call.resend) {
    marks = u8" (重发)";
  } else if (call.refused) {
    marks = u8" (限流拒绝)";
  }
  if (call.operation == kSendPrivateMessage || call.operation == kSendGroupMessage) {
    std::string header = name + u8" → " + argumentText(a[0]) + u8" (回复 " + argumentText(a[3]) + ")";
    if (a[2].isNull || !a[2].text.empty()) header += u8" 第三参数 " + argumentText(a[2]);
    std::string body = a[1].isNull ? argumentText(a[1]) : displayText(a[1].text, kBodyIndent);
    if (call.resend && call.refused) {
      countRefusedResend(std::move(header), std::move(body));
      return;
    }
    emit(call.refused ? kRefused : kOutgoing, "<<", header + marks + ":", body);
    return;
  }
  std::string header = name + "(";
  for (size_t i = 0; i < a.size(); ++i) header += (i ? ", " : "") + argumentText(a[i]);
  emit(call.refused ? kRefused : kOutgoing, "<<", header + ")" + marks, "");
}

void Transcript::countRefusedResend(std::string header, std::string body) {
  const std::thread::id thread = std::this_thread::get_id();
  std::lock_guard lock(mutex_);
  for (RefusedResends& resends : refusedResends_) {
    if (resends.thread == thread && resends.header == header && resends.body == body) {
      ++resends.count;
      return;
    }
  }
  refusedResends_.push_back({std::move(header), std::move(body), thread, 1});
}

void Transcript::note(std::string_view utf8) { emit(kNote, "--", utf8, ""); }

void Transcript::step(std::string_view utf8) { emit(kNote, "..", utf8, ""); }

void Transcript::narrate(std::string_view utf8) { emit(kNarration, "==", utf8, ""); }

void Transcript::success(std::string_view utf8) { emit(kSuccess, "OK", utf8, ""); }

void Transcript::failure(std::string_view utf8) { emit(kFailure, "!!", utf8, ""); }

void Transcript::block(std::string_view utf8) {
  std::lock_guard lock(mutex_);
  writeLocked(std::string(utf8));
}

}  // namespace corvalin::devhost
