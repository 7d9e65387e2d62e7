// ScrImeStatus: keeps the input method closed in one window while the slide show runs and
// gives the window its input-method state back afterwards. The outside input-method
// library "QWIMELIB.DLL" (not part of the suite) also has its own input mode switched off
// when it is installed; it is loaded by full path from the program folder or the system
// folder only, and its absence is silent.
#pragma once
#include <windows.h>
#include <imm.h>

#include <cstdint>
#include <string>

class ScrImeStatus {
 public:
  ScrImeStatus() = default;
  ~ScrImeStatus() { Restore(); }
  ScrImeStatus(const ScrImeStatus&) = delete;
  ScrImeStatus& operator=(const ScrImeStatus&) = delete;

  void Attach(HWND window);
  void Restore();
  HWND Window() const { return window_; }

 private:
  HWND window_ = nullptr;
  HIMC context_ = nullptr;
  uint32_t openStatus_ = 0;
  uint8_t libraryModeOff_ = 0;
};

// The input-method library's full path ("" when it is in neither folder).
std::string FindImeLibrary();
