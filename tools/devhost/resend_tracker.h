// Tells a resend from a first send, so that the transcript can show an operator which sends
// repeat a refused one. A send repeats a refused send of the same message (the same
// operation with the same arguments) when it comes from the thread that was refused, or
// from any thread once the refused one has let go of it: its export call returned (a queue
// resends for the handler), or the thread has sent something else since. Two identical
// repetitions sent side by side by two threads are two first sends.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvalin::devhost {

class ResendTracker {
 public:
  // Notes a send and whether it was refused; true when it repeats a refused one.
  bool noteSend(const std::string& message, std::thread::id thread, bool refused);

  // The export call on `thread` has returned: whatever it was refused, others may resend.
  void exportReturned(std::thread::id thread);

  // Forgets every refusal (the plugin is gone, or a scenario starts).
  void clear();

 private:
  struct Refusal {
    std::string message;
    std::thread::id thread;
    bool held = true;  // the refused thread may still resend it itself
  };
  std::mutex mutex_;
  std::vector<Refusal> open_;
};

}  // namespace corvalin::devhost
