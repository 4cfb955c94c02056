#include "support/fake_host.h"

#include <cstdint>

#include "gateway/host_abi.h"
#include "loader/host_answers.h"
#include "os/codec.h"

namespace corvalin::testing {

namespace {

using Word = gateway::HostWord;

// Copies the text during the call, and records a null pointer as "<null>" so that it differs from
// an empty text.
std::string textAt(Word word) {
  const char* text = reinterpret_cast<const char*>(word);
  return text ? std::string(text) : std::string("<null>");
}

// The answer must stay readable until the plugin has copied it, after the call returns.
Word answer(const std::string& text) {
  // Never destroyed: a plugin thread may still answer while the process exits.
  static loader::HostAnswers& answers = *new loader::HostAnswers();
  return reinterpret_cast<Word>(answers.keep(text));
}

Word CORVALIN_HOST_CALL writeLog(Word text) {
  return answer(FakeHost::instance().record({kWriteLog, "", textAt(text), "", "", 0}));
}

Word CORVALIN_HOST_CALL sendGroup(Word target, Word content, Word third, Word reference) {
  return answer(
      FakeHost::instance().record({kSendGroup, textAt(target), textAt(content), textAt(third), textAt(reference), 0}));
}

Word CORVALIN_HOST_CALL sendPrivate(Word target, Word content, Word third, Word reference) {
  return answer(FakeHost::instance().record(
      {kSendPrivate, textAt(target), textAt(content), textAt(third), textAt(reference), 0}));
}

// The second word is a plain integer, not a pointer, and is cut to 32 bits: 0xFFFFFFFF is recorded
// as -1.
Word CORVALIN_HOST_CALL answerInteraction(Word eventId, Word number) {
  return answer(
      FakeHost::instance().record({kAnswerInteraction, textAt(eventId), "", "", "", static_cast<int32_t>(number)}));
}

// The name as the plugin reads its own: in the clang builds the literals stay UTF-8, which the
// code page reads pair by pair, and written as it is a name of odd length would take the quote
// behind it into its last pair (with GBK literals this is the name itself).
template <typename Fn>
std::string member(const char* name, Fn fn) {
  return "\"" + os::fromWide(os::toWide(name)) + "\":" + std::to_string(reinterpret_cast<Word>(fn));
}

}  // namespace

// The third text is expected to be empty; a null pointer there is recorded as "<null>" and would
// not compare equal.
HostCall privateSend(std::string_view target, std::string_view text, std::string_view reference) {
  return {kSendPrivate, std::string(target), std::string(text), "", std::string(reference), 0};
}

HostCall groupSend(std::string_view target, std::string_view text, std::string_view reference) {
  return {kSendGroup, std::string(target), std::string(text), "", std::string(reference), 0};
}

HostCall logLine(std::string_view text) { return {kWriteLog, "", std::string(text), "", "", 0}; }

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostCall.
void PrintTo(const HostCall& call, std::ostream* out) {
  *out << os::utf8FromCp936(call.operation) << "(" << os::utf8FromCp936(call.target) << " | "
       << os::utf8FromCp936(call.text) << " | " << os::utf8FromCp936(call.third) << " | "
       << os::utf8FromCp936(call.reference) << " | " << call.number << ")";
}

FakeHost& FakeHost::instance() {
  // Never destroyed: a plugin thread may still call the host while the process exits.
  static FakeHost& host = *new FakeHost();
  return host;
}

std::string FakeHost::tableText() const {
  return "{" + member(kWriteLog, &writeLog) + "," + member(kSendGroup, &sendGroup) + "," +
         member(kSendPrivate, &sendPrivate) + "," + member(kAnswerInteraction, &answerInteraction) + "}";
}

void FakeHost::reset() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  responder_ = nullptr;
}

void FakeHost::setResponder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

// Returns a copy, which stays unchanged while plugin threads go on calling.
std::vector<HostCall> FakeHost::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<HostCall> FakeHost::callsOf(std::string_view operation) const {
  std::vector<HostCall> found;
  std::lock_guard lock(mutex_);
  for (const HostCall& call : calls_)
    if (call.operation == operation) found.push_back(call);
  return found;
}

// The call is stored before it is answered, so a responder finds it in calls(). The responder is
// copied under the lock but run outside it: it may use this object without deadlock, may run on
// several threads at once, and may still be running after reset() returns.
std::string FakeHost::record(HostCall call) {
  Responder responder;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    responder = responder_;
  }
  return responder ? responder(call) : std::string();
}

}  // namespace corvalin::testing
