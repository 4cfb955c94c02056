// The 25 entry points whose addresses the host function table hands to the plugin, and the
// table itself. Every entry point forwards its words to the one installed HostHandler; the
// plugin may call them from any thread, several at once.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "devhost/host_abi.h"

namespace corvalin::devhost {

class HostHandler {
 public:
  virtual ~HostHandler() = default;
  // `args` holds the operation's words in order; the result is the word the plugin receives.
  virtual Word onHostCall(size_t operation, const Word* args) = 0;
};

// The handler the entry points forward to; null makes every entry point answer 0.
void installHostHandler(HostHandler* handler);

// The address of the operation's entry point as the table writes it.
Word hostFunctionAddress(size_t operation);

// The host function table as the plugin's Init receives it: a JSON object from operation
// names (code page 936) to addresses as decimal integers, without the operations in
// `unavailable`.
std::string hostFunctionTable(const std::set<size_t>& unavailable);

}  // namespace corvalin::devhost
