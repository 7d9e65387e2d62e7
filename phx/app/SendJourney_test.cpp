// Sending photos as a user does: PHX started on a folder of photos, "送る(メール)" chosen, a
// target picked from the SendTo folder (shortcuts the test puts there and takes away again)
// with a way of sending; the big send asks first, and 再設定 brings the dialog back.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmSend = 10008;

std::string Read(const std::string& path) {
  const auto v = suitetest::ReadAll(path);
  return std::string(v.begin(), v.end());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A shortcut in the user's SendTo folder while the test runs.
struct SendToShortcut {
  SendToShortcut(const std::string& name, const std::string& target) {
    char folder[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, folder, CSIDL_SENDTO, TRUE);
    path = std::string(folder) + "\\" + name + ".lnk";
    CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
      link->SetPath(target.c_str());
      IPersistFile* persist = nullptr;
      if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        wchar_t wide[MAX_PATH] = {};
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        persist->Save(wide, TRUE);
        persist->Release();
      }
      link->Release();
    }
    CoUninitialize();
  }
  ~SendToShortcut() { DeleteFileA(path.c_str()); }
  std::string path;
};

// A 24-bit BMP of w x h grey pixels.
void WriteBmp(const std::string& path, int w, int h) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<unsigned char> b(54 + size_t(row) * h, 0x80);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, uint32_t(b.size()));
  put(6, 0);
  put(10, 54);
  put(14, 40);
  put(18, w);
  put(22, h);
  b[26] = 1;
  b[27] = 0;
  b[28] = 24;
  b[29] = 0;
  for (size_t at : {30, 34, 38, 42, 46, 50}) put(at, 0);
  put(34, uint32_t(row * h));
  suitetest::WriteAll(path, b.data(), b.size());
}

int RowOf(HWND list, const std::string& caption) {
  const std::vector<std::string> rows = driver::ListViewItems(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == caption) return int(i);
  return -1;
}

void ChooseRow(HWND list, int row) {
  driver::Key(list, VK_HOME);
  for (int i = 0; i < row; ++i) driver::Key(list, VK_DOWN);
}

TEST(SendJourney, PhotosGoToAFolderAndToASendTool) {
  driver::ProgramFolder program("send");
  const std::string photos = program.File("写真");
  const std::string box = program.File("届け先");
  CreateDirectoryA(photos.c_str(), nullptr);
  CreateDirectoryA(box.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                        (photos + "\\camera.jpg").c_str(), FALSE));
  WriteBmp(photos + "\\大きい.bmp", 400, 300);  // 352 KB: the send asks
  const std::string tool = program.File("OVSENDTOOL.EXE");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\phxsend_tool_standin.exe").c_str(), tool.c_str(), FALSE));
  SendToShortcut toBox("送信試験の届け先", box), toTool("OVSEND送信試験", tool);

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();

  // Originals to the folder: 352 KB ask first; 再設定 shows the dialog again.
  ::PostMessageA(frame, WM_COMMAND, kCmSend, 0);
  HWND dialog = phx.WaitForWindow("#32770", "送信");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("send-no-dialog");
  phx.WaitIdle();
  HWND list = ::GetDlgItem(dialog, 14302);
  const int boxRow = RowOf(list, "送信試験の届け先"), toolRow = RowOf(list, "OVSEND送信試験");
  ASSERT_GE(boxRow, 0) << ::testing::PrintToString(driver::ListViewItems(list));
  ASSERT_GE(toolRow, 0);
  // Nothing marked: the list picture is the method shown first.
  EXPECT_EQ(BST_CHECKED, ::SendMessageA(::GetDlgItem(dialog, 14307), BM_GETCHECK, 0, 0));
  EXPECT_EQ("選択された画像で画像一覧を作成して、その一覧を送ります。", driver::Text(::GetDlgItem(dialog, 14308)));
  driver::Shot::OfScreen().Save("send-dialog");
  ChooseRow(list, boxRow);
  driver::ClickButton(dialog, 14306);
  EXPECT_EQ("選択された画像の元ﾌｧｲﾙをそのまま送ります。", driver::Text(::GetDlgItem(dialog, 14308)));
  driver::ClickButton(dialog, IDOK);
  HWND confirm = phx.WaitForWindow("#32770", "送信確認");
  ASSERT_NE(nullptr, confirm) << driver::Shot::OfScreen().Save("send-no-confirm");
  phx.WaitIdle();
  driver::Shot::OfScreen().Save("send-confirm");
  EXPECT_EQ("送ろうとしている画像は2個、合計サイズは357キロバイトです。\nよろしいですか？",
            driver::Text(::GetDlgItem(confirm, 14501)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(confirm, 4)));
  driver::ClickButton(confirm, 14502);
  dialog = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    dialog = phx.FindWindow("#32770", "送信");
    return dialog && !::IsWindow(confirm);
  })) << driver::Shot::OfScreen().Save("send-no-again");
  phx.WaitIdle();
  EXPECT_FALSE(Exists(box + "\\camera.jpg"));
  // The row chosen before is chosen again; with nothing marked the method starts at the
  // list picture again.
  list = ::GetDlgItem(dialog, 14302);
  EXPECT_EQ(boxRow, int(::SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)));
  EXPECT_EQ(BST_CHECKED, ::SendMessageA(::GetDlgItem(dialog, 14307), BM_GETCHECK, 0, 0));
  driver::ClickButton(dialog, 14306);
  driver::ClickButton(dialog, IDOK);
  confirm = phx.WaitForWindow("#32770", "送信確認");
  ASSERT_NE(nullptr, confirm);
  phx.WaitIdle();
  driver::ClickButton(confirm, IDYES);
  ASSERT_TRUE(driver::WaitUntil([&] { return Exists(box + "\\camera.jpg") && Exists(box + "\\大きい.bmp"); }, 15000))
      << driver::Shot::OfScreen().Save("send-not-copied");
  EXPECT_EQ(Read(photos + "\\camera.jpg"), Read(box + "\\camera.jpg"));
  EXPECT_TRUE(Exists(photos + "\\大きい.bmp"));
  phx.WaitIdle();

  // Small pictures to our own send tool: the marker, then the staged pictures' short paths.
  ::PostMessageA(frame, WM_COMMAND, kCmSend, 0);
  dialog = phx.WaitForWindow("#32770", "送信");
  ASSERT_NE(nullptr, dialog);
  phx.WaitIdle();
  list = ::GetDlgItem(dialog, 14302);
  ChooseRow(list, toolRow);
  driver::ClickButton(dialog, 14304);
  driver::ClickButton(dialog, IDOK);
  // The tool writes its command line as it starts: the file may appear before all of it.
  const std::string staged = program.File("Tmp\\PhxSend\\");
  auto shortPath = [&](const char* name) {
    char path[MAX_PATH] = {};
    GetShortPathNameA((staged + name).c_str(), path, sizeof path);
    return std::string(path);
  };
  std::string line;
  auto written = [&] {
    line = Exists(tool + ".cmdline") ? Read(tool + ".cmdline") : std::string();
    const size_t at = line.find(" /AOMSENDE/3 ");
    if (at == std::string::npos) return false;
    for (const char* name : {"camera.JPG", "大きい.JPG"})
      if (shortPath(name).empty() || line.find(shortPath(name), at) == std::string::npos) return false;
    return true;
  };
  ASSERT_TRUE(driver::WaitUntil(written, 15000))
      << line << driver::Shot::OfScreen().Save("send-tool-not-started");
  EXPECT_EQ(0u, phx.Close(frame));
}

// The quick viewer's 送信 sends the one photo it shows; the list picture is not offered.
TEST(SendJourney, TheQuickViewerSendsItsPhoto) {
  driver::ProgramFolder program("sendqv");
  const std::string photos = program.File("写真");
  const std::string box = program.File("届け先");
  CreateDirectoryA(photos.c_str(), nullptr);
  CreateDirectoryA(box.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                        (photos + "\\camera.jpg").c_str(), FALSE));
  SendToShortcut toBox("送信試験の届け先", box);

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();
  // The thumbnail: marked by a click, its menu opened by a right click, the viewer chosen.
  RECT f;
  GetWindowRect(frame, &f);
  const POINT thumb{f.left + 330, f.top + 130};
  HWND pane = WindowFromPoint(thumb);
  ASSERT_NE(nullptr, pane);
  POINT at = thumb;
  ScreenToClient(pane, &at);
  driver::Click(pane, at);
  phx.WaitIdle();
  driver::Click(pane, at, true);
  phx.WaitIdle();
  driver::MenuKey(pane, 'V');
  HWND viewer = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (viewer = phxdrive::WindowSaying(phx, "camera.jpg")) != nullptr; }, 15000))
      << driver::Shot::OfScreen().Save("sendqv-no-viewer");
  phx.WaitIdle();
  ::PostMessageA(viewer, WM_COMMAND, 25013, 0);
  HWND dialog = phx.WaitForWindow("#32770", "送信");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("sendqv-no-dialog");
  phx.WaitIdle();
  driver::Shot::OfScreen().Save("sendqv-dialog");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, 14307)));
  // A last method of "list picture" shows as small pictures for one photo.
  EXPECT_EQ(BST_CHECKED, ::SendMessageA(::GetDlgItem(dialog, 14304), BM_GETCHECK, 0, 0));
  HWND list = ::GetDlgItem(dialog, 14302);
  const int row = RowOf(list, "送信試験の届け先");
  ASSERT_GE(row, 0);
  ChooseRow(list, row);
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return Exists(box + "\\camera.JPG"); }, 15000))
      << driver::Shot::OfScreen().Save("sendqv-not-copied");
  // The staged copy went once the folder had it.
  EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(program.File("Tmp\\PhxSend\\camera.JPG")); }));
  ::PostMessageA(viewer, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return !::IsWindow(viewer); });
  EXPECT_EQ(0u, phx.Close(frame));
}

// The user's SendTo folder emptied for one test: what it held waits in a folder beside it and
// comes back after.
class EmptySendTo {
 public:
  EmptySendTo() {
    char folder[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, folder, CSIDL_SENDTO, TRUE);
    folder_ = folder;
    aside_ = folder_ + " (試験中)";
    CreateDirectoryA(aside_.c_str(), nullptr);
    for (const std::string& name : Names(folder_)) MoveFileA((folder_ + "\\" + name).c_str(), (aside_ + "\\" + name).c_str());
  }
  ~EmptySendTo() {
    for (const std::string& name : Names(aside_)) MoveFileA((aside_ + "\\" + name).c_str(), (folder_ + "\\" + name).c_str());
    RemoveDirectoryA(aside_.c_str());
  }
  bool Empty() const { return Names(folder_).empty(); }

 private:
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
  }
  std::string folder_, aside_;
};

// With nothing in the SendTo folder, ファイル › 送る(メール) shows an empty 送信先 list, and OK
// says that nothing was sent and sends nothing.
TEST(SendJourney, OkWithNothingToSendToSaysNothingWasSent) {
  driver::ProgramFolder program("sendnone");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                        (photos + "\\camera.jpg").c_str(), FALSE));
  EmptySendTo empty;
  ASSERT_TRUE(empty.Empty());

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();
  driver::ChooseMenu(frame, "FM");  // ファイル > 送る(メール)(&M)...
  HWND dialog = phx.WaitForWindow("#32770", "送信");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("sendnone-no-dialog");
  phx.WaitIdle();
  EXPECT_TRUE(driver::ListViewItems(::GetDlgItem(dialog, 14302)).empty());
  driver::ClickButton(dialog, IDOK);
  HWND told = phxdrive::WaitForBoxSaying(phx, "送信先がないため、送りませんでした。");
  ASSERT_NE(nullptr, told) << driver::Shot::OfScreen().Save("sendnone-not-told");
  driver::Shot::OfScreen().Save("sendnone-told");
  driver::ClickButton(told, IDOK);
  EXPECT_TRUE(driver::WaitUntil([&] { return !::IsWindow(told) && !::IsWindow(dialog); }))
      << driver::Shot::OfScreen().Save("sendnone-dialog-stays");
  EXPECT_FALSE(Exists(program.File("Tmp\\PhxSend\\camera.JPG")));
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
