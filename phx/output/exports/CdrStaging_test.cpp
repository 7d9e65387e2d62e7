// Names inside a CD-R staging folder: an album's sub-folder or a parts library's copy whose
// name is taken gets the next number, "(2)" after a folder name and before a file's
// extension; a path that would reach 260 bytes is refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "phx/output/exports/CdrStaging.h"
#include "platform/testing/SuiteTest.h"

namespace {

TEST(CdrStagingNames, TakenNamesGetTheNextNumber) {
  suitetest::TempFolder staging("cdrnames");
  const std::string photos = staging.File("Photos");
  EXPECT_EQ(photos, MakeUniqueFolderPath(photos)) << "a free name stays";
  ::CreateDirectoryA(photos.c_str(), nullptr);
  EXPECT_EQ(staging.File("Photos(2)"), MakeUniqueFolderPath(photos));
  ::CreateDirectoryA(staging.File("Photos(2)").c_str(), nullptr);
  EXPECT_EQ(staging.File("Photos(3)"), MakeUniqueFolderPath(photos));
  // A file of the folder's name does not take it, nor a folder a file's.
  suitetest::WriteAll(staging.File("Trip"), "x", 1);
  EXPECT_EQ(staging.File("Trip"), MakeUniqueFolderPath(staging.File("Trip")));
  const std::string library = staging.File("Flowers.DLB");
  EXPECT_EQ(library, MakeUniqueFilePath(library));
  suitetest::WriteAll(library, "x", 1);
  EXPECT_EQ(staging.File("Flowers(2).DLB"), MakeUniqueFilePath(library));
  EXPECT_EQ(staging.File("Photos"), MakeUniqueFilePath(staging.File("Photos")));
  // Too long for a path.
  const std::string longName = staging.File(std::string(259 - staging.Path().size(), 'n'));
  EXPECT_EQ("", MakeUniqueFolderPath(longName));
}

}  // namespace
