/*
 * Runs the environment functions against real folders, the registry and the current directory.
 * Tests that depend on the program folder set it through ProgramAt, which restores the default at
 * the end of the scope. The registry cases write under HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT,
 * so they need the rights to do so, and they delete the values or keys they set.
 */
#include "albumbase/PhxEnvironment.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/testing/SuiteTest.h"

namespace {
// Sets the program path for one scope. The null in the destructor empties the stored path and also
// forgets the remembered suite programs, so neither carries over into the next test.
class ProgramAt {
 public:
  explicit ProgramAt(const std::string& path) { SetProgramFilePath(path.c_str()); }
  ~ProgramAt() { SetProgramFilePath(nullptr); }
};
}  // namespace

TEST(PhxEnvironment, FoldersBesideTheProgram) {
  ProgramAt program("C:\\APP\\PHX.EXE");
  EXPECT_EQ(GetProgramFolder(), "C:\\APP\\");
  EXPECT_EQ(GetDocFolder(), "C:\\APP\\DOC\\");
  EXPECT_EQ(GetTempFolder(), "C:\\APP\\TMP\\");
  EXPECT_EQ(GetPartsFolder(), "C:\\APP\\BUHIN\\");
  EXPECT_EQ(GetPrintPhotoFolder(), "C:\\APP\\PRINT\\PHOTO");
  EXPECT_EQ(GetPrintFrameFolder(), "C:\\APP\\PRINT\\FRAME\\");
  EXPECT_EQ(GetPrintLabelFolder(), "C:\\APP\\PRINT\\LABEL");
  EXPECT_EQ(GetLabelFrameFolder(), "C:\\APP\\PRINT\\FRAME\\");
  EXPECT_EQ(GetPrintAlbumFolder(), "C:\\APP\\PRINT\\ALBUM\\");
}

TEST(PhxEnvironment, SuiteProgramsAreLookedForUntilFound) {
  // In Shift-JIS the second byte of this character is 0x5C, the code of the backslash, so path
  // code that works byte by byte would split the name there.
  suitetest::TempFolder dir("表");
  ProgramAt program(dir.File("PHX.EXE"));
  std::string path;
  EXPECT_FALSE(GetRetouchProgramPath(path));
  // Asked a second time to show that a miss does not stop the search that succeeds below.
  EXPECT_FALSE(GetRetouchProgramPath(path));
  // Two bytes are enough, since the lookup goes by the file's attributes and not its content.
  suitetest::WriteAll(dir.File("RTX.EXE"), "MZ", 2);
  ASSERT_TRUE(GetRetouchProgramPath(path));
  EXPECT_EQ(path, dir.File("RTX.EXE"));
  EXPECT_FALSE(GetCompositionProgramPath(path));
  EXPECT_FALSE(GetRetouchExtPath(path));
}

TEST(PhxEnvironment, SharedFoldersFromTheRegistry) {
  ProgramAt program("C:\\APP\\PHX.EXE");
  HKEY key;
  DWORD disposition = 0;
  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedFolderKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition);
  ASSERT_EQ(rc, ERROR_SUCCESS);
  std::string older;
  // With both values absent the two getters differ: GetUserFolder falls back to the program
  // folder, GetOlderProductFolder returns false.
  RegDeleteValueA(key, "Ovlib32User");
  RegDeleteValueA(key, "Ovlib32UserTintora");
  EXPECT_EQ(GetUserFolder(), "C:\\APP\\");
  EXPECT_FALSE(GetOlderProductFolder(older));
  const char user[] = "C:\\共有\\表";
  RegSetValueExA(key, "Ovlib32User", 0, REG_SZ, (const BYTE*)user, sizeof user);
  // The size counts the terminating zero: six characters of "D:\OLD" and one more make 7.
  RegSetValueExA(key, "Ovlib32UserTintora", 0, REG_SZ, (const BYTE*)"D:\\OLD", 7);
  EXPECT_EQ(GetUserFolder(), "C:\\共有\\表\\");
  EXPECT_TRUE(GetOlderProductFolder(older));
  EXPECT_EQ(older, "D:\\OLD\\");
  RegDeleteValueA(key, "Ovlib32User");
  RegDeleteValueA(key, "Ovlib32UserTintora");
  RegCloseKey(key);
  // RegDeleteKeyA refuses a key that still has subkeys, so the list runs from the innermost key
  // outwards.
  if (disposition == REG_CREATED_NEW_KEY) {
    // Made by this test: remove it and the parents it made (a key with others stays).
    for (const char* k : {"SOFTWARE\\Orvanta\\Common\\SETUP\\Folder", "SOFTWARE\\Orvanta\\Common\\SETUP",
                          "SOFTWARE\\Orvanta\\Common", "SOFTWARE\\Orvanta"})
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, k);
  }
}

TEST(PhxEnvironment, StartDirectory) {
  RememberStartDirectory();
  std::string dir;
  ASSERT_TRUE(GetStartDirectory(dir));
  char cur[MAX_PATH];
  GetCurrentDirectoryA(sizeof cur, cur);
  EXPECT_EQ(dir, cur);
}

namespace {
// Registers the online-disk client's in-process server for one test.
class ClientRegistration {
 public:
  // RegSetValueA creates the subkey if needed and sets its unnamed value, the one
  // GetMirrorFolderPath reads with RegQueryValueA.
  explicit ClientRegistration(const std::string& server) {
    key_ = std::string("CLSID\\") + kOnlineDiskClientClsid;
    RegSetValueA(HKEY_CLASSES_ROOT, (key_ + "\\InprocServer32").c_str(), REG_SZ, server.c_str(),
                 (DWORD)server.size());
  }
  // The subkey goes first, because its parent cannot be deleted while it exists.
  ~ClientRegistration() {
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key_ + "\\InprocServer32").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, key_.c_str());
  }

 private:
  std::string key_;
};

std::string MirrorStandIn() {
  return suitetest::ProgramFolder() + "\\..\\testdata\\mirror\\ovivltcn.dll";
}
}  // namespace

// The client's registration is machine state that the shards of this program share, so its
// three cases run in turn in one test: none registered, registered, registered by bare name.
TEST(PhxEnvironment, MirrorFolderFromTheOnlineDiskClient) {
  {
    SCOPED_TRACE("no client: silent, nothing changed");
    // A preset value shows that a failed call leaves the output alone.
    std::string out = "unchanged";
    EXPECT_FALSE(GetMirrorFolderPath(out));
    EXPECT_EQ(out, "unchanged");
  }
  {
    SCOPED_TRACE("the client's folder");
    suitetest::TempFolder client("client");
    ASSERT_TRUE(CopyFileA(MirrorStandIn().c_str(), client.File("ovivltcn.dll").c_str(), FALSE));
    // The server file itself is not created: only its folder counts, and ovivltcn.dll is loaded
    // from there.
    ClientRegistration reg(client.File("vltshell.dll"));
    std::string out;
    ASSERT_TRUE(GetMirrorFolderPath(out));
    // The library returns the path without the last backslash; GetMirrorFolderPath adds it.
    EXPECT_EQ(out, "C:\\ミラー\\表\\");
  }
  {
    SCOPED_TRACE("the client library is never taken from the current folder");
    suitetest::TempFolder photos("写真");
    ASSERT_TRUE(CopyFileA(MirrorStandIn().c_str(), photos.File("ovivltcn.dll").c_str(), FALSE));
    ClientRegistration reg("vltshell.dll");  // a bare server name
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof before, before);
    // Now a search by bare name could find the copied library in the current folder, so the false
    // result below shows that the server's missing folder ended the lookup.
    SetCurrentDirectoryA(photos.Path().c_str());
    std::string out;
    EXPECT_FALSE(GetMirrorFolderPath(out));
    // Restored before photos goes out of scope, as Windows does not remove a folder that is a
    // process's current directory.
    SetCurrentDirectoryA(before);
  }
}
