/*
 * Checks file searches and the scoped change of the current directory on real temporary folders.
 * Touch makes three-byte files with chosen attributes, and Current reads the process-wide
 * directory that a search switches while it lives. Searches therefore sit in an inner scope where
 * a test checks that their end puts the directory back.
 */
#include "phx/core/base/FindFile.h"
#include "albumbase/current_dir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/testing/SuiteTest.h"

namespace {
void Touch(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  suitetest::WriteAll(path, "abc", 3);
  SetFileAttributesA(path.c_str(), attributes);
}
std::string Current() {
  char buf[MAX_PATH];
  GetCurrentDirectoryA(sizeof buf, buf);
  return buf;
}
}  // namespace

TEST(FindFile, VisitsEveryAllowedEntryPastADisallowedOne) {
  suitetest::TempFolder dir("表");
  // Names chosen so that a hidden and a system file sit between plain ones.
  Touch(dir.File("a.jpg"));
  Touch(dir.File("b.jpg"), FILE_ATTRIBUTE_HIDDEN);
  Touch(dir.File("c.jpg"));
  Touch(dir.File("d.jpg"), FILE_ATTRIBUTE_SYSTEM);
  // Read-only belongs to kPlainFiles, so this entry is visited, unlike the hidden and system ones.
  Touch(dir.File("ソ.jpg"), FILE_ATTRIBUTE_READONLY);
  std::string pattern = dir.File("*.jpg");
  std::set<std::string> seen;
  for (FindFile f(pattern.c_str(), FindFile::kPlainFiles); f.Next();) {
    seen.insert(f.Path());
    EXPECT_EQ(f.Size(), 3u);
    EXPECT_EQ(dir.File(f.Name()), f.Path());  // the name of the entry in hand, not the next
  }
  EXPECT_EQ(seen, (std::set<std::string>{dir.File("a.jpg"), dir.File("c.jpg"), dir.File("ソ.jpg")}));
  // Windows refuses to delete a read-only file, so the attribute is cleared before the temporary
  // folder goes away.
  SetFileAttributesA(dir.File("ソ.jpg").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FindFile, HiddenOnlyMatchIsNotValid) {
  suitetest::TempFolder dir;
  Touch(dir.File("h.jpg"), FILE_ATTRIBUTE_HIDDEN);
  std::string pattern = dir.File("h.jpg");
  FindFile f(pattern.c_str(), FindFile::kPlainFiles);
  // The constructor already skips disallowed entries; with no later match it ends invalid, before
  // any call to Next.
  EXPECT_FALSE(f.IsValid());
  EXPECT_FALSE(f.Next());
}

TEST(FindFile, FoldersOnlyWhenAllowedAndCurrentDirectoryRestored) {
  suitetest::TempFolder dir;
  CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  Touch(dir.File("f.txt"));
  std::string before = Current();
  std::string pattern = dir.File("*");
  int folders = 0, files = 0;
  {
    FindFile f(pattern.c_str(), FindFile::kFilesAndFolders);
    // The pattern has a folder part, so the constructor has entered that folder; the destructor
    // switches back.
    EXPECT_NE(Current(), before);
    while (f.Next()) (f.IsFolder() ? folders : files)++;
  }
  EXPECT_EQ(Current(), before);
  EXPECT_EQ(folders, 3);  // ".", ".." and sub
  EXPECT_EQ(files, 1);
  int plain = 0;
  for (FindFile f(pattern.c_str(), FindFile::kPlainFiles); f.Next();) ++plain;
  // The folder attribute is outside kPlainFiles, so ".", ".." and sub are passed over and f.txt
  // alone counts.
  EXPECT_EQ(plain, 1);
}

TEST(CurrentDir, SwitchesForTheScopeAlsoOnException) {
  suitetest::TempFolder dir;
  std::string before = Current();
  try {
    current_dir cd(dir.Path().c_str());
    EXPECT_EQ(Current(), dir.Path());
    // Unwinding destroys cd before the handler runs, which restores the directory.
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(Current(), before);
}

TEST(FindFile, PatternInAMissingFolderFindsNothing) {
  suitetest::TempFolder dir("表");
  Touch(dir.File("here.jpg"));
  // The current folder holds a matching file; the pattern's own folder does not exist.
  current_dir cd(dir.Path().c_str());
  // If the constructor went on after failing to enter the missing folder, it would search *.jpg in
  // the current one and report here.jpg.
  std::string pattern = dir.File("missing\\*.jpg");
  {
    FindFile f(pattern.c_str(), FindFile::kPlainFiles);
    EXPECT_FALSE(f.IsValid());
    EXPECT_FALSE(f.Next());
  }
  // The directory was saved before the failed switch, so the destructor returns to the folder set
  // by cd.
  EXPECT_EQ(Current(), dir.Path());
}
