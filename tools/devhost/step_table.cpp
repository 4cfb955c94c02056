/*
 * Ties each step keyword to its argument kinds, its action and the rules for using it, and looks
 * steps up by keyword. The table is built at compile time and does not change, so the pointers and
 * the span handed out stay valid for the whole program. Keywords of two words, such as "host
 * delay", are stored as one string with a single space; the last two functions take them apart, so
 * that a reader of steps can tell when a second word is needed and name the possible ones.
 */
#include "devhost/step_table.h"

#include "devhost/step_actions.h"

namespace corvalin::devhost {

namespace {

using enum StepArgKind;
// The short names keep a table row readable. The argument kinds need none, because the
// using-declaration above brings them in directly.
constexpr StepPlace kAnywhere = StepPlace::kAnywhere;
constexpr StepPlace kScenarioOnly = StepPlace::kScenarioOnly;
constexpr StepPlace kReplOnly = StepPlace::kReplOnly;
constexpr StepEcho kEcho = StepEcho::kEcho;
// For steps whose action leaves its own trace in the transcript; echoing them as well would show
// the same thing twice.
constexpr StepEcho kShown = StepEcho::kShownByItsEffect;
constexpr StepResult kNone = StepResult::kNone;
// Marks the four inputs whose result `returned` can read, which is why that step alone carries
// kReads.
constexpr StepResult kGives = StepResult::kGives;
constexpr StepResult kReads = StepResult::kReads;

// Rows are filled by position, in the order of StepDef's fields. argList() sets `count` and
// `required` to the number of kinds given, so "friend" gets 3 and 3, while optionalAfter(0, ...)
// gives "show" a count of 1 with 0 required. Unused places in `kinds` hold zero, which is kText,
// so read them only up to `count`. "event" fills all kMaxStepArgs places; a longer list does not
// compile until that constant grows. kCallArguments stands last in its rows because it covers a
// varying number of texts.
constexpr StepDef kSteps[] = {
    // Inputs: what reaches the bot.
    {"friend", argList(kText, kMessageId, kText), runFriend, kAnywhere, kShown, kGives, "friend SENDER MESSAGE-ID TEXT",
     u8"a one-to-one message reaches the bot"},
    {"group", argList(kText, kText, kMessageId, kText), runGroup, kAnywhere, kShown, kGives,
     "group GROUP SENDER MESSAGE-ID TEXT", u8"a group message reaches the bot"},
    {"event", argList(kText, kText, kText, kMessageId, kText, kText), runEvent, kAnywhere, kShown, kGives,
     "event TYPE GROUP OPERATOR EVENT-ID BUTTON JSON", u8"a platform event reaches the bot"},
    {"guild", argList(kText, kText, kMessageId, kText), runGuild, kAnywhere, kShown, kGives,
     "guild CHANNEL SENDER MESSAGE-ID TEXT", u8"a channel message reaches the bot"},

    // Expectations.
    {"expect", argList(kOperation, kCallArguments), runExpect, kScenarioOnly, kShown, kNone, "expect OPERATION ARG...",
     u8"the next host call, argument by argument, whatever the host answered"},
    {"refused", argList(kOperation, kCallArguments), runRefused, kScenarioOnly, kShown, kNone,
     "refused OPERATION ARG...", u8"the next host call, which the host refused with the rate limit"},
    {"delivered", argList(kOperation, kCallArguments), runDelivered, kScenarioOnly, kShown, kNone,
     "delivered OPERATION ARG...", u8"this call, refused any number of times, then delivered"},
    {"quiet", argList(kDuration), runQuiet, kScenarioOnly, kEcho, kNone, "quiet DURATION",
     u8"no host call for that long"},
    {"returned", argList(kNumber), runReturned, kAnywhere, kEcho, kReads, "returned NUMBER",
     u8"what the last message or event returned"},
    {"plugin", argList(kPluginField, kExpected), runPlugin, kAnywhere, kEcho, kNone,
     "plugin name|description|version|init VALUE", u8"what the plugin told the host"},
    {"file", argList(kText, kText, kText, kExpected), runFile, kAnywhere, kEcho, kNone, "file FILE SECTION KEY VALUE",
     u8"a data file's key holds the value (waits for it)"},
    {"exists", argList(kText), runExists, kAnywhere, kEcho, kNone, "exists FILE",
     u8"the data file exists (waits for it)"},
    {"absent", argList(kText), runAbsent, kAnywhere, kEcho, kNone, "absent FILE",
     u8"the data file does not exist (waits for it to go)"},

    // Set-up and pacing.
    {"write", argList(kText, kText, kText, kText), runWrite, kAnywhere, kShown, kNone, "write FILE SECTION KEY VALUE",
     u8"set a data file's key, as an operator would"},
    {"wait", argList(kDuration), runWait, kAnywhere, kEcho, kNone, "wait DURATION", u8"let time pass (500ms, 2s)"},
    {"let", argList(kName, kText), runLet, kAnywhere, kEcho, kNone, "let NAME VALUE",
     u8"name a text; {NAME} stands for it from then on"},
    {"say", argList(kText), runSay, kAnywhere, kShown, kNone, "say TEXT", u8"a line of explanation in the transcript"},
    {"show", optionalAfter(0, argList(kText)), runShow, kAnywhere, kShown, kNone, "show [FILE]",
     u8"print the data folder's files, or one file"},

    // The host's behaviour, changed from this step on.
    {"host rate-limit", argList(kCount), runHostRateLimit, kAnywhere, kShown, kNone, "host rate-limit K",
     u8"the next K sends answer the platform's rate limit"},
    {"host rate-limit-for", argList(kDuration), runHostRateLimitFor, kAnywhere, kShown, kNone,
     "host rate-limit-for DURATION", u8"every send answers the rate limit for that long"},
    {"host rate-limit-target", argList(kText), runHostRateLimitTarget, kAnywhere, kShown, kNone,
     "host rate-limit-target ID", u8"every send to ID answers the rate limit"},
    {"host rate-limit-off", argList(), runHostRateLimitOff, kAnywhere, kShown, kNone, "host rate-limit-off",
     u8"no send answers the rate limit any more"},
    {"host delay", argList(kDuration), runHostDelay, kAnywhere, kShown, kNone, "host delay DURATION",
     u8"every host function takes this long"},
    {"host without", argList(kOperation), runHostWithout, kAnywhere, kShown, kNone, "host without OPERATION",
     u8"leave the operation out of the function table (from the next start)"},
    {"host with", argList(kOperation), runHostWith, kAnywhere, kShown, kNone, "host with OPERATION",
     u8"put the operation back into the function table (from the next start)"},

    // The plugin's lifecycle.
    {"start", argList(), runStart, kAnywhere, kShown, kNone, "start",
     u8"load the plugin, Init, Enable (the first input does it too)"},
    {"restart", argList(), runRestart, kAnywhere, kShown, kNone, "restart", u8"Uninit, unload, then start again"},
    {"enable", argList(), runEnable, kAnywhere, kShown, kNone, "enable", u8"call Enable"},
    {"disable", argList(), runDisable, kAnywhere, kShown, kNone, "disable", u8"call Disable"},
    {"setting", argList(), runSetting, kReplOnly, kShown, kNone, "setting", u8"open the settings form"},
};

}  // namespace

// The help follows the order of the rows, so moving a row moves its help line.
std::span<const StepDef> allSteps() { return kSteps; }

// A two-word step is found only by its full keyword: "host delay" has a row, "host" alone gives
// null.
const StepDef* findStep(std::string_view keyword) {
  for (const StepDef& s : kSteps) {
    if (s.keyword == keyword) return &s;
  }
  return nullptr;
}

// Relies on each two-word keyword having something after its space, so an empty list means that no
// such step exists.
bool opensTwoWordStep(std::string_view word) { return !secondWordsAfter(word).empty(); }

std::string secondWordsAfter(std::string_view word) {
  std::string words;
  for (const StepDef& s : kSteps) {
    const size_t space = s.keyword.find(' ');
    // The npos test has to come first. For a one-word keyword such as "wait", substr(0, npos) is
    // the whole keyword and would equal the word asked for, and npos + 1 wraps to 0, so "wait"
    // would be listed as its own second word.
    if (space == std::string_view::npos || s.keyword.substr(0, space) != word) continue;
    if (!words.empty()) words += ", ";
    // For "host" the result begins "rate-limit, rate-limit-for" and goes on in table order.
    words += s.keyword.substr(space + 1);
  }
  return words;
}

}  // namespace corvalin::devhost
