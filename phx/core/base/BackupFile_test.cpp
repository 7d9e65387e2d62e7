/*
 * Checks the backup guard against real files in temporary folders. Most tests write an old file,
 * make a guard that moves it aside, write new content, and end the guard by Commit, Finish,
 * Restore, an exception or a plain scope end. They then read back both names, since the outcome is
 * which content stands under the original path and whether a backup is left. Folder and file names
 * with 0x5C trail bytes run the same paths through double-byte text.
 */
#include "phx/core/base/BackupFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "albumbase/PhxException.h"
#include "albumbase/ofile.h"
#include "platform/testing/SuiteTest.h"

TEST(BackupFile, BackupNames) {
  struct Case { const char* path; const char* backup; };
  // Under the default rule .QAN becomes .$AN, while .Q has fewer than two characters and becomes
  // .BAK. The .TXT comparison is exact, so .txt goes the ordinary way to .$xt. Replacing the first
  // character of .$AN gives .$AN again, hence .BAK.
  const Case cases[] = {
      {"C:\\表\\PHX1A2B3.QAN", "C:\\表\\PHX1A2B3.$AN"},
      {"C:\\a\\PHX.QAK", "C:\\a\\PHX.$AK"},
      {"C:\\a\\LIST.TXT", "C:\\a\\LIST.BAK"},
      {"C:\\a\\list.txt", "C:\\a\\list.$xt"},
      {"C:\\a\\NOEXT", "C:\\a\\NOEXT.BAK"},
      {"C:\\a\\DOT.", "C:\\a\\DOT.BAK"},
      {"C:\\a\\ONE.Q", "C:\\a\\ONE.BAK"},
      {"C:\\a\\x.表ab", "C:\\a\\x.$ab"},  // no stray trail byte left
      {"C:\\a\\PHX.$AN", "C:\\a\\PHX.BAK"},  // never the file's own name
      {"C:\\a\\old.$ak", "C:\\a\\old.BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupFile::BackupNameFor(c.path), c.backup) << c.path;
  // The slide and movie outputs' rule.
  const Case shortRule[] = {
      {"C:\\a\\movie.avi", "C:\\a\\movie.$vi"}, {"C:\\a\\trip.sqv", "C:\\a\\trip.$qv"},
      {"C:\\a\\LIST.TXT", "C:\\a\\LIST.$XT"},   {"C:\\a\\NOEXT", "C:\\a\\NOEXT.$"},
      {"C:\\a\\DOT.", "C:\\a\\DOT.$"},          {"C:\\a\\ONE.Q", "C:\\a\\ONE.$"},
      {"C:\\a\\own.$qv", "C:\\a\\own.BAK"},     {"C:\\a\\own.$", "C:\\a\\own.BAK"},
  };
  // Here .TXT has no special case and .Q becomes ".$". A file already ending in ".$" would get its
  // own name, so it falls back to .BAK.
  for (const Case& c : shortRule)
    EXPECT_EQ(BackupFile::BackupNameFor(c.path, BackupFile::kShortExtension), c.backup) << c.path;
}

TEST(BackupFile, FinishKeepsAWrittenOutputElseBringsTheOldOneBack) {
  for (bool written : {true, false}) {
    suitetest::TempFolder dir;
    const std::string path = dir.File("trip.sqv");
    suitetest::WriteAll(path, "old", 3);
    {
      BackupFile guard(path.c_str(), BackupFile::kShortExtension);
      EXPECT_EQ(guard.BackupPath(), dir.File("trip.$qv"));
      if (written) suitetest::WriteAll(path, "new!", 4);
      // Finish looks only at whether trip.sqv exists: if so, the backup is deleted and the 4 new
      // bytes stay; if not, the backup moves back with its 3 bytes.
      guard.Finish();
    }
    EXPECT_EQ(suitetest::ReadAll(path).size(), written ? 4u : 3u);
    EXPECT_EQ(GetFileAttributesA(dir.File("trip.$qv").c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST(BackupFile, FailedWriteLeavesTheOldContentIntact) {
  suitetest::TempFolder dir("ソ");
  std::string path = dir.File("能.QAN");
  suitetest::WriteAll(path, "old", 3);
  try {
    BackupFile guard(path.c_str());
    // The inner try ends the life of out before the handler runs, so the partial file is closed
    // when Restore deletes it; Windows could refuse to delete or replace an open file.
    try {
      ofile out(path.c_str());
      out.Write("new and partial", 15);
      out.Flush();
      throw PhxException(12003u);  // the writer fails half way
    } catch (...) {
      guard.Restore();
      // The rethrow also passes the guard, whose destructor calls Restore again; the first call
      // cleared both names, so the second does nothing.
      throw;
    }
  } catch (const PhxException& e) {
    EXPECT_EQ(e.Id(), 12003u);
  }
  auto bytes = suitetest::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  EXPECT_EQ(GetFileAttributesA(dir.File("能.$AN").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(BackupFile, AnExceptionPassingTheGuardRestoresTheOldFile) {
  suitetest::TempFolder dir("表");
  std::string path = dir.File("PHX00012.QAN");
  suitetest::WriteAll(path, "old", 3);
  try {
    // Declared before out, so unwinding closes the stream first. The guard's destructor then sees
    // one more uncaught exception than at its start and restores.
    BackupFile guard(path.c_str());
    ofile out(path.c_str());
    out.Write("partial", 7);
    out.Flush();
    throw PhxException(12002u);
  } catch (const PhxException&) {
  }
  auto bytes = suitetest::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  EXPECT_EQ(GetFileAttributesA(dir.File("PHX00012.$AN").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(BackupFile, CommitKeepsTheNewFileAndDropsTheBackup) {
  suitetest::TempFolder dir;
  std::string path = dir.File("PHX.QAK");
  suitetest::WriteAll(path, "old", 3);
  suitetest::WriteAll(dir.File("PHX.$AK"), "older backup", 12);  // replaced by the new backup
  BackupFile guard(path.c_str());
  // Three bytes, not 12: the constructor deletes an older backup first, because MoveFileA fails
  // when the target name exists.
  EXPECT_EQ(suitetest::ReadAll(dir.File("PHX.$AK")).size(), 3u);
  {
    ofile out(path.c_str());
    out.Write("new", 3);
    out.Flush();
  }
  guard.Commit();
  guard.Restore();  // after a commit nothing is undone
  auto bytes = suitetest::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
  EXPECT_EQ(GetFileAttributesA(dir.File("PHX.$AK").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(BackupFile, NoOldFileMeansNothingToRestore) {
  suitetest::TempFolder dir;
  std::string path = dir.File("new.QAN");
  BackupFile guard(path.c_str());
  // With no file at the start both names stay empty, so Restore returns at once and the 7 partial
  // bytes remain.
  EXPECT_TRUE(guard.BackupPath().empty());
  suitetest::WriteAll(path, "partial", 7);
  guard.Restore();
  EXPECT_EQ(suitetest::ReadAll(path).size(), 7u);
}

TEST(BackupFile, OldFileThatCannotBeMovedThrows12002AndStaysIntact) {
  suitetest::TempFolder dir;
  std::string path = dir.File("busy.QAN");
  suitetest::WriteAll(path, "old", 3);
  // The handle shares reading but not deletion, so MoveFileA cannot rename the file while it is
  // open and the constructor throws.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  unsigned id = 0;
  try {
    BackupFile guard(path.c_str());
  } catch (const PhxException& e) {
    id = e.Id();
  }
  CloseHandle(h);
  EXPECT_EQ(id, 12002u);
  EXPECT_EQ(suitetest::ReadAll(path).size(), 3u);
}

TEST(BackupFile, FileWhoseExtensionStartsWithDollarKeepsItsContent) {
  suitetest::TempFolder dir("表");
  std::string path = dir.File("PHX.$AN");
  suitetest::WriteAll(path, "old", 3);
  {
    BackupFile guard(path.c_str());
    // Had the backup name been PHX.$AN again, the constructor's delete of an older backup would
    // have removed the only copy.
    EXPECT_EQ(guard.BackupPath(), dir.File("PHX.BAK"));
    EXPECT_EQ(suitetest::ReadAll(dir.File("PHX.BAK")).size(), 3u);
    guard.Restore();
  }
  auto bytes = suitetest::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
}

TEST(BackupFile, NormalEndWithoutCommitKeepsTheNewFile) {
  suitetest::TempFolder dir("ソ");
  std::string path = dir.File("PHX00012.QAN");
  suitetest::WriteAll(path, "old", 3);
  {
    BackupFile guard(path.c_str());
    ofile out(path.c_str());
    out.Write("new", 3);
    out.Flush();
  }  // no exception passed: nothing is undone
  auto bytes = suitetest::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
  // Only Commit or Finish removes the backup, so the old 3 bytes are still there beside the new
  // file.
  EXPECT_EQ(suitetest::ReadAll(dir.File("PHX00012.$AN")).size(), 3u);
}
