// The editable document in the running application: its messages, untitled numbers, copy
// names, the close question and the album-edit File menu, saving that fails, the OLE
// answers called directly with sound and hostile blocks, and the stored masks with their
// files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/SharedApplication.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/MaskList.h"
#include "rtx/document/PictureDrawing.h"
#include "rtx/files/ClipBlock.h"
#include "rtx/files/FormatHost.h"
#include "rtx/files/QrpFile.h"
#include "rtx/files/SaveImageDialog.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/controls/RtxPrinter.h"

namespace {

std::vector<std::string> gBoxes;
int gBoxAnswer = IDNO;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return gBoxAnswer;
}

std::string gDialogPath;
std::string gProposed;  // the name the last dialog was offered
int gDialogCalls = 0;
std::string gOfferedHeading;  // the heading the last dialog was offered
std::string gTypedHeading;    // what the dialog answers in its heading box, when set
int AnswerSaveDialog(char* path, char* title) {
  ++gDialogCalls;
  gProposed = path;
  gOfferedHeading = title;
  if (!gTypedHeading.empty()) lstrcpynA(title, gTypedHeading.c_str(), 61);
  if (gDialogPath.empty()) return -1;
  lstrcpynA(path, gDialogPath.c_str(), MAX_PATH);
  return 1;
}

class EditDocuments : public ::testing::Test {
 protected:
  static void Prepare() { SetMenuMode(2); }
  static void SetUpTestSuite() { rtxtest::SharedApplication::Start("editdoc", nullptr, Prepare, true); }
  static void TearDownTestSuite() { rtxtest::SharedApplication::Stop(); }
  void SetUp() override {
    ASSERT_TRUE(rtxtest::SharedApplication::Running());
    rtxtest::SharedApplication::PutBackStart();
    maker = rtxtest::SharedApplication::Maker();
    SetSaveDialogRunner(AnswerSaveDialog);
    before = SetClasslibMessageBoxHook(RecordBox);
    gBoxes.clear();
    gBoxAnswer = IDNO;
    gDialogPath.clear();
    gDialogCalls = 0;
    gTypedHeading.clear();
  }
  void TearDown() override {
    gBoxAnswer = IDNO;
    for (int i = app.CountDocuments() - 1; i >= 0; --i)
      if (auto* d = dynamic_cast<VDefData*>(app.DocumentAt(i))) d->Picture()->flags &= ~0xE0000000u;
    if (TheClient) TheClient->CanClose();
    SetClasslibMessageBoxHook(before);
    SetSaveDialogRunner(nullptr);
    rtxtest::SharedApplication::CloseMadeDocuments();
    ResetSettingsToFactory();
  }
  VDefEditData* Blank() { return dynamic_cast<VDefEditData*>(maker->NewBlank()); }
  VDefEditData* Open(const std::string& path) {
    return dynamic_cast<VDefEditData*>(app.OpenDocumentFile(path.c_str(), false, nullptr, nullptr));
  }

  suitetest::TempFolder dir{"editdoc"};  // the case's files, apart from the other cases'
  QuorAppl& app = rtxtest::SharedApplication::App();
  ImageDocumentMaker* maker = nullptr;
  TMessageBoxHook before = nullptr;
};

// A small full-colour picture in the program's own file.
bool WriteNative(const std::string& path, int w, int h, uint8_t value) {
  std::vector<unsigned char> plane(PlaneRowBytes(w, 24) * (size_t)h, value);
  Colorpctldef record = {};
  record.bits = 24;
  record.width = (uint32_t)w;
  record.height = (uint32_t)h;
  record.rowBytes = (int32_t)PlaneRowBytes(w, 24);
  record.planeSize = (uint32_t)plane.size();
  record.pixels = plane.data();
  PalletDef palette[PALLET_ENTRIES] = {};
  return SaveImageFile(path.c_str(), "test", &record, palette) != 0;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string TitleOf(RDocData* d) {
  char title[MAX_PATH] = "";
  d->GetTitle(title);
  return title;
}

// ---- texts ---------------------------------------------------------------------------------

TEST_F(EditDocuments, MessagesOfOpeningSavingAndClosing) {
  const struct { unsigned id; const char* text; } table[] = {
      {6131, "データを正しく読み込めませんでした。"},
      {6132, "データを正しく書き込めませんでした。"},
      {6134, "メモリが確保できません。"},
      {6137, "%s ファイルがありません。"},
      {6138, "読み込みが禁止されています。"},
      {10201, "作業メモリが確保できません。"},
      {10202, "データが大きすぎます。"},
      {10252, "マスク操作の取り消しができないため、取り消し領域をクリアします。"},
      {10255, "%s は変更されています。保存しますか？"},
      {10256, "%s (マスク)"},
      {10257, "%s は変更されています。更新しますか？"},
      {10258, "%s をクリップボードへコピーします。よろしいですか？"},
      {10260, "%s を更新します。よろしいですか？"},
      {10261, "%s は参照専用ファイルです。"},
      {10262, "%s は同名での保存が制限されています。"},
      {10263, "指定されたファイルは同名で編集されています。"},
      {10266, "%s (撮影情報あり)を更新します。よろしいですか？"},
      {20003, "更新(&U)"},
      {20005, "閉じて戻る(&C)\tCtrl+F4"},
  };
  for (const auto& row : table) EXPECT_EQ(row.text, TXOwl::ResourceIdToString(nullptr, row.id)) << row.id;
}

TEST_F(EditDocuments, UntitledNumbersAreReusedAndTitlesCarryThem) {
  // The start made 画像1.
  ASSERT_EQ(1, app.CountDocuments());
  auto* first = dynamic_cast<VDefEditData*>(app.DocumentAt(0));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1, first->UntitledNumber());
  EXPECT_EQ("画像1", TitleOf(first));
  VDefEditData* second = Blank();
  VDefEditData* third = Blank();
  EXPECT_EQ(2, second->UntitledNumber());
  EXPECT_EQ(3, third->UntitledNumber());
  EXPECT_EQ("画像3", TitleOf(third));
  EXPECT_EQ(3, LastUntitledNumber());

  delete second;
  VDefEditData* again = Blank();
  EXPECT_EQ(2, again->UntitledNumber());
  delete third;
  EXPECT_EQ(2, LastUntitledNumber());
  VDefEditData* next = Blank();
  EXPECT_EQ(3, next->UntitledNumber());
  EXPECT_EQ(next, FindEditDocumentByNumber(3));

  // A path releases the number.
  next->SetPath(dir.File("名前.qrp").c_str());
  EXPECT_EQ(0, next->UntitledNumber());
  EXPECT_EQ(2, LastUntitledNumber());
  EXPECT_EQ("名前.qrp", TitleOf(next));
}

// A picture read back from its backup is changed (its only copy is in memory) and keeps the
// name the backup was written under; an untitled picture's backup gives a new number.
TEST_F(EditDocuments, RecoveredPicturesAreChangedAndKeepTheirBackupsName) {
  ASSERT_NE(nullptr, BackupFolderOrNull());
  const struct {
    const char* file;
    const char* title;  // empty: the next untitled number
  } table[] = {
      {"写真.@01", "写真"},
      {"表ソ(2).@02", "表ソ(2)"},
      {"画像7.@01", ""},
      {"画像.@01", "画像"},
  };
  for (const auto& c : table) {
    const std::string path = std::string(BackupFolderOrNull()) + c.file;
    ASSERT_TRUE(WriteNative(path, 3, 2, 0x40)) << c.file;
    auto* d = dynamic_cast<VDefEditData*>(app.OpenDocumentFile(path.c_str(), false, nullptr, nullptr, true));
    ::DeleteFileA(path.c_str());
    ASSERT_NE(nullptr, d) << c.file;
    EXPECT_TRUE(d->GetPath().empty()) << c.file;
    EXPECT_TRUE(d->IsModified()) << c.file;
    EXPECT_TRUE(d->Backup()->NeedsBackup()) << c.file;
    const std::string expected = *c.title ? c.title : "画像" + std::to_string(d->UntitledNumber());
    if (!*c.title) EXPECT_GT(d->UntitledNumber(), 0);
    EXPECT_EQ(expected, TitleOf(d)) << c.file;
    ASSERT_NE(nullptr, d->FirstWindow());
    char caption[MAX_PATH] = "";
    GetWindowTextA(d->FirstWindow()->HWindow, caption, sizeof caption);
    EXPECT_EQ(expected + " *", std::string(caption)) << c.file;
    // Closing asks about it under that name; Cancel keeps it.
    gBoxes.clear();
    gBoxAnswer = IDCANCEL;
    EXPECT_FALSE(d->CanClose(true)) << c.file;
    ASSERT_EQ(1u, gBoxes.size()) << c.file;
    EXPECT_EQ(expected + " は変更されています。保存しますか？", gBoxes[0]);
    // Its next backup goes under the same name.
    EXPECT_EQ(expected, d->BackupBaseName());
  }
}

// A change no operation flagged for the backup (a command that remade the picture) is
// backed up all the same once, and again after the next save and change.
TEST_F(EditDocuments, UnsavedChangesAreBackedUpWhateverMadeThem) {
  const std::string path = dir.File("変更.qrp");
  ASSERT_TRUE(WriteNative(path, 3, 2, 0x40));
  VDefEditData* d = Open(path);
  ASSERT_NE(nullptr, d);
  EXPECT_FALSE(d->Backup()->NeedsBackup()) << "a picture as its file holds it";
  d->Picture()->flags |= kPictPixelsChanged;  // as the size, canvas and depth commands mark it
  ASSERT_TRUE(d->IsModified());
  EXPECT_TRUE(d->Backup()->NeedsBackup());
  ASSERT_TRUE(d->Backup()->WriteBackup());
  const std::string backup = d->Backup()->Path();
  EXPECT_TRUE(Exists(backup));
  EXPECT_FALSE(d->Backup()->NeedsBackup()) << "the backup holds the change";
  // Saved, then changed again the same way: a new backup is due.
  gDialogPath = path;
  ASSERT_TRUE(SaveDocumentAs(d, path.c_str(), d->GetFormatName().c_str(), false));
  EXPECT_FALSE(d->Backup()->NeedsBackup());
  d->Picture()->flags |= kPictPixelsChanged;
  EXPECT_TRUE(d->Backup()->NeedsBackup());
  d->Picture()->flags &= ~kPictPixelsChanged;
  d->Backup()->DeleteFile();
}

TEST_F(EditDocuments, CopyNamesCountOnPastOpenDocumentsAndFiles) {
  const std::string b = dir.File("B.QRP");
  EXPECT_EQ(dir.File("B(2).QRP"), NextFreeCopyName(b.c_str()));
  ASSERT_TRUE(suitetest::WriteAll(dir.File("B(2).QRP"), "x", 1));
  EXPECT_EQ(dir.File("B(3).QRP"), NextFreeCopyName(b.c_str()));
  VDefEditData* open = Blank();
  open->SetPath(dir.File("B(3).QRP").c_str());
  EXPECT_EQ(dir.File("B(4).QRP"), NextFreeCopyName(b.c_str()));
  ASSERT_TRUE(CreateDirectoryA(dir.File("B(4).QRP").c_str(), nullptr));
  EXPECT_EQ(dir.File("B(5).QRP"), NextFreeCopyName(b.c_str()));
  // A long double-byte name is cut at whole characters within 255 bytes.
  std::string longName;
  for (int i = 0; i < 130; ++i) longName += "画";
  const std::string cut = NextFreeCopyName(("C:\\" + longName + ".QRP").c_str());
  const std::string name = cut.substr(3, cut.size() - 3 - 4);
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ("(2)", name.substr(name.size() - 3));
  EXPECT_EQ(0u, (name.size() - 3) % 2);
}

TEST_F(EditDocuments, CopiesTakeTheNextFreeNameAndTheSaveDialogStartsFromThePath) {
  VDefEditData* source = Blank();
  source->SetPath(dir.File("B.QRP").c_str());
  source->SetFormatName("QRP");
  source->Picture()->converterOption = 0x1234;
  VDefEditData* copy = Blank();
  copy->Picture()->flags |= kPictPixelsChanged;
  DeriveCopyName(copy, source);
  EXPECT_EQ(dir.File("B(2).QRP"), copy->GetPath());
  EXPECT_EQ("QRP", copy->GetFormatName());
  EXPECT_FALSE(copy->IsModified());
  EXPECT_EQ(0x1234u, copy->Picture()->converterOption);
  EXPECT_EQ(0, copy->UntitledNumber());

  const struct { const char* path; const char* folder; const char* extension; const char* name; } table[] = {
      {"C:\\写真\\b.qrp", "C:\\写真\\", "qrp", "b.qrp"},
      {"C:\\写真\\b.xyz", "C:\\写真\\", "QRP", "b.QRP"},
      {"", "C:\\既定\\", "QRP", ""},
  };
  for (const auto& row : table) {
    const SaveDialogStart start = SaveDialogStartFor(row.path, "C:\\既定\\");
    EXPECT_EQ(row.folder, start.folder) << row.path;
    EXPECT_EQ(row.extension, start.extension) << row.path;
    EXPECT_EQ(row.name, start.fileName) << row.path;
  }
}

TEST_F(EditDocuments, AlbumEditFileMenu) {
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 24339, "閉じる(&C)");
  AppendMenuA(file, MF_STRING, 24333, "上書き保存(&S)");
  AppendMenuA(file, MF_STRING, 24310, "終了(&X)");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "ファイル(&F)");
  AdaptAlbumFileMenu(bar, GetModuleHandleA(nullptr));
  char text[64] = "";
  GetMenuStringA(file, 24339, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("閉じて戻る(&C)\tCtrl+F4", text);
  EXPECT_EQ(0, GetMenuStringA(file, 24333, text, sizeof text, MF_BYCOMMAND));
  GetMenuStringA(file, CM_RTX_ALBUM_UPDATE, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("更新(&U)", text);
  DestroyMenu(bar);
}

// ---- closing and saving --------------------------------------------------------------------

TEST_F(EditDocuments, TheCloseQuestionAndABoxThatCannotBeShown) {
  VDefEditData* d = Blank();
  d->Picture()->flags |= kPictPixelsChanged;
  // A question box that fails counts as Cancel: nothing is discarded.
  gBoxAnswer = 0;
  EXPECT_EQ(IDCANCEL, AskAboutDocument(d, kMsgAskSave));
  EXPECT_FALSE(d->CanClose(true));
  ASSERT_FALSE(gBoxes.empty());
  EXPECT_EQ("画像2 は変更されています。保存しますか？", gBoxes.back());
  gBoxAnswer = IDCANCEL;
  EXPECT_FALSE(d->CanClose(true));
  // Yes with a cancelled save dialog keeps the document.
  gBoxAnswer = IDYES;
  EXPECT_FALSE(d->CanClose(true));
  EXPECT_EQ(1, gDialogCalls);
  // Yes with a name saves and closes.
  gDialogPath = dir.File("閉じる.qrp");
  EXPECT_TRUE(d->CanClose(true));
  EXPECT_TRUE(Exists(gDialogPath));
  EXPECT_FALSE(d->IsModified());
  EXPECT_EQ(gDialogPath, d->GetPath());
  // No closes without saving.
  VDefEditData* e = Blank();
  e->Picture()->flags |= kPictMaskChanged;
  gBoxAnswer = IDNO;
  EXPECT_TRUE(e->CanClose(true));
  EXPECT_EQ(2, gDialogCalls);
}

TEST_F(EditDocuments, AClipDocumentOffersTheClipboardInsteadOfAFile) {
  VDefEditData* d = Blank();
  d->Picture()->flags |= kPictClipDocument | kPictPixelsChanged;
  EXPECT_EQ("画像2 (ｸﾘｯﾌﾟ)", TitleOf(d));
  gBoxAnswer = IDCANCEL;
  EXPECT_FALSE(d->CanClose(true));
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("画像2 (ｸﾘｯﾌﾟ) をクリップボードへコピーします。よろしいですか？", gBoxes[0]);
  gBoxAnswer = IDYES;
  EXPECT_TRUE(d->CanClose(true));
  EXPECT_EQ(0, gDialogCalls);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE native = GetClipboardData(RegisterClipboardFormatA("Native"));
  ASSERT_NE(nullptr, native);
  auto* head = static_cast<const PrivateClipBlock*>(GlobalLock(native));
  EXPECT_EQ(d->Picture()->width, head->width);
  EXPECT_EQ(0, std::memcmp(ClipBlockBits(head), d->Picture()->pixels, d->Picture()->pixelBytes));
  GlobalUnlock(native);
  EXPECT_NE(nullptr, GetClipboardData(CF_DIB));
  EmptyClipboard();
  CloseClipboard();
}

TEST_F(EditDocuments, SaveAsThroughTheCommandWritesTheActivePicture) {
  VDefEditData* d = Blank();
  ASSERT_NE(nullptr, d->FirstWindow());
  gDialogPath = dir.File("別名.qrp");
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_SAVE_AS, 0);
  EXPECT_TRUE(Exists(gDialogPath));
  EXPECT_EQ(gDialogPath, d->GetPath());
  EXPECT_EQ("別名.qrp", TitleOf(d));
}

// Save As proposes the title with ".qrp" for an untitled picture; once a file was saved
// under an extension, a one-layer picture without a mask plane is offered that extension
// (added to a path that has none), one with a mask plane ".qrp" still; a picture the album
// program handed over "RTXIMAGE.QRP".
TEST_F(EditDocuments, SaveAsProposesANameForEveryPicture) {
  LastSaveExtension.clear();
  NewImageColourKind.Set(3);
  VDefEditData* d = Blank();
  const std::string title = TitleOf(d);
  EXPECT_EQ(title + ".qrp", ProposedSaveName(d));
  LastSaveExtension = ".bmp";
  EXPECT_EQ(title + ".bmp", ProposedSaveName(d));
  d->SetPath(dir.File("名前なし").c_str());
  EXPECT_EQ(dir.File("名前なし.bmp"), ProposedSaveName(d));
  d->SetPath(dir.File("表.jpg").c_str());
  EXPECT_EQ(dir.File("表.jpg"), ProposedSaveName(d));
  VDefEditData* masked = Blank();
  ASSERT_TRUE(AllocPictMaskPlane(masked->Picture()));
  EXPECT_EQ(TitleOf(masked) + ".qrp", ProposedSaveName(masked));
  VDefEditData album(&app, true, nullptr);
  EXPECT_EQ("RTXIMAGE.QRP", ProposedSaveName(&album));
  LastSaveExtension.clear();
}

// 上書き保存 (and the tool bar's 保存) on an untitled picture is Save As with the proposed
// name; the extension of the file written is offered next time.
TEST_F(EditDocuments, SaveOnAnUntitledPictureAsksForAName) {
  LastSaveExtension.clear();
  VDefEditData* d = Blank();
  ASSERT_NE(nullptr, d->FirstWindow());
  const std::string title = TitleOf(d);
  gDialogPath = dir.File("初めて.bmp");
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_SAVE, 0);
  EXPECT_EQ(1, gDialogCalls);
  EXPECT_EQ(title + ".qrp", gProposed);
  EXPECT_TRUE(Exists(gDialogPath));
  EXPECT_EQ(gDialogPath, d->GetPath());
  EXPECT_EQ(".bmp", LastSaveExtension);
  // Saved again under its name: no question.
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_SAVE, 0);
  EXPECT_EQ(1, gDialogCalls);
  VDefEditData* next = Blank();
  ASSERT_NE(nullptr, next->FirstWindow());
  gDialogPath.clear();  // cancelled
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_SAVE, 0);
  EXPECT_EQ(2, gDialogCalls);
  EXPECT_EQ(TitleOf(next) + ".bmp", gProposed);
  EXPECT_TRUE(next->GetPath().empty());
  LastSaveExtension.clear();
}

// The heading a file holds is offered by Save As; the one typed there is written with the
// picture (and with its automatic backup) and read back with the file.
TEST_F(EditDocuments, TheHeadingTypedInTheSaveDialogIsWrittenAndReadBack) {
  const std::string first = dir.File("見出し.qrp");
  ASSERT_TRUE(WriteNative(first, 3, 2, 0x40));
  VDefEditData* d = Open(first);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("test", d->Heading()) << "the heading the file was written with";
  gDialogPath = dir.File("caption.qrp");
  gTypedHeading = "caption six";
  ASSERT_TRUE(SaveDocumentWithDialog(d));
  EXPECT_EQ("test", gOfferedHeading);
  EXPECT_EQ("caption six", d->Heading());
  char title[256] = "";
  ReadFileInfoBlock(gDialogPath.c_str(), title);
  EXPECT_STREQ("caption six", title);
  // Written again under its name, and as a backup, it keeps the heading.
  d->Picture()->flags |= kPictPixelsChanged | kPictChangedSinceBackup;
  ASSERT_TRUE(d->Backup()->WriteBackup());
  QrpContent backup;
  ASSERT_EQ(kQrpOk, ReadQrpFile(d->Backup()->Path().c_str(), backup, nullptr));
  EXPECT_STREQ("caption six", backup.title);
  d->Backup()->DeleteFile();
  ASSERT_TRUE(SaveDocumentAs(d, gDialogPath.c_str(), d->GetFormatName().c_str(), false));
  title[0] = 0;
  ReadFileInfoBlock(gDialogPath.c_str(), title);
  EXPECT_STREQ("caption six", title);
  // Opened again: Save As offers it.
  const std::string saved = gDialogPath;
  delete d;
  VDefEditData* again = Open(saved);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ("caption six", again->Heading());
  gDialogPath = dir.File("twice.qrp");
  gTypedHeading.clear();
  ASSERT_TRUE(SaveDocumentWithDialog(again));
  EXPECT_EQ("caption six", gOfferedHeading);
  title[0] = 0;
  ReadFileInfoBlock(gDialogPath.c_str(), title);
  EXPECT_STREQ("caption six", title);
}

// A heading too long for its field is cut on whole characters: to 63 bytes kept with the
// picture, to 60 offered in the save dialog; a double-byte character that would not fit
// goes whole.
TEST_F(EditDocuments, ALongHeadingIsCutOnWholeCharacters) {
  VDefEditData* d = Blank();
  ASSERT_NE(nullptr, d);
  struct Case {
    std::string given, kept, offered;
  } const cases[] = {
      {std::string(62, 'a') + "あい", std::string(62, 'a'), std::string(60, 'a')},
      {std::string(61, 'a') + "あい", std::string(61, 'a') + "あ", std::string(60, 'a')},
      {std::string(59, 'h') + "あ", std::string(59, 'h') + "あ", std::string(59, 'h')},
      {"見出し" + std::string(60, 'x'), "見出し" + std::string(57, 'x'), "見出し" + std::string(54, 'x')},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    d->SetHeading(c.given.c_str());
    EXPECT_EQ(c.kept, d->Heading());
    gDialogPath = dir.File("cut" + std::to_string(++n) + ".qrp");
    gTypedHeading.clear();
    ASSERT_TRUE(SaveDocumentWithDialog(d));
    EXPECT_EQ(c.offered, gOfferedHeading);
  }
}

// A new picture of every colour kind takes the resolution the New dialog shows: the
// factory's 180 dots per inch, or what the user typed.
TEST_F(EditDocuments, NewPicturesTakeTheResolutionOfTheNewDialog) {
  ResetSettingsToFactory();
  ASSERT_EQ(180, NewImageResolutionX.Get());
  ASSERT_EQ(180, NewImageResolutionY.Get());
  for (int kind : {3, 4, 2, 1, 0}) {
    SCOPED_TRACE(kind);
    NewImageColourKind.Set((uint8_t)kind);
    NewImageResolutionX.Set(180);
    NewImageResolutionY.Set(180);
    VDefEditData* d = Blank();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(180, d->Picture()->xDpi);
    EXPECT_EQ(180, d->Picture()->yDpi);
    NewImageResolutionX.Set(300);
    NewImageResolutionY.Set(150);
    VDefEditData* typed = Blank();
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ(300, typed->Picture()->xDpi);
    EXPECT_EQ(150, typed->Picture()->yDpi);
  }
}

// A new picture takes the pen options, the fill gradation byte and (full colour) the two
// gradations the settings keep, and the printer's default page settings; a palette picture
// drops the soft and fade bits and the pen bits that need full colour.
TEST_F(EditDocuments, NewPicturesTakeThePenOptionsGradationsAndThePrintersPage) {
  DrawOptionByte.Set(0xC3);
  DrawModeByte.Set(1);
  PenOptionWord.Set(0x1842);
  for (int i = 0; i < 108; ++i) ProgramSettings[kGradationSettingsOffset + i] = (uint8_t)(i * 7 + 1);
  const PageSettings& page = ProgramPrinter().DefaultPageSettings();
  EXPECT_EQ(1500, page.marginLeft);
  EXPECT_EQ(1500, page.marginBottom);
  struct Kind {
    int kind;  // the New dialog's colour kind
    uint8_t option;
    uint16_t pen;
    bool gradations;
  };
  for (const Kind& k : {Kind{3, 0xC3, 0x1842, true}, Kind{4, 0xC3, 0x1842, false}, Kind{2, 0x03, 0x0102, false},
                        Kind{0, 0x03, 0x0102, false}}) {
    SCOPED_TRACE(k.kind);
    NewImageColourKind.Set((uint8_t)k.kind);
    VDefEditData* d = Blank();
    ASSERT_NE(nullptr, d);
    const vdatadef* p = d->Picture();
    EXPECT_EQ(k.option, p->drawColours[25]);
    EXPECT_EQ(1, p->drawColours[26]);
    uint16_t pen = 0;
    std::memcpy(&pen, p->drawColours + 30, 2);
    EXPECT_EQ(k.pen, pen);
    EXPECT_EQ(k.gradations, std::memcmp(p->gradations, ProgramSettings + kGradationSettingsOffset, 108) == 0);
    EXPECT_EQ(0, std::memcmp(p->printInfo, &page, sizeof p->printInfo));
  }
  // An opened photo gets the same.
  const std::string photo = dir.File("photo.qrp");
  ASSERT_TRUE(WriteNative(photo, 8, 6, 0x40));
  VDefEditData* opened = Open(photo);
  ASSERT_NE(nullptr, opened);
  EXPECT_EQ(0xC3, opened->Picture()->drawColours[25]);
  EXPECT_EQ(0, std::memcmp(opened->Picture()->printInfo, &page, sizeof page));
}

// The OLE 1 server's entries as a container's library calls them: Open reads the file and
// serves it linked; CreateFromTemplate serves a copy of the template, embedded, without the
// template's path; Edit serves an empty document the container fills; Create runs the New
// dialog (cancelled: no document). A file that cannot be read answers 33 and leaves nothing.
TEST_F(EditDocuments, TheOleServerEntriesServeTheirDocuments) {
  ole1::Server* server = app.ServerRecord();
  ASSERT_NE(nullptr, server);
  ASSERT_NE(nullptr, server->lpvtbl);
  const std::string photo = dir.File("写真.qrp");
  ASSERT_TRUE(WriteNative(photo, 8, 6, 0x40));
  const int before = app.CountDocuments();
  auto served = [&](ole1::ServerDoc* out) -> VDefEditData* {
    for (int i = 0; i < app.CountDocuments(); ++i)
      if (auto* d = dynamic_cast<VDefEditData*>(app.DocumentAt(i)))
        if (d->ServerDocRecord() == out) return d;
    return nullptr;
  };
  ole1::ServerDoc* out = nullptr;
  ASSERT_EQ(ole1::kOk, server->lpvtbl->Open(server, 7, photo.c_str(), &out));
  VDefEditData* opened = served(out);
  ASSERT_NE(nullptr, opened);
  EXPECT_TRUE(opened->IsServed());
  EXPECT_TRUE(opened->IsLinked());
  EXPECT_EQ(7, opened->ServerDocHandle());
  EXPECT_EQ(8, opened->Picture()->width);
  EXPECT_EQ(photo, opened->GetPath());

  ASSERT_EQ(ole1::kOk, server->lpvtbl->CreateFromTemplate(server, 8, "RTX.Document.1", "表", photo.c_str(), &out));
  VDefEditData* copy = served(out);
  ASSERT_NE(nullptr, copy);
  EXPECT_FALSE(copy->IsLinked());
  EXPECT_TRUE(copy->GetPath().empty());
  EXPECT_EQ(6, copy->Picture()->height);

  ASSERT_EQ(ole1::kOk, server->lpvtbl->Edit(server, 9, "RTX.Document.1", "表", &out));
  VDefEditData* empty = served(out);
  ASSERT_NE(nullptr, empty);
  EXPECT_TRUE(empty->IsServed());
  EXPECT_EQ(nullptr, empty->Picture()->pixels);
  EXPECT_EQ(before + 3, app.CountDocuments());

  out = reinterpret_cast<ole1::ServerDoc*>(1);
  EXPECT_EQ(33, server->lpvtbl->Open(server, 10, dir.File("ない.qrp").c_str(), &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(before + 3, app.CountDocuments()) << "nothing left of the failed open";

  // The New dialog (its caption begins with "RTX " for a container) cancelled: 31, no document.
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA("#32770", "RTX 新規作成");  // the New dialog for a container
    if (!dialog || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(ole1::kErrorNew, server->lpvtbl->Create(server, 11, "RTX.Document.1", "表", &out));
  EXPECT_EQ(before + 3, app.CountDocuments());
}

TEST_F(EditDocuments, AFailingSaveLeavesTheOldFileAndTheAlbumDocumentOpen) {
  const std::string path = dir.File("アルバム.qrp");
  ASSERT_TRUE(WriteNative(path, 3, 2, 0x40));
  const std::vector<unsigned char> old = suitetest::ReadAll(path);
  auto* d = dynamic_cast<VDefEditData*>(app.OpenDocumentFile(path.c_str(), true, "見出し", nullptr));
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(d->IsAlbumEdit());
  EXPECT_EQ("見出し", TitleOf(d));
  d->Picture()->pixels[0] = 0x99;
  d->Picture()->flags |= kPictPixelsChanged | kPictChangedSinceBackup;
  ASSERT_TRUE(d->Backup()->WriteBackup());
  const std::string backup = d->Backup()->Path();
  ASSERT_TRUE(Exists(backup));

  {
    // Another program holds the file: the write cannot replace it.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    gBoxes.clear();
    d->SaveAndNotify();
    EXPECT_TRUE(d->IsModified());
    EXPECT_FALSE(d->CanClose(true));
    EXPECT_TRUE(d->IsModified());
    EXPECT_TRUE(Exists(backup));
    EXPECT_EQ(2u, gBoxes.size());  // the failure was reported each time
    CloseHandle(held);
  }
  EXPECT_EQ(old, suitetest::ReadAll(path));
  // No temporary file is left beside it.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(dir.File("~RF*").c_str(), &found);
  EXPECT_EQ(INVALID_HANDLE_VALUE, search);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);

  // Once the file can be written, closing saves without a question and drops the backup.
  gBoxes.clear();
  EXPECT_TRUE(d->CanClose(true));
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_FALSE(Exists(backup));
  EXPECT_FALSE(d->IsModified());
  EXPECT_NE(old, suitetest::ReadAll(path));
}

TEST_F(EditDocuments, OleSaveAnswersNineteenWhenNothingWasWritten) {
  const std::string path = dir.File("ole.qrp");
  ASSERT_TRUE(WriteNative(path, 2, 2, 0x10));
  VDefEditData* d = Open(path);
  ASSERT_NE(nullptr, d);
  const std::vector<unsigned char> old = suitetest::ReadAll(path);
  d->Picture()->pixels[0] = 0x77;
  gBoxAnswer = IDNO;  // overwriting refused
  EXPECT_EQ(kOleNotSaved, d->OleSave());
  EXPECT_EQ(old, suitetest::ReadAll(path));
  gBoxAnswer = IDYES;
  EXPECT_EQ(kOleOk, d->OleSave());
  EXPECT_NE(old, suitetest::ReadAll(path));
  // Without a path there is nothing to write.
  VDefEditData* untitled = Blank();
  EXPECT_EQ(kOleOk, untitled->OleSave());
}

// ---- OLE data ------------------------------------------------------------------------------

struct BlockShape {
  int32_t bits = 8, width = 3, height = 2, rowBytes = 4;
  int32_t flags = 0, maskRowBytes = 0, paletteEntries = 256;
  int32_t imageBytes = -1, maskBytes = -1;
  size_t cut = 0;  // bytes taken off the block's end
};

HGLOBAL MakeBlock(const BlockShape& s) {
  PrivateClipBlock head = {};
  head.version = kClipBlockVersion;
  head.flags = s.flags;
  head.width = s.width;
  head.height = s.height;
  head.bits = s.bits;
  head.xDpi = 144;
  head.yDpi = 0;
  head.paletteEntries = s.bits == 8 ? s.paletteEntries : 0;
  head.rowBytes = s.rowBytes;
  head.maskRowBytes = s.maskRowBytes;
  head.imageBytes = s.imageBytes >= 0 ? s.imageBytes : s.rowBytes * s.height;
  head.maskBytes = s.maskBytes >= 0 ? s.maskBytes : s.maskRowBytes * s.height;
  const size_t palette = s.bits == 8 ? 4u * (uint32_t)head.paletteEntries : 0;
  const size_t real = (size_t)s.rowBytes * s.height + ((s.flags & kClipHasMask) ? (size_t)s.maskRowBytes * s.height : 0);
  const size_t size = sizeof head + palette + real - s.cut;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* out = static_cast<unsigned char*>(GlobalLock(block));
  std::memcpy(out, &head, sizeof head);
  for (size_t i = 0; i < palette / 4; ++i) out[sizeof head + i * 4 + 1] = out[sizeof head + i * 4 + 2] = out[sizeof head + i * 4 + 3] = (uint8_t)i;
  for (size_t i = sizeof head + palette; i < size; ++i) out[i] = (uint8_t)(i * 7);
  GlobalUnlock(block);
  return block;
}

TEST_F(EditDocuments, SetDataRefusesHostileAndOversizedBlocksAndChangesNothing) {
  VDefEditData* d = Blank();
  vdatadef& p = *d->Picture();
  const unsigned char* pixels = p.pixels;
  const int32_t width = p.width;
  const std::vector<unsigned char> bytes(p.pixels, p.pixels + p.pixelBytes);
  const ole1::ClipFormat native = (ole1::ClipFormat)RegisterClipboardFormatA("Native");

  struct Case { const char* what; BlockShape shape; bool tooLarge; };
  std::vector<Case> cases;
  { BlockShape s; s.bits = 4; cases.push_back({"4 bits", s, false}); }
  { BlockShape s; s.bits = 16; s.rowBytes = 8; cases.push_back({"16 bits", s, false}); }
  { BlockShape s; s.bits = 24; s.rowBytes = 8; cases.push_back({"row shorter than the width", s, false}); }
  { BlockShape s; s.cut = 3; cases.push_back({"image past the block", s, false}); }
  { BlockShape s; s.imageBytes = 4; cases.push_back({"image bytes not rows x height", s, false}); }
  { BlockShape s; s.flags = kClipHasMask | kClipMask8; s.maskRowBytes = 2; cases.push_back({"mask row too short", s, false}); }
  { BlockShape s; s.flags = kClipHasMask; s.maskRowBytes = 4; s.cut = 1; cases.push_back({"mask past the block", s, false}); }
  { BlockShape s; s.paletteEntries = 300; cases.push_back({"palette of 300", s, false}); }
  { BlockShape s; s.height = -2; cases.push_back({"negative height", s, false}); }
  { BlockShape s; s.bits = 1; s.width = 10000; s.height = 1; s.rowBytes = 1252; cases.push_back({"10000 wide", s, true}); }
  { BlockShape s; s.bits = 1; s.width = 8; s.height = 10000; s.rowBytes = 4; cases.push_back({"10000 high", s, true}); }
  for (const Case& c : cases) {
    gBoxes.clear();
    EXPECT_EQ(kOleLoadFailed, d->OleSetData(native, MakeBlock(c.shape))) << c.what;
    EXPECT_EQ(pixels, p.pixels) << c.what;
    EXPECT_EQ(width, p.width) << c.what;
    EXPECT_EQ(0, std::memcmp(bytes.data(), p.pixels, bytes.size())) << c.what;
    if (c.tooLarge) {
      ASSERT_EQ(1u, gBoxes.size()) << c.what;
      EXPECT_EQ("データが大きすぎます。", gBoxes[0]);
    } else {
      EXPECT_TRUE(gBoxes.empty()) << c.what;
    }
  }
  EXPECT_EQ(kOleBadFormat, d->OleSetData(CF_DIB, nullptr));
}

TEST_F(EditDocuments, NativeDataGoesOutAndComesBackWithItsMaskAndPalette) {
  VDefEditData* d = Blank();
  // A grey 3 x 2 picture with an 8-bit mask, through a sound block.
  BlockShape s;
  s.flags = kClipHasMask | kClipMask8 | kClipGrey;
  s.maskRowBytes = 4;
  const ole1::ClipFormat native = (ole1::ClipFormat)RegisterClipboardFormatA("Native");
  HGLOBAL block = MakeBlock(s);
  std::vector<unsigned char> sent(GlobalSize(block));
  std::memcpy(sent.data(), GlobalLock(block), sent.size());
  GlobalUnlock(block);
  ASSERT_EQ(kOleOk, d->OleSetData(native, block));
  const vdatadef& p = *d->Picture();
  EXPECT_EQ(8u, p.bits);
  EXPECT_EQ(3, p.width);
  EXPECT_EQ(2, p.height);
  EXPECT_TRUE(p.flags & kPictGrey);
  EXPECT_EQ(144, p.xDpi);
  EXPECT_EQ(NewImageResolutionY.Get(), p.yDpi);
  ASSERT_NE(nullptr, p.mask);
  const size_t imageAt = 128 + 1024;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(sent[imageAt + y * 4 + x], p.pixels[y * p.rowBytes + x]);
      EXPECT_EQ((uint8_t)~sent[imageAt + 8 + y * 4 + x], p.mask[y * p.maskRowBytes + x]);
    }
  EXPECT_EQ(1, d->Masks()->Count());  // the plane became the first stored mask

  // GetData gives the block back in the clipboard's mask convention.
  HANDLE out = nullptr;
  ASSERT_EQ(kOleOk, d->OleGetData(native, &out));
  auto* back = static_cast<const PrivateClipBlock*>(GlobalLock(out));
  EXPECT_EQ(kClipBlockVersion, back->version);
  EXPECT_EQ(kClipHasMask | kClipMask8 | kClipGrey, back->flags);
  EXPECT_EQ(0, std::memcmp(ClipBlockBits(back), &sent[imageAt], 8));
  EXPECT_EQ(0, std::memcmp(ClipBlockMask(back), &sent[imageAt + 8], 8));
  GlobalUnlock(out);
  // ... which another document takes whole.
  VDefEditData* e = Blank();
  ASSERT_EQ(kOleOk, e->OleSetData(native, out));
  EXPECT_EQ(0, std::memcmp(e->Picture()->pixels, p.pixels, p.pixelBytes));
  EXPECT_EQ(0, std::memcmp(e->Picture()->mask, p.mask, p.maskBytes));

  HANDLE dib = nullptr;
  ASSERT_EQ(kOleOk, d->OleGetData(CF_DIB, &dib));
  auto* info = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_EQ(3, info->biWidth);
  EXPECT_EQ(2, info->biHeight);
  EXPECT_EQ(8, info->biBitCount);
  const unsigned char* rows = reinterpret_cast<const unsigned char*>(info) + 40 + 1024;
  EXPECT_EQ(p.pixels[p.rowBytes], rows[0]);  // bottom-up
  GlobalUnlock(dib);
  GlobalFree(dib);
  HANDLE pict = nullptr;
  ASSERT_EQ(kOleOk, d->OleGetData(CF_METAFILEPICT, &pict));
  auto* meta = static_cast<METAFILEPICT*>(GlobalLock(pict));
  EXPECT_EQ(MM_ANISOTROPIC, meta->mm);
  EXPECT_NE(nullptr, meta->hMF);
  DeleteMetaFile(meta->hMF);
  GlobalUnlock(pict);
  GlobalFree(pict);
  HANDLE link = nullptr;
  ASSERT_EQ(kOleOk, d->OleGetData((ole1::ClipFormat)RegisterClipboardFormatA("OwnerLink"), &link));
  EXPECT_STREQ("RTX.Document.1", static_cast<const char*>(GlobalLock(link)));
  GlobalUnlock(link);
  GlobalFree(link);
  EXPECT_EQ(kOleBadFormat, d->OleGetData(CF_TEXT, &link));

  std::vector<ole1::ClipFormat> formats;
  for (ole1::ClipFormat f = d->OleEnumFormats(0); f; f = d->OleEnumFormats(f)) formats.push_back(f);
  const std::vector<ole1::ClipFormat> expected = {
      native, (ole1::ClipFormat)RegisterClipboardFormatA("OwnerLink"), CF_DIB, CF_METAFILEPICT,
      (ole1::ClipFormat)RegisterClipboardFormatA("ObjectLink")};
  EXPECT_EQ(expected, formats);
}

TEST_F(EditDocuments, ImagesWithAnotherMaskDepthOrFourBitsAreConverted) {
  VDefEditData* d = Blank();
  MaskThreshold.Set(128);
  // A 24-bit image with a 1-bit mask: the picture's mask is 8 bits, 0 or 255 (inverted).
  unsigned char pixels[2 * 12] = {};
  unsigned char mask1[2 * 4] = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};
  Colorpctldef image = {};
  image.bits = 24;
  image.width = 3;
  image.height = 2;
  image.rowBytes = 12;
  image.pixels = pixels;
  image.flags = CPF_MASK;
  image.maskRowBytes = 4;
  image.mask = mask1;
  LoadPictureFromImage(d, image, 0, 0, 256, nullptr);
  const vdatadef& p = *d->Picture();
  ASSERT_TRUE(p.flags & kPictMask8);
  const uint8_t want8[2][3] = {{0x00, 0xFF, 0x00}, {0xFF, 0x00, 0xFF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(want8[y][x], p.mask[y * p.maskRowBytes + x]) << x << "," << y;

  // A 4-bit image with an 8-bit mask: an 8-bit picture of 16 colours, mask bits by the
  // threshold on the inverted bytes.
  unsigned char nibbles[2 * 4] = {0x12, 0xF0, 0, 0, 0x34, 0x50, 0, 0};
  unsigned char mask8[2 * 4] = {0x00, 0x7F, 0x80, 0, 0xFF, 0x81, 0x7E, 0};
  PalletDef palette[16] = {};
  for (int i = 0; i < 16; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)(i * 16), 0, 0};
  Colorpctldef four = {};
  four.bits = 4;
  four.width = 3;
  four.height = 2;
  four.rowBytes = 4;
  four.pixels = nibbles;
  four.flags = CPF_MASK | CPF_MASK8;
  four.maskRowBytes = 4;
  four.mask = mask8;
  LoadPictureFromImage(d, four, 0, 0, 0, palette);
  EXPECT_EQ(8u, p.bits);
  EXPECT_EQ(16u, p.colourCount);
  const uint8_t wantPixels[2][3] = {{1, 2, 0xF}, {3, 4, 5}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(wantPixels[y][x], p.pixels[y * p.rowBytes + x]);
  EXPECT_EQ(0xF0, p.palette[15].red);
  ASSERT_FALSE(p.flags & kPictMask8);
  // inverted: FF 80 7F / 00 7E 81 -> bits 1 1 0 / 0 0 1
  EXPECT_EQ(0xC0, p.mask[0]);
  EXPECT_EQ(0x20, p.mask[p.maskRowBytes]);
}

// ---- masks -----------------------------------------------------------------------------

// A 3 x 2 picture with an 8-bit mask plane.
VDefEditData* MaskedPicture(EditDocuments*, VDefEditData* d) {
  unsigned char pixels[2 * 12] = {};
  Colorpctldef image = {};
  image.bits = 24;
  image.width = 3;
  image.height = 2;
  image.rowBytes = 12;
  image.pixels = pixels;
  LoadPictureFromImage(d, image, 0, 0, 256, nullptr);
  EXPECT_TRUE(AllocPictMaskPlane(d->Picture()));
  return d;
}

std::vector<uint8_t> PlaneBytes(const vdatadef& p) { return std::vector<uint8_t>(p.mask, p.mask + p.maskBytes); }

TEST_F(EditDocuments, MaskFilesAreTitledImagesWithTheMaskPalettes) {
  VDefEditData* d = MaskedPicture(this, Blank());
  vdatadef& p = *d->Picture();
  const uint8_t values[2][3] = {{0, 128, 255}, {7, 200, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) p.mask[y * p.maskRowBytes + x] = values[y][x];
  const std::string eight = dir.File("m8.msk");
  SaveMaskPlaneFile(eight.c_str(), p);
  std::vector<unsigned char> f = suitetest::ReadAll(eight);
  ASSERT_GT(f.size(), 128u + 128 + 128 + 32 + 768);
  char title[64] = "";
  Colorpctldef back = {};
  PalletDef palette[PALLET_ENTRIES] = {};
  ASSERT_EQ(1, LoadImageFile(eight.c_str(), title, &back, palette));
  EXPECT_STREQ("Quorbel Mask File", title);
  EXPECT_EQ(8, back.bits);
  // The chunk header (after the file head and the block header): 8 bits, a palette of 256.
  uint32_t header[15];
  std::memcpy(header, &f[256], sizeof header);
  EXPECT_EQ(3u, header[0]);
  EXPECT_EQ(2u, header[1]);
  EXPECT_EQ(8u, header[6]);
  EXPECT_EQ(256u, header[7]);
  EXPECT_EQ(0u, header[14]);  // no mask of its own
  for (int i : {0, 1, 128, 255}) {
    EXPECT_EQ(i, f[384 + 32 + i * 3]);
    EXPECT_EQ(i, f[384 + 32 + i * 3 + 2]);
  }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(values[y][x], back.pixels[y * back.rowBytes + x]);
  FreePictureBits(&back);

  // A 1-bit mask: a 1-bit image with the plane's rows unchanged.
  unsigned char rows[2 * 4] = {0xA0, 0, 0, 0, 0x60, 0, 0, 0};
  Colorpctldef one = {};
  one.bits = 1;
  one.width = 3;
  one.height = 2;
  one.rowBytes = 4;
  one.pixels = rows;
  const std::string bits = dir.File("m1.msk");
  SaveMaskFile(bits.c_str(), one);
  f = suitetest::ReadAll(bits);
  std::memcpy(header, &f[256], sizeof header);
  EXPECT_EQ(1u, header[6]);
  ASSERT_EQ(1, LoadImageFile(bits.c_str(), title, &back, palette));
  EXPECT_STREQ("Quorbel Mask File", title);
  EXPECT_EQ(0xA0, back.pixels[0]);
  EXPECT_EQ(0x60, back.pixels[back.rowBytes]);
  FreePictureBits(&back);
  // Other depths are not written.
  one.bits = 24;
  SaveMaskFile(dir.File("m24.msk").c_str(), one);
  EXPECT_FALSE(Exists(dir.File("m24.msk")));
}

TEST_F(EditDocuments, ImagesBecomeMaskPlanesOfEitherDepth) {
  MaskThreshold.Set(128);
  vdatadef p = {};
  p.width = 3;
  p.height = 2;
  unsigned char plane[8];
  p.mask = plane;
  p.maskRowBytes = 4;
  p.maskBytes = 8;
  // 24-bit colours whose mean is 127, 128, 255 / 0, 200, 129.
  unsigned char colours[2 * 12] = {127, 127, 127, 127, 128, 129, 255, 255, 255, 0, 0, 0,
                                   0, 0, 0, 200, 200, 200, 129, 129, 129, 0, 0, 0};
  Colorpctldef image = {};
  image.bits = 24;
  image.width = 3;
  image.height = 2;
  image.rowBytes = 12;
  image.pixels = colours;
  std::memset(plane, 0x55, sizeof plane);
  ImageToMaskPlane(image, nullptr, &p);
  EXPECT_EQ(0x60, plane[0]);
  EXPECT_EQ(0x60, plane[4]);
  p.flags = kPictMask8;
  ImageToMaskPlane(image, nullptr, &p);
  const uint8_t means[2][3] = {{127, 128, 255}, {0, 200, 129}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(means[y][x], plane[y * 4 + x]);
  // A 1-bit image larger than the plane: 255 for set bits, the overlap only.
  unsigned char bits[3 * 4] = {0xF0, 0, 0, 0, 0x50, 0, 0, 0, 0xFF, 0, 0, 0};
  Colorpctldef big = {};
  big.bits = 1;
  big.width = 5;
  big.height = 3;
  big.rowBytes = 4;
  big.pixels = bits;
  ImageToMaskPlane(big, nullptr, &p);
  const uint8_t want[2][4] = {{255, 255, 255, 0}, {0, 255, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(want[y][x], plane[y * 4 + x]) << x << "," << y;
  // A palette image (not grey) takes the mean of its entries.
  PalletDef palette[PALLET_ENTRIES] = {};
  palette[2] = PalletDef{2, 30, 60, 90};
  unsigned char index[2 * 4] = {2, 0, 0, 0, 0, 0, 0, 0};
  Colorpctldef indexed = {};
  indexed.bits = 8;
  indexed.width = 1;
  indexed.height = 1;
  indexed.rowBytes = 4;
  indexed.pixels = index;
  ImageToMaskPlane(indexed, palette, &p);
  EXPECT_EQ(60, plane[0]);
  EXPECT_EQ(0, plane[1]);
}

TEST_F(EditDocuments, StoredMasksSwitchThroughTheirFiles) {
  VDefEditData* d = MaskedPicture(this, Blank());
  vdatadef& p = *d->Picture();
  VDefMaskList& list = *d->Masks();
  p.mask[0] = 0x11;
  // The first stored mask adopts the plane, later new ones start empty.
  VDefMask* first = list.NewFromFile(nullptr);
  EXPECT_EQ("ﾏｽｸ1", first->Name());
  EXPECT_EQ(0x11, p.mask[0]);
  EXPECT_TRUE(p.flags & kPictSelectionActive);
  EXPECT_TRUE(p.flags & kPictMaskShown);
  EXPECT_TRUE(d->IsModified());
  VDefMask* second = list.NewFromFile(nullptr);
  EXPECT_EQ("ﾏｽｸ2", second->Name());
  EXPECT_EQ(std::vector<uint8_t>(p.maskBytes, 0), PlaneBytes(p));
  EXPECT_NE(std::string::npos, first->Path().find("~RF"));
  p.mask[1] = 0x22;
  list.SetCurrent(first);
  EXPECT_EQ(0x11, p.mask[0]);
  EXPECT_EQ(0, p.mask[1]);
  list.SetCurrent(second);
  EXPECT_EQ(0x22, p.mask[1]);
  // The current mask's image is the plane itself; another one's comes from its file.
  Colorpctldef image = {};
  first->LoadImage(&image);
  EXPECT_EQ(0x11, image.pixels[0]);
  EXPECT_TRUE(image.flags & CPF_GREY);
  FreePictureBits(&image);

  // A stored mask whose file cannot be read is reported and the previous mask stays
  // current with its own plane.
  DeleteFileA(first->Path().c_str());
  const std::vector<uint8_t> kept = PlaneBytes(p);
  try {
    list.SetCurrent(first);
    ADD_FAILURE() << "no exception";
  } catch (const TXOwl& e) {
    EXPECT_EQ("データを正しく読み込めませんでした。", e.why());
  }
  EXPECT_EQ(second, list.Current());
  EXPECT_EQ(kept, PlaneBytes(p));
  EXPECT_THROW(first->LoadImage(&image), TXOwl);

  // Deleting: names count on; the last one takes the plane with it.
  list.Delete(second);
  EXPECT_EQ(nullptr, list.Current());
  EXPECT_EQ("ﾏｽｸ3", list.DefaultName());
  list.Delete(first);
  VDefMask* only = list.NewFromFile(nullptr);
  EXPECT_EQ("ﾏｽｸ3", only->Name());
  const std::string onlyFile = only->Path();
  p.flags |= kPictMaskEdit;
  list.DeleteCurrent();
  EXPECT_EQ(0, list.Count());
  EXPECT_EQ(nullptr, p.mask);
  EXPECT_EQ(0u, p.flags & (kPictSelectionActive | kPictMaskShown | kPictMaskEdit | kPictMask8 | kPictHasMask));
  EXPECT_FALSE(Exists(onlyFile));
  d->ClearModified();
  EXPECT_FALSE(d->IsModified());
}

TEST_F(EditDocuments, APreviewIsAtMostThirtySixPixelsASide) {
  VDefEditData* d = Blank();
  std::vector<unsigned char> pixels(2000 * 10 * 3, 0);
  Colorpctldef image = {};
  image.bits = 24;
  image.width = 2000;
  image.height = 10;
  image.rowBytes = 6000;
  image.pixels = pixels.data();
  LoadPictureFromImage(d, image, 0, 0, 256, nullptr);
  ASSERT_TRUE(AllocPictMaskPlane(d->Picture()));
  d->Picture()->mask[0] = 200;
  VDefMask* mask = d->Masks()->NewFromPicture();
  EXPECT_EQ(36u, mask->Preview().width);
  EXPECT_EQ(1u, mask->Preview().height);
  EXPECT_EQ(200, mask->Preview().pixels[0]);
}

TEST_F(EditDocuments, MaskEnablers) {
  vdatadef p = {};
  const uint32_t has = kPictHasMask;
  struct Row { unsigned command; uint32_t flags; bool editable; int mode; bool lifted; bool enabled; };
  const Row rows[] = {
      {178, 0, true, 2, false, true},          {178, has, true, 2, false, true},
      {178, 0, false, 2, false, false},        {178, 0, true, 1, false, false},
      {178, 0, true, 2, true, false},          {178, kPictMaskEdit, true, 2, false, false},
      {178, kPictReadOnly, true, 2, false, false},
      {184, 0, true, 2, false, false},         {184, has, true, 2, false, true},
      {184, has, true, 0, false, false},       {184, has | kPictMaskEdit, true, 2, false, false},
      {177, 0, true, 2, false, false},         {177, has, true, 2, false, true},
      {177, has, false, 2, false, false},      {177, has, true, 2, true, false},
      {177, has | kPictReadOnly, true, 2, false, false},
  };
  for (const Row& r : rows) {
    p.flags = r.flags;
    EXPECT_EQ(r.enabled, MaskCommandEnabled(r.command, &p, r.editable, r.mode, r.lifted))
        << r.command << " flags " << std::hex << r.flags << " mode " << r.mode;
  }
  EXPECT_FALSE(MaskCommandEnabled(178, nullptr, true, 2, false));
}

TEST_F(EditDocuments, MaskCommandsThroughTheMenuAndTheMaskWindow) {
  VDefEditData* d = Blank();
  ASSERT_EQ(d, GetActiveDocumentWindow()->GetDocument());
  HWND main = app.GetMainWindow()->HWindow;
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_NEW, 0);
  vdatadef& p = *d->Picture();
  ASSERT_NE(nullptr, p.mask);
  EXPECT_TRUE(p.flags & kPictMask8);
  EXPECT_EQ(1, d->Masks()->Count());
  p.mask[2] = 0x80;
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_DUPLICATE, 0);
  EXPECT_EQ(2, d->Masks()->Count());
  EXPECT_EQ(1, d->Masks()->IndexOf(d->Masks()->Current()));
  EXPECT_EQ(0x80, p.mask[2]);

  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_WINDOW, 0);
  VDefMaskData* window = d->MaskWindow();
  ASSERT_NE(nullptr, window);
  ASSERT_NE(nullptr, window->FirstWindow());
  EXPECT_EQ("画像2 (マスク)", TitleOf(window));
  EXPECT_TRUE(p.flags & kPictLinked);
  vdatadef& w = *window->Picture();
  EXPECT_EQ(8u, w.bits);
  EXPECT_TRUE(w.flags & kPictGrey);
  EXPECT_EQ(0x80, w.pixels[2]);
  // Changed in its window and closed with Yes, the mask goes back into the owner.
  w.pixels[0] = 0x33;
  w.flags |= kPictPixelsChanged;
  gBoxAnswer = IDCANCEL;
  EXPECT_FALSE(window->CanClose(true));
  gBoxAnswer = IDYES;
  gBoxes.clear();
  EXPECT_TRUE(window->CanClose(true));
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("画像2 (マスク) は変更されています。更新しますか？", gBoxes[0]);
  EXPECT_EQ(0x33, p.mask[0]);
  EXPECT_TRUE(p.flags & kPictMaskChanged);
  EXPECT_EQ(0x33, d->Masks()->Current()->Preview().pixels[0]);
  delete window;
  EXPECT_EQ(nullptr, d->MaskWindow());
  EXPECT_FALSE(p.flags & kPictLinked);
}

// After a backup, each further change is backed up again, whatever marks it: a command that
// remakes the picture once more, an undo step; the picture stays changed meanwhile and until
// it is saved.
TEST_F(EditDocuments, EachChangeAfterABackupMakesAnotherBackupDue) {
  const std::string path = dir.File("再変更.qrp");
  ASSERT_TRUE(WriteNative(path, 3, 2, 0x40));
  VDefEditData* d = Open(path);
  ASSERT_NE(nullptr, d);
  ASSERT_FALSE(d->Backup()->NeedsBackup());
  const std::function<void()> changes[] = {
      [&] { d->Picture()->flags |= kPictPixelsChanged; },  // as the size, canvas and depth commands mark it
      [&] { d->Picture()->flags |= kPictPixelsChanged; },  // once more
      [&] { d->Picture()->flags |= kPictChangedSinceBackup; },
  };
  int n = 0;
  for (const auto& change : changes) {
    SCOPED_TRACE(++n);
    change();
    EXPECT_TRUE(d->IsModified());
    EXPECT_TRUE(d->Backup()->NeedsBackup()) << "a backup is due";
    ASSERT_TRUE(d->Backup()->WriteBackup());
    EXPECT_FALSE(d->Backup()->NeedsBackup()) << "the backup holds the change";
    EXPECT_TRUE(d->IsModified()) << "still changed";
  }
  ASSERT_TRUE(SaveDocumentAs(d, path.c_str(), d->GetFormatName().c_str(), false));
  EXPECT_FALSE(d->IsModified());
  EXPECT_FALSE(d->Backup()->NeedsBackup());
  d->Backup()->DeleteFile();
}

}  // namespace
