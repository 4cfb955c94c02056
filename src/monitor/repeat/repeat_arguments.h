// The arguments of 复读 and 无艾特复读 (a content and how many times to send it), and the
// `RepeatJob` that one repetition sends: content + ":::" + target + ":::" + reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvalin::monitor {

// One command sends at most this many repetitions; a larger count sends this many.
inline constexpr int32_t kMaxRepeatCount = 100;

struct RepeatArguments {
  std::string content;
  int32_t count = 0;  // below 1: nothing is sent
  friend bool operator==(const RepeatArguments&, const RepeatArguments&) = default;
};

// `rest` is the text after the command word, split into words at single spaces. The last
// word is the count, the words before it joined again with single spaces the content; with
// at most one word the whole of `rest` is the content and the count is 1.
RepeatArguments repeatArguments(std::string_view rest);

inline constexpr char kRepeatJobSeparator[] = ":::";

// What one repetition sends.
struct RepeatJob {
  std::string content;
  std::string target;
  std::string reference;  // the id the repetition answers
  friend bool operator==(const RepeatJob&, const RepeatJob&) = default;
};

std::string repeatJobText(std::string_view content, std::string_view target, std::string_view reference);

// The pieces behind the last three ":::" of the text are content, target and reference, so
// a content that itself holds ":::" keeps only what follows its last ":::".
RepeatJob parseRepeatJob(std::string_view text);

}  // namespace corvalin::monitor
