// The folder pickers, the new-folder dialog and the locator of moved files, in both the
// shell's style and the old style (reached by hiding the 3-D shell), driven under Wine.
#include "phx/dialogs/FolderDialogs.h"
#include "phx/core/base/PhxLocks.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxException.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/dialogs/DialogsHost.h"
#include "phx/imaging/PhxParts.h"
#include "platform/testing/SuiteTest.h"

namespace {

uint32_t Grey(int, int) { return 0x808080u; }

// The folder tree is built so that exactly two files count as pictures, a.bmp and b.BMP. The
// hidden file, the system file, the one in 下 and the text file each stand for one reason to leave
// a file out. In code page 932 the second byte of ソ is 0x5C, the code of the backslash, so a root
// ending in it shows up path code that scans bytes instead of characters.
class FolderDialogsTest : public ::testing::Test {
 protected:
  FolderDialogsTest() : formats(catalogtest::ProgramFormats()) {
    ctltest::App();
    // The dialogs get a raw pointer while the fixture keeps ownership, so the destructor has to
    // take it back.
    SetDialogFormats(formats.get());
    root = temp.File("画像ソ");
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "\\下").c_str(), nullptr);
    catalogtest::WriteBmp24(root + "\\a.bmp", 4, 4, Grey);
    catalogtest::WriteBmp24(root + "\\b.BMP", 4, 4, Grey);
    catalogtest::WriteBmp24(root + "\\隠し.bmp", 4, 4, Grey);
    SetFileAttributesA((root + "\\隠し.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN);
    catalogtest::WriteBmp24(root + "\\系.bmp", 4, 4, Grey);
    SetFileAttributesA((root + "\\系.bmp").c_str(), FILE_ATTRIBUTE_SYSTEM);
    catalogtest::WriteBmp24(root + "\\下\\c.bmp", 4, 4, Grey);
    suitetest::WriteAll(root + "\\メモ.txt", "x", 1);
  }
  // The body runs before the members are destroyed, so the dialogs let go of the format list while
  // it still exists. The shell switch is global to the program and would carry over into the next
  // test if it stayed hidden.
  ~FolderDialogsTest() override {
    HideShell3dForTesting(false);
    SetDialogFormats(nullptr);
    ctltest::Pump();
  }

  suitetest::TempFolder temp{"選ぶ"};
  std::unique_ptr<XTDList> formats;
  std::string root;
};

// The expected 2 is a.bmp plus b.BMP, which also shows that the case of the extension does not
// matter. A null item and a folder without a path both count as 0 rather than failing.
TEST_F(FolderDialogsTest, PictureCountsTakeOnlyReadableVisibleFilesOfTheFolderItself) {
  LPITEMIDLIST item = ILCreateFromPathA(root.c_str());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(CountPicturesInShellFolder(item), 2);
  ILFree(item);
  EXPECT_EQ(CountPicturesInShellFolder(nullptr), 0);
  // A virtual folder has no file-system path.
  LPITEMIDLIST drives = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives), S_OK);
  EXPECT_EQ(CountPicturesInShellFolder(drives), 0);
  CoTaskMemFree(drives);
  EXPECT_EQ(PictureCountText(2), "ﾌｫﾙﾀﾞ内の画像数: 2 個");
}

// A drive needs its backslash, so "C:" fails where "C:\" passes. A single leading backslash still
// depends on the current drive and fails too, while a server path passes. The message box belongs
// to the complain flag alone: the whole table runs without one, then a single call with the flag
// set gives exactly one.
TEST_F(FolderDialogsTest, AbsolutePathsAndTheComplaint) {
  const struct { const char* path; bool absolute; } cases[] = {
      {"C:\\", true}, {"C:\\表\\ソ", true}, {"\\\\server\\share", true}, {"C:", false}, {"表\\x", false}, {"", false}, {"\\x", false}};
  ctltest::BoxRecorder boxes;
  for (const auto& c : cases) {
    EXPECT_EQ(IsAbsolutePath(c.path, false, nullptr), c.absolute) << c.path;
  }
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_FALSE(IsAbsolutePath("ソ", true, nullptr));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "このフォルダは指定できません。");
}

// The start folder goes in with a trailing backslash and the result must come back without it. The
// count is read from the browser's own status line, so this also covers the update that follows a
// change of selection.
TEST_F(FolderDialogsTest, ShellBrowserPreselectsTheStartFolderAndCountsItsPictures) {
  char result[MAX_PATH] = {};
  std::string status;
  const bool shown = ctltest::WhileModal(
      [&] { EXPECT_TRUE(BrowseForFolder(result, "検索開始場所", nullptr, (root + "\\").c_str(), true)); },
      [&](HWND browser) {
        // The browser fills its tree and selects the start folder after it shows.
        ctltest::PumpUntil([&] {
          // Only direct children are searched, and the line is known by its fixed beginning
          // because the number after it changes as the selection moves.
          for (HWND c = GetWindow(browser, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const std::string text = ctltest::WindowText(c);
            if (text.find("ﾌｫﾙﾀﾞ内の画像数") == 0) status = text;
          }
          return status == "ﾌｫﾙﾀﾞ内の画像数: 2 個";
        }, 90000);  // the browser walks every drive first, which takes long on a busy machine
        ctltest::Pump(100);
        // OK is posted whether or not the expected count appeared, so the modal call can return
        // and a wrong count shows as a failed comparison below.
        PostMessageA(browser, WM_COMMAND, IDOK, 0);
      });
  ASSERT_TRUE(shown);
  EXPECT_EQ(status, "ﾌｫﾙﾀﾞ内の画像数: 2 個");
  EXPECT_STREQ(result, root.c_str());
}

// The old-style picker answers with the process's current directory. The test moves that directory
// to 下 while the dialog is open, and OK must return the new place rather than the one the dialog
// started in.
TEST_F(FolderDialogsTest, OldStylePickerReturnsTheFolderItShows) {
  HideShell3dForTesting(true);
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  SetCurrentDirectoryA(root.c_str());
  char result[MAX_PATH] = {};
  bool ok = false;
  std::string caption;
  const bool shown = ctltest::WhileModal([&] { ok = BrowseForFolder(result, nullptr, nullptr, nullptr, false); },
                                         [&](HWND dialog) {
                                           caption = ctltest::WindowText(dialog);
                                           EXPECT_NE(GetDlgItem(dialog, 1121), nullptr);
                                           SetCurrentDirectoryA((root + "\\下").c_str());
                                           PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                                         });
  // The current directory is shared by the whole process, so it is put back before the first
  // assertion that could leave the test early.
  SetCurrentDirectoryA(previous);
  ASSERT_TRUE(shown);
  EXPECT_EQ(caption, "ﾌｫﾙﾀﾞの参照");
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::string(result), root + "\\下");
}

// The lock can only be observed from inside the callback, since the call blocks until the picker
// closes. It is sampled there and checked again afterwards to see that it was released.
TEST_F(FolderDialogsTest, BrowsingIntoABufferHoldsMonitoringAndCopiesThePath) {
  HideShell3dForTesting(true);
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  SetCurrentDirectoryA((root + "\\下").c_str());
  char name[256], work[MAX_PATH] = {};
  // The buffer starts without any terminator, so the comparison below holds only if the call
  // writes the path together with its closing zero.
  std::memset(name, 'x', sizeof name);
  bool held = false, ok = false;
  bool shown = ctltest::WhileModal([&] { ok = BrowseFolderInto(name, work, nullptr, nullptr, "登録"); },
                                   [&](HWND dialog) {
                                     held = PhxMonitoringLock::IsHeld();
                                     PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                                   });
  ASSERT_TRUE(shown);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(held) << "folder monitoring waits while the picker is open";
  EXPECT_FALSE(PhxMonitoringLock::IsHeld());
  EXPECT_EQ(std::string(work), root + "\\下");
  EXPECT_EQ(std::string(name), root + "\\下");
  // Cancel leaves the name as it was.
  std::memset(name, 'x', sizeof name);
  // This time the filling must survive a cancel and be read as a string, so the last of the 256
  // bytes becomes the terminator and 255 letters remain.
  name[sizeof name - 1] = 0;
  shown = ctltest::WhileModal([&] { ok = BrowseFolderInto(name, work, nullptr, nullptr, "登録"); },
                              [&](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
  SetCurrentDirectoryA(previous);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(ok);
  EXPECT_EQ(std::string(name), std::string(255, 'x'));
}

// Four names are tried in one run of the dialog. The first three are refused with a message and
// leave it open for the next; the fourth closes it. The recorded messages therefore prove both the
// reasons and their order.
TEST_F(FolderDialogsTest, NewFolderDialogRefusesInOrderAndReturnsThePath) {
  suitetest::WriteAll(root + "\\ファイル", "x", 1);
  CreateDirectoryA((root + "\\隠れ").c_str(), nullptr);
  SetFileAttributesA((root + "\\隠れ").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // The root, a backslash and this name make 261 characters whatever the length of the temporary
  // folder, for example 40 + 1 + 220, which is more than MAX_PATH (260) can hold.
  const std::string longName(260 - root.size(), 'n');
  ctltest::BoxRecorder boxes;
  char location[MAX_PATH] = {};
  std::strcpy(location, (root + "\\").c_str());
  char newPath[MAX_PATH] = {};
  bool okDisabledAtStart = false;
  const bool shown = ctltest::WhileModal([&] { EXPECT_TRUE(AskNewFolderName(newPath, location, nullptr)); },
                                         [&](HWND dialog) {
                                           okDisabledAtStart = !IsWindowEnabled(GetDlgItem(dialog, IDOK));
                                           EXPECT_EQ(ctltest::WindowText(GetDlgItem(dialog, IDC_NF_LOCATION)), root);
                                           for (const std::string& name : {longName, std::string("隠れ"), std::string("ファイル"), std::string("新しい")}) {
                                             SetDlgItemTextA(dialog, IDC_NF_NAME, name.c_str());
                                             // Sent rather than posted, so that each refusal is
                                             // finished before the next name replaces the text.
                                             SendMessageA(dialog, WM_COMMAND, IDOK, 0);
                                           }
                                         });
  ASSERT_TRUE(shown);
  EXPECT_TRUE(okDisabledAtStart);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"フォルダ名が長すぎます。",
                                                   "すでに同名のフォルダが存在しているため、新規作成できません。",
                                                   "すでに同名のファイルが存在しているため、新規作成できません。"}));
  EXPECT_EQ(std::string(newPath), root + "\\新しい");
  EXPECT_EQ(std::string(location), root);
  EXPECT_EQ(GetFileAttributesA(newPath), INVALID_FILE_ATTRIBUTES);  // nothing is made here
}

// In code page 932 表, ソ and 能 all have 0x5C as their second byte, so they must pass although a
// bytewise search would find a backslash in them. A leading dot is refused as well as the reserved
// characters.
TEST_F(FolderDialogsTest, FileNameValidatorTable) {
  FileNameValidator v;
  const struct { const char* text; bool ok; } cases[] = {
      {"写真", true}, {"表ソ能", true}, {"a b", true}, {".hidden", false}, {"a/b", false}, {"a:b", false},
      {"a*b", false}, {"a?b", false}, {"a\"b", false}, {"a<b", false}, {"a|b", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(v.IsValid(c.text), c.ok) << c.text;
    // IsValidInput takes a writable buffer, so it gets a copy instead of the literal.
    char copy[64];
    std::strcpy(copy, c.text);
    EXPECT_EQ(v.IsValidInput(copy, false), c.ok) << c.text;
  }
}

// A photo's filter offers its own format first and then all formats. A parts file's filter is made
// from the extension of the old path, spelled as it was there, and is empty when nothing follows
// the dot.
TEST_F(FolderDialogsTest, MovedFileFilters) {
  EXPECT_EQ(MovedFileFilter("C:\\x\\a.bmp", false),
            formats->FilterEntry(formats->IndexOfFile("a.bmp")) + formats->AllFormatsFilter());
  EXPECT_EQ(MovedFileFilter("C:\\x\\a.", true), "");
  const std::string parts = MovedFileFilter("C:\\x\\a.PTS", true);
  EXPECT_NE(parts.find(" (*.PTS)|*.PTS|"), std::string::npos) << parts;
}

// The locator in both styles: the name typed into the file-name field, then OK.
class LocateTest : public FolderDialogsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The parameter true means the shell's style and false the old one. The name field is looked up
  // under 1152 first and under 1148 when the dialog has no such control.
  bool Locate(const std::string& old, const std::string& typed, char* result) {
    HideShell3dForTesting(!GetParam());
    bool ok = false;
    const bool shown = ctltest::WhileModal([&] { ok = LocateMovedFile(old.c_str(), result); },
                                           [&](HWND dialog) {
                                             ctltest::Pump(100);
                                             HWND field = GetDlgItem(dialog, 1152);
                                             if (!field) field = GetDlgItem(dialog, 1148);
                                             SendMessageA(field, WM_SETTEXT, 0, (LPARAM)typed.c_str());
                                             PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                                           });
    EXPECT_TRUE(shown);
    return ok;
  }
};

// A parts file must keep its extension apart from case: for lib.PTS, lib.PT3 is refused without a
// message and lib.pts is accepted. A photo may change its name freely but must be of a readable
// format, and here the refusal does bring a message.
TEST_P(LocateTest, PartsKeepTheirExtensionAndPhotosMustBeReadable) {
  for (const char* name : {"lib.PT3", "lib.pts", "notes.xyz"}) suitetest::WriteAll(root + "\\" + name, "x", 1);
  ctltest::BoxRecorder boxes;
  char result[MAX_PATH] = {};
  const std::string oldParts = root + "\\old\\lib.PTS";
  // The parts steps run only if the program counts .PTS as a parts extension; otherwise they are
  // passed over and the photo steps still run.
  if (IsPartsFileName(oldParts.c_str())) {
    EXPECT_FALSE(Locate(oldParts, root + "\\lib.PT3", result));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(Locate(oldParts, root + "\\lib.pts", result));
    EXPECT_EQ(std::string(result), root + "\\lib.pts");
  }
  result[0] = 0;
  EXPECT_FALSE(Locate(root + "\\old\\a.bmp", root + "\\notes.xyz", result));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "指定されたファイルはサポート対象外のファイル形式で保存されています。");
  EXPECT_TRUE(Locate(root + "\\old\\a.bmp", root + "\\b.BMP", result));
  EXPECT_EQ(std::string(result), root + "\\b.BMP");
}

INSTANTIATE_TEST_SUITE_P(BothStyles, LocateTest, ::testing::Values(true, false));

}  // namespace
