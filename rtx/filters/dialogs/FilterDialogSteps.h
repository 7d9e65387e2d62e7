// For tests of the filters' dialogs: a picture with its own planes and the run's backup, a
// filter's dialog driven once it is up (a thread timer fires inside its modal loop), and
// the messages a user's typing, clicking and sliding send.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/NumEditCore.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtxcom3/rtxcom3.h"

namespace filterdialogtest {

struct Picture {
  Colorpctldef record{};
  std::vector<uint8_t> pixels, backup;
  PalletDef palette[256]{};
  Picture(int width, int height, int bits) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.planeSize = (uint32_t)record.rowBytes * (uint32_t)height;
    pixels.resize(record.planeSize);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(i * 7 % 251);
    record.pixels = pixels.data();
    backup = pixels;
    for (int i = 0; i < 256; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  }
  uint8_t* Row(int y) { return pixels.data() + (size_t)y * record.rowBytes; }
  // The pixels taken as the run's backup.
  void Keep() { backup = pixels; }
};

inline std::function<void(HWND)>& PendingSteps() {
  static std::function<void(HWND)> steps;
  return steps;
}

inline HWND FindOwnDialog() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM out) -> BOOL {
        char cls[16] = "";
        ::GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) != "#32770" || !::IsWindowVisible(h)) return TRUE;
        *(HWND*)out = h;
        return FALSE;
      },
      (LPARAM)&found);
  return found;
}

inline void CALLBACK StepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindOwnDialog();
  if (!dialog || !PendingSteps()) return;
  ::KillTimer(nullptr, id);
  auto steps = std::move(PendingSteps());
  PendingSteps() = nullptr;
  steps(dialog);
}

// Runs the filter's dialog operation with steps carried out once its dialog is shown.
template <typename F>
int32_t RunWith(F& filter, std::function<void(HWND)> steps) {
  PendingSteps() = std::move(steps);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, StepTimer);
  const int32_t r = filter.RunDialog(nullptr);
  ::KillTimer(nullptr, timer);
  return r;
}

inline std::string Text(HWND dialog, int id) {
  char text[64] = "";
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
// A value typed into a numeric edit, committed by the edit's pause timer.
inline void Type(HWND dialog, int edit, const char* text) {
  HWND h = ::GetDlgItem(dialog, edit);
  ::SetWindowTextA(h, text);
  ::SendMessageA(h, WM_TIMER, NumEditCore::kTimerId, 0);
}
// The slider moved by one step from the keyboard.
inline void StepSlider(HWND dialog, int slider, UINT key) {
  ::SendMessageA(::GetDlgItem(dialog, slider), WM_KEYDOWN, key, 0);
}
inline void Click(HWND dialog, int id) { ::SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }
inline bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
inline bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline void Ok(HWND dialog) { ::PostMessageA(dialog, WM_COMMAND, IDOK, 0); }
inline void Cancel(HWND dialog) { ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }

// The dialogs' classes registered, no document behind the sample and the live preview, and
// the settings at their factory values before and after.
class DialogTest : public ::testing::Test {
 protected:
  static LayerId TestLayer() { return 1; }
  static bool NoFloating(EdRect*) { return false; }
  static void NoRedraw(bool) {}
  void SetUp() override {
    ResetSettingsToFactory();
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
    static const SampleViewHost view = {TestLayer, NoFloating};
    SetSampleViewHost(&view);
    static const FilterPreviewHost preview = {nullptr, nullptr, NoRedraw};
    SetFilterPreviewHost(&preview);
    SampleViewMemory = SampleViewMemoryRecord{};
  }
  void TearDown() override {
    SetSampleViewHost(nullptr);
    SetFilterPreviewHost(nullptr);
    ResetSettingsToFactory();
  }
};

}  // namespace filterdialogtest
