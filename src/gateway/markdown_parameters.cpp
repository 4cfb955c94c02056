#include "gateway/markdown_parameters.h"

#include "json/json_object.h"

namespace corvalin::gateway {

std::string markdownParameterText(const std::vector<std::string>& parameters) {
  if (parameters.empty() || parameters.size() % 2 != 0) return {};
  json::JsonObject document;
  if (!document.reset()) return {};
  // The first index segment turns the empty object into the array of pairs. A pair that cannot
  // be stored (memory ran out) leaves no text rather than a text without it.
  for (std::size_t pair = 0; pair < parameters.size() / 2; ++pair) {
    const std::string element = std::string("[").append(std::to_string(pair)).append("].");
    if (!document.storeString(element + "key", parameters[2 * pair]) ||
        !document.storeString(element + "value", parameters[2 * pair + 1])) {
      return {};
    }
  }
  return document.toText();
}

}  // namespace corvalin::gateway
