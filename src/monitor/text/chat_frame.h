// The frame of the texts the plugin posts into a session (forwards and event reports): rules
// of fifteen "─" between the lines, each line opened by the bar "┃".
#pragma once

namespace corvalin::monitor {

inline constexpr char kFrameRule[] = "───────────────";

}  // namespace corvalin::monitor
