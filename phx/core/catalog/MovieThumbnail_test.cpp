// A movie registered in a folder album as the album program registers it: its thumbnail,
// made through the movie plug-ins of the program folder, is the movie's first frame as the
// viewer reads it, reduced, with the movie mark at its top-left corner.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "albumpicture/ImageRecord.h"
#include "common/testing/MovieTesting.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "platform/testing/SuiteTest.h"

namespace {

xtdtest::Bgr At(const ImageRecord& p, uint32_t x, uint32_t y) {
  const uint8_t* row = p.pixels + (size_t)y * p.rowBytes;
  if (p.bits == 24) return xtdtest::Bgr{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  const PaletteEntry& e = p.palette[row[x]];
  return xtdtest::Bgr{e.blue, e.green, e.red};
}

TEST(MovieThumbnail, ARegisteredMovieShowsItsFirstFrameWithTheMovieMark) {
  XTDListSetup setup;
  setup.programFolder = suitetest::ProgramFolder();
  setup.moduleFolder = suitetest::ProgramFolder();
  XTDList formats(setup);
  for (uint32_t used : {256u, 120u}) {
    SCOPED_TRACE(used);
    catalogtest::CatalogPlace place;
    const std::string folder = place.Folder("動画");
    const std::string path = folder + "\\show.avi";
    const std::vector<uint8_t> movie = xtdtest::MakeAvi(xtdtest::ColourTableAvi(640, used));
    ASSERT_TRUE(suitetest::WriteAll(path, movie.data(), movie.size()));
    PhxData catalog(place.Folders(), &formats);
    PhxCategory* album = catalog.NewFolderAlbum("動画", folder.c_str(), nullptr);
    ASSERT_NE(nullptr, album);
    album->LoadItems();
    ASSERT_EQ(1, album->Items().Count());
    PhxItemInfo* entry = static_cast<PhxItemInfo*>(album->Items().First());
    entry->EnsureThumbnail();
    const ImageRecord& thumbnail = entry->Thumbnail();
    ASSERT_EQ(96, thumbnail.width);
    ASSERT_EQ(72, thumbnail.height);
    ImageRecord frame;
    ClearImage(frame);
    ReadImageFile(formats, path.c_str(), nullptr, frame, 0, nullptr, nullptr);
    ASSERT_EQ(640, frame.width);
    xtdtest::ExpectReducedFrame([&](uint32_t x, uint32_t y) { return At(thumbnail, x, y); },
                                [&](uint32_t x, uint32_t y) { return At(frame, x, y); }, 640, 480);
    // The mark: a black strip of film with white holes and a white play triangle.
    EXPECT_TRUE(xtdtest::Near(At(thumbnail, 2, 8), 24, 24, 24, 8));
    EXPECT_TRUE(xtdtest::Near(At(thumbnail, 4, 6), 255, 255, 255, 8));
    EXPECT_TRUE(xtdtest::Near(At(thumbnail, 14, 15), 255, 255, 255, 8));
    FreeImage(frame);
  }
}

}  // namespace
