// The log lines that tell sends not delivered: a give-up line stands for one send, or k with
// "（共k条）"; the stop line for its N. Tests add them up to find that no send went untold.
#pragma once

#include <cstddef>
#include <string>

namespace corvalin::testing {

inline constexpr char kUndeliveredLead[] = "「Corvalin」未送达：";
inline constexpr char kStopLineLead[] = "「Corvalin」未送达：插件停止，";

// The sends one such line stands for.
size_t sendsCountedIn(const std::string& line);

}  // namespace corvalin::testing
