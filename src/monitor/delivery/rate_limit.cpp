#include "monitor/delivery/rate_limit.h"

#include "json/json_object.h"

namespace corvalin::monitor {

bool isRateLimitAnswer(std::string_view answer) {
  // Most answers say nothing of the kind: they are not parsed at all. A "\u" may spell the
  // text in escapes.
  if (answer.find(kRateLimitMessage) == std::string_view::npos && answer.find("\\u") == std::string_view::npos)
    return false;
  json::JsonObject document;
  if (!document.parse(answer, true)) return false;
  return document.getString("message") == kRateLimitMessage;
}

}  // namespace corvalin::monitor
