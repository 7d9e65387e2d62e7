// The older catalog, made here as a fixture from its layout, read and taken over.
#include "phx/core/catalog/OlderCatalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "albumbase/PhxFileHead.h"
#include "albumbase/ofile.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/OlderCatalogFixture.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

using catalogtest::OlderAlbum;
using catalogtest::OlderEntry;
using catalogtest::WriteOlderCatalog;

// Gives each test a temporary place with five folders and five albums that differ in how an import
// treats them: a plain album, one without a place (kind 1), a sample of kind 1000, a sample of
// kind 1001, and one whose folder the import test registers beforehand. Nothing is written until a
// test calls WriteOlderCatalog, so a test may choose another folder or a damaged head.
class OlderCatalogTest : public ::testing::Test {
 protected:
  OlderCatalogTest() : formats(catalogtest::ProgramFormats()) {
    older = place.Folder("旧");
    trip = place.Folder("旅行");
    sampleA = place.Folder("見本A");
    sampleB = place.Folder("見本B");
    known = place.Folder("既存");
    // The order matters: tests reach albums by position and expect progress in this order. The
    // entries of the first album cover a packed thumbnail, none, a name with a path in it, and a
    // packing other than 1.
    albums = {
        {0, 0, "旅行", trip, 1,
         {{"p1.jpg", 0, 1, "海", "夏"}, {"p2.jpg", kZkbNoThumbnail, 1, "", ""}, {"..\\外.jpg", 0, 1, "", ""},
          {"p4.jpg", 0, 2, "", ""}}},
        {1, 0, "場所なし", "", 2, {}},
        {1000, 3, "見本A", sampleA, 3, {}},
        {1001, 3, "見本B", sampleB, 4, {{"s.jpg", 0, 1, "", "山"}}},
        {0, 0, "既存", known, 5, {}},
    };
  }
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  std::string older, trip, sampleA, sampleB, known;
  std::vector<OlderAlbum> albums;
};

PhxItemInfo* Entry(PhxCategory* album, const char* name) { return album->FindEntryByName(name); }

}  // namespace

// Entries are in memory only while at least one Reference to their album lives, and an icon's
// pixels only while a RefItemIcon does. The test checks the counts before, during and after each.
TEST_F(OlderCatalogTest, ReadsTheListsAndLoadsEntriesWhileReferenced) {
  WriteOlderCatalog(older, albums);
  ZkbDatabase db(older);
  ASSERT_EQ(db.Albums().Count(), 5);
  ASSERT_EQ(db.SubGroups().Count(), 2);
  ZkbCategory* trip = db.Albums().First();
  EXPECT_STREQ(trip->Record().name, "旅行");
  EXPECT_EQ(trip->Location().Path(), this->trip);
  ZkbCategory* noPlace = static_cast<ZkbCategory*>(trip->Next());
  EXPECT_TRUE(noPlace->Location().Path().empty());
  ZkbCategory* sampleB = db.Albums().At(3);
  // Sub number 3 finds the second group of ZKB.QRZ; the plain album has sub 0 and finds none.
  ASSERT_NE(sampleB->FindSubGroup(), nullptr);
  EXPECT_EQ(sampleB->FindSubGroup()->Name(), "風景");
  EXPECT_EQ(trip->FindSubGroup(), nullptr);

  EXPECT_EQ(trip->Items().Count(), 0);
  {
    ZkbCategory::Reference one(*trip);
    ZkbCategory::Reference two(*trip);
    ASSERT_EQ(trip->Items().Count(), 4);
    {
      ZkbCategory::Reference three(*trip);
      // A further reference must not append the four entries again, and its end must not drop them
      // while one and two still live.
      EXPECT_EQ(trip->Items().Count(), 4);
    }
    ZkbItemInfo* p1 = trip->Items().First();
    EXPECT_EQ(p1->Memo(), "海");
    EXPECT_EQ(p1->Record().width, 640);
    {
      ZkbItemInfo::RefItemIcon icon(*p1);
      ASSERT_NE(p1->Icon().pixels, nullptr);
      EXPECT_EQ(p1->Icon().width, 4);
      // The second stored pixel is 1 and palette entry 2 is green, so this shows that the pixels
      // were unpacked and the palette was read in the right byte order.
      EXPECT_EQ(p1->Icon().pixels[1], 1);
      EXPECT_EQ(p1->Icon().palette[2].green, 0xFF);
    }
    EXPECT_EQ(p1->Icon().pixels, nullptr);
  }
  // The last reference is gone and the list is empty again, so p1 must not be used from here on.
  EXPECT_EQ(trip->Items().Count(), 0);
}

TEST_F(OlderCatalogTest, BadFilesAreRefused) {
  struct Case {
    const char* kind;
    uint16_t version;
    bool removeSubFolders;
    unsigned id;
  };
  // The first case is the control: the fixture unchanged opens with no message, so the other ids
  // come from the one thing each case alters.
  const Case cases[] = {{"PHXCTLG ", 1, false, 0},
                        {"PHXPREF ", 1, false, kMsgUnsupportedFormat},
                        {"PHXCTLG ", 2, false, kMsgNotThisFormat},
                        {"PHXCTLG ", 1, true, kMsgNoSuchFile}};
  for (const Case& c : cases) {
    // All files are written anew for each case, so a deletion or a wrong head does not carry over.
    WriteOlderCatalog(older, albums, c.kind, c.version);
    if (c.removeSubFolders) DeleteFileA((older + "\\ZKB.QRZ").c_str());
    EXPECT_EQ(IdOf([&] { ZkbDatabase db(older); }), c.id) << c.kind << c.version;
  }
}

// A folder whose name ends in a character with the trail byte 0x5C still gets its separator
// before the catalog's file names.
TEST_F(OlderCatalogTest, ReadsFromAFolderWhoseNameEndsInAnyCharacter) {
  // In Shift-JIS these names end in the bytes 95 5C, 83 5C and 94 5C. A check of the last byte
  // alone would take 5C for a backslash and leave the separator out.
  for (const char* name : {"表", "旧ソ", "能"}) {
    const std::string folder = place.Folder(name);
    WriteOlderCatalog(folder, albums);
    ZkbDatabase db(folder);
    EXPECT_EQ(db.Albums().Count(), 5) << name;
  }
}

// Of the five albums two are taken: 場所なし has no folder, 見本A is of kind 1000 and 既存 is already
// registered, which leaves 旅行 and 見本B.
TEST_F(OlderCatalogTest, ImportMakesFolderAlbumsInTheirGroupsWithTheirEntries) {
  WriteOlderCatalog(older, albums);
  PhxData catalog(place.Folders(), formats.get());
  // This has to come before the import, which recognises a known album by its folder. It is also
  // the third album in the count checked below.
  catalog.NewFolderAlbum("既存", known.c_str(), nullptr);
  ZkbDatabase db(older);
  AlbumErrorList errors;
  // The known folder is passed over in the count too, and kind 1000 is never taken.
  struct Heard : OlderImportObserver {
    std::vector<std::string> heard;
    void AlbumStarting(int number, int count, const char* name) override {
      heard.push_back(OlderImportProgressText(number, count, name));
    }
    void AlbumImported(PhxCategory& album) override { heard.push_back(std::string("made ") + album.Name()); }
  } observer;
  EXPECT_EQ(ImportOlderCatalog(catalog, db, &errors, &observer), 2);
  // Each album is announced before it is made, and the total is the number of albums to be taken,
  // not the five in the list.
  EXPECT_EQ(observer.heard, (std::vector<std::string>{" (1/2) 旅行", "made 旅行", " (2/2) 見本B", "made 見本B"}));
  // A single album is shown by its name alone, without the counter.
  EXPECT_EQ(OlderImportProgressText(1, 1, "旅行"), "旅行");
  // One list of the entries that could not be taken, shown at the end.
  EXPECT_EQ(errors.Title(), "以下のファイルがｲﾝﾎﾟｰﾄできませんでした。");
  // Only the entry with a path in its name is reported, so 旅行 arrives with three of its four
  // entries.
  EXPECT_EQ(errors.Items(), (std::vector<std::string>{"..\\外.jpg"}));

  PhxCategory* trip = catalog.FindAlbumByPath(this->trip.c_str());
  ASSERT_NE(trip, nullptr);
  EXPECT_STREQ(trip->Name(), "旅行");
  EXPECT_STREQ(trip->GetGroup()->Name(), "画像の箱");
  EXPECT_EQ(trip->GetGroup()->ParentGroup(), catalog.Root());
  EXPECT_EQ(trip->Record().flags & kAlbumThumbnailFlags, 0u);
  PhxCategory* sample = catalog.FindAlbumByPath(sampleB.c_str());
  ASSERT_NE(sample, nullptr);
  // A sample album goes into a group named after its older sub-folder, inside the samples' box;
  // the plain album sits directly in its box under the root.
  EXPECT_STREQ(sample->GetGroup()->Name(), "風景");
  EXPECT_STREQ(sample->GetGroup()->ParentGroup()->Name(), "ｻﾝﾌﾟﾙの箱");
  EXPECT_EQ(catalog.FindAlbumByPath(sampleA.c_str()), nullptr);
  EXPECT_EQ(catalog.Albums().Count(), 3);

  // The entries are in the new album's index file.
  trip->LoadItems();
  ASSERT_EQ(trip->Items().Count(), 3);
  PhxItemInfo* p1 = Entry(trip, "p1.jpg");
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->Memo(), "海");
  ASSERT_EQ(p1->Keywords().Count(), 1);
  EXPECT_EQ(p1->Keywords().At(0), "夏");
  // The older record has one resolution, and it fills both axes.
  EXPECT_EQ(p1->Record().xResolution, 300);
  EXPECT_EQ(p1->Record().yResolution, 300);
  EXPECT_EQ(p1->Record().fileSize, 1234u);
  // The stored universal time is local time in the entry.
  FILETIME universal, local;
  WORD date = 0, time = 0;
  // The expected value goes through the same Windows conversion, so the test holds in any time
  // zone. In Japan 23:30 on 14 July becomes 08:30 on 15 July.
  DosDateTimeToFileTime(static_cast<WORD>(((2020 - 1980) << 9) | (7 << 5) | 14),
                        static_cast<WORD>((23 << 11) | (30 << 5)), &universal);
  FileTimeToLocalFileTime(&universal, &local);
  FileTimeToDosDateTime(&local, &date, &time);
  EXPECT_EQ(p1->Record().date, date);
  EXPECT_EQ(p1->Record().time, time);
  EXPECT_EQ(p1->Record().flags, 0u);
  p1->EnsureThumbnail();
  EXPECT_EQ(p1->Thumbnail().width, 4);
  EXPECT_EQ(p1->Thumbnail().pixels[4], 2);
  EXPECT_EQ(Entry(trip, "p2.jpg")->Record().flags & kItemNoThumbnail, kItemNoThumbnail);
  // Another packing leaves the thumbnail blank at its size.
  PhxItemInfo* p4 = Entry(trip, "p4.jpg");
  p4->EnsureThumbnail();
  EXPECT_EQ(p4->Thumbnail().width, 4);
  // The fixture stored 1 at this pixel, so 0 shows that the pixels were not taken, while the red
  // palette entry shows that the colours were.
  EXPECT_EQ(p4->Thumbnail().pixels[1], 0);
  EXPECT_EQ(p4->Thumbnail().palette[1].red, 0xFF);

  // A second import takes nothing: every folder is registered.
  ZkbDatabase again(older);
  // A null error list is accepted, and so is a call without an observer.
  EXPECT_EQ(ImportOlderCatalog(catalog, again, nullptr), 0);
}
