// The send dialog and its question as the user meets them: the preselected row and the
// target OK chooses, the method kept for one photo without the list picture, and the size
// question's text and buttons.
#include "phx/output/SendToDialog.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/output/SendFiles.h"
#include "phx/output/SendToTarget.h"
#include "platform/testing/SuiteTest.h"

namespace {

void MakeShortcut(const std::string& file, const std::string& target) {
  IShellLinkA* link = nullptr;
  ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                            reinterpret_cast<void**>(&link)));
  link->SetPath(target.c_str());
  IPersistFile* persist = nullptr;
  ASSERT_HRESULT_SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
  wchar_t wide[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
  ASSERT_HRESULT_SUCCEEDED(persist->Save(wide, TRUE));
  persist->Release();
  link->Release();
}

int SelectedRow(HWND dialog) {
  return int(::SendMessageA(::GetDlgItem(dialog, kSendTargetList), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

int Height(HWND w) {
  RECT r;
  ::GetWindowRect(w, &r);
  return r.bottom - r.top;
}

TEST(SendThousands, DigitsInGroupsOfThree) {
  struct {
    uint32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {300, "300"}, {1000, "1,000"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, FormatThousands(c.value));
}

// The row chosen is preselected the next time, and OK chose its target. One photo: the list
// picture is gone, its method shows as small pictures, and the dialog is shorter by the row
// it freed.
TEST(SendDialog, PreselectionAndOnePhoto) {
  ctltest::App();
  ctltest::BoxRecorder boxes;
  ASSERT_HRESULT_SUCCEEDED(CoInitialize(nullptr));
  suitetest::TempFolder sendTo("送る先"), work("送る物");
  for (const char* sub : {"一", "二"}) {
    CreateDirectoryA(work.File(sub).c_str(), nullptr);
  }
  MakeShortcut(sendTo.File("届け先.lnk"), work.File("一"));
  MakeShortcut(sendTo.File("別の届け先.lnk"), work.File("二"));
  SetSendToFolderForTesting(sendTo.Path());
  ResetSendChoices();

  std::string secondCaption, chosenAfter;
  int rows = 0, height0 = 0;
  SendToDialog full(nullptr, 0, 0);
  ASSERT_TRUE(ctltest::WhileModal([&] { full.Execute(); },
                                  [&](HWND d) {
                                    HWND list = ::GetDlgItem(d, kSendTargetList);
                                    rows = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
                                    height0 = Height(d);
                                    EXPECT_EQ(0, SelectedRow(d));
                                    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(d, kSendList)));
                                    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d, kSendList));
                                    char caption[256] = {};
                                    ListView_GetItemText(list, 1, 0, caption, sizeof caption);
                                    secondCaption = caption;
                                    // The second row is chosen, with large pictures.
                                    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                                    ::CheckRadioButton(d, kSendSmall, kSendList, kSendLarge);
                                    ::SendMessageA(d, WM_COMMAND, IDOK, 0);
                                  }));
  ASSERT_EQ(2, rows);
  EXPECT_EQ(kSendLargePictures, full.Method());
  ASSERT_NE(nullptr, full.Chosen());
  chosenAfter = full.Chosen()->caption;
  EXPECT_EQ(secondCaption, chosenAfter);

  // The same caption again: the chosen row is preselected.
  SendToDialog again(nullptr, 2, 0);
  ASSERT_TRUE(ctltest::WhileModal([&] { again.Execute(); },
                                  [&](HWND d) {
                                    EXPECT_EQ(1, SelectedRow(d));
                                    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d, kSendList)));
                                    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d, kSendSmall));
                                    EXPECT_LT(Height(d), height0);
                                    char text[256] = {};
                                    ::GetDlgItemTextA(d, kSendDescription, text, sizeof text);
                                    EXPECT_STREQ("選択された画像を200ﾄﾞｯﾄx 200ﾄﾞｯﾄ未満に縮小して送ります。", text);
                                    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
                                  }));
  EXPECT_EQ(chosenAfter, full.Chosen()->caption);
  SetSendToFolderForTesting("");
  CoUninitialize();
}

// An empty 送信先 list (a SendTo folder with nothing to send to): OK says that nothing was
// sent and the dialog ends as cancelled, so that the command sends nothing.
TEST(SendDialog, OkWithAnEmptyTargetListSaysNothingWasSent) {
  ctltest::App();
  ctltest::BoxRecorder boxes;
  ASSERT_HRESULT_SUCCEEDED(CoInitialize(nullptr));
  suitetest::TempFolder sendTo("送る先なし");
  SetSendToFolderForTesting(sendTo.Path());
  ResetSendChoices();
  SendToDialog dialog(nullptr, 0, 0);
  int rows = -1, result = 0;
  ASSERT_TRUE(ctltest::WhileModal([&] { result = dialog.Execute(); },
                                  [&](HWND d) {
                                    rows = int(::SendMessageA(::GetDlgItem(d, kSendTargetList), LVM_GETITEMCOUNT, 0, 0));
                                    ::SendMessageA(d, WM_COMMAND, IDOK, 0);
                                  }));
  EXPECT_EQ(0, rows);
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_EQ(nullptr, dialog.Chosen());
  ASSERT_EQ(1u, boxes.texts.size());
  EXPECT_EQ("送信先がないため、送りませんでした。", boxes.texts[0]);
  SetSendToFolderForTesting("");
  CoUninitialize();
}

// The question: the count and the kilobytes in groups, 再選択 hidden outside mode 1 and
// the other three centred; each button answers its own id.
TEST(SendDialog, TheSizeQuestion) {
  ctltest::App();
  ctltest::BoxRecorder boxes;
  for (int button : {IDYES, IDNO, int(kSendChooseAgain)}) {
    int answer = 0;
    ASSERT_TRUE(ctltest::WhileModal([&] { answer = RunSendConfirmDialog(nullptr, 3, 1234567, 0); },
                                    [&](HWND d) {
                                      char text[256] = {};
                                      ::GetDlgItemTextA(d, kSendConfirmText, text, sizeof text);
                                      EXPECT_STREQ("送ろうとしている画像は3個、合計サイズは1,234,567キロバイトです。\nよろしいですか？", text);
                                      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d, kSendReselect)));
                                      RECT c, first, last;
                                      ::GetClientRect(d, &c);
                                      ::GetWindowRect(::GetDlgItem(d, IDYES), &first);
                                      ::GetWindowRect(::GetDlgItem(d, kSendChooseAgain), &last);
                                      ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&first), 2);
                                      ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&last), 2);
                                      EXPECT_LE(std::abs(first.left - (c.right - last.right)), 1);
                                      ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                                    }));
    EXPECT_EQ(button, answer);
  }
}

}  // namespace
