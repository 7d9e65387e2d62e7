// The program's folders and INI files, the path functions of the file dialogs (Shift-JIS
// paths whose trail byte is 0x5C included), and the document-type registration.
#include "rtx/core/RtxFolders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/DocumentRegistration.h"
#include "rtx/core/PluginFolders.h"

namespace {

TEST(RtxFolders, DataFoldersHangOffTheProgramFolder) {
  ASSERT_TRUE(SetProgramFolderFromPath("C:\\表\\RTX.EXE"));
  EXPECT_STREQ("C:\\表\\", ProgramFolder);
  EXPECT_EQ("C:\\表\\DOC\\", DocFolderPath());
  EXPECT_EQ("C:\\表\\TMP\\", TempFolderPath());
  EXPECT_EQ("C:\\表\\BUHIN\\", PartsFolderPath());
  EXPECT_FALSE(SetProgramFolderFromPath("RTX.EXE"));
  EXPECT_EQ(nullptr, ProgramFolder);
  FreeProgramFolder();
}

TEST(RtxFolders, DocFolderIsMadeUnlessAFileHasItsName) {
  suitetest::TempFolder dir("doc");
  ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
  EXPECT_TRUE(EnsureDocFolder());
  EXPECT_TRUE(EnsureDocFolder());
  // RTX.INI lives in DOC once it exists.
  EXPECT_EQ(dir.File("DOC\\RTX.INI"), ProgramIniPath());
  WriteIniInt("AppName", "kind", 2);
  EXPECT_EQ(2, ReadIniInt("AppName", "kind", 0));
  WriteIniString("General", "DefaultFolder", "C:\\ソ");
  char text[260];
  ReadIniString("General", "DefaultFolder", text, sizeof text);
  EXPECT_STREQ("C:\\ソ", text);
  WriteIniString("General", "DefaultFolder", nullptr);
  EXPECT_EQ(0, ReadIniString("General", "DefaultFolder", text, sizeof text));

  suitetest::TempFolder other("docfile");
  ASSERT_TRUE(suitetest::WriteAll(other.File("DOC"), "x", 1));
  ASSERT_TRUE(SetProgramFolderFromPath(other.File("RTX.EXE").c_str()));
  EXPECT_FALSE(EnsureDocFolder());
  // Without a DOC folder the INI files are in the program folder.
  EXPECT_EQ(other.File("RTX.INI"), ProgramIniPath());
  FreeProgramFolder();
}

// A plug-in folder slot given the path another slot holds keeps no path of its own: its
// "Folder3" key leaves RTX.INI; a path of its own is stored and read back.
TEST(RtxFolders, APluginFolderSlotGivenAnothersPathLosesItsKey) {
  suitetest::TempFolder dir("pluginslots");
  ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
  ASSERT_TRUE(EnsureDocFolder());
  ForgetFilterPluginFolders();
  SetFilterPluginFolder(1, "C:\\表\\一");
  SetFilterPluginFolder(3, "C:\\三");
  char text[260] = "";
  EXPECT_LT(0, ReadIniString("Filter Plugins", "Folder3", text, sizeof text));
  EXPECT_STREQ("C:\\三", text);
  SetFilterPluginFolder(3, "C:\\表\\一");
  EXPECT_EQ(0, ReadIniString("Filter Plugins", "Folder3", text, sizeof text)) << text;
  EXPECT_STREQ("", FilterPluginFolder(3));
  EXPECT_STREQ("C:\\表\\一", FilterPluginFolder(1)) << "slot 1 keeps it";
  SetFilterPluginFolder(1, "");
  ForgetFilterPluginFolders();
  FreeProgramFolder();
}

TEST(RtxFolders, PathFunctions) {
  EXPECT_EQ("C:\\表\\", sjis::FolderOf("C:\\表\\写真.JPG"));
  EXPECT_EQ("写真.JPG", sjis::FileNameOf("C:\\表\\写真.JPG"));
  EXPECT_EQ("C:\\x", sjis::JoinPath("C:\\", "x"));
  EXPECT_EQ("x", sjis::JoinPath("", "x"));
  EXPECT_EQ("x", sjis::JoinPath(nullptr, "x"));
  EXPECT_EQ("C:\\a\\x", sjis::JoinPath("C:\\a", "x"));
  EXPECT_EQ("", sjis::ExtensionOf("C:\\a.b\\name"));
  EXPECT_EQ(".Jpg", sjis::ExtensionOf("x.Jpg"));
  EXPECT_EQ("C:\\A\\B.jpg", LowerCaseExtension("C:\\A\\B.JPG"));
  std::string s = "C:\\表";  // ends in a trail byte 0x5C
  AppendBackslash(s);
  EXPECT_EQ("C:\\表\\", s);
  s = "C:\\a\\";
  AppendBackslash(s);
  EXPECT_EQ("C:\\a\\", s);
  struct {
    const char* in;
    const char* out;
  } trims[] = {{"   ", ""}, {"  a  ", "  a"}, {"a\t\r\n", "a"}, {"a　　", "a"}, {"ソ ", "ソ"}};
  for (const auto& t : trims) {
    std::string text = t.in;
    TrimTrailingSpaces(text);
    EXPECT_EQ(t.out, text) << t.in;
  }
}

TEST(RtxFolders, FileNameValidity) {
  struct {
    const char* name;
    bool strict;
    bool valid;
  } cases[] = {
      {"a.b.c", false, true}, {".a", false, false},   {"a..b", false, false},
      {"con", false, false},  {"CON.txt", false, false}, {"conx", false, true},
      {"a<b", false, false},  {"a.jpeg", false, true}, {"a.jpeg", true, false},
      {"a*b", false, true},   {"a*b", true, false},    {"表ソ.qrp", true, true},
      {"", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.valid, IsValidFileName(c.name, c.strict)) << c.name << " " << c.strict;
  EXPECT_FALSE(IsValidFileName(std::string(256, 'a').c_str(), false));
}

TEST(RtxFolders, FilterIndexOfTheDefaultExtension) {
  const char filters[] = "BMP\0*.bmp\0Quorbel\0*.qrp\0All\0*.*\0";
  EXPECT_EQ(".qrp", FilterExtension(filters, 1));
  EXPECT_EQ(2, FindFilterIndex(filters, "QRP"));
  EXPECT_EQ(0, FindFilterIndex(filters, "png"));
  EXPECT_EQ(0, FindFilterIndex(filters, ""));
}

// The registry keys of the document type; the shell's commands hold the program's path in
// quotation marks so that a folder with blanks does not split it.
class RegistrationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, kClass);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kClass);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".rtxtest");
  }
  static std::string Value(const std::string& key) {
    char text[600] = {};
    LONG size = sizeof text;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), text, &size) != ERROR_SUCCESS) return "<none>";
    return text;
  }
  static constexpr const char* kClass = "RTX.TestDocument.1";
};

TEST_F(RegistrationTest, ClassKeysAndQuotedCommands) {
  const char* module = "C:\\Program Files\\表\\RTX.EXE";
  ASSERT_TRUE(RegisterOleClass(kClass, module, kRtxTypeName, 1));
  ASSERT_TRUE(RegisterExtension("rtxtest", kClass));
  const std::string k = kClass;
  EXPECT_EQ("Corvinaフォトレタッチ 1.0", Value(k));
  EXPECT_EQ(std::string(module) + ",1", Value(k + "\\DefaultIcon"));
  EXPECT_EQ(module, Value(k + "\\protocol\\StdFileEditing\\server"));
  EXPECT_EQ("編集", Value(k + "\\protocol\\StdFileEditing\\verb\\0"));
  EXPECT_EQ("\"C:\\Program Files\\表\\RTX.EXE\" \"%1\"", Value(k + "\\Shell\\Open\\Command"));
  EXPECT_EQ("\"C:\\Program Files\\表\\RTX.EXE\" /nologo /p \"%1\"", Value(k + "\\Shell\\Print\\Command"));
  EXPECT_EQ(kClass, Value(".rtxtest"));
  UnregisterOleClass(kClass);
  EXPECT_EQ("<none>", Value(k));
  EXPECT_EQ(kClass, Value(".rtxtest"));  // the extension key stays
  EXPECT_FALSE(RegisterOleClass(kClass, "", kRtxTypeName, 1));
}

}  // namespace
