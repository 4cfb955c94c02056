// Drives a window of another thread the way a user would: finds it, reads its controls,
// types, clicks, chooses, closes. For the tests of the settings window and its screenshot.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace corvalin::testing {

// Where a window is, in pixels: a top-level window on the screen, a control in its parent's
// client area.
struct Placement {
  int left;
  int top;
  int width;
  int height;
  bool operator==(const Placement&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Placement& p);

// The visible top-level window of that thread, once it has one; null after `timeout`.
HWND waitForWindowOf(DWORD threadId, std::chrono::milliseconds timeout);

std::vector<HWND> childrenOf(HWND window);  // in z-order, the first created first
std::u16string classOf(HWND window);
std::u16string textOf(HWND window);
Placement placementOf(HWND window);
HWND ownerOf(HWND window);

// Types `text` at the end of the edit box's content, one character message per UTF-16 unit.
void typeInto(HWND edit, std::u16string_view text);
// Selects all of the edit box's text and deletes it with the Backspace key.
void clearEdit(HWND edit);
void click(HWND button);
// Chooses an item of a drop-down list with the arrow keys, as a user of the keyboard does.
void chooseItem(HWND combo, int item);
std::vector<std::u16string> itemsOf(HWND combo);
int selectionOf(HWND combo);  // CB_ERR when no item is chosen
void closeWindow(HWND window);

// One thread that runs what it is given in order, as a host's thread calls a plugin.
class HostThread {
 public:
  HostThread();
  ~HostThread();  // joins after the queued work
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;

  DWORD id() const { return id_; }
  std::future<void> run(std::function<void()> work);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool stopping_ = false;
  DWORD id_ = 0;
  std::thread thread_;
};

// Waits for work handed to another thread. Work that does not finish in time (a window that
// nobody can close) cannot be joined: the test program reports it and ends with failure.
void finishWithin(std::future<void>& work, std::chrono::milliseconds limit, const char* what);

}  // namespace corvalin::testing
