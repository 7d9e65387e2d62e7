// The similar-picture scoring of the album program, run under Wine over 10,000 synthetic
// 144 x 108 pictures registered as one folder album (their thumbnails made as the program
// makes them), through simseek.dll's exports as the program binds them:
//   sets    a feature set for every photo (PhxFeature: thumbnail drawn into a DIB, then
//           QIMS_FeatureSet_CalcValueByDIB);
//   scores  one reference against the 9,999 others with weights made per comparison and a
//           ranked list of 101, as the search of one album does, the sets already made;
//   search  PhxFeature::SearchAlbum itself: sets and scores of the whole album.
// With PHX_BENCH_EXPORT set (a Windows folder) it writes there the feature blocks of every
// photo in album order (features.bin, 708 bytes each), the five weights (weights.bin, five
// doubles), the reference's score against every photo (scores.bin, doubles, the reference
// itself 0) and the names of the ranked list (ranked.txt); the pictures are made in its
// work\photos folder, so that numpy and ImageMagick can work natively on the same data
// (bench/search/run-similar-bench.sh).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/catalog/LargeCatalog.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/FullColorDC.h"
#include "phx/controls/PhxErrorLog.h"
#include "albumpicture/Drawing.h"
#include "phx/search/OvQims.h"
#include "phx/search/PhxFeature.h"

namespace {

using namespace catalogbench;

constexpr int kPhotos = 10000;
constexpr int kRanked = 101;
constexpr int kWidth = 144, kHeight = 108;

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return double(c.QuadPart) / double(f.QuadPart);
}

struct Rng {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// A picture of a few coloured blocks over a gradient, different for every seed.
void MakeSynthetic(ImageRecord& pic, uint32_t seed) {
  Rng rng{seed * 2654435761u + 1};
  const uint32_t base = rng.Next() & 0xFFFFFF, block = rng.Next() & 0xFFFFFF;
  const int bx = int(rng.Next() % kWidth), by = int(rng.Next() % kHeight);
  const int bw = 20 + int(rng.Next() % 60), bh = 15 + int(rng.Next() % 45);
  catalogtest::MakePicture24(pic, kWidth, kHeight, [&](int x, int y) {
    if (x >= bx && x < bx + bw && y >= by && y < by + bh) return block;
    const uint32_t r = (((base >> 16) & 255) + x) & 255, g = (((base >> 8) & 255) + y) & 255;
    const uint32_t b = ((base & 255) + (x + y) / 2 + (rng.Next() & 7)) & 255;
    return r << 16 | g << 8 | b;
  });
}

// The photo's feature block, made the way PhxFeature makes its set.
std::vector<uint8_t> FeatureBlock(PhxItemInfo* photo) {
  using WriteSize = uint32_t(WINAPI*)(void*);
  using Write = int32_t(WINAPI*)(void*, void*);
  HMODULE module = GetModuleHandleA(SimseekFileName());
  auto size = reinterpret_cast<WriteSize>(GetProcAddress(module, "_QIMS_FeatureSet_GetWriteSize@4"));
  auto write = reinterpret_cast<Write>(GetProcAddress(module, "_QIMS_FeatureSet_WriteMemory@8"));
  if (!size || !write) return {};
  const ImageRecord& picture = photo->Thumbnail();
  FullColorDC dib(picture.width, picture.height);
  const RECT all = {0, 0, picture.width, picture.height};
  DrawImage(dib.GetHDC(), all, picture);
  GdiFlush();
  const OvQims& lib = GetOvQims();
  QimsSet* set = lib.setCreate();
  std::vector<uint8_t> block;
  if (set && lib.setCalcValueByDib(set, reinterpret_cast<const BITMAPINFO*>(&dib.BitmapHeader()), dib.Pixels()) == 0) {
    block.resize(size(set));
    write(set, block.data());
  }
  if (set) lib.setDelete(set);
  return block;
}

void WriteFile(const std::string& path, const void* data, size_t bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, bytes, f);
    std::fclose(f);
  }
}

}  // namespace

int main() {
  const char* exportDir = std::getenv("PHX_BENCH_EXPORT");
  // With an export folder the pictures are made there, for the native tools to read.
  std::string dir;
  if (exportDir && *exportDir) {
    dir = std::string(exportDir) + "\\work";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "\\DOC").c_str(), nullptr);
  } else {
    dir = MakeScratch("similar");
  }
  const std::string photos = dir + "\\photos";
  CreateDirectoryA(photos.c_str(), nullptr);
  double t = Now();
  for (int i = 0; i < kPhotos; ++i) {
    ImageRecord pic;
    MakeSynthetic(pic, uint32_t(i));
    char name[32];
    std::snprintf(name, sizeof name, "\\P%05d.BMP", i);
    WriteImageFile(Formats(), (photos + name).c_str(), nullptr, pic, 0, nullptr, nullptr);
    FreeImage(pic);
  }
  std::printf("pictures written: %d in %.1f s\n", kPhotos, Now() - t);
  PhxData catalog(FoldersIn(dir), &Formats());
  t = Now();
  PhxCategory* album = catalog.NewFolderAlbum("写真", photos.c_str(), nullptr);
  if (!album || album->Items().Count() != kPhotos) {
    std::printf("registering failed\n");
    return 1;
  }
  std::printf("album registered (thumbnails made): %.1f s\n", Now() - t);
  std::vector<PhxItemInfo*> entries;
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) entries.push_back(e);
  const ImageRecord& thumb = entries[0]->Thumbnail();
  std::printf("thumbnail size: %d x %d\n", thumb.width, thumb.height);

  SimilarSearchSettings settings;
  settings.preset = 3;
  for (int i = 0; i < 5; ++i) settings.checks[i] = 1;
  const FeatureWeights weights = WeightsForPreset(settings);
  GetPreferenceBlocks().similarSearch = settings;

  // Feature sets.
  std::vector<PhxFeature*> sets;
  sets.reserve(kPhotos);
  t = Now();
  for (PhxItemInfo* e : entries) sets.push_back(new PhxFeature(e));
  const double setSeconds = Now() - t;
  std::printf("sets:   %d in %.3f s = %.0f sets/s\n", kPhotos, setSeconds, kPhotos / setSeconds);

  // Scores against the reference, ranked (best of five runs).
  std::vector<double> scores(kPhotos, 0.0);
  double best = 1e30;
  std::vector<std::string> ranked;
  for (int run = 0; run < 5; ++run) {
    ScoreList list(kRanked);
    list.Insert({entries[0], album, 0.0});
    t = Now();
    for (int i = 1; i < kPhotos; ++i) {
      if (entries[i]->IsSameFile(*entries[0], false)) continue;
      const double score = sets[0]->Score(*sets[i], weights);
      scores[i] = score;
      list.Insert({entries[i], album, score});
    }
    best = std::min(best, Now() - t);
    if (run == 0)
      for (int i = 0; i < list.Capacity(); ++i)
        if (list.At(i).photo) ranked.push_back(list.At(i).photo->Record().name);
  }
  std::printf("scores: %d in %.3f s = %.0f scores/s (best of 5; weights per comparison, ranked list of %d)\n",
              kPhotos - 1, best, (kPhotos - 1) / best, kRanked);
  std::printf("ranked: first %s, second %s, last %s\n", ranked[0].c_str(), ranked[1].c_str(), ranked.back().c_str());

  // The album search as the program runs it: sets made and scored photo by photo.
  {
    ScoreList list(kRanked);
    list.Insert({entries[0], album, 0.0});
    PhxErrorLog log;
    t = Now();
    PhxFeature::SearchAlbum(*sets[0], *album, list, log);
    const double s = Now() - t;
    std::printf("search: SearchAlbum over %d photos in %.3f s = %.0f photos/s\n", kPhotos, s, kPhotos / s);
  }

  if (exportDir && *exportDir) {
    const std::string out = exportDir;
    std::vector<uint8_t> all;
    for (PhxItemInfo* e : entries) {
      std::vector<uint8_t> block = FeatureBlock(e);
      if (block.size() != 708) {
        std::printf("feature block of %s: %u bytes\n", e->Record().name, unsigned(block.size()));
        return 1;
      }
      all.insert(all.end(), block.begin(), block.end());
    }
    WriteFile(out + "\\features.bin", all.data(), all.size());
    WriteFile(out + "\\weights.bin", weights.data(), sizeof(double) * weights.size());
    WriteFile(out + "\\scores.bin", scores.data(), sizeof(double) * scores.size());
    std::string names;
    for (const std::string& n : ranked) names += n + "\n";
    WriteFile(out + "\\ranked.txt", names.data(), names.size());
    std::printf("exported to %s (the pictures stay in %s)\n", out.c_str(), photos.c_str());
  }
  for (PhxFeature* f : sets) delete f;
  album->DeleteAllItems();
  if (!exportDir || !*exportDir) RemoveTree(dir);
  return 0;
}
