// The older catalog, made here as a fixture from its layout, read and taken over.
#include "phx/core/catalog/OlderCatalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "phx/core/base/PhxFileHead.h"
#include "phx/core/base/ofile.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

struct OlderEntry {
  std::string name;
  uint32_t flags = 0;
  int32_t packing = 1;  // of the thumbnail, when it has one
  std::string memo;
  std::string keyword;
};

struct OlderAlbum {
  uint16_t kind;
  uint16_t sub;
  std::string name;
  std::string folder;
  int32_t id;
  std::vector<OlderEntry> entries;
};

void Head(ofile& out, const char* kind, uint16_t version = 1) {
  common_file_head head;
  MakeFileHeader(&head, kind, nullptr);
  head.version = version;
  out.Write(&head, sizeof head);
}

// Writes count placeholders and returns where the table starts.
int64_t Table(ofile& out, int count) {
  out.WriteInt(count);
  const int64_t at = out.Tell();
  for (int i = 0; i < count; ++i) out.WriteInt(0);
  return at;
}

void Patch(ofile& out, int64_t table, int index, int64_t value) {
  const int64_t here = out.Tell();
  out.Seek(table + 4 * index, 0);
  out.WriteInt(static_cast<int32_t>(value));
  out.Seek(here, 0);
}

// A 4 x 2 8-bit thumbnail of three colours, pixels 0,1,2,1 / 2,1,0,1.
void WriteThumbnail(ofile& out, int32_t packing) {
  ThumbnailHeader h{};
  h.width = 4;
  h.height = 2;
  h.bitsPerPixel = 8;
  h.paletteEntries = 3;
  h.rowBytes = 4;
  h.packing = packing;
  const uint8_t pixels[8] = {0, 1, 2, 1, 2, 1, 0, 1};
  std::vector<uint8_t> raw(pixels, pixels + 8);
  const int64_t start = out.Tell();
  out.Write(&h, sizeof h);
  for (uint32_t c : {0x000000u, 0x0000FFu, 0x00FF00u}) out.WriteUInt(c);
  h.packedSize = packing == 1 ? WritePackedBytes(out, raw.data(), raw.size()) : 8;
  if (packing != 1) out.Write(raw.data(), raw.size());
  const int64_t end = out.Tell();
  out.Seek(start, 0);
  out.Write(&h, sizeof h);
  out.Seek(end, 0);
}

void WriteIconFile(const std::string& path, const std::vector<OlderEntry>& entries) {
  ofile out(path.c_str());
  Head(out, "PHXICON ");
  const int64_t table = Table(out, static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    Patch(out, table, static_cast<int>(i), out.Tell());
    ZkbEntryRecord r{};
    r.flags = entries[i].flags;
    std::strncpy(r.name, entries[i].name.c_str(), sizeof r.name - 1);
    r.fileSize = 1234;
    r.date = static_cast<uint16_t>(((2020 - 1980) << 9) | (7 << 5) | 14);
    r.time = static_cast<uint16_t>((23 << 11) | (30 << 5));
    r.width = 640;
    r.height = 480;
    r.resolution = 300;
    r.colorType = 3;
    r.bitsPerPixel = 24;
    out.Write(&r, sizeof r);
    if (!(r.flags & kZkbNoThumbnail)) WriteThumbnail(out, entries[i].packing);
    out.WriteString(entries[i].memo);
    PhxKeyword keywords;
    keywords.Add(entries[i].keyword);
    WriteKeywords(out, keywords);
  }
  out.Flush();
}

void WriteOlderCatalog(const std::string& folder, const std::vector<OlderAlbum>& albums, const char* listKind = "PHXCTLG ",
                       uint16_t version = 1) {
  {
    ofile out((folder + "\\ZKB.QAK").c_str());
    Head(out, listKind, version);
    std::vector<uint8_t> info(128, 0);
    out.Write(info.data(), info.size());
    const int64_t table = Table(out, static_cast<int>(albums.size()));
    for (size_t i = 0; i < albums.size(); ++i) {
      Patch(out, table, static_cast<int>(i), out.Tell());
      ZkbAlbumRecord r{};
      r.kind = albums[i].kind;
      r.subFolder = albums[i].sub;
      std::strncpy(r.name, albums[i].name.c_str(), sizeof r.name - 1);
      r.id = albums[i].id;
      out.Write(&r, sizeof r);
      if (r.kind != 1) PathInfo(albums[i].folder.c_str(), true).Write(out);
    }
    out.Flush();
  }
  {
    ofile out((folder + "\\ZKB.QRZ").c_str());
    Head(out, "ZKSUBFLD");
    const int64_t table = Table(out, 2);
    const std::pair<uint16_t, const char*> subs[] = {{2, "人物"}, {3, "風景"}};
    for (int i = 0; i < 2; ++i) {
      Patch(out, table, i, out.Tell());
      ZkbSubGroupRecord r{};
      r.number = subs[i].first;
      out.Write(&r, sizeof r);
      out.WriteString(subs[i].second);
    }
    out.Flush();
  }
  for (const OlderAlbum& a : albums) {
    if (a.entries.empty()) continue;
    char name[32];
    std::snprintf(name, sizeof name, "\\ZKB%05X.QAN", static_cast<unsigned>(a.id));
    WriteIconFile(folder + name, a.entries);
  }
}

class OlderCatalogTest : public ::testing::Test {
 protected:
  OlderCatalogTest() : formats(catalogtest::ProgramFormats()) {
    older = place.Folder("旧");
    trip = place.Folder("旅行");
    sampleA = place.Folder("見本A");
    sampleB = place.Folder("見本B");
    known = place.Folder("既存");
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
      EXPECT_EQ(trip->Items().Count(), 4);
    }
    ZkbItemInfo* p1 = trip->Items().First();
    EXPECT_EQ(p1->Memo(), "海");
    EXPECT_EQ(p1->Record().width, 640);
    {
      ZkbItemInfo::RefItemIcon icon(*p1);
      ASSERT_NE(p1->Icon().pixels, nullptr);
      EXPECT_EQ(p1->Icon().width, 4);
      EXPECT_EQ(p1->Icon().pixels[1], 1);
      EXPECT_EQ(p1->Icon().palette[2].green, 0xFF);
    }
    EXPECT_EQ(p1->Icon().pixels, nullptr);
  }
  EXPECT_EQ(trip->Items().Count(), 0);
}

TEST_F(OlderCatalogTest, BadFilesAreRefused) {
  struct Case {
    const char* kind;
    uint16_t version;
    bool removeSubFolders;
    unsigned id;
  };
  const Case cases[] = {{"PHXCTLG ", 1, false, 0},
                        {"PHXPREF ", 1, false, kMsgUnsupportedFormat},
                        {"PHXCTLG ", 2, false, kMsgNotThisFormat},
                        {"PHXCTLG ", 1, true, kMsgNoSuchFile}};
  for (const Case& c : cases) {
    WriteOlderCatalog(older, albums, c.kind, c.version);
    if (c.removeSubFolders) DeleteFileA((older + "\\ZKB.QRZ").c_str());
    EXPECT_EQ(IdOf([&] { ZkbDatabase db(older); }), c.id) << c.kind << c.version;
  }
}

TEST_F(OlderCatalogTest, ImportMakesFolderAlbumsInTheirGroupsWithTheirEntries) {
  WriteOlderCatalog(older, albums);
  PhxData catalog(place.Folders(), formats.get());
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
  EXPECT_EQ(observer.heard, (std::vector<std::string>{" (1/2) 旅行", "made 旅行", " (2/2) 見本B", "made 見本B"}));
  EXPECT_EQ(OlderImportProgressText(1, 1, "旅行"), "旅行");
  // One list of the entries that could not be taken, shown at the end.
  EXPECT_EQ(errors.Title(), "以下のファイルがｲﾝﾎﾟｰﾄできませんでした。");
  EXPECT_EQ(errors.Items(), (std::vector<std::string>{"..\\外.jpg"}));

  PhxCategory* trip = catalog.FindAlbumByPath(this->trip.c_str());
  ASSERT_NE(trip, nullptr);
  EXPECT_STREQ(trip->Name(), "旅行");
  EXPECT_STREQ(trip->GetGroup()->Name(), "画像の箱");
  EXPECT_EQ(trip->GetGroup()->ParentGroup(), catalog.Root());
  EXPECT_EQ(trip->Record().flags & kAlbumThumbnailFlags, 0u);
  PhxCategory* sample = catalog.FindAlbumByPath(sampleB.c_str());
  ASSERT_NE(sample, nullptr);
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
  EXPECT_EQ(p1->Record().xResolution, 300);
  EXPECT_EQ(p1->Record().yResolution, 300);
  EXPECT_EQ(p1->Record().fileSize, 1234u);
  // The stored universal time is local time in the entry.
  FILETIME universal, local;
  WORD date = 0, time = 0;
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
  EXPECT_EQ(p4->Thumbnail().pixels[1], 0);
  EXPECT_EQ(p4->Thumbnail().palette[1].red, 0xFF);

  // A second import takes nothing: every folder is registered.
  ZkbDatabase again(older);
  EXPECT_EQ(ImportOlderCatalog(catalog, again, nullptr), 0);
}
