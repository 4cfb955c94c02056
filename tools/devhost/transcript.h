// The bot's traffic as a chat transcript on the terminal: UTF-8 (the plugin's texts are
// converted from code page 936), one marked line per incoming message, event, outgoing
// send (marked when the rate limit refused it or when it repeats a refused one),
// acknowledgement and host log line; colours only when the output is a terminal.
// Any thread may write to it.
//
// A send that the rate limit refuses again and again would fill the screen (a give-up is
// some 2,900 resends): the resends of one send that are refused again, one after another,
// make one line with their count, written when anything else is.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devhost/host_call.h"

namespace corvalin::devhost {

class Transcript {
 public:
  using Output = std::function<void(std::string_view utf8)>;
  // Writes to standard output unless told otherwise.
  explicit Transcript(bool colours, Output output = {});

  // Texts of the plugin's side (ids, message texts) are code page 936.
  void friendMessage(std::string_view sender, std::string_view messageId, std::string_view text);
  void groupMessage(std::string_view group, std::string_view sender, std::string_view messageId, std::string_view text);
  void guildMessage(std::string_view channel, std::string_view sender, std::string_view messageId,
                    std::string_view text);
  void event(std::string_view type, std::string_view group, std::string_view operatorId, std::string_view eventId,
             std::string_view buttonData, std::string_view json);
  // Called on the thread that made the call: a resend is counted with the earlier ones of the
  // same send from the same thread.
  void hostCall(const HostCall& call);

  // The dev host's own lines, UTF-8.
  void note(std::string_view utf8);     // what the host did (load, Init, Enable, …)
  void step(std::string_view utf8);     // a scenario step, its values expanded
  void narrate(std::string_view utf8);  // a walkthrough's explanation
  void success(std::string_view utf8);
  void failure(std::string_view utf8);  // a mismatch or an error
  void block(std::string_view utf8);    // preformatted text, e.g. a data file

  // Writes the counted resends now (the destructor does too).
  void flush();
  ~Transcript();

 private:
  // Refused resends not written yet: one send's, from one thread, in the order they began.
  struct RefusedResends {
    std::string header;  // the send's line up to its marks
    std::string body;
    std::thread::id thread;
    int count = 0;
  };

  void emit(const char* colour, std::string_view marker, std::string_view header, std::string_view body);
  void countRefusedResend(std::string header, std::string body);
  void writeLocked(std::string line);
  std::string line(const char* colour, std::string_view marker, std::string_view header, std::string_view body) const;
  std::string paint(const char* colour, std::string_view text) const;

  bool colours_;
  Output output_;
  std::mutex mutex_;
  std::vector<RefusedResends> refusedResends_;  // guarded by mutex_
};

}  // namespace corvalin::devhost
