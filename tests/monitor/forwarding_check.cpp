#include "monitor/forwarding_check.h"

#include <map>
#include <set>

namespace corvalin::monitor {

namespace {

// The message content of a forward from the layout's "┃消息内容：" line.
std::string contentOf(const std::string& text) {
  const std::string label = "┃消息内容：";
  const size_t at = text.find(label);
  if (at == std::string::npos) return {};
  const size_t start = at + label.size();
  return text.substr(start, text.find("\r\n", start) - start);
}

}  // namespace

int invitationNumber(const std::string& text) {
  const std::string before = "┃可用「回复";
  const size_t at = text.rfind(before);
  if (at == std::string::npos) return -1;
  return std::stoi(text.substr(at + before.size()));
}

std::string checkForwards(const std::string& registryBytes, const std::vector<testing::HostCall>& sends,
                          const testing::HostCall& session, const std::string& group,
                          const std::vector<std::string>& messageIds) {
  const size_t n = messageIds.size();
  const std::string header = "[msgid]\r\n";
  if (!registryBytes.starts_with(header)) return "registry without its section header";
  std::map<int, std::string> byNumber;  // number -> message id
  size_t pos = header.size();
  while (pos < registryBytes.size()) {
    const size_t end = registryBytes.find("\r\n", pos);
    if (end == std::string::npos) return "a registry line without its line break";
    const std::string line = registryBytes.substr(pos, end - pos);
    pos = end + 2;
    const size_t eq = line.find('=');
    const std::string prefix = group + ":";
    if (eq == std::string::npos || line.compare(eq + 1, prefix.size(), prefix) != 0 || !line.ends_with(":2"))
      return "bad registry line " + line;
    const int number = std::stoi(line.substr(0, eq));
    const std::string id = line.substr(eq + 1 + prefix.size(), line.size() - eq - 1 - prefix.size() - 2);
    if (!byNumber.emplace(number, id).second) return "number registered twice: " + std::to_string(number);
  }
  if (byNumber.size() != n) return "registry holds " + std::to_string(byNumber.size()) + " entries";
  if (byNumber.begin()->first != 1 || byNumber.rbegin()->first != static_cast<int>(n)) return "numbers not 1..n";
  std::set<std::string> registered;
  for (const auto& [number, id] : byNumber) registered.insert(id);
  if (registered != std::set<std::string>(messageIds.begin(), messageIds.end()))
    return "registered ids differ from the messages";

  if (sends.size() != n) return "host received " + std::to_string(sends.size()) + " sends";
  std::set<int> numbersSent;
  for (const testing::HostCall& send : sends) {
    testing::HostCall shape = send;
    shape.text = session.text;
    if (shape != session) return "a forward went elsewhere: " + send.operation + " " + send.target;
    const int number = invitationNumber(send.text);
    if (!numbersSent.insert(number).second) return "number forwarded twice: " + std::to_string(number);
    const auto entry = byNumber.find(number);
    // Each message's text is its id, so the forward under n must carry entry n's message.
    if (entry == byNumber.end() || contentOf(send.text) != entry->second)
      return "forward " + std::to_string(number) + " does not show its registered message";
  }
  return {};
}

}  // namespace corvalin::monitor
