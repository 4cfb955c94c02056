#include "monitor/delivery/give_up_log.h"

#include <string_view>

#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

constexpr char kLead[] = "「Corvalin」未送达：";
constexpr size_t kHiddenIdBytes = 11;

// The first `count` characters of a code page 936 text.
std::string_view leadingCharacters(std::string_view text, size_t count) {
  size_t end = 0;
  for (size_t seen = 0; seen < count && end < text.size(); ++seen) {
    const bool doubleByte = static_cast<unsigned char>(text[end]) >= 0x81 && end + 1 < text.size();
    end += doubleByte ? 2 : 1;
  }
  return text.substr(0, end);
}

}  // namespace

std::string giveUpLine(const ChatKey& chat, std::string_view text) {
  std::string line = kLead;
  line += chat.kind == ChatKind::kGroup ? "群" : "单聊";
  line += singleLineText(ShortId(chat.target, kHiddenIdBytes));
  line += singleLineText(leadingCharacters(text, kGiveUpTextCharacters));
  return line;
}

std::optional<std::string> GiveUpLog::giveUp(const ChatKey& chat, std::string_view text,
                                             std::chrono::milliseconds now) {
  if (kept_ == 0) firstKept_ = giveUpLine(chat, text);
  ++kept_;
  return writeKept(now);
}

std::optional<std::chrono::milliseconds> GiveUpLog::keptUntil() const {
  if (kept_ == 0) return std::nullopt;
  return lastLine_ ? *lastLine_ + kGiveUpLineInterval : std::chrono::milliseconds::min();
}

std::optional<std::string> GiveUpLog::flush(std::chrono::milliseconds now) {
  if (kept_ == 0) return std::nullopt;
  return writeKept(now);
}

std::optional<std::string> GiveUpLog::writeKept(std::chrono::milliseconds now) {
  if (lastLine_ && now < *lastLine_ + kGiveUpLineInterval) return std::nullopt;
  std::string line = std::move(firstKept_);
  if (kept_ > 1) line += "（共" + std::to_string(kept_) + "条）";
  firstKept_.clear();
  kept_ = 0;
  lastLine_ = now;
  return line;
}

std::optional<std::string> GiveUpLog::stopLine(size_t dropped) {
  const size_t total = kept_ + dropped;
  firstKept_.clear();
  kept_ = 0;
  if (total == 0) return std::nullopt;
  return std::string(kLead) + "插件停止，" + std::to_string(total) + "条消息未发出";
}

}  // namespace corvalin::monitor
