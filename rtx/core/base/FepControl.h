// Opens and closes the input method of a text window and sets its conversion mode. The
// window's input context is taken at construction and released, with the input method
// closed, at destruction.
#pragma once

#include <windows.h>
#include <imm.h>

#include <cstdint>

class FepControl {
 public:
  explicit FepControl(HWND window);
  ~FepControl();
  FepControl(const FepControl&) = delete;
  FepControl& operator=(const FepControl&) = delete;

  // Opens the input method when closed. mode 0 keeps the conversion mode and adds
  // no-conversion; any other mode sets native full-width, with bit 1 also romaji input.
  // The platform's result; 0 without a context.
  int32_t Open(int32_t mode);
  // While open: bit 0 full-width, bit 1 romaji; else 0.
  int32_t GetInputMode() const;
  // Places the composition window (client coordinates); 0 for a negative coordinate or
  // without a context, else 1.
  int32_t SetCompositionPos(int32_t x, int32_t y);
  void Suspend();
  void Resume();

  bool HasContext() const { return context_ != nullptr; }
  int32_t FontHeight() const { return fontHeight_; }

 private:
  bool IsOpen() const;

  HWND window_;
  HIMC context_;
  int32_t suspended_ = 0;
  int32_t fontHeight_ = 16;
};
