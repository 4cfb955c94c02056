#include "monitor/commands/master_binding.h"

#include <cstdint>
#include <optional>
#include <tuple>

#include "datafiles/data_files.h"
#include "monitor/commands/verification_code.h"
#include "monitor/delivery/reply.h"
#include "monitor/session/monitoring_session.h"
#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

// The new master's id shows in the host's log as forwards show user ids.
constexpr size_t kUserIdCut = 11;

// The pending code, while it is valid.
std::optional<std::string> validPendingCode(const datafiles::DataFolder& folder, int64_t now) {
  std::string code = folder.read(datafiles::kPendingCodeKey);
  if (code.empty() || !verificationCodeValid(folder.read(datafiles::kPendingCodeTimeKey), now)) return std::nullopt;
  return code;
}

void requestCode(PluginState& state, const ChatMessage& message) {
  const datafiles::DataFolder folder = state.dataFolder();
  const int64_t now = state.clock().unixSeconds();
  // While a code is valid every request shows that code again, so that nobody can take the
  // code the operator is about to send away by asking for another.
  std::optional<std::string> code = validPendingCode(folder, now);
  if (!code) {
    code = drawVerificationCode(state.platform.random());
    // Without a secure code there is nothing to prove; the sender may simply ask again.
    if (!code) return;
    // The code before its time: when only the time fails, the new code is left expired,
    // and an old code is never made valid again.
    if (!folder.write(datafiles::kPendingCodeKey, *code) ||
        !folder.write(datafiles::kPendingCodeTimeKey, std::to_string(now))) {
      reply(state, message, kDataFileFailedAnswer);
      return;
    }
    std::ignore = folder.hide(datafiles::kMasterFile);
  }
  state.gateway.writeLog("「Corvalin」验证码：" + *code);
  reply(state, message,
        std::string(answerLead(message.kind)) + "请发送控制台验证码\r\n插件：Corvalin\r\n格式：#设置主人 + 验证码");
}

void verifyCode(PluginState& state, const ChatMessage& message) {
  // The text starts with the command word, which has no spaces: removing its first
  // occurrence from the spaceless text removes that prefix.
  const std::string candidate = withoutSpaces(message.text).substr(sizeof kBindCommand - 1);
  const datafiles::DataFolder folder = state.dataFolder();
  const std::optional<std::string> pending = validPendingCode(folder, state.clock().unixSeconds());
  if (!pending || candidate != *pending) {
    reply(state, message, "验证码错误");
    return;
  }
  if (!folder.write(datafiles::kMasterIdKey, message.senderId)) {
    reply(state, message, kDataFileFailedAnswer);
    return;
  }
  // The master is bound; a code left pending can only bind whoever reads the host's log.
  std::ignore = folder.write(datafiles::kPendingCodeKey, "");
  const bool changed = !state.masterId.equals(message.senderId);
  state.masterId.set(message.senderId);
  // The session follows the master: the former one's chat hears "结束" and nothing more.
  if (changed) endSession(state);
  reply(state, message, "设置主人成功");
  // The operator learns of every new master, whoever read the code.
  if (changed)
    state.gateway.writeLog("「Corvalin」主人已变更：" + singleLineText(ShortId(message.senderId, kUserIdCut)));
}

}  // namespace

bool isMaster(const PluginState& state, std::string_view senderId) {
  return !senderId.empty() && state.masterId.equals(senderId);
}

bool masterBound(const PluginState& state) { return !state.masterId.equals(""); }

void answerNoMasterYet(PluginState& state, const ChatMessage& message) {
  reply(state, message, std::string(answerLead(message.kind)) + "尚未绑定主人\r\n请发送：" + kBindCommand);
}

std::string withoutSpaces(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const bool doubleByte = static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size();
    const size_t width = doubleByte ? 2 : 1;
    const std::string_view character = text.substr(i, width);
    if (character != " " && character != "\xA1\xA1") kept.append(character);
    i += width;
  }
  return kept;
}

void handleMasterBinding(PluginState& state, const ChatMessage& message) {
  if (message.text == kBindCommand) {
    requestCode(state, message);
  } else {
    verifyCode(state, message);
  }
}

}  // namespace corvalin::monitor
