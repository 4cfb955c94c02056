// The arguments of 复读 and 无艾特复读: a content and how many times to send it.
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

}  // namespace corvalin::monitor
