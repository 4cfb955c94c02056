/*
 * Answers questions about step syntax from one constant table: how many arguments a keyword takes
 * and which usage line explains it. Callers get pointers into that table, which lives as long as
 * the program, so there is nothing to free. The argument bounds are only stored here; applying
 * them is left to the caller.
 */
#include "devhost/step_syntax.h"

#include <iterator>

namespace corvalin::devhost {

namespace {

// The two numbers are the least and the most arguments, not counting the keyword: "friend" needs
// exactly three, "show" takes none or one, and "expect" needs one and has no upper limit, written
// as -1. A caller must test for -1 before comparing a count with the maximum.
const StepSyntax kSteps[] = {
    {"friend", 3, 3, "friend SENDER MESSAGE-ID TEXT            a one-to-one message reaches the bot"},
    {"group", 4, 4, "group GROUP SENDER MESSAGE-ID TEXT       a group message reaches the bot"},
    {"event", 6, 6, "event TYPE GROUP OPERATOR EVENT-ID BUTTON JSON   a platform event reaches the bot"},
    {"guild", 4, 4, "guild CHANNEL SENDER MESSAGE-ID TEXT     a channel message reaches the bot"},
    {"wait", 1, 1, "wait DURATION                            let time pass (500ms, 2s)"},
    {"expect", 1, -1, "expect OPERATION ARG...                    the next host call, argument by argument"},
    {"quiet", 1, 1, "quiet DURATION                           no host call for that long"},
    {"returned", 1, 1, "returned NUMBER                          what the last message or event returned"},
    {"file", 4, 4, "file FILE SECTION KEY VALUE              a data file's key holds the value"},
    {"write", 4, 4, "write FILE SECTION KEY VALUE             set a data file's key, as an operator would"},
    {"exists", 1, 1, "exists FILE                              the data file exists"},
    {"absent", 1, 1, "absent FILE                              the data file does not exist"},
    {"plugin", 2, 2, "plugin name|description|version|init VALUE   what the plugin told the host"},
    {"let", 2, 2, "let NAME VALUE                           name a text; {NAME} stands for it from then on"},
    {"host", 1, 2, "host rate-limit K | delay DURATION | without OPERATION | with OPERATION"},
    {"start", 0, 0, "start                                    load the plugin, Init, Enable (automatic)"},
    {"restart", 0, 0, "restart                                  Uninit, unload, then start again"},
    {"enable", 0, 0, "enable                                   call Enable"},
    {"disable", 0, 0, "disable                                  call Disable"},
    {"say", 1, 1, "say TEXT                                 a line of explanation in the transcript"},
    {"show", 0, 1, "show [FILE]                              print the data folder's files, or one file"},
    {"setting", 0, 0, "setting                                  open the settings form (interactive)"},
};

}  // namespace

const StepSyntax* stepSyntax(std::string_view keyword) {
  for (const StepSyntax& s : kSteps) {
    // The string_view on the left makes this compare characters, not addresses. The whole keyword
    // must match, in the same case.
    if (keyword == s.keyword) return &s;
  }
  return nullptr;
}

// The table has no end marker, so the count is the only way to know where it stops; `count` must
// not be null.
const StepSyntax* allSteps(size_t* count) {
  *count = std::size(kSteps);
  return kSteps;
}

}  // namespace corvalin::devhost
