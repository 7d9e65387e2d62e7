/*
 * Gives the framework the album program's fonts, window positions, combo-list heights and help.
 * Positions and heights are worked out at every call from current screen values and passed to the
 * framework's geometry functions, while the two fonts are shared by the whole program.
 */
#include "phx/frameworkhost/AlbumFrameworkHost.h"

#include <shellapi.h>

#include "framework/DialogGeometry.h"
#include "framework/SharedFont.h"

namespace {

SharedFont gDialogFont(15, "ＭＳ Ｐゴシック");
SharedFont gWindowFont(12, "ＭＳ Ｐゴシック");

}  // namespace

AlbumFrameworkHost& AlbumFrameworkHost::Instance() {
  static AlbumFrameworkHost host;
  return host;
}

HFONT AlbumFrameworkHost::DialogFont() { return gDialogFont.Get(); }
HFONT AlbumFrameworkHost::WindowFont() { return gWindowFont.Get(); }

void AlbumFrameworkHost::PlaceWindow(int& x, int& y, int width, int height) {
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  APPBARDATA bar{};
  bar.cbSize = sizeof bar;
  const bool haveBar = SHAppBarMessage(ABM_GETTASKBARPOS, &bar) != 0;
  const RECT area = AlbumUsableArea(screen, haveBar ? &bar.rc : nullptr);
  POINT cursor{};
  const bool haveCursor = GetCursorPos(&cursor) != FALSE;
  PlaceAlbumWindow(x, y, width, height, area, haveCursor ? &cursor : nullptr);
}

void AlbumFrameworkHost::FitComboLists(HWND dialog) {
  RECT area{};
  // If the work area cannot be read, the top stays zero from the initialiser, so the full screen
  // height is used.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
    area.bottom = GetSystemMetrics(SM_CYSCREEN);
  }
  GrowComboLists(dialog, 30, area.bottom - area.top);
}

int AlbumFrameworkHost::ShowHelp(HWND window, int key, int command) {
  return help_ ? help_(window, key, command) : 0;
}
