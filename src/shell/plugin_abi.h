// The binary interface between the host and the plugin: the ten exports' signatures. The
// Win32 DLL uses stdcall with one 32-bit word per argument; the Linux library the C
// convention. Shared by the plugin's exports and by everything that loads the plugin.
#pragma once

#ifdef _WIN32
#define CORVALIN_CALL __stdcall
#else
#define CORVALIN_CALL
#endif

namespace corvalin::abi {

using HostText = const char*;

using InitFn = int(CORVALIN_CALL*)(char* nameBuffer, char* descriptionBuffer, HostText table);
using VoidFn = void(CORVALIN_CALL*)();
using VersionFn = HostText(CORVALIN_CALL*)();
using GroupMsgFn = int(CORVALIN_CALL*)(HostText, HostText group, HostText sender, HostText messageId, HostText text,
                                       HostText, HostText, HostText);
using FriendMsgFn = int(CORVALIN_CALL*)(HostText, HostText sender, HostText messageId, HostText text, HostText,
                                        HostText, HostText);
using EventMsgFn = int(CORVALIN_CALL*)(HostText, HostText type, HostText group, HostText operatorId, HostText eventId,
                                       HostText buttonData, HostText eventJson);
using GuildMsgFn = int(CORVALIN_CALL*)(HostText, HostText, HostText, HostText, HostText, HostText, HostText, HostText,
                                       HostText, HostText);

// The export names, as the host looks them up.
inline constexpr const char* kExportNames[] = {"Init",       "Uninit",           "Setting",    "Enable",
                                               "Disable",    "GetPluginVersion", "onGroupMsg", "onFriendMsg",
                                               "onEventMsg", "onGuildMsg"};

}  // namespace corvalin::abi
