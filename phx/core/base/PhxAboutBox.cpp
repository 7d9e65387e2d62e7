#include "phx/core/base/PhxAboutBox.h"

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxWindowServices.h"
#include "platform/Scoped.h"

namespace {

void CentreInWorkArea(HWND dialog) {
  RECT area, r;
  GetWorkArea(area);
  GetWindowRect(dialog, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - w) / 2,
               area.top + (area.bottom - area.top - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wp, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      SetDlgItemTextA(dialog, kAboutProductText, kProductName);
      SetDlgItemTextA(dialog, kAboutSecondText, kAboutSecondLine);
      HWND picture = GetDlgItem(dialog, kAboutBitmapControl);
      HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kAboutBitmap));
      if (picture && bitmap) {
        SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
        SetWindowPos(picture, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      CentreInWorkArea(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        HWND picture = GetDlgItem(dialog, kAboutBitmapControl);
        ScopedGdiObject<HBITMAP> bitmap(
            picture ? (HBITMAP)SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0) : nullptr);
        EndDialog(dialog, LOWORD(wp));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

void ShowAboutBox() {
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kAboutDialogId),
                  GetMainWindowHandle(), AboutProc, 0);
}
