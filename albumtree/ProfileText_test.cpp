#include "albumtree/ProfileText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/SuiteTest.h"

namespace {

std::string FileText(const std::string& path) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  const std::vector<unsigned char> bytes = suitetest::ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string ProfileRead(const std::string& path, const char* section, const char* key) {
  char buffer[1100] = {};
  GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, path.c_str());
  return buffer;
}

// A file as people and older programs leave it: lines before the first section, blanks
// around names and values, blank lines, a line without '=', a comment, quotes, two sections
// of one name in different case, Shift-JIS names whose second byte is '\' or a letter.
const char kStart[] =
    "top=before any section\r\n"
    "[Main]\r\n"
    "  Key One  =  spaced value  \r\n"
    "\r\n"
    "bare line\r\n"
    "; a comment\r\n"
    "Quoted=\"in quotes\"\r\n"
    "[main]\r\n"
    "Other=1\r\n"
    "[表ソ]\r\n"
    "Path_1=C:\\表\r\n"
    "[ア]\n"
    "x=1\n";

}  // namespace

TEST(ProfileTextTest, ChangesTheTextAsTheProfileCallsChangeTheFile) {
  suitetest::TempFolder folder("ini");
  const std::string api = folder.File("api.ini"), mine = folder.File("mine.ini");
  ASSERT_TRUE(suitetest::WriteAll(api, kStart, sizeof kStart - 1));
  ASSERT_TRUE(suitetest::WriteAll(mine, kStart, sizeof kStart - 1));
  ProfileText text;
  ASSERT_TRUE(text.Load(mine.c_str()));

  struct Change {
    const char* section;
    const char* key;    // null: the section goes
    const char* value;  // null: the key goes
  } changes[] = {
      {"MAIN", "key one", "replaced in place"},
      {"Main", "Added", "  leading blanks dropped"},
      {"Main", "Quoted", nullptr},
      {"Main", "bare line", "now with a value"},
      {"New", "A", "1"},
      {"new", "B", "2"},
      {"表ソ", "Path_2", "D:\\ソ"},
      {"ァ", "x", "a section of its own"},  // 83 40 against 83 41: no letter folding
      {"ア", "X", "2"},
      {"main", nullptr, nullptr},
      {"MAIN", "Other", "the second section is found now"},
      {"Main", "missing", nullptr},
      {"nowhere", nullptr, nullptr},
  };
  for (const Change& c : changes) {
    if (c.key) {
      WritePrivateProfileStringA(c.section, c.key, c.value, api.c_str());
      text.Write(c.section, c.key, c.value);
    } else {
      WritePrivateProfileStringA(c.section, nullptr, nullptr, api.c_str());
      text.DeleteSection(c.section);
    }
  }
  const std::string expected = FileText(api);
  EXPECT_EQ(text.Bytes(), expected);

  const char* reads[][2] = {
      {"", "top"},       {"main", "Other"},  {"New", "a"},        {"NEW", "B"},     {"表ソ", "path_1"},
      {"表ソ", "Path_2"}, {"ア", "x"},        {"ァ", "x"},          {"Main", "none"}, {"none", "x"},
  };
  for (const auto& r : reads) EXPECT_EQ(text.Read(r[0], r[1], 1024), ProfileRead(api, r[0], r[1])) << r[0] << " " << r[1];

  // Saved, the file holds the same bytes, and the profile calls read the new text rather
  // than a copy they held before.
  EXPECT_EQ(ProfileRead(mine, "Main", "Quoted"), "in quotes");
  ASSERT_TRUE(text.Save(mine.c_str()));
  EXPECT_EQ(FileText(mine), expected);
  EXPECT_EQ(ProfileRead(mine, "Main", "Quoted"), "");
  EXPECT_EQ(GetFileAttributesA((mine + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ProfileTextTest, ReadsAsTheProfileCallsRead) {
  suitetest::TempFolder folder("ini");
  const std::string api = folder.File("api.ini");
  const char start[] =
      "[S]\r\nDouble=\"quoted\"\r\nSingle='quoted'\r\nMixed=\"quoted'\r\nOne=\"\r\nEmpty=\r\n"
      "Long=表表表表\r\nNoValue\r\n";
  ASSERT_TRUE(suitetest::WriteAll(api, start, sizeof start - 1));
  ProfileText text;
  ASSERT_TRUE(text.Load(api.c_str()));
  for (const char* key : {"Double", "Single", "Mixed", "One", "Empty", "NoValue"})
    EXPECT_EQ(text.Read("S", key, 1024), ProfileRead(api, "S", key)) << key;
  // A short buffer cuts on a whole character.
  EXPECT_EQ(text.Read("S", "Long", 5), "表表");
}

TEST(ProfileTextTest, MissingFileIsEmptyAndUnicodeFileIsRefused) {
  suitetest::TempFolder folder("ini");
  ProfileText text;
  ASSERT_TRUE(text.Load(folder.File("none.ini").c_str()));
  EXPECT_EQ(text.Bytes(), "");
  text.Write("A", "k", "v");
  EXPECT_EQ(text.Bytes(), "[A]\r\nk=v\r\n");

  // A reader holding the file open does not keep the new text out.
  const std::string held = folder.File("held.ini");
  ASSERT_TRUE(suitetest::WriteAll(held, "[A]\r\nk=old\r\n", 12));
  HANDLE reader = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(text.Save(held.c_str()));
  CloseHandle(reader);
  EXPECT_EQ(FileText(held), "[A]\r\nk=v\r\n");
  EXPECT_EQ(GetFileAttributesA((held + ".new").c_str()), INVALID_FILE_ATTRIBUTES);

  for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
    const std::string bytes = mark + "[A]\r\n";
    ASSERT_TRUE(suitetest::WriteAll(folder.File("u.ini"), bytes.data(), bytes.size()));
    EXPECT_FALSE(text.Load(folder.File("u.ini").c_str()));
  }

  // A folder that is not there: nothing written, the caller told.
  EXPECT_FALSE(text.Save(folder.File("no\\such.ini").c_str()));
}
