// Small pictures for the colour and tone filters' tests: a record with its own planes, the
// run's backup of them and a palette.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtxcom3/rtxcom3.h"

namespace secondtest {

struct Picture {
  Colorpctldef record{};
  std::vector<uint8_t> pixels, backup, mask;
  PalletDef palette[256]{};
  Picture(int width, int height, int bits) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.planeSize = (uint32_t)record.rowBytes * (uint32_t)height;
    pixels.assign(record.planeSize, 0);
    backup = pixels;
    record.pixels = pixels.data();
    for (int i = 0; i < 256; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  }
  Picture(const Picture&) = delete;
  uint8_t* At(int x, int y) { return pixels.data() + (size_t)y * record.rowBytes + (size_t)x * (record.bits / 8); }
  // red, green, blue into pixel and backup alike
  void Set(int x, int y, int r, int g, int b) {
    uint8_t* px = At(x, y);
    px[0] = (uint8_t)b, px[1] = (uint8_t)g, px[2] = (uint8_t)r;
    std::memcpy(backup.data() + (px - pixels.data()), px, 3);
  }
  void Fill(int r, int g, int b) {
    for (uint32_t y = 0; y < record.height; ++y)
      for (uint32_t x = 0; x < record.width; ++x) Set((int)x, (int)y, r, g, b);
  }
  // An 8-bit mask: inside (x, y) for which inside() holds fully selected.
  template <class F>
  void MaskWhere(F inside) {
    record.maskRowBytes = (int32_t)((record.width + 3) & ~3u);
    mask.assign((size_t)record.maskRowBytes * record.height, 0);
    for (uint32_t y = 0; y < record.height; ++y)
      for (uint32_t x = 0; x < record.width; ++x)
        if (inside((int)x, (int)y)) mask[(size_t)y * record.maskRowBytes + x] = 255;
    record.mask = mask.data();
    record.flags |= 0x1000 | 0x200;
  }
};

// Steps to take once a dialog is up (it is the top dialog then). A step may open a nested
// dialog after handing the next steps to OnNextDialog.
inline std::function<void(RDialog&)>& PendingSteps() {
  static std::function<void(RDialog&)> steps;
  return steps;
}
inline void CALLBACK StepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  RDialog* top = RDialog::TopDialog();
  if (!top || !top->GetHandle() || !::IsWindowVisible(top->GetHandle())) return;
  ::KillTimer(nullptr, id);
  auto steps = std::move(PendingSteps());
  steps(*top);
}
inline void OnNextDialog(std::function<void(RDialog&)> steps) {
  PendingSteps() = std::move(steps);
  ::SetTimer(nullptr, 0, 100, StepTimer);
}
inline int32_t RunWithSteps(FilterClass* filter, std::function<void(RDialog&)> steps) {
  OnNextDialog(std::move(steps));
  return RunFilterDialog(filter, nullptr);
}

// Answers the program's question box once it shows text (Yes or No).
inline std::string gAnswerText;
inline int gAnswer = 0, gAsked = 0;
inline void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND w, LPARAM) -> BOOL {
    char cls[16] = "", text[256] = "";
    ::GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") != 0 || !::IsWindowVisible(w)) return TRUE;
    ::GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
    if (!std::strstr(text, gAnswerText.c_str())) return TRUE;
    ++gAsked;
    ::PostMessageA(w, WM_COMMAND, gAnswer, 0);
    return FALSE;
  }, 0);
  if (gAsked) ::KillTimer(nullptr, id);
}
inline void AnswerBox(const char* text, int answer) {
  gAnswerText = text;
  gAnswer = answer;
  gAsked = 0;
  ::SetTimer(nullptr, 0, 50, AnswerTimer);
}

}  // namespace secondtest
