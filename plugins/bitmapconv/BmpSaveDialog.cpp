#include "BmpSaveDialog.h"

#include "common/OptionDialog.h"
#include "resource.h"

namespace bmp {
namespace {

const xtd::HelpPopup kPopups[] = {
    {IDOK, 401},          {IDCANCEL, 400},    {IDC_BMP_HELP, 402}, {IDC_BMP_COLOUR_GROUP, 300},
    {IDC_BMP_MONO, 300},  {IDC_BMP_16, 300},  {IDC_BMP_256, 300},  {IDC_BMP_FULL, 300},
    {IDC_BMP_COMPRESS, 301}};
constexpr DWORD kHelpContext = 249;

// The dialog's current choices live here while it runs (one dialog at a time).
uint32_t gDepth = 1;
uint32_t gCompression = 1;
HINSTANCE gModule = nullptr;

int RadioOf(uint32_t depth) {
  switch (depth) {
    case 4: return IDC_BMP_MONO;
    case 3: return IDC_BMP_16;
    case 2: return IDC_BMP_256;
    default: return IDC_BMP_FULL;
  }
}

void EnableCompression(HWND dialog, bool enable) {
  EnableWindow(GetDlgItem(dialog, IDC_BMP_COMPRESS), enable);
}

INT_PTR CALLBACK BmpSaveProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  xtd::OptionDialogHelp help(gModule, kHelpContext, kPopups, (int)(sizeof kPopups / sizeof kPopups[0]));
  if (help.HandleMessage(dialog, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      help.GreyHelpWithoutFile(dialog, IDC_BMP_HELP_HINT);
      xtd::OptionDialogHelp::Place(dialog);
      const int radio = RadioOf(gDepth);
      CheckRadioButton(dialog, IDC_BMP_MONO, IDC_BMP_FULL, radio);
      CheckDlgButton(dialog, IDC_BMP_COMPRESS, gCompression >= 2 ? BST_CHECKED : BST_UNCHECKED);
      EnableCompression(dialog, gDepth == 2 || gDepth == 3);
      SetFocus(GetDlgItem(dialog, radio));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_BMP_MONO:
        case IDC_BMP_FULL:
          EnableCompression(dialog, false);
          return TRUE;
        case IDC_BMP_16:
        case IDC_BMP_256:
          EnableCompression(dialog, true);
          return TRUE;
        case IDOK:
          if (IsDlgButtonChecked(dialog, IDC_BMP_MONO)) gDepth = 4;
          else if (IsDlgButtonChecked(dialog, IDC_BMP_16)) gDepth = 3;
          else if (IsDlgButtonChecked(dialog, IDC_BMP_256)) gDepth = 2;
          else gDepth = 1;
          gCompression = IsDlgButtonChecked(dialog, IDC_BMP_COMPRESS) ? 2 : 1;
          help.End(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          help.End(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

bool RunBmpSaveDialog(HINSTANCE module, HWND owner, uint32_t& depth, uint32_t& compression) {
  gModule = module;
  gDepth = depth;
  gCompression = compression;
  const INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_BMPSAVE), owner, BmpSaveProc, 0);
  if (result != IDOK) return false;
  depth = gDepth;
  compression = gCompression;
  return true;
}

}  // namespace bmp
