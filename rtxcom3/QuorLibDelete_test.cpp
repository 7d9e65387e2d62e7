// Deleting a part of the own parts library while writes fail, as on a medium taken out or a
// share lost: the library stays as it was, every part readable, until a delete runs through.
#include <windows.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/ComInternal.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtxcom3/TestHost.h"

namespace {

using LibraryBytes = std::vector<unsigned char>;

uint32_t At32(const LibraryBytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

class PartsLibraryDelete : public testhost::PictureTest {
 protected:
  void SetUp() override { testhost::Reset(); }
  void TearDown() override { wlFailWritesAfter(-1); }
  std::string Path() const { return tmp_.File("部品表.dlb"); }
  std::unique_ptr<LibraryAccess> Open(int mode) {
    return std::unique_ptr<LibraryAccess>(OpenPartsLibrary(Path().c_str(), mode));
  }
  int Files() const {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(tmp_.File("*").c_str(), &found);
    int files = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    do files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    while (FindNextFileA(h, &found));
    FindClose(h);
    return files;
  }
  suitetest::TempFolder tmp_{"dlb消去"};
};

// The first part (a small one) is deleted from a library that also holds a large part; the
// n-th write of the delete fails, for every n the delete makes.
TEST_F(PartsLibraryDelete, ADeleteWhoseWriteFailsLeavesEveryPartReadable) {
  ASSERT_EQ(1, CreateQuorLibraryFile(Path().c_str(), "t", 0));
  Colorpctldef* parts[3] = {Pattern(40, 30, true, 4), Pattern(200, 200, true, 5), Pattern(33, 21, false, 6)};
  {
    auto lib = Open(1);
    ASSERT_TRUE(lib);
    for (int i = 0; i < 3; ++i) {
      int n = -1;
      ASSERT_TRUE(lib->AddImage(("p" + std::to_string(i)).c_str(), parts[i], nullptr, &n));
    }
  }
  const LibraryBytes good = suitetest::ReadAll(Path());
  bool deleted = false;
  long failures = 0;
  for (long n = 0; !deleted && n < 200; ++n) {
    ASSERT_TRUE(suitetest::WriteAll(Path(), good.data(), good.size()));
    auto del = Open(1);
    ASSERT_TRUE(del);
    ASSERT_EQ(3, del->MakeNameList());
    wlFailWritesAfter(n);
    deleted = del->Delete(0);
    wlFailWritesAfter(-1);
    if (deleted) break;
    ++failures;
    EXPECT_EQ(kLibWriteFailed, del->status) << n;
    // The object goes on with the library as it is.
    ASSERT_TRUE(del->LoadImageA(1)) << n;
    EXPECT_EQ(0, memcmp(parts[1]->pixels, del->picture.pixels, parts[1]->planeSize)) << n;
    del.reset();
    ASSERT_TRUE(good == suitetest::ReadAll(Path())) << "write " << n;
    EXPECT_EQ(1, Files()) << "write " << n;
  }
  ASSERT_TRUE(deleted);
  EXPECT_GT(failures, 2);
  auto after = Open(0);
  ASSERT_EQ(2, after->MakeNameList());
  for (int i : {1, 2}) {
    ASSERT_TRUE(after->LoadImageA(i - 1)) << i;
    EXPECT_EQ(0, memcmp(parts[i]->pixels, after->picture.pixels, parts[i]->planeSize)) << i;
  }
  EXPECT_EQ(good.size() - (At32(good, 256 + 8 + 4) - 6656), suitetest::ReadAll(Path()).size());
  EXPECT_EQ(1, Files());
}

}  // namespace
