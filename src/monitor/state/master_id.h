// Who the master is: the sender whose id equals the bound master's id, byte for byte. While
// none is bound the id is empty and no sender is the master.
#pragma once

#include <string_view>

#include "monitor/state/shared_text.h"

namespace corvalin::monitor {

inline bool isMaster(const SharedText& masterId, std::string_view senderId) {
  return !senderId.empty() && masterId.equals(senderId);
}

inline bool masterBound(const SharedText& masterId) { return !masterId.equals(""); }

}  // namespace corvalin::monitor
