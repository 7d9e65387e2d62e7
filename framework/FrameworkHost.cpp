#include "framework/FrameworkHost.h"

namespace {

FrameworkHost gPlainHost;
FrameworkHost* gHost = nullptr;

}  // namespace

void SetFrameworkHost(FrameworkHost* host) { gHost = host; }
FrameworkHost& GetFrameworkHost() { return gHost ? *gHost : gPlainHost; }

FrameworkHost::~FrameworkHost() = default;

HFONT FrameworkHost::DialogFont() { return nullptr; }
HFONT FrameworkHost::WindowFont() { return nullptr; }

TWindow* FrameworkHost::DialogParent(TWindow* given) { return given; }

// Without a rule of the program's own a position code must still give a visible window:
// every code centres it in the work area.
void FrameworkHost::PlaceWindow(int& x, int& y, int width, int height) {
  // Any other x is a real coordinate, so both x and y stay as given. With a code, y is overwritten
  // too.
  if (x != 0x20000000 && x != 0x40000000 && x != 0x4000000) return;
  RECT area{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  // A 400 wide window in an area from 0 to 1920 lands at 760; one 2000 wide starts at -40.
  x = area.left + (area.right - area.left - width) / 2;
  y = area.top + (area.bottom - area.top - height) / 2;
}

void FrameworkHost::FitComboLists(HWND) {}

int FrameworkHost::ShowHelp(HWND, int, int) { return 0; }

void FrameworkHost::ModalDialogOpening(bool) {}
void FrameworkHost::ModalDialogClosed(bool) {}

bool FrameworkHost::OneShotMode() { return false; }
void FrameworkHost::EnterOneShotMode() {}
COLORREF FrameworkHost::OneShotBackground() { return GetSysColor(COLOR_BTNFACE); }
// CLR_INVALID: the window keeps the background of its class.
COLORREF FrameworkHost::WindowBackground() { return CLR_INVALID; }

COLORREF FrameworkHost::PictureSurround(bool) { return RGB(0, 0, 0); }

bool FrameworkHost::RulersShown() { return false; }
int FrameworkHost::RulerUnit() { return 0; }
void FrameworkHost::SetRulerUnit(int) {}
bool FrameworkHost::CenterPicture() { return false; }
bool FrameworkHost::DarkScheme() { return false; }
bool FrameworkHost::GreyScheme() { return false; }
bool FrameworkHost::FrameMaximized() { return false; }

TWindow* FrameworkHost::MakeStatusBarTool(TWindow*) { return nullptr; }
bool FrameworkHost::StatusBarToolShown() { return false; }
