// The one refusal of a send that the plugin knows: the host's JSON answer whose member
// "message" is the platform's rate-limit text.
#pragma once

#include <string_view>

namespace corvalin::monitor {

inline constexpr char kRateLimitMessage[] = "接口调用超过频率限制";

// True when the host's answer says the platform's rate limit refused the send. Read with the
// plugin's own JSON engine, not the system's script component: senders call it on their own
// threads, and a thread that the system ends inside the script component at process exit
// can leave the component's runtime locked for the thread that ends the process.
bool isRateLimitAnswer(std::string_view answer);

}  // namespace corvalin::monitor
