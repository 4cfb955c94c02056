// Checks after many forwards: every registry number 1..n exactly once, each message
// registered and forwarded exactly once under its own number.
#pragma once

#include <string>
#include <vector>

#include "support/fake_host.h"

namespace corvalin::monitor {

// The number of a forward's invitation line "┃可用「回复<n>  xxx」来回复"; -1 without one.
int invitationNumber(const std::string& text);

// Empty when the registry file and the sends agree with `messageIds` (each message's text is
// its id, sent from group `group`) and every send goes where `session` says (operation,
// target, third text, reference; its text is not compared); otherwise the first disagreement.
std::string checkForwards(const std::string& registryBytes, const std::vector<testing::HostCall>& sends,
                          const testing::HostCall& session, const std::string& group,
                          const std::vector<std::string>& messageIds);

}  // namespace corvalin::monitor
