#include <windows.h>

#include <cstdint>
#include <string>

#include "os/codec.h"
#include "shell/settings_window.h"

namespace corvalin::shell {

namespace {

enum ControlId : int { kMasterLabel = 101, kMasterEdit, kSaveButton, kTriggerLabel, kTriggerCombo };

// Texts are cp936; the window is shown with the wide functions so that a system whose code
// page is not 936 still shows them as written.
std::wstring wide(std::string_view cp936) {
  const std::u16string text = os::toWide(cp936);
  return std::wstring(text.begin(), text.end());
}

std::string textOf(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return os::fromWide(std::u16string(text.begin(), text.end()));
}

HWND addControl(HWND dialog, int id, const wchar_t* className, DWORD exStyle, DWORD style, const Geometry& at,
                std::string_view text = {}) {
  HWND control = CreateWindowExW(exStyle, className, wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                                 at.width, at.height, dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
  return control;
}

// A drop-down list is created with the height of its open list; the closed box's height is
// the selection field's, which follows the font. Sizing the field makes the closed box as
// tall as its geometry says. Systems differ in how the field height they report relates to
// the one they were given, so the box is measured after each step.
int heightOf(HWND window) {
  RECT box;
  GetWindowRect(window, &box);
  return box.bottom - box.top;
}

void fitClosedHeight(HWND combo, int height) {
  LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int step = 0; step < 3 && field != CB_ERR; ++step) {
    const int missing = height - heightOf(combo);
    if (missing == 0 || field + missing <= 0) return;
    field += missing;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

void buildWindow(HWND dialog) {
  const Geometry& w = kSettingsWindowGeometry;
  SetWindowPos(dialog, nullptr, w.left, w.top, w.width, w.height, SWP_NOZORDER | SWP_NOACTIVATE);
  addControl(dialog, kMasterLabel, L"Static", 0, SS_LEFT, kMasterLabelGeometry, kMasterLabelText);
  addControl(dialog, kMasterEdit, L"Edit", WS_EX_CLIENTEDGE, WS_TABSTOP | ES_AUTOHSCROLL, kMasterEditGeometry);
  addControl(dialog, kSaveButton, L"Button", 0, WS_TABSTOP | BS_PUSHBUTTON, kSaveButtonGeometry, kSaveButtonText);
  addControl(dialog, kTriggerLabel, L"Static", 0, SS_LEFT, kTriggerLabelGeometry, kTriggerLabelText);
  Geometry listRoom = kTriggerComboGeometry;
  listRoom.height *= 1 + static_cast<int>(kTriggerModeCount);
  HWND combo = addControl(dialog, kTriggerCombo, L"ComboBox", 0, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, listRoom);
  for (const char* mode : kTriggerModes) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(mode).c_str()));
  }
  fitClosedHeight(combo, kTriggerComboGeometry.height);
}

INT_PTR CALLBACK settingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      buildWindow(dialog);
      return TRUE;
    case WM_COMMAND: {
      const auto* folder = reinterpret_cast<const datafiles::DataFolder*>(GetWindowLongPtrW(dialog, DWLP_USER));
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == kSaveButton && code == BN_CLICKED) {
        saveMasterId(*folder, textOf(GetDlgItem(dialog, kMasterEdit)));
      } else if (id == kTriggerCombo && code == CBN_SELCHANGE) {
        const LRESULT item = SendMessageW(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0);
        if (item != CB_ERR) saveTriggerMode(*folder, static_cast<size_t>(item));
      } else if (id == IDCANCEL) {  // Escape or the close box
        EndDialog(dialog, 0);
      }
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// An in-memory dialog template: no controls (they are created in pixels, dialog units would
// scale with the font), no caption text, the shell's dialog font.
struct SettingsTemplate {
  DLGTEMPLATE header;
  WORD menu = 0;
  WORD windowClass = 0;
  WORD caption = 0;
  WORD pointSize = 9;
  wchar_t font[13] = L"MS Shell Dlg";
};

}  // namespace

void showSettingsWindow(const datafiles::DataFolder& folder) {
  alignas(DWORD) SettingsTemplate dialog{};
  dialog.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&settingsProc), &module);
  // No owner window: none of the host's windows is disabled; the calling thread waits in the
  // dialog's modal loop until the window is closed.
  DialogBoxIndirectParamW(module, &dialog.header, nullptr, settingsProc, reinterpret_cast<LPARAM>(&folder));
}

}  // namespace corvalin::shell
