// The start-up guide with the library the program ships: pages and their buttons, "do not
// show again" on the first page, the commands the buttons send, focus following the mouse,
// and no guide without the library.
#include "phx/dialogs/OnePointGuide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "phx/core/base/PhxIds.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/ControlsTestSupport.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TModule.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A window procedure is a plain function and can capture nothing, so the recorded ids and the
// replaced procedure are kept in globals.
std::vector<UINT> gCommands;
WNDPROC gMainProc = nullptr;
// Records the command id from the low word and answers 0, so the real main window never runs the
// command. Everything else goes on to the procedure this one replaced.
LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    gCommands.push_back(LOWORD(wp));
    return 0;
  }
  return ::CallWindowProcA(gMainProc, h, msg, wp, lp);
}

class GuideTest : public ::testing::Test {
 protected:
  // The settings are reset here and in the destructor because the tests change displayFlags, which
  // is shared by the whole process. The library is loaded directly, since these tests build the
  // dialog themselves instead of going through RunOnePointGuide.
  GuideTest() {
    ctltest::App();
    ResetGeneralSettingsA();
    folder = suitetest::ProgramFolder() + "\\";
    SetOnePointFolderForTesting(folder.c_str());
    library = std::make_unique<TModule>((folder + "PHX_OP.DLL").c_str(), true, true);
    gCommands.clear();
  }
  // The window goes first, then the object, then pending messages are pumped; the module is
  // released only after that, with the members.
  ~GuideTest() override {
    if (dialog && dialog->GetHandle()) dialog->Destroy(IDCANCEL);
    dialog.reset();
    ctltest::Pump();
    SetOnePointFolderForTesting(nullptr);
    ResetGeneralSettingsA();
  }
  // Creates the dialog without a modal loop, so a test can send messages and look at the result
  // between them. A dialog from an earlier call is replaced.
  OnePointDialog* Open() {
    dialog = std::make_unique<OnePointDialog>(nullptr, *library, nullptr);
    dialog->Create();
    ::ShowWindow(dialog->GetHandle(), SW_SHOW);
    return dialog.get();
  }
  // IsWindowVisible also asks for visible parents, so the answer means something only after Open
  // has shown the dialog. A control that does not exist counts as not shown.
  bool Shown(int id) { return ::IsWindowVisible(::GetDlgItem(dialog->GetHandle(), id)) != 0; }
  // Walks the consecutive ids 1003 to 1011, so the result is in ascending order and the expected
  // lists must be written in that order too.
  std::vector<int> ShownButtons() {
    std::vector<int> ids;
    for (int id = IDC_OP_NEXT; id <= IDC_OP_FIRST_PAGE; ++id)
      if (Shown(id)) ids.push_back(id);
    return ids;
  }
  // Goes straight to the dialog, so it also works for a button that is hidden or disabled.
  void Command(int id) { ::SendMessageA(dialog->GetHandle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  std::string folder;
  // Declared before the dialog and so destroyed after it: the dialog keeps a reference to this
  // module.
  std::unique_ptr<TModule> library;
  std::unique_ptr<OnePointDialog> dialog;
};

TEST_F(GuideTest, PagesShowTheirButtonsAndTurnWithinZeroToSix) {
  Open();
  const std::vector<int> first = {IDC_OP_NEXT, IDC_OP_CLOSE, IDC_OP_REGISTER_FOLDER, IDC_OP_IMPORT_CARD,
                                  IDC_OP_IMPORT_TWAIN};
  const std::vector<int> middle = {IDC_OP_PREVIOUS, IDC_OP_NEXT2, IDC_OP_CLOSE};
  const std::vector<int> last = {IDC_OP_PREVIOUS, IDC_OP_CLOSE, IDC_OP_REGISTER_MANY, IDC_OP_FIRST_PAGE};
  EXPECT_EQ(dialog->Page(), 0);
  EXPECT_EQ(ShownButtons(), first);
  // The button is hidden on page 0, but the command arrives all the same, so the dialog itself has
  // to hold the limit.
  Command(IDC_OP_PREVIOUS);
  EXPECT_EQ(dialog->Page(), 0) << "no page before the first";
  Command(IDC_OP_NEXT);
  EXPECT_EQ(dialog->Page(), 1);
  EXPECT_EQ(ShownButtons(), middle);
  // From page 1 five steps reach page 6; the sixth must change nothing.
  for (int i = 0; i < 6; ++i) Command(IDC_OP_NEXT2);
  EXPECT_EQ(dialog->Page(), 6);
  EXPECT_EQ(ShownButtons(), last);
  Command(IDC_OP_FIRST_PAGE);
  EXPECT_EQ(dialog->Page(), 0);
  EXPECT_EQ(ShownButtons(), first);
}

TEST_F(GuideTest, DoNotShowAgainStandsOnTheFirstPageOnlyAndSetsTheFlag) {
  // Another flag is set beforehand to show that the toggle touches only its own bit.
  GetGeneralSettingsA().displayFlags = kShowToolBar;
  Open();
  EXPECT_TRUE(Shown(IDC_OP_DONT_SHOW));
  EXPECT_TRUE(Shown(IDC_OP_DONT_SHOW_PICTURE));
  EXPECT_EQ(::IsDlgButtonChecked(dialog->GetHandle(), IDC_OP_DONT_SHOW), BST_UNCHECKED);
  ::SendMessageA(::GetDlgItem(dialog->GetHandle(), IDC_OP_DONT_SHOW), BM_CLICK, 0, 0);
  EXPECT_EQ(GetGeneralSettingsA().displayFlags, kShowToolBar | kNoStartupGuide);
  // The picture toggles like the check box: the click set the flag, this command clears it and the
  // next one sets it again.
  Command(IDC_OP_DONT_SHOW_PICTURE);
  EXPECT_EQ(GetGeneralSettingsA().displayFlags, kShowToolBar);
  Command(IDC_OP_DONT_SHOW_PICTURE);
  EXPECT_EQ(GetGeneralSettingsA().displayFlags, kShowToolBar | kNoStartupGuide);
  Command(IDC_OP_NEXT);
  EXPECT_FALSE(Shown(IDC_OP_DONT_SHOW));
  EXPECT_FALSE(Shown(IDC_OP_DONT_SHOW_PICTURE));
  Command(IDC_OP_PREVIOUS);
  EXPECT_TRUE(Shown(IDC_OP_DONT_SHOW));
  EXPECT_EQ(::IsDlgButtonChecked(dialog->GetHandle(), IDC_OP_DONT_SHOW), BST_CHECKED);
  // The choice reaches the preferences file.
  suitetest::TempFolder dir("案内");
  ASSERT_TRUE(WritePreferences(dir.File("PHX.PRF").c_str()));
  const auto bytes = suitetest::ReadAll(dir.File("PHX.PRF"));
  // Guards the index below: byte 128 + 24 = 152 exists in any file longer than 156 bytes.
  ASSERT_GT(bytes.size(), 128u + 28u);
  EXPECT_EQ(bytes[128 + 24] & kNoStartupGuide, kNoStartupGuide);
}

TEST_F(GuideTest, ButtonsCloseAndSendTheirCommandToTheMainWindow) {
  const struct { int button; UINT command; } cases[] = {{IDC_OP_REGISTER_FOLDER, CM_REGISTER_FOLDER},
                                                        {IDC_OP_IMPORT_CARD, CM_IMPORT_CARD},
                                                        {IDC_OP_IMPORT_TWAIN, CM_IMPORT_TWAIN},
                                                        {IDC_OP_REGISTER_MANY, CM_REGISTER_MANY}};
  TApplication& app = ctltest::App();
  TWindow main(nullptr, "main");
  main.Create();
  gMainProc = (WNDPROC)::SetWindowLongPtrA(main.GetHandle(), GWLP_WNDPROC, (LONG_PTR)RecordingProc);
  // The guide sends its command to the application's main window, so the recording window takes
  // that place and the old one is kept for restoring.
  TWindow* oldMain = app.SetMainWindow(&main);
  for (const auto& c : cases) {
    // Without the TWAIN library its button is greyed and sends nothing (the test below).
    if (c.button == IDC_OP_IMPORT_TWAIN && !IsTwainLibraryInstalled()) continue;
    gCommands.clear();
    Open();
    Command(c.button);
    // The fixture's unique_ptr still owns the dialog, so the application must not delete it as a
    // condemned window as well.
    ctltest::App().Uncondemn(dialog.get());
    EXPECT_FALSE(dialog->GetHandle() && ::IsWindowVisible(dialog->GetHandle())) << c.button;
    // Compares the whole list, so a command sent twice fails just like a wrong one.
    EXPECT_EQ(gCommands, std::vector<UINT>{c.command}) << c.button;
  }
  // The local window must stop being the main window, and get its own procedure back, before it is
  // destroyed.
  app.SetMainWindow(oldMain);
  ::SetWindowLongPtrA(main.GetHandle(), GWLP_WNDPROC, (LONG_PTR)gMainProc);
  main.Destroy();
}

TEST_F(GuideTest, TheButtonUnderTheMouseTakesTheFocus) {
  Open();
  HWND close = ::GetDlgItem(dialog->GetHandle(), IDC_OP_CLOSE);
  HWND next = ::GetDlgItem(dialog->GetHandle(), IDC_OP_NEXT);
  ::SendMessageA(close, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(::GetFocus(), close);
  ::SendMessageA(next, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  // Moving on to a second button shows that the focus follows the mouse and does not stay with the
  // first one.
  EXPECT_EQ(::GetFocus(), next);
}

TEST(GuideRun, NoLibraryNoGuide) {
  ctltest::App();
  suitetest::TempFolder empty("案内無し");
  SetOnePointFolderForTesting((empty.Path() + "\\").c_str());
  // The second callback would end a guide that did appear, so a failure shows up in the result and
  // does not leave a modal dialog waiting.
  bool showed = ctltest::WhileModal([] { RunOnePointGuide(); }, [](HWND d) { ::EndDialog(d, IDCANCEL); });
  SetOnePointFolderForTesting(nullptr);
  EXPECT_FALSE(showed);
}

// The guide the program ships ("PHX_OP.DLL" in the program folder), through the guide's own
// loading: it shows, and each of its seven pages shows its picture, with the buttons the
// page offers.
TEST(GuideRun, TheShippedGuideShowsItsSevenPages) {
  ctltest::App();
  SetOnePointFolderForTesting((suitetest::ProgramFolder() + "\\").c_str());
  std::string caption;
  std::vector<COLORREF> bands;
  std::vector<bool> lastButtons;
  bool showed = ctltest::WhileModal([] { RunOnePointGuide(); }, [&](HWND d) {
    caption = ctltest::WindowText(d);
    HWND picture = ::GetDlgItem(d, IDC_OP_PICTURE);
    for (int page = 0; page <= OnePointDialog::kLastPage; ++page) {
      // The first page leaves by its own button, the later pages by the second one.
      if (page > 0) ::SendMessageA(d, WM_COMMAND, page == 1 ? IDC_OP_NEXT : IDC_OP_NEXT2, 0);
      ::RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      RECT r;
      ::GetClientRect(picture, &r);
      HDC dc = ::GetDC(picture);
      // Reads the middle column 110 pixels above the centre, but not above the top edge: a height
      // of 300 gives y = 40, a height of 200 gives 0 instead of -10.
      bands.push_back(::GetPixel(dc, r.right / 2, std::max(r.bottom / 2 - 110, 0L)));  // the title band
      ::ReleaseDC(picture, dc);
    }
    // The loop has ended on page 6, so these are the buttons of the last page.
    for (int id : {IDC_OP_REGISTER_MANY, IDC_OP_FIRST_PAGE, IDC_OP_NEXT2})
      lastButtons.push_back(::IsWindowVisible(::GetDlgItem(d, id)) != 0);
    ::SendMessageA(d, WM_COMMAND, IDC_OP_CLOSE, 0);
  });
  SetOnePointFolderForTesting(nullptr);
  ASSERT_TRUE(showed);
  EXPECT_EQ(caption, "ワンポイント");
  EXPECT_EQ(bands, std::vector<COLORREF>(7, RGB(0x3C, 0x5A, 0x82)));
  EXPECT_EQ(lastButtons, (std::vector<bool>{true, true, false}));
  // Every picture the guide asks its library for is there.
  TModule library((suitetest::ProgramFolder() + "\\PHX_OP.DLL").c_str(), true, true);
  std::vector<int> missing;
  std::vector<int> ids = {1101, 1102, 1103, 1104, 1105, 1106, 1107, 1111, 1112};
  // Each button has three pictures: 1121 brings 1121, 1131 and 1141, and so on up to 1129, 1139
  // and 1149.
  for (int b = 1121; b <= 1129; ++b) ids.insert(ids.end(), {b, b + 10, b + 20});
  for (int id : ids)
    if (!::FindResourceA(library.GetHandle(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2))) missing.push_back(id);
  EXPECT_EQ(missing, std::vector<int>{});
}

// "TWAIN機器から" follows the TWAIN items of the file menu: greyed, drawn washed out and
// doing nothing while the TWAIN library is missing.
TEST(GuideRun, TheTwainButtonIsGreyedWithoutTheTwainLibrary) {
  ctltest::App();
  SetOnePointFolderForTesting((suitetest::ProgramFolder() + "\\").c_str());
  const bool twain = IsTwainLibraryInstalled();
  // Starts as the wrong answer, so the check below can pass only if the callback has really asked
  // the button.
  bool enabled = !twain, stayed = false;
  int white = 0, area = 0, whiteAtTheEdge = 0, edge = 0;
  bool showed = ctltest::WhileModal([] { RunOnePointGuide(); }, [&](HWND d) {
    HWND button = ::GetDlgItem(d, IDC_OP_IMPORT_TWAIN);
    enabled = ::IsWindowEnabled(button) != 0;
    ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT r;
    ::GetClientRect(button, &r);
    HDC dc = ::GetDC(button);
    // The picture covers at least the button's left half.
    area = (r.right / 2) * r.bottom;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right / 2; ++x) white += ::GetPixel(dc, x, y) == RGB(255, 255, 255);
    // The button is wider than its picture: beside the picture the page's colour stays.
    edge = r.bottom;
    for (int y = 0; y < r.bottom; ++y) whiteAtTheEdge += ::GetPixel(dc, r.right - 1, y) == RGB(255, 255, 255);
    ::ReleaseDC(button, dc);
    if (!twain) {
      ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_OP_IMPORT_TWAIN, BN_CLICKED), LPARAM(button));
      // The command was sent past the disabled button, so the dialog itself must ignore it and
      // stay open.
      stayed = ::IsWindowVisible(d) != 0;
    }
    ::SendMessageA(d, WM_COMMAND, IDC_OP_CLOSE, 0);
  });
  SetOnePointFolderForTesting(nullptr);
  ASSERT_TRUE(showed);
  EXPECT_EQ(twain, enabled);
  if (!twain) {
    EXPECT_TRUE(stayed) << "the greyed button does not close the guide";
    // For a button of 100 by 40 the area is 50 * 40 = 2000, so at least 1000 pixels must be white;
    // in the last column fewer than 10 of 40 may be.
    EXPECT_GE(white, area / 2) << "the picture is washed out: every other pixel white";
    EXPECT_LT(whiteAtTheEdge, edge / 4) << "nothing washed out beside the picture";
  }
}

}  // namespace
