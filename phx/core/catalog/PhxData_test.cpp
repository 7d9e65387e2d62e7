/*
 * Builds real catalogs in a test folder and checks the rules their callers rely on: how album ids
 * and default names are chosen, which group an album is filed in, and how long the catalog file
 * and the screen palette last. Each test makes its own catalog, acts through the album and group
 * calls and reads the records back. Ending a catalog writes its file, so a test that needs one on
 * disk lets a first catalog go out of scope before it builds the second. The raw album and group
 * pointers belong to the catalog and die with it.
 */
#include "phx/core/catalog/PhxData.h"

#include <gtest/gtest.h>

#include "framework/RDocAppl.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "albumbase/PhxException.h"
#include "albumpicture/ImageRecord.h"

using catalogtest::IdOf;

namespace {

class CatalogTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test. The catalogs are locals of the test body, so
  // they end and write their files while place still exists.
  catalogtest::CatalogPlace place;
};

}  // namespace

TEST_F(CatalogTest, NewCatalogInformationAndBlankThumbnail) {
  PhxData catalog(place.Folders());
  const CatalogInfo& info = catalog.Info();
  EXPECT_EQ(info.nextAlbumId, 0);
  EXPECT_EQ(info.carried4, 96);
  EXPECT_EQ(info.carried8, 10321);
  EXPECT_EQ(info.carried20, 1);
  const ImageRecord& blank = catalog.BlankThumbnail();
  EXPECT_EQ(blank.bits, 1);
  EXPECT_EQ(blank.width, 96);
  EXPECT_EQ(blank.palette[0].red, 255);
  EXPECT_EQ(blank.palette[1].red, 0);
  EXPECT_EQ(blank.pixels[0], 0);
}

TEST_F(CatalogTest, AlbumIdsRestartAfterTheLastAlbumGoes) {
  PhxData catalog(place.Folders());
  PhxCategory* a = catalog.NewReferenceAlbum();
  PhxCategory* b = catalog.NewReferenceAlbum();
  EXPECT_EQ(a->Id(), 0);
  EXPECT_EQ(b->Id(), 1);
  catalog.RemoveAlbum(a);
  EXPECT_EQ(catalog.NewReferenceAlbum()->Id(), 2);  // not reused while the counter lasts
  EXPECT_EQ(catalog.FindAlbum(1), b);
  while (catalog.Albums().First()) catalog.RemoveAlbum(catalog.Albums().First());
  // RemoveAlbum sets the counter back to 0 once the list is empty, so this album gets id 0 again.
  EXPECT_EQ(catalog.NewReferenceAlbum()->Id(), 0);
  // Past the counter, the smallest free id.
  catalog.Info().nextAlbumId = 0x100000;
  // Id 0 is held by the album just made, so the search from 0 upward stops at 1.
  EXPECT_EQ(catalog.NextAlbumId(), 1);
}

TEST_F(CatalogTest, DefaultAlbumNamesComeFromTheNamesPresent) {
  PhxData catalog(place.Folders());
  PhxCategory* one = catalog.NewReferenceAlbum();
  PhxCategory* two = catalog.NewReferenceAlbum();
  catalog.NewReferenceAlbum();
  EXPECT_STREQ(one->Name(), "ｱﾙﾊﾞﾑ1");
  // With the second album gone, the search from 1 finds the first name taken and stops at 2. The
  // number follows the names present, not the id, which is 3 for the next album.
  catalog.RemoveAlbum(two);
  EXPECT_STREQ(catalog.NewReferenceAlbum()->Name(), "ｱﾙﾊﾞﾑ2");
}

TEST_F(CatalogTest, FixedGroupsAndGroupPaths) {
  PhxData catalog(place.Folders());
  PhxGroup* corvina = catalog.GetFixedGroup(0x100003);
  EXPECT_STREQ(corvina->Name(), "Corvina 部品");
  EXPECT_EQ(corvina->ParentGroup(), catalog.Root());
  EXPECT_EQ(corvina->Record().iconNumber, 13);
  // The group made above has a user id, not 0x100003, so the second call finds it by its name
  // under the root.
  EXPECT_EQ(catalog.GetFixedGroup(0x100003), corvina);
  EXPECT_EQ(catalog.GetFixedGroup(0x100005), catalog.AlbumTreeRoot());
  EXPECT_EQ(catalog.GetFixedGroup(0x123), catalog.Root());
  // Joins the root's children as it is built, so the catalog deletes it. New groups are not put
  // below a fixed group: GetOrAddGroup files G under the root instead.
  PhxGroup* fixedParent = new PhxGroup(&catalog, catalog.Root(), 0x100002, "x");
  PhxGroup* g = catalog.GetOrAddGroup(fixedParent, "G");
  EXPECT_EQ(g->ParentGroup(), catalog.Root());
  // Text made of separators alone holds no name, which is refused rather than answered with the
  // root.
  EXPECT_EQ(IdOf([&] { catalog.GetOrAddGroupPath("\\\\"); }), 12822u);
  PhxGroup* c = catalog.GetOrAddGroupPath("A\\B\\C");
  EXPECT_EQ(c->GetPathText(), "A\\B\\C\\");
  EXPECT_EQ(catalog.GetOrAddGroupPath("A\\B\\C"), c);
}

TEST_F(CatalogTest, ActiveAlbumRemembersItsGroupAndNewAlbumsGoThere) {
  PhxData catalog(place.Folders());
  PhxGroup* trip = catalog.AlbumTreeRoot()->GetOrAddChild("旅行");
  PhxCategory* a = catalog.NewReferenceAlbum();
  EXPECT_EQ(a->GetGroupId(), 0x100005u);
  // The group took the album-tree flag from its parent, so SetActiveAlbum stores its id in
  // albumTreeGroup and not in folderTreeGroup.
  a->SetGroupId(trip->Id());
  EXPECT_EQ(catalog.SetActiveAlbum(a), a);
  EXPECT_EQ(catalog.Info().albumTreeGroup, trip->Id());
  EXPECT_TRUE(a->Record().flags & kAlbumMonitoring);
  PhxCategory* b = catalog.NewReferenceAlbum();
  EXPECT_EQ(b->GetGroupId(), trip->Id());
  catalog.SetActiveAlbum(b);
  EXPECT_FALSE(a->Record().flags & kAlbumMonitoring);
  // Removing the group removes its albums.
  catalog.RemoveGroup(trip);
  // Both albums were filed in the removed group, and removing the active one also clears the
  // active album. The pointers a, b and trip must not be used from here on.
  EXPECT_EQ(catalog.Albums().Count(), 0);
  EXPECT_EQ(catalog.ActiveAlbum(), nullptr);
}

TEST_F(CatalogTest, KindsCapabilitiesAndDefaultGroups) {
  PhxData catalog(place.Folders());
  PhxCategory* ref = catalog.NewReferenceAlbum();
  EXPECT_EQ(ref->Capabilities(), 0x300u);
  EXPECT_EQ(ref->Record().flags & 0x300u, 0x300u);
  const std::string folder = place.Folder("写真");
  PhxCategory* f = catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
  EXPECT_EQ(f->Capabilities(), 0x700u);
  EXPECT_EQ(f->PathText(), folder);
  // Group 0 stands for the default group of the album's kind: 0x100001 for a folder and, further
  // down, 0x100002 + 2 = 0x100004 for parts of sub-kind 2.
  f->Record().groupId = 0;
  EXPECT_EQ(f->GetGroupId(), 0x100001u);
  f->Record().kind = kPartsAlbum;
  f->Record().subKind = 2;
  EXPECT_EQ(f->GetGroupId(), 0x100004u);
  EXPECT_EQ(catalog.FindAlbumByPath((folder + "\\").c_str()), nullptr);  // no longer a folder album
  f->Record().kind = kFolderAlbum;
  EXPECT_EQ(catalog.FindAlbumByPath((folder + "\\").c_str()), f);
}

TEST_F(CatalogTest, NewAlbumCellSizeFollowsLargeThumbnailsAndGroupStyle) {
  PhxData catalog(place.Folders());
  catalog.Info().thumbnailOptions = kAlbumLargeThumbnails | kAlbumQualityThumbnails;
  PhxCategory* a = catalog.NewReferenceAlbum();
  EXPECT_EQ(a->Record().flags & kAlbumThumbnailFlags, kAlbumLargeThumbnails | kAlbumQualityThumbnails);
  EXPECT_EQ(a->Record().cellSize, 144);
  EXPECT_EQ(a->Record().viewMode, 10321);
}

TEST_F(CatalogTest, NewAlbumsPassOverIdsThatReadAlbumsHold) {
  {
    PhxData catalog(place.Folders());
    catalog.NewReferenceAlbum();
    catalog.NewReferenceAlbum();
  }
  // A catalog whose extension sections are damaged: its albums are read, its information
  // block (with the id counter) is not taken over.
  auto b = catalogtest::Bytes(place.Folders().catalogPath);
  catalogtest::Put(b, catalogtest::Get(b, 264) + 512, 0x7FFFFFFF);
  catalogtest::Save(place.Folders().catalogPath, b);
  PhxData catalog(place.Folders());
  ASSERT_TRUE(catalog.ReadFailed());
  ASSERT_EQ(catalog.Albums().Count(), 2);
  // The counter starts again at 0, but ids 0 and 1 belong to the albums read, so NextAlbumId
  // passes both and gives 2.
  EXPECT_EQ(catalog.NewReferenceAlbum()->Id(), 2);
}

TEST_F(CatalogTest, TheCatalogIsADocumentOfTheCatalogFile) {
  { PhxData catalog(place.Folders()); }
  PhxData catalog(place.Folders());
  RDocData& document = catalog;
  EXPECT_EQ(document.GetPath(), place.Folders().catalogPath);
  EXPECT_EQ(document.CountWindows(), 0);
  EXPECT_NE(catalog.ScreenPalette(), nullptr);
  // Without a buffer, GetPaletteEntries returns the number of entries in the palette.
  EXPECT_EQ(GetPaletteEntries(catalog.ScreenPalette(), 0, 0, nullptr), 216u);
  catalog.RealizePalette(false);  // no album window: nothing to do
}

// The screen palette lives exactly as long as its catalog: it is deleted when the catalog
// ends, and when the catalog's constructor fails after making it (here: the user declines
// to start without the catalog file of a chosen folder).
TEST_F(CatalogTest, TheScreenPaletteEndsWithItsCatalog) {
  HPALETTE kept = nullptr;
  {
    PhxData catalog(place.Folders());
    kept = catalog.ScreenPalette();
    ASSERT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_PAL));
  }
  EXPECT_EQ(GetObjectType(kept), 0u);

  // The message box hook is a plain function pointer, so its lambda cannot capture; these two are
  // static to be within its reach.
  static RDocAppl* application = nullptr;
  static HPALETTE seen = nullptr;
  RDocAppl app("PHX", kViewList);
  application = &app;
  seen = nullptr;
  PhxAppLink link;
  link.title = "PHX";
  SetAppLink(&link);
  InstallAlbumMessages();
  // Asked while the catalog is being made: its palette exists, the catalog is the
  // application's document.
  SetMessageBoxFunction([](HWND, const char*, const char*, UINT) {
    if (RDocData* document = application->ActiveDocument())
      seen = static_cast<PhxData*>(document)->ScreenPalette();
    return IDNO;
  });
  CatalogFolders folders = place.Folders();
  folders.defaultFolder = false;
  DeleteFileA(folders.catalogPath.c_str());  // written when the first catalog ended
  // The answer No makes the constructor throw. The catalog's destructor does not run then, but
  // those of its finished members do, and they delete the palette.
  EXPECT_THROW(PhxData catalog(folders, nullptr, &app), xcancel);
  SetMessageBoxFunction(nullptr);
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
  // Proves that the question was asked while the palette existed; with a null handle the next
  // check would pass without testing anything.
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(GetObjectType(seen), 0u);
  EXPECT_EQ(app.CountDocuments(), 0);
}
