// Builds host function tables for tests: JSON text mapping operation names to addresses.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gateway/host_abi.h"

namespace corvalin::gateway::testing {

// {"name":value,...} with each value written as given (a number, a string, anything).
inline std::string tableText(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string text = "{";
  for (const auto& [name, value] : members) {
    if (text.size() > 1) text += ",";
    text += "\"" + name + "\":" + value;
  }
  return text + "}";
}

inline std::string decimal(HostWord address) { return std::to_string(address); }

}  // namespace corvalin::gateway::testing
