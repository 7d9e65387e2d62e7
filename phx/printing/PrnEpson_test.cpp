// The driver's paper library, through a stand-in placed in the test printer's driver
// folder: found only whole, the roll papers it reports as photo papers, the paper and the
// matching mode put into the printer's settings, and a print through its device context.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxMessages.h"
#include "phx/printing/PrnDevice.h"
#include "phx/printing/PrnEpson.h"
#include "phx/printing/PrnPhotoPaper.h"
#include "phx/printing/PrnPhotoPrintout.h"
#include "platform/testing/TestPrinter.h"

namespace {

// Each test gets a printer that writes to a file and the path where a library must lie to be
// found, beside the printer's own driver. Without Wine's PostScript driver SetUp skips the test.
class EpsonLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    printer_ = std::make_unique<testprinter::FilePrinter>("PhxEpsonPS", testprinter::TempPath("phxepson.ps"));
    if (!printer_->Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
    device_.EnsurePrinter();
    PrnPrinter printer(device_.Names());
    DRIVER_INFO_2A* driver = printer.GetDriverInfo();
    ASSERT_NE(driver, nullptr);
    // The path is copied out before the block that holds its characters is freed.
    const std::string path = driver->pDriverPath;
    std::free(driver);
    // The text up to and including the last backslash is kept: a driver at C:\drv\ps.dll gives
    // C:\drv\EPSET32.DLL. Without a backslash, npos + 1 wraps to 0 and the bare file name remains.
    library_ = path.substr(0, path.find_last_of('\\') + 1) + "EPSET32.DLL";
    ::DeleteFileA(library_.c_str());  // one an earlier program left in the shared driver folder
  }
  // Googletest runs this after a skipped SetUp too; library_ then has no path yet and its delete
  // simply fails.
  void TearDown() override {
    ::DeleteFileA(library_.c_str());
    ::DeleteFileA(printer_->Output().c_str());
  }
  // FALSE lets the copy replace a file already there. A failed ASSERT_TRUE leaves just this
  // helper, not the test that called it.
  void Place(const char* standIn) {
    ASSERT_TRUE(::CopyFileA((GetProgramFolder() + standIn).c_str(), library_.c_str(), FALSE)) << library_;
  }
  std::unique_ptr<testprinter::FilePrinter> printer_;
  PrnDevInfo device_;
  std::string library_;
};

// Windows does not let a loaded DLL be overwritten, so putting the whole library at the same path
// also needs Create to have unloaded the partial one.
TEST_F(EpsonLibrary, OnlyAWholeLibraryInTheDriverFolderIsTaken) {
  EXPECT_EQ(PrnEpsonInfo::Create(device_), nullptr) << "no library";
  Place("phx_epson_standin_partial.dll");
  EXPECT_EQ(PrnEpsonInfo::Create(device_), nullptr) << "a library without EPDM_DeleteDC";
  ::DeleteFileA(library_.c_str());
  Place("phx_epson_standin.dll");
  EXPECT_NE(PrnEpsonInfo::Create(device_), nullptr);
}

// The steps build on one another: what is set in device_ is read back through the library
// afterwards, and the handle count at the end covers all calls before it.
TEST_F(EpsonLibrary, RollPapersSettingsAndAPrintThroughTheLibrary) {
  Place("phx_epson_standin.dll");
  std::unique_ptr<PrnEpsonInfo> info = PrnEpsonInfo::Create(device_);
  ASSERT_NE(info, nullptr);
  const std::vector<std::string> papers = info->RollPaperDefinitions(device_);
  ASSERT_EQ(papers.size(), 3u) << "the business card size it cannot report is left out";
  EXPECT_EQ(papers[0], "エプソン,ﾛｰﾙ紙(L版),0,890,1270,200,200,L版,1,1,8500,12300,0,0,3,89mm幅のﾛｰﾙ紙,257,281");
  PrnPhotoPapers list;
  list.Build(papers);
  const int at = list.IndexOf("エプソン", "ﾛｰﾙ紙(はがき)");
  ASSERT_GE(at, 0);
  const PrnPhotoPaper& postcard = *list.At(at);
  EXPECT_TRUE(postcard.isEpson);
  EXPECT_EQ(postcard.SizeText(), "100mm幅のﾛｰﾙ紙");
  EXPECT_EQ(postcard.epson.sizeCode, 263);
  // Three roll papers from the library and the twelve that Build lists besides them.
  EXPECT_EQ(list.Count(), 3 + 12);

  UINT message = 0;
  EXPECT_TRUE(info->CheckPrintImageMatching(device_, message)) << "a range 4, 6, 7 holds 6";
  ASSERT_TRUE(info->SetPaperSettings(device_, postcard.epson));
  EXPECT_EQ(device_.Mode()->dmPaperSize, 263) << "the library's settings are the printer's now";
  ASSERT_TRUE(info->SetPrintImageMatching(device_, 6));
  EXPECT_EQ(device_.Mode()->dmICMIntent, 6u);
  EpsonPaperSettings read;
  ASSERT_TRUE(info->GetPaperSettings(device_, read));
  EXPECT_EQ(read.mode, 1);
  EXPECT_EQ(read.paperId, 257);
  EXPECT_EQ(read.sizeCode, 263);
  EXPECT_EQ(read.width, 890);
  EXPECT_EQ(read.height, 1270);

  {
    // The inner scope destroys the device context before the counts are read; its destructor is
    // what gives it back and closes the handle.
    std::unique_ptr<TPrintDC> dc(info->CreatePrintDC(device_, postcard.epson));
    ASSERT_GT(dc->StartDoc("roll"), 0);
    dc->StartPage();
    dc->EndPage();
    dc->EndDoc();
  }
  using Counts = void (*)(LONG*, LONG*);
  // GetModuleHandleA finds a library that is already loaded and does not hold it, so info must
  // still be alive here.
  auto counts = reinterpret_cast<Counts>(::GetProcAddress(::GetModuleHandleA(library_.c_str()), "StandInCounts"));
  ASSERT_NE(counts, nullptr);
  // Starting at -1 makes both checks fail if the counts are never written.
  LONG open = -1, deleted = -1;
  counts(&open, &deleted);
  EXPECT_EQ(open, 0) << "every handle the program opened is closed";
  EXPECT_EQ(deleted, 1) << "the print's device context went back to the library";
  EXPECT_EQ(testprinter::CountOf(printer_->Job(), "%%Page:"), 1);
}

// A change to a printer whose library refuses it: the roll paper chosen is gone, which is
// told once, and the default paper is taken; a change with the default paper tells nothing.
TEST_F(EpsonLibrary, APrinterWithoutTheChosenRollPaperTellsItOnceAndTakesTheDefaultPaper) {
  Place("phx_epson_standin.dll");
  // The lambda below captures nothing and so can reach only static storage. The clear gives a
  // repeated run an empty list.
  static std::vector<std::string> boxes;
  boxes.clear();
  PhxAppLink link;
  link.title = "試験";
  SetAppLink(&link);
  InstallAlbumMessages();
  // Texts are recorded and answered with OK, so no real box waits for a click.
  SetMessageBoxFunction([](HWND, const char* text, const char*, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  HWND window = ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  {
    PrnPhotoPrintout printout("試験", {});
    printout.OnPrinterChanged(device_, window);
    const int roll = printout.Papers().IndexOf("エプソン", "ﾛｰﾙ紙(はがき)");
    ASSERT_GE(roll, 0);
    printout.SelectPaper(roll);
    ::SetEnvironmentVariableA("EPSON_STANDIN_REFUSE", device_.Device());
    // The library now refuses this device by name, so the chosen roll paper is lost. The list
    // compared below must hold one text after all three changes.
    printout.OnPrinterChanged(device_, window);
    ASSERT_NE(nullptr, printout.CurrentPaper());
    EXPECT_EQ(kDefaultPaperMaker, printout.CurrentPaper()->maker);
    EXPECT_EQ(kDefaultPaperName, printout.CurrentPaper()->name);
    printout.OnPrinterChanged(device_, window);
    EXPECT_EQ((std::vector<std::string>{"このプリンタはロール紙印刷をサポートしていません。"}), boxes);
  }
  ::SetEnvironmentVariableA("EPSON_STANDIN_REFUSE", nullptr);
  ::DestroyWindow(window);
  // These hooks outlast the test, and link is a local variable, so its address must not stay
  // registered.
  SetMessageBoxFunction(nullptr);
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
}

}  // namespace
