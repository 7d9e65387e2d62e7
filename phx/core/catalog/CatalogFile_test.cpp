// The catalog file: exact bytes, round trips, older forms, and damaged or hostile files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "phx/core/base/BackupFile.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/CatalogStreams.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumpicture/ImagingError.h"

using catalogtest::Bytes;
using catalogtest::Get;
using catalogtest::Put;
using catalogtest::Save;

namespace {

// The test framework builds a new fixture for each test, so each starts with a fresh place. The
// usual round is: a PhxData in an inner block fills the catalog, the end of the block writes the
// file, the test alters a few bytes and saves them, and another PhxData reads the result. The
// closing brace therefore matters: bytes read before it do not yet hold what that catalog was
// given.
class CatalogFileTest : public ::testing::Test {
 protected:
  // The last report outlives a catalog, so one left by an earlier test would otherwise answer the
  // checks on the report id.
  CatalogFileTest() { ClearCatalogReport(); }
  const std::string& Path() const { return place.Folders().catalogPath; }
  catalogtest::CatalogPlace place;
};

}  // namespace

// With no albums every offset follows from the layout. Head and information block fill 256 bytes;
// the album count stands at 256, the section count at 260 and the section table from 264 up to
// 280. The two sections shrink to a version word each, at 280 and 284, and the two trees to a
// child count each, at 288 and 292, which makes 296 bytes.
TEST_F(CatalogFileTest, EmptyCatalogBytes) {
  { PhxData catalog(place.Folders()); }
  const auto b = Bytes(Path());
  ASSERT_EQ(b.size(), 296u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 14), "PHXCTLG PHX   ");
  EXPECT_EQ(b[18], 1);
  EXPECT_EQ(b[20], 1);
  EXPECT_EQ(static_cast<uint32_t>(Get(b, 60)), COMHEAD_CHECK);
  // Information block.
  EXPECT_EQ(Get(b, 128), 0);
  EXPECT_EQ(Get(b, 132), 96);
  EXPECT_EQ(Get(b, 136), 10321);
  EXPECT_EQ(Get(b, 140), 1);
  EXPECT_EQ(Get(b, 152), 1);    // format word
  EXPECT_EQ(Get(b, 156), 288);  // folder-tree section
  EXPECT_EQ(Get(b, 160), 292);  // album-tree section
  for (size_t i = 164; i < 256; ++i) EXPECT_EQ(b[i], 0) << i;
  // Album count, sections {1, columns}, {0, slide show}, versions, empty trees.
  const int32_t tail[] = {0, 2, 1, 280, 0, 284, 3, 2, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Get(b, 256 + 4 * i), tail[i]) << i;
  // Read back: an empty catalog, written again to the same bytes but for the time stamps.
  { PhxData again(place.Folders()); EXPECT_EQ(again.Albums().Count(), 0); EXPECT_FALSE(again.ReadFailed()); }
  auto b2 = Bytes(Path());
  ASSERT_EQ(b2.size(), b.size());
  // The comparison starts at the check word because the time stamp, which changes with each write,
  // lies before it. From there on a catalog that was read and not changed must give the same
  // bytes.
  EXPECT_EQ(0, std::memcmp(b.data() + 60, b2.data() + 60, b.size() - 60));
}

// Takes a copy of each album's data just before the first catalog ends and compares it with what a
// second catalog reads. Three kinds of album are used because their entries differ: a folder album
// and a parts album store a location, a reference album stores none.
TEST_F(CatalogFileTest, AlbumsInNestedGroupsReadBackIdentical) {
  const std::string photos = place.Folder("写真");
  const std::string library = place.File("部品.DLB");
  catalogtest::Save(library, {1, 2, 3});
  struct Expect {
    AlbumRecord record;
    std::string path;
    PhxColumnHeader columns;
    SlideSettings slide;
  };
  std::vector<Expect> expected;
  uint32_t cId = 0, rId = 0;
  {
    PhxData catalog(place.Folders());
    catalog.SetTitle("私のアルバム");
    // In code page 932 the second byte of both 表 and ソ is 0x5C, the backslash that separates the
    // levels. Code that split the path byte by byte would cut this name, so the path has to come
    // back as three levels.
    PhxGroup* c = catalog.GetOrAddGroupPath("家族\\表ソ\\2024");
    c->Record().iconNumber = 5;
    c->SetExpanded(true);
    cId = c->Id();
    PhxGroup* r = catalog.AlbumTreeRoot()->GetOrAddChild("旅");
    r->GetOrAddChild("京都");
    rId = r->Id();
    PhxCategory* folder = catalog.NewFolderAlbum("写真", photos.c_str(), nullptr);
    folder->SetGroupId(cId);
    folder->Columns().columns[0].width = 123;
    folder->Slide().intervalSeconds = 9;
    PhxCategory* ref = catalog.NewReferenceAlbum();
    ref->SetGroupId(rId);
    std::strcpy(ref->Titles()[0].text, "タイトル");
    PathInfo lib(library.c_str(), false);
    PhxCategory* parts = catalog.NewAlbumAt("部品", lib, c->ParentGroup());
    parts->Record().kind = kPartsAlbum;
    parts->Record().subKind = 1;
    // Matches the three bytes saved as the library file above.
    parts->Record().librarySize = 3;
    // Copied last, after the changes to records, columns and slide settings, so that the copies
    // hold what the end of the block writes.
    for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
      expected.push_back({a->Record(), a->Location().Path(), a->Columns(), a->Slide()});
  }
  PhxData back(place.Folders());
  EXPECT_FALSE(back.ReadFailed());
  EXPECT_EQ(back.Title(), "私のアルバム");
  ASSERT_EQ(back.Albums().Count(), 3);
  int i = 0;
  for (PhxCategory* a = back.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()), ++i) {
    EXPECT_EQ(0, std::memcmp(&a->Record(), &expected[i].record, sizeof(AlbumRecord))) << i;
    // WriteCatalog leaves the location out for a reference album, so its path is empty after
    // reading, whatever it was before.
    EXPECT_EQ(a->Location().Path(), a->Kind() == kReferenceAlbum ? std::string() : expected[i].path) << i;
    EXPECT_TRUE(a->Columns() == expected[i].columns) << i;
    EXPECT_EQ(0, std::memcmp(&a->Slide(), &expected[i].slide, sizeof(SlideSettings))) << i;
  }
  PhxCategory* folder = back.Albums().First();
  EXPECT_EQ(folder->PathText(), photos);
  EXPECT_EQ(folder->GetGroup()->GetPathText(), "家族\\表ソ\\2024\\");
  EXPECT_EQ(folder->GetGroup()->Record().iconNumber, 5);
  EXPECT_TRUE(folder->GetGroup()->IsExpanded());
  PhxCategory* ref = static_cast<PhxCategory*>(folder->Next());
  EXPECT_STREQ(ref->Titles()[0].text, "タイトル");
  EXPECT_EQ(ref->GetGroup()->Id(), rId);
  EXPECT_EQ(ref->GetGroup()->ChildGroup(0)->Name(), std::string("京都"));
  EXPECT_TRUE(ref->GetGroup()->ChildGroup(0)->Record().flags & kGroupAlbumTree);
  PhxCategory* parts = static_cast<PhxCategory*>(ref->Next());
  // The location was made from the library file, yet the path text is the folder that holds it.
  EXPECT_EQ(parts->PathText(), place.Dir().Path());
  EXPECT_EQ(parts->Capabilities(), 0u);
  // The tree offsets point at the two tree sections.
  const auto b = Bytes(Path());
  EXPECT_EQ(Get(b, Get(b, 156)), 1);  // one user group under the root: 家族
  EXPECT_EQ(Get(b, Get(b, 160)), 1);  // one under the album-tree root: 旅
  // A tree section is a child count followed by the groups, and a stored group begins with its id;
  // the first id is thus four bytes past the section's offset.
  EXPECT_EQ(Get(b, Get(b, 160) + 4), static_cast<int32_t>(rId));
}

// After a command the catalog goes to its file only when it differs from what was last read
// or written; an album or group whose removal can still be taken back is not in it, and
// comes back with the undo. (Were the bytes compared not those the file stream writes, the
// catalog would be written again after a command that changed nothing.)
TEST_F(CatalogFileTest, WrittenAfterACommandThatChangedItAndWithoutRemovalsStillUndoable) {
  const std::string photos = place.Folder("写真"), trip = place.Folder("旅行");
  // Reads the file through a second catalog while the first is still open, so the names come from
  // the disk and not from the memory of the catalog under test.
  auto albumsOnDisk = [&] {
    PhxData read(place.Folders());
    std::vector<std::string> names;
    for (PhxCategory* a = read.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) names.push_back(a->Name());
    const bool group = read.Root()->FindChild("家族") != nullptr;
    if (group) names.push_back("group 家族");
    return names;
  };
  using V = std::vector<std::string>;
  PhxData catalog(place.Folders());
  // Without a file OpenCatalogFile returns before it fills written_. Even an empty catalog then
  // differs from the empty string, and the first call writes it.
  EXPECT_TRUE(catalog.SaveCatalogIfChanged()) << "no file yet";
  const auto stamp = [&] { return Bytes(Path()); };
  EXPECT_FALSE(catalog.SaveCatalogIfChanged()) << "nothing changed";
  PhxCategory* a = catalog.NewFolderAlbum("写真", photos.c_str(), nullptr);
  PhxCategory* b = catalog.NewFolderAlbum("旅行", trip.c_str(), nullptr);
  PhxGroup* family = catalog.GetOrAddGroupPath("家族");
  b->SetGroupId(family->Id());
  EXPECT_TRUE(catalog.SaveCatalogIfChanged());
  EXPECT_EQ(albumsOnDisk(), (V{"写真", "旅行", "group 家族"}));
  // Taken after albumsOnDisk, not before: the catalog opened there ends on the same file, and a
  // catalog writes its file when it ends.
  const auto onDisk = stamp();
  EXPECT_FALSE(catalog.SaveCatalogIfChanged());
  EXPECT_EQ(onDisk, stamp()) << "not written again";
  // The command hides the album but keeps it for the undo. WriteCatalog takes only albums for
  // which IsShown holds, so the bytes differ from written_ and the file is written without it.
  ASSERT_TRUE(KeepCommand(catalog, new CategoryRemove(nullptr, a)));
  EXPECT_TRUE(catalog.SaveCatalogIfChanged());
  EXPECT_EQ(albumsOnDisk(), (V{"旅行", "group 家族"})) << "the removed album is not in the file";
  catalog.Undo();
  EXPECT_TRUE(catalog.SaveCatalogIfChanged());
  EXPECT_EQ(albumsOnDisk(), (V{"写真", "旅行", "group 家族"})) << "the undo brought it back";
  // The album 旅行 was put into this group above, so hiding the group has to hide the album too, and
  // one undo has to bring both back.
  ASSERT_TRUE(KeepCommand(catalog, new GroupRemove(nullptr, family)));
  EXPECT_TRUE(catalog.SaveCatalogIfChanged());
  EXPECT_EQ(albumsOnDisk(), (V{"写真"})) << "the removed group goes with its album";
  catalog.Undo();
  EXPECT_TRUE(catalog.SaveCatalogIfChanged());
  EXPECT_EQ(albumsOnDisk(), (V{"写真", "旅行", "group 家族"}));
}

// A format word of 0 makes ReadCatalogFile throw xcatalog_too_old before it reads an album. That
// leads to KeepOlderCatalogAside, which does not set readFailed_, so the catalog starts empty
// without counting as damaged.
TEST_F(CatalogFileTest, OlderFormatIsRenamedAsideNotDeleted) {
  { PhxData catalog(place.Folders()); catalog.NewReferenceAlbum(); }
  auto b = Bytes(Path());
  Put(b, 152, 0);  // format word of the older format
  Save(Path(), b);
  // The name fits the pattern "phx*.qem" that is searched for in the index folder; the three bytes
  // serve to recognise the file after it is renamed.
  const std::string qem = place.Folders().indexFolder + "phx00001.qem";
  catalogtest::Save(qem, {7, 7, 7});
  {
    PhxData catalog(place.Folders());
    EXPECT_EQ(catalog.Albums().Count(), 0);
    EXPECT_FALSE(catalog.ReadFailed());
    EXPECT_EQ(LastCatalogReportId(), static_cast<unsigned>(kMsgOldCatalogRenamed));
    EXPECT_NE(LastCatalogReport().find("旧形式"), std::string::npos);
  }
  // The old catalog was moved, so the file now at Path() is one written when the block ended.
  EXPECT_EQ(Bytes(Path() + ".OLD"), b);
  EXPECT_EQ(Bytes(qem + ".OLD"), (std::vector<unsigned char>{7, 7, 7}));
  EXPECT_TRUE(Bytes(qem).empty());
  EXPECT_EQ(Get(Bytes(Path()), 152), 1);  // a new catalog of the current format
}

TEST_F(CatalogFileTest, ColumnSectionOfVersionOneConvertsOnTheNextWrite) {
  { PhxData catalog(place.Folders()); catalog.NewReferenceAlbum(); }
  auto b = Bytes(Path());
  // The one entry is a bare record of 512 bytes, as a reference album has no location. The table
  // therefore starts at 256 + 4 + 4 + 512 + 4 = 780, and the offset of the column section is the
  // word at 784.
  const int32_t sectionTable = 256 + 4 + 4 + 512 + 4;  // count, table, one album, section count
  ASSERT_EQ(Get(b, sectionTable), 1);
  const int32_t columns = Get(b, sectionTable + 4);
  ASSERT_EQ(Get(b, columns), 3);
  // Only the version word changes; the part behind it keeps its 120 bytes. Version 1 promises no
  // more than 96 of them, so columns 10 and 11 must come from the defaults and not from the bytes
  // that are still there.
  Put(b, columns, 1);
  Save(Path(), b);
  const int h = PhxColumnHeader::Unit();
  {
    PhxData catalog(place.Folders());
    PhxColumnHeader& c = catalog.Albums().First()->Columns();
    EXPECT_EQ(c.ColumnAt(10322, 8)->id, 10);
    EXPECT_EQ(c.ColumnAt(10322, 8)->width, 10 * h);
    EXPECT_EQ(c.ColumnAt(10323, 4)->id, 11);
    EXPECT_EQ(c.ColumnAt(10323, 4)->width, 26 * h);
  }
  // The old offset still holds because nothing in front of the column section changed its size.
  EXPECT_EQ(Get(Bytes(Path()), columns), 3);
}

// Older sections: column layouts of version 2 lack column 11, slide-show parts of version 1
// the title records. What a version lacks takes its default; the next write is current.
TEST_F(CatalogFileTest, OlderSectionVersionsTakeWhatTheyHold) {
  {
    PhxData catalog(place.Folders());
    PhxCategory* a = catalog.NewReferenceAlbum();
    PhxColumn* details = a->Columns().columns;
    PhxColumn* memo = a->Columns().columns + PhxColumnHeader::kDetailsCount;
    std::swap(details[2], details[6]);  // column 10 third
    details[2].width = 123;
    std::swap(memo[0], memo[2]);        // column 11 first
    a->Slide().intervalSeconds = 33;
    // Moved and stored at the front, yet expected at position 4 with its default width after
    // reading: for a version 2 section the stored place of column 11 does not count.
    std::strcpy(a->Titles()[0].text, "旅の題");
  }
  auto b = Bytes(Path());
  const int32_t sectionTable = 256 + 4 + 4 + 512 + 4;
  ASSERT_EQ(Get(b, sectionTable), 1);
  // A table entry is eight bytes, kind then offset. The column section comes first, so the
  // slide-show entry has its kind at +8 and its offset at +12.
  ASSERT_EQ(Get(b, sectionTable + 8), 0);
  const int32_t columns = Get(b, sectionTable + 4);
  const int32_t slide = Get(b, sectionTable + 12);
  ASSERT_EQ(Get(b, columns), 3);
  ASSERT_EQ(Get(b, slide), 2);
  Put(b, columns, 2);
  Put(b, slide, 1);
  Save(Path(), b);
  const int h = PhxColumnHeader::Unit();
  {
    PhxData catalog(place.Folders());
    EXPECT_FALSE(catalog.ReadFailed());
    PhxCategory* a = catalog.Albums().First();
    EXPECT_EQ(a->Columns().ColumnAt(10322, 2)->id, 10);
    EXPECT_EQ(a->Columns().ColumnAt(10322, 2)->width, 123);
    EXPECT_EQ(a->Columns().ColumnAt(10323, 4)->id, 11);
    EXPECT_EQ(a->Columns().ColumnAt(10323, 4)->width, 26 * h);
    EXPECT_EQ(a->Slide().intervalSeconds, 33);
    // The title text set above is still in the file, but ReadSections calls ReadTitleRecords from
    // version 2 on only, so the title keeps its defaults.
    EXPECT_STREQ(a->Titles()[0].text, "");
    EXPECT_EQ(a->Titles()[0].lineSpacing, 50);
  }
  const auto again = Bytes(Path());
  EXPECT_EQ(Get(again, Get(again, sectionTable + 4)), 3);
  EXPECT_EQ(Get(again, Get(again, sectionTable + 12)), 2);
}

TEST_F(CatalogFileTest, FileEndingAfterTheAlbumsGetsDefaultsAndBothSectionsLater) {
  {
    PhxData catalog(place.Folders());
    catalog.NewReferenceAlbum()->Slide().intervalSeconds = 77;
  }
  auto b = Bytes(Path());
  // Cuts the file right behind the single album, at byte 776. ReadSections then finds nothing
  // remaining and returns, which is no failure.
  b.resize(256 + 4 + 4 + 512);
  // The tree sections were cut off as well. An offset of 0 says that there is no tree, while the
  // old offsets would point past the end.
  Put(b, 156, 0);
  Put(b, 160, 0);
  Save(Path(), b);
  {
    PhxData catalog(place.Folders());
    EXPECT_FALSE(catalog.ReadFailed());
    ASSERT_EQ(catalog.Albums().Count(), 1);
    // The 77 was in the slide-show section that was cut away; 5 is the default.
    EXPECT_EQ(catalog.Albums().First()->Slide().intervalSeconds, 5);
  }
  EXPECT_EQ(Get(Bytes(Path()), 256 + 4 + 4 + 512), 2);
}

TEST_F(CatalogFileTest, AlbumsWithoutATreeMoveToMigratedGroupsOnce) {
  const std::string photos = place.Folder("p");
  {
    PhxData catalog(place.Folders());
    catalog.NewFolderAlbum("a", photos.c_str(), nullptr);
    catalog.NewFolderAlbum("b", photos.c_str(), nullptr);
    catalog.NewReferenceAlbum();
  }
  auto b = Bytes(Path());
  // With a folder-tree offset of 0, ReadTree sets the group id of the folder albums to 0, and the
  // step after the trees has to find them a group. The album-tree offset stays, so the reference
  // album is not touched by this.
  Put(b, 156, 0);
  Save(Path(), b);
  PhxData catalog(place.Folders());
  PhxCategory* a = catalog.Albums().First();
  PhxCategory* bb = static_cast<PhxCategory*>(a->Next());
  PhxGroup* g = a->GetGroup();
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->Name(), "ﾌｫﾙﾀﾞ");
  EXPECT_EQ(g->ParentGroup(), catalog.Root());
  EXPECT_EQ(g->Record().iconNumber, 1);
  // Both albums must share one group; a new one for each album would leave two of the same name.
  EXPECT_EQ(bb->GetGroup(), g);
  EXPECT_EQ(catalog.Root()->ChildCount(), 2);  // the album-tree root and the one new group
}

TEST_F(CatalogFileTest, SetupWithOwnIndexFilesKeepsTheFile) {
  { PhxData catalog(place.Folders()); }
  const auto before = Bytes(Path());
  CatalogFolders folders = place.Folders();
  folders.keepFileAtExit = true;
  { PhxData catalog(folders); catalog.NewReferenceAlbum(); }
  // The whole file is compared, time stamp included, so this also rules out a write of unchanged
  // content.
  EXPECT_EQ(Bytes(Path()), before);
}

namespace {

// A catalog of two albums (a folder album, a reference album) and one user group.
std::vector<unsigned char> SampleCatalog(catalogtest::CatalogPlace& place) {
  const std::string photos = place.Folder("s");
  {
    PhxData catalog(place.Folders());
    PhxCategory* f = catalog.NewFolderAlbum("s", photos.c_str(), nullptr);
    f->SetGroupId(catalog.GetOrAddGroupPath("G")->Id());
    catalog.NewReferenceAlbum();
  }
  // Read after the block, when the catalog has ended and its file is written. In these bytes the
  // word at 260 is the offset of the folder album and the word at 264 that of the reference album.
  return Bytes(place.Folders().catalogPath);
}

}  // namespace

// A catalog read part-way: the user is told once, with the failure, that a copy of the file
// is kept beside it; the albums read are written normally at exit and read back cleanly.
TEST_F(CatalogFileTest, DamagedFilesAreKeptAsideAndTheCatalogWrittenAgain) {
  const auto good = SampleCatalog(place);
  const int32_t firstAlbum = Get(good, 260);
  const int32_t folderTree = Get(good, 156);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    unsigned id;
  };
  // Works on a copy of the good file, so each case holds a single damage.
  auto with = [&](size_t at, int32_t v) {
    auto b = good;
    Put(b, at, v);
    return b;
  };
  auto cut = [&](size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + n); };
  std::vector<Case> cases = {
      {"empty file", {}, 12001},
      {"truncated head", cut(100), 12001},
      {"truncated in the albums", cut(firstAlbum + 300), 12001},
      {"huge album count", with(256, 0x7FFFFFFF), 12001},
      {"negative album count", with(256, -1), 12001},
      {"album offset beyond the file", with(260, 0x7FFFFF00), 12001},
      {"negative album offset", with(260, -8), 12001},
      {"album kind out of range", with(firstAlbum, 7), 12001},
      {"album id out of range", with(firstAlbum + 268, 0x7FFFFFFF), 12001},
      {"location length huge", with(firstAlbum + 512, 0x7FFFFFF0), 12001},
      {"section count huge", with(Get(good, 264) + 512, 0x7FFFFFFF), 12001},
      {"section offset beyond the file", with(Get(good, 264) + 512 + 8, 0x7FFFFFF0), 12001},
      {"wrong kind tag", with(0, 0x41414141), 12005},
  };
  const std::string aside = Path() + ".OLD";
  // How many albums survive depends on where the damage lies. With a bad section offset both
  // albums are already read, so read is 2 and the next start must find 3 with the one added here.
  // With a wrong tag the header check throws before the first album, so only the added one is
  // found.
  for (const Case& c : cases) {
    Save(Path(), c.bytes);
    // Frees the first aside name. Were the copy of the case before still there, this one would go
    // to the next free name and the check below would look at old bytes.
    DeleteFileA(aside.c_str());
    ClearCatalogReport();
    int read = 0;
    {
      PhxData catalog(place.Folders());
      EXPECT_TRUE(catalog.ReadFailed()) << c.what;
      EXPECT_EQ(LastCatalogReportId(), c.id) << c.what;
      EXPECT_NE(LastCatalogReport().find("PHX.QAK.OLD"), std::string::npos) << c.what;
      read = catalog.Albums().Count();
      // Cleared after the reading was checked, so that the check behind the block sees only what
      // the write at the end might report.
      ClearCatalogReport();
      catalog.NewReferenceAlbum();  // a change of this run
    }
    EXPECT_EQ(LastCatalogReportId(), 0u) << c.what << ": told once, when it was read";
    EXPECT_EQ(Bytes(aside), c.bytes) << c.what << ": the damaged file is kept aside";
    PhxData again(place.Folders());
    EXPECT_FALSE(again.ReadFailed()) << c.what;
    EXPECT_EQ(again.Albums().Count(), read + 1) << c.what << ": the run's change was written";
    EXPECT_EQ(LastCatalogReportId(), 0u) << c.what;
  }
  // A second damage keeps its own copy beside the first.
  Save(Path(), cut(100));
  { PhxData catalog(place.Folders()); }
  // The copy of the last case still holds ".OLD", so this one takes ".OLD2", and neither
  // overwrites the other.
  EXPECT_EQ(Bytes(Path() + ".OLD2"), cut(100));
  EXPECT_EQ(Bytes(aside), cases.back().bytes);
  DeleteFileA((Path() + ".OLD2").c_str());
  DeleteFileA(aside.c_str());

  // Group trees: a huge child count, a stored id that is no user id, a duplicate id. The
  // albums fall back to their default groups without a word, and the catalog is written.
  std::vector<Case> trees = {
      {"tree count huge", with(folderTree, 0x7FFFFFFF), 0},
      {"group id not a user id", with(folderTree + 4, 5), 0},
      {"tree offset beyond the file", with(156, 0x7FFFFFF0), 0},
  };
  auto dup = good;
  Put(dup, folderTree, 2);
  // A stored group without children takes 516 bytes, its 512-byte record and a child count. The
  // group G is inserted a second time right behind itself, and the count of 2 set above covers
  // both.
  dup.insert(dup.begin() + folderTree + 4 + 516, good.begin() + folderTree + 4, good.begin() + folderTree + 4 + 516);
  trees.push_back({"duplicate group id", dup, 0});
  for (const Case& c : trees) {
    Save(Path(), c.bytes);
    ClearCatalogReport();
    const bool dupCase = std::string(c.what) == "duplicate group id";
    {
      PhxData catalog(place.Folders());
      EXPECT_FALSE(catalog.ReadFailed()) << c.what;
      EXPECT_EQ(LastCatalogReportId(), 0u) << c.what;
      ASSERT_EQ(catalog.Albums().Count(), 2) << c.what;
      // In the duplicate case the first G is already built when the second is refused. FindGroup
      // still finds the album's group, so the album stays in G. In the other cases no group of the
      // tree was built, and the album moves to the default one.
      EXPECT_STREQ(catalog.Albums().First()->GetGroup()->Name(), dupCase ? "G" : "ﾌｫﾙﾀﾞ") << c.what;
    }
    // ReadTree catches its own failures, so KeepDamagedCatalogAside is never reached and no copy
    // is made.
    EXPECT_TRUE(Bytes(aside).empty()) << c.what;
    EXPECT_NE(Bytes(Path()), c.bytes) << c.what << ": written again";
    PhxData again(place.Folders());
    EXPECT_EQ(LastCatalogReportId(), 0u) << c.what;
    EXPECT_STREQ(again.Albums().First()->GetGroup()->Name(), dupCase ? "G" : "ﾌｫﾙﾀﾞ") << c.what;
  }
}

TEST_F(CatalogFileTest, FailedWriteLeavesTheOldCatalog) {
  const auto good = SampleCatalog(place);
  // The probe runs after each album's record when the catalog goes to a file. Failing at index 1
  // of three albums stops the write when the old content is already replaced in part, so the old
  // bytes can only come back through the guard.
  SetCatalogWriteProbe([](int index) {
    if (index == 1) ThrowMessage(12003);
  });
  {
    PhxData catalog(place.Folders());
    catalog.NewReferenceAlbum();
    ClearCatalogReport();
    EXPECT_FALSE(catalog.SaveCatalog());
    EXPECT_EQ(LastCatalogReportId(), 12003u);
    EXPECT_EQ(Bytes(Path()), good);
    // The guard must not leave its backup behind after putting the old file back.
    EXPECT_TRUE(Bytes(BackupFile::BackupNameFor(Path().c_str())).empty());
    // Taken off inside the block because the end of the catalog writes the file again, and this
    // time the write has to succeed.
    SetCatalogWriteProbe(nullptr);
  }
  SetCatalogWriteProbe(nullptr);
  // The destructor wrote it afterwards; the failed attempt had left the old file whole.
  PhxData catalog(place.Folders());
  EXPECT_EQ(catalog.Albums().Count(), 3);
}

TEST_F(CatalogFileTest, MissingCatalogInAChosenFolderAsksAndDeclineEndsStartUp) {
  CatalogFolders folders = place.Folders();
  // The question is asked only for a folder that is not the default one; otherwise a missing file
  // just means an empty catalog.
  folders.defaultFolder = false;
  SetMessageBoxFunction([](HWND, const char*, const char*, UINT style) {
    return (style & MB_DEFBUTTON2) ? IDNO : IDOK;
  });
  PhxAppLink link;
  link.title = "PHX";
  SetAppLink(&link);
  InstallAlbumMessages();
  // The exception leaves the constructor, so there is no catalog whose end could write a file. The
  // file is still missing afterwards, and the second start below has to ask again.
  EXPECT_THROW(PhxData catalog(folders), xcancel);
  EXPECT_EQ(LastCatalogReportId(), static_cast<unsigned>(kMsgNoCatalogFile));
  SetMessageBoxFunction([](HWND, const char*, const char*, UINT) { return IDYES; });
  { PhxData catalog(folders); EXPECT_EQ(catalog.Albums().Count(), 0); }
  // The message table, the link and the message box function are shared by the whole program, and
  // the link is a local of this test, so they are reset before it goes out of scope.
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
  SetMessageBoxFunction(nullptr);
  EXPECT_FALSE(Bytes(Path()).empty());
}

TEST_F(CatalogFileTest, SectionsOfUnknownKindAreSkipped) {
  {
    PhxData catalog(place.Folders());
    catalog.NewReferenceAlbum()->Slide().intervalSeconds = 42;
  }
  auto b = Bytes(Path());
  const int32_t table = Get(b, 260) + 512 + 4;  // after the one album: section count, table
  ASSERT_EQ(Get(b, table - 4), 2);
  Put(b, table, 9);               // the column section becomes a kind nobody knows
  // ReadSections checks an offset only after it has recognised the kind. For a known kind this
  // value would end the reading as damaged; here it goes back to the table and on to the
  // slide-show entry.
  Put(b, table + 4, 0x7FFFFFF0);  // with an offset nobody follows
  Save(Path(), b);
  PhxData catalog(place.Folders());
  EXPECT_FALSE(catalog.ReadFailed());
  EXPECT_EQ(catalog.Albums().First()->Slide().intervalSeconds, 42);
}

TEST_F(CatalogFileTest, GroupTreesNestedBeyondReasonAreRefused) {
  { PhxData catalog(place.Folders()); }
  auto b = Bytes(Path());
  const int32_t folderTree = Get(b, 156);
  // Drops both tree sections, which are the last in the file, so that new ones can be built in
  // their place.
  b.resize(folderTree);
  Put(b, folderTree, 1);
  // Each record is followed by a child count of 1, so every group lies inside the one before. The
  // ids run up from 0x200000 without a repeat, so it is not a duplicate id that stops the reading.
  for (int level = 0; level < 2000; ++level) {
    std::vector<unsigned char> record(512, 0);
    Put(record, 0, 0x200000 + level);
    record[8] = 'g';
    Put(record, 512, 1);
    b.insert(b.end(), record.begin(), record.end());
  }
  Put(b, b.size(), 0);
  Put(b, 160, static_cast<int32_t>(b.size()));
  Put(b, b.size(), 0);
  Save(Path(), b);
  PhxData catalog(place.Folders());
  EXPECT_FALSE(catalog.ReadFailed());  // a group tree falls back quietly
  // Nothing of the refused chain may stay under the root, not even its outer groups.
  EXPECT_EQ(catalog.Root()->ChildCount(), 1);  // only the album-tree root
}

// Slide-show texts taken from a file end within their fields, whatever bytes the file had.
TEST_F(CatalogFileTest, SlideShowTextsEndWithinTheirFields) {
  { PhxData catalog(place.Folders()); catalog.NewReferenceAlbum(); }
  auto b = Bytes(Path());
  const int32_t table = Get(b, 260) + 512 + 4;  // after the one album: section count, table
  ASSERT_EQ(Get(b, table + 8), 0);              // the slide-show section
  // The section begins with its version word, followed by one offset per album; the offset of the
  // first album is therefore at +4.
  const int32_t part = Get(b, Get(b, table + 12) + 4);
  struct Field {
    size_t at, size;
  };
  // Each field is filled to its last byte, which leaves no terminator in the file. The face name
  // lies 28 bytes into a LOGFONTA, behind five LONGs and eight BYTEs, and is 32 bytes long.
  const Field fields[] = {{87, 260}, {355 + 28, 32}, {428, 260}};  // frame, caption face, sound
  for (const Field& f : fields) std::memset(b.data() + part + f.at, 'A', f.size);
  for (int t = 0, at = part + 695; t < kSlideTitleCount; ++t) {
    std::memset(b.data() + at + 28, 'B', 32);  // each title's face name
    // A title takes 88 fixed bytes, a length word and as many text bytes as that word says, so the
    // next title can be found only by reading the length.
    at += 88 + 4 + Get(b, at + 88);
  }
  Save(Path(), b);
  PhxData catalog(place.Folders());
  ASSERT_FALSE(catalog.ReadFailed());
  PhxCategory* a = catalog.Albums().First();
  // One byte less than the field in each case, 259 of 260 and 31 of 32, since the last byte has to
  // be the terminator.
  EXPECT_EQ(std::string(a->Slide().frameName), std::string(259, 'A'));
  EXPECT_EQ(std::string(a->Slide().captionFont.lfFaceName), std::string(31, 'A'));
  EXPECT_EQ(std::string(a->Slide().soundFile), std::string(259, 'A'));
  for (int t = 0; t < kSlideTitleCount; ++t)
    EXPECT_EQ(std::string(a->Titles()[t].font.lfFaceName), std::string(31, 'B')) << t;
}

// Imaging failures reach the user with their message text, as every other failure does.
TEST(FailureTexts, ImagingErrorsShowTheirMessage) {
  // Static so that the lambda below can use it without a capture; a lambda that captures does not
  // convert to a plain function pointer.
  static std::string shown;
  SetMessageBoxFunction([](HWND, const char* text, const char*, UINT) {
    shown = text;
    return IDOK;
  });
  PhxAppLink link;
  link.title = "PHX";
  SetAppLink(&link);
  InstallAlbumMessages();
  struct Case {
    // Each case passes its exception directly to the function that shows it. The runtime_error
    // case expects the general internal-error text, so its own "x" must not reach the user.
    std::function<void()> show;
    const char* text;
  } cases[] = {
      {[] { ShowExceptionMessage(ImagingError(kMsgNoMemory)); }, "メモリが確保できません。"},
      {[] { ShowExceptionMessage(ImagingError(std::string("変換できません"))); }, "変換できません"},
      {[] { ShowExceptionMessage(std::runtime_error("x")); }, "アプリケーション内部のエラーです。"},
      {[] { ReportCatalogFailure(ImagingError(kMsgReadFailed)); }, "データを正しく読み込めませんでした。"},
  };
  for (const Case& c : cases) {
    // Without this a case that shows nothing would be compared with the text of the case before
    // it.
    shown.clear();
    c.show();
    EXPECT_EQ(shown, c.text);
  }
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
  SetMessageBoxFunction(nullptr);
}
