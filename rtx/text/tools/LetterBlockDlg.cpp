#include <windows.h>

#include "rtx/text/tools/LetterBlockDlg.h"

#include <commctrl.h>

#include <vector>

#include "framework/FrameworkHost.h"
#include "platform/Scoped.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/FepControl.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/text/tools/TextToolIds.h"

namespace {

LetterBlockRunner gRunner = nullptr;
// The size the window had when it was last closed during this run (0: the template's).
SIZE gLastSize{0, 0};

struct LetterBlockState {
  const char* initial = nullptr;
  std::string* text = nullptr;
  SIZE client{0, 0};
  FepControl* fep = nullptr;
  HWND tips = nullptr;
  ScopedGdiObject<HBITMAP> icons[5];
};

constexpr int kRightButtons[] = {IDC_LETTER_DONE, IDCANCEL, 9};
constexpr int kToolButtons[] = {IDC_LETTER_CUT, IDC_LETTER_COPY, IDC_LETTER_PASTE, IDC_LETTER_UNDO,
                                IDC_LETTER_SELECT_ALL};
// Each tool button shows the picture of the Edit command of the same meaning (the tool
// bar's bitmap of that command id) and says what it does in a tooltip.
constexpr int kToolPictures[] = {3, 2, 4, 1, 31};
constexpr UINT kToolTips[] = {6886, 6887, 6888, 6889, 6896};

void MakeToolButtons(HWND dialog, LetterBlockState* s) {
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

void FreeToolButtons(LetterBlockState* s) {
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

// The edit grows with the client area; the buttons on the right keep their distance from the
// right edge.
void FollowSize(HWND dialog, LetterBlockState* s, int width, int height) {
  const int dx = width - s->client.cx, dy = height - s->client.cy;
  s->client = SIZE{width, height};
  if (!dx && !dy) return;
  HWND edit = ::GetDlgItem(dialog, IDC_LETTER_EDIT);
  RECT r;
  ::GetWindowRect(edit, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  ::SetWindowPos(edit, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  for (int id : kRightButtons) {
    HWND b = ::GetDlgItem(dialog, id);
    ::GetWindowRect(b, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    ::SetWindowPos(b, nullptr, r.left + dx, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  ::InvalidateRect(dialog, nullptr, TRUE);
}

void Close(HWND dialog, LetterBlockState* s, int result) {
  HWND edit = ::GetDlgItem(dialog, IDC_LETTER_EDIT);
  if (result == kLetterBlockText) {
    if (::SendMessageA(edit, EM_GETMODIFY, 0, 0)) {
      const int n = ::GetWindowTextLengthA(edit);
      std::vector<char> bytes(size_t(n) + 1);
      ::GetWindowTextA(edit, bytes.data(), n + 1);
      s->text->assign(bytes.data());
    } else {
      result = kLetterBlockUnchanged;
    }
  }
  // The input mode the user left goes back into the settings for the next text.
  if (s->fep) {
    if (s->fep->HasContext()) TextInputMode.Set(uint8_t(s->fep->GetInputMode()));
    delete s->fep;
    s->fep = nullptr;
  }
  RECT w;
  ::GetWindowRect(dialog, &w);
  gLastSize = SIZE{w.right - w.left, w.bottom - w.top};
  ::EndDialog(dialog, result);
}

INT_PTR CALLBACK LetterBlockProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<LetterBlockState*>(::GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<LetterBlockState*>(lp);
      ::SetWindowLongPtrA(dialog, DWLP_USER, lp);
      RECT c;
      ::GetClientRect(dialog, &c);
      s->client = SIZE{c.right, c.bottom};
      MakeToolButtons(dialog, s);
      HWND edit = ::GetDlgItem(dialog, IDC_LETTER_EDIT);
      ::SetWindowTextA(edit, s->initial ? s->initial : "");
      ::SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
      // Without an input method the control has no context and every call does nothing.
      s->fep = new FepControl(edit);
      if (TextInputMode.Get()) s->fep->Open(TextInputMode.Get());
      if (gLastSize.cx > 0) {
        ::SetWindowPos(dialog, nullptr, 0, 0, gLastSize.cx, gLastSize.cy, SWP_NOMOVE | SWP_NOZORDER);
      }
      UpdateToolButtons(dialog);
      ::SetTimer(dialog, 1, 200, nullptr);
      ::SetFocus(edit);
      return FALSE;
    }
    case WM_SIZE:
      if (s && wp != SIZE_MINIMIZED) FollowSize(dialog, s, LOWORD(lp), HIWORD(lp));
      return TRUE;
    case WM_TIMER:
      UpdateToolButtons(dialog);
      return TRUE;
    case WM_COMMAND: {
      HWND edit = ::GetDlgItem(dialog, IDC_LETTER_EDIT);
      switch (LOWORD(wp)) {
        case IDC_LETTER_DONE:
        case IDOK:
          Close(dialog, s, kLetterBlockText);
          return TRUE;
        case IDCANCEL:
          Close(dialog, s, kLetterBlockCancelled);
          return TRUE;
        case IDHELP: {
          // The help page of this dialog, as the program's other dialogs show theirs.
          HWND owner = ::GetWindow(dialog, GW_OWNER);
          GetFrameworkHost().ShowHelp(owner ? owner : dialog, IDD_LETTER_BLOCK, 2);
          return TRUE;
        }
        case IDC_LETTER_CUT: ::SendMessageA(edit, WM_CUT, 0, 0); break;
        case IDC_LETTER_COPY: ::SendMessageA(edit, WM_COPY, 0, 0); break;
        case IDC_LETTER_PASTE: ::SendMessageA(edit, WM_PASTE, 0, 0); break;
        case IDC_LETTER_UNDO: ::SendMessageA(edit, EM_UNDO, 0, 0); break;
        case IDC_LETTER_SELECT_ALL: ::SendMessageA(edit, EM_SETSEL, 0, -1); break;
        default: return FALSE;
      }
      ::SetFocus(edit);
      UpdateToolButtons(dialog);
      return TRUE;
    }
    case WM_DESTROY:
      ::KillTimer(dialog, 1);
      if (s) FreeToolButtons(s);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void SetLetterBlockRunner(LetterBlockRunner runner) { gRunner = runner; }

int RunLetterBlockDlg(HWND owner, const char* initial, std::string* text) {
  if (gRunner) return gRunner(initial, text);
  LetterBlockState state;
  state.initial = initial;
  state.text = text;
  const INT_PTR r = ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_LETTER_BLOCK), owner,
                                      LetterBlockProc, reinterpret_cast<LPARAM>(&state));
  return r == kLetterBlockText || r == kLetterBlockUnchanged ? int(r) : kLetterBlockCancelled;
}
