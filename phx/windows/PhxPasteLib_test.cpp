// The programs a part is pasted into: registry targets read from the key (unusable ones
// passed over, the built-in retouch program last), the target under the foreground window,
// the query and paste messages answered by a window of the test, and the retouch program
// itself started from the program folder, which must say that it can take a paste.
#include "phx/windows/PhxPasteLib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/testing/ProgramDriver.h"

namespace {

constexpr const char* kTargetClass = "PhxPasteTestTarget";

// A program that entered itself as a paste target: answers the query with `answer`, counts
// the pastes and what the clipboard held when they came.
struct StandInTarget {
  LRESULT answer = 1;
  int pastes = 0;
  bool pictureWasPut = false;
};
StandInTarget gStandIn;
bool gPicturePut = false;

LRESULT CALLBACK TargetProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  static const UINT paste = RegisterWindowMessageA(kPasteMessageName);
  if (m == paste) {
    if (wp == 0) return gStandIn.answer;
    if (wp == 1) {
      ++gStandIn.pastes;
      gStandIn.pictureWasPut = gPicturePut;
      return 77;
    }
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

bool RecordPicture(const ImageRecord&, HGLOBAL document, const char*) {
  if (document) GlobalFree(document);
  gPicturePut = true;
  return true;
}

void PutTargets(const std::vector<std::vector<const char*>>& subkeys) {
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPasteTargetsKey);
  for (const auto& s : subkeys) {
    HKEY key = nullptr;
    const std::string path = std::string(kPasteTargetsKey) + "\\" + s[0];
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                             nullptr));
    if (s[1]) RegSetValueExA(key, "Name", 0, REG_SZ, (const BYTE*)s[1], (DWORD)strlen(s[1]) + 1);
    if (s[2]) RegSetValueExA(key, "WndClassName", 0, REG_SZ, (const BYTE*)s[2], (DWORD)strlen(s[2]) + 1);
    RegCloseKey(key);
  }
}

class PasteTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kTargetClass;
    RegisterClassA(&wc);
    gStandIn = StandInTarget{};
    gPicturePut = false;
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPasteTargetsKey);
  }
  HWND window = nullptr;
};

TEST_F(PasteTargets, RegistryTargetsComeFirstAndUnusableOnesArePassedOver) {
  PutTargets({{"A", "描画ソフト", kTargetClass},
              {"B", "名前だけ", nullptr},
              {"C", "", "Empty"},
              {"D", "100%ツール", "OtherClass"}});
  {
    PhxPasteLib lib;
    EXPECT_EQ(&lib, PhxPasteLib::Instance());
    ASSERT_EQ(3u, lib.Targets().size());
    EXPECT_EQ("A", lib.Targets()[0]->KeyName());
    EXPECT_EQ("D", lib.Targets()[1]->KeyName());
    EXPECT_TRUE(lib.Targets()[2]->IsBuiltIn());
    EXPECT_EQ(lib.BuiltIn(), lib.Targets()[2].get());
    EXPECT_EQ(kRetouchWindowClass, lib.BuiltIn()->WindowClass());
    EXPECT_EQ(lib.Targets()[0].get(), lib.FindByWindowClass(kTargetClass));
    EXPECT_EQ(nullptr, lib.FindByWindowClass("painttesttarget")) << "letter case counts";
    EXPECT_EQ("100%ツールに貼り付け(&P)\tEnter", lib.Targets()[1]->MenuText());
    EXPECT_EQ("選択した画像を100%ツールに貼り付けます。", lib.Targets()[1]->HintText());
  }
  EXPECT_EQ(nullptr, PhxPasteLib::Instance());
  // Without the key only the retouch program is known.
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPasteTargetsKey);
  PhxPasteLib lib;
  ASSERT_EQ(1u, lib.Targets().size());
  EXPECT_TRUE(lib.Targets()[0]->IsBuiltIn());
}

// The target's window in the foreground is found; it is asked first, then the picture goes
// on the clipboard and the paste follows; a target that says no is not pasted into.
TEST_F(PasteTargets, TheTargetUnderTheForegroundIsAskedAndPastedInto) {
  PutTargets({{"A", "描画ソフト", kTargetClass}});
  PhxPasteLib lib;
  window = CreateWindowA(kTargetClass, "描画", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, window);
  SetForegroundWindow(window);
  PhxPasteApp* target = lib.FindTargetUnderForeground();
  ASSERT_NE(nullptr, target);
  EXPECT_EQ("A", target->KeyName());
  EXPECT_TRUE(target->CanPaste());
  gStandIn.answer = 0;
  EXPECT_FALSE(target->CanPaste());
  gStandIn.answer = 1;

  windowstest::AlbumPlace place;
  PhxCategory* album = place.FolderAlbum(1, 8, 8, [](int, int) { return 0x808080u; });
  album->LoadItems();
  PhxItemInfo* entry = album->Items().First();
  ASSERT_NE(nullptr, entry);
  ClipboardSink sink;
  sink.picture = RecordPicture;
  const ClipboardSink before = GetClipboardSink();
  SetClipboardSink(sink);
  EXPECT_EQ(77, target->Paste(entry, nullptr));
  SetClipboardSink(before);
  EXPECT_EQ(1, gStandIn.pastes);
  EXPECT_TRUE(gStandIn.pictureWasPut) << "the picture was on the clipboard before the paste";
  EXPECT_EQ(window, GetForegroundWindow());
}

std::vector<std::string> pasteBoxes;
int RecordPasteBox(HWND, const char* text, const char*, UINT) {
  pasteBoxes.push_back(text);
  return IDOK;
}

// The command as the album window runs it: with another window in front the nearest target
// below it is taken; no target is 12806; a target that says no, or does not answer the
// message at all, is 12809 with its name. A registry target of the retouch program's own
// class comes before the built-in one.
TEST_F(PasteTargets, RefusalsAreToldWithTheTargetsName) {
  PhxAppLink link;
  link.title = "試験";
  SetAppLink(&link);
  InstallAlbumMessages();
  SetMessageBoxFunction(&RecordPasteBox);
  WNDCLASSA silent{};
  silent.lpfnWndProc = DefWindowProcA;
  silent.hInstance = GetModuleHandleA(nullptr);
  silent.lpszClassName = "PhxPasteTestSilent";
  RegisterClassA(&silent);
  PutTargets({{"A", "描画ソフト", kTargetClass}, {"S", "無口なソフト", "PhxPasteTestSilent"},
              {"R", "別のレタッチ", kRetouchWindowClass}});
  PhxPasteLib lib;
  EXPECT_EQ("R", lib.FindByWindowClass(kRetouchWindowClass)->KeyName());

  windowstest::AlbumPlace place;
  PhxCategory* album = place.FolderAlbum(1, 8, 8, [](int, int) { return 0x808080u; });
  album->LoadItems();
  PhxItemInfo* entry = album->Items().First();
  ASSERT_NE(nullptr, entry);
  HWND front = CreateWindowA("STATIC", "前", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(front);
  pasteBoxes.clear();
  gStandIn.pastes = 0;
  ASSERT_EQ(nullptr, lib.FindTargetUnderForeground()) << "no target runs before the test";
  PasteToTargetUnderForeground(entry, front);
  ASSERT_EQ(1u, pasteBoxes.size());
  EXPECT_EQ("Corvinaフォトレタッチが起動されていません。", pasteBoxes[0]);
  struct {
    const char* cls;
    int answer;
    const char* box;
  } cases[] = {
      {kTargetClass, 0, "描画ソフトに貼り付けることができません。"},
      {"PhxPasteTestSilent", 1, "無口なソフトに貼り付けることができません。"},
  };
  for (const auto& c : cases) {
    HWND target = CreateWindowA(c.cls, "的", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, target);
    SetForegroundWindow(target);
    SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(front);
    PhxPasteApp* found = lib.FindTargetUnderForeground();
    ASSERT_NE(nullptr, found) << c.cls;
    EXPECT_EQ(std::string(c.cls), found->WindowClass());
    gStandIn.answer = c.answer;
    pasteBoxes.clear();
    PasteToTargetUnderForeground(entry, front);
    ASSERT_EQ(1u, pasteBoxes.size()) << c.cls;
    EXPECT_EQ(c.box, pasteBoxes[0]);
    EXPECT_EQ(0, gStandIn.pastes);
    DestroyWindow(target);
  }
  gStandIn.answer = 1;
  DestroyWindow(front);
  SetMessageBoxFunction(nullptr);
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
}

// The built-in target as the retouch program answers: asked with query 3, a "no" is 12809
// with its name and no paste; a "yes" is followed by its paste command 4.
TEST_F(PasteTargets, TheRetouchProgramIsAskedThenToldToPaste) {
  ASSERT_EQ(nullptr, FindRetouchWindow()) << "no retouch program runs before the test";
  PhxAppLink link;
  link.title = "試験";
  SetAppLink(&link);
  InstallAlbumMessages();
  SetMessageBoxFunction(&RecordPasteBox);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPasteTargetsKey);
  PhxPasteLib lib;
  windowstest::AlbumPlace place;
  PhxCategory* album = place.FolderAlbum(1, 8, 8, [](int, int) { return 0x808080u; });
  album->LoadItems();
  PhxItemInfo* entry = album->Items().First();
  ClipboardSink sink;
  sink.picture = RecordPicture;
  const ClipboardSink before = GetClipboardSink();
  SetClipboardSink(sink);
  suitetest::TempFolder dir("貼付");
  const std::string standIn = dir.File("RTX.EXE");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\phxbase_retouch_standin.exe").c_str(), standIn.c_str(), FALSE));
  struct {
    const char* args;
    size_t boxes;
    const char* requests;
  } cases[] = {
      {"/query0", 1, "query 3\n"},
      {"x", 0, "query 3\ncommand 4\n"},
  };
  for (const auto& c : cases) {
    DeleteFileA((standIn + ".requests").c_str());
    driver::Program retouch(standIn, c.args, "");
    ASSERT_TRUE(retouch.Started());
    ASSERT_TRUE(driver::WaitUntil([] { return FindRetouchWindow() != nullptr; }));
    HWND front = CreateWindowA("STATIC", "前", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(front);
    pasteBoxes.clear();
    PasteToTargetUnderForeground(entry, front);
    ASSERT_EQ(c.boxes, pasteBoxes.size()) << c.args;
    if (c.boxes) EXPECT_EQ("Corvinaﾌｫﾄﾚﾀｯﾁに貼り付けることができません。", pasteBoxes[0]);
    const auto recorded = suitetest::ReadAll(standIn + ".requests");
    EXPECT_EQ(c.requests, std::string(recorded.begin(), recorded.end())) << c.args;
    PostMessageA(FindRetouchWindow(), WM_CLOSE, 0, 0);
    EXPECT_NE((DWORD)STILL_ACTIVE, retouch.WaitForExit(10000));
    DestroyWindow(front);
  }
  SetClipboardSink(before);
  SetMessageBoxFunction(nullptr);
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
}

// The retouch program started from (a copy of) the program folder lies under the foreground
// window, is the built-in target and answers that it can take a paste (it opens a blank
// picture).
TEST_F(PasteTargets, TheRetouchProgramFromTheProgramFolderTakesAPaste) {
  ASSERT_EQ(nullptr, FindRetouchWindow()) << "no retouch program runs before the test";
  driver::ProgramFolder folder("paste");
  driver::Program rtx(folder, "RTX.EXE", "/nologo");
  ASSERT_TRUE(rtx.Started());
  // A first start asks for the menu mode before its frame shows: the offered one will do.
  HWND question = rtx.WaitForWindow("#32770", "Corvinaフォトレタッチ");
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_RETURN);
  ASSERT_NE(nullptr, rtx.WaitForWindow("ov:QuorTry2PP32Class"));
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPasteTargetsKey);
  PhxPasteLib lib;
  PhxPasteApp* target = nullptr;
  bool ready = false;
  for (int i = 0; i < 200 && !ready; ++i) {
    target = lib.FindTargetUnderForeground();
    ready = target && target->CanPaste();
    if (!ready) Sleep(100);
  }
  EXPECT_NE(nullptr, target);
  EXPECT_TRUE(target && target->IsBuiltIn());
  EXPECT_TRUE(ready) << "the retouch program answers the paste query";
}

}  // namespace
