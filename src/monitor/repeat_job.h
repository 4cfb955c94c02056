// `RepeatJob`: what one repetition sends, as the text content + ":::" + target + ":::" +
// reference that a sender receives.
#pragma once

#include <string>
#include <string_view>

namespace corvalin::monitor {

inline constexpr char kRepeatJobSeparator[] = ":::";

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
