// Sending photos below the dialog: the staged names and sizes, the kinds over a pane, the
// 300 KB question, the SendTo targets and what each of them is handed, the mail message,
// and the staging folder's age clean-up.
#include "phx/output/SendFiles.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/base/CancelKeyWatch.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/output/MapiMail.h"
#include "phx/output/SendToTarget.h"
#include "phx/windows/PhxCategoryAccess.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::vector<std::string> boxes;
int RecordBox(HWND, const char* text, const char*, UINT) {
  boxes.push_back(text);
  return IDOK;
}
std::vector<std::string> failures;
void TakeFailures(PhxErrorLog& log) {
  for (PhxErrorInfo* e = log.First(); e; e = PhxErrorLog::Next(e)) failures.push_back(e->Name() + "|" + e->Message());
}

std::string ShortOf(const std::string& path) {
  char buffer[MAX_PATH] = {};
  const DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? buffer : path;
}

std::string Read(const std::string& path) {
  const auto v = suitetest::ReadAll(path);
  return std::string(v.begin(), v.end());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeShortcut(const std::string& file, const std::string& target) {
  IShellLinkA* link = nullptr;
  ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                            reinterpret_cast<void**>(&link)));
  link->SetPath(target.c_str());
  IPersistFile* persist = nullptr;
  ASSERT_HRESULT_SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
  wchar_t wide[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
  ASSERT_HRESULT_SUCCEEDED(persist->Save(wide, TRUE));
  persist->Release();
  link->Release();
}

// A WIN.INI value set for a test and put back.
struct ProfileValue {
  ProfileValue(const char* section, const char* key, const char* value) : section_(section), key_(key) {
    char old[512] = {};
    had_ = GetProfileStringA(section, key, "\x01", old, sizeof old) > 0 && old[0] != '\x01';
    old_ = old;
    WriteProfileStringA(section, key, value);
  }
  ~ProfileValue() { WriteProfileStringA(section_.c_str(), key_.c_str(), had_ ? old_.c_str() : nullptr); }
  std::string section_, key_, old_;
  bool had_;
};

// The mail call as the mail program would get it.
struct SentMail {
  int calls = 0;
  ULONG_PTR ui = 0;
  FLAGS flags = 0;
  ULONG recipients = 99;
  bool subject = true;
  std::vector<std::string> paths;
  std::vector<ULONG> positions;
  std::vector<std::string> names;
} mail;
ULONG mailAnswer = 0;
ULONG WINAPI RecordMail(LHANDLE, ULONG_PTR ui, lpMapiMessage m, FLAGS flags, ULONG) {
  ++mail.calls;
  mail.ui = ui;
  mail.flags = flags;
  mail.recipients = m->nRecipCount;
  mail.subject = m->lpszSubject != nullptr;
  for (ULONG i = 0; i < m->nFileCount; ++i) {
    mail.paths.push_back(m->lpFiles[i].lpszPathName);
    mail.positions.push_back(m->lpFiles[i].nPosition);
    mail.names.push_back(m->lpFiles[i].lpszFileName ? m->lpFiles[i].lpszFileName : "(none)");
  }
  return mailAnswer;
}

std::vector<std::string> shellCalls;
bool shellAnswer = true;
bool RecordShell(const char* verb, const char* file, const char* parameters) {
  shellCalls.push_back(std::string(verb ? verb : "") + "|" + (file ? file : "") + "|" + (parameters ? parameters : ""));
  return shellAnswer;
}

class Sending : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    link.title = "試験";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(&RecordBox);
    SetSendFailureSink(&TakeFailures);
    SendFolder::SetBaseForTesting(place.place.Folder("program"));
    boxes.clear();
    failures.clear();
  }
  void TearDown() override {
    SetSendFailureSink(nullptr);
    SetMessageBoxFunction(nullptr);
    SetMapiSendMailForTesting(nullptr);
    SetSendShellForTesting(nullptr);
    SendFolder::SetBaseForTesting("");
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  // An album of BMP photos of the given sizes, named as given, in a pane.
  PhxPane& Pane(const std::vector<std::pair<std::string, SIZE>>& photos) {
    const std::string folder = place.place.Folder("写真");
    for (const auto& p : photos)
      catalogtest::WriteBmp24(folder + "\\" + p.first, p.second.cx, p.second.cy, [](int x, int) { return x % 2 ? 0xFF0000u : 0x0000FFu; });
    PhxCategory* album = place.catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
    pane = std::make_unique<PhxPane>(nullptr, &place.catalog, album);
    return *pane;
  }
  SIZE PictureSize(const std::string& path) {
    ImageRecord image{};
    ReadImageFile(*place.formats, path.c_str(), nullptr, image, 0, nullptr, nullptr);
    const SIZE s{image.width, image.height};
    FreeImage(image);
    return s;
  }
  windowstest::AlbumPlace place;
  PhxAppLink link;
  std::unique_ptr<PhxPane> pane;
};

TEST(SendNames, StagedNamesAndFittedSizes) {
  suitetest::TempFolder base("送る名前");
  SendFolder::SetBaseForTesting(base.Path());
  const std::string folder = SendFolder::Path();
  EXPECT_EQ(base.Path() + "\\Tmp\\PhxSend\\", folder);
  EXPECT_TRUE(SendFolder::Owned());

  const std::string long300(300, 'x'), kana128 = [] {
    std::string s;
    for (int i = 0; i < 128; ++i) s += "あ";
    return s;
  }();
  struct {
    std::string name, safe;
  } names[] = {
      {"a:b*c?d\"e<f>g|h/i\\j", "a_b_c_d_e_f_g_h_i_j"},
      {"ﾊﾟﾝの写真", "パンの写真"},
      {long300, std::string(255, 'x')},
      {kana128, kana128.substr(0, 254)},  // never ends inside a character
  };
  for (const auto& c : names) EXPECT_EQ(c.safe, MakeSafeFileName(c.name)) << c.name;

  StagedPath staged;
  staged.Set("sea.JPG");
  EXPECT_EQ(folder + "sea.JPG", staged.Current());
  staged.Next();
  EXPECT_EQ(folder + "sea2.JPG", staged.Current());
  staged.Next();
  EXPECT_EQ("sea3.JPG", staged.FileName());
  // A name whose first character has the trail byte 0x5C stays whole.
  staged.Set("表紙.jpg");
  EXPECT_EQ("表紙.jpg", staged.FileName());
  staged.Next();
  EXPECT_EQ(folder + "表紙2.jpg", staged.Current());
  EXPECT_EQ("表紙2.jpg", staged.FileName());
  staged.Set(std::string(255, 'y') + ".JPG");
  staged.Next();
  EXPECT_EQ(std::string(254, 'y') + "2.JPG", staged.FileName());

  struct {
    int w, h, maxW, maxH, outW, outH;
  } sizes[] = {
      {641, 480, 640, 480, 640, 479}, {4000, 100, 200, 200, 200, 5}, {1, 4000, 200, 200, 1, 200},
      {3000, 2000, 640, 480, 640, 426}, {2000, 3000, 640, 480, 320, 480}, {100000, 100000, 640, 480, 480, 480},
  };
  for (const auto& c : sizes) {
    int32_t w = 0, h = 0;
    FitWithin(c.w, c.h, c.maxW, c.maxH, w, h);
    EXPECT_EQ(c.outW, w) << c.w << "x" << c.h;
    EXPECT_EQ(c.outH, h) << c.w << "x" << c.h;
  }
  SendFolder::SetBaseForTesting("");
}

// Large pictures: a photo over the size is reduced, one within keeps its size, and the same
// photo twice is staged under two names.
TEST_F(Sending, PicturesAreReducedAndNamedApart) {
  PhxPane& p = Pane({{"a.bmp", {641, 480}}, {"b.bmp", {40, 30}}});
  ASSERT_EQ(2, p.Count());
  auto send = CreateSendFiles(kSendLargePictures, 640, 480);
  ASSERT_TRUE(send->Run(p));
  ASSERT_EQ(2u, send->Files().size());
  const std::string folder = SendFolder::Path();
  EXPECT_EQ(folder + "a.JPG", send->Files()[0].path);
  EXPECT_EQ(folder + "b.JPG", send->Files()[1].path);
  EXPECT_TRUE(send->Files()[0].temporary);
  EXPECT_EQ(640, PictureSize(send->Files()[0].path).cx);
  EXPECT_EQ(479, PictureSize(send->Files()[0].path).cy);
  EXPECT_EQ(40, PictureSize(send->Files()[1].path).cx);
  EXPECT_TRUE(send->AddItem(p.Entry(1)));
  EXPECT_EQ(folder + "b2.JPG", send->Files().back().path);
  EXPECT_TRUE(failures.empty());

  // Esc while preparing: what was written goes, nothing is sent.
  auto cancelled = CreateSendFiles(kSendSmallPictures, 200, 200);
  SetCancelKeyPressed(true);
  EXPECT_FALSE(cancelled->Run(p));
  SetCancelKeyPressed(false);
  ASSERT_FALSE(cancelled->Files().empty());
  for (const auto& f : cancelled->Files()) EXPECT_FALSE(Exists(f.path)) << f.path;
}

// Originals: the photos' own files, never deleted; a photo gone from its folder is a row.
TEST_F(Sending, OriginalsAreThePhotosOwnFiles) {
  PhxPane& p = Pane({{"a.bmp", {8, 6}}, {"b.bmp", {8, 6}}, {"c.bmp", {8, 6}}});
  p.Entry(0)->SetMarked(true);
  p.Entry(2)->SetMarked(true);
  p.RefillFromAlbum();
  ASSERT_EQ(2, p.MarkedCount());
  ASSERT_TRUE(DeleteFileA(p.Entry(2)->GetFullPath().c_str()));
  auto send = CreateSendFiles(kSendFiles, 0, 0);
  ASSERT_TRUE(send->Run(p));
  ASSERT_EQ(1u, send->Files().size());
  EXPECT_EQ(p.Entry(0)->GetFullPath(), send->Files()[0].path);
  EXPECT_FALSE(send->Files()[0].temporary);
  ASSERT_EQ(1u, failures.size());
  EXPECT_EQ("c.bmp|ファイルが見つかりません。", failures[0]);
  send->DeleteTemporaries();
  EXPECT_TRUE(Exists(p.Entry(0)->GetFullPath()));
  // Esc: nothing is sent, and a photo's own file stays where it is.
  auto cancelled = CreateSendFiles(kSendFiles, 0, 0);
  SetCancelKeyPressed(true);
  EXPECT_FALSE(cancelled->Run(p));
  SetCancelKeyPressed(false);
  EXPECT_TRUE(Exists(p.Entry(0)->GetFullPath()));
}

// Seven photos make a sheet of two rows of 96, six to a row, white where nothing is drawn;
// a sheet that cannot hold them all refuses with 16011.
TEST_F(Sending, AListPictureOfThumbnails) {
  std::vector<std::pair<std::string, SIZE>> seven;
  for (int i = 0; i < 7; ++i) seven.push_back({std::to_string(i) + ".bmp", {64, 48}});
  PhxPane& p = Pane(seven);
  auto send = CreateSendFiles(kSendThumbnails, 0, 0);
  ASSERT_TRUE(send->Run(p));
  ASSERT_EQ(1u, send->Files().size());
  EXPECT_EQ(SendFolder::Path() + "一覧.JPG", send->Files()[0].path);
  ImageRecord sheet{};
  ReadImageFile(*place.formats, send->Files()[0].path.c_str(), nullptr, sheet, 0, nullptr, nullptr);
  EXPECT_EQ(576, sheet.width);
  EXPECT_EQ(192, sheet.height);
  // The second row's last cell is white (rows bottom-up in the record: row 0 is the bottom).
  const uint8_t* px = sheet.pixels + 570 * 3;
  EXPECT_GT(px[0] + px[1] + px[2], 3 * 240);
  FreeImage(sheet);

  const SelectedItems items(&p);
  try {
    WriteThumbnailSheet((SendFolder::Path() + "x.JPG").c_str(), items, 576, 96);
    ADD_FAILURE() << "seven thumbnails fit one row of six";
  } catch (const PhxException& e) {
    EXPECT_EQ("選択された画像が多すぎます。", e.Text());
  }
}

// Below 300 KB in all the files go without a question; from 300 KB the user is asked, and
// any answer but yes deletes what was staged and never a photo's own file.
int asked = 0;
uint32_t askedKB = 0;
int askAnswer = 7;
int Ask(HWND, int count, uint32_t kb, int) {
  ++asked;
  askedKB = kb;
  (void)count;
  return askAnswer;
}
TEST_F(Sending, TheQuestionComesAt300KB) {
  suitetest::TempFolder dir("確認");
  const std::string own = dir.File("own.jpg"), staged = dir.File("staged.jpg");
  struct {
    size_t ownBytes, stagedBytes;
    int answer;
    int result;
    int asks;
    uint32_t kb;
  } cases[] = {
      {298 * 1024, 1024, 7, 6, 0, 0},
      {298 * 1024, 1025, 7, 7, 1, 300},  // 1025 bytes count 2 KB
      {299 * 1024, 1024, 6, 6, 1, 300},
      {0, 1, 7, 6, 0, 0},
  };
  for (const auto& c : cases) {
    const std::vector<char> a(c.ownBytes, 'a'), b(c.stagedBytes, 'b');
    suitetest::WriteAll(own, a.data(), a.size());
    suitetest::WriteAll(staged, b.data(), b.size());
    auto send = CreateSendFiles(kSendFiles, 0, 0);
    send->AddFile(own, false);
    send->AddFile(staged, true);
    asked = 0;
    askAnswer = c.answer;
    EXPECT_EQ(c.result, send->Confirm(nullptr, 0, &Ask)) << c.ownBytes << "+" << c.stagedBytes;
    EXPECT_EQ(c.asks, asked);
    if (c.asks) EXPECT_EQ(c.kb, askedKB);
    EXPECT_TRUE(Exists(own));
    EXPECT_EQ(c.result == 6, Exists(staged));
  }
  auto empty = CreateSendFiles(kSendFiles, 0, 0);
  EXPECT_EQ(7, empty->Confirm(nullptr, 0, &Ask));
}

// The SendTo folder: shortcuts with a target and, with mail on, the mail item; each kind of
// target gets what it should.
TEST_F(Sending, EachKindOfTargetGetsTheFiles) {
  // The program has COM from its start; the test makes its own.
  ASSERT_HRESULT_SUCCEEDED(CoInitialize(nullptr));
  suitetest::TempFolder sendTo("送る先"), work("送る物");
  const std::string box = work.File("写真入れ");
  CreateDirectoryA(box.c_str(), nullptr);
  // The mail program lies in a folder with a space, and a decoy waits where an unquoted
  // command line would split it.
  CreateDirectoryA(work.File("メール ソフト").c_str(), nullptr);
  const std::string tool = work.File("OVSENDTOOL.EXE"), mailer = work.File("メール ソフト\\メーラー.EXE");
  const std::string decoy = work.File("メール.exe");
  for (const std::string& exe : {tool, mailer, decoy})
    ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\phxsend_tool_standin.exe").c_str(), exe.c_str(), FALSE));
  MakeShortcut(sendTo.File("写真入れ.lnk"), box);
  MakeShortcut(sendTo.File("OVSEND メール.lnk"), tool);
  MakeShortcut(sendTo.File("メーラー.lnk"), mailer);
  suitetest::WriteAll(sendTo.File("読んでね.txt"), "x", 1);
  suitetest::WriteAll(sendTo.File("メール.mapimail"), "", 0);

  auto captions = [&] {
    std::vector<SendTarget> targets = CollectSendTargets(sendTo.Path().c_str());
    std::vector<std::string> c;
    for (const SendTarget& t : targets) c.push_back(t.caption);
    std::sort(c.begin(), c.end());
    FreeSendTargetIcons(targets);
    return c;
  };
  {
    ProfileValue off("Mail", "MAPI", "0");
    const std::vector<std::string> c = captions();
    ASSERT_EQ(3u, c.size());
    for (const std::string& s : c) EXPECT_EQ(std::string::npos, s.find("mapimail")) << s;
  }
  ProfileValue on("Mail", "MAPI", "1");
  std::vector<SendTarget> targets = CollectSendTargets(sendTo.Path().c_str());
  ASSERT_EQ(4u, targets.size());
  auto find = [&](const char* part) -> const SendTarget& {
    for (const SendTarget& t : targets)
      if (t.parsingName.find(part) != std::string::npos) return t;
    ADD_FAILURE() << part;
    return targets[0];
  };
  const SendTarget& mailTarget = find(".mapimail");
  EXPECT_TRUE(mailTarget.mapi);
  EXPECT_EQ("(MAPI)", mailTarget.caption.substr(mailTarget.caption.size() - 6));

  const std::string own = work.File("own photo.jpg");
  suitetest::WriteAll(own, "own", 3);
  auto prepared = [&] {
    auto send = CreateSendFiles(kSendFiles, 0, 0);
    StagedPath staged;
    staged.Set("staged.JPG");
    suitetest::WriteAll(staged.Current(), "staged", 6);
    send->AddFile(own, false);
    send->AddFile(staged.Current(), true);
    return send;
  };

  // A folder: copies, then the staged file goes and the own one stays.
  auto toFolder = prepared();
  toFolder->Deliver(find("写真入れ"), nullptr);
  EXPECT_EQ("own", Read(box + "\\own photo.jpg"));
  EXPECT_EQ("staged", Read(box + "\\staged.JPG"));
  EXPECT_FALSE(Exists(toFolder->Files()[1].path));
  EXPECT_TRUE(Exists(own));

  // Our own send tool: the marker and the short paths; any other program only the paths.
  for (const char* which : {"OVSEND", "メーラー.lnk"}) {
    auto toProgram = prepared();
    const SendTarget& t = find(which);
    const std::string exe = which == std::string("OVSEND") ? tool : mailer;
    DeleteFileA((exe + ".cmdline").c_str());
    toProgram->Deliver(t, nullptr);
    ASSERT_TRUE(Exists(exe + ".cmdline")) << which;
    // The shortcut gives its program's path as it is (the system may give no short form).
    const std::string program = GetShortcutTarget(t.parsingName, true);
    EXPECT_EQ(ShortOf(exe), ShortOf(program));
    const std::string expected = "\"" + program + "\" " + (exe == tool ? "/AOMSENDE/3 " : "") + ShortOf(own) + " " +
                                 ShortOf(toProgram->Files()[1].path);
    EXPECT_EQ(expected, Read(exe + ".cmdline"));
    EXPECT_TRUE(Exists(toProgram->Files()[1].path));  // the program may read it later
  }
  EXPECT_FALSE(Exists(decoy + ".cmdline"));
  EXPECT_TRUE(boxes.empty());

  // The mail item: one attachment per file.
  SetMapiSendMailForTesting(&RecordMail);
  mail = {};
  mailAnswer = 0;
  HWND owner = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  prepared()->Deliver(mailTarget, owner);
  EXPECT_EQ(1, mail.calls);
  EXPECT_EQ(2u, mail.paths.size());
  DestroyWindow(owner);

  // The default printer prints; a print that does not start is told.
  ProfileValue printer("windows", "device", "試験プリンタ,winspool,LPT1:");
  SendTarget printerTarget{"試験プリンタ", "試験プリンタ", false, nullptr};
  SetSendShellForTesting(&RecordShell);
  shellCalls.clear();
  auto printed = prepared();
  printed->Deliver(printerTarget, nullptr);
  ASSERT_EQ(1u, shellCalls.size());
  EXPECT_EQ("print|" + ShortOf(own) + " " + ShortOf(printed->Files()[1].path) + "|", shellCalls[0]);
  shellAnswer = false;
  printed->Deliver(printerTarget, nullptr);
  shellAnswer = true;
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("試験プリンタを起動することができませんでした。", boxes[0]);
  FreeSendTargetIcons(targets);
  CoUninitialize();
}

// An argument text longer than 256 bytes warns once and the send goes on; 256 bytes do not.
TEST_F(Sending, ALongCommandLineWarnsOnce) {
  suitetest::TempFolder work("長い");
  const std::string folder = ShortOf(work.Path());
  SetSendShellForTesting(&RecordShell);
  SendTarget plain{work.File("plain.txt"), "plain", false, nullptr};
  const size_t f = folder.size() + 1;  // the folder and its backslash
  for (size_t wanted : {size_t(256), size_t(257)}) {
    // k files "A.TXT" .. "AXXXXXXX.TXT", whose short forms are themselves, come to exactly
    // `wanted` bytes with the spaces between them.
    size_t k = 1;
    while (k * (f + 12) + (k - 1) < wanted) ++k;
    size_t bases = wanted - (k - 1) - k * (f + 4);
    ASSERT_GE(bases, k);
    auto send = CreateSendFiles(kSendFiles, 0, 0);
    for (size_t i = 0; i < k; ++i) {
      const size_t len = std::min<size_t>(8, bases - (k - 1 - i));
      bases -= len;
      const std::string p = folder + "\\" + char('A' + i) + std::string(len - 1, 'X') + ".TXT";
      suitetest::WriteAll(p, "x", 1);
      send->AddFile(p, false);
    }
    boxes.clear();
    shellCalls.clear();
    send->Deliver(plain, nullptr);
    ASSERT_EQ(1u, shellCalls.size());
    EXPECT_EQ(wanted, shellCalls[0].size() - shellCalls[0].find('|', 1) - 1) << shellCalls[0];
    EXPECT_EQ(wanted == 257 ? 1u : 0u, boxes.size());
    if (!boxes.empty())
      EXPECT_EQ("コマンドラインが長すぎるので、お使いのメールソフトによっては正常に動作しない場合があります。", boxes[0]);
  }
}

TEST(SendCommandLines, ProgramsAndPathsStayWhole) {
  struct {
    const char* program;
    const char* expected;
  } lines[] = {
      {"C:\\PROGRA~1\\MAIL.EXE", "\"C:\\PROGRA~1\\MAIL.EXE\" A B"},
      {"C:\\My Tools\\mail.exe", "\"C:\\My Tools\\mail.exe\" A B"},
      {"C:\\MAIL.EXE %1", "\"C:\\MAIL.EXE\" A B"},
      {"\"C:\\My Mail\\M.EXE\" \"%1\"", "\"C:\\My Mail\\M.EXE\" A B"},
  };
  for (const auto& c : lines) EXPECT_EQ(c.expected, ShortcutCommandLine(c.program, "A B")) << c.program;
  // A path with no short form keeps its spaces inside quotes; others stay as they are.
  SendTarget tool{"C:\\SendTo\\om_send mail.lnk", "x", false, nullptr};
  EXPECT_TRUE(IsOwnSendTool(tool.parsingName));
  EXPECT_FALSE(IsOwnSendTool("C:\\SendTo\\mail OVSEND.lnk"));
  EXPECT_EQ("/AOMSENDE/3 \"C:\\no such\\a b.jpg\" C:\\NOSUCH\\A.JPG",
            SendArgumentText(tool, {"C:\\no such\\a b.jpg", "C:\\NOSUCH\\A.JPG"}));
}

// The mail message: no recipient, no subject, one attachment per word at no place in the
// text, named by the mail program; a word longer than any fixed slot arrives whole. A cancel
// and a refused logon are silent; other answers and a missing mail library are told.
TEST_F(Sending, TheMailMessage) {
  ProfileValue on("Mail", "MAPI", "1");
  SetMapiSendMailForTesting(&RecordMail);
  HWND owner = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const std::string longPath = "C:\\" + std::string(290, 'p') + ".JPG";
  mail = {};
  mailAnswer = 0;
  EXPECT_TRUE(MapiSendMail("C:\\A.JPG " + longPath + " \"C:\\x y\\c.jpg\"", owner, "メール"));
  EXPECT_EQ(1, mail.calls);
  EXPECT_EQ(ULONG_PTR(owner), mail.ui);
  EXPECT_EQ(FLAGS(0x9), mail.flags);
  EXPECT_EQ(0u, mail.recipients);
  EXPECT_FALSE(mail.subject);
  EXPECT_EQ((std::vector<std::string>{"C:\\A.JPG", longPath, "C:\\x y\\c.jpg"}), mail.paths);
  EXPECT_EQ((std::vector<ULONG>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), mail.positions);
  EXPECT_EQ((std::vector<std::string>{"", "", ""}), mail.names);
  EXPECT_TRUE(boxes.empty());

  struct {
    ULONG answer;
    bool result;
    size_t boxes;
  } answers[] = {{1, true, 0}, {3, true, 0}, {2, false, 1}, {17, false, 1}};
  for (const auto& a : answers) {
    boxes.clear();
    mailAnswer = a.answer;
    EXPECT_EQ(a.result, MapiSendMail("C:\\A.JPG", owner, "メール")) << a.answer;
    ASSERT_EQ(a.boxes, boxes.size()) << a.answer;
    if (a.boxes) EXPECT_EQ("メールを起動することができませんでした。", boxes[0]);
  }
  {
    ProfileValue off("Mail", "MAPI", "0");
    mail = {};
    EXPECT_TRUE(MapiSendMail("C:\\A.JPG", owner, "メール"));
    EXPECT_EQ(0, mail.calls);
  }
  DestroyWindow(owner);
}

// At the program's end the staging folder loses files older than an hour; a folder that
// could not be made falls back to the program folder, which is never cleaned.
TEST(SendFolderCleanUp, OldFilesGoOnlyFromTheStagingFolder) {
  suitetest::TempFolder base("送る後");
  auto age = [](const std::string& path, int hours) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= uint64_t(hours) * 3600 * 10000000ull;
    FILETIME then{t.LowPart, t.HighPart};
    SetFileTime(f, nullptr, nullptr, &then);
    CloseHandle(f);
  };
  SendFolder::SetBaseForTesting(base.Path());
  SendFolder::Start();
  const std::string folder = SendFolder::Path();
  suitetest::WriteAll(folder + "old.JPG", "o", 1);
  suitetest::WriteAll(folder + "new.JPG", "n", 1);
  age(folder + "old.JPG", 3);
  SendFolder::End();
  EXPECT_FALSE(Exists(folder + "old.JPG"));
  EXPECT_TRUE(Exists(folder + "new.JPG"));

  suitetest::TempFolder blocked("送る塞");
  suitetest::WriteAll(blocked.File("Tmp"), "a file where the folder would go", 32);
  suitetest::WriteAll(blocked.File("photo.jpg"), "p", 1);
  age(blocked.File("photo.jpg"), 3);
  SendFolder::SetBaseForTesting(blocked.Path());
  SendFolder::Start();
  EXPECT_EQ(blocked.Path() + "\\", SendFolder::Path());
  EXPECT_FALSE(SendFolder::Owned());
  SendFolder::End();
  EXPECT_TRUE(Exists(blocked.File("photo.jpg")));
  SendFolder::SetBaseForTesting("");
}

}  // namespace
