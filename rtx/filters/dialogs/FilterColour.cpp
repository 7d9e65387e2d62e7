/*
 * Passes requests for a colour or a gradation to the chooser the program installed, with the
 * platform's colour dialog standing in for colours only.
 */
#include "rtx/filters/dialogs/FilterColour.h"

#include <commdlg.h>

namespace {

int64_t PlatformChooser(HWND owner, uint32_t rgb, const char*, int, HWND) {
  // Static, so colours the user mixes stay in the dialog's custom boxes for later calls.
  static COLORREF custom[16];
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = owner;
  // COLORREF keeps red in the low byte, the reverse of 0xRRGGBB, so the components are swapped
  // here and back below.
  choose.rgbResult = RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!::ChooseColorA(&choose)) return -1;
  return (int64_t)GetRValue(choose.rgbResult) << 16 | (int64_t)GetGValue(choose.rgbResult) << 8 |
         GetBValue(choose.rgbResult);
}

FilterColourChooser gChooser = nullptr;
FilterGradationChooser gGradationChooser = nullptr;

}  // namespace

void SetFilterColourChooser(FilterColourChooser chooser) { gChooser = chooser; }

int64_t ChooseFilterColour(HWND owner, uint32_t rgb, const char* title, int helpId, HWND anchor) {
  return (gChooser ? gChooser : PlatformChooser)(owner, rgb & 0xFFFFFF, title, helpId, anchor);
}

void SetFilterGradationChooser(FilterGradationChooser chooser) { gGradationChooser = chooser; }

bool ChooseFilterGradation(HWND owner, GradationDef& gradation) {
  return gGradationChooser && gGradationChooser(owner, gradation);
}
