/*
 * Runs the file and folder functions on real temporary folders, and on faked drives for the
 * drive-root rules. Names such as 表, ソ and 能, whose second byte equals '\', show that paths are
 * not cut inside a character. Each test builds its own folder or drives, so none depends on
 * another. The last test makes memory allocation fail at one point after another during a deletion
 * and checks the folders that remain.
 */
#include "albumbase/PhxFileSystem.h"

#include <gtest/gtest.h>

#include <new>

#include "albumbase/testing/DriveQueriesFake.h"
#include "platform/testing/FailingAllocation.h"
#include "platform/testing/SuiteTest.h"

namespace {
// Exactly one byte is written, which the size check in the first test relies on.
void Touch(const std::string& path) { suitetest::WriteAll(path, "x", 1); }
}  // namespace

TEST(PhxFileSystem, FilesAndFoldersWithDoubleByteNames) {
  suitetest::TempFolder dir("表");
  std::string folder = dir.File("ソ");
  ASSERT_TRUE(EnsureFolder(folder.c_str()));
  std::string file = folder + "\\能.jpg";
  Touch(file);
  std::string hidden = folder + "\\hidden.jpg";
  Touch(hidden);
  SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);

  EXPECT_TRUE(FileExists(file.c_str()));
  EXPECT_TRUE(FileExists((folder + "\\*.jpg").c_str()));
  EXPECT_FALSE(FileExists(hidden.c_str()));
  EXPECT_FALSE(FileExists(folder.c_str()));
  // Exact names and patterns give the same answers.
  std::string system = folder + "\\system.dat";
  Touch(system);
  SetFileAttributesA(system.c_str(), FILE_ATTRIBUTE_SYSTEM);
  // A '?' must match 能 although it takes two bytes, and the case of the extension does not matter.
  // The patterns "hidden.*" and "sys*.dat" match just a hidden or a system entry, so they answer
  // false as the exact names do.
  const struct {
    std::string path;
    bool exists;
  } cases[] = {{folder + "\\能.JPG", true},    {folder + "\\none.jpg", false},
               {system, false},                {folder + "\\", false},
               {folder + "\\hidden.*", false}, {folder + "\\sys*.dat", false},
               {folder + "\\?.jpg", true},     {folder + "\\能.jpg\\x", false}};
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path.c_str()), c.exists) << c.path;
  EXPECT_TRUE(FolderExists(folder.c_str()));
  // A trailing '\' is accepted for a folder, while FileExists answers false for the same text
  // above.
  EXPECT_TRUE(FolderExists((folder + "\\").c_str()));
  EXPECT_FALSE(FolderExists(file.c_str()));
  EXPECT_TRUE(PathExists((folder + "\\").c_str()));
  EXPECT_TRUE(IsHiddenOrSystemFile(hidden.c_str()));
  EXPECT_FALSE(IsHiddenOrSystemFile(file.c_str()));
  // Windows commonly reports a drive root as hidden and system, yet a root must not count as a
  // hidden folder.
  EXPECT_FALSE(IsHiddenOrSystemFolder("C:\\"));
  EXPECT_TRUE(CanWrite(file.c_str()));
  EXPECT_TRUE(CanWrite(folder.c_str()));
  EXPECT_FALSE(CanWrite((folder + "\\none").c_str()));
  EXPECT_TRUE(SamePath(folder.c_str(), (folder + "\\").c_str()));
  EXPECT_FALSE(SamePath(folder.c_str(), nullptr));

  uint16_t date = 0, time = 0;
  uint32_t size = 0;
  EXPECT_TRUE(GetFileDateTimeSize(file.c_str(), date, time, size));
  EXPECT_EQ(size, 1u);
  EXPECT_NE(date, 0);
  // date still holds the value of the call before, so the 0 expected next shows that a failing
  // call clears it.
  EXPECT_FALSE(GetFileDateTimeSize(hidden.c_str(), date, time, size));
  EXPECT_EQ(date, 0);
  EXPECT_TRUE(GetFolderDateTime(folder.c_str(), date, time));
  EXPECT_NE(date, 0);
}

TEST(PhxFileSystem, EnsureFolderMakesOneLevelOnly) {
  suitetest::TempFolder dir;
  std::string deep = dir.File("missing\\child");
  // The parent does not exist yet, so this fails; the same call succeeds below once "missing" has
  // been made.
  EXPECT_FALSE(EnsureFolder(deep.c_str()));
  EXPECT_TRUE(EnsureFolder(dir.File("missing").c_str()));
  EXPECT_TRUE(EnsureFolder(deep.c_str()));
}

TEST(PhxFileSystem, DeleteFolderTreeRemovesReadOnlyFilesAndSubfolders) {
  suitetest::TempFolder dir;
  std::string top = dir.File("tree");
  ASSERT_TRUE(EnsureFolder(top.c_str()));
  ASSERT_TRUE(EnsureFolder((top + "\\表").c_str()));
  Touch(top + "\\表\\a.txt");
  Touch(top + "\\b.txt");
  // Windows refuses to delete a file while it is read-only, so the deletion has to deal with the
  // attribute first.
  SetFileAttributesA((top + "\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DeleteFolderTree(top.c_str()));
  // Asks the system directly, because FolderExists would also answer false for a folder that is
  // still there but hidden.
  EXPECT_EQ(GetFileAttributesA(top.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(PhxFileSystem, FileNameCharacters) {
  struct Case { const char* name; bool bad; };
  // The '\' in "a\b" is a real one and is refused, while the equal trail bytes in 表ソ能 are not.
  // Half-width katakana are single bytes and are allowed.
  const Case cases[] = {
      {".hidden", true}, {"a?b", true}, {"a|b", true}, {"a\x01", true},
      {"ｶﾀｶﾅ表ソ能", false}, {"photo 01.jpg", false}, {"a\\b", true}, {"ok~", false}};
  for (const Case& c : cases) EXPECT_EQ(HasBadFileNameChar(c.name), c.bad) << c.name;
  // 0x100 does not fit in a single byte and 0x85 is a lead byte, which is no character alone. 0xB1
  // is a half-width katakana, and 0xFD lies just above the last lead byte, 0xFC.
  EXPECT_TRUE(IsBadFileNameChar(0x100));
  EXPECT_TRUE(IsBadFileNameChar(0x85));
  EXPECT_TRUE(IsBadFileNameChar('*'));
  EXPECT_FALSE(IsBadFileNameChar(0xB1));
  EXPECT_FALSE(IsBadFileNameChar(0xFD));
}

// Q is a CD drive without a disc, R one with a disc, S has no root and T is a network drive.
// EnsureFolder cannot make a root, so its answer for these follows whether the root is there.
TEST(PhxFileSystem, DriveRootsByTheirDriveType) {
  FakeDrives fake;
  fake.drives['Q'].type = DRIVE_CDROM;
  fake.drives['Q'].mounted = false;
  fake.drives['R'].type = DRIVE_CDROM;
  fake.drives['R'].serial = 7;
  fake.drives['S'].type = DRIVE_NO_ROOT_DIR;
  fake.drives['T'].type = DRIVE_REMOTE;
  EXPECT_FALSE(PathExists("Q:"));
  EXPECT_TRUE(PathExists("r:\\"));
  EXPECT_FALSE(PathExists("S:"));
  EXPECT_TRUE(PathExists("T:"));
  EXPECT_FALSE(EnsureFolder("S:\\"));
  EXPECT_FALSE(EnsureFolder("Q:\\"));
  EXPECT_TRUE(EnsureFolder("R:"));
}

// A failed allocation in the middle of a deletion (the path of an entry, several folders
// down) leaves no search open on any folder of the tree, so the user can still remove or
// rename them; after every failure the deletion is tried again until it runs through.
TEST(PhxFileSystem, DeleteFolderTreeLeavesNoSearchOpenWhenItThrows) {
  suitetest::TempFolder dir("表");
  const std::string top = dir.File("ソ"), mid = top + "\\能の写真のフォルダー", low = mid + "\\表の下のフォルダー";
  // Rebuilds whatever the previous round deleted before it failed. The folders are made from the
  // top down because EnsureFolder makes one level only.
  auto make = [&] {
    EnsureFolder(top.c_str());
    EnsureFolder(mid.c_str());
    EnsureFolder(low.c_str());
    Touch(top + "\\一番上の写真ファイル.jpg");
    Touch(low + "\\一番下の写真ファイル.jpg");
  };
  int failures = 0;
  // Each round moves the failure one allocation further into the deletion, until a round ends
  // without a throw. The limit of 1000 keeps the loop finite if that never happens.
  for (long n = 0; n < 1000; ++n) {
    make();
    bool threw = false;
    suitetest::FailAllocationAfter(n);
    try {
      DeleteFolderTree(top.c_str());
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    // The failing must end here, since the list of paths and the failure messages below allocate
    // memory themselves.
    suitetest::StopFailingAllocations();
    for (const std::string& folder : {top, mid, low}) {
      // Folders already deleted are skipped; one that remains must open exclusively, which a
      // search handle left open on it would prevent.
      if (FolderExists(folder.c_str())) {
        EXPECT_TRUE(suitetest::CanOpenExclusively(folder)) << "failure after " << n << " in " << folder;
      }
    }
    if (!threw) break;
    ++failures;
  }
  EXPECT_GT(failures, 3);  // the failures reached the nested folders
  EXPECT_FALSE(FolderExists(top.c_str()));
}
