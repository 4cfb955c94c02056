#include "gateway/markdown_parameters.h"

#include "json/json_object.h"

namespace corvalin::gateway {

std::string markdownParameterText(const std::vector<std::string>& parameters) {
  if (parameters.empty() || parameters.size() % 2 != 0) return {};
  json::JsonObject document;
  document.reset();
  // The first index segment turns the empty object into the array of pairs.
  for (std::size_t pair = 0; pair < parameters.size() / 2; ++pair) {
    const std::string element = std::string("[").append(std::to_string(pair)).append("].");
    document.storeString(element + "key", parameters[2 * pair]);
    document.storeString(element + "value", parameters[2 * pair + 1]);
  }
  return document.toText();
}

}  // namespace corvalin::gateway
