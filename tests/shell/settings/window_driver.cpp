/*
 * Works a window that belongs to another thread through Win32 messages, and provides the thread
 * that such a window can live on. SendMessageW returns only when the receiving window has handled
 * the message, so the effects of typing, clicking or choosing can be checked right after the call;
 * closing is posted and returns at once. A caller queues a blocking call with HostThread::run(),
 * finds its window through id(), closes it, and passes the future to finishWithin().
 */
#include "shell/settings/window_driver.h"

#include <cstdio>
#include <cstdlib>

namespace corvalin::testing {

namespace {

// The LPARAM carries the address of the caller's HWND, which stays null if nothing matches.
// GetParent also returns the owner of an owned popup, so those are passed over too.
BOOL CALLBACK collectTopLevel(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && !GetParent(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    // FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

void pressKey(HWND window, UINT key) {
  SendMessageW(window, WM_KEYDOWN, key, 1);
  // Bits 30 and 31 mark a key that was down and is being released; with repeat count 1 the value
  // is 0xC0000001.
  SendMessageW(window, WM_KEYUP, key, 1 | (3u << 30));
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << "(" << p.left << ", " << p.top << "; " << p.width << " x " << p.height << ")";
}

HWND waitForWindowOf(DWORD threadId, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    HWND found = nullptr;
    EnumThreadWindows(threadId, collectTopLevel, reinterpret_cast<LPARAM>(&found));
    // The deadline is tested after the search, so even a zero timeout looks once.
    if (found || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<HWND> childrenOf(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

std::u16string classOf(HWND window) {
  wchar_t name[256] = {};
  const int n = GetClassNameW(window, name, 256);
  return std::u16string(name, name + (n > 0 ? n : 0));
}

std::u16string textOf(HWND window) {
  // One extra unit holds the terminator, which the count from WM_GETTEXT leaves out: "10001" needs
  // 6 units and yields 5.
  std::wstring text(static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  const LRESULT n = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return std::u16string(text.begin(), text.begin() + n);
}

Placement placementOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  // The rectangle is mapped as two points, its top left and bottom right corners, from the screen
  // to the parent's client area.
  if (HWND parent = GetParent(window)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

HWND ownerOf(HWND window) { return GetWindow(window, GW_OWNER); }

void typeInto(HWND edit, std::u16string_view text) {
  const LRESULT end = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  // An empty selection at the end makes the characters append instead of replacing selected text.
  SendMessageW(edit, EM_SETSEL, end, end);
  for (char16_t unit : text) SendMessageW(edit, WM_CHAR, unit, 1);
}

void clearEdit(HWND edit) {
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_CHAR, VK_BACK, 1);
}

void click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// Keys are used because CB_SETCURSEL would not notify the parent of a change. From no selection,
// item 1 takes Home and one Down; from 1 back to 0 takes one Up; an item already selected takes no
// key and so causes no notification.
void chooseItem(HWND combo, int item) {
  int at = selectionOf(combo);
  if (at == CB_ERR) {
    pressKey(combo, VK_HOME);
    at = 0;
  }
  for (; at < item; ++at) pressKey(combo, VK_DOWN);
  for (; at > item; --at) pressKey(combo, VK_UP);
}

std::vector<std::u16string> itemsOf(HWND combo) {
  std::vector<std::u16string> items;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring text(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    const LRESULT n = SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    items.emplace_back(text.begin(), text.begin() + (n > 0 ? n : 0));
  }
  return items;
}

int selectionOf(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

// The close box of the caption bar.
void closeWindow(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

HostThread::HostThread() {
  std::promise<DWORD> started;
  std::future<DWORD> id = started.get_future();
  thread_ = std::thread([this, started = std::move(started)]() mutable {
    started.set_value(GetCurrentThreadId());
    serve();
  });
  // Waiting for the id here means that id() needs no lock once the constructor is done.
  id_ = id.get();
}

HostThread::~HostThread() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that serve() cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::future<void> HostThread::run(std::function<void()> work) {
  std::packaged_task<void()> task(std::move(work));
  std::future<void> done = task.get_future();
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return done;
}

void HostThread::serve() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Woken with an empty queue means stopping; tasks still queued at that point run first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs without the lock, so run() can queue more work while a task blocks.
    task();
  }
}

void finishWithin(std::future<void>& work, std::chrono::milliseconds limit, const char* what) {
  if (work.wait_for(limit) == std::future_status::ready) return work.get();
  std::fprintf(stderr, "FAILED: %s did not return within %lld ms; ending the test program\n", what,
               static_cast<long long>(limit.count()));
  std::fflush(stderr);
  // _Exit runs no destructors, so the HostThread join that would wait forever is skipped.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace corvalin::testing
