#include "monitor/repeat_arguments.h"

#include <algorithm>
#include <vector>

#include "monitor/text_helpers.h"

namespace corvalin::monitor {

RepeatArguments repeatArguments(std::string_view rest) {
  const std::vector<std::string> words = SplitText(rest, " ");
  if (words.size() <= 1) return {std::string(rest), 1};
  RepeatArguments arguments;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (i > 0) arguments.content += ' ';
    arguments.content += words[i];
  }
  arguments.count = std::min(TextToInt(words.back()), kMaxRepeatCount);
  return arguments;
}

}  // namespace corvalin::monitor
