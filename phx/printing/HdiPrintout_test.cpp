// The print-service order's page as its setup dialog previews it, for a photo that has no
// thumbnail: the page shows the shooting date in the print area without a picture.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/OlderCatalog.h"
#include "phx/core/catalog/OlderCatalogFixture.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/printing/HdiPrintout.h"
#include "phx/printing/PrnDevice.h"
#include "platform/Scoped.h"
#include "platform/testing/SuiteTest.h"
#include "platform/testing/TestPrinter.h"

namespace {

// The pixels drawn on the white page, and those of them in the date's orange or in a blend
// of it with the white where the text is smoothed (red stays full, blue is below green).
struct Drawn {
  int any = 0, orange = 0;
};
Drawn DrawnPixels(HDC dc, int width, int height) {
  Drawn d;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y);
      d.any += c != RGB(255, 255, 255);
      d.orange += GetRValue(c) == 255 && GetBValue(c) < GetGValue(c);
    }
  return d;
}

// A photo taken over from an older box that kept no thumbnail of it, whose file is there but
// can no longer be read: no thumbnail can be made for it.
TEST(ServicePreview, APhotoWithoutAThumbnailShowsTheDateWithoutAPicture) {
  const std::string output = testprinter::TempPath("phxhdi_preview.ps");
  testprinter::FilePrinter printer(kHdiPrinter, output, false);
  if (!printer.Ok()) GTEST_SKIP() << "the service's printer could not be installed";
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog(place.Folders(), formats.get());
  const std::string older = place.Folder("旧分類箱");
  const std::string trip = place.Folder("旅行");
  ASSERT_TRUE(suitetest::WriteAll(trip + "\\海.jpg", "damaged", 7));
  catalogtest::WriteOlderCatalog(older, {{0, 0, "旅行", trip, 1, {{"海.jpg", kZkbNoThumbnail, 1, "", ""}}}});
  ZkbDatabase box(older);
  ASSERT_EQ(ImportOlderCatalog(catalog, box, nullptr), 1);
  PhxCategory* album = catalog.FindAlbumByPath(trip.c_str());
  ASSERT_NE(album, nullptr);
  album->LoadItems();
  PhxItemInfo* photo = album->FindEntryByName("海.jpg");
  ASSERT_NE(photo, nullptr);
  ASSERT_TRUE(photo->CheckReachable(false)) << "the service takes only a photo it can reach";

  ScopedGlobal names(HdiDevNames());
  std::unique_ptr<PrnDevInfo> device;
  {
    ScopedGlobalLock locked(names.Get());
    device = std::make_unique<PrnDevInfo>(locked.As<const DEVNAMES>());
  }
  HdiPhotoPrintout printout(photo, *device);
  printout.flags = 1;  // the shooting date in the print area's corner
  constexpr int kWidth = 180, kHeight = 260;
  HDC screen = ::GetDC(nullptr);
  {
    PrnPreviewMemDC mem(screen, kWidth, kHeight);
    ::PatBlt(mem, 0, 0, kWidth, kHeight, WHITENESS);
    EXPECT_NO_THROW(printout.DrawPage(mem, 1));
    EXPECT_EQ(photo->Record().flags & kItemNoThumbnail, kItemNoThumbnail);
    const Drawn drawn = DrawnPixels(mem, kWidth, kHeight);
    EXPECT_GT(drawn.orange, 0) << "the date is drawn";
    EXPECT_EQ(drawn.any, drawn.orange) << "nothing but the date";
  }
  ::ReleaseDC(nullptr, screen);
}

}  // namespace
