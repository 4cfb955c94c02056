// One platform event as the event handler sees it: the plugin's copies of the texts that
// `onEventMsg` receives.
#pragma once

#include <string>

namespace corvalin::monitor {

inline constexpr char kFriendAddEvent[] = "FRIEND_ADD";
inline constexpr char kFriendDelEvent[] = "FRIEND_DEL";
inline constexpr char kGroupAddRobotEvent[] = "GROUP_ADD_ROBOT";
inline constexpr char kGroupDelRobotEvent[] = "GROUP_DEL_ROBOT";
inline constexpr char kInteractionEvent[] = "INTERACTION_CREATE";

struct HostEvent {
  std::string type;
  std::string groupId;
  std::string operatorId;  // the user who caused the event
  std::string eventId;     // acknowledges an interaction
  std::string buttonData;  // the data of the pressed button
  std::string json;        // the whole event as JSON text

  // The host passes the operator as the group of an event from a one-to-one chat.
  bool fromPrivateChat() const { return groupId == operatorId; }
};

}  // namespace corvalin::monitor
