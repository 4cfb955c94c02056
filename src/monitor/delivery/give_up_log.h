// What the host's log learns of sends that were given up: nothing the plugin could not deliver
// goes without a trace, and a burst of give-ups does not flood the log. At most one line a
// second; give-ups within the second are kept and told, with their number, in the next line.
//
// The texts:
//   "「Corvalin」未送达：" + "群" or "单聊" + ShortId(target, 11) + the text's first 20
//   characters, then "（共k条）" when the line stands for k > 1 give-ups (it shows the first);
//   control characters of the target and the text show as spaces, so each line is one line;
//   at stop: "「Corvalin」未送达：插件停止，" + N + "条消息未发出", for the give-ups kept and the
//   sends dropped.
//
// Not thread-safe: the outbox calls it under its lock and writes the lines it returns.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "monitor/delivery/outbound_message.h"

namespace corvalin::monitor {

// How many characters of the text a give-up line shows (a double-byte character counts once).
inline constexpr size_t kGiveUpTextCharacters = 20;
inline constexpr std::chrono::milliseconds kGiveUpLineInterval{1000};

class GiveUpLog {
 public:
  // A send given up at `now`: the line to write now, or nothing when a line was written less
  // than a second before (the give-up is then kept for the next line).
  std::optional<std::string> giveUp(const ChatKey& chat, std::string_view text, std::chrono::milliseconds now);

  // When the kept give-ups may be written; nothing when none are kept.
  std::optional<std::chrono::milliseconds> keptUntil() const;
  // The line for the kept give-ups once their second has passed; nothing before, or when none.
  std::optional<std::string> flush(std::chrono::milliseconds now);

  // The one line at stop, for the give-ups kept and `dropped` sends; nothing when both are none.
  // Forgets what it kept.
  std::optional<std::string> stopLine(size_t dropped);

 private:
  std::optional<std::string> writeKept(std::chrono::milliseconds now);

  std::optional<std::chrono::milliseconds> lastLine_;
  std::string firstKept_;  // the line of the first give-up kept, without its count
  size_t kept_ = 0;
};

// The line for one give-up, without a count.
std::string giveUpLine(const ChatKey& chat, std::string_view text);

}  // namespace corvalin::monitor
