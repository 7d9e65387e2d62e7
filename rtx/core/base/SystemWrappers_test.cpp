// The thin wrappers over the platform: temporary files, file search, the input method,
// deferred window positions and the help name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/base/FepControl.h"
#include "rtx/core/base/FindFile.h"
#include "rtx/core/base/ProgramHelpFile.h"
#include "rtx/core/base/TempFile.h"
#include "rtx/core/base/WinPosChange.h"

namespace {

// A folder counts as existing too, since any attributes at all will do.
bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// GetTempPathA ends its result with a backslash, so the tests append file names directly.
std::string TempFolderPath() {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return folder;
}

TEST(TempFiles, UniqueFileIsMadeAtOnceAndDeleted) {
  std::string path;
  {
    // Without a name the object picks a unique one itself; the flag 1 has the file deleted when
    // the block ends.
    TempFile t(nullptr, 1);
    path = t.Path();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(path.compare(0, TempFolderPath().size(), TempFolderPath()), 0);
    const std::string name = path.substr(TempFolderPath().size());
    EXPECT_EQ(name.substr(0, 3), "~RF");
    EXPECT_EQ(suitetest::ReadAll(path).size(), 0u);
  }
  EXPECT_FALSE(Exists(path));
}

TEST(TempFiles, NamedRenameAndKeep) {
  std::string renamed;
  {
    // In Shift-JIS the second byte of 表 and of ソ is 0x5C, the code of the backslash, so path
    // handling that looks at single bytes would split these names.
    TempFile t("表ソ一時.tmp", 0);
    EXPECT_EQ(t.Path(), TempFolderPath() + "表ソ一時.tmp");
    ASSERT_TRUE(suitetest::WriteAll(t.Path(), "ab", 2));
    EXPECT_TRUE(t.Rename("表ソ二.tmp"));
    renamed = t.Path();
    EXPECT_EQ(renamed, TempFolderPath() + "表ソ二.tmp");
    EXPECT_FALSE(Exists(TempFolderPath() + "表ソ一時.tmp"));
    EXPECT_TRUE(Exists(renamed));
    EXPECT_FALSE(t.Rename("無\\い\\場所.tmp"));  // the move fails: the path stays
    EXPECT_EQ(t.Path(), renamed);
  }
  EXPECT_TRUE(Exists(renamed));  // flag 0 keeps the file
  // A second object under the same name takes over the kept file. Delete is called outright
  // because the check below comes before the destructor runs.
  TempFile cleanup("表ソ二.tmp", 1);
  cleanup.Delete();
  EXPECT_FALSE(Exists(renamed));
}

TEST(FileSearch, HiddenEntriesArePassedOver) {
  suitetest::TempFolder folder("検索表");
  for (const char* name : {"a1.qrp", "a2.qrp", "a3.qrp", "a4.qrp", "b.txt"})
    ASSERT_TRUE(suitetest::WriteAll(folder.File(name), "x", 1));
  // The hidden a2.qrp and the folder a5.qrp both match the pattern a*.qrp, so only their
  // attributes can keep them out of the result; b.txt fails on its name.
  SetFileAttributesA(folder.File("a2.qrp").c_str(), FILE_ATTRIBUTE_HIDDEN);
  CreateDirectoryA(folder.File("a5.qrp").c_str(), nullptr);

  std::vector<std::string> found;
  {
    rtx::FindFile search((folder.Path() + "\\a*.qrp").c_str(),
                    FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE);
    while (search.Get()) {
      found.push_back(search.Path());
      EXPECT_EQ(search.Attributes() & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY), 0u);
      EXPECT_NE(search.WriteTime(), 0u);
    }
    // A search that has run out is no longer valid, which is the same state as one that found
    // nothing.
    EXPECT_FALSE(search.Valid());
  }
  // The order in which a file search returns names depends on the file system, so the list is
  // sorted before comparing.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{folder.File("a1.qrp"), folder.File("a3.qrp"),
                                             folder.File("a4.qrp")}));

  // The same hidden file is found once the mask includes the hidden attribute. Construction alone
  // finds the first entry, so Path is usable before any Get.
  rtx::FindFile withHidden((folder.Path() + "\\a2.qrp").c_str(),
                      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_TRUE(withHidden.Valid());
  EXPECT_EQ(std::string(withHidden.Path()), folder.File("a2.qrp"));  // taken at once
  rtx::FindFile none((folder.Path() + "\\*.none").c_str(), 0xFFFF);
  EXPECT_FALSE(none.Valid());
  EXPECT_FALSE(none.Get());
  // Undone here by hand, before the temporary folder's destructor runs at the end of the test.
  SetFileAttributesA(folder.File("a2.qrp").c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryA(folder.File("a5.qrp").c_str());
}

// Gives each test a popup window that is not shown, with two child edit controls at 0, 0.
// Destroying the parent destroys the children with it, so TearDown names only the parent.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                            nullptr);
    for (HWND& c : children_)
      c = CreateWindowA("EDIT", "", WS_CHILD, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }
  RECT Place(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    // GetWindowRect answers in screen coordinates, while children are placed relative to their
    // parent. The count is 2 because a RECT is converted as two points.
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  HWND parent_ = nullptr;
  HWND children_[2] = {};
};

TEST_F(Windows, DeferredPositionsAreAppliedAtTheEnd) {
  {
    WinPosChange batch(2);
    // The rectangle holds edges, not a size: 5, 6, 25, 36 means 20 wide and 30 high, as checked
    // below.
    batch.Add(children_[0], nullptr, RECT{5, 6, 25, 36}, SWP_NOZORDER | SWP_NOACTIVATE);
    batch.Add(children_[1], nullptr, RECT{40, 50, 41, 52}, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(batch.Batched());
    EXPECT_EQ(Place(children_[0]).left, 0);  // not yet
  }
  const RECT a = Place(children_[0]), b = Place(children_[1]);
  EXPECT_EQ(a.left, 5);
  EXPECT_EQ(a.top, 6);
  EXPECT_EQ(a.right - a.left, 20);
  EXPECT_EQ(a.bottom - a.top, 30);
  EXPECT_EQ(b.left, 40);
  EXPECT_EQ(b.bottom - b.top, 2);
}

TEST_F(Windows, RefusedWindowAppliesTheBatchAndGoesOnDirectly) {
  WinPosChange batch(2);
  batch.Add(children_[0], nullptr, RECT{5, 6, 25, 36}, SWP_NOZORDER | SWP_NOACTIVATE);
  // The number stands for a window that cannot be deferred. The move queued before it must still
  // take effect, and later calls must work without a batch.
  batch.Add(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7777)), nullptr, RECT{0, 0, 1, 1},
            SWP_NOZORDER);
  EXPECT_FALSE(batch.Batched());
  EXPECT_EQ(Place(children_[0]).left, 5);  // applied when the batch broke
  batch.Add(children_[1], nullptr, RECT{40, 50, 60, 70}, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Place(children_[1]).left, 40);  // at once
}

TEST_F(Windows, InputMethodCompositionPosition) {
  FepControl fep(children_[0]);
  // A negative coordinate on either axis is refused with 0. These checks come before the test for
  // an input context, so they run on every machine.
  EXPECT_EQ(fep.SetCompositionPos(-1, 5), 0);
  EXPECT_EQ(fep.SetCompositionPos(5, -1), 0);
  EXPECT_EQ(fep.FontHeight(), 16);
  if (!fep.HasContext()) GTEST_SKIP() << "no input context for the window";
  EXPECT_EQ(fep.SetCompositionPos(3, 4), 1);
  fep.Suspend();  // closed: nothing to suspend
  EXPECT_EQ(fep.GetInputMode(), 0);
}

TEST(ProgramHelp, NameFromTheStringTableAndNoHelpWithoutFile) {
  // A null module name means the running test program, so the help name comes from its own
  // resources.
  LoadProgramHelpName(GetModuleHandleA(nullptr));
  EXPECT_STREQ(ProgramHelpName(), "RTX.HLP");
  // The test folder has no help file: nothing is asked of the help viewer (which would
  // show an error box of its own).
  EXPECT_FALSE(ShowHelp(nullptr, HELP_CONTENTS, 0));
  EXPECT_FALSE(CloseHelp(nullptr));
}

}  // namespace
