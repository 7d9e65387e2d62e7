// "文字編集" run modally as the box-text tool runs it, driven from a timer inside its own
// message loop: its three answers, the tool buttons' states, the size it keeps and what it
// has of the framework's resizable dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/DialogGeometry.h"
#include "framework/FrameworkHost.h"
#include "rtx/text/tools/LetterBlockDlg.h"
#include "rtx/text/tools/TextToolIds.h"

namespace {

std::function<void(HWND)> gScript;

BOOL CALLBACK FindLetterBlock(HWND window, LPARAM found) {
  char caption[64] = {};
  ::GetWindowTextA(window, caption, sizeof caption);
  if (std::string(caption) == "文字編集" && ::IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK RunScript(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindLetterBlock, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  ::KillTimer(nullptr, id);
  auto script = std::move(gScript);
  gScript = nullptr;
  if (script) script(dialog);
}

int RunDialog(const char* initial, std::string* text, std::function<void(HWND)> script) {
  gScript = std::move(script);
  ::SetTimer(nullptr, 0, 50, RunScript);
  return RunLetterBlockDlg(nullptr, initial, text);
}

void Press(HWND dialog, int id) { ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

RECT ChildRect(HWND dialog, int id) {
  RECT r;
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

TEST(LetterBlockDlg, AnswersCancelledUnchangedOrTheText) {
  std::string text = "untouched";
  // Opened with nothing: an empty edit; closed at once it is unchanged.
  std::string seen = "x";
  EXPECT_EQ(kLetterBlockUnchanged, RunDialog(nullptr, &text, [&](HWND d) {
              char buf[16] = {};
              ::GetDlgItemTextA(d, IDC_LETTER_EDIT, buf, sizeof buf);
              seen = buf;
              Press(d, IDC_LETTER_DONE);
            }));
  EXPECT_EQ("", seen);
  EXPECT_EQ("untouched", text);
  // Typing and deleting back to the initial text still counts as a change.
  EXPECT_EQ(kLetterBlockText, RunDialog("abc", &text, [](HWND d) {
              HWND edit = ::GetDlgItem(d, IDC_LETTER_EDIT);
              ::SendMessageA(edit, EM_SETSEL, 3, 3);
              ::SendMessageA(edit, WM_CHAR, 'd', 0);
              ::SendMessageA(edit, WM_CHAR, VK_BACK, 0);
              Press(d, IDC_LETTER_DONE);
            }));
  EXPECT_EQ("abc", text);
  // Several lines come back with their line breaks.
  EXPECT_EQ(kLetterBlockText, RunDialog("", &text, [](HWND d) {
              ::SetDlgItemTextA(d, IDC_LETTER_EDIT, "日本\r\n\r\nx");
              ::SendDlgItemMessageA(d, IDC_LETTER_EDIT, EM_SETMODIFY, TRUE, 0);
              Press(d, IDC_LETTER_DONE);
            }));
  EXPECT_EQ("日本\r\n\r\nx", text);
  text = "kept";
  EXPECT_EQ(kLetterBlockCancelled, RunDialog("abc", &text, [](HWND d) {
              ::SetDlgItemTextA(d, IDC_LETTER_EDIT, "changed");
              Press(d, IDCANCEL);
            }));
  EXPECT_EQ("kept", text);
}

// Cut and copy need a selection even when the edit holds text; select-all needs text.
TEST(LetterBlockDlg, ToolButtonsFollowTheEditField) {
  std::string text;
  bool cut = true, copy = true, all = false, cutAfter = false;
  RunDialog("text", &text, [&](HWND d) {
    HWND edit = ::GetDlgItem(d, IDC_LETTER_EDIT);
    ::SendMessageA(edit, EM_SETSEL, 0, 0);
    ::SendMessageA(d, WM_TIMER, 1, 0);
    cut = ::IsWindowEnabled(::GetDlgItem(d, IDC_LETTER_CUT));
    copy = ::IsWindowEnabled(::GetDlgItem(d, IDC_LETTER_COPY));
    all = ::IsWindowEnabled(::GetDlgItem(d, IDC_LETTER_SELECT_ALL));
    Press(d, IDC_LETTER_SELECT_ALL);
    cutAfter = ::IsWindowEnabled(::GetDlgItem(d, IDC_LETTER_CUT));
    Press(d, IDCANCEL);
  });
  EXPECT_FALSE(cut);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(all);
  EXPECT_TRUE(cutAfter);
}

// Its font is "System" at 16 points. Made larger, the edit follows and the buttons keep to
// the right edge; the next opening has the same size.
TEST(LetterBlockDlg, GrowsWithItsWindowAndReopensAtThatSize) {
  std::string text;
  RECT editBefore{}, editAfter{}, doneBefore{}, doneAfter{}, window{};
  LOGFONTA font{};
  int pointsHigh = 0;
  RunDialog("", &text, [&](HWND d) {
    ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(d, WM_GETFONT, 0, 0)), sizeof font, &font);
    HDC screen = ::GetDC(nullptr);
    pointsHigh = ::MulDiv(-font.lfHeight, 72, ::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
    editBefore = ChildRect(d, IDC_LETTER_EDIT);
    doneBefore = ChildRect(d, IDC_LETTER_DONE);
    RECT w;
    ::GetWindowRect(d, &w);
    ::SetWindowPos(d, nullptr, 0, 0, w.right - w.left + 60, w.bottom - w.top + 40, SWP_NOMOVE | SWP_NOZORDER);
    editAfter = ChildRect(d, IDC_LETTER_EDIT);
    doneAfter = ChildRect(d, IDC_LETTER_DONE);
    ::GetWindowRect(d, &window);
    Press(d, IDCANCEL);
  });
  EXPECT_STREQ("System", font.lfFaceName);
  EXPECT_EQ(16, pointsHigh);
  EXPECT_EQ(editBefore.right - editBefore.left + 60, editAfter.right - editAfter.left);
  EXPECT_EQ(editBefore.bottom - editBefore.top + 40, editAfter.bottom - editAfter.top);
  EXPECT_EQ(doneBefore.left + 60, doneAfter.left);
  EXPECT_EQ(doneBefore.top, doneAfter.top);
  RECT again{};
  RunDialog("", &text, [&](HWND d) {
    ::GetWindowRect(d, &again);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(window.right - window.left, again.right - again.left);
  EXPECT_EQ(window.bottom - window.top, again.bottom - again.top);
}

// The tool buttons show the pictures of the Edit commands of the same meaning, and "ﾍﾙﾌﾟ(&H)"
// asks the program's help for this dialog's page, which goes again with the dialog.
struct HelpRecorder : FrameworkHost {
  std::vector<std::pair<int, int>> calls;  // key, command
  int ShowHelp(HWND, int k, int c) override {
    calls.emplace_back(k, c);
    return 1;
  }
};

TEST(LetterBlockDlg, PictureButtonsAndHelp) {
  HelpRecorder help;
  SetFrameworkHost(&help);
  std::string text;
  int pictures = 0;
  std::vector<std::pair<int, int>> whileOpen;
  RunDialog("abc", &text, [&](HWND d) {
    for (int id : {IDC_LETTER_CUT, IDC_LETTER_COPY, IDC_LETTER_PASTE, IDC_LETTER_UNDO, IDC_LETTER_SELECT_ALL})
      if (::SendDlgItemMessageA(d, id, BM_GETIMAGE, IMAGE_BITMAP, 0)) ++pictures;
    Press(d, 9);
    whileOpen = help.calls;
    Press(d, IDCANCEL);
  });
  SetFrameworkHost(nullptr);
  EXPECT_EQ(5, pictures);
  EXPECT_EQ(whileOpen, (std::vector<std::pair<int, int>>{{IDD_LETTER_BLOCK, 2}}));
  EXPECT_EQ(help.calls, (std::vector<std::pair<int, int>>{{IDD_LETTER_BLOCK, 2}, {0, 0}}));
}

// As every dialog of the framework: the program's floating tool windows are disabled from
// its opening to its closing, its controls have the host's dialog font, and it cannot be
// made smaller than two thirds of the size it opened at the first time (also when it
// reopens larger), with a size grip at its bottom.
struct DialogHost : FrameworkHost {
  std::vector<std::string> events;
  HFONT font = ::CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
  ~DialogHost() override { ::DeleteObject(font); }
  HFONT DialogFont() override { return font; }
  void ModalDialogOpening(bool first) override { events.push_back(first ? "opening first" : "opening"); }
  void ModalDialogClosed(bool last) override { events.push_back(last ? "closed last" : "closed"); }
};

TEST(LetterBlockDlg, IsTheFrameworksResizableDialog) {
  DialogHost host;
  SetFrameworkHost(&host);
  std::string text;
  std::vector<std::string> whileOpen;
  HFONT editFont = nullptr, doneFont = nullptr;
  MINMAXINFO limits{};
  RECT first{}, grip{}, client{};
  bool gripShown = false;
  RunDialog("", &text, [&](HWND d) {
    whileOpen = host.events;
    editFont = reinterpret_cast<HFONT>(::SendDlgItemMessageA(d, IDC_LETTER_EDIT, WM_GETFONT, 0, 0));
    doneFont = reinterpret_cast<HFONT>(::SendDlgItemMessageA(d, IDC_LETTER_DONE, WM_GETFONT, 0, 0));
    ::GetWindowRect(d, &first);
    ::SendMessageA(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    HWND bar = ::FindWindowExA(d, nullptr, STATUSCLASSNAMEA, nullptr);
    gripShown = bar && (::GetWindowLongA(bar, GWL_STYLE) & SBARS_SIZEGRIP) && ::IsWindowVisible(bar);
    if (bar) {
      ::GetWindowRect(bar, &grip);
      ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&grip), 2);
    }
    ::GetClientRect(d, &client);
    // Made larger, it reopens at that size.
    ::SetWindowPos(d, nullptr, 0, 0, first.right - first.left + 90, first.bottom - first.top + 30,
                   SWP_NOMOVE | SWP_NOZORDER);
    Press(d, IDCANCEL);
  });
  MINMAXINFO again{};
  RunDialog("", &text, [&](HWND d) {
    ::SendMessageA(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&again));
    Press(d, IDCANCEL);
  });
  SetFrameworkHost(nullptr);
  EXPECT_EQ(whileOpen, (std::vector<std::string>{"opening first"}));
  EXPECT_EQ(host.events, (std::vector<std::string>{"opening first", "closed last", "opening first", "closed last"}));
  EXPECT_EQ(editFont, host.font);
  EXPECT_EQ(doneFont, host.font);
  // Two thirds of the size the template gives once rescaled to its designed pixels (an
  // earlier test may have left the dialog opening larger).
  HWND plain = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_LETTER_BLOCK), nullptr,
                                    [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(plain, nullptr);
  RECT made{}, madeClient{};
  ::GetWindowRect(plain, &made);
  ::GetClientRect(plain, &madeClient);
  ::DestroyWindow(plain);
  const LONG units = ::GetDialogBaseUnits();
  const SIZE designed = ScaleDialogSize(made.right - made.left, made.bottom - made.top, madeClient,
                                        LOWORD(units) ? LOWORD(units) : 8, HIWORD(units) ? HIWORD(units) : 16);
  const int width = designed.cx, height = designed.cy;
  EXPECT_GE(first.right - first.left, width);
  EXPECT_EQ(limits.ptMinTrackSize.x, width * 2 / 3);
  EXPECT_EQ(limits.ptMinTrackSize.y, height * 2 / 3);
  EXPECT_EQ(again.ptMinTrackSize.x, width * 2 / 3);
  EXPECT_EQ(again.ptMinTrackSize.y, height * 2 / 3);
  EXPECT_TRUE(gripShown);
  EXPECT_EQ(grip.bottom, client.bottom);
}
