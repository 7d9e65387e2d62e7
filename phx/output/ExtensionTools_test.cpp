// Extension tools as an installer registers them under HKEY_LOCAL_MACHINE (in the test
// prefix's registry, removed after): which tools are valid and which commands they get, the
// Tools submenu, the size fitting, the command line and list lines, and the work files the
// exit clean-up may touch (only inside the program's "TMP" folder).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "albumbase/PhxEnvironment.h"
#include "phx/output/ExtensionTools.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Holds one value per tool, named 1153 plus the tool's digit. Tool settings live elsewhere, in a
// subkey of kTools with that same name, so a tool can be fully described and still not be
// selected.
const char kSelection[] = "SOFTWARE\\Orvanta\\Common\\SETUP\\FileGroupSelection";
const char kTools[] = "SOFTWARE\\Orvanta\\PHX\\4.0\\USER";
const char kProgramKey[] = "SOFTWARE\\Orvanta\\TestToolPaths";

// Creates the key when it is absent. The size passed on counts the terminating null, which a
// REG_SZ value must include. A failed ASSERT leaves just this helper, so the test that called it
// goes on.
void SetText(const std::string& key, const char* name, const std::string& value) {
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr));
  ::RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  ::RegCloseKey(k);
}

// Size and type are free so that a test can store a number of the wrong width: 2 bytes as
// REG_BINARY or 8 bytes as REG_QWORD, next to the 4 bytes that SetNumber writes.
void SetBytes(const std::string& key, const char* name, const void* data, DWORD size, DWORD type = REG_DWORD) {
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr));
  ::RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(k);
}

void SetNumber(const std::string& key, const char* name, int32_t value) { SetBytes(key, name, &value, 4); }

// Tool 1 becomes "...\\USER\\11531". The last part is also the id that FuncInfo::Read takes and
// the value name that Select writes.
std::string ToolKey(int i) { return std::string(kTools) + "\\1153" + std::to_string(i); }

// A value of 0 leaves the entry in place but the tool unselected, which is a different case from
// having no entry.
void Select(int i, int32_t value = 1) { SetNumber(kSelection, ("1153" + std::to_string(i)).c_str(), value); }

// A minimal valid tool under its key.
void PutTool(int i, const char* menu) {
  SetText(ToolKey(i), "Menu", menu);
  SetText(ToolKey(i), "ExeName", "TOOL.EXE");
  SetText(ToolKey(i), "ExePath", "C:\\Tools");
  // Holds a duplicate, an empty part and mixed case on purpose: four parts that must come out as
  // two extensions, .jpg and .bmp.
  SetText(ToolKey(i), "AcceptExts", ".jpg;.BMP;;.jpg");
}

// Runs before and after each test, so that keys left by a run that broke off cannot turn up as
// extra tools. The results are ignored because a missing tree is the normal case.
void Clean() {
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvanta\\Common");
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvanta\\PHX");
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProgramKey);
}

class ExtensionToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    // Places the program in the temporary folder. Default work folders are built from this path,
    // so the tests expect them under folder\\TMP.
    SetProgramFilePath((folder.Path() + "\\PHX.EXE").c_str());
    // The manager is reached through a global accessor and outlives a single test, so it is reset
    // here and again in TearDown.
    GetExFuncManager().Reset();
  }
  void TearDown() override {
    Clean();
    GetExFuncManager().Reset();
    SetProgramFilePath(nullptr);
  }
  // As a member of the fixture it exists before SetUp and goes after TearDown, so the program path
  // is taken back before the folder is removed.
  suitetest::TempFolder folder{"exttool"};
};

TEST_F(ExtensionToolsTest, OnlyValidSelectedToolsGetCommandsAndTheSubmenu) {
  // Tools 1 and 3 valid and selected; 2 selected but invalid; 4 valid but not selected;
  // 5 selected with 8 bytes of selection data; tool 0 absent.
  PutTool(1, "First");
  Select(1);
  PutTool(2, "Broken");
  SetNumber(ToolKey(2), "OriginalFile", 2);
  Select(2);
  PutTool(3, "Third");
  Select(3);
  PutTool(4, "Unselected");
  Select(4, 0);
  PutTool(5, "LongSelection");
  // The value is 1, which would select the tool if its low four bytes were read. The expected -1
  // for tool 5 shows that the data size matters too.
  const int64_t eight = 1;
  SetBytes(kSelection, "11535", &eight, 8, REG_QWORD);
  ExFuncManager& m = GetExFuncManager();
  m.Load();
  // Commands are handed out from 16501 in tool order and without gaps. Tool 2 is refused and takes
  // no number, so tool 3 gets 16502 and not 16503.
  EXPECT_EQ(16501, m.CommandOf(1));
  EXPECT_EQ(-1, m.CommandOf(2));
  EXPECT_EQ(16502, m.CommandOf(3));
  EXPECT_EQ(-1, m.CommandOf(4));
  EXPECT_EQ(-1, m.CommandOf(5));
  EXPECT_EQ(-1, m.CommandOf(0));
  // Tool 0 stands outside that numbering: when present it gets the fixed command 16510, as the
  // next test shows.
  EXPECT_EQ(nullptr, m.Find(16510)) << "tool 0 absent: 16510 has no tool";
  EXPECT_EQ(16501, ExtensionFirstCommand());
  ASSERT_NE(nullptr, m.Find(16502));
  EXPECT_EQ("Third", m.Find(16502)->menu);
  EXPECT_EQ(2u, m.Find(16501)->extensions.Count()) << "\".jpg\" once, the empty part skipped";
  EXPECT_TRUE(m.Find(16501)->extensions.Contains(".bmp")) << "compared ignoring case";

  HMENU tools = ::CreatePopupMenu();
  ::AppendMenuA(tools, MF_STRING, 10452, "bars");
  ExtensionMenuBuild(tools);
  // The one item put in above, plus a separator and the submenu.
  ASSERT_EQ(3, ::GetMenuItemCount(tools));
  EXPECT_EQ(UINT(MF_SEPARATOR), ::GetMenuState(tools, 1, MF_BYPOSITION) & MF_SEPARATOR);
  char text[64] = {};
  ::GetMenuStringA(tools, 2, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("拡張機能", text);
  // An attached submenu is destroyed together with its parent, so the single DestroyMenu at the
  // end is enough and sub must not be used after it.
  HMENU sub = ::GetSubMenu(tools, 2);
  ASSERT_NE(nullptr, sub);
  ASSERT_EQ(2, ::GetMenuItemCount(sub));
  EXPECT_EQ(16501u, ::GetMenuItemID(sub, 0));
  EXPECT_EQ(16502u, ::GetMenuItemID(sub, 1));
  ::GetMenuStringA(sub, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("Third", text);
  ::DestroyMenu(tools);
}

TEST_F(ExtensionToolsTest, NoValidMenuToolAddsNothingToTheToolsMenu) {
  // Tool 0 is valid and selected here and does get its command, yet it is no menu tool.
  // ExtensionFirstCommand therefore still reports -1 and the menu stays as it was.
  PutTool(0, "Order prints");
  Select(0);
  GetExFuncManager().Load();
  EXPECT_EQ(16510, GetExFuncManager().CommandOf(0));
  EXPECT_EQ(-1, ExtensionFirstCommand());
  HMENU tools = ::CreatePopupMenu();
  ::AppendMenuA(tools, MF_STRING, 10452, "bars");
  ExtensionMenuBuild(tools);
  EXPECT_EQ(1, ::GetMenuItemCount(tools)) << "no separator, no submenu";
  ::DestroyMenu(tools);
}

// One tool read with each variation; what it becomes.
TEST_F(ExtensionToolsTest, ReadingATool) {
  // For each case PutTool first writes a valid tool, then put changes what the case names, so a
  // refusal can come from that change alone. A refused tool is expected to have both path strings
  // empty.
  struct Case {
    const char* name;
    void (*put)(const std::string& key);
    bool valid;
    const char* exePath;
    const char* exeName;
  } cases[] = {
      {"plain", [](const std::string&) {}, true, "C:\\Tools", "TOOL.EXE"},
      {"OriginalFile 2", [](const std::string& k) { SetNumber(k, "OriginalFile", 2); }, false, "", ""},
      {"EqualSize -1", [](const std::string& k) { SetNumber(k, "EqualSize", -1); }, false, "", ""},
      {"OriginalFile 0 without ConvertExt", [](const std::string& k) { SetNumber(k, "OriginalFile", 0); }, false, "", ""},
      {"MaxFiles below MinFiles", [](const std::string& k) { SetNumber(k, "MinFiles", 3), SetNumber(k, "MaxFiles", 2); },
       false, "", ""},
      {"a 2-byte number counts as absent",
       [](const std::string& k) {
         // The number is 2, the same that makes the tool invalid in the second case. The tool
         // stays valid here, so the short value was not used.
         const int16_t two = 2;
         SetBytes(k, "OriginalFile", &two, 2, REG_BINARY);
       },
       true, "C:\\Tools", "TOOL.EXE"},
      {"a menu text of 2048 bytes is not read", [](const std::string& k) { SetText(k, "Menu", std::string(2048, 'm')); },
       false, "", ""},
      {"ExePath names a key and ExeName its value",
       [](const std::string& k) {
         // A leading backslash turns ExePath into a key under HKEY_LOCAL_MACHINE. The value found
         // there is a full path, which is split at its last backslash into exePath and exeName. In
         // Shift-JIS the second byte of 表 is 0x5C, the same as a backslash, so the path also holds
         // such a byte that is no separator.
         SetText(k, "ExePath", std::string("\\") + kProgramKey);
         SetText(k, "ExeName", "Program");
         SetText(kProgramKey, "Program", "D:\\表\\Tool Dir\\run.exe");
       },
       true, "D:\\表\\Tool Dir", "run.exe"},
      {"the named key is missing", [](const std::string& k) { SetText(k, "ExePath", "\\SOFTWARE\\Orvanta\\Nowhere"); },
       false, "", ""},
      {"the value holds no backslash",
       [](const std::string& k) {
         SetText(k, "ExePath", std::string("\\") + kProgramKey);
         SetText(k, "ExeName", "Program");
         // Without a backslash there is no folder to split off, and the tool is refused.
         SetText(kProgramKey, "Program", "run.exe");
       },
       false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values set by one case, such as the key behind ExePath, must not reach the next.
    Clean();
    PutTool(1, "Tool");
    c.put(ToolKey(1));
    FuncInfo tool;
    // Read is called directly, without the manager, so no selection value is needed. The list
    // stands for the extensions of the format plug-ins.
    tool.Read("11531", {".jpg"});
    EXPECT_EQ(c.valid, tool.IsValid());
    EXPECT_EQ(c.exePath, tool.exePath);
    EXPECT_EQ(c.exeName, tool.exeName);
  }
  // Without "AcceptExts" the format plug-ins' extensions, each once.
  Clean();
  PutTool(1, "Tool");
  ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, ToolKey(1).c_str(), "AcceptExts");
  FuncInfo all;
  // The first and last entries differ in case alone and count as one, which leaves two.
  all.Read("11531", {".bmp", ".jpg", ".BMP"});
  ASSERT_TRUE(all.IsValid());
  EXPECT_EQ(2u, all.extensions.Count());
  EXPECT_EQ(folder.File("TMP\\Tool"), all.imageFolder) << "the default work folder: TMP and the menu text";
  // "MinFiles" 0 and "MaxFiles" 0: only with nothing marked.
  SetNumber(ToolKey(1), "MinFiles", 0);
  SetNumber(ToolKey(1), "MaxFiles", 0);
  FuncInfo none;
  none.Read("11531", {".jpg"});
  EXPECT_TRUE(none.AcceptsCount(0));
  EXPECT_FALSE(none.AcceptsCount(1));
}

// FitSize keeps the proportions. 1600x1200 with a largest width of 640 becomes 640 by 1200 * 640 /
// 1600 = 480; with a smallest height of 500 that same result is refused. 400x300 with a smallest
// width of 640 is enlarged to 640x480. In the 30000 case the product 90000 * 30000 is
// 2,700,000,000, more than a signed 32-bit number holds.
TEST(ExtensionToolFit, SizesFittedOrRefused) {
  struct Case {
    int32_t w, h;
    int32_t minW, minH, maxW, maxH;
    bool fits;
    int32_t W, H;
  } cases[] = {
      {1600, 1200, 1, 1, 640, 640, true, 640, 480},
      {1600, 1200, 1, 500, 640, 640, false, 0, 0},
      {400, 300, 640, 1, INT_MAX, INT_MAX, true, 640, 480},
      {640, 480, 1, 1, 640, 640, true, 640, 480},
      {480, 640, 1, 1, 640, 480, true, 360, 480},
      {0, 480, 1, 1, 640, 640, false, 0, 0},           // a recorded width of 0
      {640, 0, 1, 1, 640, 640, false, 0, 0},           // a recorded height of 0
      {100000, 90000, 1, 1, 30000, INT_MAX, true, 30000, 27000},  // products past 32 bits
      {2, 3000000, 1, 1, INT_MAX, 1000000, false, 0, 0},  // the width that belongs to the height is below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    FuncInfo tool;
    tool.minWidth = c.minW, tool.minHeight = c.minH, tool.maxWidth = c.maxW, tool.maxHeight = c.maxH;
    // FitSize changes its arguments in place, so it works on copies and the case table keeps the
    // recorded size.
    int32_t w = c.w, h = c.h;
    const bool fits = tool.FitSize(w, h);
    EXPECT_EQ(c.fits, fits);
    // What a refusal leaves in w and h is not laid down here, so callers should not rely on it.
    if (c.fits) {
      EXPECT_EQ(c.W, w);
      EXPECT_EQ(c.H, h);
    }
  }
}

TEST(ExtensionToolCommand, ArgumentsAndListLines) {
  FuncInfo tool;
  tool.exePath = "C:\\Program Files\\Tool";
  tool.exeName = "tool.exe";
  tool.defArg = "/p";
  std::vector<PictArg> args(2);
  args[0].path = "C:\\写真\\a b.jpg";
  args[1].path = "C:\\写真\\c.jpg";
  EXPECT_EQ("C:\\Program Files\\Tool\\tool.exe", tool.ProgramPath());
  // The default argument comes first, then each path in its own quotes; without them "a b.jpg"
  // would reach the tool as two arguments.
  EXPECT_EQ("/p \"C:\\写真\\a b.jpg\" \"C:\\写真\\c.jpg\"", tool.BuildArguments(args));
  tool.listFolder = "C:\\TMP\\Tool";
  tool.listName = "list.txt";
  EXPECT_EQ("C:\\TMP\\Tool\\list.txt", tool.ListFilePath());
  EXPECT_EQ("/p \"C:\\TMP\\Tool\\list.txt\"", tool.BuildArguments(args)) << "the list instead of the paths";
  // When both list names are set, listNameEx wins over listName; the folder stays the same.
  tool.listNameEx = "listex.txt";
  EXPECT_EQ("C:\\TMP\\Tool\\listex.txt", tool.ListFilePath());
  // The result starts with a space. Bits 0x18 choose the angle: 0x08 is 90, 0x10 is 270 and both
  // together are 180. The 0x01 in the last check has no influence.
  EXPECT_EQ(" 0", RotationSuffix(0));
  EXPECT_EQ(" 90", RotationSuffix(0x08));
  EXPECT_EQ(" 270", RotationSuffix(0x10));
  EXPECT_EQ(" 180", RotationSuffix(0x18 | 0x01));
  // With no folder the name stands alone, without a backslash in front.
  tool.exePath.clear();
  EXPECT_EQ("tool.exe", tool.ProgramPath());
}

// The exit clean-up takes old files only inside the program's "TMP" folder: a tool whose
// image folder is a photo folder registers nothing there.
TEST_F(ExtensionToolsTest, WorkFilesAreCleanedOnlyInsideTheProgramsTempFolder) {
  const std::string photos = folder.File("Photos");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  // Names no image folder, so it gets the default one, TMP\\Inside.
  PutTool(1, "Inside");
  SetNumber(ToolKey(1), "AutoDelete", 1);
  SetText(ToolKey(1), "ListName", "list.txt");
  PutTool(2, "Outside");
  SetNumber(ToolKey(2), "AutoDelete", 1);
  SetNumber(ToolKey(2), "OriginalFile", 0);
  SetText(ToolKey(2), "ConvertExt", ".jpg");
  SetText(ToolKey(2), "ImageFolder", photos);
  // The detour through ".." leads back to Photos, so the list folder is outside TMP however it is
  // spelled.
  SetText(ToolKey(2), "ListFolder", photos + "\\..\\Photos");
  SetText(ToolKey(2), "ListName", "list.txt");
  Select(1);
  Select(2);
  GetExFuncManager().Load();
  // Tool 2 must really be loaded; otherwise its patterns would be missing merely because the tool
  // was refused.
  ASSERT_EQ(16502, GetExFuncManager().CommandOf(2));
  const std::vector<std::string> patterns = ExtensionWorkFilePatterns();
  for (const std::string& p : patterns) {
    SCOPED_TRACE(p);
    // The prefix compared includes the closing backslash, so a sibling folder whose name just
    // begins with TMP would fail.
    EXPECT_EQ(0, p.compare(0, folder.File("TMP\\").size(), folder.File("TMP\\")));
  }
  // The loop above would also pass on an empty list, so the patterns of the tool inside TMP are
  // looked for by name.
  EXPECT_NE(patterns.end(), std::find(patterns.begin(), patterns.end(), folder.File("TMP\\Inside\\*.jpg")));
  EXPECT_NE(patterns.end(), std::find(patterns.begin(), patterns.end(), folder.File("TMP\\Inside\\list.txt")));
  // An old photo in the photo folder survives the clean-up.
  const std::string photo = photos + "\\old.jpg";
  suitetest::WriteAll(photo, "photo", 5);
  HANDLE h = ::CreateFileA(photo.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME old{};
  // The third field is the weekday, which the conversion ignores; the day of the month is the
  // fourth.
  SYSTEMTIME st{2001, 1, 0, 1, 0, 0, 0, 0};
  ::SystemTimeToFileTime(&st, &old);
  ::SetFileTime(h, nullptr, nullptr, &old);
  ::CloseHandle(h);
  // The file is closed by now. Still open without sharing, it could not be deleted, and the check
  // below would pass for the wrong reason.
  RemoveOldExtensionWorkFiles();
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(photo.c_str()));
}

}  // namespace
