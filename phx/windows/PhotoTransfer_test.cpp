// Photo transfers between two album panes as the split bar's buttons run them: which
// transfers are allowed, folder copies with every answer of the overwrite question, moves,
// failures that leave the target folder as it was, and the overwrite and new-name dialogs
// driven through their messages.
#include "phx/windows/PhotoTransfer.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/PhxIndGauge.h"
#include "framework/StatusWindow.h"
#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxErrorLog.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PartsLibrary.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"
#include "phx/windows/PhxOle.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/TransferDialogs.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

uint32_t Red(int, int) { return 0xFF0000; }
uint32_t Blue(int, int) { return 0x0000FF; }

// Scripted answers of the two questions, and what was asked.
struct Script {
  std::vector<int> overwrite;        // answers in order (IDC_OVERWRITE_ALL means "all")
  std::vector<std::string> newNames; // names the new-name question gives, "" for Cancel
  std::vector<std::string> asked;    // file names asked about
  std::vector<int> remaining;
};
Script script;

int Answer(const char* existing, bool& all, int remaining) {
  script.asked.push_back(std::strrchr(existing, '\\') + 1);
  script.remaining.push_back(remaining);
  if (script.overwrite.empty()) return IDCANCEL;
  int answer = script.overwrite.front();
  script.overwrite.erase(script.overwrite.begin());
  if (answer == IDC_OVERWRITE_ALL) {
    all = true;
    answer = IDYES;
  }
  return answer;
}

int ScriptedNewName(std::string& path) {
  if (script.newNames.empty() || script.newNames.front().empty()) return IDNO;
  path = path.substr(0, path.rfind('\\') + 1) + script.newNames.front();
  script.newNames.erase(script.newNames.begin());
  return IDYES;
}

int ScriptedOverwrite(PhxItemInfo&, const char* existing, bool& all, int remaining) {
  return Answer(existing, all, remaining);
}
int ScriptedOverwriteWithFile(const char*, const char* existing, bool& all, int remaining, XTDList*) {
  return Answer(existing, all, remaining);
}

std::vector<int> partAnswers;  // 6 delete first, 1 beside it, 2 cancel; asked in order
int partQuestions = 0;
bool ScriptedSamePart(bool& deleteFirst) {
  ++partQuestions;
  const int a = partAnswers.empty() ? IDCANCEL : partAnswers.front();
  if (!partAnswers.empty()) partAnswers.erase(partAnswers.begin());
  deleteFirst = a == IDYES;
  return a != IDCANCEL;
}

const TransferQuestions kScripted{&ScriptedOverwrite, &ScriptedNewName, &ScriptedOverwriteWithFile, &ScriptedSamePart};

struct Listed {
  std::string name;
  int32_t id;
  std::string text;
};
std::vector<Listed> listed;
std::string listTitle;

void TakeList(PhxErrorLog& log) {
  listTitle = log.Caption();
  for (PhxErrorInfo* e = log.First(); e; e = PhxErrorLog::Next(e)) listed.push_back({e->Name(), e->Id(), e->Message()});
}

std::vector<std::string> boxes;
int answerBoxes = IDYES;
int RecordBox(HWND, const char* text, const char*, UINT) {
  boxes.push_back(text);
  return answerBoxes;
}

class Transfers : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    SetTransferQuestions(&kScripted);
    SetTransferErrorSink(&TakeList);
    link.title = "試験";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(&RecordBox);
    script = {};
    partAnswers.clear();
    partQuestions = 0;
    listed.clear();
    boxes.clear();
    answerBoxes = IDYES;
    sourceFolder = place.place.Folder("元");
    targetFolder = place.place.Folder("先");
    for (const char* n : {"0.bmp", "1.bmp", "2.bmp"}) catalogtest::WriteBmp24(sourceFolder + "\\" + n, 6, 4, Red);
    source = place.catalog.NewFolderAlbum("元", sourceFolder.c_str(), nullptr);
    target = place.catalog.NewFolderAlbum("先", targetFolder.c_str(), nullptr);
    ASSERT_TRUE(source && target);
    sourcePane = std::make_unique<PhxPane>(nullptr, &place.catalog, source);
    targetPane = std::make_unique<PhxPane>(nullptr, &place.catalog, target);
  }
  void TearDown() override {
    SetTransferQuestions(nullptr);
    SetTransferErrorSink(nullptr);
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  // Files in the target folder before the target album knows them.
  void PutInTarget(const char* name, uint32_t (*colour)(int, int)) {
    catalogtest::WriteBmp24(targetFolder + "\\" + name, 6, 4, colour);
  }
  // The target's own 1.bmp, the only entry of the target, with a memo and a keyword.
  PhxItemInfo* OldPhotoInTarget() {
    PutInTarget("1.bmp", Blue);
    target->DeleteAllItems();
    PhxItemInfo* old = target->AddPicture(In(targetFolder, "1.bmp").c_str());
    old->SetMemo("青い写真");
    old->AddKeyword("空");
    targetPane->RefillFromAlbum();
    return old;
  }
  void MarkAll(PhxPane& pane) {
    for (int i = 0; i < pane.Count(); ++i) pane.Entry(i)->SetMarked(true);
    pane.RefillFromAlbum();
  }
  bool SameBytes(const std::string& a, const std::string& b) { return catalogtest::Bytes(a) == catalogtest::Bytes(b); }
  std::string In(const std::string& folder, const char* name) { return folder + "\\" + name; }

  PhxAppLink link;
  windowstest::AlbumPlace place;
  std::string sourceFolder, targetFolder;
  PhxCategory* source = nullptr;
  PhxCategory* target = nullptr;
  std::unique_ptr<PhxPane> sourcePane, targetPane;
};

TEST_F(Transfers, WhichTransfersAreAllowed) {
  PhxCategory* reference = place.catalog.NewReferenceAlbum();
  PhxCategory* parts = place.catalog.NewReferenceAlbum();
  // Panes read their album's index file when made: the entries come after.
  PhxPane refPane(nullptr, &place.catalog, reference), partsPane(nullptr, &place.catalog, parts);
  for (int i = 0; i < 2; ++i) {
    reference->CopyItemFrom(*source->Items().First());
    parts->CopyItemFrom(*source->Items().First());
  }
  // A parts album in kind and capabilities (its library plays no part in the test).
  parts->Record().kind = kPartsAlbum;
  parts->UpdateCapabilities();
  for (PhxItemInfo* e = reference->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) e->SetMarked(true);
  for (PhxItemInfo* e = parts->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) e->SetMarked(true);
  refPane.RefillFromAlbum();
  partsPane.RefillFromAlbum();
  MarkAll(*sourcePane);
  PhxPane unmarked(nullptr, &place.catalog, target);

  struct Case {
    const char* what;
    PhxPane* from;
    PhxPane* to;
    bool copy, move;
  } cases[] = {
      {"folder to folder", sourcePane.get(), targetPane.get(), true, true},
      {"same album", sourcePane.get(), sourcePane.get(), false, false},
      {"nothing marked", &unmarked, sourcePane.get(), false, false},
      {"no target", sourcePane.get(), nullptr, false, false},
      {"folder to reference", sourcePane.get(), &refPane, true, false},
      {"reference to folder", &refPane, targetPane.get(), true, false},
      {"parts to folder", &partsPane, targetPane.get(), false, false},
      {"parts to reference", &partsPane, &refPane, true, false},
      {"folder to parts", sourcePane.get(), &partsPane, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanCopyPhotos(c.from, c.to), c.copy) << c.what;
    EXPECT_EQ(CanMovePhotos(c.from, c.to), c.move) << c.what;
  }
  // A reference album whose marked photos are all parts has nothing to give a folder.
  for (PhxItemInfo* e = reference->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    e->Record().flags |= kItemPart;
  refPane.RefillFromAlbum();
  EXPECT_FALSE(CanCopyPhotos(&refPane, targetPane.get()));
  reference->Items().First()->Record().flags &= ~kItemPart;
  EXPECT_TRUE(CanCopyPhotos(&refPane, targetPane.get()));
  for (PhxItemInfo* e = reference->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    e->Record().flags &= ~kItemPart;
  parts->Record().kind = kReferenceAlbum;
  parts->UpdateCapabilities();
}

TEST_F(Transfers, FolderCopyAnswersTheOverwriteQuestion) {
  struct Case {
    const char* what;
    std::vector<int> answers;
    std::vector<std::string> newNames;
    std::vector<std::string> asked;      // files asked about
    std::vector<const char*> fromSource; // target files that now hold the source's picture
    std::vector<const char*> kept;       // target files that kept their own picture
    std::vector<const char*> entries;    // the target album's entries afterwards
  } cases[] = {
      {"overwrite each", {IDYES, IDYES}, {}, {"1.bmp", "2.bmp"}, {"0.bmp", "1.bmp", "2.bmp"}, {}, {"0.bmp", "1.bmp", "2.bmp"}},
      {"overwrite all", {IDC_OVERWRITE_ALL}, {}, {"1.bmp"}, {"0.bmp", "1.bmp", "2.bmp"}, {}, {"0.bmp", "1.bmp", "2.bmp"}},
      {"skip", {IDNO, IDNO}, {}, {"1.bmp", "2.bmp"}, {"0.bmp"}, {"1.bmp", "2.bmp"}, {"0.bmp"}},
      {"rename", {IDC_OVERWRITE_RENAME, IDNO}, {"新.bmp"}, {"1.bmp", "2.bmp"}, {"0.bmp", "新.bmp"}, {"1.bmp", "2.bmp"},
       {"0.bmp", "新.bmp"}},
      {"rename cancelled asks again", {IDC_OVERWRITE_RENAME, IDYES, IDNO}, {""}, {"1.bmp", "1.bmp", "2.bmp"},
       {"0.bmp", "1.bmp"}, {"2.bmp"}, {"0.bmp", "1.bmp"}},
      {"cancel ends the run", {IDCANCEL}, {}, {"1.bmp"}, {"0.bmp"}, {"1.bmp", "2.bmp"}, {"0.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh target folder with two files of the same names, unknown to the album.
    for (const char* n : {"0.bmp", "1.bmp", "2.bmp", "新.bmp"}) ::DeleteFileA(In(targetFolder, n).c_str());
    target->DeleteAllItems();
    targetPane->RefillFromAlbum();
    PutInTarget("1.bmp", Blue);
    PutInTarget("2.bmp", Blue);
    const std::vector<unsigned char> blue = catalogtest::Bytes(In(targetFolder, "1.bmp"));
    script = {};
    script.overwrite = c.answers;
    script.newNames = c.newNames;
    listed.clear();
    MarkAll(*sourcePane);
    CopyPhotosToPane(sourcePane.get(), targetPane.get());
    EXPECT_EQ(script.asked, c.asked);
    for (const char* n : c.fromSource) EXPECT_TRUE(SameBytes(In(targetFolder, n), In(sourceFolder, "0.bmp"))) << n;
    for (const char* n : c.kept) EXPECT_EQ(catalogtest::Bytes(In(targetFolder, n)), blue) << n;
    std::vector<std::string> names;
    for (PhxItemInfo* e = target->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      names.push_back(e->Record().name);
    EXPECT_EQ(names, std::vector<std::string>(c.entries.begin(), c.entries.end()));
    EXPECT_EQ(targetPane->Count(), static_cast<int>(c.entries.size()));
    EXPECT_TRUE(listed.empty());
    // The source is untouched by a copy.
    EXPECT_EQ(source->Items().Count(), 3);
  }
  // The questions counted down the photos left, this one included.
  script = {};
  script.overwrite = {IDYES, IDYES};
  CopyPhotosToPane(sourcePane.get(), targetPane.get());
  EXPECT_EQ(script.remaining, (std::vector<int>{3, 2, 1}));
}

TEST_F(Transfers, ExistingEntryTakesTheRotation) {
  PutInTarget("1.bmp", Blue);
  target->DeleteAllItems();
  target->AddPicture(In(targetFolder, "1.bmp").c_str());
  targetPane->RefillFromAlbum();
  PhxItemInfo* one = source->FindEntryByName("1.bmp");
  one->SetRotation(0x08);
  one->SetMarked(true);
  sourcePane->RefillFromAlbum();
  script.overwrite = {IDYES};
  CopyPhotosToPane(sourcePane.get(), targetPane.get());
  ASSERT_EQ(target->Items().Count(), 1);
  EXPECT_EQ(target->Items().First()->Record().flags & kItemRotationMask, 0x08u);
  EXPECT_TRUE(SameBytes(In(targetFolder, "1.bmp"), In(sourceFolder, "1.bmp")));
}

// A photo written over another one of the same name brings its memo and keywords: the entry
// that was there holds the incoming photo now, and the old photo's memo would describe a
// picture that is gone (the soak's seed 1 of the catalog: a copy to the second window with
// the name clash answered "overwrite").
TEST_F(Transfers, ExistingEntryTakesTheMemoAndKeywordsOfThePhotoWrittenOverIt) {
  OldPhotoInTarget();
  PhxItemInfo* one = source->FindEntryByName("1.bmp");
  one->SetMemo("元の写真");
  one->AddKeyword("旅行");
  one->SetMarked(true);
  sourcePane->RefillFromAlbum();
  script.overwrite = {IDYES};
  CopyPhotosToPane(sourcePane.get(), targetPane.get());
  ASSERT_EQ(target->Items().Count(), 1);
  PhxItemInfo* written = target->Items().First();
  EXPECT_EQ(written->Memo(), "元の写真");
  ASSERT_EQ(written->Keywords().Count(), 1);
  EXPECT_EQ(written->Keywords().At(0), "旅行");
  EXPECT_TRUE(SameBytes(In(targetFolder, "1.bmp"), In(sourceFolder, "1.bmp")));
}

// The references to a photo written over by a copy or a move go with it: they would show
// the incoming photo under the old one's memo and keywords (the catalog soak: the search
// results held the old photo, and a move to the second window answered "overwrite").
TEST_F(Transfers, ReferencesToAPhotoWrittenOverGoWithIt) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    PhxItemInfo* old = OldPhotoInTarget();
    PhxCategory* reference = place.catalog.NewReferenceAlbum();
    reference->CopyItemFrom(*old);
    reference->SaveItems();
    reference->DeleteAllItems();  // not shown: its entries rest in its index file
    PhxItemInfo* one = source->FindEntryByName("1.bmp");
    ASSERT_NE(one, nullptr);
    one->SetMemo("元の写真");
    one->SetMarked(true);
    sourcePane->RefillFromAlbum();
    script.overwrite = {IDYES};
    if (move) MovePhotosToPane(sourcePane.get(), targetPane.get());
    else CopyPhotosToPane(sourcePane.get(), targetPane.get());
    ASSERT_EQ(target->FindEntryByName("1.bmp") ? target->FindEntryByName("1.bmp")->Memo() : "", "元の写真");
    reference->LoadItems();
    for (PhxItemInfo* e = reference->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      ADD_FAILURE() << e->GetFullPath() << " is still referred to with the memo " << e->Memo();
    reference->DeleteAllItems();
    // The moved photo back in its place for the next round.
    if (move) {
      catalogtest::WriteBmp24(In(sourceFolder, "1.bmp"), 6, 4, Red);
      source->AddPicture(In(sourceFolder, "1.bmp").c_str());
    }
    sourcePane->RefillFromAlbum();
  }
}

// A copy from a reference album passes its parts over, and each one passed over still moves
// the gauge of the status bar: the run ends with the gauge full.
TEST_F(Transfers, PartsPassedOverInACopyStillMoveTheGauge) {
  auto frame = std::make_unique<TFrameWindow>(nullptr, "転送試験");
  StatusWindow* status = new StatusWindow(frame.get(), 150);  // the frame's child
  frame->Create();
  PhxCategory* reference = place.catalog.NewReferenceAlbum();
  PhxPane referencePane(nullptr, &place.catalog, reference);
  for (PhxItemInfo* e = source->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    reference->CopyItemFrom(*e);
  ASSERT_EQ(reference->Items().Count(), 3);
  // The last of the three is a part.
  PhxItemInfo* last = reference->Items().First();
  while (last->Next()) last = static_cast<PhxItemInfo*>(last->Next());
  last->Record().flags |= kItemPart;
  referencePane.RefillFromAlbum();
  MarkAll(referencePane);
  CopyPhotosToPane(&referencePane, targetPane.get());
  EXPECT_EQ(target->Items().Count(), 2);
  auto* gauge = dynamic_cast<PhxIndGauge*>(status->Gauge());
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->Total(), 3);
  EXPECT_EQ(gauge->Done(), 3);
}

// A reference copied into the folder of its own photo writes nothing over: the reference
// stays, and so do the target's entry and its memo (the catalog soak, seed 174: the search
// results' photo copied to its own album; the reference went while the copy still used it).
TEST_F(Transfers, AReferenceCopiedOntoItsOwnPhotoStays) {
  PhxItemInfo* old = OldPhotoInTarget();
  PhxCategory* reference = place.catalog.NewReferenceAlbum();
  // The pane reads its album's index file when made: the entry comes after.
  PhxPane referencePane(nullptr, &place.catalog, reference);
  reference->CopyItemFrom(*old);
  referencePane.RefillFromAlbum();
  MarkAll(referencePane);
  ASSERT_EQ(referencePane.MarkedCount(), 1);
  script.overwrite = {IDYES};
  CopyPhotosToPane(&referencePane, targetPane.get());
  ASSERT_EQ(reference->Items().Count(), 1);
  EXPECT_EQ(reference->Items().First()->Memo(), "青い写真");
  ASSERT_EQ(target->Items().Count(), 1);
  EXPECT_EQ(target->Items().First()->Memo(), "青い写真");
}

// A reference album holding both photos of a name clash, both marked and copied into the
// folder of one of them with the clash answered "overwrite": the target's photo is written
// over, so its memo and keywords go, and the reference to it goes too, in either order of
// the two; nothing shows the incoming photo under the old one's memo (the catalog soak,
// seeds 641 and 673: the search results held the two, copied into the folder album).
TEST_F(Transfers, AReferenceAlbumHoldingBothPhotosOfAClashKeepsEachMemoWithItsPhoto) {
  for (const bool incomingFirst : {true, false}) {
    SCOPED_TRACE(incomingFirst ? "the incoming photo first" : "the target's photo first");
    PhxItemInfo* old = OldPhotoInTarget();
    PhxItemInfo* incoming = source->FindEntryByName("1.bmp");
    ASSERT_NE(incoming, nullptr);
    incoming->SetMemo("元の写真");
    PhxCategory* reference = place.catalog.NewReferenceAlbum();
    PhxPane referencePane(nullptr, &place.catalog, reference);
    // The pane has no window to be found by: the album is shown all the same, its entries
    // held by the pane.
    struct ShownView : MatchingView {
      PhxPane* pane;
      explicit ShownView(PhxPane* p) : pane(p) { SetMatchingView(this); }
      ~ShownView() override { SetMatchingView(nullptr); }
      bool IsAlbumShown(PhxCategory& album) override { return &album == pane->Album(); }
      void ReloadAlbumPane(PhxCategory& album) override {
        if (&album == pane->Album()) pane->RefillFromAlbum();
      }
    } view(&referencePane);
    reference->CopyItemFrom(incomingFirst ? *incoming : *old);
    reference->CopyItemFrom(incomingFirst ? *old : *incoming);
    referencePane.RefillFromAlbum();
    MarkAll(referencePane);
    ASSERT_EQ(referencePane.MarkedCount(), 2);
    script = {};
    script.overwrite = {IDYES};
    CopyPhotosToPane(&referencePane, targetPane.get());
    EXPECT_EQ(script.asked, std::vector<std::string>{"1.bmp"});
    EXPECT_TRUE(SameBytes(In(targetFolder, "1.bmp"), In(sourceFolder, "1.bmp")));
    ASSERT_EQ(target->Items().Count(), 1);
    EXPECT_EQ(target->Items().First()->Memo(), "元の写真");
    EXPECT_EQ(target->Items().First()->Keywords().Count(), 0);
    std::vector<std::string> referred;
    for (PhxItemInfo* e = reference->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      referred.push_back(e->GetFullPath() + " " + e->Memo());
    EXPECT_EQ(referred, std::vector<std::string>{In(sourceFolder, "1.bmp") + " 元の写真"});
    EXPECT_EQ(referencePane.Count(), 1);
  }
}

TEST_F(Transfers, FailedCopyRemovesOnlyWhatItMade) {
  // The source's files turn unreadable after the album read them: each copy arrives, and
  // then its entry cannot be made.
  for (const char* n : {"0.bmp", "1.bmp"}) {
    const char junk[] = "not a picture any more";
    suitetest::WriteAll(In(sourceFolder, n), junk, sizeof junk);
  }
  PutInTarget("1.bmp", Blue);
  source->FindEntryByName("0.bmp")->SetMarked(true);
  source->FindEntryByName("1.bmp")->SetMarked(true);
  sourcePane->RefillFromAlbum();
  script.overwrite = {IDYES};
  CopyPhotosToPane(sourcePane.get(), targetPane.get());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "0.bmp");
  EXPECT_EQ(listed[1].name, "1.bmp");
  EXPECT_EQ(listTitle, "以下のファイルがｺﾋﾟｰできませんでした。");
  // The file this copy made is gone again; the one it wrote over, as the user chose, stays.
  EXPECT_EQ(::GetFileAttributesA(In(targetFolder, "0.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(::GetFileAttributesA(In(targetFolder, "1.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(target->Items().Count(), 0);
}

TEST_F(Transfers, MoveAsksThenTakesFileAndEntry) {
  // A reference album holds the two photos that move and one that stays.
  PhxCategory* reference = place.catalog.NewReferenceAlbum();
  for (const char* n : {"0.bmp", "1.bmp", "2.bmp"}) reference->CopyItemFrom(*source->FindEntryByName(n));
  reference->SaveItems();
  reference->DeleteAllItems();  // not shown: its entries rest in its index file
  source->FindEntryByName("0.bmp")->SetMarked(true);
  source->FindEntryByName("2.bmp")->SetMarked(true);
  sourcePane->RefillFromAlbum();
  answerBoxes = IDNO;
  MovePhotosToPane(sourcePane.get(), targetPane.get());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "これらの 2 個のファイルを移動します。元に戻すことはできません。\nよろしいですか？");
  EXPECT_EQ(source->Items().Count(), 3);
  EXPECT_EQ(target->Items().Count(), 0);

  answerBoxes = IDYES;
  const std::vector<unsigned char> bytes = catalogtest::Bytes(In(sourceFolder, "2.bmp"));
  MovePhotosToPane(sourcePane.get(), targetPane.get());
  EXPECT_EQ(::GetFileAttributesA(In(sourceFolder, "0.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(::GetFileAttributesA(In(sourceFolder, "2.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(catalogtest::Bytes(In(targetFolder, "2.bmp")), bytes);
  EXPECT_EQ(source->Items().Count(), 1);
  EXPECT_EQ(sourcePane->Count(), 1);
  EXPECT_NE(target->FindEntryByName("0.bmp"), nullptr);
  EXPECT_NE(target->FindEntryByName("2.bmp"), nullptr);
  EXPECT_EQ(targetPane->Count(), 2);
  // The references follow the moved files.
  reference->LoadItems();
  std::vector<std::string> referred;
  for (PhxItemInfo* e = reference->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    referred.push_back(e->GetFullPath());
  EXPECT_EQ(referred, (std::vector<std::string>{In(targetFolder, "0.bmp"), In(sourceFolder, "1.bmp"),
                                                In(targetFolder, "2.bmp")}));
}

TEST_F(Transfers, MoveQuestionTexts) {
  const std::string longName = std::string(60, 'a') + ".bmp";
  const std::string folder = place.place.Folder("多");
  catalogtest::WriteBmp24(In(folder, longName.c_str()), 2, 2, Red);
  catalogtest::WriteBmp24(In(folder, "x.bmp"), 2, 2, Red);
  PhxCategory* many = place.catalog.NewFolderAlbum("多", folder.c_str(), nullptr);
  PhxPane pane(nullptr, &place.catalog, many);
  answerBoxes = IDNO;
  many->FindEntryByName(longName.c_str())->SetMarked(true);
  pane.RefillFromAlbum();
  EXPECT_FALSE(ConfirmMove(&pane));
  for (int i = 0; i < pane.Count(); ++i) pane.Entry(i)->SetMarked(true);
  pane.RefillFromAlbum();
  EXPECT_FALSE(ConfirmMove(&pane));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "ファイル '" + std::string(47, 'a') + "...' を移動します。元に戻すことはできません。\nよろしいですか？");
  EXPECT_EQ(boxes[1], "すべてのファイルを移動します。元に戻すことはできません。\nよろしいですか？");
}

TEST_F(Transfers, TooLongDestinationIsListedAndTheRunGoesOn) {
  const std::string longName = std::string(40, 'b') + ".bmp";
  catalogtest::WriteBmp24(In(sourceFolder, longName.c_str()), 2, 2, Red);
  source->AddPicture(In(sourceFolder, longName.c_str()).c_str());
  // A target folder whose path leaves room for "0.bmp" but not for the long name.
  std::string deep = targetFolder;
  while (deep.size() < 220) {
    deep += "\\" + std::string(std::min<size_t>(60, 226 - deep.size()), 'd');
    ::CreateDirectoryA(deep.c_str(), nullptr);
  }
  PhxCategory* farAlbum = place.catalog.NewFolderAlbum("遠", deep.c_str(), nullptr);
  ASSERT_NE(farAlbum, nullptr);
  PhxPane farPane(nullptr, &place.catalog, farAlbum);
  source->FindEntryByName("0.bmp")->SetMarked(true);
  source->FindEntryByName(longName.c_str())->SetMarked(true);
  sourcePane->RefillFromAlbum();
  CopyPhotosToPane(sourcePane.get(), &farPane);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, longName);
  EXPECT_EQ(listed[0].text, "ファイル名が長すぎます。");
  EXPECT_NE(farAlbum->FindEntryByName("0.bmp"), nullptr);
}

TEST_F(Transfers, ReferenceCopyUndoableWhenShownListedWhenNot) {
  PhxCategory* reference = place.catalog.NewReferenceAlbum();
  auto refPane = std::make_unique<PhxPane>(nullptr, &place.catalog, reference);
  source->FindEntryByName("1.bmp")->SetMarked(true);
  sourcePane->RefillFromAlbum();
  CopyPhotosToPane(sourcePane.get(), refPane.get());
  EXPECT_EQ(refPane->Count(), 1);
  ASSERT_TRUE(place.catalog.CanUndo());
  place.catalog.Undo();
  EXPECT_EQ(refPane->Count(), 0);
  place.catalog.Redo();
  EXPECT_EQ(refPane->Count(), 1);
  // The same photo again: nothing to do, nothing kept, the duplicate told.
  CopyPhotosToPane(sourcePane.get(), refPane.get());
  EXPECT_EQ(refPane->Count(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("このファイルは登録済みです。"), std::string::npos) << boxes[0];

  // Not shown: the entries are read and written back by the worker, duplicates listed.
  place.catalog.SetLastCommand(nullptr);
  reference->SaveItems();
  refPane.reset();
  HGLOBAL h = MakeSelectedPicturesBlock(sourcePane.get());
  {
    PhxOleSelItems items(h);
    CopyToReferenceAlbum(*items.Block(), reference, nullptr);
  }
  ::GlobalFree(h);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].text, "このファイルは登録済みです。");
  EXPECT_EQ(listTitle, "以下の画像がｺﾋﾟｰできませんでした。");
  reference->LoadItems();
  EXPECT_EQ(reference->Items().Count(), 1);
}

// A shell file list of the paths, as the file manager drops it.
HDROP DropOf(const std::vector<std::string>& paths) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& p : paths) size += p.size() + 1;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* head = static_cast<DROPFILES*>(::GlobalLock(h));
  head->pFiles = sizeof(DROPFILES);
  char* out = reinterpret_cast<char*>(head + 1);
  for (const std::string& p : paths) {
    std::memcpy(out, p.c_str(), p.size() + 1);
    out += p.size() + 1;
  }
  ::GlobalUnlock(h);
  return static_cast<HDROP>(h);
}

std::vector<std::string> registered;
bool RegisterFolders(const char* path) {
  const DWORD a = ::GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
  registered.push_back(path);
  return true;
}

TEST_F(Transfers, FilesDroppedOnAFolderAlbumWindow) {
  const std::string outside = place.place.Folder("外");
  catalogtest::WriteBmp24(In(outside, "new.bmp"), 3, 3, Red);
  catalogtest::WriteBmp24(In(outside, "1.bmp"), 3, 3, Red);
  const char junk[] = "plain words";
  suitetest::WriteAll(In(outside, "memo.txt"), junk, sizeof junk);
  const std::string folder = place.place.Folder("新しい写真");
  // A file of the same name in the album's folder that the album does not list.
  PutInTarget("1.bmp", Blue);
  const std::vector<unsigned char> blue = catalogtest::Bytes(In(targetFolder, "1.bmp"));
  registered.clear();
  script.overwrite = {IDNO};
  CopyDroppedFiles(targetPane.get(),
                   DropOf({folder, In(outside, "new.bmp"), In(outside, "memo.txt"), In(outside, "1.bmp")}),
                   &RegisterFolders);
  EXPECT_EQ(registered, (std::vector<std::string>{folder}));
  EXPECT_TRUE(SameBytes(In(targetFolder, "new.bmp"), In(outside, "new.bmp")));
  ASSERT_NE(target->FindEntryByName("new.bmp"), nullptr);
  EXPECT_EQ(targetPane->Count(), 1);
  // The unlisted file was asked about, and kept on "No".
  EXPECT_EQ(script.asked, (std::vector<std::string>{"1.bmp"}));
  EXPECT_EQ(catalogtest::Bytes(In(targetFolder, "1.bmp")), blue);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "memo.txt");
  EXPECT_EQ(listed[0].text, "指定されたファイルはサポート対象外のファイル形式で保存されています。");

  // A file of the album's own folder dropped on it is neither asked about nor copied
  // onto itself; it gets its entry.
  script = {};
  listed.clear();
  CopyDroppedFiles(targetPane.get(), DropOf({In(targetFolder, "1.bmp")}), &RegisterFolders);
  EXPECT_TRUE(script.asked.empty());
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(catalogtest::Bytes(In(targetFolder, "1.bmp")), blue);
  EXPECT_NE(target->FindEntryByName("1.bmp"), nullptr);

  // "Rename" gives the dropped picture a name of its own.
  script = {};
  script.overwrite = {IDC_OVERWRITE_RENAME};
  script.newNames = {"別.bmp"};
  CopyDroppedFiles(targetPane.get(), DropOf({In(outside, "1.bmp")}), &RegisterFolders);
  EXPECT_TRUE(SameBytes(In(targetFolder, "別.bmp"), In(outside, "1.bmp")));
  EXPECT_EQ(catalogtest::Bytes(In(targetFolder, "1.bmp")), blue);
  EXPECT_NE(target->FindEntryByName("別.bmp"), nullptr);
}

// ---- the dialogs ---------------------------------------------------------------------------

HWND Item(HWND d, int id) { return ::GetDlgItem(d, id); }

TEST_F(Transfers, OverwriteDialogButtonsAndAnswers) {
  PutInTarget("1.bmp", Blue);
  PhxItemInfo& incoming = *source->FindEntryByName("1.bmp");
  const std::string existing = In(targetFolder, "1.bmp");
  struct Case {
    int remaining, button, answer;
    bool all;
  } cases[] = {
      {2, IDYES, IDYES, false},          {2, IDC_OVERWRITE_ALL, IDYES, true}, {2, IDNO, IDNO, false},
      {2, IDCANCEL, IDCANCEL, false},    {2, IDC_OVERWRITE_RENAME, IDC_OVERWRITE_RENAME, false},
      {1, IDYES, IDYES, false},          {1, IDCANCEL, IDCANCEL, false},  // Esc still cancels
  };
  for (const Case& c : cases) {
    bool all = false;
    int answer = 0;
    bool hasAll = false, hasCancel = false;
    std::string caption;
    ASSERT_TRUE(ctltest::WhileModal([&] { answer = AskOverwriteFile(incoming, existing.c_str(), all, c.remaining); },
                                    [&](HWND d) {
                                      hasAll = Item(d, IDC_OVERWRITE_ALL) != nullptr;
                                      hasCancel = Item(d, IDCANCEL) != nullptr;
                                      caption = ctltest::WindowText(d);
                                      ::PostMessageA(d, WM_COMMAND, c.button, 0);
                                    }));
    EXPECT_EQ(answer, c.answer) << c.remaining << " " << c.button;
    EXPECT_EQ(all, c.all);
    EXPECT_EQ(hasAll, c.remaining >= 2);
    EXPECT_EQ(hasCancel, c.remaining >= 2);
    EXPECT_EQ(caption, "1.bmp");
  }
}

TEST_F(Transfers, NewNameDialogKeepsTheExtensionAndRefusesTakenNames) {
  PutInTarget("1.bmp", Blue);
  PutInTarget("taken.bmp", Blue);
  std::string path = In(targetFolder, "1.bmp");
  bool okAtStart = true, okCaseOnly = true, okEmpty = true, openAfterTaken = false, openAfterEmpty = false;
  std::string caption, shown;
  const int answer = [&] {
    int a = 0;
    ctltest::WhileModal([&] { a = AskNewFileName(path); }, [&](HWND d) {
      caption = ctltest::WindowText(d);
      shown = ctltest::WindowText(Item(d, IDC_NEW_FILE_NAME));
      okAtStart = ::IsWindowEnabled(Item(d, IDOK));
      ::SetWindowTextA(Item(d, IDC_NEW_FILE_NAME), "1");
      okCaseOnly = ::IsWindowEnabled(Item(d, IDOK));
      ::SetWindowTextA(Item(d, IDC_NEW_FILE_NAME), "");
      okEmpty = ::IsWindowEnabled(Item(d, IDOK));
      ::SendMessageA(d, WM_COMMAND, IDOK, 0);
      openAfterEmpty = ::IsWindow(d) && ::IsWindowVisible(d);
      ::SetWindowTextA(Item(d, IDC_NEW_FILE_NAME), "TAKEN");
      ::SendMessageA(d, WM_COMMAND, IDOK, 0);
      openAfterTaken = ::IsWindow(d) && ::IsWindowVisible(d);
      ::SetWindowTextA(Item(d, IDC_NEW_FILE_NAME), "新しい");
      ::SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    return a;
  }();
  EXPECT_EQ(caption, "名前の変更 - 1.bmp");
  EXPECT_EQ(shown, "1");
  EXPECT_FALSE(okAtStart);
  EXPECT_FALSE(okCaseOnly);
  EXPECT_FALSE(okEmpty);
  EXPECT_TRUE(openAfterEmpty);
  EXPECT_TRUE(openAfterTaken);
  EXPECT_EQ(boxes, (std::vector<std::string>{"名前を入力してください。", "すでに同名のファイルが存在しています。"}));
  EXPECT_EQ(answer, IDYES);
  EXPECT_EQ(path, In(targetFolder, "新しい.bmp"));
}

TEST_F(Transfers, NewNameDialogRefusesAPathTooLong) {
  std::string deep = targetFolder;
  while (deep.size() < 220) {
    deep += "\\" + std::string(std::min<size_t>(60, 226 - deep.size()), 'd');
    ::CreateDirectoryA(deep.c_str(), nullptr);
  }
  std::string path = deep + "\\1.bmp";
  std::string cancelledPath = path;
  ctltest::WhileModal([&] { AskNewFileName(path); }, [&](HWND d) {
    ::SetWindowTextA(Item(d, IDC_NEW_FILE_NAME), std::string(40, 'n').c_str());
    ::SendMessageA(d, WM_COMMAND, IDOK, 0);
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(boxes, (std::vector<std::string>{"ファイル名が長すぎます。"}));
  EXPECT_EQ(path, cancelledPath);
}

TEST_F(Transfers, PartsQuestionAnswers) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM wp;
    bool result, deleteFirst;
  } cases[] = {
      {"Enter takes the default", WM_KEYDOWN, VK_RETURN, true, true},
      {"delete and register", WM_COMMAND, IDYES, true, true},
      {"register beside it", WM_COMMAND, IDOK, true, false},
      {"cancel", WM_COMMAND, IDCANCEL, false, false},
  };
  for (const Case& c : cases) {
    bool deleteFirst = !c.deleteFirst, result = !c.result;
    std::string text;
    ASSERT_TRUE(ctltest::WhileModal([&] { result = RunPartsRegistDialog(deleteFirst); }, [&](HWND d) {
      text = ctltest::WindowText(Item(d, IDYES));
      if (c.message == WM_KEYDOWN) {
        ::SetFocus(Item(d, IDOK));
        ::SetFocus(d);
        ::PostMessageA(d, WM_COMMAND, LOWORD(::SendMessageA(d, DM_GETDEFID, 0, 0)), 0);
      } else {
        ::PostMessageA(d, c.message, c.wp, 0);
      }
    }));
    EXPECT_EQ(result, c.result) << c.what;
    if (c.result) EXPECT_EQ(deleteFirst, c.deleteFirst) << c.what;
    EXPECT_EQ(text, "削除して登録(&D)");
  }
}

class PartsTransfers : public Transfers {
 protected:
  PhxCategory* NewLibraryAlbum(const char* name) {
    const std::string path = place.place.Folder("部品") + "\\" + name;
    EXPECT_TRUE(CreatePartsLibraryFile(path.c_str(), "花"));
    AlbumErrorList errors;
    PhxCategory* album = place.catalog.NewPartsAlbum(path.c_str(), &errors);
    EXPECT_TRUE(album != nullptr);
    return album;
  }
  static std::string LibraryOf(PhxCategory* album) {
    std::string path;
    album->GetLibraryPath(path);
    return path;
  }
  static std::vector<std::string> PartNames(PhxCategory* album) {
    std::vector<std::string> names;
    PhxParts parts(LibraryOf(album).c_str(), 0);
    for (int i = 0; i < parts.Count(); ++i) names.push_back(parts.ItemName(i));
    return names;
  }
  static std::vector<std::string> EntryNames(PhxCategory* album) {
    std::vector<std::string> names;
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
      names.push_back(e->Record().name);
      // Every entry finds its part.
      EXPECT_GE(e->GetPartIndex(), 0) << e->Record().name;
    }
    return names;
  }
  void MarkOnly(PhxPane& pane, std::vector<std::string> names) {
    for (int i = 0; i < pane.Count(); ++i)
      pane.Entry(i)->SetMarked(std::find(names.begin(), names.end(), pane.Entry(i)->Record().name) != names.end());
    pane.RefillFromAlbum();
  }
  PhxItemInfo* EntryNamed(PhxCategory* album, const char* name) {
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (std::string(e->Record().name) == name) return e;
    return nullptr;
  }
};

struct Held {
  Held() { ClearImage(picture); }
  ~Held() { FreeImage(picture); }
  ImageRecord picture;
};

TEST_F(PartsTransfers, CopyStoresPicturesWithEntries) {
  PhxCategory* parts = NewLibraryAlbum("花.DLB");
  PhxPane partsPane(nullptr, &place.catalog, parts);
  MarkOnly(*sourcePane, {"0.bmp", "1.bmp"});
  ASSERT_TRUE(CanCopyPhotos(sourcePane.get(), &partsPane));
  CopyPhotosToPane(sourcePane.get(), &partsPane);
  EXPECT_TRUE(listed.empty()) << (listed.empty() ? "" : listed[0].text);
  EXPECT_EQ(PartNames(parts), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(EntryNames(parts), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(partsPane.Count(), 2);
  const std::string library = LibraryOf(parts);
  // BMP files give parts without a mask; the entries show the parts as stored.
  struct Case {
    const char* name;
    int width, height;
    bool mask;
  } cases[] = {{"0", 6, 4, false}, {"1", 6, 4, false}};
  PhxParts lib(library.c_str(), 0);
  for (const Case& c : cases) {
    Held part;
    lib.LoadPicture(lib.FindName(c.name), part.picture);
    EXPECT_EQ(part.picture.width, c.width) << c.name;
    EXPECT_EQ(part.picture.height, c.height) << c.name;
    EXPECT_EQ((part.picture.flags & kImageHasMask) != 0, c.mask) << c.name;
    PhxItemInfo* entry = EntryNamed(parts, c.name);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Record().flags & kItemRotationMask, 0u) << c.name;
    Held shown;
    entry->LoadPicture(shown.picture, 0);
    EXPECT_EQ(shown.picture.width, c.width) << c.name;
  }
}

// A GIF89a of w x h pixels over a four-colour table (red, green, blue, white) whose
// index `key` is transparent; pixel (x, y) has index index(x, y). The codes stay three
// bits wide: a clear code comes before every second pixel.
template <class F>
void WriteKeyedGif(const std::string& path, int w, int h, int key, F index) {
  std::vector<unsigned char> f = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h),
                                  uint8_t(h >> 8), 0x81, 0, 0};
  const unsigned char table[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  f.insert(f.end(), table, table + sizeof table);
  const unsigned char control[] = {0x21, 0xF9, 4, 1, 0, 0, uint8_t(key), 0};
  f.insert(f.end(), control, control + sizeof control);
  const unsigned char image[] = {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 2};
  f.insert(f.end(), image, image + sizeof image);
  std::vector<unsigned char> data;
  uint32_t bits = 0;
  int count = 0;
  auto code = [&](int c) {
    bits |= uint32_t(c) << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8) data.push_back(uint8_t(bits));
  };
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, ++n) {
      if (n % 2 == 0) code(4);
      code(index(x, y));
    }
  code(5);
  if (count > 0) data.push_back(uint8_t(bits));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t len = std::min<size_t>(255, data.size() - at);
    f.push_back(uint8_t(len));
    f.insert(f.end(), data.begin() + at, data.begin() + at + len);
  }
  f.push_back(0);
  f.push_back(';');
  suitetest::WriteAll(path, f.data(), f.size());
}

// Photos that are turned by their entries or that carry a key colour go in as they show:
// turned, and with the key colour as the part's mask. The album's entries read back.
TEST_F(PartsTransfers, TurnedAndKeyedPhotosBecomePartsThatReadBack) {
  const std::string folder = place.place.Folder("変");
  for (const char* n : {"0.bmp", "1.bmp", "2.bmp"}) catalogtest::WriteBmp24(In(folder, n), 6, 4, Red);
  catalogtest::WriteBmp24(In(folder, "tall.bmp"), 67, 21, Blue);
  WriteKeyedGif(In(folder, "key.gif"), 13, 5, 3, [](int x, int y) { return (x + y) % 4; });
  PhxCategory* turned = place.catalog.NewFolderAlbum("変", folder.c_str(), nullptr);
  ASSERT_TRUE(turned);
  PhxPane turnedPane(nullptr, &place.catalog, turned);
  struct Case {
    const char* file;
    const char* part;
    uint32_t rotation;
    int width, height;
    bool mask;
  } cases[] = {
      {"0.bmp", "0", kRotateClockwise, 4, 6, false},
      {"1.bmp", "1", kRotateHalf, 6, 4, false},
      {"2.bmp", "2", kRotateCounterClockwise, 4, 6, false},
      {"tall.bmp", "tall", kRotateClockwise, 21, 67, false},
      {"key.gif", "key", 0, 13, 5, true},
  };
  for (const Case& c : cases) {
    PhxItemInfo* e = EntryNamed(turned, c.file);
    ASSERT_TRUE(e) << c.file;
    if (c.rotation) e->SetRotation(c.rotation);
  }
  PhxCategory* parts = NewLibraryAlbum("花.DLB");
  PhxPane partsPane(nullptr, &place.catalog, parts);
  MarkAll(turnedPane);
  ASSERT_EQ(turnedPane.Count(), 5);
  CopyPhotosToPane(&turnedPane, &partsPane);
  EXPECT_TRUE(listed.empty()) << (listed.empty() ? "" : listed[0].text);
  ASSERT_EQ(parts->Items().Count(), 5);
  PhxParts lib(LibraryOf(parts).c_str(), 0);
  for (const Case& c : cases) {
    Held part;
    ASSERT_GE(lib.FindName(c.part), 0) << c.part;
    lib.LoadPicture(lib.FindName(c.part), part.picture);
    EXPECT_EQ(part.picture.width, c.width) << c.part;
    EXPECT_EQ(part.picture.height, c.height) << c.part;
    EXPECT_EQ((part.picture.flags & kImageHasMask) != 0, c.mask) << c.part;
    PhxItemInfo* entry = EntryNamed(parts, c.part);
    ASSERT_TRUE(entry) << c.part;
    EXPECT_EQ(entry->Record().flags & kItemRotationMask, 0u) << c.part;
    Held shown;
    entry->LoadPicture(shown.picture, 0);
    EXPECT_EQ(shown.picture.width, c.width) << c.part;
    EXPECT_EQ(shown.picture.height, c.height) << c.part;
  }
  // Where the GIF's index was 3 the part is see-through, elsewhere not.
  Held keyed;
  lib.LoadPicture(lib.FindName("key"), keyed.picture);
  ASSERT_TRUE(keyed.picture.mask);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) {
      const uint8_t* row = keyed.picture.mask + size_t(y) * keyed.picture.maskRowBytes;
      const bool shows = (keyed.picture.flags & kImageMask8) ? row[x] != 0 : ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
      EXPECT_EQ(shows, (x + y) % 4 != 3) << x << "," << y;
    }
  // A fresh album over the same library reads every entry back.
  partsPane.RefillFromAlbum();
  EXPECT_EQ(partsPane.Count(), 5);
}

TEST_F(PartsTransfers, SameNameQuestionAnswers) {
  PhxCategory* parts = NewLibraryAlbum("花.DLB");
  PhxPane partsPane(nullptr, &place.catalog, parts);
  MarkOnly(*sourcePane, {"0.bmp"});
  CopyPhotosToPane(sourcePane.get(), &partsPane);
  ASSERT_EQ(partQuestions, 0);
  ASSERT_TRUE(EntryNamed(parts, "0"));
  struct Step {
    int answer;
    std::vector<std::string> names;
  } steps[] = {
      {IDCANCEL, {"0"}},    // nothing added
      {IDOK, {"0", "0"}},   // a second part beside it
      {IDYES, {"0", "0"}},  // the first goes with its entry, the new one comes
  };
  for (const Step& s : steps) {
    partAnswers = {s.answer};
    CopyPhotosToPane(sourcePane.get(), &partsPane);
    EXPECT_EQ(PartNames(parts), s.names) << s.answer;
    EXPECT_EQ(EntryNames(parts), s.names) << s.answer;
    EXPECT_EQ(partsPane.Count(), static_cast<int>(s.names.size()));
  }
  EXPECT_EQ(partQuestions, 3);
  // The two entries hold two parts.
  EXPECT_NE(parts->Items().First()->Record().partSlot, static_cast<PhxItemInfo*>(parts->Items().First()->Next())->Record().partSlot);
  EXPECT_TRUE(listed.empty());
}

TEST_F(PartsTransfers, ReadOnlyLibrariesAreRefused) {
  PhxCategory* first = NewLibraryAlbum("一.DLB");
  PhxCategory* second = NewLibraryAlbum("二.DLB");
  PhxPane firstPane(nullptr, &place.catalog, first), secondPane(nullptr, &place.catalog, second);
  MarkOnly(*sourcePane, {"0.bmp"});
  CopyPhotosToPane(sourcePane.get(), &firstPane);
  ASSERT_EQ(first->Items().Count(), 1);
  MarkAll(firstPane);
  struct Case {
    const char* what;
    PhxCategory* readOnly;
    bool move;
    const char* message;
  } cases[] = {
      {"copy into", first, false, "この部品ファイルが書き込み禁止のため、登録できません。"},
      {"move into", second, true, "この部品ファイルが書き込み禁止のため、登録できません。"},
      {"move out of", first, true, "この部品ファイルが書き込み禁止のため、削除できません。"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    const std::string library = LibraryOf(c.readOnly);
    ASSERT_TRUE(SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_READONLY));
    const auto before = catalogtest::Bytes(library);
    if (c.move)
      MovePhotosToPane(&firstPane, &secondPane);
    else
      CopyPhotosToPane(sourcePane.get(), &firstPane);
    SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_FALSE(boxes.empty()) << c.what;
    EXPECT_EQ(boxes.back(), c.message) << c.what;
    EXPECT_EQ(catalogtest::Bytes(library), before) << c.what;
    EXPECT_EQ(first->Items().Count(), 1) << c.what;
    EXPECT_EQ(second->Items().Count(), 0) << c.what;
  }
}

// Opens libraries as the program does, but fails the source library once the target's
// has been read (that is, after the moved part's entry has been made).
std::string openerSource, openerTarget;
bool targetOpened = false;
std::unique_ptr<PartsLibrary> FailingSourceOpener(const char* path) {
  if (openerTarget == path) targetOpened = true;
  if (targetOpened && openerSource == path) throw std::runtime_error("source gone");
  return DefaultPartsOpener()(path);
}

TEST_F(PartsTransfers, MoveTakesThePartAndKeepsANewPartThatHasItsEntry) {
  PhxCategory* first = NewLibraryAlbum("一.DLB");
  PhxCategory* second = NewLibraryAlbum("二.DLB");
  PhxPane firstPane(nullptr, &place.catalog, first), secondPane(nullptr, &place.catalog, second);
  MarkOnly(*sourcePane, {"0.bmp", "1.bmp", "2.bmp"});
  CopyPhotosToPane(sourcePane.get(), &firstPane);
  MarkOnly(firstPane, {"0", "1"});
  ASSERT_TRUE(CanMovePhotos(&firstPane, &secondPane));
  MovePhotosToPane(&firstPane, &secondPane);
  EXPECT_EQ(boxes.size(), 1u);  // the question before the move
  EXPECT_EQ(PartNames(first), (std::vector<std::string>{"2"}));
  EXPECT_EQ(EntryNames(first), (std::vector<std::string>{"2"}));
  EXPECT_EQ(PartNames(second), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(EntryNames(second), (std::vector<std::string>{"0", "1"}));
  EXPECT_TRUE(listed.empty());

  // The source part cannot be deleted after the new entry exists: the failure is listed,
  // the new part stays with its entry.
  openerSource = LibraryOf(first);
  openerTarget = LibraryOf(second);
  targetOpened = false;
  SetPartsOpener(&FailingSourceOpener);
  MarkAll(firstPane);
  MovePhotosToPane(&firstPane, &secondPane);
  SetPartsOpener(DefaultPartsOpener());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "2");
  EXPECT_EQ(PartNames(second), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(EntryNames(second), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(PartNames(first), (std::vector<std::string>{"2"}));
}

TEST(RewriteQuestion, SizeTexts) {
  const std::pair<uint64_t, const char*> cases[] = {{0, "1 KB"},    {500, "1 KB"},    {1023, "1 KB"},
                                                    {1024, "1 KB"}, {4096, "4 KB"},   {1048575, "1023 KB"}};
  for (const auto& c : cases) EXPECT_EQ(RewriteSizeText(c.first), c.second) << c.first;
}

TEST_F(Transfers, RewriteQuestionRowsButtonsAndAnswers) {
  std::string deep = targetFolder;
  while (deep.size() < 200) {
    deep += "\\" + std::string(std::min<size_t>(60, 206 - deep.size()), 'd');
    ::CreateDirectoryA(deep.c_str(), nullptr);
  }
  const std::string from = In(sourceFolder, "small.dat"), to = deep + "\\big.dat";
  const std::vector<unsigned char> small(500, 1), big(4096, 2);
  suitetest::WriteAll(from, small.data(), small.size());
  suitetest::WriteAll(to, big.data(), big.size());
  // The target written at 2001/02/03 4:05 local time.
  SYSTEMTIME t{2001, 2, 6, 3, 4, 5, 0, 0};
  FILETIME local, utc;
  ::SystemTimeToFileTime(&t, &local);
  ::LocalFileTimeToFileTime(&local, &utc);
  HANDLE h = ::CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ::SetFileTime(h, nullptr, nullptr, &utc);
  ::CloseHandle(h);

  struct Case {
    int count, button, answer;
  } cases[] = {{2, IDYES, IDYES}, {2, IDC_REWRITE_ALL, 1}, {2, IDNO, IDNO}, {2, IDCANCEL, IDCANCEL}, {1, IDNO, IDNO}};
  for (const Case& c : cases) {
    std::string target = to;
    int answer = 0;
    std::string caption, texts[6];
    bool hasAll = false, hasCancel = false;
    ASSERT_TRUE(ctltest::WhileModal([&] { answer = AskRewriteFile(from.c_str(), target, c.count); }, [&](HWND d) {
      caption = ctltest::WindowText(d);
      for (int i = 0; i < 6; ++i) texts[i] = ctltest::WindowText(Item(d, IDC_REWRITE_TARGET_PLACE + i));
      hasAll = Item(d, IDC_REWRITE_ALL) != nullptr;
      hasCancel = Item(d, IDCANCEL) != nullptr;
      ::PostMessageA(d, WM_COMMAND, c.button, 0);
    }));
    EXPECT_EQ(answer, c.answer) << c.count << " " << c.button;
    EXPECT_EQ(hasAll, c.count >= 2);
    EXPECT_EQ(hasCancel, c.count >= 2);
    EXPECT_EQ(caption, "big.dat");
    EXPECT_EQ(texts[1], "4 KB");
    EXPECT_EQ(texts[2], "2001/02/03  4:05");
    EXPECT_EQ(texts[4], "1 KB");
    // The deep folder does not fit its row: it is shortened with an ellipsis.
    EXPECT_NE(texts[0].find("..."), std::string::npos) << texts[0];
    EXPECT_EQ(texts[3].find("..."), std::string::npos) << texts[3];
    EXPECT_EQ(target, to);
  }
}

}  // namespace
