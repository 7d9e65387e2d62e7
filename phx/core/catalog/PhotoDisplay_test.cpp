// Photo entries read for display and print, and shared through the display cache.
#include "phx/core/catalog/PhotoDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxPicture.h"

namespace {

// One blue pixel in the top-left corner of a grey picture, so a test can tell from where it ends
// up which way the picture was turned.
uint32_t Corner(int x, int y) { return (x == 0 && y == 0) ? 0x0000FFu : 0x808080u; }

// The cache is made known to the program last and withdrawn in the destructor body, before the
// members go. As the last member, the cache is also destroyed before the catalog and its entries.
// The entry stays null when the album could not be made, so each test asserts it first.
class PhotoDisplay : public ::testing::Test {
 protected:
  PhotoDisplay() : formats(catalogtest::ProgramFormats()) {
    ClearCatalogReport();
    folder = place.Folder("表示");
    catalogtest::WriteBmp24(folder + "\\p.bmp", 40, 30, Corner);
    catalog = std::make_unique<PhxData>(place.Folders(), formats.get());
    album = catalog->NewFolderAlbum("表示", folder.c_str(), nullptr);
    entry = album ? album->Items().First() : nullptr;
    SetDisplayCache(&cache);
  }
  ~PhotoDisplay() override { SetDisplayCache(nullptr); }

  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  std::string folder;
  std::unique_ptr<PhxData> catalog;
  PhxCategory* album = nullptr;
  PhxItemInfo* entry = nullptr;
  CacheDrawPicture::CacheList cache;
};

// Frees the image on each way out of a test, including the early return of a failed ASSERT.
struct Held {
  ImageRecord pic;
  Held() { ClearImage(pic); }
  ~Held() { FreeImage(pic); }
};

TEST_F(PhotoDisplay, ReadersTurnByTheEntryRotation) {
  ASSERT_NE(entry, nullptr);
  Held h;
  LoadPhotoForDisplay(*entry, h.pic, 800, nullptr);
  EXPECT_EQ(h.pic.width, 40);
  EXPECT_EQ(h.pic.height, 30);
  // A quarter turn clockwise: the top-left pixel goes to the top-right.
  entry->SetRotation(kRotateClockwise);
  LoadPhotoForDisplay(*entry, h.pic, 800, nullptr);
  ASSERT_EQ(h.pic.width, 30);
  ASSERT_EQ(h.pic.height, 40);
  // The pixel (0, 0) of the 40 x 30 picture lands at (29, 0) of the 30 x 40 one: the last pixel of
  // the first row, 29 * 3 = 87 bytes in.
  const uint8_t* topRight = h.pic.pixels + 29 * 3;
  EXPECT_EQ(topRight[0], 0xFF);  // blue, stored B G R
  EXPECT_EQ(topRight[1], 0x00);
  LoadPhotoImage(*entry, h.pic, nullptr);
  EXPECT_EQ(h.pic.width, 30);

  std::unique_ptr<PhxPicture> quiet(PhxPictureFactory::PhxPictureFromItem(*entry, 0));
  EXPECT_EQ(quiet->Record().width, 30);
  // A record without a resolution makes the picture fall back to 180.
  EXPECT_EQ(quiet->XResolution(), entry->Record().xResolution > 0 ? entry->Record().xResolution : 180);
  std::unique_ptr<PhxPicture> shown(PhxPictureFactory::PhxPictureFromItemProgress(*entry, true, nullptr));
  EXPECT_EQ(shown->Record().height, 40);
  std::unique_ptr<PhxPicture> whole(PhxPictureFactory::PhxPictureFromItemProgress(*entry, false, nullptr));
  EXPECT_EQ(whole->Record().height, 40);
}

TEST_F(PhotoDisplay, OwnPaletteOnlyForGreyAndPalettePhotosWhenWanted) {
  ASSERT_NE(entry, nullptr);
  struct Case { int32_t type; bool wanted; bool own; };
  // Types 1 and 2 get their own palette when it is wanted; types 0 and 3 do not even then.
  const Case cases[] = {{0, true, false}, {1, true, true}, {2, true, true}, {3, true, false}, {1, false, false},
                        {2, false, false}};
  for (const Case& c : cases) {
    entry->Record().colorType = c.type;
    EXPECT_EQ(NeedsOwnPalette(c.wanted, *entry), c.own) << c.type << " " << c.wanted;
    EXPECT_EQ(PhotoEntrySource(*entry).NeedsOwnPalette(c.wanted), c.own);
  }
  entry->Record().colorType = 3;
}

TEST_F(PhotoDisplay, CacheSharesOnePictureUntilThePhotoTurns) {
  ASSERT_NE(entry, nullptr);
  PhxDrawPicture* a = GetCachedPhoto(*entry, false, false, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 40);
  PhxDrawPicture* b = GetCachedPhoto(*entry, false, false, nullptr);
  EXPECT_EQ(a, b);
  // Both requests count as users of the one picture, so each needs its own release.
  EXPECT_EQ(cache.EntryOf(a)->useCount, 2);
  EXPECT_EQ(CachedPicturePalette(a), catalog->ScreenPalette());

  // Turned: a new picture of the turned size; the old one lives on for its users.
  entry->SetRotation(kRotateCounterClockwise);
  PhxDrawPicture* turned = GetCachedPhoto(*entry, false, false, nullptr);
  ASSERT_NE(turned, a);
  EXPECT_EQ(turned->width, 30);
  EXPECT_EQ(turned->height, 40);
  EXPECT_EQ(cache.Count(), 2);
  // Create always makes another one, which later requests find.
  PhxDrawPicture* made = CreateCachedPhoto(*entry, false, false, nullptr);
  EXPECT_NE(made, turned);
  EXPECT_EQ(GetCachedPhoto(*entry, false, false, nullptr), made);

  // The first picture has two users, a and b being the same pointer, so one release leaves all
  // three pictures in the cache. The picture in made also needs two releases: one for its creation
  // and one for the request that found it.
  ReleaseCachedPicture(a);
  EXPECT_EQ(cache.Count(), 3);
  ReleaseCachedPicture(b);
  ReleaseCachedPicture(turned);
  ReleaseCachedPicture(made);
  ReleaseCachedPicture(made);
  EXPECT_EQ(cache.Count(), 0);
}

}  // namespace
