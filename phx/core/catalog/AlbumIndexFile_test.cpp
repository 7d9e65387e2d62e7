// Album index files: exact bytes, lazy thumbnails, safe rewriting and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "phx/core/base/BackupFile.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStreams.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/EntryWorkers.h"
#include "albumbase/testing/DriveQueriesFake.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/base/AlbumMessages.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"

using catalogtest::Bytes;
using catalogtest::Get;
using catalogtest::Put;
using catalogtest::Save;

namespace {

class IndexFileTest : public ::testing::Test {
 protected:
  IndexFileTest() : formats(catalogtest::ProgramFormats()) { ClearCatalogReport(); }
  ~IndexFileTest() override { SetCatalogWriteProbe(nullptr); }
  // A folder of pictures registered as an album of a new catalog.
  PhxCategory* Register(PhxData& catalog, const char* folderName, int pictures) {
    const std::string folder = place.Folder(folderName);
    for (int i = 0; i < pictures; ++i)
      catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + "表.bmp", 200, 100,
                              [i](int x, int y) { return (x < 100 ? 0xFF0000u : 0x0000FFu) + (y > 50 ? i : 0); });
    return catalog.NewFolderAlbum(folderName, folder.c_str(), nullptr);
  }
  // The catalog's first album with `bytes` for its index file, read; null without albums.
  static PhxCategory* ReadFirstAlbumFrom(PhxData& catalog, const std::vector<unsigned char>& bytes) {
    PhxCategory* album = catalog.Albums().First();
    if (!album) return nullptr;
    Save(album->GetItemFilePath(), bytes);
    album->LoadItems();
    return album;
  }
  static std::vector<PhxItemInfo*> EntriesOf(PhxCategory* album) {
    std::vector<PhxItemInfo*> entries;
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) entries.push_back(e);
    return entries;
  }
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
};

}  // namespace

TEST_F(IndexFileTest, EmptyChangedAlbumIsHeadAndCount) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewReferenceAlbum();
  const std::string path = album->GetItemFilePath();
  EXPECT_EQ(path, place.Folders().indexFolder + "PHX00000.QAN");
  EXPECT_FALSE(album->SaveItems());  // unchanged: nothing written
  EXPECT_TRUE(Bytes(path).empty());
  album->SetChanged();
  EXPECT_TRUE(album->SaveItems());
  const auto b = Bytes(path);
  ASSERT_EQ(b.size(), 132u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 14), "PHXICON PHX   ");
  EXPECT_EQ(Get(b, 128), 0);
  EXPECT_FALSE(album->IsChanged());
}

TEST_F(IndexFileTest, EntryBlockBytes) {
  PhxData catalog(place.Folders(), formats.get());
  ASSERT_TRUE(formats->CanRead("x.bmp")) << "the BMP plug-in is in the program folder";
  PhxCategory* album = Register(catalog, "one", 1);
  ASSERT_EQ(album->Items().Count(), 1);
  PhxItemInfo* item = album->Items().First();
  const auto b = Bytes(album->GetItemFilePath());
  ASSERT_GT(b.size(), 600u);
  EXPECT_EQ(Get(b, 128), 1);
  EXPECT_EQ(Get(b, 132), 136);
  const size_t r = 136;
  EXPECT_EQ(Get(b, r) & ~0x18, 0);                      // flags: a file with a thumbnail
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[r + 4])), "0表.bmp");
  EXPECT_EQ(Get(b, r + 260), 54 + 600 * 100);           // file size
  EXPECT_EQ(Get(b, r + 268), 200);
  EXPECT_EQ(Get(b, r + 272), 100);
  EXPECT_EQ(Get(b, r + 288), 24);
  EXPECT_EQ(0, std::memcmp(&b[r], &item->Record(), 384));
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(item->FullPath().c_str(), GetFileExInfoStandard, &data));
  FILETIME local;
  WORD date, time;
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToDosDateTime(&local, &date, &time);
  EXPECT_EQ(b[r + 264] | b[r + 265] << 8, date);
  EXPECT_EQ(b[r + 266] | b[r + 267] << 8, time);
  // Thumbnail header: 96 x 48 in the 96-pixel box, packing 1.
  const size_t t = r + 384;
  EXPECT_EQ(Get(b, t), 0);
  EXPECT_EQ(Get(b, t + 4), 96);
  EXPECT_EQ(Get(b, t + 8), 48);
  const int32_t bits = Get(b, t + 12);
  EXPECT_TRUE(bits == 8 || bits == 24);
  EXPECT_EQ(Get(b, t + 20), RowBytes(96, bits));
  EXPECT_EQ(Get(b, t + 24), 1);
  const int32_t palette = bits == 8 ? 4 * Get(b, t + 16) : 0;
  const int32_t packed = Get(b, t + 28);
  const size_t memo = t + 64 + palette + packed;
  const int32_t memoLength = Get(b, memo);
  // Memo, an empty keyword set (count 0, reserved empty text) and no Exif text.
  ASSERT_EQ(b.size(), memo + 4 + memoLength + 8);
  EXPECT_EQ(Get(b, memo + 4 + memoLength), 0);
  EXPECT_EQ(Get(b, memo + 8 + memoLength), 0);
}

TEST_F(IndexFileTest, ThumbnailsAreReadLazilyFromTheIndexFile) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = Register(catalog, "lazy", 2);
  PhxItemInfo* first = album->Items().First();
  const std::vector<uint8_t> pixels(first->Thumbnail().pixels,
                                    first->Thumbnail().pixels + first->Thumbnail().pixelBytes);
  album->LoadItems();
  ASSERT_EQ(album->Items().Count(), 2);
  PhxItemInfo* item = album->Items().First();
  EXPECT_EQ(item->ThumbnailOffset(), 128 + 4 + 8 + 384);
  EXPECT_EQ(item->Thumbnail().pixels, nullptr);
  item->EnsureThumbnail();
  EXPECT_EQ(item->ThumbnailOffset(), -1);
  ASSERT_NE(item->Thumbnail().pixels, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(item->Thumbnail().pixels, item->Thumbnail().pixels + item->Thumbnail().pixelBytes),
            pixels);
  EXPECT_FALSE(album->IsChanged());
}

TEST_F(IndexFileTest, FailedWriteLeavesTheOldFileWhole) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = Register(catalog, "safe", 3);
  const std::string path = album->GetItemFilePath();
  const auto before = Bytes(path);
  album->Items().First()->SetMemo("新しいメモ");
  SetCatalogWriteProbe([](int index) {
    if (index == 1) ThrowMessage(12003);
  });
  EXPECT_FALSE(album->SaveItems());
  SetCatalogWriteProbe(nullptr);
  EXPECT_EQ(LastCatalogReportId(), 12003u);
  EXPECT_TRUE(album->IsChanged());
  EXPECT_EQ(Bytes(path), before);
  EXPECT_TRUE(Bytes(BackupFile::BackupNameFor(path.c_str())).empty());
  album->LoadItems();
  EXPECT_EQ(album->Items().Count(), 3);
  EXPECT_EQ(album->Items().First()->Memo(), "");
}

TEST_F(IndexFileTest, HostileIndexFilesGiveTheReadMessage) {
  std::vector<unsigned char> good;
  {
    PhxData catalog(place.Folders(), formats.get());
    good = Bytes(Register(catalog, "bad", 1)->GetItemFilePath());
  }
  ASSERT_GT(good.size(), 600u);
  const size_t r = 136;
  const size_t t = r + 384;
  const size_t memo = t + 64 + Get(good, t + 28) + (Get(good, t + 12) == 8 ? 4 * Get(good, t + 16) : 0);
  auto with = [&](size_t at, int32_t v) {
    auto b = good;
    Put(b, at, v);
    return b;
  };
  auto named = [&](const char* name) {
    auto b = good;
    for (size_t i = 0; i < 256; ++i) b.at(r + 4 + i) = i < std::strlen(name) ? static_cast<unsigned char>(name[i]) : 0;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const std::vector<Case> cases = {
      {"truncated in the record", std::vector<unsigned char>(good.begin(), good.begin() + 300)},
      {"huge entry count", with(128, 0x7FFFFFFF)},
      {"negative entry count", with(128, -5)},
      {"entry offset beyond the file", with(132, 0x7FFFFFF0)},
      {"negative entry offset", with(132, -1)},
      {"name leaves the folder", named("..\\..\\x.bmp")},
      {"name with a drive", named("C:x.bmp")},
      {"name with a separator", named("sub\\x.bmp")},
      {"name with a slash", named("sub/x.bmp")},
      {"thumbnail packed size beyond the file", with(t + 28, 0x7FFFFFF0)},
      {"thumbnail palette count huge", with(t + 16, 0x10000)},
      {"memo length huge", with(memo, 0x7FFFFFF0)},
      {"keyword count huge", with(memo + 4 + Get(good, memo), 0x7FFFFFF0)},
      {"entry offset inside the table", with(132, 132)},
      {"entry offset inside the head", with(132, 0)},
      {"a file entry marked as a part to pass its name", [&] {
         auto b = named("..\\..\\x.bmp");
         Put(b, r, Get(b, r) | 0x01);
         return b;
       }()},
  };
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewReferenceAlbum();
  PhxCategory* folder = catalog.NewAlbumAt("bad", PathInfo(place.File("bad").c_str(), true), nullptr);
  (void)album;
  for (const Case& c : cases) {
    Save(folder->GetItemFilePath(), c.bytes);
    ClearCatalogReport();
    folder->LoadItems();
    EXPECT_EQ(LastCatalogReportId(), 12001u) << c.what;
    EXPECT_EQ(folder->Items().Count(), 0) << c.what;
    EXPECT_FALSE(folder->IsChanged()) << c.what;
  }
  // The table names the first of two blocks twice: the second naming fails (it would read
  // the same memo and keywords again), the first entry stays; named once each, both read.
  {
    std::vector<unsigned char> twice(good.begin(), good.begin() + 132);
    Put(twice, 128, 2);
    const int32_t first = 132 + 8;
    const int32_t second = first + static_cast<int32_t>(good.size() - r);
    twice.resize(twice.size() + 8);
    Put(twice, 132, first);
    Put(twice, 136, first);
    twice.insert(twice.end(), good.begin() + r, good.end());
    twice.insert(twice.end(), good.begin() + r, good.end());
    Save(folder->GetItemFilePath(), twice);
    ClearCatalogReport();
    folder->LoadItems();
    EXPECT_EQ(LastCatalogReportId(), 12001u);
    EXPECT_EQ(folder->Items().Count(), 1);
    Put(twice, 136, second);
    Save(folder->GetItemFilePath(), twice);
    ClearCatalogReport();
    folder->LoadItems();
    EXPECT_EQ(LastCatalogReportId(), 0u);
    EXPECT_EQ(folder->Items().Count(), 2);
  }
  // An Exif text that cannot be read at the end of the block is no failure: the entry
  // keeps no Exif text and loses its Exif flag.
  for (int32_t length : {-1, 0x7FFFFFF0}) {
    auto exif = with(r, Get(good, r) | 0x100);
    if (length >= 0) {
      exif.resize(exif.size() + 4);
      Put(exif, exif.size() - 4, length);
    }
    Save(folder->GetItemFilePath(), exif);
    ClearCatalogReport();
    folder->LoadItems();
    EXPECT_EQ(LastCatalogReportId(), 0u) << length;
    ASSERT_EQ(folder->Items().Count(), 1) << length;
    EXPECT_EQ(folder->Items().First()->Record().flags & 0x100, 0u) << length;
    EXPECT_TRUE(folder->Items().First()->ExifText().empty()) << length;
  }
  // A name with trail bytes equal to '\' is a name like any other.
  Save(folder->GetItemFilePath(), named("表ソ能.bmp"));
  ClearCatalogReport();
  folder->LoadItems();
  EXPECT_EQ(LastCatalogReportId(), 0u);
  EXPECT_EQ(folder->Items().Count(), 1);
  // A damaged thumbnail block is no failure: the thumbnail is made again from the picture.
  const int32_t bits = Get(good, t + 12);
  auto sized = [&](int32_t width, int32_t height) {
    auto b = good;
    Put(b, t + 4, width);
    Put(b, t + 8, height);
    Put(b, t + 20, RowBytes(static_cast<uint32_t>(width), bits));
    return b;
  };
  const std::vector<Case> damaged = {
      {"row bytes that do not fit the width", with(t + 20, 12345)},
      {"a side bigger than any thumbnail box", sized(4000, 3000)},
      {"one pixel past the large box", sized(145, 48)},
  };
  for (const Case& c : damaged) {
    Save(folder->GetItemFilePath(), c.bytes);
    folder->LoadItems();
    ASSERT_EQ(folder->Items().Count(), 1) << c.what;
    PhxItemInfo* item = folder->Items().First();
    item->EnsureThumbnail();
    EXPECT_EQ(item->Thumbnail().width, 96) << c.what;
    EXPECT_EQ(item->Thumbnail().height, 48) << c.what;
    EXPECT_TRUE(folder->IsChanged()) << c.what;
  }
  // The large box itself is a thumbnail like any other.
  Save(folder->GetItemFilePath(), sized(144, 48));
  folder->LoadItems();
  ASSERT_EQ(folder->Items().Count(), 1);
  folder->Items().First()->EnsureThumbnail();
  EXPECT_EQ(folder->Items().First()->Thumbnail().width, 144);
  EXPECT_FALSE(folder->IsChanged());
}

TEST_F(IndexFileTest, FolderHoldingItsIndexFileIsTakenOverWithoutScanning) {
  std::string kept;
  {
    PhxData catalog(place.Folders(), formats.get());
    kept = Register(catalog, "travel", 2)->GetItemFilePath();
  }
  const std::string folder = place.File("travel");
  const std::string inFolder = folder + "\\" + ProgramIndexFileName();
  ASSERT_TRUE(CopyFileA(kept.c_str(), inFolder.c_str(), FALSE));
  SetFileAttributesA(inFolder.c_str(), FILE_ATTRIBUTE_HIDDEN);  // a hidden one counts too
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("travel", folder.c_str(), nullptr);
  EXPECT_TRUE(album->IsIndexInFolder());
  EXPECT_EQ(album->Items().Count(), 0);
  EXPECT_EQ(album->GetItemFilePath(), inFolder);
  EXPECT_TRUE(album->IsIndexFile(inFolder.c_str()));
  EXPECT_EQ(catalog.FindAlbumByIndexFile(inFolder.c_str()), album);
  // Reading needs a plain file.
  album->LoadItems();
  EXPECT_EQ(album->Items().Count(), 0);
  SetFileAttributesA(inFolder.c_str(), FILE_ATTRIBUTE_NORMAL);
  album->LoadItems();
  EXPECT_EQ(album->Items().Count(), 2);
  // Removing the album keeps the folder's own index file.
  catalog.RemoveAlbum(album);
  EXPECT_FALSE(Bytes(inFolder).empty());
}

TEST_F(IndexFileTest, MovingTheIndexFileBetweenFolders) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = Register(catalog, "move", 1);
  const std::string inIndexFolder = album->GetItemFilePath();
  const auto bytes = Bytes(inIndexFolder);
  album->SetItemFileInFolder(true);
  EXPECT_TRUE(album->IsIndexInFolder());
  const std::string inFolder = album->GetItemFilePath();
  EXPECT_EQ(inFolder, place.File("move") + "\\" + ProgramIndexFileName());
  EXPECT_EQ(Bytes(inFolder), bytes);
  EXPECT_TRUE(Bytes(inIndexFolder).empty());
  // The same request again copies nothing.
  catalogtest::Save(inIndexFolder, {1});
  album->SetItemFileInFolder(true);
  EXPECT_EQ(Bytes(inIndexFolder), (std::vector<unsigned char>{1}));
  DeleteFileA(inIndexFolder.c_str());
  album->DeleteIndexFile();
  EXPECT_EQ(Bytes(inFolder), bytes);
  album->SetItemFileInFolder(false);
  EXPECT_EQ(Bytes(inIndexFolder), bytes);
  EXPECT_TRUE(Bytes(inFolder).empty());
}

TEST_F(IndexFileTest, NewAlbumNeverTakesAnOldIndexFileOfItsId) {
  PhxData catalog(place.Folders(), formats.get());
  const std::string stale = place.Folders().indexFolder + "PHX00000.QAN";
  catalogtest::Save(stale, {1, 2, 3});
  PhxCategory* album = catalog.NewReferenceAlbum();
  EXPECT_EQ(album->GetItemFilePath(), stale);
  EXPECT_TRUE(Bytes(stale).empty());
  // Ids differing by 0x400 share a hash bucket and are both found.
  catalog.Info().nextAlbumId = 0x400;
  PhxCategory* other = catalog.NewReferenceAlbum();
  EXPECT_EQ(other->Id(), 0x400);
  EXPECT_EQ(catalog.FindAlbum(0), album);
  EXPECT_EQ(catalog.FindAlbum(0x400), other);
  EXPECT_EQ(other->GetItemFilePath(), place.Folders().indexFolder + "PHX00400.QAN");
}

TEST_F(IndexFileTest, SetUpAlbumsTakeOverOrWriteTheirIndexFile) {
  std::string given;
  {
    PhxData catalog(place.Folders(), formats.get());
    given = Register(catalog, "setup", 2)->GetItemFilePath();
  }
  const std::string copy = place.File("given.QAN");
  ASSERT_TRUE(CopyFileA(given.c_str(), copy.c_str(), FALSE));
  DeleteFileA(given.c_str());
  SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_READONLY);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* taken = catalog.NewAlbumForSetup(kFolderAlbum, place.File("setup").c_str(), "setup", copy.c_str());
  EXPECT_EQ(Bytes(taken->GetItemFilePath()), Bytes(copy));
  EXPECT_EQ(GetFileAttributesA(taken->GetItemFilePath().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(taken->Record().cellSize, 96);
  EXPECT_EQ(taken->Record().viewMode, 10322);
  EXPECT_EQ(taken->Record().groupId, 0u);
  SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
  PhxCategory* scanned = catalog.NewAlbumForSetup(kFolderAlbum, place.File("setup").c_str(), "setup2", nullptr);
  EXPECT_EQ(scanned->Items().Count(), 0);  // written, then dropped
  EXPECT_EQ(catalogtest::Get(Bytes(scanned->GetItemFilePath()), 128), 2);
  EXPECT_EQ(catalogtest::IdOf([&] { catalog.NewAlbumForSetup(kPartsAlbum, copy.c_str(), "p", nullptr); }), 12300u);
}

TEST_F(IndexFileTest, AlbumMadeFromAnotherKeepsItsStoredValues) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* source = Register(catalog, "src", 1);
  source->SetGroupId(catalog.GetOrAddGroupPath("G")->Id());
  source->Record().orderKey = 6;
  source->Record().flags |= kAlbumMonitoring | kAlbumLargeThumbnails;
  source->Columns().columns[2].width = 99;
  const std::string target = place.Folder("dst");
  PhxCategory* made = catalog.NewAlbumFromRecord(*source, "dst", (target + "\\").c_str());
  EXPECT_EQ(made->Kind(), source->Kind());
  EXPECT_EQ(made->GetGroupId(), source->GetGroupId());
  EXPECT_EQ(made->Record().flags, (source->Record().flags & ~kAlbumMonitoring));
  EXPECT_EQ(made->Record().orderKey, 0);
  EXPECT_EQ(made->Columns().columns[2].width, 99);
  EXPECT_EQ(made->PathText(), target);
  EXPECT_EQ(made->Items().Count(), 0);
}

TEST_F(IndexFileTest, IndexFileInAFolderOnACdBringsEveryThumbnailWhenOpened) {
  std::string kept;
  {
    PhxData catalog(place.Folders(), formats.get());
    kept = Register(catalog, "cd", 2)->GetItemFilePath();
  }
  const std::string folder = place.File("cd");
  ASSERT_TRUE(CopyFileA(kept.c_str(), (folder + "\\" + ProgramIndexFileName()).c_str(), FALSE));
  FakeDrives fake;
  FakeDrives::Drive& cd = fake.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])))];
  cd.type = DRIVE_CDROM;
  cd.label = "PHOTOS";
  cd.serial = 0x1234;
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("cd", folder.c_str(), nullptr);
  ASSERT_TRUE(album->IsIndexInFolder());
  album->LoadItems();
  ASSERT_EQ(album->Items().Count(), 2);
  for (PhxItemInfo* item = album->Items().First(); item; item = static_cast<PhxItemInfo*>(item->Next())) {
    EXPECT_EQ(item->ThumbnailOffset(), -1);
    EXPECT_NE(item->Thumbnail().pixels, nullptr);
  }
  EXPECT_FALSE(album->IsChanged());
}

namespace {

std::vector<std::string> gShownTexts;
int KeepShownText(HWND, const char* text, const char*, UINT) {
  gShownTexts.push_back(text);
  return IDOK;
}

// An application whose message boxes are recorded.
class ShownMessages {
 public:
  ShownMessages() {
    link_.title = "PHX";
    SetAppLink(&link_);
    InstallAlbumMessages();
    SetMessageBoxFunction(KeepShownText);
    gShownTexts.clear();
  }
  ~ShownMessages() {
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }

 private:
  PhxAppLink link_;
};

// A folder and everything in it.
void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFolder(path);
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

char DriveOf(const std::string& path) { return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))); }

}  // namespace

// An album whose index file lies in its folder on a removable medium that is out cannot be
// read: it does not become the active album, and the user is told to insert the disk. With
// the medium back it does.
TEST_F(IndexFileTest, AnAlbumWhoseIndexFileIsOnAMediumThatIsOutIsNotMadeActive) {
  std::string kept;
  {
    PhxData catalog(place.Folders(), formats.get());
    kept = Register(catalog, "disk", 2)->GetItemFilePath();
  }
  const std::string folder = place.File("disk");
  ASSERT_TRUE(CopyFileA(kept.c_str(), (folder + "\\" + ProgramIndexFileName()).c_str(), FALSE));
  FakeDrives fake;
  FakeDrives::Drive& disk = fake.drives[DriveOf(folder)];
  disk.type = DRIVE_REMOVABLE;
  disk.label = "PHOTOS";
  disk.serial = 0x4321;
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("disk", folder.c_str(), nullptr);
  ASSERT_TRUE(album->IsIndexInFolder());
  ShownMessages messages;
  disk.mounted = false;
  EXPECT_EQ(catalog.SetActiveAlbum(album), nullptr);
  EXPECT_EQ(catalog.ActiveAlbum(), nullptr);
  EXPECT_FALSE(album->IsMonitored());
  ASSERT_EQ(gShownTexts.size(), 1u) << "the reason is shown";
  EXPECT_EQ(gShownTexts[0], "'PHOTOS' のディスクをセットしてください。");
  disk.mounted = true;
  EXPECT_EQ(catalog.SetActiveAlbum(album), album);
  EXPECT_EQ(catalog.ActiveAlbum(), album);
  EXPECT_EQ(gShownTexts.size(), 1u);
}

// A CD whose folder keeps its own index file, read later under another drive letter (the
// same folder path on another drive): the index file is looked for where the disc is now,
// so the album opens with its memos and its photos' thumbnails, and the file there is the
// album's own.
TEST_F(IndexFileTest, IndexFileOnACdIsFoundUnderTheDiscsNewDriveLetter) {
  std::string kept;
  {
    PhxData catalog(place.Folders(), formats.get());
    PhxCategory* source = Register(catalog, "src", 2);
    source->Items().First()->SetMemo("海の日");
    ASSERT_TRUE(source->SaveItems());
    kept = source->GetItemFilePath();
  }
  // The disc's folder under C: and, as the host's own folder, under Z: (the prefix's drive
  // of the host's file system): the same path after the drive letter.
  const std::string tail = "\\tmp\\suite_cdletter_" + std::to_string(GetCurrentProcessId());
  const std::string first = "C:" + tail, moved = "Z:" + tail;
  for (const std::string& root : {first, moved}) {
    CreateDirectoryA(root.substr(0, 6).c_str(), nullptr);  // the drive's tmp folder
    CreateDirectoryA(root.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryA((root + "\\cd").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << root;
    for (const char* name : {"0表.bmp", "1表.bmp"})
      ASSERT_TRUE(CopyFileA((place.File("src") + "\\" + name).c_str(), (root + "\\cd\\" + name).c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(kept.c_str(), (root + "\\cd\\" + ProgramIndexFileName()).c_str(), FALSE)) << root;
  }
  struct Cleanup {
    std::vector<std::string> roots;
    ~Cleanup() {
      for (const std::string& r : roots) RemoveFolder(r);
    }
  } cleanup{{first, moved}};
  FakeDrives fake;
  fake.drives['C'] = FakeDrives::Drive{DRIVE_CDROM, true, ERROR_NOT_READY, "PHOTOS", 0x1234};
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("cd", (first + "\\cd").c_str(), nullptr);
  ASSERT_TRUE(album->IsIndexInFolder());
  // The disc goes into the drive Z: stands for; another disc is in C:, whose folder is not
  // there.
  fake.drives['C'].serial = 0x9999;
  fake.drives['Z'] = FakeDrives::Drive{DRIVE_CDROM, true, ERROR_NOT_READY, "PHOTOS", 0x1234};
  RemoveFolder(first);
  album->LoadItems();
  ASSERT_EQ(album->Items().Count(), 2);
  EXPECT_EQ(album->PathText(), moved + "\\cd");
  EXPECT_EQ(album->Items().First()->Memo(), "海の日");
  for (PhxItemInfo* item = album->Items().First(); item; item = static_cast<PhxItemInfo*>(item->Next())) {
    item->EnsureThumbnail();
    EXPECT_FALSE(item->Record().flags & kItemNoThumbnail) << item->Record().name;
    EXPECT_NE(item->Thumbnail().pixels, nullptr) << item->Record().name;
  }
  const std::string index = moved + "\\cd\\" + ProgramIndexFileName();
  EXPECT_EQ(album->GetItemFilePath(), index);
  EXPECT_TRUE(album->IsIndexFile(index.c_str()));
  EXPECT_EQ(catalog.FindAlbumByIndexFile(index.c_str()), album);
}

TEST_F(IndexFileTest, FolderOnANetworkDriveKeepsItsIndexFileInTheIndexFolder) {
  const std::string folder = place.Folder("net");
  catalogtest::WriteBmp24(folder + "\\a.bmp", 30, 20, [](int, int) { return 0x808080u; });
  catalogtest::Save(folder + "\\" + ProgramIndexFileName(), {1, 2, 3});
  FakeDrives fake;
  FakeDrives::Drive& net = fake.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])))];
  net.type = DRIVE_REMOTE;
  net.connection = "\\\\server\\photos";
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("net", folder.c_str(), nullptr);
  EXPECT_FALSE(album->IsIndexInFolder());
  EXPECT_EQ(album->Items().Count(), 1);
  EXPECT_EQ(album->GetItemFilePath(), place.Folders().indexFolder + "PHX00000.QAN");
  EXPECT_EQ(catalogtest::Get(Bytes(album->GetItemFilePath()), 128), 1);
  album->SetItemFileInFolder(true);  // nothing on a network drive
  EXPECT_FALSE(album->IsIndexInFolder());
}

// An index file read part-way: before its first rewrite a copy of it is kept beside it and
// the user told which album it was; later rewrites go on as usual.
TEST_F(IndexFileTest, IndexFileReadPartWayIsKeptAsideBeforeItIsWrittenOver) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = Register(catalog, "旅行", 4);
  const std::string path = album->GetItemFilePath();
  auto damaged = Bytes(path);
  Put(damaged, 132 + 4 * 2, 0x7FFFFFF0);  // the third entry's offset leaves the file
  Save(path, damaged);
  album->LoadItems();
  EXPECT_EQ(LastCatalogReportId(), 12001u);
  ASSERT_EQ(album->Items().Count(), 2);
  album->Items().First()->SetMemo("メモ");
  ClearCatalogReport();
  ASSERT_TRUE(album->SaveItems());
  EXPECT_EQ(LastCatalogReportId(), 12863u);
  EXPECT_NE(LastCatalogReport().find("'旅行'"), std::string::npos) << LastCatalogReport();
  EXPECT_NE(LastCatalogReport().find(path + ".OLD"), std::string::npos) << LastCatalogReport();
  EXPECT_EQ(Bytes(path + ".OLD"), damaged);
  EXPECT_EQ(Get(Bytes(path), 128), 2);
  // The next change is written over the file the album wrote itself: no further copy.
  album->Items().First()->SetMemo("二度目");
  ClearCatalogReport();
  ASSERT_TRUE(album->SaveItems());
  EXPECT_EQ(LastCatalogReportId(), 0u);
  EXPECT_TRUE(Bytes(path + ".OLD2").empty());
  album->LoadItems();
  EXPECT_EQ(LastCatalogReportId(), 0u);
  EXPECT_EQ(album->Items().Count(), 2);
}

// Thumbnails made on worker threads: the same catalog and index file, byte for byte, as
// one thread makes, with the entries, their rotations from Exif and the failures in the
// folder's order. The folder mixes photos read concurrently (JPEG, some turned by their
// Exif), pictures whose converter is not (bitmaps) and a damaged photo.
TEST_F(IndexFileTest, ThumbnailsMadeOnWorkersGiveTheSameFilesAsOneThread) {
  const std::string folder = place.Folder("photos");
  const std::vector<unsigned char> camera = suitetest::ReadAll(suitetest::SourcePath("phx\\imaging\\testdata\\camera6.jpg"));
  ASSERT_FALSE(camera.empty());
  for (int i = 0; i < 24; ++i) {
    const std::string name = folder + "\\" + (i < 10 ? "0" : "") + std::to_string(i);
    if (i % 5 == 1) {
      suitetest::WriteAll(name + "カメラ.jpg", camera.data(), camera.size());
    } else if (i % 7 == 3) {
      catalogtest::WriteBmp24(name + ".bmp", 150, 90, [i](int x, int y) { return (x * 3 + i) << 8 | (y + i); });
    } else if (i == 13) {
      suitetest::WriteAll(name + "壊.jpg", "\xFF\xD8\xFF\xE0 broken", 13);
    } else {
      ImageRecord picture;
      catalogtest::MakePicture24(picture, 300 + 7 * i, 200 + 3 * i,
                                 [i](int x, int y) { return static_cast<uint32_t>((x * i) & 255) << 16 | (y & 255) << 8 | ((x + y) & 255); });
      WriteImageFile(*formats, (name + ".jpg").c_str(), nullptr, picture, 0, nullptr, nullptr);
      FreeImage(picture);
    }
  }
  struct Made {
    std::vector<unsigned char> catalog, index;
    std::vector<std::string> failures;
    int entries = 0;
  };
  auto registerWith = [&](int threads) {
    catalogtest::CatalogPlace own;
    SetEntryWorkerLimit(threads);
    Made made;
    {
      PhxData catalog(own.Folders(), formats.get());
      AlbumErrorList errors;
      PhxCategory* album = catalog.NewFolderAlbum("photos", folder.c_str(), &errors);
      made.entries = album->Items().Count();
      made.failures = errors.Lines();
      album->SaveItems();
      EXPECT_TRUE(catalog.SaveCatalog());
      made.index = Bytes(album->GetItemFilePath());
      made.catalog = Bytes(own.Folders().catalogPath);
      // An index file kept in the photo folder would be taken over by the next run.
      DeleteFileA(album->GetItemFilePath().c_str());
    }
    SetEntryWorkerLimit(0);
    return made;
  };
  const Made one = registerWith(1);
  ASSERT_GT(one.index.size(), 128u);
  ASSERT_GT(one.catalog.size(), 128u);
  EXPECT_EQ(one.entries, 23);
  EXPECT_EQ(one.failures.size(), 1u);
  for (int threads : {4, 8}) {
    const Made many = registerWith(threads);
    EXPECT_EQ(many.entries, one.entries) << threads;
    EXPECT_EQ(many.failures, one.failures) << threads;
    // Every byte after the 128-byte file heads, which carry the moment of writing.
    auto body = [](const std::vector<unsigned char>& b) { return std::vector<unsigned char>(b.begin() + 128, b.end()); };
    ASSERT_EQ(many.index.size(), one.index.size()) << threads;
    ASSERT_EQ(many.catalog.size(), one.catalog.size()) << threads;
    size_t at = 128;
    while (at < one.index.size() && many.index[at] == one.index[at]) ++at;
    EXPECT_TRUE(body(many.index) == body(one.index)) << threads << " threads: the index files differ at byte " << at;
    EXPECT_TRUE(body(many.catalog) == body(one.catalog)) << threads << " threads: the catalog files differ";
  }
}

// An index file of more entries than one heap block of entries holds: every entry reads
// back whole, and entries deleted one by one in any order leave the others as they were,
// the album then saving what is left.
TEST_F(IndexFileTest, EntriesOfALongIndexFileEndOneByOneInAnyOrder) {
  constexpr int kEntries = 2100;
  std::vector<unsigned char> one;
  {
    PhxData catalog(place.Folders(), formats.get());
    const std::string folder = place.Folder("long");
    catalogtest::WriteBmp24(folder + "\\p.bmp", 4, 4, [](int x, int y) { return 0x102030u * (x + y); });
    PhxCategory* album = catalog.NewFolderAlbum("long", folder.c_str(), nullptr);
    ASSERT_EQ(album->Items().Count(), 1);
    album->Items().First()->SetMemo("メモ0000");
    album->Items().First()->AddKeyword("夏");
    ASSERT_TRUE(album->SaveItems());
    one = Bytes(album->GetItemFilePath());
  }
  ASSERT_EQ(Get(one, 128), 1);
  const std::vector<unsigned char> block(one.begin() + 136, one.end());
  const std::string memo = "メモ0000";
  const std::vector<unsigned char> memoBytes(memo.begin(), memo.end());
  const auto at = std::search(block.begin(), block.end(), memoBytes.begin(), memoBytes.end());
  ASSERT_NE(at, block.end());
  const size_t digits = static_cast<size_t>(at - block.begin()) + memo.size() - 4;
  // The same entry many times over, each with a memo of its own number.
  std::vector<unsigned char> bytes(one.begin(), one.begin() + 128);
  bytes.resize(132 + 4 * kEntries);
  Put(bytes, 128, kEntries);
  for (int i = 0; i < kEntries; ++i) {
    Put(bytes, 132 + 4 * i, static_cast<int32_t>(bytes.size()));
    const size_t start = bytes.size();
    bytes.insert(bytes.end(), block.begin(), block.end());
    char number[8];
    std::snprintf(number, sizeof number, "%04d", i);
    std::memcpy(&bytes[start + digits], number, 4);
  }
  auto memoOf = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "メモ%04d", i);
    return std::string(text);
  };
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = ReadFirstAlbumFrom(catalog, bytes);
  ASSERT_NE(album, nullptr);
  ASSERT_EQ(LastCatalogReportId(), 0u);
  ASSERT_EQ(album->Items().Count(), kEntries);
  std::vector<PhxItemInfo*> entries = EntriesOf(album);
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_EQ(entries[i]->Memo(), memoOf(i)) << i;
    ASSERT_EQ(entries[i]->Keywords().Count(), 1) << i;
  }
  // Every third entry from the back, then every other from the front: the deletes cross
  // the blocks' edges and empty some blocks before others.
  std::vector<bool> kept(kEntries, true);
  for (int i = kEntries - 1; i >= 0; i -= 3) album->DeleteItem(entries[i]), kept[i] = false;
  for (int i = 0; i < kEntries; i += 2)
    if (kept[i]) album->DeleteItem(entries[i]), kept[i] = false;
  std::vector<std::string> left;
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    left.push_back(e->Memo() + "|" + e->Keywords().At(0) + "|" + e->Record().name);
  std::vector<std::string> expected;
  for (int i = 0; i < kEntries; ++i)
    if (kept[i]) expected.push_back(memoOf(i) + "|夏|p.bmp");
  ASSERT_EQ(left, expected);
  ASSERT_TRUE(album->SaveItems());
  album->LoadItems();
  ASSERT_EQ(album->Items().Count(), static_cast<int>(expected.size()));
  EXPECT_EQ(album->Items().Last()->Memo(), expected.back().substr(0, memo.size()));
}

namespace {

// An index file of `texts.size()` entries of one picture, entry i with memo texts[i].first
// and Exif text texts[i].second, laid out as the album writes them; built from the file
// that an album of that one picture writes.
std::vector<unsigned char> IndexFileOfTexts(catalogtest::CatalogPlace& place, XTDList* formats,
                                            const std::vector<std::pair<std::string, std::string>>& texts) {
  std::vector<unsigned char> one;
  {
    PhxData catalog(place.Folders(), formats);
    const std::string folder = place.Folder("texts");
    catalogtest::WriteBmp24(folder + "\\p.bmp", 4, 4, [](int x, int y) { return 0x102030u * (x + y); });
    PhxCategory* album = catalog.NewFolderAlbum("texts", folder.c_str(), nullptr);
    album->Items().First()->SetMemo("<memo>");
    album->Items().First()->AddKeyword("夏");
    album->SaveItems();
    one = Bytes(album->GetItemFilePath());
  }
  const std::vector<unsigned char> block(one.begin() + 136, one.end());
  const std::string marker = "<memo>";
  const auto at = std::search(block.begin(), block.end(), marker.begin(), marker.end());
  const size_t memo = static_cast<size_t>(at - block.begin());
  std::vector<unsigned char> bytes(one.begin(), one.begin() + 128);
  bytes.resize(132 + 4 * texts.size());
  Put(bytes, 128, static_cast<int32_t>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    Put(bytes, 132 + 4 * i, static_cast<int32_t>(bytes.size()));
    const size_t start = bytes.size();
    bytes.insert(bytes.end(), block.begin(), block.begin() + memo - 4);
    if (!texts[i].second.empty()) Put(bytes, start, Get(bytes, start) | kItemHasExif);
    auto text = [&](const std::string& s) {
      const size_t length = bytes.size();
      bytes.resize(length + 4);
      Put(bytes, length, static_cast<int32_t>(s.size()));
      bytes.insert(bytes.end(), s.begin(), s.end());
    };
    text(texts[i].first);
    bytes.insert(bytes.end(), block.begin() + memo + marker.size(), block.end());
    if (!texts[i].second.empty()) text(texts[i].second);
  }
  return bytes;
}

std::string Repeated(const std::string& piece, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += piece;
  s.resize(bytes);
  return s;
}

}  // namespace

// Memos and Exif texts of many lengths, more than one block of texts holds and one larger
// than any (each kept where it was read until asked for), read back whole; asked for as
// strings or as they lie, with entries deleted and memos set anew between, the others stay
// as read, and the album writes the bytes it read.
TEST_F(IndexFileTest, TextsOfManyLengthsReadBackWholeAndWriteTheBytesRead) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (int i = 0; i < 400; ++i) {
    const std::string memo = i % 7 == 3 ? std::string() : Repeated("海辺" + std::to_string(i) + "。", 17 * (i % 50));
    const std::string exif = i % 3 == 0 ? Repeated("向き\t右90度回転\r\n撮影" + std::to_string(i), 40 + 31 * (i % 90)) : "";
    texts.push_back({memo, exif});
  }
  texts[200].first = Repeated("長いメモ", 150 * 1024);
  texts[201].second = std::string("a\0b", 3) + Repeated("x", 70 * 1024);
  const std::vector<unsigned char> bytes = IndexFileOfTexts(place, formats.get(), texts);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = ReadFirstAlbumFrom(catalog, bytes);
  ASSERT_NE(album, nullptr);
  ASSERT_EQ(LastCatalogReportId(), 0u);
  ASSERT_EQ(album->Items().Count(), 400);
  std::vector<PhxItemInfo*> entries = EntriesOf(album);
  for (size_t i = 0; i < entries.size(); i += 2) {
    ASSERT_EQ(std::string(entries[i]->MemoText()), texts[i].first) << i;
    ASSERT_EQ(entries[i]->ExifText(), texts[i].second) << i;
  }
  for (size_t i = 1; i < entries.size(); i += 2) ASSERT_EQ(entries[i]->Memo(), texts[i].first) << i;
  // The album writes what it read, asked for or not (all but the head's time stamp).
  album->SetChanged();
  ASSERT_TRUE(album->SaveItems());
  const std::vector<unsigned char> written = Bytes(album->GetItemFilePath());
  ASSERT_EQ(written.size(), bytes.size());
  EXPECT_TRUE(std::equal(written.begin() + 128, written.end(), bytes.begin() + 128))
      << "the index file written differs from the one read";
  album->LoadItems();
  entries = EntriesOf(album);
  ASSERT_EQ(entries.size(), 400u);
  // Deleted from the back, every third, and memos set anew at the front: the rest stay.
  std::vector<bool> kept(entries.size(), true);
  for (int i = 399; i >= 0; i -= 3) album->DeleteItem(entries[i]), kept[i] = false;
  for (int i = 0; i < 60; ++i)
    if (kept[i]) entries[i]->SetMemo("新しい" + std::to_string(i)), texts[i].first = "新しい" + std::to_string(i);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!kept[i]) continue;
    ASSERT_EQ(std::string(entries[i]->MemoText()), texts[i].first) << i;
    ASSERT_EQ(entries[i]->Memo(), texts[i].first) << i;
    ASSERT_EQ(entries[i]->ExifText(), texts[i].second) << i;
  }
}

// A memo or Exif text whose length runs past the end of the file: the memo fails the read
// (what was read before it stays), the Exif text is dropped with its flag.
TEST_F(IndexFileTest, TextRunningPastTheFileEnd) {
  std::vector<std::pair<std::string, std::string>> texts = {{"一つ目のメモです。", ""}, {"二つ目", "向き\t右90度回転"}};
  std::vector<unsigned char> bytes = IndexFileOfTexts(place, formats.get(), texts);
  // The last Exif text's length made one byte longer than the file holds.
  const size_t exifLength = bytes.size() - texts[1].second.size() - 4;
  ASSERT_EQ(Get(bytes, exifLength), static_cast<int32_t>(texts[1].second.size()));
  Put(bytes, exifLength, static_cast<int32_t>(texts[1].second.size() + 1));
  {
    PhxData catalog(place.Folders(), formats.get());
    PhxCategory* album = ReadFirstAlbumFrom(catalog, bytes);
    ASSERT_NE(album, nullptr);
    ASSERT_EQ(album->Items().Count(), 2);
    EXPECT_EQ(album->Items().First()->Memo(), texts[0].first);
    EXPECT_EQ(album->Items().Last()->Memo(), texts[1].first);
    EXPECT_EQ(album->Items().Last()->ExifText(), "");
    EXPECT_EQ(album->Items().Last()->Record().flags & kItemHasExif, 0u);
  }
  // The second memo's length past the end: only the first entry is read.
  const size_t second = static_cast<size_t>(Get(bytes, 136));
  const std::vector<unsigned char> memo(texts[1].first.begin(), texts[1].first.end());
  const auto at = std::search(bytes.begin() + second, bytes.end(), memo.begin(), memo.end());
  ASSERT_NE(at, bytes.end());
  Put(bytes, static_cast<size_t>(at - bytes.begin()) - 4, static_cast<int32_t>(bytes.size()));
  PhxData catalog(place.Folders(), formats.get());
  ClearCatalogReport();
  PhxCategory* album = ReadFirstAlbumFrom(catalog, bytes);
  ASSERT_NE(album, nullptr);
  EXPECT_EQ(LastCatalogReportId(), static_cast<uint32_t>(kMsgReadFailed));
  ASSERT_EQ(album->Items().Count(), 1);
  EXPECT_EQ(std::string(album->Items().First()->MemoText()), texts[0].first);
}

namespace {
// The blocks in use on all of the process's heaps.
int64_t HeapBlocksInUse() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  int64_t blocks = 0;
  for (DWORD i = 0; i < count && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++blocks;
    HeapUnlock(heaps[i]);
  }
  return blocks;
}
}  // namespace

// Reading an index file takes no heap block for each entry's memo or Exif text: a large
// catalog reads one of each for every picture.
TEST_F(IndexFileTest, EntriesTextsTakeNoHeapBlockOfTheirOwn) {
  constexpr int kEntries = 500;
  std::vector<std::pair<std::string, std::string>> texts;
  for (int i = 0; i < kEntries; ++i)
    texts.push_back({"海辺で撮った写真、" + std::to_string(i), "向き\t右90度回転\r\n撮影日時\t2026:07:" + std::to_string(i)});
  const std::vector<unsigned char> bytes = IndexFileOfTexts(place, formats.get(), texts);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = ReadFirstAlbumFrom(catalog, bytes);  // the reader's own buffers made once
  ASSERT_NE(album, nullptr);
  ASSERT_EQ(album->Items().Count(), kEntries);
  album->DeleteAllItems();
  const int64_t before = HeapBlocksInUse();
  album->LoadItems();
  const int64_t after = HeapBlocksInUse();
  ASSERT_EQ(album->Items().Count(), kEntries);
  EXPECT_EQ(album->Items().Last()->Memo(), texts.back().first);
  EXPECT_LT(after - before, kEntries / 10) << "heap blocks taken by reading " << kEntries << " entries";
}

// Index files of other sizes read one after another, each album's entries ended as the next
// file is read: the entries read are each file's own, whole, wherever the memory of the
// entries ended serves the next read.
TEST_F(IndexFileTest, AlbumsOfOtherSizesReadInTurnKeepTheirOwnEntries) {
  auto textsOf = [](const char* tag, int count) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < count; ++i) texts.push_back({tag + std::to_string(i) + "のメモ", i % 2 ? "" : tag + std::string("\t") + std::to_string(i)});
    return texts;
  };
  const std::vector<int> sizes = {150, 100, 40, 160, 1, 300, 299, 1500, 1100, 1030};
  std::vector<std::vector<unsigned char>> files;
  for (size_t k = 0; k < sizes.size(); ++k) files.push_back(IndexFileOfTexts(place, formats.get(), textsOf(std::to_string(k).c_str(), sizes[k])));
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.Albums().First();
  ASSERT_NE(album, nullptr);
  auto check = [&](size_t k) {
    const auto texts = textsOf(std::to_string(k).c_str(), sizes[k]);
    ASSERT_EQ(album->Items().Count(), sizes[k]) << k;
    int i = 0;
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()), ++i) {
      ASSERT_EQ(e->Memo(), texts[i].first) << k << " " << i;
      ASSERT_EQ(e->ExifText(), texts[i].second) << k << " " << i;
    }
  };
  for (size_t k = 0; k < sizes.size(); ++k) {
    Save(album->GetItemFilePath(), files[k]);
    album->LoadItems();
    ASSERT_EQ(LastCatalogReportId(), 0u);
    check(k);
  }
}
