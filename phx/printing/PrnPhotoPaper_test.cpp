// Photo papers: the definition line, the grid's cells and bleed, and the merged list.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/printing/PrnPhotoPaper.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A definition that cannot be used makes the constructor throw, so reaching the return after it is
// the whole answer.
bool Accepted(const char* definition) {
  try {
    PrnPhotoPaper paper(definition);
    return true;
  } catch (...) {
    return false;
  }
}

// Nearly equal lines show which field decides. A last field of 3 needs a text and two numbers
// after it, two commas in a row count as one, and 100 x 100 cells pass where 101 x 100 do not. The
// product 65536 x 65536 wraps to 0 in 32 bits, so a plain upper limit on it would let that line
// through.
TEST(PhotoPapers, OnlyPrintableDefinitionsAreTaken) {
  struct Case {
    const char* definition;
    bool ok;
  } const cases[] = {
      {"M,N,1,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150,0", true},
      {"M,N,8,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150,0", false},
      {"M,N,1,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150,3", false},
      {"M,N,1,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150,3,89mm幅のﾛｰﾙ紙,5,7", true},
      {"M,,N,1,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150,0", true},
      {"M,N,1,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150", false},
      {"M,N,1,2100,2970,800,600,Ｌ判,0,2,8900,12700,1600,2150,0", false},
      {"M,N,1,2100,2970,800,600,Ｌ判,2,-1,8900,12700,1600,2150,0", false},
      {"M,N,1,2100,2970,800,600,Ｌ判,101,100,1,1,0,0,0", false},
      {"M,N,1,2100,2970,800,600,Ｌ判,100,100,1,1,0,0,0", true},
      {"M,N,1,2100,2970,800,600,Ｌ判,65536,65536,1,1,0,0,0", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Accepted(c.definition), c.ok) << c.definition;
  PrnPhotoPaper epson("M,N,1,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150,3,89mm幅のﾛｰﾙ紙,5,7");
  EXPECT_TRUE(epson.isEpson);
  EXPECT_EQ(epson.epson.paperId, 5);
  EXPECT_EQ(epson.epson.sizeCode, 7);
  EXPECT_EQ(epson.SizeText(), "89mm幅のﾛｰﾙ紙");
}

TEST(PhotoPapers, CellsOfTheFirstBuiltInPaperUprightAndTurned) {
  PrnPhotoPaper paper(kBuiltInPhotoPapers[0]);
  RECT r = paper.CellRect(0, 0);
  EXPECT_EQ(r.left, 1150);
  EXPECT_EQ(r.top, 1500);
  EXPECT_EQ(r.right, 9350);
  EXPECT_EQ(r.bottom, 13200);
  // Row 2 is outside this grid, and the empty rectangle is what DrawPage relies on to skip a cell.
  r = paper.CellRect(2, 0);
  EXPECT_TRUE(::IsRectEmpty(&r));
  paper.turned = true;
  r = paper.CellRect(0, 0);
  // Turning swaps the axes: the old top of 1500 becomes the left, and 8200 x 11700 becomes 11700 x
  // 8200.
  EXPECT_EQ(r.left, 1500);
  EXPECT_EQ(r.top, 1150);
  EXPECT_EQ(r.right - r.left, 11700);
  EXPECT_EQ(r.bottom - r.top, 8200);
  EXPECT_EQ(paper.SizeText(), "A4ｻｲｽﾞ");
  // This size text is made from the sheet, 1000 x 1485 in 0.1 mm, and not taken from the field x.
  // Turned, the long side comes first.
  PrnPhotoPaper user("M,N,0,1000,1485,0,0,x,1,1,100,100,0,0,0");
  user.turned = true;
  EXPECT_EQ(user.SizeText(), "148.5 x 100 mm");
}

// In 0.01 mm. A single cell has no gap to share, so 1 mm = 100 stands; a gap of 150 between two
// columns leaves 150 / 2 = 75 to each neighbour, so that enlarged cells meet without overlapping;
// a last field of 0 gives no bleed.
TEST(PhotoPapers, BleedIsTheLeastOfOneMillimetreAndHalfTheGaps) {
  EXPECT_EQ(PrnPhotoPaper("M,N,1,2100,2970,0,0,x,1,1,100,100,0,0,2").Bleed(), 100);
  EXPECT_EQ(PrnPhotoPaper("M,N,1,2100,2970,0,0,x,2,1,100,100,150,0,2").Bleed(), 75);
  EXPECT_EQ(PrnPhotoPaper("M,N,1,2100,2970,0,0,x,2,1,100,100,150,0,0").Bleed(), 0);
}

// Works in a folder of its own under the temporary path, with the process id in its name so that
// test runs side by side do not share files.
class PaperFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[MAX_PATH];
    ::GetTempPathA(sizeof dir, dir);
    folder_ = std::string(dir) + "phxpapers" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    // The files go first, because RemoveDirectoryA refuses a folder that still holds something.
    for (const std::string& f : files_) ::DeleteFileA(f.c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  std::string Write(const char* name, const char* text) {
    const std::string path = folder_ + "\\" + name;
    suitetest::WriteAll(path, text, std::strlen(text));
    files_.push_back(path);
    return path;
  }
  std::string folder_;
  std::vector<std::string> files_;
};

TEST_F(PaperFiles, KeysAreReadUpToTheFirstGapAndLaterPapersReplaceEarlier) {
  const std::string older = Write("a.ini",
                                  "[Photo]\r\nPaper0=自社,写真A,1,2100,2970,0,0,x,1,1,100,100,0,0,0\r\n"
                                  "Paper1=自社,写真B,1,2100,2970,0,0,x,1,1,100,100,0,0,0\r\n"
                                  "Paper3=自社,写真D,1,2100,2970,0,0,x,1,1,100,100,0,0,0\r\n");
  const std::string newer = Write("b.ini",
                                  "[Photo]\r\nPaper0=自社,写真A,1,2100,2970,0,0,x,3,3,100,100,0,0,0\r\n"
                                  "Paper1=汎用紙（縁なし）,Ｌ判（４面）,1,2100,2970,0,0,x,9,9,10,10,0,0,0\r\n");
  PrnPhotoPapers papers;
  papers.ReadFile(older.c_str());
  // The missing Paper2 ends the reading, so the paper under Paper3 is not taken.
  EXPECT_EQ(papers.Count(), 2);
  EXPECT_EQ(papers.IndexOf("自社", "写真D"), -1);
  papers.ReadFile(newer.c_str());
  ASSERT_EQ(papers.Count(), 3);
  EXPECT_EQ(papers.At(papers.IndexOf("自社", "写真A"))->columns, 3);
  // The replaced paper loses its old place and its successor is added behind, so this one moves up
  // to 0.
  EXPECT_EQ(papers.IndexOf("自社", "写真B"), 0);
  for (const char* d : kBuiltInPhotoPapers) papers.AddDefinition(d);
  // One of the three papers read has the default maker and name and gives way to the built-in one:
  // 3 - 1 + 12 = 14.
  EXPECT_EQ(papers.Count(), 2 + 12);
  EXPECT_EQ(papers.At(papers.IndexOf(kDefaultPaperMaker, kDefaultPaperName))->columns, 2);
}

// The paper converter is an optional library of the program folder: one planted in the
// current folder (a photo folder may hold anything) is never the one found.
TEST_F(PaperFiles, TheConverterIsLookedForInTheProgramFolderOnly) {
  char current[MAX_PATH] = {};
  ::GetCurrentDirectoryA(sizeof current, current);
  Write("CNVPLM.DLL", "not a library");
  // A search by bare file name would now find the planted file. The old current folder is put back
  // below, as Windows does not remove a folder that is a process's current one.
  ASSERT_TRUE(::SetCurrentDirectoryA(folder_.c_str()));
  EXPECT_EQ(FindProgramLibrary("CNVPLM.DLL"), "");
  EXPECT_FALSE(RunPaperConverter());
  ::SetCurrentDirectoryA(current);
  const std::string inProgram = GetProgramFolder() + "CNVPLM.DLL";
  ASSERT_TRUE(suitetest::WriteAll(inProgram, "x", 1));
  EXPECT_EQ(FindProgramLibrary("CNVPLM.DLL"), inProgram);
  ::DeleteFileA(inProgram.c_str());
}

}  // namespace

// ---- the photo printout's slots and pages (no photo is drawn here) -------------------------

#include "phx/printing/PrnPhotoPrintout.h"

namespace {

TEST(PhotoSlots, IndexSheetsComeFirstEachWithItsCopies) {
  // Null entries will do, since building the printout and counting slots use the number of photos
  // alone.
  PrnPhotoPrintout p("写真", std::vector<PhxItemInfo*>(25, nullptr));
  ASSERT_EQ(p.Papers().At(p.CurrentPaperIndex())->name, kDefaultPaperName);
  EXPECT_EQ(p.PageCount(), 7) << "25 photos on four cells a sheet";
  p.SetFlag(kPhotoIndex, true);
  p.SetIndexCopies(2);
  EXPECT_EQ(p.IndexSlotCount(), 4);
  // 4 + 25 = 29 slots on four cells, rounded up: (29 + 3) / 4 = 8.
  EXPECT_EQ(p.PageCount(), 8) << "2 x 2 index slots and 25 photos";
  const int sheets[] = {0, 0, 1, 1, -1};
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(p.IndexSheetOfSlot(slot), sheets[slot]) << slot;
  EXPECT_EQ(p.PhotoOfSlot(4), 0);
  EXPECT_EQ(p.PhotoOfSlot(28), 24);
  EXPECT_EQ(p.PhotoOfSlot(29), -1);
  p.SetPhotoCopies(0, 0);
  EXPECT_EQ(p.PhotoCopies(0), 1);
  // Held to 100, the first photo fills slots 4 to 103 behind the four index slots, and the second
  // starts at 104.
  p.SetPhotoCopies(0, 150);
  EXPECT_EQ(p.PhotoCopies(0), 100);
  EXPECT_EQ(p.PhotoOfSlot(103), 0);
  EXPECT_EQ(p.PhotoOfSlot(104), 1);
}

TEST(PhotoSlots, FlagsCountOnlyOnPapersThatCanShowThem) {
  PrnPhotoPrintout p("写真", std::vector<PhxItemInfo*>(3, nullptr));
  p.SetFlag(kPhotoDateInBorder, true);
  p.SetFlag(kPhotoLarger, true);
  EXPECT_FALSE(p.GetFlag(kPhotoDateInBorder)) << "no date";
  p.SetFlag(kPhotoDate, true);
  EXPECT_FALSE(p.GetFlag(kPhotoDateInBorder)) << "a plain paper has no border";
  p.SelectPaper(p.Papers().IndexOf("汎用紙（縁あり）", kDefaultPaperName));
  EXPECT_TRUE(p.GetFlag(kPhotoDateInBorder));
  EXPECT_FALSE(p.GetFlag(kPhotoLarger)) << "no built-in paper bleeds";
  EXPECT_EQ(p.StoredFlags() & kPhotoLarger, kPhotoLarger) << "the choice is kept for a paper that can";
  // Upright cells are read turned while the dialog shows them: a landscape page.
  p.SetTurnedMode(true);
  EXPECT_EQ(p.Orientation(), 2);
  EXPECT_EQ(p.PageWidth(), 2970);
  p.SetTurnedMode(false);
  EXPECT_EQ(p.Orientation(), 1);
}

}  // namespace

// ---- framed photos: composed in memory, so that no raster operation reaches a printer -----

#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxPicture.h"

namespace {

std::unique_ptr<PhxPicture> Filled(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
  ImageRecord r;
  ClearImage(r);
  r.width = width;
  r.height = height;
  r.bits = 24;
  AllocImage(r);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows are stepped by rowBytes, which may exceed width * 3, and a pixel's bytes run blue,
      // green, red.
      uint8_t* p = r.pixels + static_cast<size_t>(y) * r.rowBytes + x * 3;
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  auto picture = std::make_unique<PhxPicture>(r, 72, 72);
  FreeImage(r);
  return picture;
}

const uint8_t* PixelAt(const PhxPicture& p, int x, int y) {
  return p.Record().pixels + static_cast<size_t>(y) * p.Record().rowBytes + x * 3;
}

TEST(FramedPhotos, TheFrameCoversThePhotoOnlyWhereItIsOpaque) {
  // A wide red photo covering a square box: cut to the box, nothing more is kept.
  std::unique_ptr<PhxPicture> photo = Filled(40, 20, 0, 0, 255);
  // 40 x 20 covers the box as 20 x 10, of which the middle ten columns are kept.
  std::unique_ptr<PhxPicture> covering = PictureCoveringBox(*photo, 40, 20, 10, 10, 0);
  ASSERT_NE(covering, nullptr);
  EXPECT_EQ(covering->Record().width, 10);
  EXPECT_EQ(covering->Record().height, 10);
  EXPECT_EQ(PictureCoveringBox(*photo, 40, 20, 0, 10, 0), nullptr);
  // A black frame of 20 x 20 with a white window, white being its see-through colour.
  std::unique_ptr<PhxPicture> frame = Filled(20, 20, 0, 0, 0);
  // Pixels 4 to 15 of 20 become about 2 to 7 once the frame is scaled to 10 x 10, so (5, 5) looks
  // through the window and (0, 0) lies under black.
  for (int y = 4; y < 16; ++y)
    for (int x = 4; x < 16; ++x) std::memset(frame->Record().pixels + y * frame->Record().rowBytes + x * 3, 255, 3);
  BuildKeyColourMask(frame->Record(), NearestPaletteIndex(frame->Record(), 255, 255, 255));
  ComposeFrameOver(*covering, *frame);
  EXPECT_EQ(covering->Record().mask, nullptr) << "the result is drawn plainly";
  const uint8_t* centre = PixelAt(*covering, 5, 5);
  EXPECT_EQ(centre[2], 255) << "the photo shows through the window";
  EXPECT_EQ(centre[1], 0);
  const uint8_t* edge = PixelAt(*covering, 0, 0);
  EXPECT_EQ(edge[2], 0) << "the frame covers the photo at its edge";
  EXPECT_EQ(edge[1], 0);
  EXPECT_EQ(edge[0], 0);
}

}  // namespace
