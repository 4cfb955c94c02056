#include "monitor/repeat/repeat_arguments.h"

#include <algorithm>
#include <vector>

#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

constexpr std::string_view kSeparator = kRepeatJobSeparator;

// Takes the piece behind the last separator off the end of `text`; the whole text when it has
// no separator left.
std::string takeLastPiece(std::string_view& text) {
  const size_t at = text.rfind(kSeparator);
  if (at == std::string_view::npos) {
    std::string piece(text);
    text = {};
    return piece;
  }
  std::string piece(text.substr(at + kSeparator.size()));
  text = text.substr(0, at);
  return piece;
}

}  // namespace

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

std::string repeatJobText(std::string_view content, std::string_view target, std::string_view reference) {
  std::string text(content);
  text += kRepeatJobSeparator;
  text += target;
  text += kRepeatJobSeparator;
  text += reference;
  return text;
}

RepeatJob parseRepeatJob(std::string_view text) {
  // Read from the end: ids hold no colon, while a content may end with one ("注意:"), which a
  // split from the start would join to the separator and so move into the target.
  RepeatJob job;
  job.reference = takeLastPiece(text);
  job.target = takeLastPiece(text);
  job.content = takeLastPiece(text);
  return job;
}

}  // namespace corvalin::monitor
