// Photo entries made from picture files through the format plug-ins, their records, memos,
// keywords, Exif texts, rotation and thumbnails.
#include "phx/core/catalog/PhxItemInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"

namespace {

// Shared ground for the entry tests. PhxData gets only the raw pointer of formats, so each test
// keeps its catalog as a local: locals end before the fixture's members, and the converters
// outlive every album that uses them.
class EntryTest : public ::testing::Test {
 protected:
  EntryTest() : formats(catalogtest::ProgramFormats()) {}
  // Writes a 24-bit BMP checkered in squares of 8 pixels and returns its full path. The folder
  // comes without a closing backslash.
  std::string Picture(const std::string& folder, const char* name, int w, int h) {
    const std::string path = folder + "\\" + name;
    catalogtest::WriteBmp24(path, w, h, [](int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xFFFFFFu : 0x102030u; });
    return path;
  }
  // Walks the album's list and compares names exactly, case included. The entry stays the album's,
  // so a pointer found here must be fetched again after LoadItems.
  PhxItemInfo* Find(PhxCategory* album, const char* name) {
    for (PhxItemInfo* i = album->Items().First(); i; i = static_cast<PhxItemInfo*>(i->Next()))
      if (std::string(i->Record().name) == name) return i;
    return nullptr;
  }
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
};

}  // namespace

TEST(ExifRotation, OrientationLines) {
  struct Case {
    const char* text;
    uint32_t code;
  };
  // A line counts only when a tab follows its label: the case with a space gives 0. An orientation
  // without a turn does not end the search, so the fourth text still yields 0x10 from its second
  // line.
  const Case cases[] = {
      {"機種\tX\r向き\t右90度回転", 0x08},
      {"向き\t左90度回転\r", 0x10},
      {"向き\t180度回転", 0x18},
      {"向き\t標準\r向き\t左90度回転", 0x10},
      {"向き 右90度回転", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ExifRotationCode(c.text), c.code) << c.text;
}

TEST(EntryNames, OnlyNamesThatStayInTheFolder) {
  struct Case {
    const char* name;
    bool safe;
  };
  // In Shift-JIS the second byte of each of the three characters in the first name is 0x5C, the
  // code of the backslash, so a check byte by byte would refuse a good name. Dots are harmless
  // beside other characters, but a name of nothing but dots and spaces is refused. The colon is
  // refused both as a drive mark and as a stream mark.
  const Case cases[] = {
      {"表ソ能.jpg", true}, {"a.b.jpg", true}, {"x..y.jpg", true}, {"..a.jpg", true}, {".hidden", true},
      {"", false}, {".", false}, {"..", false}, {"...", false}, {". .", false}, {" ", false},
      {"a\\b.jpg", false}, {"..\\b.jpg", false}, {"a/b.jpg", false}, {"c:b.jpg", false},
      {"x.jpg:stream", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

// A picture whose name holds two dots in a row is registered and read back like any other.
TEST_F(EntryTest, NamesWithDotsInARowReadBack) {
  const std::string folder = place.Folder("dots");
  Picture(folder, "a..b.bmp", 40, 30);
  Picture(folder, "z.bmp", 40, 30);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("dots", folder.c_str(), nullptr);
  ASSERT_EQ(album->Items().Count(), 2);
  // Cleared here so that the id checked below can only come from LoadItems, not from making the
  // album.
  ClearCatalogReport();
  album->LoadItems();
  EXPECT_EQ(LastCatalogReportId(), 0u);
  EXPECT_EQ(album->Items().Count(), 2);
  EXPECT_NE(Find(album, "a..b.bmp"), nullptr);
}

TEST_F(EntryTest, FolderOfPicturesGivesEntriesWithRecordsAndThumbnails) {
  const std::string folder = place.Folder("写真");
  Picture(folder, "wide.bmp", 400, 300);
  Picture(folder, "small.bmp", 50, 40);
  // No converter takes this file: it must neither become an entry nor leave a line in the error
  // list.
  catalogtest::Save(folder + "\\notes.txt", {'x'});
  // A GIF written through its plug-in, when the suite has one.
  const bool gif = formats->CanWrite("x.gif");
  if (gif) {
    ImageRecord pic;
    ClearImage(pic);
    pic.bits = 8;
    pic.width = 30;
    pic.height = 300;
    pic.rowBytes = RowBytes(30, 8);
    pic.pixelBytes = pic.rowBytes * pic.height;
    pic.paletteCount = 256;
    AllocImage(pic);
    // The first field of a palette entry is its own index, the colour values follow.
    for (int i = 0; i < 256; ++i) pic.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, 0};
    for (int i = 0; i < pic.pixelBytes; ++i) pic.pixels[i] = static_cast<uint8_t>(i % 7);
    WriteImageFile(*formats, (folder + "\\tall.gif").c_str(), nullptr, pic, 0, nullptr, nullptr);
    FreeImage(pic);
  }
  PhxData catalog(place.Folders(), formats.get());
  AlbumErrorList errors;
  PhxCategory* album = catalog.NewFolderAlbum("写真", folder.c_str(), &errors);
  EXPECT_TRUE(errors.Lines().empty());
  ASSERT_EQ(album->Items().Count(), gif ? 3 : 2);
  PhxItemInfo* wide = Find(album, "wide.bmp");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Record().width, 400);
  EXPECT_EQ(wide->Record().height, 300);
  EXPECT_EQ(wide->Record().bitsPerPixel, 24);
  EXPECT_EQ(wide->Record().xResolution, 72);
  // 54 bytes of BMP headers, then 300 rows of 400 * 3 = 1200 bytes. 1200 divides by four, so the
  // rows carry no padding.
  EXPECT_EQ(wide->Record().fileSize, 54u + 1200 * 300);
  // The longer side is brought to the 96-pixel box and the other follows: 300 * 96 / 400 = 72.
  EXPECT_EQ(wide->Thumbnail().width, 96);
  EXPECT_EQ(wide->Thumbnail().height, 72);
  EXPECT_EQ(wide->Header().width, 96);
  PhxItemInfo* small = Find(album, "small.bmp");
  ASSERT_NE(small, nullptr);
  // A picture that already fits the box keeps its size; thumbnails are never enlarged here.
  EXPECT_EQ(small->Thumbnail().width, 50);
  EXPECT_EQ(small->Thumbnail().height, 40);
  if (gif) {
    PhxItemInfo* tall = Find(album, "tall.gif");
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->Record().width, 30);
    EXPECT_EQ(tall->Thumbnail().height, 96);
    // 30 * 96 / 300 is 9.6, and the fraction is dropped, not rounded.
    EXPECT_EQ(tall->Thumbnail().width, 9);
  }
  // Large thumbnails, and the quality path that reads the whole picture.
  catalog.Info().thumbnailOptions = kAlbumLargeThumbnails | kAlbumQualityThumbnails;
  // The options must be in the catalog's settings before the album is made, because its thumbnails
  // are made during this call. With the 144-pixel box the height becomes 300 * 144 / 400 = 108.
  PhxCategory* large = catalog.NewFolderAlbum("大", folder.c_str(), nullptr);
  PhxItemInfo* wideLarge = Find(large, "wide.bmp");
  ASSERT_NE(wideLarge, nullptr);
  EXPECT_EQ(wideLarge->Thumbnail().width, 144);
  EXPECT_EQ(wideLarge->Thumbnail().height, 108);
}

TEST_F(EntryTest, MemoKeywordsAndRotationSurviveTheIndexFile) {
  const std::string folder = place.Folder("m");
  Picture(folder, "p.bmp", 160, 80);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("m", folder.c_str(), nullptr);
  PhxItemInfo* item = album->Items().First();
  ASSERT_NE(item, nullptr);
  // A newly made folder album counts as unchanged, so the mark checked after SetMemo comes from
  // that call alone.
  EXPECT_FALSE(album->IsChanged());
  item->SetMemo("海辺で");
  EXPECT_TRUE(album->IsChanged());
  item->AddKeyword("夏");
  item->AddKeyword("海");
  // A keyword the entry already has is not added twice: the count after reloading is 2.
  item->AddKeyword("夏");
  // A quarter turn swaps the sides in the record, 160 x 80 to 80 x 160, and turns the thumbnail
  // with it, 96 x 48 to 48 x 96.
  item->SetRotation(0x08);
  EXPECT_EQ(item->Record().width, 80);
  EXPECT_EQ(item->Record().height, 160);
  EXPECT_EQ(item->Thumbnail().width, 48);
  EXPECT_EQ(item->Thumbnail().height, 96);
  // The code 0x08 is a clockwise quarter turn, while the degrees count counter-clockwise, hence
  // 270 and not 90.
  EXPECT_DOUBLE_EQ(item->GetRotationDegrees(), 270.0);
  ASSERT_TRUE(album->SaveItems());
  album->LoadItems();
  item = album->Items().First();
  EXPECT_EQ(item->Memo(), "海辺で");
  ASSERT_EQ(item->Keywords().Count(), 2);
  // The word added second comes first, so callers cannot take the positions for the order of
  // adding.
  EXPECT_EQ(item->Keywords().At(0), "海");
  EXPECT_EQ(item->Record().flags & 0x18, 0x08u);
  // Reading the index file only notes where the thumbnail lies, so Thumbnail() has no picture to
  // show until this call has fetched it.
  item->EnsureThumbnail();
  EXPECT_EQ(item->Thumbnail().width, 48);
  // Back to no rotation: a quarter turn the other way.
  item->SetRotation(0);
  EXPECT_EQ(item->Record().width, 160);
  EXPECT_EQ(item->Thumbnail().width, 96);
}

TEST_F(EntryTest, CopiesIntoAReferenceAlbumCarryTheirLocation) {
  const std::string folder = place.Folder("c");
  Picture(folder, "p.bmp", 64, 64);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("c", folder.c_str(), nullptr);
  PhxCategory* ref = catalog.NewReferenceAlbum();
  // The constructor appends the entry to the album, which then owns it; the test must not delete
  // it.
  PhxItemInfo* copy = new PhxItemInfo(ref, *album->Items().First());
  ASSERT_NE(copy->OwnLocation(), nullptr);
  EXPECT_EQ(copy->FullPath(), folder + "\\p.bmp");
  EXPECT_EQ(copy->Thumbnail().width, 64);
  ref->SetChanged();
  ASSERT_TRUE(ref->SaveItems());
  ref->LoadItems();
  ASSERT_EQ(ref->Items().Count(), 1);
  EXPECT_EQ(ref->Items().First()->FullPath(), folder + "\\p.bmp");
  // An entry registered by its path.
  PhxItemInfo* byPath = new PhxItemInfo(ref, (folder + "\\p.bmp").c_str());
  EXPECT_STREQ(byPath->Record().name, "p.bmp");
  // A constructor that throws leaves nothing to free: the new expression gives the memory back,
  // and the entry has not joined the album.
  EXPECT_THROW(new PhxItemInfo(ref, (folder + "\\missing.bmp").c_str()), std::exception);
}

TEST_F(EntryTest, JpegPhotosTakeRotationAndExifFromTheCamera) {
  ASSERT_TRUE(formats->CanRead("x.jpg")) << "the JPEG plug-in is missing from the program folder";
  const std::string folder = place.Folder("カメラ");
  for (const char* name : {"camera3.jpg", "camera6.jpg", "camera8.jpg", "colour.jpg"}) {
    const auto bytes = suitetest::ReadAll(suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + name));
    ASSERT_FALSE(bytes.empty()) << name;
    suitetest::WriteAll(folder + "\\" + name, bytes.data(), bytes.size());
  }
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("カメラ", folder.c_str(), nullptr);
  ASSERT_EQ(album->Items().Count(), 4);
  struct Case {
    const char* name;
    uint32_t rotation;
    int width, height;
  };
  // Sizes are those after the turn: the quarter turns 0x08 and 0x10 give 20 x 33, the half turn
  // 0x18 keeps 33 x 20. All fit the thumbnail box, so the thumbnails must have exactly the same
  // sizes.
  const Case cases[] = {{"camera3.jpg", 0x18, 33, 20}, {"camera6.jpg", 0x08, 20, 33},
                        {"camera8.jpg", 0x10, 20, 33}, {"colour.jpg", 0, 33, 20}};
  for (const Case& c : cases) {
    PhxItemInfo* item = Find(album, c.name);
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(item->Record().flags & 0x18, c.rotation) << c.name;
    EXPECT_EQ(item->Record().width, c.width) << c.name;
    EXPECT_EQ(item->Record().height, c.height) << c.name;
    EXPECT_EQ(item->Thumbnail().width, c.width) << c.name;
    EXPECT_EQ(item->Thumbnail().height, c.height) << c.name;
    // Among these four files the ones with a rotation are also the ones with an Exif text, which
    // flag 0x100 records.
    EXPECT_EQ((item->Record().flags & 0x100) != 0, c.rotation != 0) << c.name;
  }
  PhxItemInfo* six = Find(album, "camera6.jpg");
  // The date is packed as year, month and day from the high half down; the time below has hour,
  // minute and second in its upper three bytes.
  EXPECT_EQ(six->Record().shotDate, 2001u << 16 | 2u << 8 | 3u);
  EXPECT_EQ(six->Record().shotTime, 4u << 24 | 5u << 16 | 6u << 8);
  EXPECT_EQ(six->Record().fileTypeFlags & kFileTypeExif, kFileTypeExif);
  EXPECT_NE(six->ExifText().find("機種\tPHX Camera 1"), std::string::npos);
  EXPECT_FALSE(six->GetExifText().empty());
  // Exif text survives the index file.
  album->SetChanged();
  ASSERT_TRUE(album->SaveItems());
  album->LoadItems();
  six = Find(album, "camera6.jpg");
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->Record().flags & 0x100, 0x100u);
  EXPECT_NE(six->ExifText().find("PHX Camera 1"), std::string::npos);
}


TEST_F(EntryTest, ReadyOneBitThumbnailsStoreTwoColoursAndSameRotationTurnsNothing) {
  const std::string folder = place.Folder("one");
  Picture(folder, "p.bmp", 40, 20);
  PhxData catalog(place.Folders(), formats.get());
  // The byte offsets checked further down hold for the first entry in the index file, so the entry
  // made by hand below must be the album's first.
  PhxCategory* album = catalog.NewAlbumAt("one", PathInfo(folder.c_str(), true), nullptr);
  ImageRecord mono;
  ClearImage(mono);
  mono.bits = 1;
  mono.width = 40;
  mono.height = 20;
  // 40 pixels of one bit need 5 bytes, and the row is padded to 8, which makes 160 bytes in all.
  mono.rowBytes = RowBytes(40, 1);
  mono.pixelBytes = mono.rowBytes * mono.height;
  mono.paletteCount = 2;
  AllocImage(mono);
  // The padding is filled too, so that the whole plane is one unbroken run for the packer.
  std::memset(mono.pixels, 0xF0, static_cast<size_t>(mono.pixelBytes));
  mono.palette[0] = {0, 255, 255, 255};
  mono.palette[1] = {1, 0, 0, 0};
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA((folder + "\\p.bmp").c_str(), GetFileExInfoStandard, &data));
  PhxItemInfo* item = new PhxItemInfo(album, FoundFileOf("p.bmp", data.ftLastWriteTime, data.nFileSizeLow), &mono, 0);
  // The entry keeps pixels of its own: the ones given are freed here, before the album is saved.
  FreeImage(mono);
  album->SetChanged();
  ASSERT_TRUE(album->SaveItems());
  const auto b = catalogtest::Bytes(album->GetItemFilePath());
  // The thumbnail block follows the 136 bytes at the head of the file and the 384-byte record
  // directly, since an entry of a folder album stores no location of its own.
  const size_t t = 136 + 384;
  EXPECT_EQ(catalogtest::Get(b, t + 12), 1);
  EXPECT_EQ(catalogtest::Get(b, t + 16), 2);
  // The palette starts at 64 with four bytes a colour, so two colours put the packed pixels at 72.
  EXPECT_EQ(static_cast<uint32_t>(catalogtest::Get(b, t + 64)), 0xFFFFFFu);  // white
  EXPECT_EQ(catalogtest::Get(b, t + 68), 0);                                // black
  // 20 rows of 8 bytes, all F0: a repeat packet of 128 and one of 32.
  EXPECT_EQ(catalogtest::Get(b, t + 28), 4);
  // A repeat packet is a length byte of 1 - n and the byte to repeat: -127 stands for 128, -31 for
  // 32. Two such packets make the packed size of 4.
  EXPECT_EQ(b[t + 72], static_cast<unsigned char>(-127));
  EXPECT_EQ(b[t + 73], 0xF0);
  EXPECT_EQ(b[t + 74], static_cast<unsigned char>(-31));
  // The same rotation again turns nothing and only marks the album changed.
  item->SetRotation(0);
  EXPECT_TRUE(album->IsChanged());
  EXPECT_EQ(item->Thumbnail().width, 40);
}

TEST_F(EntryTest, CopyOfAnEntryWithoutThumbnailTakesTheBlankOne) {
  const std::string folder = place.Folder("blank");
  Picture(folder, "p.bmp", 40, 20);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("blank", folder.c_str(), nullptr);
  PhxItemInfo* item = album->Items().First();
  ASSERT_NE(item, nullptr);
  item->Record().flags |= kItemNoThumbnail;  // as an entry whose thumbnail could not be had
  DeleteFileA((folder + "\\p.bmp").c_str());  // and cannot be made again
  PhxCategory* ref = catalog.NewReferenceAlbum();
  // Copying must not fail although the source has neither a thumbnail nor a file to make one from:
  // the copy keeps the flag and gets a one-bit picture 96 pixels wide.
  PhxItemInfo* copy = new PhxItemInfo(ref, *item);
  EXPECT_TRUE(copy->Record().flags & kItemNoThumbnail);
  EXPECT_EQ(copy->Thumbnail().width, 96);
  EXPECT_EQ(copy->Thumbnail().bits, 1);
}

TEST_F(EntryTest, PointerArrayOfAnAlbumsEntries) {
  const std::string folder = place.Folder("列");
  for (const char* name : {"c.bmp", "a.bmp", "b.bmp"}) Picture(folder, name, 16, 16);
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("列", folder.c_str(), nullptr);
  ASSERT_EQ(album->Items().Count(), 3);
  {
    // The inner scope ends the array before the album is counted again, so an array that deleted
    // its entries would show.
    PhxItemInfoPtrArray entries(album);
    ASSERT_EQ(entries.Count(), 3);
    int i = 0;
    for (PhxItemInfo* item = album->Items().First(); item; item = static_cast<PhxItemInfo*>(item->Next()), ++i)
      EXPECT_EQ(entries[i], item) << i;
    // An index just past the end gives a null pointer instead of reading beyond the array.
    EXPECT_EQ(entries[3], nullptr);
  }
  EXPECT_EQ(album->Items().Count(), 3);  // the array owned none of them
  EXPECT_EQ(PhxItemInfoPtrArray(nullptr).Count(), 0);
  album->DeleteAllItems();
  EXPECT_EQ(PhxItemInfoPtrArray(album).Count(), 0);
}
