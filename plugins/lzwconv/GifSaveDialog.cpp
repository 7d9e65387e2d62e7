/*
 * Runs the modal dialog for the GIF save options. RunGifSaveDialog copies the caller's choice and
 * the picture's description into globals, Init sets the controls from them, and OK reads the
 * controls back into the global choice, which is then returned. Because that state is shared by
 * the whole module, a second dialog must not start while one is open.
 */
#include "GifSaveDialog.h"

#include "common/OptionDialog.h"
#include "resource.h"

namespace gif {
namespace {

const xtd::HelpPopup kPopups[] = {
    {IDOK, 401},           {IDCANCEL, 400},          {IDC_GIF_HELP, 402},
    {IDC_GIF_FORMAT_GROUP, 302}, {IDC_GIF_INTERLACED, 302}, {IDC_GIF_NOT_INTERLACED, 302},
    {IDC_GIF_COLOUR_GROUP, 303}, {IDC_GIF_16, 303},     {IDC_GIF_256, 303},
    {IDC_GIF_TRANSPARENT, 304},  {IDC_GIF_COMPRESS, 316}};
constexpr DWORD kHelpContext = 250;

// The dialog's state while it runs (one dialog at a time).
GifWriteChoice gChoice;
int32_t gColourType = xtd::kFullColour;
int32_t gColours = 1 << 24;
HINSTANCE gModule = nullptr;

// The picture limits the colour choice. Mono forces 16 colours; grey and indexed pictures follow
// their count, so 16 gives 16 and 17 gives 256, and the other button is disabled. For other types
// both buttons stay usable and the stored code size decides.
void Init(HWND dialog) {
  CheckRadioButton(dialog, IDC_GIF_INTERLACED, IDC_GIF_NOT_INTERLACED,
                   gChoice.interlaced ? IDC_GIF_INTERLACED : IDC_GIF_NOT_INTERLACED);
  HWND radio16 = GetDlgItem(dialog, IDC_GIF_16), radio256 = GetDlgItem(dialog, IDC_GIF_256);
  int colourRadio = gChoice.codeSize == 4 ? IDC_GIF_16 : IDC_GIF_256;
  if (gColourType == xtd::kMono) {
    colourRadio = IDC_GIF_16;
    EnableWindow(radio256, FALSE);
  } else if (gColourType == xtd::kGrey || gColourType == xtd::kIndexed) {
    // A count of zero or less is treated as 256 colours.
    const bool many = gColours > 16 || gColours <= 0;
    colourRadio = many ? IDC_GIF_256 : IDC_GIF_16;
    EnableWindow(many ? radio16 : radio256, FALSE);
  }
  CheckRadioButton(dialog, IDC_GIF_16, IDC_GIF_256, colourRadio);
  CheckDlgButton(dialog, IDC_GIF_TRANSPARENT, gChoice.transparent ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_GIF_COMPRESS, gChoice.compressTable ? BST_CHECKED : BST_UNCHECKED);
  const bool table = gColourType == xtd::kGrey || gColourType == xtd::kIndexed;
  // Disabling leaves the check mark as it is, and OK still reads it.
  EnableWindow(GetDlgItem(dialog, IDC_GIF_COMPRESS), table);
}

INT_PTR CALLBACK GifSaveProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  xtd::OptionDialogHelp help(gModule, kHelpContext, kPopups, (int)(sizeof kPopups / sizeof kPopups[0]));
  // Comes first: a message handled here does not reach the switch.
  if (help.HandleMessage(dialog, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      Init(dialog);
      help.GreyHelpWithoutFile(dialog, IDC_GIF_HELP_HINT);
      xtd::OptionDialogHelp::Place(dialog);
      // TRUE lets Windows set the default focus.
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          gChoice.interlaced = IsDlgButtonChecked(dialog, IDC_GIF_INTERLACED) == BST_CHECKED;
          gChoice.codeSize = IsDlgButtonChecked(dialog, IDC_GIF_16) == BST_CHECKED ? 4 : 8;
          gChoice.transparent = IsDlgButtonChecked(dialog, IDC_GIF_TRANSPARENT) == BST_CHECKED;
          gChoice.compressTable = IsDlgButtonChecked(dialog, IDC_GIF_COMPRESS) == BST_CHECKED;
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

bool RunGifSaveDialog(HINSTANCE module, HWND owner, int32_t colourType, int32_t colours,
                      GifWriteChoice& choice) {
  gModule = module;
  gChoice = choice;
  gColourType = colourType;
  gColours = colours;
  // The globals must be set before this call, since WM_INITDIALOG arrives inside it. Any result
  // but IDOK, a dialog that could not be created included, leaves `choice` unchanged.
  if (DialogBoxParamA(module, "GIFSAVEDLG", owner, GifSaveProc, 0) != IDOK) return false;
  choice = gChoice;
  return true;
}

}  // namespace gif
