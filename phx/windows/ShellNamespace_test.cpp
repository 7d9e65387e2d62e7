// The shell namespace wrappers on folders under the test's scratch folder: item-ID lists
// taken apart and joined again, equality, the allocator's lifetime, and a folder's
// enumeration with hidden folders and display names.
#include "phx/windows/ShellNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phx/core/base/PhxShell.h"
#include "platform/testing/SuiteTest.h"

namespace {

class ShellNamespace : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitialize(nullptr);
    ::CreateDirectoryA(Sub("写真").c_str(), nullptr);
    ::CreateDirectoryA(Sub("隠し").c_str(), nullptr);
    ::SetFileAttributesA(Sub("隠し").c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
  void TearDown() override {
    ::SetFileAttributesA(Sub("隠し").c_str(), FILE_ATTRIBUTE_NORMAL);
    ::CoUninitialize();
  }
  std::string Sub(const char* name) const { return tmp_.File(name); }
  suitetest::TempFolder tmp_{"殻"};
};

TEST_F(ShellNamespace, ListsSplitJoinCompareAndFreeTheirAllocator) {
  {
    COvShellPidl whole(PathToPidl(Sub("写真").c_str()));
    ASSERT_TRUE(whole.Get());
    EXPECT_TRUE(COvShellPidl::AllocatorHeld());
    const int n = whole.Count();
    ASSERT_GE(n, 2);
    EXPECT_FALSE(whole.IsEmpty());
    EXPECT_EQ(whole.Path(), Sub("写真"));
    // Taken apart item by item and joined again, the list is the same.
    COvShellPidl joined = whole.Item(0);
    for (int i = 1; i < n; ++i) joined += whole.Item(i);
    EXPECT_EQ(joined.Count(), n);
    EXPECT_EQ(joined.Size(), whole.Size());
    EXPECT_TRUE(joined == whole);
    EXPECT_TRUE(whole.Item(0) + whole.Item(1) == whole.Item(0) + whole.Item(1));
    // Lists of other lengths differ; past the last item comes the terminator alone.
    EXPECT_TRUE(whole.Item(0) != whole);
    const COvShellPidl beyond = whole.Item(n + 3);
    EXPECT_EQ(beyond.Size(), 2u);
    EXPECT_TRUE(beyond.IsEmpty());
    COvShellPidl none;
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_TRUE(none.IsEmpty());
    COvShellPidl copy;
    copy = whole;
    EXPECT_TRUE(copy == whole);
    EXPECT_NE(copy.Get(), whole.Get());
  }
  // The last list object let the allocator go; the next one asks again.
  EXPECT_FALSE(COvShellPidl::AllocatorHeld());
  COvShellPidl again;
  EXPECT_TRUE(COvShellPidl::AllocatorHeld());
}

TEST_F(ShellNamespace, FolderEnumeratesHiddenFoldersByDisplayName) {
  COvShellPidl parent(PathToPidl(tmp_.File("").c_str()));
  ASSERT_TRUE(parent.Get());
  COvShellFolder folder(parent);
  ASSERT_TRUE(folder.Get());
  COvEnumIDList items = folder.Enumerate(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN);
  std::vector<std::string> names;
  COvShellPidl photos;
  for (COvShellPidl item = items.Next(); item.Get(); item = items.Next()) {
    names.push_back(folder.DisplayName(item, SHGDN_INFOLDER));
    if (names.back() == "写真") photos = item;
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> want{"写真", "隠し"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);
  ASSERT_TRUE(photos.Get());
  EXPECT_EQ(folder.Compare(photos, photos), 0);
  EXPECT_EQ(folder.Compare(photos, COvShellPidl()), 1);
  EXPECT_EQ(folder.Compare(COvShellPidl(), photos), -1);
  ULONG attributes = SFGAO_FILESYSTEM | SFGAO_FOLDER;
  folder.Attributes(photos, attributes);
  EXPECT_TRUE(attributes & SFGAO_FILESYSTEM);
  EXPECT_EQ((parent + photos).Path(), Sub("写真"));
  // The desktop folder, and a child bound from it.
  COvShellFolder desktop;
  EXPECT_TRUE(desktop.Get());
  EXPECT_TRUE(folder.BindToChild(photos).Get());
  COvShellIconList icons;
  EXPECT_TRUE(icons.SystemImageList() != nullptr);
  EXPECT_GE(icons.IconIndex(parent + photos), 0);
}

}  // namespace
