// The print loop on a recording printer DC, the unit rules, and the printer layer against
// a PostScript printer installed for this program (no other program that writes WIN.INI runs
// beside it).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/controls/ControlsTestSupport.h"
#include "phx/printing/PrnDevice.h"
#include "phx/printing/PrnPages.h"
#include "phx/printing/PrnPrintDlg.h"
#include "phx/printing/PrnPrintout.h"
#include "platform/classlib/TPrinter.h"
#include "platform/testing/TestPrinter.h"

namespace {

// The fixture installs its printer under this name. The tests that start from an empty PrnDevInfo
// expect to end up on it, so it has to be the system default while they run.
constexpr char kPrinter[] = "PhxPrintTest";

// Texts of the message boxes shown since the last clear, oldest first. SetUp clears it before a
// test and the loops clear it after a case, so a size of 1 means exactly one box for that job.
std::vector<std::string> gBoxes;
// Takes the place of the real message box, which would hold the test until someone answered it. It
// keeps only the text and answers IDYES whatever buttons were asked for.
int CaptureBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return IDYES;
}

// Reads from the running executable's own string table, so the expected reason is compared with
// the resource text and not with a copy of it. The buffer starts zeroed, so an id that isn't there
// gives an empty string.
std::string LoadText(UINT id) {
  char text[256] = {};
  ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

// Every document and page call, in order; the call named `fail` answers `failCode`.
class RecordingDC : public TPrintDC {
 public:
  // The log is the printout's own, held by reference: document calls and the "Draw n" lines land
  // in one sequence, which is what shows their order. The printout must therefore outlive this DC.
  // An empty `fail` matches no call, so the whole job succeeds.
  RecordingDC(HDC dc, std::vector<std::string>& log, std::string fail, int failCode)
      : TPrintDC(dc, true), log_(log), fail_(std::move(fail)), failCode_(failCode) {}
  int StartDoc(const char*, const char*) override { return Call("StartDoc"); }
  int StartPage() override { return Call("StartPage"); }
  int EndPage() override { return Call("EndPage"); }
  int EndDoc() override { return Call("EndDoc"); }
  int AbortDoc() override { return Call("AbortDoc"); }

 private:
  // The name is logged before the answer is chosen, so a failing call still appears in the
  // expected sequence. The 1 for success matters because CheckPrintResult takes 0 and below as a
  // failure.
  int Call(const char* name) {
    log_.push_back(name);
    return fail_ == name ? failCode_ : 1;
  }
  std::vector<std::string>& log_;
  std::string fail_;
  int failCode_;
};

// Runs the real PrnPrintout::Print with the device steps around it replaced, so the page loop can
// be watched without a sheet reaching a printer. The public fields are the switches of a case and
// must be set before Print is called.
class LoopPrintout : public PrnPrintout {
 public:
  explicit LoopPrintout(int pages) : PrnPrintout("一覧表", "印刷"), pages_(pages) {
    // Portrait A4 in tenths of a millimetre. The call names the base because an object still under
    // construction should not depend on an overridden SetPaper.
    PrnPrintout::SetPaper(1, 9, 2100, 2970);
  }
  int CountPages() override { return pages_; }
  // Drawing only leaves its page number in the log. On `cancelOnPage` it also sends the printing
  // dialog the command of its Cancel button, so the cancel arrives in the middle of a page,
  // between StartPage and EndPage.
  void DrawPage(TDC&, int page) override {
    log.push_back("Draw " + std::to_string(page));
    if (cancelOnPage == page && PrintingDialogWindow())
      ::SendMessageA(PrintingDialogWindow(), WM_COMMAND, IDCANCEL, 0);
  }
  bool FitPaperToDevice(PrnDevInfo&) override { return true; }
  // Clearing DM_COPIES makes the device look like one that can't repeat pages itself, so the loop
  // has to send the copies. It is cleared before the base runs and again afterwards, so the flag
  // is off for the loop whatever the base put into the mode. `deviceCopies` is read last to catch
  // the count the base left in dmCopies.
  bool PrepareDevice(TWindow* parent, PrnDevInfo& devInfo) override {
    if (!driverCopies) devInfo.Mode()->dmFields &= ~DM_COPIES;
    const bool ok = PrnPrintout::PrepareDevice(parent, devInfo);
    if (!driverCopies) devInfo.Mode()->dmFields &= ~DM_COPIES;
    deviceCopies = devInfo.Mode()->dmCopies;
    return ok;
  }
  // Pages count from 1, so the default `refused` of 0 refuses none.
  bool ShouldPrintPage(TDC&, int page, int) override { return page != refused; }
  // The device name is noted at the moment the DC is made, after Print has had its chance to
  // switch to a new default printer. That is how a test can tell which printer the job went to.
  // The DC itself is a plain memory DC.
  TPrintDC* CreatePrintDC(PrnDevInfo& d) override {
    printedOn = d.Device();
    return new RecordingDC(::CreateCompatibleDC(nullptr), log, fail, failCode);
  }
  bool FollowsDefaultPrinter() const override { return followsDefault; }

  std::vector<std::string> log;
  std::string fail;
  // Answered only by the call named in `fail`; without a name it has no effect.
  int failCode = SP_ERROR;
  bool driverCopies = true;
  int refused = 0;
  int cancelOnPage = 0;
  int deviceCopies = 0;
  bool followsDefault = true;
  std::string printedOn;

 private:
  int pages_;
};

std::string Join(const std::vector<std::string>& log) {
  std::string out;
  for (const std::string& s : log) out += (out.empty() ? "" : ",") + s;
  return out;
}

// Shared ground of the tests that need a printer: one PostScript printer writing to a file, the
// album's message texts and the captured message box. These are set up once for the suite, and
// only the captured boxes are reset between tests.
class Printing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    output_ = testprinter::TempPath("phxprint_test.ps");
    printer_ = new testprinter::FilePrinter(kPrinter, output_);
    link_.title = "テスト";
    SetAppLink(&link_);
    InstallAlbumMessages();
    SetMessageBoxFunction(CaptureBox);
  }
  // The hooks are taken out before the printer is deleted, so no message function or link of this
  // suite stays in force for the tests that follow. The output file goes last, once the printer
  // writing to it is gone.
  static void TearDownTestSuite() {
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    delete printer_;
    ::DeleteFileA(output_.c_str());
  }
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a machine without the driver
    // reports skips and not failures. The tests declared with TEST further down don't use this
    // fixture and run anyway.
    if (!printer_->Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
    gBoxes.clear();
  }
  static testprinter::FilePrinter* printer_;
  static std::string output_;
  // Static because SetAppLink is given its address, which has to stay valid until
  // TearDownTestSuite clears it.
  static PhxAppLink link_;
};
testprinter::FilePrinter* Printing::printer_ = nullptr;
std::string Printing::output_;
PhxAppLink Printing::link_;

struct LoopCase {
  const char* name;
  // `rangeKind` 0 prints all pages, 1 prints `from` to `to`, and 2 prints only the page in `from`:
  // with 3 and 4 set on a four-page printout, kind 1 would send pages 3 and 4 but kind 2 sends
  // page 3 alone.
  int pages, copies, rangeKind, from, to;
  bool driverCopies;
  int refused;
  const char* expected;  // the calls, pages drawn by number
};

// Two pages in three copies show the two ways of copying. A driver that makes copies gets pages 1,
// 2 once and a dmCopies of 3; otherwise the loop sends 1, 2, 1, 2, 1, 2 as six sheets in one
// document, so each copy comes out in order. A refused page gets neither StartPage nor EndPage,
// which is why no blank sheet appears.
TEST_F(Printing, TheLoopSendsThePagesOfTheRangeAndCopiesOnce) {
  const LoopCase cases[] = {
      {"driver makes the copies", 2, 3, 0, 1, 1, true, 0,
       "StartDoc,StartPage,Draw 1,EndPage,StartPage,Draw 2,EndPage,EndDoc"},
      {"copies sent collated", 2, 3, 0, 1, 1, false, 0,
       "StartDoc,StartPage,Draw 1,EndPage,StartPage,Draw 2,EndPage,StartPage,Draw 1,EndPage,StartPage,Draw 2,EndPage,"
       "StartPage,Draw 1,EndPage,StartPage,Draw 2,EndPage,EndDoc"},
      {"a range", 4, 1, 1, 2, 3, true, 0, "StartDoc,StartPage,Draw 2,EndPage,StartPage,Draw 3,EndPage,EndDoc"},
      {"the page shown only", 4, 1, 2, 3, 4, true, 0, "StartDoc,StartPage,Draw 3,EndPage,EndDoc"},
      {"a refused page makes no sheet", 3, 1, 0, 1, 1, true, 2,
       "StartDoc,StartPage,Draw 1,EndPage,StartPage,Draw 3,EndPage,EndDoc"},
  };
  for (const LoopCase& c : cases) {
    LoopPrintout p(c.pages);
    p.SetCopies(c.copies);
    p.SetRangeKind(c.rangeKind);
    p.SetPageRange(c.from, c.to);
    p.driverCopies = c.driverCopies;
    p.refused = c.refused;
    // Left empty on purpose: Print has to find a printer for it.
    PrnDevInfo device;
    p.Print(nullptr, device);
    EXPECT_EQ(Join(p.log), c.expected) << c.name;
    // Without driver copies the value in dmCopies proves nothing here, since the repeated pages in
    // the log already show the count.
    if (c.driverCopies) EXPECT_EQ(p.deviceCopies, c.copies) << c.name;
    EXPECT_TRUE(gBoxes.empty()) << c.name << ": " << (gBoxes.empty() ? "" : gBoxes[0]);
    gBoxes.clear();
  }
}

// A job that fails or is cancelled part-way is thrown away (AbortDoc, never EndDoc), and
// the user is told why, whatever the failing call answered.
TEST_F(Printing, AFailedJobIsAbortedAndReportedWithItsReason) {
  struct FailCase {
    const char* call;
    int code;
    int cancelOnPage;
    UINT reason;
    const char* expected;
  };
  // A failed StartDoc has opened no document, so nothing follows it, not even AbortDoc; a failed
  // EndDoc isn't followed by one either. In between, a page that was begun is closed with EndPage
  // before AbortDoc, even when StartPage itself failed or the user cancelled. The code 0 checks
  // that a failure without a known code still gets the general reason. The cancel case names no
  // failing call.
  const FailCase cases[] = {
      {"StartDoc", SP_ERROR, 0, IDS_PRN_ERROR, "StartDoc"},
      {"StartPage", SP_OUTOFDISK, 0, IDS_PRN_NO_DISK, "StartDoc,StartPage,EndPage,AbortDoc"},
      {"EndPage", SP_OUTOFMEMORY, 0, IDS_PRN_NO_MEMORY, "StartDoc,StartPage,Draw 1,EndPage,AbortDoc"},
      {"EndPage", 0, 0, IDS_PRN_ERROR, "StartDoc,StartPage,Draw 1,EndPage,AbortDoc"},
      {"EndDoc", SP_USERABORT, 0, IDS_PRN_USER_ABORT,
       "StartDoc,StartPage,Draw 1,EndPage,StartPage,Draw 2,EndPage,EndDoc"},
      {"", 0, 1, IDS_PRN_CANCELLED, "StartDoc,StartPage,Draw 1,EndPage,AbortDoc"},
  };
  for (const FailCase& c : cases) {
    LoopPrintout p(2);
    p.fail = c.call;
    p.failCode = c.code;
    p.cancelOnPage = c.cancelOnPage;
    PrnDevInfo device;
    p.Print(nullptr, device);
    EXPECT_EQ(Join(p.log), c.expected) << c.call << " " << c.code;
    // An ASSERT, because the next line reads the first box and would run past the end of an empty
    // vector.
    ASSERT_EQ(gBoxes.size(), 1u) << c.call << " " << c.code;
    EXPECT_EQ(gBoxes[0], "'一覧表' は印刷されません。\n" + LoadText(c.reason)) << c.call << " " << c.code;
    gBoxes.clear();
  }
  // The dialog of an aborted job must be gone too; a handle left behind would make the next job
  // look as if it were still under way.
  EXPECT_EQ(PrintingDialogWindow(), nullptr);
}

// Only page count and drawing are supplied here, so the base's own paper fitting, device
// preparation and DC creation run against the installed driver, unlike in the tests with
// LoopPrintout.
TEST_F(Printing, APrintoutReachesTheFilePrinterAsPostScript) {
  class TwoPages : public PrnPrintout {
   public:
    TwoPages() : PrnPrintout("ページ", "印刷") { PrnPrintout::SetPaper(1, 9, 2100, 2970); }
    int CountPages() override { return 2; }
    void DrawPage(TDC& dc, int) override {
      // A square from 20 mm to 100 mm, measured on the paper in tenths of a millimetre and
      // converted for the printer's DC.
      const RECT r = TenthMmRectToDevice(dc, RECT{200, 200, 1000, 1000});
      HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
      ::FillRect(dc, &r, red);
      ::DeleteObject(red);
    }
  } p;
  ::DeleteFileA(output_.c_str());
  // The output file was deleted just before, so what is read back can only come from this job.
  PrnDevInfo device;
  p.Print(nullptr, device);
  EXPECT_TRUE(gBoxes.empty()) << (gBoxes.empty() ? "" : gBoxes[0]);
  const std::string job = testprinter::ReadWhole(output_);
  EXPECT_EQ(job.compare(0, 4, "%!PS"), 0) << job.size();
  // The colon belongs to the search text: without it the "%%Pages:" line of the document would be
  // counted as well.
  EXPECT_EQ(testprinter::CountOf(job, "%%Page:"), 2);
  EXPECT_STREQ(device.Device(), kPrinter);
}

TEST_F(Printing, ThePaperListOfTheDriverWithItsMargins) {
  PrnDevInfo device;
  device.EnsurePrinter();
  PrnPapers papers(&device, true);
  // The list holds portrait (1) and landscape (2) as separate entries, and the landscape one has
  // its sides already swapped: 2970 x 2100 for A4.
  const int a4 = papers.FindByCode(1, DMPAPER_A4), a4Landscape = papers.FindByCode(2, DMPAPER_A4);
  ASSERT_GE(a4, 0);
  ASSERT_GE(a4Landscape, 0);
  EXPECT_EQ(papers.Entry(a4).width, 2100);
  EXPECT_EQ(papers.Entry(a4).height, 2970);
  EXPECT_EQ(papers.Entry(a4Landscape).width, 2970);
  EXPECT_EQ(papers.Entry(a4Landscape).height, 2100);
  EXPECT_EQ(papers.Entry(papers.DefaultIndex()).paperCode, DMPAPER_A4);
  // 12 points in from each edge: 4.23 mm, taken up to 5.
  const PrnMargins m = papers.GetMinMargins(a4);
  EXPECT_EQ(m.left, 5);
  EXPECT_EQ(m.top, 5);
  EXPECT_EQ(m.right, 5);
  EXPECT_EQ(m.bottom, 5);
}

TEST_F(Printing, TheDefaultPrinterWatcherSeesOnlyANewPrinter) {
  PrnDefaultPrinter watcher;
  PrnDevInfo device;
  device.EnsurePrinter();
  char value[1024] = {};
  ::GetProfileStringA("windows", "device", "", value, sizeof value);
  // The user's own setting, written back before the test ends. The entry has the form
  // "printer,driver,port".
  const std::string original = value;
  // Another section, or the same printer on another port: nothing changes.
  watcher.OnSettingChange("intl");
  EXPECT_FALSE(watcher.Changed());
  // Everything up to and including the last comma is kept and only the port replaced:
  // "Name,Driver,FILE:" becomes "Name,Driver,LPT2:". Printer and driver are the same, so this must
  // not count as a change.
  const std::string otherPort = original.substr(0, original.rfind(',') + 1) + "LPT2:";
  ::WriteProfileStringA("windows", "device", otherPort.c_str());
  watcher.OnSettingChange("windows");
  EXPECT_FALSE(watcher.Changed());
  // A new printer: taken at the next print, with its default settings.
  ::WriteProfileStringA("windows", "device", ("Zzz," + std::string(testprinter::kDriver) + ",LPT1:").c_str());
  watcher.OnSettingChange(nullptr);
  EXPECT_TRUE(watcher.Changed());
  ::WriteProfileStringA("windows", "device", original.c_str());
  watcher.OnSettingChange("WINDOWS");
  EXPECT_TRUE(watcher.Changed()) << "a change is kept until a print takes it";
  // Landscape is set only as a marker. UpdateDevInfo is expected to load the printer's default
  // settings, so finding portrait (1) again afterwards proves that the old mode was dropped, while
  // Changed turning false shows the change was used up.
  device.Mode()->dmOrientation = 2;
  watcher.UpdateDevInfo(device);
  EXPECT_FALSE(watcher.Changed());
  EXPECT_EQ(device.Mode()->dmOrientation, 1);
}

// A new system default printer replaces the run's printer at the next print, but never the
// printer a printout is bound to (the print service's order goes to the service's printer).
TEST_F(Printing, ANewDefaultPrinterIsTakenOnlyByPrintoutsThatFollowIt) {
  testprinter::FilePrinter other("PhxPrintOther", testprinter::TempPath("phxprint_other.ps"), false);
  ASSERT_TRUE(other.Ok());
  PrnDefaultPrinter watcher;
  // The bound printout goes first and has to leave the change pending. The watcher isn't passed to
  // Print, yet its state shows whether the print took the change. Each pass starts with a fresh
  // device and ends by restoring the default printer, so the second pass begins on kPrinter again.
  for (bool follows : {false, true}) {
    PrnDevInfo device;
    device.EnsurePrinter();
    ASSERT_STREQ(device.Device(), kPrinter);
    char value[1024] = {};
    ::GetProfileStringA("windows", "device", "", value, sizeof value);
    const std::string original = value;
    ::SetDefaultPrinterA("PhxPrintOther");
    watcher.OnSettingChange("windows");
    ASSERT_TRUE(watcher.Changed());
    LoopPrintout p(1);
    p.followsDefault = follows;
    p.Print(nullptr, device);
    EXPECT_EQ(p.printedOn, follows ? "PhxPrintOther" : kPrinter);
    EXPECT_EQ(watcher.Changed(), !follows) << "the change waits for a print that takes it";
    ::WriteProfileStringA("windows", "device", original.c_str());
    watcher.OnSettingChange("windows");
  }
}

// ---- without a printer -------------------------------------------------------------------

TEST(PrinterLayer, TheDeviceValueNeedsAllThreeParts) {
  // Three parts that are all filled are needed: an empty driver fails just as a missing port does.
  struct Case {
    const char* value;
    bool ok;
  } const cases[] = {{"Printer,Driver,LPT1:", true}, {"Printer,,LPT1:", false}, {",,,", false},
                     {"Printer,Driver", false},       {"印刷機,Driver,FILE:", true}};
  for (const Case& c : cases) {
    std::string device, driver, port;
    EXPECT_EQ(SplitDeviceValue(c.value, device, driver, port), c.ok) << c.value;
  }
  HGLOBAL block = BuildDevNames("Dev", "Drv", "P:");
  ASSERT_NE(block, nullptr);
  // The 8-byte DEVNAMES header and three terminating zeros make 11, then come the letters of
  // "Drv", "Dev" and "P:": 19 bytes in all.
  ASSERT_EQ(::GlobalSize(block), 11u + 3 + 3 + 2);
  const auto* bytes = static_cast<const unsigned char*>(::GlobalLock(block));
  // The four words, low byte first, are the offsets of driver (8), device (12) and port (16) and a
  // zero default flag. The driver name is stored ahead of the device name although BuildDevNames
  // takes the device first.
  const unsigned char expected[] = {8, 0, 12, 0, 16, 0, 0, 0, 'D', 'r', 'v', 0, 'D', 'e', 'v', 0, 'P', ':', 0};
  // Both sides are built from pointer ranges because the block contains zeros, at which a C string
  // comparison would stop.
  EXPECT_EQ(std::string(bytes, bytes + sizeof expected), std::string(expected, expected + sizeof expected));
  ::GlobalUnlock(block);
  ::GlobalFree(block);
}

TEST(PrinterLayer, TheNearestPaperIsWithinFiveMillimetres) {
  auto entry = [](const char* name, int code, int w, int h) {
    PrnPaperEntry e;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.paperCode = code;
    e.width = w;
    e.height = h;
    return e;
  };
  // A list made from given entries needs no printer, so the search rules can be tested on any
  // machine. The indexes expected below are positions in this list.
  PrnPapers papers(nullptr,
                   {entry("A", 9, 2100, 2970), entry("B", 256, 2000, 2900), entry("C", 300, 2150, 3000),
                    entry("D", 301, 2050, 2990), entry("E", 0, 1000, 1000)},
                   false, 0);
  struct Case {
    int w, h, expected;
  } const cases[] = {
      {2000, 2900, 1},   // exact size first, even with code 256
      {2050, 2920, 0},   // 5.0 mm in both sides
      {2049, 2970, 3},   // A 5.1 mm off; D within
      {1990, 2890, -1},  // 256 is never near
      {2125, 2985, 0},   // A and C at equal sums: the earlier
      {1000, 1000, 4},   // exact size with code 0
      {1010, 1000, -1},
  };
  // Sizes are in tenths of a millimetre and either side may be off by at most 50. For 2049 x 2970,
  // entry A is 51 too wide, while D is off by 1 and 20 and wins. For 2125 x 2985, A and C both add
  // up to 25 + 15 = 40, so the earlier one is taken. For 1010 x 1000, E is only 10 off but has
  // code 0, which matches by exact size alone.
  for (const Case& c : cases) EXPECT_EQ(papers.FindNearest(1, c.w, c.h), c.expected) << c.w << " x " << c.h;
  EXPECT_EQ(papers.FindNearest(2, 2100, 2970), -1);
  // Find goes by size for codes 256 and 0, but by code otherwise: 300 finds entry C even with a
  // size of 1 x 1.
  EXPECT_EQ(papers.Find(1, 256, 2000, 2900, false), 1);
  EXPECT_EQ(papers.Find(1, 0, 2150, 3000, false), 2);
  EXPECT_EQ(papers.Find(1, 300, 1, 1, false), 2);
  EXPECT_EQ(papers.FindByCode(1, 256), -1);
}

TEST(PrintoutUnits, FitRectKeepsTheShapeAndNeverLoops) {
  // The shape is scaled to the largest size that fits and centred: 10 x 10 in an area of 100 x 50
  // becomes 50 x 50, leaving 25 on the left and right. A zero or negative side, or an area without
  // width, gives the empty rectangle. The last case scales by 20000, so the work must not grow
  // with the factor.
  struct Case {
    RECT area;
    int w, h;
    RECT expected;
  } const cases[] = {
      {{0, 0, 100, 100}, 100, 100, {0, 0, 100, 100}},
      {{0, 0, 100, 50}, 10, 10, {25, 0, 75, 50}},
      {{0, 0, 100, 100}, 200, 100, {0, 25, 100, 75}},
      {{0, 0, 100, 100}, 0, 10, {0, 0, 0, 0}},
      {{0, 0, 100, 100}, 10, -5, {0, 0, 0, 0}},
      {{0, 0, 0, 100}, 10, 10, {0, 0, 0, 0}},
      {{0, 0, 20000, 20000}, 1, 1, {0, 0, 20000, 20000}},
  };
  for (const Case& c : cases) {
    const RECT r = PrnPrintout::FitRect(c.area, c.w, c.h);
    EXPECT_TRUE(::EqualRect(&r, &c.expected)) << c.w << "x" << c.h << ": " << r.left << "," << r.top << ","
                                                << r.right << "," << r.bottom;
  }
}

// The number printed is the first number plus the page minus 1, and below 1 the text stays empty:
// starting at -1, pages 1 and 2 (numbers -1 and 0) show nothing and page 3 shows "- 1 -". Each
// question mark is replaced, so "?/?" gives "4/4", and a format without one is printed as it
// stands.
TEST(PrintoutUnits, PageNumbersFollowTheFormat) {
  class Numbers : public PrnPrintout {
   public:
    Numbers() : PrnPrintout("題", "印刷") {}
    int CountPages() override { return 5; }
    void DrawPage(TDC&, int) override {}
  } p;
  struct Case {
    int first;
    const char* format;
    int page;
    const char* expected;
  } const cases[] = {
      {-1, "- ? -", 1, ""},       {-1, "- ? -", 2, ""},  {-1, "- ? -", 3, "- 1 -"}, {1, "?/?", 4, "4/4"},
      {1, "頁", 2, "頁"},         {1, "ソ?", 2, "ソ2"}, {5, "p", 1, "p"},
  };
  for (const Case& c : cases) {
    p.SetFirstPageNumber(c.first);
    p.SetPageNumberFormat(c.format);
    std::string out;
    p.HeadFootText(2, c.page, out);
    EXPECT_EQ(out, c.expected) << c.format << " " << c.page;
  }
  std::string title;
  p.HeadFootText(1, 1, title);
  EXPECT_EQ(title, "題");
}

}  // namespace

namespace {

// A print dialog as a printout's setup builds it: the common pages, or only the range page.
class RuleDialog : public PrnPrintDlg {
 public:
  // TWindow is a virtual base, so this most derived class has to construct it itself. The pages
  // are given only their dialog as parent and no pointer to them is kept here.
  RuleDialog(PrnPrintout* printout, PrnDevInfo* device, bool allPages)
      : TWindow(nullptr, nullptr, nullptr), PrnPrintDlg(nullptr, printout, device) {
    if (allPages) {
      new PrnSetPaperPage(this);
      new PrnHeadFootPage(this);
    }
    new PrnSetPrintPage(this);
  }
};

// The window of a control on whichever page of the dialog holds it.
HWND PageControl(HWND dialog, int id) {
  // The controls of a settings page are not direct children of the dialog, so GetDlgItem would
  // miss them; EnumChildWindows also descends into the pages. The search stops at the first window
  // with the id, and the result stays null if there is none.
  struct Search {
    int id;
    HWND found;
  } s{id, nullptr};
  ::EnumChildWindows(dialog, [](HWND w, LPARAM lp) -> BOOL {
    auto* s = reinterpret_cast<Search*>(lp);
    if (::GetDlgCtrlID(w) != s->id) return TRUE;
    s->found = w;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A number typed into a page's field, taken once the field's pause has passed.
void TypeNumber(HWND dialog, int id, const char* text) {
  // Setting the text only starts the field's pause; the value reaches the printout once that has
  // run out, so messages are pumped until nothing is pending. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  HWND edit = PageControl(dialog, id);
  ASSERT_NE(edit, nullptr) << id;
  ::SetWindowTextA(edit, text);
  auto* field = dynamic_cast<PhxNumEdit*>(TWindow::GetWindowPtr(edit));
  ASSERT_NE(field, nullptr) << id;
  ASSERT_TRUE(ctltest::PumpUntil([&] { return !field->CommitPending(); })) << id;
}

// A header or footer kind chosen in its list as the user chooses it.
void ChooseKind(HWND dialog, int id, int kind) {
  // CB_SETCURSEL changes the selection without telling the parent, so the CBN_SELCHANGE a user's
  // choice would cause is sent by hand. The kind doubles as the index in the list.
  HWND combo = PageControl(dialog, id);
  ASSERT_NE(combo, nullptr) << id;
  ::SendMessageA(combo, CB_SETCURSEL, kind, 0);
  ::SendMessageA(::GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int Number(HWND dialog, int id) { return std::atoi(ctltest::WindowText(PageControl(dialog, id)).c_str()); }

}  // namespace

// The print dialog's rules, each case a printout and the pages its setup builds: a one-page
// printout disables the page selector, a single settings page takes the tab control's
// place, and the preview is always strictly smaller than its area. In the dialog with the
// common pages: a header or footer kind raises the smallest top or bottom margin by 4 mm
// and "なし" lowers it again; the first page number is kept within -32768 to 9999; a
// to-page below the from-page is raised to it.
TEST_F(Printing, ThePrintDialogsRules) {
  ctltest::App();
  const struct Case {
    const char* name;
    int pages;
    bool allPages;
    bool selector, tabs;
  } cases[] = {
      {"one page, the range page only", 1, false, false, false},
      {"one page, the common pages", 1, true, false, true},
      {"three pages, the range page only", 3, false, true, false},
      {"three pages, the common pages", 3, true, true, true},
  };
  for (const Case& c : cases) {
    LoopPrintout printout(c.pages);
    // Takes the count from CountPages before the dialog is built; until then a printout has the
    // initial count of 1.
    printout.UpdatePageCount();
    PrnDevInfo device;
    device.EnsurePrinter();
    RuleDialog dialog(&printout, &device, c.allPages);
    std::vector<std::string> failures;
    // Execute doesn't return while the dialog is open, so the checks are passed as a second
    // function that gets the dialog's window during the modal loop. It has to end by closing the
    // dialog, which it does with a posted IDCANCEL: posting lets the function finish first.
    const bool shown = ctltest::WhileModal([&] { dialog.Execute(); }, [&](HWND d) {
      for (int id : {IDC_PRN_PAGE_EDIT, IDC_PRN_PAGE_UPDOWN, IDC_PRN_PAGE_FIRST, IDC_PRN_PAGE_LAST})
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE, c.selector) << c.name << " " << id;
      EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d, IDC_PRN_PAGE_LAST)), std::to_string(c.pages)) << c.name;
      HWND tabs = ::GetDlgItem(d, IDC_PRN_TABS);
      EXPECT_EQ(::IsWindowVisible(tabs) != FALSE, c.tabs) << c.name;
      EXPECT_EQ(::IsWindowEnabled(tabs) != FALSE, c.tabs) << c.name;
      RECT area, preview;
      ::GetWindowRect(::GetDlgItem(d, IDC_PRN_PREVIEW_AREA), &area);
      ::GetWindowRect(::GetDlgItem(d, IDC_PRN_PREVIEW), &preview);
      EXPECT_LT(preview.right - preview.left, area.right - area.left) << c.name;
      EXPECT_LT(preview.bottom - preview.top, area.bottom - area.top) << c.name;
      EXPECT_GT(preview.right - preview.left, 0) << c.name;
      if (c.allPages) {
        // The starting margins depend on the printer, so they are read first and only the
        // differences are checked. A header kind moves the top alone, a footer kind in the last of
        // the three positions moves the bottom alone, and setting the header back to 0 returns the
        // top to its starting value.
        const int top = Number(d, 17206), bottom = Number(d, 17210);
        ChooseKind(d, IDC_PRN_HEADER_LEFT, 1);
        EXPECT_EQ(Number(d, 17206), top + 4) << c.name;
        EXPECT_EQ(Number(d, 17210), bottom) << c.name;
        ChooseKind(d, IDC_PRN_FOOTER_LEFT + 2, 2);
        EXPECT_EQ(Number(d, 17210), bottom + 4) << c.name;
        ChooseKind(d, IDC_PRN_HEADER_LEFT, 0);
        EXPECT_EQ(Number(d, 17206), top) << c.name;
        const struct {
          const char* typed;
          int kept;
        } numbers[] = {{"10000", 9999}, {"9999", 9999}, {"-32768", -32768}, {"7", 7}};
        // The limits themselves are typed too, to show that 9999 and -32768 are accepted while
        // 10000 is brought down to 9999.
        for (const auto& n : numbers) {
          TypeNumber(d, IDC_PRN_FIRST_NUMBER, n.typed);
          EXPECT_EQ(printout.FirstPageNumber(), n.kept) << c.name << " " << n.typed;
        }
      }
      if (c.pages > 1) {
        ::SendMessageA(PageControl(d, IDC_PRN_RANGE_PAGES), BM_CLICK, 0, 0);
        // The order matters: with 3 in place as the from-page, typing 2 is out of order and
        // becomes 3, both in the printout and in the field the user sees.
        TypeNumber(d, IDC_PRN_FROM, "3");
        TypeNumber(d, IDC_PRN_TO, "2");
        EXPECT_EQ(printout.FromPage(), 3) << c.name;
        EXPECT_EQ(printout.ToPage(), 3) << c.name << ": the to-page raised to the from-page";
        EXPECT_EQ(Number(d, IDC_PRN_TO), 3) << c.name;
      }
      ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(shown) << c.name;
  }
}
