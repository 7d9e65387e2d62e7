// Parts access of the album program over real own parts libraries: listing, adding,
// loading, previews, renaming, deleting, and the failures the user sees.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "albumbase/PhxException.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/DrawShapes.h"
#include "platform/standins/ovptsimg/OvPtsImg.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Runs f and gives the Id of the PhxException it throws, or 0 when it throws nothing, so an
// expected message also fails when the call quietly succeeds. Any other exception type passes
// through to the test framework.
template <typename F>
unsigned MessageOf(F f) {
  try {
    f();
  } catch (const PhxException& e) {
    return e.Id();
  }
  return 0;
}

// The library file lives in a temp folder that is a member of the fixture, so a test starts
// without files from the one before.
class PartsAccess : public ::testing::Test {
 protected:
  // In Shift-JIS the second byte of ソ is 0x5C, the code of the backslash, so path code that looks
  // for separators byte by byte would split this name in the middle. The 表 in the folder's name
  // ends in the same byte.
  std::string Path(const char* name = "部品ソ.DLB") { return temp.File(name); }
  // The size, depth and flags are set before AllocImage, and pixelBytes and maskRowBytes are read
  // only after it, since nothing here sets them. Pixel bytes run from 0 to 199, so no pixel is
  // white by chance. The mask byte 0xF0 makes the first four pixels of each eight opaque and the
  // next four transparent.
  static void Picture(ImageRecord& r, int w, int h, bool mask) {
    ClearImage(r);
    r.width = w;
    r.height = h;
    r.bits = 24;
    r.flags = mask ? kImageHasMask : 0;
    AllocImage(r);
    for (int32_t i = 0; i < r.pixelBytes; ++i) r.pixels[i] = uint8_t(i % 200);
    if (mask) std::memset(r.mask, 0xF0, size_t(r.maskRowBytes) * h);
  }
  suitetest::TempFolder temp{"parts表"};
};

TEST_F(PartsAccess, AddListLoadRenameDelete) {
  ASSERT_TRUE(CreatePartsLibraryFile(Path().c_str(), "アルバム部品"));
  char title[80];
  PartsLibraryTitle(Path().c_str(), title);
  EXPECT_STREQ("アルバム部品", title);
  ScopedImage a, b;
  Picture(*a, 40, 20, true);
  Picture(*b, 300, 100, false);
  EXPECT_EQ(0, AddPictureToPartsFile(Path().c_str(), "花", *a));
  EXPECT_EQ(1, AddPictureToPartsFile(Path().c_str(), "空", *b));
  EXPECT_EQ(2, PartsCountInFile(Path().c_str()));
  EXPECT_EQ(1, FindPartInFile(Path().c_str(), "空"));

  {
    // The inner block ends this reader before the rename and delete below open the same file
    // again.
    PhxParts parts(Path().c_str(), 0);
    EXPECT_EQ(PhxParts::kOwn, parts.GetKind());
    EXPECT_EQ("花", parts.ItemName(0));
    XTNDPicture info;
    parts.GetItemInfo(1, &info);
    EXPECT_EQ(300u, info.width);
    EXPECT_EQ(uint32_t(XTND_COLOR_FULL), info.colorType);
    // Picture sets no resolution, yet the stored entry reports 180.
    EXPECT_EQ(180u, info.xResolution);
    ScopedImage loaded;
    parts.LoadPicture(1, *loaded);
    ASSERT_EQ(300, loaded->width);
    // The whole plane can be compared at once: 300 * 3 = 900 bytes is a multiple of four, so DIB
    // rows of this width have no padding.
    EXPECT_EQ(0, std::memcmp(b->pixels, loaded->pixels, size_t(b->pixelBytes)));
    // Transparent pixels of own parts show as the key colour (white).
    ScopedImage masked;
    parts.LoadPicture(0, *masked);
    EXPECT_EQ(0xFFFFFFu, masked->keyColour);
    const uint8_t* outside = masked->pixels + 3 * 4;  // x = 4: mask bit 0
    EXPECT_EQ(255, outside[0]);
    EXPECT_EQ(a->pixels[0], masked->pixels[0]);
    ScopedImage preview;
    parts.LoadPreview(1, *preview, 50, 50);
    // 300 by 100 reduced to 64 wide is about 21 high. 50 / 64 is 78 whole percent, which gives
    // 49.92 and 16.38, rounded to 50 and 16.
    EXPECT_EQ(50, preview->width);  // the 64-pixel icon at 78 %
    EXPECT_EQ(16, preview->height);
    // With two entries, -1 and 2 are the nearest indices outside the valid range on either side.
    for (int bad : {-1, 2}) EXPECT_EQ(unsigned(kMsgPartsAccess), MessageOf([&] { parts.LoadPicture(bad, *preview); }));
  }
  RenamePartInFile(Path().c_str(), 0, "新しい名前");
  EXPECT_EQ(0, FindPartInFile(Path().c_str(), "新しい名前"));
  // Deleting entry 0 moves the later entry down, so the 300-pixel picture added second must now
  // load from index 0. An index taken before a delete is not valid after it.
  DeletePartFromFile(Path().c_str(), 0);
  EXPECT_EQ(1, PartsCountInFile(Path().c_str()));
  ScopedImage again;
  LoadPartFromFile(Path().c_str(), 0, *again);
  EXPECT_EQ(300, again->width);
}

// Shows which message goes with which cause: a file that is not there, one that is no library, one
// held by somebody else, and a kind of file that does not allow the operation.
TEST_F(PartsAccess, FailuresShowTheirMessages) {
  EXPECT_EQ(unsigned(kMsgPartsMissing), MessageOf([&] { PhxParts p(Path("none.dlb").c_str(), 0); }));
  EXPECT_EQ(unsigned(kMsgPartsMissing), MessageOf([&] { PhxParts p(Path("none.pst").c_str(), 0); }));
  ASSERT_TRUE(suitetest::WriteAll(Path("junk.dlb"), "junk", 4));
  // The file exists and has the right extension, but its four bytes are no library, so the message
  // is the access one and not the missing one.
  EXPECT_EQ(unsigned(kMsgPartsAccess), MessageOf([&] { PhxParts p(Path("junk.dlb").c_str(), 0); }));
  ASSERT_TRUE(CreatePartsLibraryFile(Path().c_str(), "t"));
  // Share mode 0 refuses every other open while the handle lives, which gives the read-denied
  // message. The handle is closed again before the fixture removes its folder.
  HANDLE held = CreateFileA(Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(unsigned(kMsgReadDenied), MessageOf([&] { PhxParts p(Path().c_str(), 0); }));
  CloseHandle(held);
  // No a.sqv was written, so the refusal depends on the kind of file the name shows and comes
  // before a missing file is noticed.
  EXPECT_EQ(unsigned(kMsgPartsRenameOwnOnly), MessageOf([&] { RenamePartInFile(Path("a.sqv").c_str(), 0, "x"); }));
  EXPECT_FALSE(CreatePartsLibraryFile(Path("x.pst").c_str(), "t"));
}

TEST(PartsGeometry, FitScaleAndTypeNames) {
  ImageRecord r = {};
  r.width = 300;
  r.height = 100;
  ImageSize2 s = FitImageSize(r, 100, 100);
  // The scale is cut to whole percent: 100 / 300 gives 33, and 300 at 33 % is 99, not 100.
  EXPECT_EQ(99, s.width);
  EXPECT_EQ(33, s.height);
  r.width = r.height = 50;
  s = FitImageSize(r, 100, 100);
  // A picture smaller than the box keeps its size; it is not enlarged to fill it.
  EXPECT_EQ(50, s.width);
  const RECT box = {10, 10, 110, 60};
  const RECT fit = FitImageRect(r, box);
  // The box is 100 by 50 and the picture 50 by 50, so it keeps its size and is centred: left is 10
  // + (100 - 50) / 2 = 35, and top stays 10 because the height fits exactly.
  EXPECT_EQ(35, fit.left);
  EXPECT_EQ(10, fit.top);
  s = ScaleFrom180Dpi(1, 1);
  EXPECT_EQ(1, s.width);
  // The type name comes from the extension alone, as none of these files is created here. The .PST
  // case also checks upper case and a folder whose name ends in the byte 0x5C in Shift-JIS.
  EXPECT_EQ("ｽﾗｲﾄﾞﾃﾞｰﾀﾌｧｲﾙ", PartsFileTypeName("c:\\a.sqv"));
  EXPECT_EQ("（不明）", PartsFileTypeName("c:\\a.txt"));
  EXPECT_EQ("ｼﾙｴｯﾄ 部品", PartsFileTypeName("c:\\表\\a.PST"));
  EXPECT_EQ(8, PartsFileTypeCount());
  EXPECT_TRUE(IsFamilyPartsFileName("a.ptm"));
  EXPECT_FALSE(IsFamilyPartsFileName("a.pst"));
}

}  // namespace

#include <vector>

#include "albumbase/PhxFileHead.h"
#include "albumpicture/testing/ImagingTestSupport.h"
#include "albumpicture/JpegDecoder.h"
#include "slidefiles/SqvDocData.h"

namespace {

// A slide-show data file as the package writer makes it, built here byte by byte: the file
// head, the directory head and seven entries, then the chunks, each padded to 16 bytes.
class SlideFileBuilder {
 public:
  void Int(int32_t v) { Bytes(&v, 4); }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    body_.insert(body_.end(), b, b + n);
  }
  // Strings are stored as a 32-bit length and then the bytes, with no terminating zero.
  void String(const std::string& s) {
    Int((int32_t)s.size());
    Bytes(s.data(), s.size());
  }
  // Starts a chunk: its 16-byte header.
  void Begin(const char* tag) {
    // The previous chunk is padded before the offset is taken, so the entry points at a 16-byte
    // boundary. The tag and three zero ints then make up the 16 header bytes. The entry keeps the
    // tag's pointer, so the tag must outlive the builder; the callers pass literals.
    Pad();
    entries_.push_back({tag, (int32_t)(kChunksAt + body_.size())});
    Bytes(tag, 4);
    for (int i = 0; i < 3; ++i) Int(0);
  }
  void Pad() {
    while ((kChunksAt + body_.size()) % 16) body_.push_back(0);
  }
  // Puts the head and directory in front of the collected chunks. sizeSkew is added to the size of
  // the pict entry alone, which gives a file that is wrong in just that one place.
  std::vector<uint8_t> File(int sizeSkew = 0) {
    Pad();
    std::vector<uint8_t> out(128, 0);
    common_file_head head{};
    MakeFileHeader(&head, kTagSlideData, nullptr);
    std::memcpy(out.data(), &head, 128);
    auto put = [&](int32_t v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    out.insert(out.end(), {'h', 'e', 'a', 'd'});
    put(0x00010001);
    put(32);
    put(32);
    put(7);
    put(0), put(0), put(0);
    // The directory's order differs from the order in which TwoSlideFile writes the chunks: covr
    // is last here but second in the body. A reader therefore has to go by the offsets.
    const char* order[7] = {"info", "frm ", "snd ", "pict", "titl", "strm", "covr"};
    for (const char* tag : order) {
      out.insert(out.end(), tag, tag + 4);
      put(1);
      // A tag that was never begun keeps offset -1 and size 0.
      int32_t offset = -1, size = 0;
      for (size_t i = 0; i < entries_.size(); ++i) {
        if (std::memcmp(entries_[i].tag, tag, 4) != 0) continue;
        offset = entries_[i].offset;
        // A chunk reaches to the start of the next one, or to the end of the body for the last, so
        // its size includes its header and padding. This needs entries_ in the order the chunks
        // were written.
        const int32_t end = i + 1 < entries_.size() ? entries_[i + 1].offset : (int32_t)(kChunksAt + body_.size());
        size = end - offset + (std::memcmp(tag, "pict", 4) == 0 ? sizeSkew : 0);
      }
      put(offset);
      put(size);
      put(0), put(0), put(0), put(0);
    }
    // 128 bytes of file head, 32 of directory head and 7 * 32 of entries make 384. The offsets
    // were computed from kChunksAt before these parts existed, so a change to their layout has to
    // change the constant too.
    EXPECT_EQ(out.size(), (size_t)kChunksAt);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

 private:
  static constexpr int32_t kChunksAt = 384;
  struct Entry {
    const char* tag;
    int32_t offset;
  };
  std::vector<Entry> entries_;
  std::vector<uint8_t> body_;
};

// Builds a file with two pictures, one sound and two slides.
std::vector<uint8_t> TwoSlideFile(int sizeSkew = 0) {
  const std::vector<unsigned char> colour = imagingtest::FixtureBytes("colour.jpg");
  const std::vector<unsigned char> grey = imagingtest::FixtureBytes("grey.jpg");
  SlideFileBuilder b;
  b.Begin("info");
  b.Int(1);
  std::vector<uint8_t> settings(695, 0);
  settings[3] = 1;
  b.Bytes(settings.data(), settings.size());
  b.Begin("covr");
  b.Int(1);  // five records follow all the same
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t> fixed(88, 0);
    b.Bytes(fixed.data(), fixed.size());
    // Only the fifth record has a text, so finding it at Titles()[4] proves that the reader went
    // through all five.
    b.String(i == 4 ? "終わり" : "");
  }
  b.Begin("frm ");
  b.Int(0);
  b.Begin("snd ");
  b.Int(1);
  b.String("音楽.wav");
  b.Begin("pict");
  // The chunk holds the picture count, then for each picture its name, its byte length and the
  // JPEG file as it is.
  b.Int(2);
  b.String("IMG_0001.JPG");
  b.Int((int32_t)colour.size());
  b.Bytes(colour.data(), colour.size());
  b.String("写真二.JPG");
  b.Int((int32_t)grey.size());
  b.Bytes(grey.data(), grey.size());
  b.Begin("titl");
  b.Int(0);
  b.Begin("strm");
  b.Int(2);
  for (int32_t i = 0; i < 2; ++i) {
    // The fifth int is the sound index, -1 for a slide without sound. The three sevens fill the
    // reserved ints, so the test can see that the reader clears them.
    const int32_t r[8] = {0, 0, i, i, i == 0 ? 0 : -1, 7, 7, 7};
    b.Bytes(r, sizeof r);
  }
  return b.File(sizeSkew);
}

TEST_F(PartsAccess, SlideDataFilesAreReadOnlyPartsSources) {
  const std::string path = Path("スライド.sqv");
  const auto bytes = TwoSlideFile();
  ASSERT_TRUE(suitetest::WriteAll(path, bytes.data(), bytes.size()));

  SqvDocData doc;
  doc.Open(path.c_str());
  ASSERT_EQ(doc.PictureCount(), 2);
  ASSERT_NE(doc.Slides(), nullptr);
  EXPECT_EQ((*doc.Slides())[1].soundIndex, -1);
  EXPECT_EQ((*doc.Slides())[1].reserved[0], 0) << "reserved ints are cleared";
  ASSERT_NE(doc.Sounds(), nullptr);
  EXPECT_EQ(doc.Sounds()->String(0), temp.File("音楽.wav")) << "the sound lies beside the data file";
  ASSERT_NE(doc.Settings(), nullptr);
  EXPECT_EQ(doc.Settings()->size(), 1u);
  EXPECT_STREQ(doc.Titles()[4].text, "終わり") << "all five title records, whatever the count says";

  PhxParts parts(path.c_str(), 0);
  EXPECT_EQ(parts.GetKind(), PhxParts::kSlides);
  EXPECT_EQ(parts.FileName(), path);
  EXPECT_EQ(parts.Title(), "");
  ASSERT_EQ(parts.Count(), 2);
  EXPECT_EQ(parts.ItemName(0), "IMG_0001.JPG");
  EXPECT_EQ(parts.ItemName(1), "写真二.JPG");
  EXPECT_EQ(parts.SlotOfIndex(1), 1);
  EXPECT_EQ(parts.IndexOfSlot(1), 1);
  // The name exists as item 0, yet a search in a slide file gives -1, so callers cannot use
  // FindName to look up its pictures.
  EXPECT_EQ(parts.FindName("IMG_0001.JPG"), -1);
  EXPECT_FALSE(parts.CanAdd());

  XTNDPicture info;
  parts.GetItemInfo(0, &info);
  ImageRecord direct{};
  // Decodes the embedded JPEG straight from its offset in the file, as the reference for what
  // PhxParts delivers.
  ASSERT_EQ(LoadJpegAt(path.c_str(), direct, doc.PictureOffset(0)), 0);
  EXPECT_EQ(info.width, (uint32_t)direct.width);
  EXPECT_EQ(info.height, (uint32_t)direct.height);
  ScopedImage picture;
  parts.LoadPicture(0, *picture);
  EXPECT_EQ(picture->width, direct.width);
  EXPECT_EQ(picture->height, direct.height);
  for (int32_t y = 0; y < direct.height; ++y)  // the rows' padding bytes are not the picture's
    ASSERT_EQ(std::memcmp(picture->pixels + (size_t)y * picture->rowBytes, direct.pixels + (size_t)y * direct.rowBytes,
                          (size_t)direct.width * direct.bits / 8), 0) << y;
  FreeImage(direct);
  ScopedImage grey;
  parts.LoadPicture(1, *grey);
  // A grey JPEG stays an 8-bit picture and is not widened to 24 bits.
  EXPECT_EQ(grey->bits, 8);
  ScopedImage preview;
  parts.LoadPreview(0, *preview, 8, 8);
  EXPECT_LE(preview->width, 8);
  EXPECT_LE(preview->height, 8);
  EXPECT_GE(preview->width, 1);

  // Slide files take no new parts; a file whose chunk does not end where its entry says, or
  // whose head is not a slide file's, is no parts file.
  EXPECT_EQ(unsigned(kMsgPartsMissing), MessageOf([&] { PhxParts p(path.c_str(), 1); }));
  // 16 is one padding unit, so the size stays a multiple of 16 and only the comparison with the
  // chunk's real end can reveal it.
  const auto skewed = TwoSlideFile(16);
  ASSERT_TRUE(suitetest::WriteAll(Path("ずれ.sqv"), skewed.data(), skewed.size()));
  EXPECT_EQ(unsigned(kMsgPartsMissing), MessageOf([&] { PhxParts p(Path("ずれ.sqv").c_str(), 0); }));
  std::vector<uint8_t> foreign = bytes;
  // Only the first eight bytes change, so the refusal must come from the file head and not from
  // the directory or the chunks.
  std::memcpy(foreign.data(), "PHXCTLG ", 8);
  ASSERT_TRUE(suitetest::WriteAll(Path("他.sqv"), foreign.data(), foreign.size()));
  SqvDocData other;
  std::string text;
  try {
    other.Open(Path("他.sqv").c_str());
  } catch (const std::exception& e) {
    text = e.what();
  }
  EXPECT_EQ(text, "スライドデータファイルのフォーマットが違います。");
  // A failed Open leaves the document without pictures.
  EXPECT_EQ(other.PictureCount(), 0);
}

}  // namespace

namespace {

// The graphics family's parts through the stand-in family library, found through the
// registry as the program finds it: a record is drawn white with a centred rectangle of
// its colour.
class FamilyPartsAccess : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "SOFTWARE\\Orvanta\\Common\\SETUP\\Folder";
  // Creating a key below HKEY_LOCAL_MACHINE normally needs administrator rights; without them the
  // assertion ends the test here.
  void SetUp() override {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const std::string folder = suitetest::ProgramFolder();
    // The length of a REG_SZ value counts the terminating zero, hence size() + 1.
    RegSetValueExA(key, "Ovlib32", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), DWORD(folder.size() + 1));
    RegCloseKey(key);
  }
  // Only the last key of the path is deleted; parent keys created on the way to it remain.
  void TearDown() override { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey); }

  struct Record {
    const char* name;
    uint8_t red, green, blue;
  };
  // Writes the head and then the records as raw structs, zeroed first so that unset fields are 0.
  // The path is fixed, so a second call in the same test replaces the file.
  std::string File(const std::vector<Record>& records) {
    OvPtsFileHead head = {};
    std::memcpy(head.magic, "OVPTSTST", 8);
    std::strcpy(head.title, "家族の部品");
    head.count = uint16_t(records.size());
    std::vector<unsigned char> f(reinterpret_cast<unsigned char*>(&head),
                                 reinterpret_cast<unsigned char*>(&head) + sizeof head);
    for (const Record& p : records) {
      OvPtsFileRecord r = {};
      std::strncpy(r.name, p.name, sizeof r.name);
      // The 2:1 shape is what gives the 64 by 32 icon the preview test expects.
      r.width = 2032;
      r.height = 1016;
      r.red = p.red;
      r.green = p.green;
      r.blue = p.blue;
      const unsigned char* b = reinterpret_cast<const unsigned char*>(&r);
      f.insert(f.end(), b, b + sizeof r);
    }
    const std::string path = temp.File("部品.pts");
    EXPECT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
    return path;
  }
  // The colour of a pixel of a 1-, 8- or 24-bit picture (rows top first).
  static COLORREF At(const ImageRecord& r, int x, int y) {
    // 24-bit pixels are stored blue, green, red and are swapped for RGB. In a 1-bit row the
    // leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
    const uint8_t* row = r.pixels + size_t(y) * r.rowBytes;
    if (r.bits == 24) return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const int i = r.bits == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
    return RGB(r.palette[i].red, r.palette[i].green, r.palette[i].blue);
  }
  suitetest::TempFolder temp{"family表"};
};

// The icon of a family part is reduced to a palette for the album's thumbnails, white its
// key colour; one colour on white becomes a one-bit picture of the same two colours; the
// printing's preview keeps the icon's full colour.
TEST_F(FamilyPartsAccess, PreviewsReducedToAPaletteAndThePlainOneNot) {
  const std::string path = File({{"橙", 200, 100, 50}, {"黒", 0, 0, 0}});
  PhxParts parts(path.c_str(), 0);
  ASSERT_EQ(PhxParts::kOther, parts.GetKind());
  ASSERT_EQ(2, parts.Count());
  struct Case {
    int index;
    int bits;
    COLORREF inside;
  } const cases[] = {{0, 8, RGB(200, 100, 50)}, {1, 1, RGB(0, 0, 0)}};
  for (const Case& c : cases) {
    ImageRecord r{};
    parts.LoadPreview(c.index, r, 96, 96);
    ASSERT_EQ(c.bits, int(r.bits)) << c.index;
    // The box of 96 is larger than the 64-pixel icon, which is not enlarged.
    EXPECT_EQ(64, int(r.width));
    EXPECT_EQ(32, int(r.height));
    EXPECT_EQ(c.bits == 1 ? 2 : 256, r.paletteCount);
    EXPECT_EQ(RGB(255, 255, 255), At(r, 0, 0)) << c.index;
    EXPECT_EQ(c.inside, At(r, 32, 16)) << c.index;
    // For a palette picture keyColour is an index, so it is compared with the index stored in the
    // white corner pixel and not with an RGB value.
    if (c.bits == 8) EXPECT_EQ(r.keyColour, uint32_t(r.pixels[0])) << "white is the key colour";
    FreeImage(r);

    ImageRecord plain{};
    parts.LoadPreviewPlain(c.index, plain, 96, 96);
    EXPECT_EQ(24, int(plain.bits)) << c.index;
    EXPECT_EQ(RGB(255, 255, 255), At(plain, 0, 0));
    EXPECT_EQ(c.inside, At(plain, 32, 16));
    FreeImage(plain);
  }
}

// A family part's clip data is the family's own block for the entry; an own library has none.
TEST_F(FamilyPartsAccess, ClipDataOnlyForFamilyParts) {
  const std::string path = File({{"一", 1, 2, 3}, {"二", 4, 5, 6}});
  PhxParts parts(path.c_str(), 0);
  HGLOBAL clip = parts.GetClipData(1);
  ASSERT_NE(nullptr, clip);
  ASSERT_EQ(sizeof(OvPtsFileRecord), GlobalSize(clip));
  OvPtsFileRecord record;
  // The block belongs to the caller, and the locked pointer is good only until GlobalUnlock, so
  // the record is copied out before the block is unlocked and freed.
  std::memcpy(&record, GlobalLock(clip), sizeof record);
  GlobalUnlock(clip);
  GlobalFree(clip);
  EXPECT_STREQ("二", record.name);
  EXPECT_EQ(4, record.red);
  EXPECT_ANY_THROW(parts.GetClipData(2));

  const std::string own = temp.File("自前.DLB");
  ASSERT_TRUE(CreatePartsLibraryFile(own.c_str(), "自前"));
  ImageRecord picture{};
  picture.width = 4;
  picture.height = 4;
  picture.bits = 24;
  AllocImage(picture);
  ASSERT_EQ(0, AddPictureToPartsFile(own.c_str(), "絵", picture));
  FreeImage(picture);
  // For a valid index of an own library the answer is null, not an exception, so callers have to
  // test the handle.
  EXPECT_EQ(nullptr, PhxParts(own.c_str(), 0).GetClipData(0));
}

}  // namespace
