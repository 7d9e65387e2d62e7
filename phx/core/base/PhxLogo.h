// The start-up splash: a caption-less pop-up with the picture "<program>.TBL" (a bitmap
// file beside the program), centred and topmost. On displays without a palette it closes
// itself after 2.2 s and refuses earlier close requests; on palette displays it ends with
// the start-up. Anything missing (the picture above all) means no splash, silently.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

class PhxLogoWindow {
 public:
  static constexpr UINT kTimerId = 99;
  static constexpr UINT kShowMs = 2200;
  static constexpr UINT kStayOnTopTimerId = 100;
  static constexpr UINT kStayOnTopMs = 100;

  // Reads the picture and creates the window; false (and no window) when anything fails.
  bool Create(HWND owner);
  void Destroy();
  HWND Handle() const { return window_; }
  bool UsesPalette() const { return palette_ != 0; }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp);
  static void StayOnTop(HWND w);
  bool MayClose() const;

  HWND window_ = nullptr;
  std::vector<unsigned char> file_;  // the bitmap file: info header and pixels
  FILETIME shownAt_ = {};
  uint8_t palette_ = 0;
  uint8_t ownedByWindow_ = 0;  // set when the splash outlives its PhxLogo
  friend class PhxLogo;
};

// Made at start-up before the main window shows; ended after it has shown.
class PhxLogo {
 public:
  explicit PhxLogo(bool show);
  ~PhxLogo();
  PhxLogo(const PhxLogo&) = delete;
  PhxLogo& operator=(const PhxLogo&) = delete;
  PhxLogoWindow* Window() const { return window_; }

 private:
  PhxLogoWindow* window_ = nullptr;
};
