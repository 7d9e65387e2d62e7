// Registering one folder or one parts file: names made unique in the album's group, missing
// paths and paths registered before, and what the program is asked to show.
#include "phx/windows/RegisterAlbum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/imaging/PhxParts.h"
#include "phx/windows/WindowsTestSupport.h"

namespace {

// Global because the message box hook is a plain function and can't reach the fixture; SetUp
// empties it for each test.
std::vector<std::string> shownBoxes;
int KeepBox(HWND, const char* text, const char*, UINT) {
  shownBoxes.push_back(text);
  return IDOK;
}

// Replaces the message box and both view callbacks with recorders, so a test can check what the
// user would have been told and shown without a window opening.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    link.title = "PHX";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(&KeepBox);
    shownBoxes.clear();
    view.showNew = [this](PhxCategory* album, bool quiet) { shown.push_back({album, quiet}); };
    view.selectExisting = [this](PhxCategory* album) { selected.push_back(album); };
  }
  // The link is a member of the fixture, so the global pointer to it must be cleared before the
  // fixture goes.
  void TearDown() override {
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  std::string LastBox() const { return shownBoxes.empty() ? "" : shownBoxes.back(); }

  PhxAppLink link;
  windowstest::AlbumPlace place;
  AlbumErrorList errors;
  RegistrationView view;
  std::vector<std::pair<PhxCategory*, bool>> shown;
  std::vector<PhxCategory*> selected;
};

TEST_F(Registration, NamesAreMadeUniqueIgnoringCaseAndCutOnAWholeCharacter) {
  PhxGroup* root = place.catalog.Root();
  const std::string trip = place.place.Folder("Trip");
  // Made directly in the catalog, which lets several albums share one folder here without the
  // check for registered paths.
  PhxCategory* first = place.catalog.NewFolderAlbum("Trip", trip.c_str(), nullptr);
  ASSERT_TRUE(first);
  // UniqueAlbumName looks only in the group it is given, so each album is filed in the root first.
  first->SetGroupId(root->Id());
  EXPECT_EQ(UniqueAlbumName(root, "trip"), "trip(2)");
  EXPECT_EQ(UniqueAlbumName(root, "旅"), "旅");
  // Takes "(2)" in capitals, so the next free number for "trip" is 3.
  PhxCategory* second = place.catalog.NewFolderAlbum("TRIP(2)", trip.c_str(), nullptr);
  second->SetGroupId(root->Id());
  EXPECT_EQ(UniqueAlbumName(root, "trip"), "trip(3)");
  // 127 double-byte characters and one byte: the number needs 3 bytes, so two characters
  // and the single byte give way (254 - 4 + 3 = 253 would split a character at 252).
  std::string longName;
  for (int i = 0; i < 127; ++i) longName += "写";
  longName += "x";
  ASSERT_EQ(longName.size(), 255u);
  PhxCategory* third = place.catalog.NewFolderAlbum(longName.c_str(), trip.c_str(), nullptr);
  third->SetGroupId(root->Id());
  ASSERT_STREQ(third->Name(), longName.c_str());
  // With "(2)" there is room for 252 bytes, exactly 126 two-byte characters. The 127th would end
  // at 254, so it goes together with the "x", and the result is 252 + 3 = 255 bytes.
  const std::string unique = UniqueAlbumName(root, longName);
  EXPECT_LE(unique.size(), 255u);
  EXPECT_EQ(unique.substr(unique.size() - 3), "(2)");
  EXPECT_EQ(unique.substr(0, unique.size() - 3), longName.substr(0, 252));
}

TEST_F(Registration, FolderRegisteredOnceNamedAfterItsFolder) {
  // The path is never created, so the call must stop at the first check.
  EXPECT_EQ(RegisterPhotoFolder(place.catalog, "x", place.place.File("無い").c_str(), false, errors, view), nullptr);
  EXPECT_EQ(LastBox(), "該当するフォルダがありません。");
  const std::string folder = place.place.Folder("旅行");
  catalogtest::WriteBmp24(folder + "\\a.bmp", 4, 4, [](int, int) { return 0x123456u; });
  // Name and path are the same string, which asks for the folder's own name. The quiet flag is
  // true here and false for the last album, to show that it reaches the view unchanged.
  PhxCategory* album = RegisterPhotoFolder(place.catalog, folder.c_str(), folder.c_str(), true, errors, view);
  ASSERT_TRUE(album);
  EXPECT_STREQ(album->Name(), "旅行");
  EXPECT_EQ(album->Kind(), kFolderAlbum);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, album);
  EXPECT_TRUE(shown[0].second);
  // Again: told, and the album selected; nothing new.
  shownBoxes.clear();
  // The second call returns null although the album exists; the album arrives through
  // selectExisting instead, and showNew is not called again.
  EXPECT_EQ(RegisterPhotoFolder(place.catalog, folder.c_str(), folder.c_str(), false, errors, view), nullptr);
  EXPECT_EQ(LastBox(), "このフォルダは登録済みです。");
  EXPECT_EQ(selected, std::vector<PhxCategory*>{album});
  EXPECT_EQ(shown.size(), 1u);
  // A name of its own is kept as given.
  const std::string other = place.place.Folder("別");
  PhxCategory* named = RegisterPhotoFolder(place.catalog, "名前", other.c_str(), false, errors, view);
  ASSERT_TRUE(named);
  EXPECT_STREQ(named->Name(), "名前");
  EXPECT_FALSE(shown.back().second);
}

TEST_F(Registration, PartsFileRegisteredOnce) {
  // Only the folder exists at first, so the first call fails on the missing library file. Once the
  // file is created, the same path succeeds.
  const std::string library = place.place.Folder("部品") + "\\花.DLB";
  EXPECT_EQ(RegisterPartsFile(place.catalog, library.c_str(), errors, view), nullptr);
  EXPECT_EQ(LastBox(), "該当する部品ファイルがありません。");
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花"));
  PhxCategory* album = RegisterPartsFile(place.catalog, library.c_str(), errors, view);
  ASSERT_TRUE(album);
  EXPECT_EQ(album->Kind(), kPartsAlbum);
  EXPECT_EQ(shown.size(), 1u);
  // The file still exists, so this call gets past the first check and stops at the registered
  // album.
  EXPECT_EQ(RegisterPartsFile(place.catalog, library.c_str(), errors, view), nullptr);
  EXPECT_EQ(LastBox(), "この部品は登録済みです。");
  EXPECT_EQ(selected, std::vector<PhxCategory*>{album});
}

}  // namespace
