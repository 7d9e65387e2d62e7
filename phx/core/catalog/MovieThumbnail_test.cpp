// A movie registered in a folder album as the album program registers it: its thumbnail,
// made through the movie plug-ins of the program folder, is the movie's first frame as the
// viewer reads it, reduced, with the movie mark at its top-left corner.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>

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

struct Rgb {
  int r, g, b;
};

Rgb At(const ImageRecord& p, int x, int y) {
  const uint8_t* row = p.pixels + (size_t)y * p.rowBytes;
  if (p.bits == 24) return Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
  const PaletteEntry& e = p.palette[row[x]];
  return Rgb{e.red, e.green, e.blue};
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A 640 x 480 movie of 8-bit frames whose colour table runs from blue to green, in a smooth
// slope across the frame.
std::vector<uint8_t> MovieWithAColourTable(uint32_t used) {
  const int32_t w = 640, h = 480;
  xtdtest::AviRecipe recipe = xtdtest::PlainAvi(w, h, 8, 2, 0);
  recipe.header.biClrUsed = used;
  recipe.colours.clear();
  for (uint32_t i = 0; i < used; ++i) {
    const int v = (int)(i * 255 / (used - 1));
    recipe.colours.push_back(RGBQUAD{BYTE(255 - v), BYTE(v), BYTE(32 + v * 3 / 4), 0});
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      recipe.frames[0][(size_t)y * w + x] = BYTE((x * (used - 1) / (w - 1) + y * (used - 1) / (h - 1)) / 2);
  return xtdtest::MakeAvi(recipe);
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
    const std::vector<uint8_t> movie = MovieWithAColourTable(used);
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
    // Beside the mark: the frame's colours at each place, as bright and in as many colours.
    std::set<uint32_t> shown, sampled;
    double shownGreen = 0, sampledGreen = 0;
    int pixels = 0, off = 0;
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 96; ++x) {
        if (x < 32 && y < 32) continue;
        const Rgb t = At(thumbnail, x, y), f = At(frame, x * 640 / 96, y * 480 / 72);
        shown.insert(uint32_t(t.r << 16 | t.g << 8 | t.b));
        sampled.insert(uint32_t(f.r << 16 | f.g << 8 | f.b));
        shownGreen += t.g, sampledGreen += f.g, ++pixels;
        off += !Near(t, f, 16);
      }
    EXPECT_NEAR(sampledGreen / pixels / 255, shownGreen / pixels / 255, 0.02);
    EXPECT_GE(shown.size() * 10, sampled.size() * 9) << shown.size() << " colours shown of " << sampled.size();
    EXPECT_EQ(0, off) << "pixels off the frame's colours";
    // The mark: a black strip of film with white holes and a white play triangle, the frame
    // showing around it.
    EXPECT_TRUE(Near(At(thumbnail, 2, 8), Rgb{24, 24, 24}, 8));
    EXPECT_TRUE(Near(At(thumbnail, 4, 6), Rgb{255, 255, 255}, 8));
    EXPECT_TRUE(Near(At(thumbnail, 14, 15), Rgb{255, 255, 255}, 8));
    EXPECT_TRUE(Near(At(thumbnail, 0, 0), At(frame, 0, 0), 16));
    EXPECT_TRUE(Near(At(thumbnail, 31, 2), At(frame, 31 * 640 / 96, 2 * 480 / 72), 16));
    FreeImage(frame);
  }
}

}  // namespace
