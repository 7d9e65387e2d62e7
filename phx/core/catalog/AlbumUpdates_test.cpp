// Albums that follow their pictures: folder albums rescanned when files come, change and
// go (through the folder watch and the idle check), media followed to another drive
// letter, entries refreshed from changed pictures, per-file failures collected in one
// list, and rescans that stop part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "albumbase/testing/DriveQueriesFake.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/GroupTreeMirror.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"

namespace {

using catalogtest::WriteBmp24;

uint32_t Checker(int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xFFFFFFu : 0x102030u; }

// Gives a file a last-write time some minutes from a fixed day, so that stamps differ in
// the packed two-second form whatever the clock does.
void Stamp(const std::string& path, int minutes) {
  SYSTEMTIME st = {};
  st.wYear = 2024;
  st.wMonth = 5;
  st.wDay = 10;
  st.wHour = 9;
  st.wMinute = static_cast<WORD>(minutes);
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
}

void Picture(const std::string& path, int w, int h, int minutes) {
  WriteBmp24(path, w, h, Checker);
  Stamp(path, minutes);
}

std::vector<std::string> Names(PhxCategory* album) {
  std::vector<std::string> names;
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    names.push_back(e->Record().name);
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

PhxItemInfo* Entry(PhxCategory* album, const char* name) { return album->FindEntryByName(name); }

// What the window layer and the group-tree mirror were told.
struct RecordingHooks : CatalogViewHooks {
  RecordingHooks() {
    current = this;
    SetViewHooks(this);
    ConnectGroupTreeMirror(&mirror);
  }
  ~RecordingHooks() override {
    SetViewHooks(nullptr);
    ConnectGroupTreeMirror(nullptr);
    current = nullptr;
  }
  void RefreshAlbumCaption(PhxCategory&) override { ++captions; }
  static bool Register(PhxCategory* album, const char* oldPath) {
    current->registered.push_back(std::string(oldPath ? oldPath : "") + " -> " + album->PathText());
    return true;
  }
  static RecordingHooks* current;
  GroupTreeMirror mirror{nullptr, Register};
  int captions = 0;
  std::vector<std::string> registered;
};
RecordingHooks* RecordingHooks::current = nullptr;

struct PaneLog {
  int added = 0, changed = 0, removed = 0, before = 0;
  static void Update(void* pane, PhxItemInfo* entry) {
    PaneLog* log = static_cast<PaneLog*>(pane);
    if (entry) ++log->changed;
    else ++log->added;  // additions and removals both report none; told apart by before
  }
  static void Before(void* pane, PhxItemInfo* entry) {
    PaneLog* log = static_cast<PaneLog*>(pane);
    ++log->before;
    if (entry) ++log->removed;
  }
};

class AlbumUpdates : public ::testing::Test {
 protected:
  AlbumUpdates() : formats(catalogtest::ProgramFormats()) { ClearCatalogReport(); }
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
};

// Polls the album's idle check for a while: the folder watch reports through the system.
bool WaitForRescanNeed(PhxCategory* album) {
  for (int i = 0; i < 100; ++i) {
    if (album->NeedsRescan()) return true;
    Sleep(30);
  }
  return false;
}

}  // namespace

TEST_F(AlbumUpdates, FolderWatchAndIdleCheckBringTheAlbumUpToDate) {
  const std::string folder = place.Folder("見張り");
  Picture(folder + "\\a.bmp", 40, 30, 1);
  Picture(folder + "\\b.bmp", 40, 30, 2);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("見張り", folder.c_str(), nullptr);
  ASSERT_EQ(album->Items().Count(), 2);
  Entry(album, "b.bmp")->SetMemo("残るメモ");

  catalog.SetActiveAlbum(album);
  ASSERT_TRUE(album->Watch().IsWatching());
  // A new watch reports once, and a rescan of an unchanged folder changes nothing.
  EXPECT_TRUE(album->NeedsRescan());
  EXPECT_FALSE(album->Rescan(nullptr, nullptr, nullptr));
  EXPECT_FALSE(album->NeedsRescan());

  DeleteFileA((folder + "\\a.bmp").c_str());
  Picture(folder + "\\b.bmp", 64, 20, 5);
  Picture(folder + "\\c.bmp", 10, 12, 6);
  catalogtest::Save(folder + "\\readme.txt", {'x'});
  ASSERT_TRUE(WaitForRescanNeed(album));

  album->SetChanged(false);
  PaneLog log;
  EXPECT_TRUE(album->Rescan(&log, PaneLog::Update, PaneLog::Before));
  EXPECT_TRUE(album->IsChanged());
  EXPECT_EQ(Names(album), (std::vector<std::string>{"b.bmp", "c.bmp"}));
  EXPECT_EQ(log.removed, 2);  // told before the removal and before the rebuild
  EXPECT_EQ(log.changed, 1);
  EXPECT_EQ(log.added, 2);  // the removal and the new file
  PhxItemInfo* b = Entry(album, "b.bmp");
  EXPECT_EQ(b->Record().width, 64);
  EXPECT_EQ(b->Record().height, 20);
  EXPECT_EQ(b->Memo(), "残るメモ");

  // The index file holds what the album holds.
  ASSERT_TRUE(album->SaveItems());
  album->LoadItems();
  EXPECT_EQ(Names(album), (std::vector<std::string>{"b.bmp", "c.bmp"}));
  EXPECT_EQ(Entry(album, "b.bmp")->Record().width, 64);

  // Drained: the change was reported once.
  for (int i = 0; i < 5 && album->NeedsRescan(); ++i) album->Rescan(nullptr, nullptr, nullptr);
  EXPECT_FALSE(album->NeedsRescan());

  // Monitoring off for another album ends the watch.
  catalog.SetActiveAlbum(nullptr);
  EXPECT_FALSE(album->Watch().IsWatching());
  EXPECT_FALSE(album->NeedsRescan());
}

TEST_F(AlbumUpdates, SameStampKeepsTheEntryAndForcedRefreshRereads) {
  const std::string folder = place.Folder("更新");
  Picture(folder + "\\p.bmp", 40, 30, 1);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("更新", folder.c_str(), nullptr);
  PhxItemInfo* p = Entry(album, "p.bmp");
  ASSERT_NE(p, nullptr);
  p->SetMemo("メモ");

  // Another picture with the same stamp: not re-read (the size alone is not compared).
  Picture(folder + "\\p.bmp", 80, 10, 1);
  EXPECT_FALSE(p->RefreshFromFile(nullptr));
  EXPECT_EQ(p->Record().width, 40);
  // Forced by flag 0x04: re-read, flag cleared, memo kept.
  p->Record().flags |= kItemForceRefresh;
  int told = 0;
  EXPECT_TRUE(p->RefreshFromFile(nullptr, [](void* c, PhxItemInfo*) { ++*static_cast<int*>(c); }, &told));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(p->Record().width, 80);
  EXPECT_EQ(p->Record().flags & kItemForceRefresh, 0u);
  EXPECT_EQ(p->Memo(), "メモ");
  EXPECT_EQ(p->Thumbnail().width, 80);
  EXPECT_EQ(p->Thumbnail().height, 10);

  // A new stamp: re-read, and the loaded picture is the new one.
  Picture(folder + "\\p.bmp", 33, 21, 9);
  EXPECT_TRUE(p->IsFileChanged());
  EXPECT_TRUE(p->RefreshFromFile(nullptr));
  EXPECT_FALSE(p->IsFileChanged());
  ImageRecord pic;
  ClearImage(pic);
  p->LoadPicture(pic, 0);
  EXPECT_EQ(pic.width, 33);
  EXPECT_EQ(pic.height, 21);
  // Turned by the entry's rotation.
  p->SetRotation(kRotateClockwise);
  p->LoadPictureQuiet(pic, 0);
  EXPECT_EQ(pic.width, 21);
  EXPECT_EQ(pic.height, 33);
  p->LoadPreview(pic);
  EXPECT_EQ(pic.width, 21);
  EXPECT_EQ(pic.height, 33);
  p->LoadPictureSized(pic, 7, 5, 0);
  EXPECT_EQ(pic.width, 7);
  EXPECT_EQ(pic.height, 5);
  FreeImage(pic);
}

TEST_F(AlbumUpdates, FailedRefreshLeavesTheEntryAndListsTheFileOnce) {
  const std::string folder = place.Folder("壊れ");
  Picture(folder + "\\ok.bmp", 40, 30, 1);
  Picture(folder + "\\bad.bmp", 40, 30, 1);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("壊れ", folder.c_str(), nullptr);
  ASSERT_EQ(album->Items().Count(), 2);
  const ItemRecord before = Entry(album, "bad.bmp")->Record();
  // A damaged picture with a new stamp, and a damaged new one.
  catalogtest::Save(folder + "\\bad.bmp", {'B', 'M', 1, 2, 3});
  Stamp(folder + "\\bad.bmp", 20);
  catalogtest::Save(folder + "\\new.bmp", {'B', 'M', 9, 9});
  Picture(folder + "\\ok.bmp", 12, 34, 30);

  AlbumErrorList errors;
  EXPECT_TRUE(album->UpdateEntries(nullptr, nullptr, &errors));
  EXPECT_EQ(errors.Title(), "以下のファイルが更新できませんでした。");
  EXPECT_EQ(errors.ColumnHeading(), "ﾌｧｲﾙ名");
  EXPECT_EQ(errors.Items(), (std::vector<std::string>{"bad.bmp", "new.bmp"}));
  EXPECT_EQ(Sorted(Names(album)), (std::vector<std::string>{"bad.bmp", "ok.bmp"}));
  EXPECT_EQ(std::memcmp(&Entry(album, "bad.bmp")->Record(), &before, sizeof before), 0);
  EXPECT_EQ(Entry(album, "ok.bmp")->Record().height, 34);
  // One list, shown at the end.
  errors.Report();
  EXPECT_NE(LastCatalogReport().find("以下のファイルが更新できませんでした。"), std::string::npos);
  EXPECT_NE(LastCatalogReport().find("new.bmp"), std::string::npos);
}

TEST(AlbumErrorListTitles, ItemWordsOfEveryKind) {
  struct Case {
    int kind;
    const char* title;
    const char* heading;
  };
  const Case cases[] = {{0, "以下のファイルが登録できませんでした。", "ﾌｧｲﾙ名"},
                        {1, "以下の画像が登録できませんでした。", "画像名"},
                        {-1, "以下の画像が登録できませんでした。", "画像名"},
                        {2, "以下の部品が登録できませんでした。", "部品名"}};
  for (const Case& c : cases) {
    AlbumErrorList list;
    list.SetTitle("以下の%sが登録できませんでした。", c.kind);
    EXPECT_EQ(list.Title(), c.title) << c.kind;
    EXPECT_EQ(list.ColumnHeading(), c.heading) << c.kind;
  }
}

// A rescan stopped part-way (here by its progress) has marked the album for everything it
// did, so the index file written at close lists exactly what the album holds.
TEST_F(AlbumUpdates, RescanStoppedPartWayKeepsTheIndexFileInStep) {
  const std::string folder = place.Folder("途中");
  Picture(folder + "\\a.bmp", 40, 30, 1);
  Picture(folder + "\\gone.bmp", 40, 30, 1);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("途中", folder.c_str(), nullptr);
  ASSERT_FALSE(album->IsChanged());
  DeleteFileA((folder + "\\gone.bmp").c_str());
  Picture(folder + "\\b.bmp", 20, 20, 3);
  Picture(folder + "\\c.bmp", 20, 20, 3);

  struct Stop {
    static void After(void* context, int done, int) {
      if (done >= *static_cast<int*>(context)) throw std::runtime_error("cancelled");
    }
  };
  int stopAt = 2;  // a.bmp and b.bmp handled, c.bmp never reached
  PhxCategory::RescanHooks hooks;
  hooks.progress = Stop::After;
  hooks.progressContext = &stopAt;
  album->SetChanged(false);
  EXPECT_THROW(album->RescanFolder(hooks, nullptr), std::runtime_error);
  EXPECT_TRUE(album->IsChanged());
  const std::vector<std::string> held = Names(album);
  EXPECT_EQ(held, (std::vector<std::string>{"a.bmp", "b.bmp"}));
  ASSERT_TRUE(album->SaveItems());
  album->LoadItems();
  EXPECT_EQ(Names(album), held);
  // The next rescan finishes the work, listing nothing twice.
  EXPECT_TRUE(album->Rescan(nullptr, nullptr, nullptr));
  EXPECT_EQ(Names(album), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
}

TEST_F(AlbumUpdates, ReferenceEntryFollowsItsDiscToAnotherDriveLetter) {
  const std::string folder = place.Folder("円盤");
  const std::string file = folder + "\\cd.bmp";
  Picture(file, 40, 30, 1);
  ASSERT_EQ(file[1], ':');
  const char real = file[0];
  FakeDrives fake;
  fake.drives['Q'] = FakeDrives::Drive();
  fake.drives['Q'].type = DRIVE_CDROM;
  fake.drives['Q'].serial = 0xC0DE;
  fake.drives['Q'].label = "PHOTO";
  RecordingHooks hooks;

  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewReferenceAlbum();
  PhxItemInfo* e = album->AddPicture(file.c_str());
  ASSERT_NE(e, nullptr);
  // The entry was registered from the disc while it sat in Q:.
  e->SetOwnPath((std::string("Q") + file.substr(1)).c_str());
  EXPECT_EQ(e->OwnLocation()->DriveType(), DRIVE_CDROM);
  album->SetChanged(false);

  // The disc now sits in the drive that holds the file.
  fake.drives['Q'].mounted = false;
  fake.drives[real] = fake.drives['Q'];
  fake.drives[real].mounted = true;
  ClearCatalogReport();
  EXPECT_TRUE(e->CheckReachable(false));
  EXPECT_EQ(e->GetFullPath(), file);
  EXPECT_TRUE(album->IsChanged());
  EXPECT_EQ(LastCatalogReportId(), 0u);
  ImageRecord pic;
  ClearImage(pic);
  e->LoadPicture(pic, 0);
  EXPECT_EQ(pic.width, 40);
  FreeImage(pic);
  // Found again by identity: the album finds the same picture by its path.
  EXPECT_EQ(album->FindItemByPath(file.c_str()), e);
}

TEST_F(AlbumUpdates, FolderAlbumOnADiscFollowsItSilently) {
  const std::string folder = place.Folder("ディスク");
  Picture(folder + "\\x.bmp", 40, 30, 1);
  const char real = folder[0];
  FakeDrives fake;
  FakeDrives::Drive cd;
  cd.type = DRIVE_CDROM;
  cd.serial = 0xBEEF;
  fake.drives['Q'] = cd;
  RecordingHooks hooks;

  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("ディスク", folder.c_str(), nullptr);
  const std::string onQ = "Q" + folder.substr(1);
  album->TakeLocation(PathInfo(onQ.c_str(), true));
  EXPECT_EQ(album->PathText(), onQ);
  EXPECT_EQ(album->Location().DriveType(), DRIVE_CDROM);
  hooks.registered.clear();
  hooks.captions = 0;

  fake.drives['Q'].mounted = false;
  fake.drives[real] = cd;
  EXPECT_FALSE(album->CheckReachable(false) == false);
  EXPECT_EQ(album->PathText(), folder);
  ASSERT_EQ(hooks.registered.size(), 1u);
  EXPECT_EQ(hooks.registered[0], onQ + " -> " + folder);
  EXPECT_EQ(hooks.captions, 1);
  EXPECT_TRUE(Entry(album, "x.bmp")->FileExists());
  // A reference album has no place of its own.
  PhxCategory* reference = catalog.NewReferenceAlbum();
  EXPECT_FALSE(reference->CheckReachable(false));
  EXPECT_TRUE(reference->CheckAccessible(false));
}

TEST_F(AlbumUpdates, MovingAFolderAlbumTakesItsIndexFileAlong) {
  const std::string one = place.Folder("一");
  const std::string two = place.Folder("二");
  Picture(one + "\\x.bmp", 40, 30, 1);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("一", one.c_str(), nullptr);
  album->SetItemFileInFolder(true);
  ASSERT_TRUE(album->IsIndexInFolder());
  const std::string oldIndex = album->GetItemFilePath();
  ASSERT_NE(GetFileAttributesA(oldIndex.c_str()), INVALID_FILE_ATTRIBUTES);

  EXPECT_TRUE(album->MoveLocation(one.c_str()));  // where it is: nothing changes
  EXPECT_EQ(album->GetItemFilePath(), oldIndex);
  EXPECT_TRUE(album->MoveLocation(two.c_str()));
  EXPECT_EQ(album->PathText(), two);
  EXPECT_EQ(GetFileAttributesA(oldIndex.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA(album->GetItemFilePath().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(album->IsIndexInFolder());
  // Another shown album at a folder keeps it.
  PhxCategory* other = catalog.NewFolderAlbum("一'", one.c_str(), nullptr);
  ClearCatalogReport();
  EXPECT_FALSE(other->MoveLocation(two.c_str()));
  EXPECT_EQ(LastCatalogReportId(), static_cast<unsigned>(kMsgFolderRegistered));
  EXPECT_FALSE(album->MoveLocation((two + "\\無い").c_str()));
  EXPECT_EQ(LastCatalogReportId(), static_cast<unsigned>(kMsgNoSuchFolder));
}

TEST_F(AlbumUpdates, ContentsFindOrderAndRemove) {
  const std::string folder = place.Folder("中身");
  for (const char* n : {"a.bmp", "B.bmp", "c.bmp", "d.bmp"}) Picture(folder + "\\" + n, 20, 20, 1);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("中身", folder.c_str(), nullptr);
  ASSERT_EQ(album->Items().Count(), 4);
  EXPECT_EQ(album->FindEntryByName("b.BMP"), Entry(album, "B.bmp"));
  EXPECT_EQ(album->FindItemByPath((folder + "\\C.BMP").c_str()), Entry(album, "c.bmp"));
  EXPECT_EQ(album->FindItemByPath((place.Folder("他") + "\\c.bmp").c_str()), nullptr);

  album->SetChanged(false);
  album->ApplyOrder(nullptr, 0);
  EXPECT_FALSE(album->IsChanged());
  PhxItemInfo* order[] = {Entry(album, "d.bmp"), Entry(album, "B.bmp")};
  album->ApplyOrder(order, 2);
  EXPECT_EQ(Names(album), (std::vector<std::string>{"d.bmp", "B.bmp", "a.bmp", "c.bmp"}));
  EXPECT_TRUE(album->IsChanged());
  PhxItemInfo* all[] = {Entry(album, "c.bmp"), Entry(album, "a.bmp"), Entry(album, "B.bmp"), Entry(album, "d.bmp")};
  album->ApplyOrder(all, 99);
  EXPECT_EQ(Names(album), (std::vector<std::string>{"c.bmp", "a.bmp", "B.bmp", "d.bmp"}));

  // A folder album adds a file of its folder and refuses a missing one.
  Picture(folder + "\\e.bmp", 20, 20, 1);
  ASSERT_NE(album->AddPicture((folder + "\\e.bmp").c_str()), nullptr);
  EXPECT_EQ(IdOf([&] { album->AddPicture((folder + "\\none.bmp").c_str()); }),
            static_cast<unsigned>(kMsgNoSuchFile));
  // The walk skips hidden entries and may delete the one it is at.
  Entry(album, "a.bmp")->SetShown(false);
  struct Walk {
    static bool Visit(PhxCategory* a, PhxItemInfo* e, void* context) {
      static_cast<std::vector<std::string>*>(context)->push_back(e->Record().name);
      if (std::string(e->Record().name) == "B.bmp") a->DeleteItem(e);
      return true;
    }
  };
  std::vector<std::string> seen;
  EXPECT_EQ(album->FindItemIf(Walk::Visit, nullptr, &seen), nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"c.bmp", "B.bmp", "d.bmp", "e.bmp"}));
  EXPECT_EQ(album->Items().Count(), 4);
  // A file taken away is removed by the check for missing files.
  DeleteFileA((folder + "\\d.bmp").c_str());
  EXPECT_TRUE(album->RemoveMissingEntries(nullptr, nullptr, nullptr));
  EXPECT_EQ(album->FindEntryByName("d.bmp"), nullptr);
  EXPECT_FALSE(album->RemoveMissingEntries(nullptr, nullptr, nullptr));
}

namespace {

// A 24-bit picture of w x h whose bytes run through the values, for a parts library.
ImageRecord FilledPicture(int w, int h) {
  ImageRecord r;
  ClearImage(r);
  r.width = w;
  r.height = h;
  r.bits = 24;
  AllocImage(r);
  for (int32_t i = 0; i < r.pixelBytes; ++i) r.pixels[i] = uint8_t(i % 251);
  return r;
}

}  // namespace

// A parts album over one of the suite's own libraries: its entries are the library's parts,
// with the library's small pictures as thumbnails, and each finds its part by slot after
// another part has gone.
TEST_F(AlbumUpdates, PartsAlbumListsShowsAndFollowsItsLibrary) {
  const std::string library = place.Folder("部品") + "\\花束.dlb";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花束"));
  ImageRecord small = FilledPicture(40, 20), wide = FilledPicture(300, 100);
  ASSERT_EQ(AddPictureToPartsFile(library.c_str(), "花", small), 0);
  ASSERT_EQ(AddPictureToPartsFile(library.c_str(), "空", wide), 1);
  FreeImage(small);
  FreeImage(wide);

  PhxData catalog(place.Folders(), formats.get());
  // The set-up run writes the index file and drops the entries; the album reads them back.
  PhxCategory* setup = catalog.NewAlbumForSetup(kPartsAlbum, library.c_str(), "花束", nullptr);
  EXPECT_EQ(setup->Record().viewMode, 10321);
  EXPECT_EQ(setup->Items().Count(), 0);
  EXPECT_EQ(setup->PathText(), place.Folder("部品"));
  catalog.RemoveAlbum(setup);

  AlbumErrorList errors;
  PhxCategory* album = catalog.NewPartsAlbum(library.c_str(), &errors);
  EXPECT_STREQ(album->Name(), "花束 - 花束");
  ASSERT_EQ(Names(album), (std::vector<std::string>{"花", "空"}));
  // The suite's own library may have its parts deleted and renamed.
  EXPECT_EQ(album->Record().subKind, 0);
  EXPECT_EQ(album->Record().flags & 0x700u, 0x700u);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(library.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(album->Record().librarySize, data.nFileSizeLow);
  PhxItemInfo* sky = Entry(album, "空");
  ASSERT_TRUE(sky->IsPart());
  EXPECT_EQ(sky->Record().width, 300);
  EXPECT_EQ(sky->Record().height, 100);
  sky->EnsureThumbnail();
  EXPECT_LE(sky->Thumbnail().width, 96);
  EXPECT_GT(sky->Thumbnail().width, sky->Thumbnail().height);

  DeletePartFromFile(library.c_str(), 0);
  Stamp(library, 30);
  album->Rescan(nullptr, nullptr, nullptr);
  ASSERT_EQ(Names(album), (std::vector<std::string>{"空"}));
  EXPECT_EQ(Entry(album, "空")->GetPartIndex(), 0);
  ImageRecord loaded;
  ClearImage(loaded);
  Entry(album, "空")->LoadPicture(loaded, 0);
  EXPECT_EQ(loaded.width, 300);
  EXPECT_EQ(loaded.height, 100);
  FreeImage(loaded);
}


namespace {

// A library of the suite holding one wide part "空" of 300 x 100, at the path.
void WideParts(const std::string& library) {
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "空"));
  ImageRecord wide = FilledPicture(300, 100);
  ASSERT_EQ(AddPictureToPartsFile(library.c_str(), "空", wide), 0);
  FreeImage(wide);
}

}  // namespace

// A part whose stored thumbnail cannot be read gets it again from its library, as a photo
// does from its file; a part gone from its library stays without one.
TEST_F(AlbumUpdates, APartsDamagedThumbnailIsMadeAgainFromItsLibrary) {
  const std::string library = place.Folder("傷") + "\\空.dlb";
  ASSERT_NO_FATAL_FAILURE(WideParts(library));
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewPartsAlbum(library.c_str(), nullptr);
  ASSERT_FALSE(album->IsChanged()) << "the index file was written";
  album->LoadItems();
  PhxItemInfo* sky = Entry(album, "空");
  ASSERT_NE(sky, nullptr);
  const int64_t offset = sky->ThumbnailOffset();
  ASSERT_GT(offset, 0);
  const std::string index = album->GetItemFilePath();
  std::vector<unsigned char> bytes = catalogtest::Bytes(index);
  catalogtest::Put(bytes, static_cast<size_t>(offset) + 12, 5);  // no such bit depth
  catalogtest::Save(index, bytes);
  album->LoadItems();
  sky = Entry(album, "空");
  sky->EnsureThumbnail();
  EXPECT_FALSE(sky->Record().flags & kItemNoThumbnail);
  EXPECT_EQ(sky->Thumbnail().width, 64) << "the library's own small picture";
  EXPECT_TRUE(album->IsChanged());

  // Gone from the library: no thumbnail, and no failure.
  album->SaveItems();
  album->LoadItems();
  sky = Entry(album, "空");
  bytes = catalogtest::Bytes(index);
  catalogtest::Put(bytes, static_cast<size_t>(sky->ThumbnailOffset()) + 12, 5);
  catalogtest::Save(index, bytes);
  album->LoadItems();
  DeletePartFromFile(library.c_str(), 0);
  sky = Entry(album, "空");
  sky->EnsureThumbnail();
  EXPECT_TRUE(sky->Record().flags & kItemNoThumbnail);
}

// Parts join an album with the windows kept alive, as photos do: a message waiting when
// the album is filled is handled meanwhile.
TEST_F(AlbumUpdates, AddingPartsLetsWaitingMessagesThrough) {
  const std::string library = place.Folder("待つ") + "\\空.dlb";
  ASSERT_NO_FATAL_FAILURE(WideParts(library));
  PhxAppLink link;
  link.title = "PHX";
  SetAppLink(&link);
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE)) {
  }
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_APP + 7, 0, 0));
  PhxData catalog(place.Folders(), formats.get());
  ASSERT_NE(catalog.NewPartsAlbum(library.c_str(), nullptr), nullptr);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE));
  SetAppLink(nullptr);
}

// A part copied into an album of other thumbnail settings gets its thumbnail made for them
// from its library; with the same settings it takes the source's.
TEST_F(AlbumUpdates, ACopiedPartsThumbnailFollowsTheTargetsSettings) {
  const std::string library = place.Folder("写部品") + "\\空.dlb";
  ASSERT_NO_FATAL_FAILURE(WideParts(library));
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* parts = catalog.NewPartsAlbum(library.c_str(), nullptr);
  PhxItemInfo* sky = Entry(parts, "空");
  ASSERT_NE(sky, nullptr);
  sky->EnsureThumbnail();
  ASSERT_EQ(sky->Thumbnail().width, 64) << "the library's own small picture";
  PhxCategory* same = catalog.NewReferenceAlbum();
  same->Record().flags = (same->Record().flags & ~kAlbumThumbnailFlags) | (parts->Record().flags & kAlbumThumbnailFlags);
  PhxItemInfo* plain = new PhxItemInfo(same, *sky);
  EXPECT_EQ(plain->Thumbnail().width, 64);
  PhxCategory* large = catalog.NewReferenceAlbum();
  large->Record().flags |= kAlbumLargeThumbnails | kAlbumQualityThumbnails;
  ASSERT_NE(large->Record().flags & kAlbumThumbnailFlags, parts->Record().flags & kAlbumThumbnailFlags);
  PhxItemInfo* copy = new PhxItemInfo(large, *sky);
  EXPECT_TRUE(copy->IsPart());
  EXPECT_EQ(copy->Thumbnail().width, 144) << "the whole part fitted into the large box";
  EXPECT_FALSE(copy->Record().flags & kItemNoThumbnail);
  // A part gone from its library cannot be copied into other settings: 12300.
  DeletePartFromFile(library.c_str(), 0);
  PhxCategory* larger = catalog.NewReferenceAlbum();
  larger->Record().flags |= kAlbumQualityThumbnails;
  EXPECT_EQ(catalogtest::IdOf([&] { new PhxItemInfo(larger, *sky); }), 12300u);
  EXPECT_EQ(larger->Items().Count(), 0);
}

namespace {

// What the program's clipboard owner was handed.
struct ClipboardLog {
  static ClipboardLog* current;
  ClipboardLog() {
    current = this;
    ClipboardSink sink;
    sink.picture = [](const ImageRecord& p, HGLOBAL document, const char* name) {
      current->names.push_back(name);
      current->sizes.push_back(std::to_string(p.width) + "x" + std::to_string(p.height));
      current->masked.push_back(p.mask != nullptr);
      if (document) GlobalFree(document);
      return current->accept;
    };
    SetClipboardSink(sink);
  }
  ~ClipboardLog() {
    SetClipboardSink(ClipboardSink());
    current = nullptr;
  }
  bool accept = true;
  std::vector<std::string> names, sizes;
  std::vector<bool> masked;
};
ClipboardLog* ClipboardLog::current = nullptr;

}  // namespace

// An entry hands its picture to the program's clipboard owner: a photo by its base name,
// turned as shown, with a mask only when its format has a transparent background colour; a
// part by its own name. Without an owner, or when the owner refuses, nothing is reported
// taken. Clip data and metafiles are refused with the no-format message for entries that
// have none.
TEST_F(AlbumUpdates, EntriesHandTheirPicturesToTheClipboardOwner) {
  const std::string folder = place.Folder("写し");
  Picture(folder + "\\写真.bmp", 40, 30, 1);
  const std::string library = place.Folder("写し部品") + "\\花束.dlb";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花束"));
  ImageRecord part;
  ClearImage(part);
  part.width = 300;
  part.height = 100;
  part.bits = 24;
  AllocImage(part);
  ASSERT_EQ(AddPictureToPartsFile(library.c_str(), "花", part), 0);
  FreeImage(part);

  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("写し", folder.c_str(), nullptr);
  PhxItemInfo* photo = Entry(album, "写真.bmp");
  ASSERT_NE(photo, nullptr);
  PhxCategory* parts = catalog.NewPartsAlbum(library.c_str(), nullptr);
  PhxItemInfo* flower = Entry(parts, "花");
  ASSERT_NE(flower, nullptr);

  EXPECT_FALSE(photo->PutOnClipboard());  // no owner yet
  {
    ClipboardLog log;
    photo->SetRotation(kRotateClockwise);
    EXPECT_TRUE(photo->PutOnClipboard());
    photo->Record().fileTypeFlags |= XTND_FLAG_TRANSPARENT;
    EXPECT_TRUE(photo->PutOnClipboard());
    EXPECT_TRUE(flower->PutOnClipboard());
    log.accept = false;
    EXPECT_FALSE(flower->PutOnClipboard());
    EXPECT_EQ(log.names, (std::vector<std::string>{"写真", "写真", "花", "花"}));
    EXPECT_EQ(log.sizes, (std::vector<std::string>{"30x40", "30x40", "300x100", "300x100"}));
    EXPECT_EQ(log.masked, (std::vector<bool>{false, true, false, false}));
  }

  EXPECT_FALSE(photo->CanReadAsMetafile());
  EXPECT_FALSE(flower->CanReadAsMetafile());
  EXPECT_FALSE(photo->IsClipArtPart());
  EXPECT_FALSE(flower->IsClipArtPart());
  for (PhxItemInfo* e : {photo, flower}) {
    try {
      e->GetPartClipData();
      ADD_FAILURE() << "clip data of an entry that has none";
    } catch (const PhxException& x) {
      EXPECT_EQ(x.Id(), 12006u);
    }
    EXPECT_THROW(e->ReadMetafile(0), PhxException);
  }

  // Sizes as recorded, turned with the photo; a graphics-family parts album gives its parts'
  // 180-dpi sizes at the screen's resolution.
  int32_t w = 0, h = 0;
  photo->GetPixelSize(w, h);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 40);
  flower->GetPixelSize(w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 100);
  parts->Record().subKind = 1;
  flower->GetPixelSize(w, h);
  const ImageSize2 screen = ScaleFrom180Dpi(300, 100);
  EXPECT_EQ(w, screen.width);
  EXPECT_EQ(h, screen.height);
  EXPECT_LT(w, 300);
}
