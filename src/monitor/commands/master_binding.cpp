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

void requestCode(const BindingContext& binding, const ChatMessage& message) {
  const datafiles::DataFolder& folder = binding.folder;
  const int64_t now = binding.platform.clock().unixSeconds();
  // While a code is valid every request shows that code again, so that nobody can take the
  // code the operator is about to send away by asking for another.
  std::optional<std::string> code = validPendingCode(folder, now);
  if (!code) {
    code = drawVerificationCode(binding.platform.random());
    // Without a secure code there is nothing to prove; the sender may simply ask again.
    if (!code) return;
    // The code before its time: when only the time fails, the new code is left expired,
    // and an old code is never made valid again.
    if (!folder.write(datafiles::kPendingCodeKey, *code) ||
        !folder.write(datafiles::kPendingCodeTimeKey, std::to_string(now))) {
      reply(binding.outbox, message, kDataFileFailedAnswer);
      return;
    }
    std::ignore = folder.hide(datafiles::kMasterFile);
  }
  binding.gateway.writeLog("「Corvalin」验证码：" + *code);
  reply(binding.outbox, message,
        std::string(answerLead(message.kind)) + "请发送控制台验证码\r\n插件：Corvalin\r\n格式：#设置主人 + 验证码");
}

void verifyCode(const BindingContext& binding, const ChatMessage& message) {
  // The text starts with the command word, which has no spaces: removing its first
  // occurrence from the spaceless text removes that prefix.
  const std::string candidate = withoutSpaces(message.text).substr(sizeof kBindCommand - 1);
  const datafiles::DataFolder& folder = binding.folder;
  const std::optional<std::string> pending = validPendingCode(folder, binding.platform.clock().unixSeconds());
  if (!pending || candidate != *pending) {
    reply(binding.outbox, message, "验证码错误");
    return;
  }
  if (!folder.write(datafiles::kMasterIdKey, message.senderId)) {
    reply(binding.outbox, message, kDataFileFailedAnswer);
    return;
  }
  // The master is bound; a code left pending can only bind whoever reads the host's log.
  std::ignore = folder.write(datafiles::kPendingCodeKey, "");
  const bool changed = !binding.masterId.equals(message.senderId);
  binding.masterId.set(message.senderId);
  // The session follows the master: the former one's chat hears "结束" and nothing more.
  if (changed) endSession(binding.session);
  reply(binding.outbox, message, "设置主人成功");
  // The operator learns of every new master, whoever read the code.
  if (changed)
    binding.gateway.writeLog("「Corvalin」主人已变更：" + singleLineText(ShortId(message.senderId, kUserIdCut)));
}

}  // namespace

void answerNoMasterYet(Outbox& outbox, const ChatMessage& message) {
  reply(outbox, message, std::string(answerLead(message.kind)) + "尚未绑定主人\r\n请发送：" + kBindCommand);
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

void handleMasterBinding(const BindingContext& binding, const ChatMessage& message) {
  if (message.text == kBindCommand) {
    requestCode(binding, message);
  } else {
    verifyCode(binding, message);
  }
}

}  // namespace corvalin::monitor
