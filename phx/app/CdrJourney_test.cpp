// Data CD-Rs as a user writes them: PHX started from a private program folder on a folder of
// camera photos, with a stand-in writing program registered where the CD-R library looks
// for it. "画像をCD-Rに保存" sent to the main window stages the photos in the program's
// "TMP\CDR00000", hands them to the writer through the real PHXCDR.DLL with PHX hidden
// meanwhile, and deletes the staging folder afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmWriteCd = 10110;
const char* const kGoldKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BSGOLD.EXE";

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The stand-in writer registered as the first CD-writing program for one test.
class RegisteredWriter {
 public:
  explicit RegisteredWriter(const suitetest::TempFolder& folder) {
    Unregister();
    exe_ = folder.File("BSGOLD.EXE");
    EXPECT_TRUE(::CopyFileA((suitetest::ProgramFolder() + "\\cdwriter\\gold24\\BSGOLD.EXE").c_str(), exe_.c_str(), FALSE));
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kGoldKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(exe_.c_str()), DWORD(exe_.size() + 1));
    ::RegCloseKey(key);
    record = folder.File("record.txt");
    ::SetEnvironmentVariableA("CDWRITER_RECORD", record.c_str());
    ::SetEnvironmentVariableA("CDWRITER_MS", "1500");
  }
  ~RegisteredWriter() {
    Unregister();
    ::SetEnvironmentVariableA("CDWRITER_RECORD", nullptr);
    ::SetEnvironmentVariableA("CDWRITER_MS", nullptr);
  }
  static void Unregister() {
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kGoldKey);
    ::RegDeleteTreeA(HKEY_USERS, ".DEFAULT\\Software\\Aplix");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Aplix");
  }
  std::string record;

 private:
  std::string exe_;
};

std::string ListValue(const std::string& list, const char* key) {
  char value[MAX_PATH] = {};
  ::GetPrivateProfileStringA("DATACD", key, "", value, sizeof value, list.c_str());
  return value;
}

TEST(CdrJourney, MarkedPhotosGoThroughTheLibraryToTheWriterAndTheStagingFolderGoes) {
  driver::ProgramFolder program("cdr");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  const std::vector<std::string> names = {"a&b.jpg", "camera.jpg", "tall.jpg"};
  for (const std::string& name : names)
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/" + name).c_str(), (photos + "\\" + name).c_str(), FALSE));
  suitetest::TempFolder work("cdrwriter");
  RegisteredWriter writer(work);
  const std::string staging = program.File("TMP\\CDR00000");

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();

  // Nothing marked: every photo of the album goes.
  ::PostMessageA(frame, WM_COMMAND, kCmWriteCd, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return Exists(writer.record); }, 20000)) << driver::Shot::OfScreen().Save("cdr-no-writer");
  EXPECT_FALSE(::IsWindowVisible(frame)) << "PHX is hidden while the writer runs";
  driver::Shot::OfScreen().Save("cdr-writing");
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowVisible(frame) != FALSE; }, 20000));
  EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(staging); }, 5000)) << "the staging folder is deleted";
  EXPECT_TRUE(::IsWindowEnabled(frame));

  const std::string list = writer.record + ".list";
  ASSERT_TRUE(Exists(list));
  ASSERT_EQ("3", ListValue(list, "PathMax"));
  std::vector<std::string> got;
  for (int i = 1; i <= 3; ++i) got.push_back(ListValue(list, ("Path" + std::to_string(i)).c_str()));
  std::sort(got.begin(), got.end());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(staging + "\\" + names[i], got[i]);
  driver::Shot::OfWindow(frame).Save("cdr-after");
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
