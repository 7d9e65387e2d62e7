// RTX.EXE as a process, started from a scratch copy of the program folder: its main frame,
// the settings file it writes when it closes, the hand-over of a second start, and the
// document-type registration.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/core/RemoteQuor.h"

namespace {

constexpr DWORD kWait = 20000;

class ProgramCopy {
 public:
  ProgramCopy() : dir_("rtxprog") {
    for (const char* file : {"RTX.EXE", "RTXCOM3.DLL"}) {
      const std::string from = suitetest::ProgramFolder() + "\\" + file;
      EXPECT_TRUE(CopyFileA(from.c_str(), dir_.File(file).c_str(), FALSE)) << from;
    }
  }
  std::string Exe() const { return dir_.File("RTX.EXE"); }
  std::string Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  suitetest::TempFolder dir_;
};

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

HWND WaitForFrame() {
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWait; Sleep(50)) {
    Pump();
    if (HWND w = FindWindowA("ov:QuorTry2PP32Class", nullptr))
      if (IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// The first start's menu-mode question, answered with OK as it stands: the radio buttons'
// states (paint, retouch, full) are answered.
std::string AnswerFirstStartQuestion() {
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWait; Sleep(50)) {
    HWND dialog = FindWindowA("#32770", "Corvinaフォトレタッチ");
    if (!dialog || !IsWindowVisible(dialog) || !GetDlgItem(dialog, 5486)) continue;
    std::string shown;
    for (int id : {5484, 5485, 5486}) shown += IsDlgButtonChecked(dialog, id) == BST_CHECKED ? '1' : '0';
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return shown;
  }
  return "no question";
}

TEST(RtxProgram, RunsWithItsFrameAndWritesItsSettingsWhenClosed) {
  ProgramCopy copy;
  driver::Program rtx(copy.Exe(), "", copy.Path());
  ASSERT_TRUE(rtx.Started());
  // No settings file: the menu mode is asked first, preset to the simple retouch menu.
  EXPECT_EQ("010", AnswerFirstStartQuestion());
  HWND frame = WaitForFrame();
  ASSERT_NE(nullptr, frame);
  // The caption follows the menu mode once the start has finished.
  const std::string expected = "Corvinaフォトレタッチ (簡易レタッチ)";
  char title[128] = {};
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWait && expected != title; Sleep(20))
    GetWindowTextA(frame, title, sizeof title);
  EXPECT_EQ(expected, title);
  EXPECT_TRUE(IsZoomed(frame));  // the factory settings keep the frame maximised
  HWND status = FindWindowExA(frame, nullptr, "msctls_statusbar32", nullptr);
  ASSERT_NE(nullptr, status);
  EXPECT_TRUE(IsWindowVisible(status));
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, rtx.WaitForExit());
  const auto prf = suitetest::ReadAll(copy.File("DOC\\RTX.PRF"));
  ASSERT_EQ(4726u, prf.size());
  EXPECT_EQ(4, prf[18]);
  EXPECT_EQ(247, prf[128]);
  EXPECT_EQ(868 & 0xFF, prf[375]);
  EXPECT_EQ(267 & 0xFF, prf[4443]);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.File("DOC\\RTX.INI").c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.File("TMP").c_str()));
}

// This process plays the first copy: a second RTX.EXE hands its files over through the
// shared record and WM_USER+7, one request per file, and ends.
struct Handed {
  WPARAM code;
  ReceivedRequest request;
};
std::vector<Handed> gHanded;
RemoteQuor* gFirst = nullptr;
LRESULT CALLBACK FirstFrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 7) {
    gHanded.push_back(Handed{wp, gFirst->ReadRequest()});
    return 1;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

TEST(RtxProgram, SecondStartHandsItsFilesOver) {
  ProgramCopy copy;
  WNDCLASSA wc{};
  wc.lpfnWndProc = FirstFrameProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kRtxFrameClass;
  RegisterClassA(&wc);
  RemoteQuor first;
  gFirst = &first;
  ASSERT_FALSE(first.IsSecondCopy());
  HWND frame = CreateWindowA(kRtxFrameClass, "first", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  first.ReleaseFlag();
  driver::Program second(copy.Exe(), "C:\\表\\a.jpg -R2328/C:\\b.qrp", copy.Path());
  ASSERT_TRUE(second.Started());
  DWORD code = STILL_ACTIVE;
  for (DWORD start = GetTickCount(); code == STILL_ACTIVE && GetTickCount() - start < kWait;) {
    Pump();
    code = second.WaitForExit(20);
  }
  EXPECT_EQ(0u, code);
  ASSERT_EQ(2u, gHanded.size());
  EXPECT_EQ(1u, gHanded[0].code);
  EXPECT_EQ("C:\\表\\a.jpg", gHanded[0].request.path);
  EXPECT_EQ("C:\\b.qrp", gHanded[1].request.path);
  EXPECT_EQ('R', gHanded[1].request.args.letters[0]);
  EXPECT_EQ(0x2328, gHanded[1].request.args.parameters[0]);
  // The second copy made no folders of its own.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.File("DOC").c_str()));
  DestroyWindow(frame);
  gFirst = nullptr;
}

std::string ClassValue(const std::string& key) {
  char text[600] = {};
  LONG size = sizeof text;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), text, &size) != ERROR_SUCCESS) return "<none>";
  return text;
}

TEST(RtxProgram, RegAndUnregWriteAndRemoveTheDocumentType) {
  ProgramCopy copy;
  const std::string savedExtension = ClassValue(".qrp");
  {
    driver::Program reg(copy.Exe(), "-reg", copy.Path());
    ASSERT_TRUE(reg.Started());
    EXPECT_EQ(0u, reg.WaitForExit());
  }
  EXPECT_EQ("Corvinaフォトレタッチ 1.0", ClassValue("RTX.Document.1"));
  EXPECT_EQ("RTX.Document.1", ClassValue(".qrp"));
  EXPECT_EQ("\"" + copy.Exe() + "\" \"%1\"", ClassValue("RTX.Document.1\\Shell\\Open\\Command"));
  EXPECT_EQ("\"" + copy.Exe() + "\" /nologo /p \"%1\"", ClassValue("RTX.Document.1\\Shell\\Print\\Command"));
  EXPECT_EQ(copy.Exe(), ClassValue("RTX.Document.1\\protocol\\StdFileEditing\\server"));
  EXPECT_EQ(nullptr, FindWindowA(kRtxFrameClass, nullptr));
  {
    driver::Program unreg(copy.Exe(), "/unreg", copy.Path());
    ASSERT_TRUE(unreg.Started());
    EXPECT_EQ(0u, unreg.WaitForExit());
  }
  EXPECT_EQ("<none>", ClassValue("RTX.Document.1"));
  EXPECT_EQ("RTX.Document.1", ClassValue(".qrp"));
  if (savedExtension == "<none>") RegDeleteKeyA(HKEY_CLASSES_ROOT, ".qrp");
}

}  // namespace
