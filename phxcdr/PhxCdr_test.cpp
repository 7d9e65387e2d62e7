// PHXCDR.DLL as the album program uses it: loaded from the program folder and called through
// its exports, with stand-in writing programs registered where the library looks for them.
// The full disk is played through the list writer's seam in the linked library.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "phxcdr/CdrTools.h"
#include "phxcdr/Ofile.h"
#include "platform/testing/SuiteTest.h"

namespace {

// These must stay the keys that the two Detect methods read, or the tests would register programs
// the library never looks for.
const char* const kGoldKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BSGOLD.EXE";
const char* const kPackageKey = ".DEFAULT\\Software\\Aplix\\WinCDR\\CDWriter";
const char* const kWinCdrKey = "Software\\Aplix\\WinCDR\\CDWriter";

// The variant names the folder and its beginning the program: "gold24" gives
// cdwriter\gold24\BSGOLD.EXE, "wincdr671" gives cdwriter\wincdr671\WINCDR.EXE.
std::string StandIn(const char* variant) {
  const std::string exe = std::string(variant).rfind("gold", 0) == 0 ? "BSGOLD.EXE" : "WINCDR.EXE";
  return suitetest::ProgramFolder() + "\\cdwriter\\" + variant + "\\" + exe;
}

// Creates the key when needed; a null name sets its default value. With terminated false the
// closing zero byte is left out of the stored size, a form the registry accepts and ReadText has
// to cope with.
void SetText(HKEY root, const char* subkey, const char* name, const std::string& value, bool terminated = true) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), ERROR_SUCCESS);
  ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + (terminated ? 1 : 0)));
  ::RegCloseKey(key);
}

std::string ReadFileText(const std::string& path) {
  const std::vector<unsigned char> bytes = suitetest::ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

// The library loaded from the program folder, its stand-ins copied into a folder with a
// blank and a double-byte name, and the registry cleaned of both programs before and after.
class PhxCdrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Unregister();
    library = ::LoadLibraryA((suitetest::ProgramFolder() + "\\PHXCDR.DLL").c_str());
    ASSERT_NE(library, nullptr);
    // GetProcAddress checks no types, so each pointer type here must be kept equal to the
    // declaration in CdrTools.h.
    init = Get<int (*)()>("_CDR_LibInit");
    count = Get<int (*)()>("_CDR_NumToolKeys");
    enumKey = Get<char* (*)(int, char*)>("_CDR_EnumToolKey");
    findKey = Get<int (*)(const char*)>("_CDR_FindToolKey");
    name = Get<char* (*)(const char*, char*)>("_CDR_GetToolName");
    check = Get<int (*)(const char*, const char*)>("_CDR_CheckFileName");
    create = Get<int (*)(const char*, int, const char* const*, HWND, void (*)())>("_CDR_CreateDataCD");
    // In Shift-JIS the second byte of 表 is 5C, the code of '\', so code that cuts paths byte by
    // byte would go wrong in this folder.
    programs = folder.Path() + "\\Program Files 表";
    work = folder.Path() + "\\work";
    ::CreateDirectoryA(programs.c_str(), nullptr);
    ::CreateDirectoryA(work.c_str(), nullptr);
    record = folder.File("record.txt");
    ::SetEnvironmentVariableA("CDWRITER_RECORD", record.c_str());
    ::SetEnvironmentVariableA("CDWRITER_STATUS", nullptr);
    ::SetEnvironmentVariableA("CDWRITER_MS", "100");
  }
  void TearDown() override {
    // SetUp stops early when the library can't be loaded, and TearDown still runs then.
    if (library) ::FreeLibrary(library);
    Unregister();
    ::SetEnvironmentVariableA("CDWRITER_RECORD", nullptr);
    ::SetEnvironmentVariableA("CDWRITER_STATUS", nullptr);
    ::SetEnvironmentVariableA("CDWRITER_MS", nullptr);
  }
  template <typename F>
  F Get(const char* export_) {
    F f = reinterpret_cast<F>(::GetProcAddress(library, export_));
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value; the
    // message names the missing export.
    EXPECT_NE(f, nullptr) << export_;
    return f;
  }
  // Works on the real registry: a true registration of either program on the test machine is
  // deleted as well. The results are ignored, since a key that isn't there is the normal case.
  // Changing the machine-wide keys takes administrator rights.
  static void Unregister() {
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kGoldKey);
    ::RegDeleteTreeA(HKEY_USERS, ".DEFAULT\\Software\\Aplix");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Aplix");
  }
  // Copies a stand-in into the programs folder (under sub) and registers it.
  std::string InstallGold(const char* variant, const std::string& sub = "B's GOLD") {
    const std::string dir = programs + "\\" + sub;
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string exe = dir + "\\BSGOLD.EXE";
    EXPECT_TRUE(::CopyFileA(StandIn(variant).c_str(), exe.c_str(), FALSE)) << variant;
    // The default value of the App Paths key, stored as BsGOLD::Detect reads it.
    SetText(HKEY_LOCAL_MACHINE, kGoldKey, nullptr, exe);
    return exe;
  }
  std::string InstallWinCdr(const char* variant, const std::string& workFolder) {
    const std::string dir = programs + "\\Win CDR";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string exe = dir + "\\WINCDR.EXE";
    EXPECT_TRUE(::CopyFileA(StandIn(variant).c_str(), exe.c_str(), FALSE)) << variant;
    // Detect asks for "Package" and ignores the value; registry names don't distinguish case, so
    // the lower-case spelling matches.
    SetText(HKEY_USERS, kPackageKey, "package", "1");
    SetText(HKEY_CURRENT_USER, kWinCdrKey, "WorkDirectory", workFolder);
    SetText(HKEY_CURRENT_USER, kWinCdrKey, "Exe", exe);
    return exe;
  }
  // The record the stand-in wrote: command line, current folder, own path.
  std::vector<std::string> Record() {
    std::vector<std::string> lines;
    const std::string text = ReadFileText(record);
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      // Text after the last line end is not a whole line and is dropped; callers check for exactly
      // three lines.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // No file starting with "PHX" is left in the folder.
  static bool NoListIn(const std::string& dir) {
    WIN32_FIND_DATAA found;
    // "PHX" is the prefix both CreateDataCD methods give to GetTempFileNameA, so a list left
    // behind is found by it.
    HANDLE h = ::FindFirstFileA((dir + "\\PHX*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return true;
    ::FindClose(h);
    return false;
  }
  static std::string TempFolder() {
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    std::string t = temp;
    // GetTempPathA ends its answer in '\'; without it the callers can add "\PHX" themselves.
    if (!t.empty() && t.back() == '\\') t.pop_back();
    return t;
  }

  HMODULE library = nullptr;
  int (*init)() = nullptr;
  int (*count)() = nullptr;
  char* (*enumKey)(int, char*) = nullptr;
  int (*findKey)(const char*) = nullptr;
  char* (*name)(const char*, char*) = nullptr;
  int (*check)(const char*, const char*) = nullptr;
  int (*create)(const char*, int, const char* const*, HWND, void (*)()) = nullptr;
  suitetest::TempFolder folder{"cdr"};
  std::string programs, work, record;
};

// Runs through the four combinations of installed programs and checks the table, the lookups and
// the names against each.
TEST_F(PhxCdrTest, FindsTheInstalledProgramsFirstBeforeSecond) {
  const struct {
    bool gold, winCdr;
    std::vector<std::string> keys;
  } cases[] = {{false, false, {}}, {true, false, {"bsgold"}}, {false, true, {"wincdr"}},
               {true, true, {"bsgold", "wincdr"}}};
  for (const auto& c : cases) {
    // Each case starts clean, since the registrations of the case before would still be found.
    Unregister();
    if (c.gold) InstallGold("gold24");
    if (c.winCdr) InstallWinCdr("wincdr671", work);
    // The result of init depends on the second program alone, so the case with only the first
    // expects 0 though one tool is counted.
    EXPECT_EQ(init() != 0, c.winCdr);
    ASSERT_EQ(count(), static_cast<int>(c.keys.size()));
    char buffer[64];
    for (size_t i = 0; i < c.keys.size(); ++i) {
      ASSERT_EQ(enumKey(static_cast<int>(i), buffer), buffer);
      EXPECT_EQ(buffer, c.keys[i]);
    }
    // The index just past the last tool must give null, and for the case with no programs that is
    // index 0.
    EXPECT_EQ(enumKey(static_cast<int>(c.keys.size()), buffer), nullptr);
    EXPECT_EQ(findKey("BSGOLD"), c.gold ? 0 : -1);
    // The second program's index depends on the first: 1 when both are installed, 0 when it stands
    // alone.
    EXPECT_EQ(findKey("WinCdr"), c.winCdr ? (c.gold ? 1 : 0) : -1);
    EXPECT_EQ(name("bsgold", buffer) != nullptr, c.gold);
    if (c.gold) EXPECT_STREQ(buffer, "B's Recorder GOLD");
    EXPECT_EQ(name("WINCDR", buffer) != nullptr, c.winCdr);
    if (c.winCdr) EXPECT_STREQ(buffer, "WinCDR");
    const char* paths[] = {"C:\\a.jpg"};
    // A program that isn't installed has no entry in the table, so the call answers kFailed before
    // any list is written.
    if (!c.gold) EXPECT_EQ(create("bsgold", 1, paths, nullptr, nullptr), 5);
    EXPECT_EQ(create("none", 1, paths, nullptr, nullptr), 5);
  }
}

// A registered path counts only when it fits 260 bytes with its terminator and names a file.
TEST_F(PhxCdrTest, ARegisteredPathMustFitWithItsTerminatorAndNameAFile) {
  InstallGold("gold24");
  std::string longFolder = programs + "\\";
  const std::string exe = "\\BSGOLD.EXE";
  // Pads the folder name so that folder and "\BSGOLD.EXE" (11 characters) together make 259 bytes,
  // the longest path that still fits with its terminator.
  longFolder += std::string(259 - longFolder.size() - exe.size(), 'd');
  ASSERT_TRUE(::CreateDirectoryA(longFolder.c_str(), nullptr));
  const std::string longExe = longFolder + exe;
  ASSERT_EQ(longExe.size(), 259u);
  ASSERT_TRUE(::CopyFileA(StandIn("gold24").c_str(), longExe.c_str(), FALSE));
  const struct { std::string value; bool terminated; int tools; } cases[] = {
      {longExe, true, 1},             // 259 bytes and the terminator
      {longExe, false, 1},            // stored without its terminator
      {longExe + "X", false, 0},      // 260 bytes: no room for the terminator
      {programs, true, 0},            // a folder
      {programs + "\\no.exe", true, 0}};
  for (const auto& c : cases) {
    // Overwrites the value from the case before. The third value is stored as 260 bytes, passes
    // the size check in ReadText and is refused only by the length check after it.
    SetText(HKEY_LOCAL_MACHINE, kGoldKey, nullptr, c.value, c.terminated);
    init();
    EXPECT_EQ(count(), c.tools) << c.value.size() << " bytes";
  }
  ::DeleteFileA(longExe.c_str());
  ::RemoveDirectoryA(longFolder.c_str());
}

TEST_F(PhxCdrTest, TheFirstProgramRefusesNamesOfMoreThan64Characters) {
  InstallGold("gold24");
  InstallWinCdr("wincdr671", work);
  init();
  std::string name65, name60;
  // Each 表 is two bytes but one UTF-16 character, so a check that counted bytes would refuse the
  // 60-character name too.
  for (int i = 0; i < 65; ++i) name65 += "表";
  for (int i = 0; i < 60; ++i) name60 += "表";
  // With the extension the names have 69, 64 and 65 characters, so only the middle one passes the
  // first program. The folder isn't counted, and the second program refuses none.
  const struct { std::string path; int gold, winCdr; } cases[] = {
      {"C:\\写真\\" + name65 + ".jpg", 7, 0}, {"C:\\写真\\" + name60 + ".jpg", 0, 0}, {"C:\\" + name60 + ".jpeg", 7, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(check("bsgold", c.path.c_str()), c.gold) << c.path;
    EXPECT_EQ(check("wincdr", c.path.c_str()), c.winCdr) << c.path;
  }
  // A null path or an unknown key is no refusal: both answer 0.
  EXPECT_EQ(check("bsgold", nullptr), 0);
  EXPECT_EQ(check("other", ("C:\\" + name65 + ".jpg").c_str()), 0);
}

// The callback is a plain function pointer without a context argument, so the count has to be a
// global, set to 0 before each use.
int idleCalls = 0;
void CountIdle() { ++idleCalls; }

// The first program: its switch by version, its list read back, its status as the result;
// it runs in its own folder (found by its registered path, a decoy of its name beside the
// caller notwithstanding), the caller's folder stays, and the list is gone after.
TEST_F(PhxCdrTest, TheFirstProgramGetsItsListAndSwitchAndItsStatusAnswers) {
  char before[MAX_PATH];
  ::GetCurrentDirectoryA(sizeof before, before);
  const char* paths[] = {"C:\\写真\\ソフト.jpg", "D:\\表\\b.jpg"};
  // The switch changes from "-L" to "-X" at version 2.4. The statuses cover none, 0 and -1 as
  // done, 2 as cancelled (1), and another positive value, 7, as failed (5).
  const struct { const char* variant; const char* status; const char* option; int result; } cases[] = {
      {"gold23", nullptr, "-L", 0}, {"gold24", "0", "-X", 0},  {"goldnone", "2", "-L", 1},
      {"gold24", "7", "-X", 5},     {"gold24", "-1", "-X", 0}};
  for (const auto& c : cases) {
    const std::string exe = InstallGold(c.variant);
    init();
    ::SetEnvironmentVariableA("CDWRITER_STATUS", c.status);
    ::DeleteFileA(record.c_str());
    EXPECT_EQ(create("bsgold", 2, paths, nullptr, nullptr), c.result) << c.variant << " " << (c.status ? c.status : "-");
    const std::vector<std::string> lines = Record();
    ASSERT_EQ(lines.size(), 3u) << c.variant;
    const std::string head = "\"" + exe + "\" " + c.option;
    EXPECT_EQ(lines[0].substr(0, head.size()), head);
    // No blank stands between switch and path, so everything after the switch is the list's path.
    const std::string list = lines[0].substr(head.size());
    // The 4 is the length of "\PHX".
    EXPECT_EQ(list.substr(0, TempFolder().size() + 4), TempFolder() + "\\PHX") << list;
    EXPECT_EQ(lines[1], programs + "\\B's GOLD");
    EXPECT_EQ(lines[2], exe);
    // The list itself is deleted before create returns, so its contents are checked in the copy
    // beside the record.
    const std::string copy = record + ".list";
    char text[MAX_PATH];
    // The default of -1 keeps a missing entry apart from a stored count.
    EXPECT_EQ(::GetPrivateProfileIntA("DATACD", "PathMax", -1, copy.c_str()), 2);
    ::GetPrivateProfileStringA("DATACD", "Path1", "", text, sizeof text, copy.c_str());
    EXPECT_STREQ(text, paths[0]);
    ::GetPrivateProfileStringA("DATACD", "Path2", "", text, sizeof text, copy.c_str());
    EXPECT_STREQ(text, paths[1]);
    EXPECT_EQ(::GetFileAttributesA(list.c_str()), INVALID_FILE_ATTRIBUTES) << "the list is left behind";
    char after[MAX_PATH];
    ::GetCurrentDirectoryA(sizeof after, after);
    // The program ran in its own folder through CreateProcessA's folder argument, so the caller's
    // current folder must be the same as before.
    EXPECT_STREQ(after, before);
  }
}

// The second program: its list byte for byte in its work folder, its command line with its
// file name, switch by version and the quoted list; started by its registered path even with
// a program of the same name beside the caller.
TEST_F(PhxCdrTest, TheSecondProgramGetsItsListInItsWorkFolder) {
  // Windows looks first in the folder of the calling program when only a bare name is given, and
  // this command line begins with just "WINCDR.EXE". The decoy would therefore be started if the
  // full path were not passed apart from the command line.
  const std::string decoy = suitetest::ProgramFolder() + "\\WINCDR.EXE";
  ASSERT_TRUE(::CopyFileA(StandIn("wincdr670").c_str(), decoy.c_str(), FALSE));
  const char* paths[] = {"C:\\写真\\ソ.jpg", "C:\\b.jpg", "C:\\c.jpg"};
  const std::string workTable = folder.Path() + "\\表";
  ::CreateDirectoryA(workTable.c_str(), nullptr);
  // The first work folder is registered with a closing '\' that must not be doubled in the list's
  // path. The second ends in 表, whose last byte 5C must not be cut off. The versions lie on both
  // sides of the change to "/addoniso".
  const struct { const char* variant; std::string registered, used; const char* option; } cases[] = {
      {"wincdr670", work + "\\", work, "/addon"},
      {"wincdr671", workTable, workTable, "/addoniso"}};
  for (const auto& c : cases) {
    const std::string exe = InstallWinCdr(c.variant, c.registered);
    init();
    ::DeleteFileA(record.c_str());
    EXPECT_EQ(create("wincdr", 3, paths, nullptr, nullptr), 0) << c.variant;
    const std::vector<std::string> lines = Record();
    ASSERT_EQ(lines.size(), 3u) << c.variant;
    const std::string head = std::string("WINCDR.EXE ") + c.option + " \"" + c.used + "\\PHX";
    EXPECT_EQ(lines[0].substr(0, head.size()), head) << lines[0];
    EXPECT_EQ(lines[0].back(), '"');
    EXPECT_EQ(lines[1], programs + "\\Win CDR");
    // The record's third line is the path of the program that really ran, which tells it from the
    // decoy.
    EXPECT_EQ(lines[2], exe) << "the program of that name beside the caller was started";
    // One path to a line and an empty line at the end, with the double-byte characters unchanged.
    EXPECT_EQ(ReadFileText(record + ".list"), "C:\\写真\\ソ.jpg\r\nC:\\b.jpg\r\nC:\\c.jpg\r\n\r\n");
    EXPECT_TRUE(NoListIn(c.used));
  }
  ::DeleteFileA(decoy.c_str());
}

TEST_F(PhxCdrTest, TheWorkFolderEndsAsTheListNeedsIt) {
  // A drive root gains or keeps its '\', other folders lose it. "C:\表" stays whole although its
  // last byte is 5C, and "C:\表\" loses only the real separator.
  const struct { const char* in; const char* out; } cases[] = {
      {"D:", "D:\\"}, {"D:\\", "D:\\"}, {"C:\\PHX\\", "C:\\PHX"}, {"C:\\PHX", "C:\\PHX"}, {"C:\\表", "C:\\表"},
      {"C:\\表\\", "C:\\表"}};
  for (const auto& c : cases) {
    char folder[MAX_PATH];
    std::strcpy(folder, c.in);
    // Calls the function linked into the test, as the DLL doesn't export it among its entry
    // points.
    cdr::NormalizeWorkFolder(folder);
    EXPECT_STREQ(folder, c.out) << c.in;
  }
}

// While the program runs the caller's idle callback comes every 50 ms.
TEST_F(PhxCdrTest, TheIdleCallbackComesWhileTheProgramRuns) {
  InstallGold("gold24");
  init();
  ::SetEnvironmentVariableA("CDWRITER_MS", "1000");
  const char* paths[] = {"C:\\a.jpg"};
  idleCalls = 0;
  EXPECT_EQ(create("bsgold", 1, paths, nullptr, CountIdle), 0);
  // A run of 1000 ms in steps of 50 ms gives about 20 calls; the limits of 12 and 40 leave room
  // for the start of the program and uneven timing.
  EXPECT_GE(idleCalls, 12);
  EXPECT_LE(idleCalls, 40);
}

// Ways out before and after the start: no list is left and the result says why.
TEST_F(PhxCdrTest, FailuresAnswerTheirCodesAndLeaveNoList) {
  const std::string exe = InstallGold("gold24");
  InstallWinCdr("wincdr671", work);
  // Detection comes before the programs are deleted, so the library still holds their paths and
  // fails only when it starts them.
  init();
  const char* paths[] = {"C:\\a.jpg"};

  // The program is gone after detection: 5, no list in the temporary folder or work folder.
  ::DeleteFileA(exe.c_str());
  const std::string winExe = programs + "\\Win CDR\\WINCDR.EXE";
  ::DeleteFileA(winExe.c_str());
  // A temporary folder of its own keeps PHX files of other programs out of the check. GetTempPathA
  // asks TMP before TEMP, so both are redirected.
  const std::string temp = folder.Path() + "\\temp";
  ::CreateDirectoryA(temp.c_str(), nullptr);
  // Saved because the change holds for the whole process and later tests need the usual temporary
  // folder.
  char oldTmp[MAX_PATH] = {}, oldTemp[MAX_PATH] = {};
  ::GetEnvironmentVariableA("TMP", oldTmp, sizeof oldTmp);
  ::GetEnvironmentVariableA("TEMP", oldTemp, sizeof oldTemp);
  ::SetEnvironmentVariableA("TMP", temp.c_str());
  ::SetEnvironmentVariableA("TEMP", temp.c_str());
  // The list has already been written when the start fails, so this also checks that ListFile
  // removes it on that way out.
  EXPECT_EQ(create("bsgold", 1, paths, nullptr, nullptr), 5);
  EXPECT_TRUE(NoListIn(temp));
  EXPECT_EQ(create("wincdr", 1, paths, nullptr, nullptr), 5);
  EXPECT_TRUE(NoListIn(work));

  // A temporary folder that does not exist: 2.
  const std::string missing = folder.Path() + "\\missing";
  ::SetEnvironmentVariableA("TMP", missing.c_str());
  ::SetEnvironmentVariableA("TEMP", missing.c_str());
  // GetTempPathA doesn't check that the folder exists; the failure comes from GetTempFileNameA,
  // which can't create the list there.
  EXPECT_EQ(create("bsgold", 1, paths, nullptr, nullptr), 2);
  ::SetEnvironmentVariableA("TMP", oldTmp);
  ::SetEnvironmentVariableA("TEMP", oldTemp);
}

// The list writer's full disk, through the library linked into this program.
BOOL WINAPI FullDisk(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  ::SetLastError(ERROR_DISK_FULL);
  // The error set above becomes number 28 in ofile and kDiskFull, 3, in the result.
  return FALSE;
}
// Reports success but stores half the bytes: the list for "C:\a.jpg" is 12 bytes, 6 are written,
// and flush must take the shortfall for a full disk.
BOOL WINAPI ShortWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED) {
  ::WriteFile(file, data, size / 2, written, nullptr);
  return TRUE;
}
// Any number but 28 answers kNoListFile, so a denied write gives 2 and not 3.
BOOL WINAPI Denied(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  ::SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Calls the entry points linked into the test, not those of the loaded DLL: the DLL has its own
// copy of ofile::writeFile, which the replacement here doesn't reach.
TEST_F(PhxCdrTest, AFullDiskWhileTheListIsWrittenAnswersThree) {
  InstallWinCdr("wincdr671", work);
  // Nonzero only when the second program was found, which is the one this test needs.
  ASSERT_TRUE(_CDR_LibInit());
  const char* paths[] = {"C:\\a.jpg"};
  const struct { ofile::WriteFn write; int result; } cases[] = {{FullDisk, 3}, {ShortWrite, 3}, {Denied, 2}};
  for (const auto& c : cases) {
    ofile::writeFile = c.write;
    ::DeleteFileA(record.c_str());
    EXPECT_EQ(_CDR_CreateDataCD("wincdr", 1, paths, nullptr, nullptr), c.result);
    EXPECT_TRUE(NoListIn(work));
    EXPECT_EQ(::GetFileAttributesA(record.c_str()), INVALID_FILE_ATTRIBUTES) << "the program was started";
  }
  // The pointer is static and would otherwise make list writing fail in later tests of this
  // process.
  ofile::writeFile = ::WriteFile;
}

}  // namespace
