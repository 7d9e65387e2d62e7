#include <windows.h>

#include "rtx/text/tools/LetterBlockDlg.h"

#include <commctrl.h>

#include <vector>

#include "framework/SzDialog.h"
#include "platform/Scoped.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/FepControl.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/text/tools/TextToolIds.h"

namespace {

LetterBlockRunner gRunner = nullptr;
// The size the window had when it was last closed during this run (0: the template's).
SIZE gLastSize{0, 0};

constexpr int kRightButtons[] = {IDC_LETTER_DONE, IDCANCEL, 9};
constexpr int kToolButtons[] = {IDC_LETTER_CUT, IDC_LETTER_COPY, IDC_LETTER_PASTE, IDC_LETTER_UNDO,
                                IDC_LETTER_SELECT_ALL};
// Each tool button shows the picture of the Edit command of the same meaning (the tool
// bar's bitmap of that command id) and says what it does in a tooltip.
constexpr int kToolPictures[] = {3, 2, 4, 1, 31};
constexpr UINT kToolTips[] = {6886, 6887, 6888, 6889, 6896};

// The tool buttons' pictures and tips, freed by FreeToolButtons.
struct ToolButtons {
  HWND tips = nullptr;
  ScopedGdiObject<HBITMAP> icons[5];
};

void MakeToolButtons(HWND dialog, ToolButtons* s) {
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  s->tips = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dialog, nullptr,
                              module, nullptr);
  for (int i = 0; i < 5; ++i) {
    HWND button = ::GetDlgItem(dialog, kToolButtons[i]);
    s->icons[i].Reset(static_cast<HBITMAP>(
        ::LoadImageA(module, MAKEINTRESOURCEA(kToolPictures[i]), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)));
    if (s->icons[i]) {
      ::SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(s->icons[i].Get()));
    } else {
      // Without the picture the button says its name.
      ::SetWindowLongA(button, GWL_STYLE, ::GetWindowLongA(button, GWL_STYLE) & ~BS_BITMAP);
    }
    char tip[80] = "";
    if (!s->tips || !::LoadStringA(module, kToolTips[i], tip, sizeof tip)) continue;
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = dialog;
    info.uId = reinterpret_cast<UINT_PTR>(button);
    info.lpszText = tip;
    ::SendMessageA(s->tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }
}

void FreeToolButtons(ToolButtons* s) {
  if (s->tips) ::DestroyWindow(s->tips);
  s->tips = nullptr;
  for (ScopedGdiObject<HBITMAP>& b : s->icons) b.Reset();
}

// The tool buttons follow the edit field: cut and copy need a selection, paste text on the
// clipboard, undo something to undo, select-all some text.
void UpdateToolButtons(HWND dialog) {
  HWND edit = ::GetDlgItem(dialog, IDC_LETTER_EDIT);
  DWORD from = 0, to = 0;
  ::SendMessageA(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
  const bool selected = to > from;
  const bool any = ::GetWindowTextLengthA(edit) > 0;
  ::EnableWindow(::GetDlgItem(dialog, IDC_LETTER_CUT), selected);
  ::EnableWindow(::GetDlgItem(dialog, IDC_LETTER_COPY), selected);
  ::EnableWindow(::GetDlgItem(dialog, IDC_LETTER_PASTE), ClipboardHasText());
  ::EnableWindow(::GetDlgItem(dialog, IDC_LETTER_UNDO), ::SendMessageA(edit, EM_CANUNDO, 0, 0) != 0);
  ::EnableWindow(::GetDlgItem(dialog, IDC_LETTER_SELECT_ALL), any);
}

// The dialog on the framework's resizable dialog: never smaller than two thirds of its
// first size, with a size grip, the host's dialog font in its controls, and the program's
// floating tool windows disabled while it is open.
class LetterBlockDlg : public SzDialog {
 public:
  LetterBlockDlg(TWindow* parent, const char* initial, std::string* text)
      : SzDialog(TResId(IDD_LETTER_BLOCK), parent, true), initial_(initial), text_(text) {}

  void SetupWindow() override;
  bool EvInitDialog(HWND focus) override;
  void CleanupWindow() override;
  // The edit grows with the client area; the buttons on the right keep their distance from
  // the right edge.
  void OnResized(int dx, int dy) override;
  void CmCancel() override { Close(kLetterBlockCancelled); }

 private:
  void CmDone() { Close(kLetterBlockText); }
  void CmCut() { EditCommand(WM_CUT, 0, 0); }
  void CmCopy() { EditCommand(WM_COPY, 0, 0); }
  void CmPaste() { EditCommand(WM_PASTE, 0, 0); }
  void CmUndo() { EditCommand(EM_UNDO, 0, 0); }
  void CmSelectAll() { EditCommand(EM_SETSEL, 0, -1); }
  void EvTimer(UINT id);
  void EditCommand(UINT msg, WPARAM wp, LPARAM lp);
  void Close(int result);
  HWND Edit() const { return ::GetDlgItem(GetHandle(), IDC_LETTER_EDIT); }

  const char* initial_;
  std::string* text_;
  FepControl* fep_ = nullptr;
  ToolButtons tools_;

  DECLARE_RESPONSE_TABLE(LetterBlockDlg);
};

DEFINE_RESPONSE_TABLE1(LetterBlockDlg, SzDialog)
  EV_COMMAND(IDC_LETTER_DONE, CmDone),
  EV_COMMAND(IDOK, CmDone),
  EV_COMMAND(IDC_LETTER_CUT, CmCut),
  EV_COMMAND(IDC_LETTER_COPY, CmCopy),
  EV_COMMAND(IDC_LETTER_PASTE, CmPaste),
  EV_COMMAND(IDC_LETTER_UNDO, CmUndo),
  EV_COMMAND(IDC_LETTER_SELECT_ALL, CmSelectAll),
  EV_WM_TIMER,
END_RESPONSE_TABLE;

void LetterBlockDlg::SetupWindow() {
  SzDialog::SetupWindow();
  HWND dialog = GetHandle();
  MakeToolButtons(dialog, &tools_);
  HWND edit = Edit();
  ::SetWindowTextA(edit, initial_ ? initial_ : "");
  ::SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
  // Without an input method the control has no context and every call does nothing.
  fep_ = new FepControl(edit);
  if (TextInputMode.Get()) fep_->Open(TextInputMode.Get());
  // The size it had when last closed (its minimum stays that of the template's size).
  if (gLastSize.cx > 0) ::SetWindowPos(dialog, nullptr, 0, 0, gLastSize.cx, gLastSize.cy, SWP_NOMOVE | SWP_NOZORDER);
  UpdateToolButtons(dialog);
  ::SetTimer(dialog, 1, 200, nullptr);
}

// The text is written at once: the edit has the focus, not the first tool button.
bool LetterBlockDlg::EvInitDialog(HWND focus) {
  SzDialog::EvInitDialog(focus);
  ::SetFocus(Edit());
  return false;
}

void LetterBlockDlg::CleanupWindow() {
  ::KillTimer(GetHandle(), 1);
  FreeToolButtons(&tools_);
  delete fep_;
  fep_ = nullptr;
  SzDialog::CleanupWindow();
}

void LetterBlockDlg::OnResized(int dx, int dy) {
  MoveControl(IDC_LETTER_EDIT, 0, 0, dx, dy);
  for (int id : kRightButtons) MoveControl(id, dx, 0, 0, 0);
}

void LetterBlockDlg::EvTimer(UINT) { UpdateToolButtons(GetHandle()); }

void LetterBlockDlg::EditCommand(UINT msg, WPARAM wp, LPARAM lp) {
  HWND edit = Edit();
  ::SendMessageA(edit, msg, wp, lp);
  ::SetFocus(edit);
  UpdateToolButtons(GetHandle());
}

void LetterBlockDlg::Close(int result) {
  HWND edit = Edit();
  if (result == kLetterBlockText) {
    if (::SendMessageA(edit, EM_GETMODIFY, 0, 0)) {
      const int n = ::GetWindowTextLengthA(edit);
      std::vector<char> bytes(size_t(n) + 1);
      ::GetWindowTextA(edit, bytes.data(), n + 1);
      text_->assign(bytes.data());
    } else {
      result = kLetterBlockUnchanged;
    }
  }
  // The input mode the user left goes back into the settings for the next text.
  if (fep_) {
    if (fep_->HasContext()) TextInputMode.Set(uint8_t(fep_->GetInputMode()));
    delete fep_;
    fep_ = nullptr;
  }
  RECT w;
  ::GetWindowRect(GetHandle(), &w);
  gLastSize = SIZE{w.right - w.left, w.bottom - w.top};
  // (the dialog's own end code of a cancel: -1 is the platform's failure to make it)
  Destroy(result == kLetterBlockCancelled ? IDCANCEL : result);
}

}  // namespace

void SetLetterBlockRunner(LetterBlockRunner runner) { gRunner = runner; }

int RunLetterBlockDlg(HWND owner, const char* initial, std::string* text) {
  if (gRunner) return gRunner(initial, text);
  // Over the owner's window object (the main window), else the host's dialog parent.
  LetterBlockDlg dialog(owner ? TWindow::GetWindowPtr(owner) : nullptr, initial, text);
  const int r = dialog.Execute();
  return r == kLetterBlockText || r == kLetterBlockUnchanged ? r : kLetterBlockCancelled;
}
