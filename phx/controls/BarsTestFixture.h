// The fixture of the bar tests: an application whose main window is a frame with the
// album status bar, registered with the album's base library as its main window.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework/StatusWindow.h"
#include "platform/Scoped.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace barstest {

// A memory DC over a w x h bitmap compatible with the screen, filled with `fill` when one is
// given, for checking drawing pixel by pixel.
struct MemoryCanvas {
  MemoryCanvas(int w, int h)
      : bitmapOwner(::CreateCompatibleBitmap(ScopedGetDC(nullptr).Get(), w, h)),
        dcOwner(::CreateCompatibleDC(ScopedGetDC(nullptr).Get())),
        dc(dcOwner.Get()),
        bitmap(bitmapOwner.Get()),
        selected(dc, bitmap) {}
  MemoryCanvas(int w, int h, COLORREF fill) : MemoryCanvas(w, h) {
    RECT r{0, 0, w, h};
    ::FillRect(dc, &r, ScopedGdiObject<HBRUSH>(::CreateSolidBrush(fill)).Get());
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }

 private:
  // Ended in reverse: the bitmap is selected out, then the DC and the bitmap go.
  ScopedGdiObject<HBITMAP> bitmapOwner;
  ScopedCreateDC dcOwner;

 public:
  HDC dc;
  HBITMAP bitmap;

 private:
  ScopedSelectObject selected;
};

inline bool& SetupRun() {
  static bool on = false;
  return on;
}

class BarsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new TApplication("バー試験");
    frame = new TFrameWindow(nullptr, "BarsTest");
    frame->Attr.Style |= WS_VISIBLE;
    frame->Attr.X = 0;
    frame->Attr.Y = 0;
    frame->Attr.W = 700;
    frame->Attr.H = 300;
    status = new StatusWindow(frame, 150);
    app->SetMainWindow(frame);
    frame->Create();
    SetupRun() = false;
    link.title = "バー試験";
    link.mainWindow = [] { return Main(); };
    link.isSetupRun = [] { return SetupRun(); };
    SetAppLink(&link);
    InstallAlbumMessages();
  }
  void TearDown() override {
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    delete app;  // the main window goes with it
  }
  static HWND Main() {
    TApplication* a = TApplication::Current();
    return a && a->GetMainWindow() ? a->GetMainWindow()->GetHandle() : nullptr;
  }
  std::string PartText(int index) {
    char buf[1024] = {};
    ::SendMessageA(status->GetHandle(), SB_GETTEXTA, index, (LPARAM)buf);
    return buf;
  }
  void Drain() {
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&m);
  }

  TApplication* app = nullptr;
  TFrameWindow* frame = nullptr;
  StatusWindow* status = nullptr;
  PhxAppLink link;
};

}  // namespace barstest
