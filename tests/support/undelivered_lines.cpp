#include "support/undelivered_lines.h"

namespace corvalin::testing {

size_t sendsCountedIn(const std::string& line) {
  if (line.starts_with(kStopLineLead)) return std::stoul(line.substr(std::string(kStopLineLead).size()));
  const std::string countLead = "（共";
  const size_t at = line.rfind(countLead);
  return at == std::string::npos ? 1 : std::stoul(line.substr(at + countLead.size()));
}

}  // namespace corvalin::testing
