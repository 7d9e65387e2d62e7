// Seal papers and the labels of a sheet: the definition line, where each label lies and in
// which order, the position correction on a sheet shown turned, the bleed, and when the
// paper files are read again.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "albumbase/PhxEnvironment.h"
#include "phx/printing/PrnLabelSetupDlg.h"
#include "phx/printing/PrnSealPaper.h"
#include "platform/testing/SuiteTest.h"

namespace {

// The constructor is the whole check: it throws for a definition it refuses. Catching everything
// makes any exception count as a refusal, whatever its type.
bool SealAccepted(const char* definition) {
  try {
    PrnPhotoSealPaper paper(definition);
    return true;
  } catch (...) {
    return false;
  }
}

// The fields run maker, name, kind, sheet width and height, left, top, oval flag, columns, rows,
// label width and height, column gap, row gap. The second case passes because a run of commas
// separates like a single one and a surplus field at the end is ignored. The limit on the grid is
// inclusive: 100 x 100 = 10,000 labels pass, 101 x 100 = 10,100 do not.
TEST(SealPapers, OnlyPrintableDefinitionsAreTaken) {
  struct Case {
    const char* definition;
    bool ok;
  } const cases[] = {
      {"M,N,1,2100,2970,1000,1450,1,4,4,2400,1700,400,400", true},
      {"M,,N,1,2100,2970,1000,1450,1,4,4,2400,1700,400,400,extra", true},
      {"M,N,9,2100,2970,1000,1450,1,4,4,2400,1700,400,400", false},
      {"M,N,-1,2100,2970,1000,1450,1,4,4,2400,1700,400,400", false},
      {"M,N,1,2100,2970,1000,1450,1,4,4,2400,1700,400", false},
      {"M,N,1,2100,2970,1000,1450,1,0,4,2400,1700,400,400", false},
      {"M,N,1,2100,2970,1000,1450,1,4,-2,2400,1700,400,400", false},
      {"M,N,1,2100,2970,1000,1450,1,101,100,1,1,0,0", false},
      {"M,N,1,2100,2970,1000,1450,1,100,100,1,1,0,0", true},
      {"M,N,1,2100,2970,1000,1450,1,4,4,0,1700,400,400", false},
      {"M,N,1,2100,2970,1000,1450,1,4,4,2400,-5,400,400", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SealAccepted(c.definition), c.ok) << c.definition;
  PrnPhotoSealPaper oval("M,N,1,2100,2970,1000,1450,1,4,4,2400,1700,400,400");
  EXPECT_TRUE(oval.Oval());
  EXPECT_EQ(oval.PaperCode(), DMPAPER_A4);
  EXPECT_EQ(oval.SizeText(), "A4ｻｲｽﾞ");
  // Kind 0 takes its size from the sheet fields, in tenths of a millimetre: 1000 x 1485 is 100 x
  // 148.5 mm, and turning the sheet swaps the two in the text.
  PrnPhotoSealPaper user("M,N,0,1000,1485,0,0,0,1,1,100,100,0,0");
  EXPECT_FALSE(user.Oval());
  EXPECT_EQ(user.PaperCode(), DMPAPER_USER);
  user.turned = true;
  EXPECT_EQ(user.SizeText(), "148.5 x 100 mm");
}

// A gap limits the bleed only where the grid has at least two labels in that direction, so the
// single column with gap 0 still gets the full 100. Half a gap is the most that keeps neighbours
// from overlapping, and it is rounded down: 51 gives 25.
TEST(SealPapers, BleedIsTheLeastOfOneMillimetreAndHalfTheGaps) {
  struct Case {
    const char* definition;
    int bleed;
  } const cases[] = {
      {"M,N,1,2100,2970,0,0,0,4,4,2400,1700,400,400", 100},
      {"M,N,1,2100,2970,0,0,0,4,4,2400,1700,150,400", 75},
      {"M,N,1,2100,2970,0,0,0,4,4,2400,1700,400,51", 25},
      {"M,N,1,2100,2970,0,0,0,1,4,2400,1700,0,400", 100},
      {"M,N,1,2100,2970,0,0,0,2,5,9100,5500,0,0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PrnPhotoSealPaper(c.definition).Bleed(), c.bleed) << c.definition;
}

// Wide labels run along the rows from the top left; tall ones down the columns from the
// rightmost, upright on paper and along the rows of the turned sheet the dialog shows.
TEST(SealPapers, LabelsInTheirOrderUprightAndTurned) {
  PrnPhotoSealPaper wide("M,N,1,2100,2970,1000,1450,1,4,4,2400,1700,400,400");
  // Labels repeat every 2400 + 400 = 2800 across and 1700 + 400 = 2100 down. Label 3 ends the
  // first row at 1000 + 3 * 2800 = 9400, label 4 starts the second at 1450 + 2100 = 3550, and
  // label 15 lies in the last row at 1450 + 3 * 2100 = 7750.
  struct Expect {
    int i, left, top;
  } const wideCases[] = {{0, 1000, 1450}, {1, 3800, 1450}, {3, 9400, 1450}, {4, 1000, 3550}, {15, 9400, 7750}};
  for (const Expect& e : wideCases) {
    const RECT r = wide.LabelRect(e.i);
    EXPECT_EQ(r.left, e.left) << e.i;
    EXPECT_EQ(r.top, e.top) << e.i;
    EXPECT_EQ(r.right - r.left, 2400) << e.i;
    EXPECT_EQ(r.bottom - r.top, 1700) << e.i;
  }
  // The sixteen labels are numbered 0 to 15; an index on either side gives an empty rectangle
  // instead of an error.
  for (int i : {-1, 16}) {
    const RECT r = wide.LabelRect(i);
    EXPECT_TRUE(::IsRectEmpty(&r)) << i;
  }
  // Tall labels 46 x 64 mm in 4 columns, 2 mm apart, 10 mm in: label 0 stands top right.
  PrnPhotoSealPaper tall("M,N,1,2100,2970,1000,1450,0,4,4,4600,6400,200,400");
  RECT r = tall.LabelRect(0);
  EXPECT_EQ(r.left, 1000 + 3 * 4800);
  EXPECT_EQ(r.top, 1450);
  r = tall.LabelRect(1);
  EXPECT_EQ(r.left, 1000 + 3 * 4800);
  EXPECT_EQ(r.top, 1450 + 6800);
  // Each column holds four labels, so label 4 starts the next column to the left, at the top
  // again.
  r = tall.LabelRect(4);
  EXPECT_EQ(r.left, 1000 + 2 * 4800);
  EXPECT_EQ(r.top, 1450);
  // Turned a quarter counter-clockwise: the sheet's right edge is the top, the labels wide.
  tall.turned = true;
  EXPECT_EQ(tall.Orientation(), DMORIENT_LANDSCAPE);
  EXPECT_EQ(tall.PageWidth(), 2970);
  EXPECT_EQ(tall.PageColumns(), 4);
  // The turned left edge is the upright top margin, and the turned top edge is what the grid
  // leaves free at the upright right: 21000 - 1000 - 18400 - 600 = 1000. The sheet width of 2100
  // tenths has to become 21000 hundredths first.
  r = tall.LabelRect(0);
  EXPECT_EQ(r.left, 1450);
  EXPECT_EQ(r.top, 21000 - 1000 - 4 * 4600 - 3 * 200) << "the sheet's right margin";
  EXPECT_EQ(r.right - r.left, 6400);
  EXPECT_EQ(r.bottom - r.top, 4600);
  r = tall.LabelRect(1);
  EXPECT_EQ(r.left, 1450 + 6800) << "along the row of the turned sheet";
}

// 1 mm to the right as the turned sheet shows it is 1 mm down the upright sheet; the bleed
// grows the label on every side.
TEST(SealPapers, CorrectionAndBleedPlaceTheLabel) {
  PrnPhotoSealPaper wide("M,N,1,2100,2970,1000,1450,1,4,4,2400,1700,400,400");
  // The corrections are in tenths of a millimetre, the bleed and the rectangle in hundredths: 10
  // moves the label by 100 and -5 by -50. The bleed then moves left and top outwards by 100, and
  // right and bottom the other way.
  RECT r = wide.PlacedLabel(0, 10, -5, 100);
  EXPECT_EQ(r.left, 1000 + 100 - 100);
  EXPECT_EQ(r.top, 1450 - 50 - 100);
  EXPECT_EQ(r.right, 1000 + 2400 + 100 + 100);
  PrnPhotoSealPaper tall("M,N,1,2100,2970,1000,1450,0,4,4,4600,6400,200,400");
  const RECT upright = tall.LabelRect(0);
  // The paper is not marked as turned here, yet the correction of a tall label still follows the
  // axes of the turned sheet, while the rectangle stays in upright coordinates.
  r = tall.PlacedLabel(0, 10, 0, 0);
  EXPECT_EQ(r.left, upright.left);
  EXPECT_EQ(r.top, upright.top + 100);
  r = tall.PlacedLabel(0, 0, -10, 0);
  EXPECT_EQ(r.left, upright.left + 100) << "up on the turned sheet is right on the upright one";
  EXPECT_EQ(HundredthsText(2400), "24");
  EXPECT_EQ(HundredthsText(1750), "17.50");
}

// Hostile sheets: huge grids and odd sizes make no hang; every rectangle stays computable.
TEST(SealPapers, HostileDefinitionsAreRefusedOrHarmless) {
  // Both grids overflow a 32-bit product. 65536 * 65536 is 2^32, whose low 32 bits are zero, so a
  // limit checked in 32 bits could let it through.
  EXPECT_FALSE(SealAccepted("M,N,1,2100,2970,0,0,0,2147483647,2147483647,1,1,0,0"));
  EXPECT_FALSE(SealAccepted("M,N,1,2100,2970,0,0,0,65536,65536,1,1,0,0"));
  PrnPhotoSealPaper odd("M,N,1,2100,2970,-500,-500,1,100,100,1,1,-3,-3");
  EXPECT_EQ(odd.Bleed(), 0) << "negative gaps bleed nothing";
  // This walks all 10,000 labels, the largest grid accepted; ASSERT ends the test at the first bad
  // one instead of reporting thousands.
  for (int i = 0; i < odd.LabelCount(); ++i) {
    const RECT r = odd.LabelRect(i);
    ASSERT_EQ(r.right - r.left, 1);
  }
}

// Works in the real label and program folders and sets a variable of the whole process, so
// everything a test leaves there has to be undone in TearDown, which also runs after a failed
// assertion.
class SealPaperFiles : public ::testing::Test {
 protected:
  void SetUp() override { ::CreateDirectoryA(GetPrintLabelFolder().c_str(), nullptr); }
  void TearDown() override {
    for (const std::string& f : files_) ::DeleteFileA(f.c_str());
    ::DeleteFileA(converter_.c_str());
    ::SetEnvironmentVariableA("PHX_CONVERTER_ANSWER", nullptr);
  }
  std::string Write(const char* name, const char* text) {
    const std::string path = GetPrintLabelFolder() + "\\" + name;
    suitetest::WriteAll(path, text, std::strlen(text));
    files_.push_back(path);
    return path;
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The copy may overwrite a
  // library already at that path.
  void InstallConverter(const char* answer) {
    ASSERT_TRUE(::CopyFileA((GetProgramFolder() + "phx_converter_standin.dll").c_str(), converter_.c_str(), FALSE));
    ::SetEnvironmentVariableA("PHX_CONVERTER_ANSWER", answer);
  }
  std::vector<std::string> files_;
  const std::string converter_ = GetProgramFolder() + "CNVPLM.DLL";
};

TEST_F(SealPaperFiles, ReadAgainOnlyAfterTheConverterReportsAChange) {
  // Paper2 is left out on purpose: reading stops at the first absent key, so D is never reached.
  const std::string older = Write("zz_test_a.ini",
                                  "[Photo]\r\nPaper0=試験,A,1,2100,2970,0,0,0,1,1,100,100,0,0\r\n"
                                  "Paper1=試験,B,1,2100,2970,0,0,0,2,2,100,100,0,0\r\n"
                                  "Paper3=試験,D,1,2100,2970,0,0,0,1,1,100,100,0,0\r\n");
  PrnPhotoSealPaperList list;
  list.ReadFile(older.c_str());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Find("試験", "D"), nullptr) << "keys stop at the first gap";
  // Replacing A removes it from the front and appends the new one, which leaves B at 0 and A at 1.
  list.AddDefinition("試験,A,1,2100,2970,0,0,0,3,3,100,100,0,0");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(1)->columns, 3) << "a later definition replaces and moves to the end";
  // Emptying the list here makes sure that B, when found below, comes from Load and not from the
  // direct ReadFile.
  list.Clear();

  list.Load();
  EXPECT_EQ(list.Reads(), 1);
  ASSERT_NE(list.Find("試験", "B"), nullptr);
  const std::vector<std::string>& makers = list.Makers();
  EXPECT_NE(std::find(makers.begin(), makers.end(), std::string("試験")), makers.end());
  ::DeleteFileA(older.c_str());
  // The file is already gone, but without a converter Load keeps the papers it has, so the count
  // of reads stays at 1.
  list.Load();
  EXPECT_EQ(list.Reads(), 1) << "no converter: nothing changed";
  InstallConverter("0");
  list.Load();
  EXPECT_EQ(list.Reads(), 1) << "the converter reports no change";
  EXPECT_NE(list.Find("試験", "B"), nullptr);
  ::SetEnvironmentVariableA("PHX_CONVERTER_ANSWER", "1");
  // Only the answer differs from the previous call; the second read is what finally drops the
  // deleted file's papers.
  list.Load();
  EXPECT_EQ(list.Reads(), 2);
  EXPECT_EQ(list.Find("試験", "B"), nullptr) << "the removed file's papers are gone";
}

}  // namespace
