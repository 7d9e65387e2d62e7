// Scanner acquisition: packed bitmaps turned into picture records (depths, grey, resolution,
// rows), damaged headers refused before anything is read, and whole acquisitions with the
// stand-in acquisition program (driver name, picture counts, refusals, the wait's CPU time,
// no program left running).
#include "phx/dialogs/ScannerAcquisition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/imaging/PhxParts.h"
#include "albumconverters/XTDList.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/AlbumMessages.h"
#include "platform/classlib/TApplication.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A packed bitmap: header, colour table, rows (row r starts with r + 1, bottom row first).
std::vector<uint8_t> Packed(int bits, int width, int height, int colourCount = -1, bool grey = false,
                            int32_t perMetre = 3937) {
  // Depths up to 8 bits carry a colour table: 2, 16 or 256 entries for 1, 4 and 8 bits unless
  // colourCount names a shorter one. Deeper bitmaps have none, so their rows follow the header at
  // once.
  const int colours = bits <= 8 ? (colourCount >= 0 ? colourCount : (1 << bits)) : 0;
  // Rows are padded to a multiple of 4 bytes: 9 pixels of 1 bit give (9 + 31) / 32 * 4 = 4 bytes,
  // 4 pixels of 24 bits give 127 / 32 * 4 = 12.
  const int rowBytes = (width * bits + 31) / 32 * 4;
  // A negative height marks a bitmap stored top row first; it still has as many rows as its
  // absolute value.
  const int rows = height < 0 ? -height : height;
  std::vector<uint8_t> out(40 + colours * 4 + rowBytes * rows, 0);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = (WORD)bits;
  h.biClrUsed = colourCount > 0 ? colourCount : 0;
  h.biXPelsPerMeter = perMetre;
  h.biYPelsPerMeter = perMetre;
  std::memcpy(out.data(), &h, sizeof h);
  // The grey mark is the top bit of the header size: biSize 40 is stored low byte first, so it
  // becomes 0x80000028, and a reader has to mask the bit off before using the size.
  if (grey) out[3] |= 0x80;
  for (int i = 0; i < colours; ++i) out[40 + 4 * i + 2] = (uint8_t)(200 + i % 50);  // red
  for (int r = 0; r < rows; ++r) out[40 + colours * 4 + r * rowBytes] = (uint8_t)(r + 1);
  return out;
}

unsigned RefusalOf(std::vector<uint8_t>& bytes, size_t available) {
  try {
    ScannedPicture picture(bytes.data(), available);
  } catch (const std::exception& e) {
    return ExceptionMessageId(e);
  }
  return 0;
}

TEST(ScannedPictures, DepthsPalettesAndKeyColours) {
  auto one = Packed(1, 9, 2);
  ScannedPicture p1(one.data(), one.size());
  EXPECT_EQ(p1.Image().bits, 1);
  EXPECT_EQ(p1.Image().paletteCount, 2);
  EXPECT_EQ(p1.Image().rowBytes, 4);

  auto four = Packed(4, 3, 2);
  four[40 + 64] = 0x5A;  // top row after reversal is the second stored row; first stored: 0x01
  ScannedPicture p4(four.data(), four.size());
  EXPECT_EQ(p4.Image().bits, 8);
  EXPECT_EQ(p4.Image().paletteCount, 16);
  EXPECT_EQ(p4.Image().rowBytes, 4);
  // Rows: stored bottom-up, the picture's first row is the last stored one.
  const uint8_t* top = p4.Image().pixels;
  EXPECT_EQ(top[0], 0x0);  // second stored row begins with 2 -> 0x02 -> nibbles 0, 2
  EXPECT_EQ(top[1], 0x2);

  // The stored table has no green at all (see Packed), so a green of 200 at entry 200 shows that a
  // grey picture gets a palette of greys in place of its stored table.
  auto grey = Packed(8, 4, 1, -1, true);
  ScannedPicture pg(grey.data(), grey.size());
  EXPECT_EQ(pg.Image().flags & kImageGrey, kImageGrey);
  EXPECT_EQ(pg.Image().paletteCount, 256);
  EXPECT_EQ(pg.Image().palette[200].green, 200);
  EXPECT_EQ(pg.Image().keyColour, 255u);

  auto colour = Packed(24, 2, 2);
  ScannedPicture pc(colour.data(), colour.size());
  EXPECT_EQ(pc.Image().bits, 24);
  EXPECT_EQ(pc.Image().keyColour, 0xFFFFFFu);
  // 3937 pixels per metre * 0.0254 = 99.9998 dpi, so the 100 expected here needs rounding; cutting
  // off would give 99.
  EXPECT_EQ(pc.ResolutionX(), 100u) << "3937 pixels per metre";
  EXPECT_EQ(pc.ResolutionY(), 100u);

  // A table of three entries and no resolution: the pixels start after 12 bytes of colours, not
  // after 1024.
  auto few = Packed(8, 2, 1, 3, false, 0);
  ScannedPicture pf(few.data(), few.size());
  EXPECT_EQ(pf.Image().paletteCount, 256);
  EXPECT_EQ(pf.Image().palette[2].red, 202);
  EXPECT_EQ(pf.Image().palette[3].red, 0) << "entries past the colour count are black";
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(pf.ResolutionX(), (uint32_t)GetDeviceCaps(screen, LOGPIXELSX)) << "0 takes the screen's";
  ReleaseDC(nullptr, screen);
}

TEST(ScannedPictures, BottomUpRowsTurnInPlaceAndBack) {
  auto bytes = Packed(8, 4, 3);
  const auto before = bytes;
  const size_t pixels = 40 + 1024;
  {
    // The rows are turned inside the caller's buffer, not in a copy. The picture has to go out of
    // scope before the comparison below, because its destructor turns them back.
    ScannedPicture p(bytes.data(), bytes.size());
    EXPECT_EQ(p.Image().pixels[0], 3) << "the last stored row is the top one";
    EXPECT_EQ(bytes[pixels], 3);
  }
  EXPECT_EQ(bytes, before) << "the mapping is as it was";
  auto topDown = Packed(8, 4, -3);
  ScannedPicture t(topDown.data(), topDown.size());
  EXPECT_EQ(t.Image().pixels[0], 1);
  EXPECT_EQ(t.Image().height, 3);
}

TEST(ScannedPictures, DamagedHeadersAreRefusedBeforeAnythingIsReadOrTurned) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t cut;  // bytes taken away from what the view holds
    unsigned id;
  };
  // Each header is patched at its field's offset: 4 width, 8 height, 14 depth, 32 colours used.
  auto huge = Packed(8, 4, 3);
  int32_t rows = 100000;
  std::memcpy(&huge[8], &rows, 4);
  auto wide = Packed(24, 4, 3);
  // This width times 24 bits is 6 * 2^32, which wraps to 0 in 32-bit arithmetic; the row size has
  // to be worked out wider, or the bitmap would seem to fit.
  int32_t width = 0x40000000;
  std::memcpy(&wide[4], &width, 4);
  auto header = Packed(8, 4, 3);
  int32_t headerSize = 5000;
  std::memcpy(&header[0], &headerSize, 4);
  auto colours = Packed(8, 4, 3);
  int32_t used = 257;
  std::memcpy(&colours[32], &used, 4);
  auto zero = Packed(24, 4, 3);
  std::memset(&zero[4], 0, 4);
  auto odd = Packed(24, 4, 3);
  odd[14] = 3;
  // Two kinds of refusal: headers that contradict themselves or the view are damaged data, while
  // 16 and 32 bits are well formed but unsupported and get their own message.
  std::vector<Case> cases = {
      {"rows beyond the view", huge, 0, IDS_DAMAGED_DATA},
      {"a width beyond the view", wide, 0, IDS_DAMAGED_DATA},
      {"a header larger than the view", header, 0, IDS_DAMAGED_DATA},
      {"more colours than 8 bits hold", colours, 0, IDS_DAMAGED_DATA},
      {"no width", zero, 0, IDS_DAMAGED_DATA},
      {"3 bits", odd, 0, IDS_DAMAGED_DATA},
      {"the last row cut off", Packed(24, 4, 3), 1, IDS_DAMAGED_DATA},
      {"16 bits", Packed(16, 4, 3), 0, IDS_SCAN_COLOURS},
      {"32 bits", Packed(32, 4, 3), 0, IDS_SCAN_COLOURS},
  };
  for (Case& c : cases) {
    // The bitmap ends exactly at a page followed by one that may not be touched.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize, span = (c.bytes.size() + page - 1) / page * page;
    uint8_t* block = (uint8_t*)VirtualAlloc(nullptr, span + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(block, nullptr);
    DWORD old;
    // Any access past the span now faults, so a read beyond the end cannot go unnoticed.
    VirtualProtect(block + span, page, PAGE_NOACCESS, &old);
    // Right-aligned, so the bitmap's last byte touches the guard page. For the cut case 75 of 76
    // bytes are copied and the last row ends one byte short.
    uint8_t* at = block + span - (c.bytes.size() - c.cut);
    std::memcpy(at, c.bytes.data(), c.bytes.size() - c.cut);
    const std::vector<uint8_t> before(at, at + c.bytes.size() - c.cut);
    unsigned id = 0;
    try {
      ScannedPicture p(at, BytesToViewEnd(at));
    } catch (const std::exception& e) {
      id = ExceptionMessageId(e);
    }
    EXPECT_EQ(id, c.id) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(at, at + before.size()), before) << c.what;
    VirtualFree(block, 0, MEM_RELEASE);
  }
}

class Acquisition : public ::testing::Test {
 protected:
  Acquisition()
      : folder(suitetest::ProgramFolder() + "\\rtxtwio"), twain(folder, nullptr, "デジカメVelmora") {
    ctltest::App();
    twain.SetAvailableForTesting(true);
    // Removes the command line recorded by an earlier test, so CommandLine() cannot match a stale
    // one.
    DeleteFileA((folder + "\\RTXTWIO2.EXE.cmdline").c_str());
  }
  // The variable belongs to the whole test process; a null value removes it, so the last mode does
  // not reach later tests.
  ~Acquisition() override { SetEnvironmentVariableA("RTXTWIO_STANDIN", nullptr); }
  // A child process gets its copy of the environment when it starts, so the mode has to be set
  // before the call that runs the program.
  void Mode(const std::string& mode) { SetEnvironmentVariableA("RTXTWIO_STANDIN", mode.c_str()); }
  bool Scan() {
    saved.clear();
    return twain.Scan([this](int index, const ScannedPicture& p) {
      saved.push_back(p.Image().bits);
      // Except at 8 bits, the second pixel byte carries the picture's index modulo 256, which
      // shows up a mapping handed over twice or out of order. Pictures of 8 bits, widened 4-bit
      // ones included, only have their depth recorded.
      if (p.Image().bits != 8) EXPECT_EQ(p.Image().pixels[1], (uint8_t)index) << "each mapping's own picture";
    });
  }
  std::string CommandLine() {
    const auto bytes = suitetest::ReadAll(folder + "\\RTXTWIO2.EXE.cmdline");
    return std::string(bytes.begin(), bytes.end());
  }
  static bool MappingLeft() {
    // A named mapping exists as long as some process holds it, so a successful open means that the
    // program is still running or a handle was left open. The probe closes its own handle at once.
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, "QuorTwScanDt0");
    if (map) CloseHandle(map);
    return map != nullptr;
  }

  // Must stay ahead of twain, whose constructor takes it: members are initialised in this order.
  std::string folder;
  PhxTwain32 twain;
  std::vector<int> saved;
};

TEST_F(Acquisition, TheCurrentSourceComesThroughTheDriverNameMapping) {
  Mode("name:FixtureScanner 1.0");
  char name[34] = {};
  twain.GetCurrentSource(name);
  EXPECT_STREQ(name, "FixtureScanner 1.0");
  EXPECT_NE(CommandLine().find("-DRGET-0 -APNAME-\"デジカメVelmora\""), std::string::npos) << CommandLine();
  char chosen[34] = {};
  Mode("name:Other");
  twain.SelectSource(chosen);
  EXPECT_STREQ(chosen, "Other");
  EXPECT_NE(CommandLine().find("-Select2-0 "), std::string::npos);
}

TEST_F(Acquisition, PicturesOfEveryDepthAreHandedOverAndTheProgramEnds) {
  Mode("pictures:1,4,8,g,24");
  ASSERT_TRUE(Scan());
  EXPECT_EQ(saved, (std::vector<int>{1, 8, 8, 8, 24}));
  EXPECT_NE(CommandLine().find("-Scan2-0 -APNAME-"), std::string::npos);
  EXPECT_FALSE(MappingLeft()) << "the acquisition program was ended";
}

TEST_F(Acquisition, CountsAboveFiveHundredOrAnEndWithoutSignalSaveNothing) {
  // An announced count over the limit is refused as a whole, before the first picture reaches the
  // callback.
  Mode("pictures:count:501,24");
  EXPECT_FALSE(Scan());
  EXPECT_TRUE(saved.empty());
  // Here no picture signal ever comes, so Scan has to notice the end of the program itself instead
  // of waiting on.
  Mode("quit");
  EXPECT_FALSE(Scan());
  EXPECT_TRUE(saved.empty());
  // One 24-bit picture and 499 of 1 bit: exactly 500, the highest count accepted.
  std::string five = "pictures:24";
  for (int i = 1; i < 500; ++i) five += ",1";
  Mode(five);
  EXPECT_TRUE(Scan());
  EXPECT_EQ(saved.size(), 500u);
}

TEST_F(Acquisition, ADamagedOrDeepPictureEndsTheAcquisitionKeepingEarlierOnes) {
  const struct { const char* mode; const char* message; } cases[] = {
      {"pictures:24,bad,24", "データを正しく読み込めませんでした。"},
      {"pictures:24,16,24", "この画像の色数は取り込みサポート対象外です。"}};
  for (const auto& c : cases) {
    ctltest::BoxRecorder boxes;
    Mode(c.mode);
    EXPECT_FALSE(Scan()) << c.mode;
    EXPECT_EQ(saved, std::vector<int>{24}) << c.mode;
    ASSERT_EQ(boxes.texts.size(), 1u) << c.mode;
    EXPECT_EQ(boxes.texts[0], c.message);
    EXPECT_FALSE(MappingLeft());
  }
}

TEST_F(Acquisition, WaitingForTheProgramTakesAlmostNoProcessorTime) {
  Mode("wait:3000");
  FILETIME created, ended, kernelBefore, userBefore, kernelAfter, userAfter;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernelBefore, &userBefore);
  const DWORD start = GetTickCount();
  ASSERT_TRUE(Scan());
  const DWORD elapsed = GetTickCount() - start;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernelAfter, &userAfter);
  auto ticks = [](const FILETIME& f) { return (int64_t)f.dwHighDateTime << 32 | f.dwLowDateTime; };
  // FILETIME counts 100 ns units, so 10000 of them are one millisecond.
  const int64_t cpuMs = (ticks(kernelAfter) - ticks(kernelBefore) + ticks(userAfter) - ticks(userBefore)) / 10000;
  // The lower bound proves that a wait took place, since a Scan that returned at once would also
  // use little processor time. A loop that polls without sleeping would come near 3000 ms of it.
  EXPECT_GE(elapsed, 2500u);
  EXPECT_LT(cpuMs, 300) << "over a wait of " << elapsed << " ms";
}

TEST(TwainLibrary, InstalledOnlyWithTheLibraryInTheWindowsFolder) {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string path = std::string(windows) + "\\TWAIN_32.DLL";
  // Stops the test here if a real library exists, before the lines below overwrite and delete the
  // file.
  ASSERT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "a 64-bit prefix has none";
  EXPECT_FALSE(IsTwainLibraryInstalled());
  // Zero bytes are enough: the check asks whether the file is there and does not load it.
  ASSERT_TRUE(suitetest::WriteAll(path, "", 0));
  EXPECT_TRUE(IsTwainLibraryInstalled());
  PhxTwain32 twain(suitetest::ProgramFolder(), nullptr, "t");
  EXPECT_TRUE(twain.IsAvailable());
  // The checks on the new file are EXPECTs, so this line is reached even when they fail and the
  // file does not stay behind for other tests.
  DeleteFileA(path.c_str());
  EXPECT_FALSE(IsTwainLibraryInstalled());
}

}  // namespace

namespace {

class ScanIntoAlbums : public Acquisition {
 protected:
  ScanIntoAlbums() : formats(catalogtest::ProgramFormats()), catalog(place.Folders(), formats.get()) {}
  // Declaration order matters: catalog is built from place and formats and, being last, is
  // destroyed before them.
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  PhxData catalog;
};

TEST_F(ScanIntoAlbums, ScannedPicturesBecomeNewFilesInTheChosenFormat) {
  const std::string photos = place.Folder("写真");
  suitetest::WriteAll(photos + "\\PHOTO001.BMP", "x", 1);
  PhxCategory* album = catalog.NewFolderAlbum("写真", photos.c_str(), nullptr);
  ASSERT_NE(album, nullptr);
  const int before = album->Items().Count();
  int reloads = 0, asked = 0;
  char saveType[256] = "JPG";
  Mode("pictures:24,g,4,1");
  ASSERT_TRUE(ScanIntoAlbum(twain, *album, *formats, saveType,
                            [&](ScanSaveChoice& choice) {
                              ++asked;
                              EXPECT_STREQ(choice.saveType, "JPG") << "the dialog starts at the stored type";
                              std::strcpy(choice.saveType, "BMP");
                              return true;
                            },
                            [&] { ++reloads; }));
  EXPECT_EQ(asked, 1) << "asked once, when the pictures are ready";
  EXPECT_STREQ(saveType, "BMP") << "the chosen type is the new save type";
  EXPECT_EQ(reloads, 4);
  EXPECT_EQ(album->Items().Count(), before + 4);
  for (const char* name : {"PHOTO002.BMP", "PHOTO003.BMP", "PHOTO004.BMP", "PHOTO005.BMP"}) {
    const std::string path = photos + "\\" + name;
    EXPECT_TRUE(formats->CanRead(path.c_str())) << name;
    // 54 bytes are the two bitmap headers (14 + 40), so anything above means that colours or
    // pixels follow.
    EXPECT_GT(suitetest::ReadAll(path).size(), 54u) << name;
  }
  // A grey picture is written with its resolution of 100 dpi (3937 pixels per metre).
  const auto grey = suitetest::ReadAll(photos + "\\PHOTO003.BMP");
  // Grey came second, hence PHOTO003. The horizontal resolution lies 24 bytes into the info
  // header, after the file header's 14. 100 / 0.0254 is 3937.008, so the tolerance of 2 leaves
  // room for rounding.
  int32_t perMetre = 0;
  std::memcpy(&perMetre, &grey[14 + 24], 4);
  EXPECT_NEAR(perMetre, 3937, 2);

  // Cancel in the save dialog saves nothing; a program that ends without pictures asks nothing.
  Mode("pictures:24");
  EXPECT_FALSE(ScanIntoAlbum(twain, *album, *formats, saveType, [&](ScanSaveChoice&) { return false; }, nullptr));
  EXPECT_EQ(GetFileAttributesA((photos + "\\PHOTO006.BMP").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(album->Items().Count(), before + 4);
  Mode("quit");
  asked = 0;
  // The comma expression counts the call and then accepts, so the 0 below means that the callback
  // never ran.
  EXPECT_FALSE(ScanIntoAlbum(twain, *album, *formats, saveType, [&](ScanSaveChoice&) { return ++asked, true; }, nullptr));
  EXPECT_EQ(asked, 0);
}

TEST_F(ScanIntoAlbums, ScannedPicturesBecomeNewPartsOfAPartsAlbum) {
  const std::string library = place.Folder("部品") + "\\取込.DLB";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "取込"));
  auto bytes = Packed(24, 4, 3);
  {
    // Seeds the library with PHOTO001, so numbering has to go on at 002 and the final count is 1 +
    // 4 = 5.
    ScannedPicture picture(bytes.data(), bytes.size());
    ASSERT_GE(AddPictureToPartsFile(library.c_str(), "PHOTO001", picture.Image()), 0);
  }
  PhxCategory* album = catalog.NewPartsAlbum(library.c_str(), nullptr);
  ASSERT_NE(album, nullptr);
  ASSERT_TRUE(CanScanIntoAlbum(*album));
  const int before = album->Items().Count();
  int reloads = 0, asked = 0;
  char saveType[256] = "JPG";
  Mode("pictures:24,g,4,1");
  ASSERT_TRUE(ScanIntoAlbum(twain, *album, *formats, saveType, [&](ScanSaveChoice&) { return ++asked, true; },
                            [&] { ++reloads; }));
  EXPECT_EQ(asked, 0) << "parts need no file format";
  EXPECT_STREQ(saveType, "JPG");
  EXPECT_EQ(reloads, 4);
  ASSERT_EQ(album->Items().Count(), before + 4);
  EXPECT_EQ(PartsCountInFile(library.c_str()), 5);
  for (const char* name : {"PHOTO002", "PHOTO003", "PHOTO004", "PHOTO005"}) {
    const int index = FindPartInFile(library.c_str(), name);
    ASSERT_GE(index, 0) << name;
    EXPECT_NE(album->FindEntryByPartIndex(index), nullptr) << name;
    ImageRecord part{};
    LoadPartFromFile(library.c_str(), index, part);
    // The seeded picture is 4 wide, so a width of 5 shows that the part came from the scan.
    EXPECT_EQ(part.width, 5) << name;
    FreeImage(part);
  }
}

TEST(ScanTargets, FolderAlbumsAndOwnPartsLibrariesOnly) {
  catalogtest::CatalogPlace place;
  auto formats = catalogtest::ProgramFormats();
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* folder = catalog.NewFolderAlbum("写真", place.Folder("写真").c_str(), nullptr);
  PhxCategory* reference = catalog.NewReferenceAlbum();
  ASSERT_NE(folder, nullptr);
  ASSERT_NE(reference, nullptr);
  EXPECT_TRUE(CanScanIntoAlbum(*folder));
  EXPECT_FALSE(CanScanIntoAlbum(*reference));
  const std::string library = place.Folder("部品") + "\\枠.DLB";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "枠"));
  PhxCategory* parts = catalog.NewPartsAlbum(library.c_str(), nullptr);
  ASSERT_NE(parts, nullptr);
  EXPECT_TRUE(CanScanIntoAlbum(*parts));
  // Changes the same album in place, so subKind alone decides the different answer.
  parts->Record().subKind = 1;
  EXPECT_FALSE(CanScanIntoAlbum(*parts)) << "another kind of parts library";
  int n = 999;
  std::vector<std::string> names = {"PHOTO999"};
  // 999 is taken, so n moves on to 1000. Three digits are the least width, not a limit; n comes
  // back as the number used.
  EXPECT_EQ(NextPartName(n, [&](const char* name) { return name == names[0]; }), "PHOTO1000");
  EXPECT_EQ(n, 1000);
  // n itself is tried first: a free 7 is used as it is and padded to 007.
  n = 7;
  EXPECT_EQ(NextPartName(n, [](const char*) { return false; }), "PHOTO007");
}

// ---- the save dialog ----

class SaveDialogTest : public ::testing::Test {
 protected:
  SaveDialogTest() : formats(catalogtest::ProgramFormats()) {
    ctltest::App();
    // The last option word is static and shared by all dialogs, so it is reset before and after
    // each test.
    TwainSaveDialog::SetLastOptionForTesting(0);
  }
  ~SaveDialogTest() override {
    if (dialog && dialog->GetHandle()) dialog->Destroy(IDCANCEL);
    dialog.reset();
    TwainSaveDialog::SetLastOptionForTesting(0);
  }
  TwainSaveDialog* Open(const char* type) {
    dialog = std::make_unique<TwainSaveDialog>(nullptr, *formats, type);
    dialog->Create();
    return dialog.get();
  }
  HWND Item(int id) { return ::GetDlgItem(dialog->GetHandle(), id); }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    const int n = (int)::SendMessageA(Item(IDC_TS_FORMAT), CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[256] = {};
      ::SendMessageA(Item(IDC_TS_FORMAT), CB_GETLBTEXT, i, (LPARAM)text);
      out.push_back(text);
    }
    return out;
  }
  int Current() { return (int)::SendMessageA(Item(IDC_TS_FORMAT), CB_GETCURSEL, 0, 0); }
  int Find(const std::string& suffix) {
    const auto entries = Entries();
    // Entries read "description (*.ext)", so the end of the text identifies the format. The match
    // is case-sensitive, which is why callers try both spellings.
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].size() >= suffix.size() && entries[i].compare(entries[i].size() - suffix.size(), suffix.size(), suffix) == 0)
        return (int)i;
    return -1;
  }
  // Setting the selection by message does not make a combo box notify its parent, so CBN_SELCHANGE
  // is sent by hand; without it the dialog would keep the old format.
  void Choose(int at) {
    ::SendMessageA(Item(IDC_TS_FORMAT), CB_SETCURSEL, at, 0);
    ::SendMessageA(dialog->GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_TS_FORMAT, CBN_SELCHANGE), (LPARAM)Item(IDC_TS_FORMAT));
  }
  // The converter behind an entry, found the way the dialog lists them.
  XTDProc* ConverterOf(const std::string& extension) {
    for (int i = 0; i < formats->Count(); ++i) {
      XTDProc* p = formats->At(i);
      if (!p->Supports(XTND_CMD_WRITE_WITH_OPTION)) continue;
      for (const std::string& e : p->Extensions())
        if (lstrcmpiA(e.c_str(), extension.c_str()) == 0) return p;
    }
    return nullptr;
  }

  std::unique_ptr<XTDList> formats;
  std::unique_ptr<TwainSaveDialog> dialog;
};

TEST_F(SaveDialogTest, EveryWritingFormatIsListedByExtensionAndTheStoredTypeIsChosen) {
  Open("bmp");
  EXPECT_EQ(ctltest::WindowText(dialog->GetHandle()), "取り込み画像の保存");
  const auto entries = Entries();
  // One entry per extension of each converter that writes with an option word, in list order.
  std::vector<std::string> expected;
  for (int i = 0; i < formats->Count(); ++i) {
    XTDProc* p = formats->At(i);
    if (!p->Supports(XTND_CMD_WRITE_WITH_OPTION)) continue;
    for (const std::string& e : p->Extensions()) expected.push_back(std::string(p->Description()) + " (*" + e + ")");
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(entries, expected);
  const int bmp = Find("(*.bmp)") >= 0 ? Find("(*.bmp)") : Find("(*.BMP)");
  ASSERT_GE(bmp, 0);
  EXPECT_EQ(Current(), bmp) << "the stored type, whatever its case";
  XTDProc* proc = ConverterOf(".BMP");
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(::IsWindowEnabled(Item(IDC_TS_TITLE)) != 0, (proc->Info().flags & XTND_FLAG_TITLE) != 0);
  EXPECT_EQ(::IsWindowEnabled(Item(IDC_TS_TITLE_LABEL)) != 0, (proc->Info().flags & XTND_FLAG_TITLE) != 0);
  EXPECT_EQ(::IsWindowEnabled(Item(IDC_TS_DETAILS)) != 0, proc->Supports(XTND_CMD_WRITE_OPTIONS_DIALOG));
  dialog->Destroy(IDCANCEL);
  Open("XYZ");
  EXPECT_EQ(Current(), 0) << "an unknown type takes the first entry";
}

TEST_F(SaveDialogTest, AnotherFormatClearsTheOptionWordAndOkKeepsTypeAndOption) {
  TwainSaveDialog::SetLastOptionForTesting(0x55);
  Open("JPG");
  const int jpg = Current();
  ASSERT_GE(jpg, 0);
  EXPECT_EQ(dialog->Option(), 0x55u) << "starts with the last accepted option word";
  const int other = Find("(*.bmp)") >= 0 ? Find("(*.bmp)") : Find("(*.BMP)");
  ASSERT_GE(other, 0);
  Choose(other);
  EXPECT_EQ(dialog->Option(), 0u);
  if (::IsWindowEnabled(Item(IDC_TS_TITLE))) ::SetWindowTextA(Item(IDC_TS_TITLE), "見出し");
  ::SendMessageA(dialog->GetHandle(), WM_COMMAND, IDOK, 0);
  EXPECT_EQ(lstrcmpiA(dialog->SaveType(), "BMP"), 0) << dialog->SaveType();
  EXPECT_EQ(TwainSaveDialog::LastOption(), 0u);
  // The application may hold the closed dialog for deletion; taking it off that list first keeps
  // reset() from being a second delete.
  ctltest::App().Uncondemn(dialog.get());
  dialog.reset();

  // Cancel keeps the last option word as it was.
  TwainSaveDialog::SetLastOptionForTesting(0x21);
  Open("BMP");
  // Choosing another format sets this dialog's own word to 0, so the 0x21 below shows that Cancel
  // does not copy it to the shared one.
  Choose(jpg);
  ::SendMessageA(dialog->GetHandle(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(TwainSaveDialog::LastOption(), 0x21u);
  ctltest::App().Uncondemn(dialog.get());
  dialog.reset();
}

}  // namespace

#include "phx/dialogs/PhotoImport.h"

namespace {

// The import from a TWAIN device names the current source and lets the user choose another.
TEST_F(Acquisition, TheImportSettingsNameTheCurrentSourceAndChooseAnother) {
  // The application now points at a member of the fixture, so the pointer has to be cleared at the
  // end, before twain is destroyed.
  SetApplicationTwain(&twain);
  Mode("name:FixtureScanner 1.0");
  PhotoImportRecord record{};
  record.mode = 1;
  std::strcpy(record.destination, "C:\\");
  auto dialog = std::make_unique<PhotoImportDialog>(nullptr, nullptr, record);
  dialog->Create();
  HWND h = dialog->GetHandle();
  EXPECT_EQ(ctltest::WindowText(GetDlgItem(h, IDC_PI_DEVICE)), "FixtureScanner 1.0");
  EXPECT_EQ(ctltest::WindowText(GetDlgItem(h, IDC_PI_PLACE_LABEL)), "機器：");
  EXPECT_NE(CommandLine().find("-DRGET-"), std::string::npos);
  // A long run of wide letters puts the label's width to the test; the text may be cut, so only
  // its beginning is compared.
  Mode("name:機器ドライバ 2.00 WWWWWWWWWWWWWWW");
  SendMessageA(h, WM_COMMAND, IDC_PI_BROWSE, 0);
  EXPECT_NE(CommandLine().find("-Select2-"), std::string::npos) << CommandLine();
  const std::string shown = ctltest::WindowText(GetDlgItem(h, IDC_PI_DEVICE));
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(shown.rfind("機器ドライバ", 0), 0u) << shown;
  // What the label shows fits its width.
  HWND label = GetDlgItem(h, IDC_PI_DEVICE);
  RECT client{};
  GetClientRect(label, &client);
  HDC dc = GetDC(label);
  // A fresh DC has the system font, so the label's own font is selected before measuring, or the
  // width would belong to other letters.
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(label, WM_GETFONT, 0, 0));
  SIZE size{};
  GetTextExtentPoint32A(dc, shown.c_str(), (int)shown.size(), &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  EXPECT_LE(size.cx, client.right - client.left) << shown;
  dialog->Destroy(IDCANCEL);
  SetApplicationTwain(nullptr);
}

}  // namespace
