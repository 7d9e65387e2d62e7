// PhxVideo as a host sees it: PHXVIDEO.DLL loaded from the program folder, grabbing frames
// through Wine's media framework, with its extension list taken from the registry.
#include <windows.h>
#include <errors.h>
#include <tlhelp32.h>
#include <vfwmsgs.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "common/testing/MovieTesting.h"
#include "platform/Scoped.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::Bgr;
using xtdtest::HostPicture;
using xtdtest::PluginHost;

const char kName[] = "Video\xcc\xa7\xb2\xd9";  // "Videoﾌｧｲﾙ" in code page 932
constexpr uint16_t kMediaError = 0xF000;

class PhxVideo : public ::testing::Test {
 protected:
  PhxVideo() : host("PHXVIDEO.DLL") {
    if (host.Entry()) {
      XTNDRequest open{0, XTND_CMD_OPEN, 0};
      EXPECT_EQ(1, host.Entry()(&open));
      instance = open.instance;
    }
  }
  ~PhxVideo() override {
    if (host.Entry()) {
      XTNDRequest close{instance, XTND_CMD_CLOSE, 0};
      host.Entry()(&close);
    }
  }
  XTNDRequest& Request(uint16_t command, uint16_t error = 77) {
    request = XTNDRequest{instance, command, error};
    return request;
  }
  int32_t Read(const std::string& path, HostPicture& picture, char* name = nullptr) {
    uint32_t options = 0;
    return host.Entry()(&Request(XTND_CMD_READ), path.c_str(), name, &picture.record, &options, 0, (HWND) nullptr,
                        (XTNDProgressProc) nullptr);
  }
  std::string ErrorText() {
    char text[256] = {};
    XTNDRequest r{instance, XTND_CMD_ERROR_TEXT, request.error};
    if (!host.Entry()(&r, text)) return std::string();
    return text;
  }

  PluginHost host;
  uint32_t instance = 0;
  XTNDRequest request = {};
  suitetest::TempFolder temp{"vid表ソ"};
};

TEST_F(PhxVideo, FormatRecord) {
  ASSERT_TRUE(host.Loaded());
  EXPECT_EQ(1, host.Count());  // Wine's quartz makes filter graphs
  const XTNDInfo& info = host.Info();
  EXPECT_STREQ(kName, info.description);
  EXPECT_STREQ("VID", info.formatName);
  EXPECT_EQ(1u, info.versionMajor);
  EXPECT_EQ(1u, info.versionMinor);
  EXPECT_EQ(0x5000017u, info.flags);
  for (uint8_t b : info.reserved) EXPECT_EQ(0, b);
}

TEST_F(PhxVideo, SupportedCommandsAndInstances) {
  ASSERT_TRUE(host.Loaded());
  for (uint32_t command = 0; command < 20; ++command) {
    const bool expected = command <= 3 || command == 5 || command == 6 || command == 8 || command == 9 || command == 12;
    EXPECT_EQ(expected ? 1 : 0, host.Entry()(&Request(XTND_CMD_SUPPORTS), command)) << command;
  }
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE, 9), "x.avi", nullptr, nullptr, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(9, request.error);
  // Every open gets its own instance; a closed or made-up one has no error text.
  EXPECT_NE(0u, instance);
  XTNDRequest second{0, XTND_CMD_OPEN, 0};
  ASSERT_EQ(1, host.Entry()(&second));
  EXPECT_NE(0u, second.instance);
  EXPECT_NE(instance, second.instance);
  second.command = XTND_CMD_CLOSE;
  EXPECT_EQ(1, host.Entry()(&second));
  char text[256] = "?";
  second.command = XTND_CMD_ERROR_TEXT;
  EXPECT_EQ(0, host.Entry()(&second, text));
  XTNDRequest madeUp{0x7777, XTND_CMD_ERROR_TEXT, kMediaError};
  EXPECT_EQ(0, host.Entry()(&madeUp, text));
}

// Extensions: the three MPEG ones, then those the registry marks as "video..." in lower case;
// never the AVI and QuickTime ones, which other plug-ins own.
TEST(PhxVideoExtensions, FromTheRegistry) {
  const struct {
    const char* key;
    const char* type;
  } keys[] = {{".zqvid", "video/x-zq"}, {".zqcap", "Video/x-zq"}, {".zqaud", "audio/x-zq"}, {".AVI", "video/avi"},
              {".mov", "video/quicktime"}};
  std::set<std::string> created;
  for (const auto& k : keys) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, k.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             &disposition));
    if (disposition == REG_CREATED_NEW_KEY) {
      created.insert(k.key);
      RegSetValueExA(key, "Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>(k.type), (DWORD)strlen(k.type) + 1);
    }
    RegCloseKey(key);
  }
  std::vector<std::string> list;
  {
    PluginHost host("PHXVIDEO.DLL");  // the list is made when the library is attached
    ASSERT_TRUE(host.Loaded());
    char text[256];
    for (int32_t i = 0; i < 1000; ++i) {
      XTNDRequest r{0, XTND_CMD_EXTENSION, 0};
      if (!host.Entry()(&r, i, text)) break;
      list.push_back(text);
    }
  }
  for (const std::string& k : created) RegDeleteKeyA(HKEY_CLASSES_ROOT, k.c_str());
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(".mpeg", list[0]);
  EXPECT_EQ(".mpg", list[1]);
  EXPECT_EQ(".mpe", list[2]);
  auto has = [&](const char* e) {
    for (const auto& x : list)
      if (lstrcmpiA(x.c_str(), e) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has(".zqvid"));
  EXPECT_FALSE(has(".zqcap"));
  EXPECT_FALSE(has(".zqaud"));
  EXPECT_FALSE(has(".avi"));
  EXPECT_FALSE(has(".mov"));
  size_t bytes = 0;
  for (const auto& x : list) bytes += x.size() + 1;
  EXPECT_LE(bytes + 3, 2048u);
}

// A file the framework cannot render fails with its code, and command 6 then gives the
// framework's text for that failure (the last one of this instance).
TEST_F(PhxVideo, UnrenderableFileGivesTheFrameworksText) {
  ASSERT_TRUE(host.Loaded());
  const std::string noise = temp.File("noise.mpg");
  const std::vector<uint8_t> bytes(4000, 0x5A);
  ASSERT_TRUE(suitetest::WriteAll(noise, bytes.data(), bytes.size()));
  HostPicture picture;
  EXPECT_EQ(0, Read(noise, picture));
  EXPECT_EQ(kMediaError, request.error);
  EXPECT_EQ(0, picture.allocations);
  const std::string unrenderable = ErrorText();
  EXPECT_FALSE(unrenderable.empty());

  char expected[256] = {};
  ASSERT_NE(0u, AMGetErrorTextA(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), expected, sizeof expected));
  XTNDPicture info = {};
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_INFORMATION), temp.File("missing.mpg").c_str(), (char*)nullptr, &info,
                            (XTNDPicture*)nullptr));
  EXPECT_EQ(kMediaError, request.error);
  EXPECT_EQ(expected, ErrorText());
  EXPECT_NE(unrenderable, ErrorText());
}

// A command may arrive on another thread than the one that counted the formats: COM is made
// ready there for the command, so the framework's own failure comes back, not COM's.
TEST_F(PhxVideo, CommandsOnAnotherThread) {
  ASSERT_TRUE(host.Loaded());
  char expected[256] = {};
  ASSERT_NE(0u, AMGetErrorTextA(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), expected, sizeof expected));
  int32_t result = -1;
  std::thread other([&] {
    HostPicture picture;
    result = Read(temp.File("missing.mpg"), picture);
  });
  other.join();
  EXPECT_EQ(0, result);
  EXPECT_EQ(kMediaError, request.error);
  EXPECT_EQ(expected, ErrorText());
}

// What the framework makes of each fixture here: the blue frame 0.2 s in (at the end of the
// 0.1 s video), at full size and as the preview; or, where the framework here cannot give
// that frame, its own failure, named.
TEST_F(PhxVideo, FrameOfEachFixture) {
  ASSERT_TRUE(host.Loaded());
  const HRESULT kFrame = S_OK;
  const struct {
    const char* file;
    HRESULT expected;  // kFrame, or the framework's failure
    int r, g, b;       // the frame's colour
    const char* why;   // why the frame here is not the blue one
  } cases[] = {
      {"raw24.avi", kFrame, 0, 0, 255, ""},
      {"raw32.avi", kFrame, 0, 0, 255, ""},
      {"cinepak.avi", kFrame, 0, 0, 255, ""},
      {"msvideo1.avi", kFrame, 0, 0, 255, ""},
      {"mjpeg.avi", kFrame, 0, 0, 255, ""},
      {"mpeg4.avi", kFrame, 0, 0, 255, ""},
      {"short.avi", kFrame, 0, 0, 255, ""},
      {"pal8.avi", kFrame, 0, 0, 0, "the AVI demultiplexer here passes the frames on without their colour table"},
      {"raw16.avi", VFW_E_CANNOT_RENDER, 0, 0, 0, "the demultiplexer here knows no 16-bit uncompressed frames"},
      {"movie.mpg", E_UNEXPECTED, 0, 0, 0,
       "an MPEG-1 video stream has no duration here, and the renderer pauses without an image"},
      {"sound.avi", VFW_E_CANNOT_RENDER, 0, 0, 0, "no video, and no sound device here to render its sound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (*c.why ? std::string(": ") + c.why : std::string()));
    const std::string path = xtdtest::MovieFixture(c.file);
    HostPicture picture;
    char name[64] = "?";
    const int32_t result = Read(path, picture, name);
    EXPECT_STREQ(kName, name);
    if (c.expected != kFrame) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(kMediaError, request.error);
      EXPECT_EQ(0, picture.allocations);
      char expected[256] = {};
      AMGetErrorTextA(c.expected, expected, sizeof expected);
      EXPECT_EQ(expected, ErrorText());
      continue;
    }
    ASSERT_EQ(1, result);
    EXPECT_EQ(0, request.error);
    ASSERT_EQ(64u, picture.record.width);
    ASSERT_EQ(48u, picture.record.height);
    for (const auto& at : {std::make_pair(10u, 10u), std::make_pair(50u, 40u)}) {
      const Bgr p = xtdtest::PixelAt(picture, at.first, at.second);
      EXPECT_TRUE(xtdtest::Near(p, c.r, c.g, c.b, 8)) << at.first << "," << at.second << " is " << p.r << "," << p.g
                                                      << "," << p.b;
    }
    // The preview: the frame within 96 × 96 (a 64 × 48 frame keeps its size), the icon over
    // its corner.
    HostPicture preview;
    EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), name, (XTNDPicture*)nullptr,
                              &preview.record));
    EXPECT_EQ(0, request.error);
    ASSERT_EQ(64u, preview.record.width);
    ASSERT_EQ(48u, preview.record.height);
    xtdtest::ExpectPreviewIcon(preview, 0);
    EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(preview, 50, 40), c.r, c.g, c.b, 8));
  }
}

// The grabbers this process started that still run.
int Grabbers() {
  ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry))
    if (entry.th32ParentProcessID == GetCurrentProcessId() && lstrcmpiA(entry.szExeFile, "PHXVGRAB.EXE") == 0)
      ++count;
  return count;
}

// Movies damaged so that the graph builder here searched for seconds on each command, which
// a host asks three of in a row, and the mutation run counted them as hangs: each is refused
// within the plug-in's bound, the commands after the first get the same answer at once, and
// nothing of the grab stays behind (process, handle, thread).
TEST_F(PhxVideo, DamagedMoviesAreRefusedWithinTheBound) {
  ASSERT_TRUE(host.Loaded());
  const ULONGLONG kBoundMs = 4000, kSlackMs = 1500;
  DWORD handles = 0, handlesAfter = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  for (const char* file : {"damaged-913012.mpg", "damaged-913017.mpg", "damaged-913018.mpg"}) {
    SCOPED_TRACE(file);
    const std::string path = xtdtest::MovieFixture(file);
    const ULONGLONG start = GetTickCount64();
    XTNDPicture info = {};
    HostPicture preview, picture;
    EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), (char*)nullptr, &info, &preview.record));
    EXPECT_EQ(kMediaError, request.error);
    const std::string text = ErrorText();
    EXPECT_FALSE(text.empty());
    const ULONGLONG again = GetTickCount64();
    EXPECT_EQ(0, Read(path, picture));
    EXPECT_LE(GetTickCount64() - again, 250u) << "the picture after the information of the same file";
    EXPECT_EQ(kMediaError, request.error);
    EXPECT_EQ(text, ErrorText());
    EXPECT_EQ(0, picture.allocations + preview.allocations);
    EXPECT_LE(GetTickCount64() - start, kBoundMs + kSlackMs);
  }
  EXPECT_EQ(0, Grabbers());
  GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
  EXPECT_LE(handlesAfter, handles + 2);
}

// A grabber that never answers (as one stuck in the framework): the command is refused with
// the framework's timeout within the bound, the grabber is ended, and the same unchanged
// file is then refused at once.
TEST(PhxVideoBound, AGrabberThatNeverAnswersIsEnded) {
  PluginHost host("vidsilent\\PHXVIDEO.DLL");
  ASSERT_TRUE(host.Loaded());
  XTNDRequest open{0, XTND_CMD_OPEN, 0};
  ASSERT_EQ(1, host.Entry()(&open));
  const std::string path = xtdtest::MovieFixture("raw24.avi");
  char expected[256] = {};
  ASSERT_NE(0u, AMGetErrorTextA(VFW_E_TIMEOUT, expected, sizeof expected));
  for (ULONGLONG most : {4000u + 1500u, 200u}) {
    SCOPED_TRACE(most);
    const ULONGLONG start = GetTickCount64();
    HostPicture picture;
    uint32_t options = 0;
    XTNDRequest read{open.instance, XTND_CMD_READ, 77};
    EXPECT_EQ(0, host.Entry()(&read, path.c_str(), (char*)nullptr, &picture.record, &options, 0, (HWND) nullptr,
                              (XTNDProgressProc) nullptr));
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_EQ(kMediaError, read.error);
    EXPECT_LE(took, most);
    char text[256] = {};
    XTNDRequest error{open.instance, XTND_CMD_ERROR_TEXT, read.error};
    EXPECT_EQ(1, host.Entry()(&error, text));
    EXPECT_STREQ(expected, text);
    EXPECT_EQ(0, Grabbers());
  }
  XTNDRequest close{open.instance, XTND_CMD_CLOSE, 0};
  host.Entry()(&close);
}

}  // namespace
