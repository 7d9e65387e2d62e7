// Similar-picture scoring over a scratch catalog: the binding of simseek.dll (missing,
// of another version, or a copy in the current directory that must not be taken), the
// feature sets of photos, the ranked list, the presets and the stored settings block.
#include "phx/search/PhxFeature.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/search/OvQims.h"
#include "platform/classlib/TXOwl.h"

namespace {

PhxItemInfo* NextEntry(PhxItemInfo* e) { return static_cast<PhxItemInfo*>(e->Next()); }

std::string CurrentDirectory() {
  char dir[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, dir);
  return dir;
}

// The text of the TXOwl that making a feature set throws, or "" when none is thrown.
std::string FeatureFailure(PhxItemInfo* photo) {
  try {
    PhxFeature feature(photo);
  } catch (const TXOwl& e) {
    return e.why();
  }
  return "";
}

class SimilarScoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Photos 0 and 3 are the same picture; 1 is close to them, 2 far.
    const uint32_t colours[4] = {0x804020, 0x884428, 0x10E0F0, 0x804020};
    for (int i = 0; i < 4; ++i) {
      const uint32_t c = colours[i];
      catalogtest::WriteBmp24(File(i), 16, 12, [c](int x, int y) { return x < 8 ? c : (y < 6 ? 0xFFFFFF : c); });
    }
    photos = catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
    ASSERT_EQ(photos->Items().Count(), 4);
    other = catalog.NewReferenceAlbum();
    other->SetName("参照");
    twin = other->AddPictureWithInfo(File(1).c_str(), "", PhxKeyword(), 0);
    ASSERT_NE(twin, nullptr);
  }
  void TearDown() override {
    SetSimseekFolderForTesting("");
    GetOvQims().Unload();
  }

  std::string File(int i) const { return folder + "\\" + std::to_string(i) + ".bmp"; }
  PhxItemInfo* Photo(int i) {
    for (PhxItemInfo* e = photos->Items().First(); e; e = NextEntry(e))
      if (std::to_string(i) + ".bmp" == e->Record().name) return e;
    return nullptr;
  }

  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  std::string folder = place.Folder("写真");
  PhxCategory* photos = nullptr;
  PhxCategory* other = nullptr;
  PhxItemInfo* twin = nullptr;
};

}  // namespace

TEST_F(SimilarScoringTest, FeatureSetsAndScoresThroughTheLibrary) {
  EXPECT_FALSE(GetOvQims().IsLoaded());
  {
    PhxFeature reference(Photo(0));
    EXPECT_TRUE(GetOvQims().IsLoaded());
    EXPECT_EQ(PhxFeature::LiveCount(), 1);
    PhxFeature same(Photo(3)), closeOne(Photo(1)), distant(Photo(2));
    const FeatureWeights all = {1.0, 1.0, 1.0, 1.0, 1.0};
    EXPECT_EQ(reference.Score(same, all), 0.0);
    const double nearScore = reference.Score(closeOne, all), farScore = reference.Score(distant, all);
    EXPECT_GT(nearScore, 0.0);
    EXPECT_LT(nearScore, farScore);
    EXPECT_LE(farScore, 5.0);
    const FeatureWeights none = {0, 0, 0, 0, 0};
    EXPECT_EQ(reference.Score(distant, none), 0.0);
    // A weight the library refuses is the call error with its code.
    const FeatureWeights bad = {0.5, 2.0, 0, 0, 0};
    try {
      reference.Score(distant, bad);
      ADD_FAILURE() << "no call error";
    } catch (const TXOwl& e) {
      EXPECT_EQ(e.why(), "検索できませんでした。(QIMS_FeatureWeights_SetValue 5)");
    }
  }
  EXPECT_EQ(PhxFeature::LiveCount(), 0);
  EXPECT_FALSE(GetOvQims().IsLoaded());  // freed with the last feature set
}

// The library comes from the program's folder by full path: a copy in the current
// directory is never taken, the directory is left as it was, and every try looks again.
TEST_F(SimilarScoringTest, MissingLibraryIsNotTakenFromTheCurrentDirectory) {
  suitetest::TempFolder programFolder("prog"), current("cur");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\simseek.dll").c_str(), current.File("simseek.dll").c_str(),
                        FALSE));
  const std::string before = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
  SetSimseekFolderForTesting(programFolder.Path());
  EXPECT_EQ(FeatureFailure(Photo(0)), "simseek.dllが見つかりません。");
  EXPECT_EQ(CurrentDirectory(), current.Path());
  EXPECT_EQ(FeatureFailure(Photo(0)), "simseek.dllが見つかりません。");
  EXPECT_FALSE(GetOvQims().IsLoaded());
  EXPECT_EQ(PhxFeature::LiveCount(), 0);
  // Once the library is in the program's folder, the next try finds it.
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\simseek.dll").c_str(),
                        programFolder.File("simseek.dll").c_str(), FALSE));
  EXPECT_EQ(FeatureFailure(Photo(0)), "");
  SetCurrentDirectoryA(before.c_str());
}

TEST_F(SimilarScoringTest, LibraryLackingOneNameIsAnotherVersion) {
  suitetest::TempFolder programFolder("prog");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\simseek_partial_test.dll").c_str(),
                        programFolder.File("simseek.dll").c_str(), FALSE));
  SetSimseekFolderForTesting(programFolder.Path());
  EXPECT_EQ(FeatureFailure(Photo(0)), "simseek.dllのバージョンが違います。");
  EXPECT_FALSE(GetOvQims().IsLoaded());
  EXPECT_EQ(FeatureFailure(Photo(0)), "simseek.dllのバージョンが違います。");
  EXPECT_EQ(PhxFeature::LiveCount(), 0);
  // Freed: the file can be replaced.
  EXPECT_TRUE(DeleteFileA(programFolder.File("simseek.dll").c_str()));
}

TEST_F(SimilarScoringTest, ScoreListKeepsTheLowestScoresEachFileOnce) {
  PhxItemInfo* p[4] = {Photo(0), Photo(1), Photo(2), Photo(3)};
  {  // 0.5, 0.2, 0.5 after the reference at 0.0 in a list of 2.
    ScoreList list(2);
    EXPECT_EQ(list.At(1).score, 10000.0);
    EXPECT_EQ(list.At(1).photo, nullptr);
    list.Insert({p[0], photos, 0.0});
    list.Insert({p[1], photos, 0.5});
    list.Insert({p[2], photos, 0.2});
    list.Insert({p[3], photos, 0.5});
    EXPECT_EQ(list.At(0).photo, p[0]);
    EXPECT_EQ(list.At(1).photo, p[2]);
    EXPECT_EQ(list.At(1).score, 0.2);
    EXPECT_EQ(list.IndexOfPhoto(p[2]), 1);
    EXPECT_EQ(list.IndexOfPhoto(p[1]), -1);
    EXPECT_EQ(list.IndexOfPhoto(nullptr), -1);
  }
  {  // Equal scores keep arrival order; a second entry for a held file is rejected; no photo
     // is never listed.
    ScoreList list(4);
    list.Insert({p[2], photos, 0.3});
    list.Insert({p[0], photos, 0.3});
    list.Insert({p[1], photos, 0.3});
    list.Insert({twin, other, 0.1});
    list.Insert({nullptr, photos, 0.0});
    EXPECT_EQ(list.At(0).photo, p[2]);
    EXPECT_EQ(list.At(1).photo, p[0]);
    EXPECT_EQ(list.At(2).photo, p[1]);
    EXPECT_EQ(list.At(3).photo, nullptr);
    EXPECT_EQ(list.FindSameFile(twin), p[1]);
    EXPECT_EQ(list.IndexOfPhoto(twin), -1);
  }
  {  // Capacity 1: the lowest, the earliest among equals; 10000 or more never enters.
    ScoreList list(1);
    list.Insert({p[1], photos, 10000.0});
    EXPECT_EQ(list.At(0).photo, nullptr);
    list.Insert({p[1], photos, 0.7});
    list.Insert({p[2], photos, 0.4});
    list.Insert({p[3], photos, 0.4});
    EXPECT_EQ(list.At(0).photo, p[2]);
  }
}

TEST(SimilarSettings, PresetWeights) {
  SimilarSearchSettings s;
  ResetSimilarSearchSettings(s);
  const FeatureWeights expected[3] = {{0.9, 1.0, 0.0, 0.0, 0.1}, {0.0, 1.0, 0.1, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0, 0.6}};
  for (int preset = 0; preset < 3; ++preset) {
    s.preset = preset;
    EXPECT_EQ(WeightsForPreset(s), expected[preset]) << preset;
  }
  s.preset = 3;
  EXPECT_EQ(WeightsForPreset(s), (FeatureWeights{1.0, 0.0, 0.0, 0.0, 0.0}));
  const int32_t checks[5] = {0, 1, 0, 1, 1};
  std::copy(checks, checks + 5, s.checks);
  EXPECT_EQ(WeightsForPreset(s), (FeatureWeights{0.0, 1.0, 0.0, 1.0, 1.0}));
  std::fill(s.checks, s.checks + 5, 0);
  EXPECT_EQ(WeightsForPreset(s), (FeatureWeights{0, 0, 0, 0, 0}));
}

TEST(SimilarSettings, StoredBlock) {
  suitetest::TempFolder dir("sim");
  const std::string path = dir.File("block.bin");
  SimilarSearchSettings s;
  ResetSimilarSearchSettings(s);
  {
    ofile out(path.c_str());
    WriteSimilarSearchSettings(out, s).Flush();
  }
  const std::vector<unsigned char> bytes = suitetest::ReadAll(path);
  const std::vector<unsigned char> expected = {20, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                               0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expected);

  struct Case {
    int layout;
    int32_t stored[7];
    int32_t read[7];
  } cases[] = {
      {1, {50, 2, 0, 1, 1, 0, 0}, {20, 0, 1, 0, 0, 0, 0}},  // layout 1 holds no such block
      {2, {50, 2, 0, 1, 1, 0, 0}, {50, 2, 0, 1, 1, 0, 0}},
      {3, {100, 3, 0, 0, 0, 0, 1}, {100, 3, 0, 0, 0, 0, 1}},
      {2, {0, 4, 0, 1, 0, 0, 0}, {20, 0, 0, 1, 0, 0, 0}},  // count and preset out of range
      {2, {101, -1, 1, 1, 1, 1, 1}, {20, 0, 1, 1, 1, 1, 1}},
      {2, {-7, 1, 1, 0, 0, 0, 0}, {20, 1, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    suitetest::WriteAll(path, c.stored, sizeof c.stored);
    SimilarSearchSettings r;
    ResetSimilarSearchSettings(r);
    ifile in(path.c_str());
    ReadSimilarSearchSettings(in, c.layout, r);
    EXPECT_EQ(0, memcmp(&r, c.read, sizeof r)) << c.layout << " " << c.stored[0] << " " << c.stored[1];
  }
}
