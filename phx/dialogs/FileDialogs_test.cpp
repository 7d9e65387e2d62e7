// The open, save and parts-file dialogs: the completion rule as a table, the filters, and
// the dialogs driven under Wine in both styles (recent folders, completion, parts heading).
#include "phx/dialogs/FileDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/dialogs/SlideSaveDialog.h"
#include "phx/imaging/PhxParts.h"
#include "platform/testing/SuiteTest.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// "text\0pattern\0...\0\0" as the class library keeps a filter.
std::string ZeroSeparated(const std::string& barred) {
  // Works byte by byte and adds one zero more, so an input that ends in a bar ends in two: "a|b|"
  // becomes "a\0b\0\0". The texts passed here are plain ASCII; in Shift-JIS a trail byte may have
  // the value of a bar and would be cut.
  std::string s = barred;
  for (char& c : s)
    if (c == '|') c = '\0';
  return s + '\0';
}

// The first typed name has no extension and gets ".jpg"; the bare dot of "photo." is replaced, not
// doubled; ".x" is unknown to the filter, so ".jpg" is appended after it. In "C:\a.b\photo" the
// dot belongs to the folder and must not count as an extension.
TEST(FileDialogsCompletion, TheSaveRuleTable) {
  // The second entry holds two patterns, so "photo.DIB" is kept only if the list is split at the
  // semicolon and compared without regard to case.
  const std::string filter = ZeroSeparated("JPEG (*.jpg)|*.jpg|BMP (*.bmp)|*.bmp;*.dib|");
  // In Shift-JIS the second byte of both 表 and ソ equals the backslash, so this row catches a path
  // search that goes by single bytes.
  const struct { const char* typed; const char* result; } cases[] = {
      {"photo", "photo.jpg"},        {"photo.", "photo.jpg"},       {"photo.bmp", "photo.bmp"},
      {"photo.DIB", "photo.DIB"},    {"photo.x", "photo.x.jpg"},    {"C:\\表\\ソ", "C:\\表\\ソ.jpg"},
      {"C:\\a.b\\photo", "C:\\a.b\\photo.jpg"}};
  for (const auto& c : cases) EXPECT_EQ(CompleteFileName(c.typed, ".jpg", filter.c_str()), c.result) << c.typed;
  EXPECT_EQ(FilterExtension("*.jpg"), ".jpg");
  // A wildcard after the dot counts as no extension, just like a pattern without a dot.
  EXPECT_EQ(FilterExtension("*.*"), "");
  EXPECT_EQ(FilterExtension("*"), "");
}

TEST(FileDialogsFilters, PartsFiltersListEveryTypeAndTheOwnTypeInLowerCase) {
  const std::string open = PartsFileOpenFilter();
  // With start position 0, rfind can match at the beginning only, which makes this a prefix test.
  ASSERT_EQ(open.rfind("全種類|", 0), 0u) << open;
  std::string patterns, entries;
  // The expected text is built from the program's own type table, so a new library type needs no
  // change here. For types A and B the patterns become "*.A;*.B", followed by one entry for each.
  for (int i = 0; i < PartsFileTypeCount(); ++i) {
    LIBFILETYPEINFO info{};
    PartsFileTypeInfo(i, &info);
    patterns += std::string(i ? ";" : "") + "*." + info.extension;
    entries += std::string(info.description) + " (*." + info.extension + ")|*." + info.extension + "|";
  }
  EXPECT_EQ(open, "全種類|" + patterns + "|" + entries);
  const std::string save = PartsFileSaveFilter();
  // The label keeps the extension in capitals while the pattern, from which the typed name is
  // completed, has it in small letters.
  EXPECT_NE(save.find("(*.DLB)|*.dlb|"), std::string::npos) << save;
  EXPECT_EQ(save.find("SQV"), std::string::npos) << save;
}

// The parameter is true for the explorer style and false for the old one.
class FileDialogsTest : public ::testing::TestWithParam<bool> {
 protected:
  FileDialogsTest() {
    ctltest::App();
    // Reaches the dialogs that pick their style through HasShell3d. The switch can only hide the
    // shell, so for true the platform's own answer still decides.
    HideShell3dForTesting(!GetParam());
  }
  ~FileDialogsTest() override {
    // The flag is global to the process; left set, it would force the old style on the tests that
    // run later.
    HideShell3dForTesting(false);
    ctltest::Pump();
  }
  static HWND FileField(HWND dialog) {
    // Tries one control id and then the other; the answer is null when the window has neither.
    HWND field = GetDlgItem(dialog, 1152);
    return field ? field : GetDlgItem(dialog, 1148);
  }
  suitetest::TempFolder temp{"保存"};
};

TEST_P(FileDialogsTest, SaveCompletesWithTheChosenTypeAndRemembersTheFolder) {
  const bool explorer = GetParam();
  const std::string filter = "JPEG (*.jpg)|*.jpg|BMP (*.bmp)|*.bmp|";
  const struct { const char* typed; bool add; const char* result; } cases[] = {
      {"photo", true, "photo.jpg"}, {"photo.x", true, "photo.x.jpg"}, {"photo.bmp", true, "photo.bmp"}, {"plain", false, "plain"}};
  // Each case gets its own list and data, so exactly one remembered folder is expected every time.
  // The last case switches completion off, and "plain" must come back as typed.
  for (const auto& c : cases) {
    RecentPathList recent;
    // The filter goes in with bars here, unlike the zero-separated form that CompleteFileName
    // takes.
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOTESTFILECREATE | (explorer ? OFN_EXPLORER : 0), filter.c_str(),
                                nullptr, temp.Path().c_str(), nullptr, MAX_PATH);
    PhxFileSaveDialog dialog(data, &recent, TResId(), IDD_PARTS_SAVE_OLD, 0, 0, nullptr, c.add);
    int result = 0;
    const bool shown = ctltest::WhileModal([&] { result = dialog.Execute(); },
                                           [&](HWND h) {
                                             ctltest::Pump(100);
                                             SendMessageA(FileField(h), WM_SETTEXT, 0, (LPARAM)c.typed);
                                             // Posted, not sent: the call returns at once and the
                                             // dialog handles OK afterwards, whereas the text
                                             // above is sent and is in place before this line.
                                             PostMessageA(h, WM_COMMAND, IDOK, 0);
                                           });
    ASSERT_TRUE(shown);
    ASSERT_EQ(result, IDOK) << c.typed;
    EXPECT_EQ(GetFileNameOf(data.FileName), c.result) << c.typed << " explorer " << explorer;
    ASSERT_EQ(recent.Count(), 1) << c.typed;
    // The stored folder may end in a backslash and the temporary path may not, so it is compared
    // without one.
    EXPECT_EQ(WithoutBackslash(recent.At(0)), temp.Path());
  }
}

TEST_P(FileDialogsTest, PartsSaveTakesTheTitleAndTheOwnExtension) {
  RecentPathList recent;
  char result[MAX_PATH] = {};
  // The buffer serves both ways: its text is shown in the title field, and after OK it holds what
  // the user typed.
  char title[60] = "前の見出し";
  std::string shownTitle;
  const bool shown = ctltest::WhileModal([&] { EXPECT_TRUE(SavePartsFileDialog(result, title, &recent)); },
                                         [&](HWND h) {
                                           ctltest::Pump(100);
                                           HWND titleField = nullptr;
                                           // The enumeration also visits nested children, which
                                           // GetDlgItem does not, so the field is found when the
                                           // template sits in a child window of the dialog. The
                                           // lambda must stay free of captures to serve as a
                                           // callback; the result goes out through the LPARAM.
                                           EnumChildWindows(h, [](HWND c, LPARAM lp) -> BOOL {
                                             if (GetDlgCtrlID(c) == IDC_PARTS_TITLE) *(HWND*)lp = c;
                                             return TRUE;
                                           }, (LPARAM)&titleField);
                                           ASSERT_NE(titleField, nullptr);
                                           shownTitle = ctltest::WindowText(titleField);
                                           SetWindowTextA(titleField, "花の部品");
                                           const std::string name = temp.File("花");
                                           SendMessageA(FileField(h), WM_SETTEXT, 0, (LPARAM)name.c_str());
                                           PostMessageA(h, WM_COMMAND, IDOK, 0);
                                         });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shownTitle, "前の見出し");
  EXPECT_STREQ(title, "花の部品");
  EXPECT_EQ(std::string(result), temp.File("花.dlb"));
}

TEST_P(FileDialogsTest, PartsOpenShowsTheTitleOfTheLibraryUnderTheCursor) {
  const std::string library = temp.File("部品ソ.DLB");
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "アルバム部品"));
  RecentPathList recent;
  const std::string filter = PartsFileOpenFilter();
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOTESTFILECREATE | (GetParam() ? OFN_EXPLORER : 0), filter.c_str(),
                              nullptr, temp.Path().c_str(), nullptr, MAX_PATH);
  PhxPartsOpenDialog dialog(data, &recent);
  std::string heading, cleared;
  const bool shown = ctltest::WhileModal([&] { dialog.Execute(); },
                                         [&](HWND h) {
                                           ctltest::Pump(100);
                                           SendMessageA(FileField(h), WM_SETTEXT, 0, (LPARAM)library.c_str());
                                           // Typing alone does not update the heading; a selection change does.
                                           dialog.OnSelectionChange();
                                           heading = dialog.Heading();
                                           // No library exists under this name, so the next update
                                           // has to clear the title shown before.
                                           SendMessageA(FileField(h), WM_SETTEXT, 0, (LPARAM)temp.File("ない.DLB").c_str());
                                           dialog.OnTypeChange();
                                           cleared = dialog.Heading();
                                           PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
                                         });
  ASSERT_TRUE(shown);
  if (!GetParam()) {
    // The old style names the typed text, the explorer style the dialog's own file path.
    EXPECT_EQ(heading, "アルバム部品");
  }
  EXPECT_EQ(cleared, "");
}

// Runs each test of the fixture twice, first in the explorer style.
INSTANTIATE_TEST_SUITE_P(BothStyles, FileDialogsTest, ::testing::Values(true, false));

// The slide save dialog's 詳細設定 runs the settings, whose own file dialogs may remember
// folders; afterwards the recent-folders box lists them too and still shows its folder.
TEST(SlideSaveDialogTest, TheRecentFoldersAreFilledAgainAfterTheSettings) {
  ctltest::App();
  suitetest::TempFolder temp{"スライド"};
  const std::string here = temp.File("ここ"), other = temp.File("他"), sound = temp.File("音");
  for (const std::string& f : {here, other, sound}) CreateDirectoryA(f.c_str(), nullptr);
  RecentPathList& recent = GetRecentFolders();
  // The test works on the program's own global list, so its content is saved here and put back
  // below.
  const RecentPathList kept = recent;
  recent.Clear();
  recent.Add(other.c_str());
  recent.Add(here.c_str());
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOTESTFILECREATE | OFN_EXPLORER, "SQV (*.sqv)|*.sqv|", nullptr,
                              here.c_str(), "sqv", MAX_PATH);
  bool forCd = false;
  int opened = 0;
  // Takes the place of the settings dialog: it counts the call and remembers one more folder, as a
  // file dialog inside the settings would.
  phxslsv::SaveDialog dialog(data, phxslsv::kPackage, false, forCd, [&](HWND) {
    ++opened;
    GetRecentFolders().Add(sound.c_str());
  });
  std::vector<std::string> before, after;
  std::string shownBefore, shownAfter;
  auto listed = [](HWND box, std::vector<std::string>& items, std::string& shown) {
    items.clear();
    char text[MAX_PATH] = {};
    for (int i = 0; i < (int)SendMessageA(box, CB_GETCOUNT, 0, 0); ++i) {
      SendMessageA(box, CB_GETLBTEXT, i, (LPARAM)text);
      items.push_back(WithoutBackslash(text));
    }
    const LRESULT at = SendMessageA(box, CB_GETCURSEL, 0, 0);
    // Without a selection the box answers a negative index, which must not be used on the vector.
    shown = at >= 0 ? items[(size_t)at] : "";
  };
  const bool shown = ctltest::WhileModal([&] { dialog.Execute(); }, [&](HWND h) {
    ctltest::Pump(100);
    HWND found[2] = {nullptr, nullptr};
    EnumChildWindows(h, [](HWND c, LPARAM lp) -> BOOL {
      HWND* f = (HWND*)lp;
      // Both controls are collected in one pass; the array travels through the LPARAM because the
      // callback cannot capture.
      if (GetDlgCtrlID(c) == IDC_RECENT_FOLDERS) f[0] = c;
      if (GetDlgCtrlID(c) == IDC_SLIDE_SETTINGS) f[1] = c;
      return TRUE;
    }, (LPARAM)found);
    HWND box = found[0], settings = found[1];
    ASSERT_NE(box, nullptr);
    ASSERT_NE(settings, nullptr);
    listed(box, before, shownBefore);
    // Sent to the button's parent, as a real click would be, and handled before the call returns,
    // so the box can be read again right after it.
    SendMessageA(GetParent(settings), WM_COMMAND, MAKEWPARAM(IDC_SLIDE_SETTINGS, BN_CLICKED), (LPARAM)settings);
    listed(box, after, shownAfter);
    PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  // Restored before the checks, since a failing ASSERT leaves the test at once and would keep the
  // changed list.
  recent = kept;
  ASSERT_TRUE(shown);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(before, (std::vector<std::string>{here, other}));  // the newest first
  EXPECT_EQ(shownBefore, here);
  // The new folder comes first and moves the shown one from index 0 to 1. The selection must
  // therefore be kept by its text, not by its position.
  EXPECT_EQ(after, (std::vector<std::string>{sound, here, other}));
  EXPECT_EQ(shownAfter, here);
}

}  // namespace
