// The printing loop of TPrinter with a printout, on a device context that records the
// document and page calls instead of printing (no printer exists here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/TPrinter.h"
#include "platform/classlib/tests/SampleFixture.h"

namespace {

// One log for both the context and the printout, so their calls can be checked in a single order.
// It outlives each test, so tests that compare it clear it first.
std::vector<std::string> gCalls;

// Rests on a memory context, so the device sizes that Print asks for are real, while document and
// page calls only go to the log.
class TRecordingDC : public TPrintDC {
 public:
  TRecordingDC(int failAt) : TPrintDC(::CreateCompatibleDC(nullptr), true), failAt_(failAt) {}
  int StartDoc(const char* name, const char*) override { return Step(std::string("doc:") + name); }
  int StartPage() override { return Step("page"); }
  int EndPage() override { return Step("endpage"); }
  int EndDoc() override { return Step("enddoc"); }
  int AbortDoc() override { return Step("abort"); }

 private:
  // Fails the call whose log entry is number failAt_, counted from 1 and including the printout's
  // own entries. With 0 nothing fails, because the log has at least one entry by then.
  int Step(const std::string& what) {
    gCalls.push_back(what);
    return (int)gCalls.size() == failAt_ ? SP_ERROR : 1;
  }
  int failAt_;
};

// Replaces the context at the point Print uses when prompt is false, so the rest of the loop runs
// unchanged.
class TRecordingPrinter : public TPrinter {
 public:
  explicit TRecordingPrinter(int failAt) : failAt_(failAt) {}
  TPrintDC* CreatePrintDC() override { return new TRecordingDC(failAt_); }

 private:
  int failAt_;
};

class TThreePages : public TPrintout {
 public:
  TThreePages() : TPrintout("写真一覧") {}
  void GetDialogInfo(int& minPage, int& maxPage, int& from, int& to) override {
    minPage = 1;
    maxPage = 3;
    from = to = 0;
  }
  bool HasPage(int page) override { return page <= 3; }
  void PrintPage(int page, TRect& rect, UINT) override {
    gCalls.push_back("print" + std::to_string(page));
    ASSERT_NE(GetPrintDC(), nullptr);
    EXPECT_EQ(rect.Size(), GetPageSize());
  }
  void BeginPrinting() override { gCalls.push_back("begin"); }
  void EndPrinting() override { gCalls.push_back("end"); }
};

using Calls = std::vector<std::string>;

TEST_F(SampleFixture, PrinterDrivesThePrintoutPageByPage) {
  gCalls.clear();
  TRecordingPrinter printer(0);
  TThreePages printout;
  EXPECT_TRUE(printer.Print(Frame(), printout, false));
  EXPECT_EQ(gCalls, (Calls{"begin", "doc:写真一覧", "page", "print1", "endpage", "page", "print2",
                           "endpage", "page", "print3", "endpage", "enddoc", "end"}));
  EXPECT_GT(printer.GetError(), 0);
  EXPECT_GT(printer.GetPageSize().cx, 0);
  EXPECT_EQ(printout.GetPrintDC(), nullptr);  // cleared after printing
  EXPECT_TRUE(gShownBoxes.empty());
}

// The entries begin, doc, page, print1 and endpage take places 1 to 5, so place 6 is the page call
// for page 2. The loop stops there: print2 and endpage are missing, abort stands in place of
// enddoc, and end still comes last.
TEST_F(SampleFixture, PrinterReportsAFailedPageAndAbortsTheDocument) {
  gCalls.clear();
  TRecordingPrinter printer(6);  // the second StartPage fails
  TThreePages printout;
  EXPECT_FALSE(printer.Print(Frame(), printout, false));
  EXPECT_EQ(gCalls, (Calls{"begin", "doc:写真一覧", "page", "print1", "endpage", "page", "abort", "end"}));
  ASSERT_EQ(gShownBoxes.size(), 1u);
  EXPECT_EQ(gShownBoxes[0].Caption, "印刷エラー");
  // Step fails with SP_ERROR, which selects the generic reason.
  EXPECT_EQ(gShownBoxes[0].Text, "'写真一覧' は印刷されません。\n印刷中にエラーが発生しました。");
}

// Without a device name CreatePrintDC returns nullptr, and Print throws before it calls the
// printout.
TEST_F(SampleFixture, PrinterWithoutDeviceThrowsThePrinterException) {
  TPrinter printer;
  printer.ClearDevice();  // whatever printers the machine has
  TThreePages printout;
  EXPECT_THROW(printer.Print(Frame(), printout, false), TXPrinter);
}

// Names and device mode are kept independently: setting the mode leaves the names alone, and
// clearing the names leaves the mode.
TEST(PrintData, DeviceNamesRoundTrip) {
  TPrintDialog::TData data;
  data.SetDevNames("winspool", "表ソ プリンタ", "LPT1:");
  EXPECT_STREQ(data.GetDriverName(), "winspool");
  EXPECT_STREQ(data.GetDeviceName(), "表ソ プリンタ");
  EXPECT_STREQ(data.GetOutputName(), "LPT1:");
  DEVMODEA dm = {};
  dm.dmSize = sizeof dm;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  data.SetDevMode(&dm);
  ASSERT_NE(data.GetDevMode(), nullptr);
  EXPECT_EQ(data.GetDevMode()->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_STREQ(data.GetDeviceName(), "表ソ プリンタ");  // names kept
  data.ClearDevNames();
  EXPECT_EQ(data.GetDeviceName(), nullptr);
  EXPECT_NE(data.GetDevMode(), nullptr);
}

}  // namespace
