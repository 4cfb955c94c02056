/*
 * Searches kOperations by exact bytes and tells sends by their name's prefix, so a new operation
 * named that way counts as a send.
 */
#include "devhost/host_operations.h"

#include <string>

namespace corvalin::devhost {

std::optional<size_t> operationIndex(std::string_view name) {
  for (size_t i = 0; i < kOperationCount; ++i) {
    if (name == kOperations[i].name) return i;
  }
  return std::nullopt;
}

bool isSendOperation(size_t index) { return std::string_view(kOperations[index].name).starts_with("发送"); }

}  // namespace corvalin::devhost
