// Photo import from a memory-card folder: the numbered names, what is copied and how, the
// destination's creation and its failures, and the same-folder test by long and short name.
#include "phx/dialogs/PhotoImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/base/PhxException.h"
#include "phx/core/base/PhxMessages.h"
#include "phx/core/base/PhxPath.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "platform/testing/SuiteTest.h"

namespace {

uint32_t Grey(int, int) { return 0x808080u; }

class ImportTest : public ::testing::Test {
 protected:
  ImportTest() : formats(catalogtest::ProgramFormats()), card(dir.File("CARD")), album(dir.File("ALBUM")) {
    ctltest::App();
    CreateDirectoryA(card.c_str(), nullptr);
    CreateDirectoryA(album.c_str(), nullptr);
    target.addPicture = [this](const char* path) { added.push_back(GetFileNameOf(path)); };
    target.reload = [this] { ++reloads; };
  }
  void Picture(const std::string& path) { catalogtest::WriteBmp24(path, 4, 3, Grey); }
  std::vector<std::string> Added() const { return added; }

  suitetest::TempFolder dir{"取込"};
  std::unique_ptr<XTDList> formats;
  std::string card, album;
  ImportTarget target;
  std::vector<std::string> added;
  int reloads = 0;
};

TEST(PhotoNames, NumbersRiseOverExistingNamesAndLoseTheirZerosFrom1000) {
  suitetest::TempFolder dir("名前");
  int number = 1;
  EXPECT_EQ(NextPhotoPath(dir.Path() + "\\", number, "JPG"), dir.Path() + "\\PHOTO001.JPG");
  suitetest::WriteAll(dir.File("PHOTO001.JPEG"), "x", 1);
  suitetest::WriteAll(dir.File("photo002.jpeg"), "x", 1);
  EXPECT_EQ(NextPhotoPath(dir.Path(), number, "jpeg"), dir.Path() + "\\PHOTO003.jpeg");
  EXPECT_EQ(number, 3);
  number = 999;
  EXPECT_EQ(NextPhotoPath(dir.Path(), number, "JPG"), dir.Path() + "\\PHOTO999.JPG");
  number = 1000;
  EXPECT_EQ(NextPhotoPath(dir.Path(), number, "JPG"), dir.Path() + "\\PHOTO1000.JPG");
}

TEST_F(ImportTest, CopiesReadablePlainFilesUnderNewNamesWithTheirOwnExtensions) {
  Picture(card + "\\IMG_0001.BMP");
  Picture(card + "\\IMG_0002.bmp");
  Picture(card + "\\隠し.bmp");
  SetFileAttributesA((card + "\\隠し.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN);
  Picture(card + "\\読専.bmp");
  SetFileAttributesA((card + "\\読専.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
  suitetest::WriteAll(card + "\\MEMO.TXT", "memo", 4);
  CreateDirectoryA((card + "\\SUB").c_str(), nullptr);
  Picture(card + "\\SUB\\IMG_0003.BMP");
  suitetest::WriteAll(album + "\\PHOTO001.BMP", "x", 1);

  ASSERT_TRUE(CopyPicturesToFolder(card.c_str(), album.c_str(), *formats, target, 0));
  std::vector<std::string> names = Added();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"PHOTO002.BMP", "PHOTO003.bmp", "PHOTO004.bmp"}));
  EXPECT_EQ(reloads, 3);
  for (const std::string& name : names) {
    const DWORD attributes = GetFileAttributesA((album + "\\" + name).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY) << name;
  }
  EXPECT_EQ(GetFileAttributesA((album + "\\PHOTO005.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  SetFileAttributesA((card + "\\読専.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ImportTest, AFolderWithoutReadablePicturesCopiesNothing) {
  suitetest::WriteAll(card + "\\MEMO.TXT", "memo", 4);
  EXPECT_FALSE(CopyPicturesToFolder(card.c_str(), album.c_str(), *formats, target, 0));
  EXPECT_TRUE(added.empty());
}

TEST_F(ImportTest, TheDestinationIsMadeOneLevelDeepOrRefused) {
  const std::string fresh = dir.File("新しい");
  PrepareImportDestination((fresh + "\\").c_str());
  EXPECT_TRUE(GetFileAttributesA(fresh.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  PrepareImportDestination(fresh.c_str());  // already there
  const struct { std::string path; unsigned id; } refusals[] = {
      {dir.File("無い\\奥"), IDS_FOLDER_NOT_MADE}, {"Q:\\", IDS_NO_SUCH_FOLDER}};
  for (const auto& r : refusals) {
    try {
      PrepareImportDestination(r.path.c_str());
      ADD_FAILURE() << r.path;
    } catch (const std::exception& e) {
      EXPECT_EQ(ExceptionMessageId(e), r.id) << r.path;
    }
  }
}

TEST_F(ImportTest, SameFolderByLongOrShortNameAndNormalizedPaths) {
  const std::string longName = dir.File("LongFolderName1234");
  CreateDirectoryA(longName.c_str(), nullptr);
  char shortName[MAX_PATH] = {};
  ASSERT_TRUE(GetShortPathNameA(longName.c_str(), shortName, sizeof shortName));
  EXPECT_TRUE(IsSameFolderPath(longName.c_str(), (longName + "\\").c_str()));
  EXPECT_TRUE(IsSameFolderPath(longName.c_str(), shortName));
  EXPECT_FALSE(IsSameFolderPath(longName.c_str(), card.c_str()));
  EXPECT_FALSE(IsSameFolderPath(dir.File("無い").c_str(), dir.File("無い2").c_str()));
  EXPECT_EQ(NormalizeFolderPath("C:\\"), "C:\\");
  EXPECT_EQ(NormalizeFolderPath("C:\\写真\\"), "C:\\写真");
}

}  // namespace
