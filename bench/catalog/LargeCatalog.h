// The large catalog of the benchmarks: 1,000 albums of 100 entries each (one folder album
// registered from 100 small pictures, with memo and keywords, its index file copied for the
// 999 others), made once per run in a scratch folder under the temporary folder, and the
// helpers it needs. Shared by the catalog's and the search's benchmarks.
#pragma once
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "albumconverters/XTDList.h"

namespace catalogbench {

constexpr int kAlbums = 1000;
constexpr int kEntriesPerAlbum = 100;

inline std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return WithoutBackslash(GetFolderOf(path));
}

inline std::string MakeScratch(const char* tag) {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  std::string dir = std::string(base) + "phxbench_" + tag + "_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA((dir + "\\DOC").c_str(), nullptr);
  return dir;
}

inline void RemoveTree(const std::string& dir) { DeleteFolderTree(dir.c_str()); }

inline CatalogFolders FoldersIn(const std::string& dir) {
  CatalogFolders f;
  f.indexFolder = dir + "\\DOC\\";
  f.catalogPath = f.indexFolder + "PHX.QAK";
  return f;
}

inline XTDList& Formats() {
  static std::unique_ptr<XTDList> list = [] {
    XTDListSetup setup;
    setup.programFolder = ProgramFolder();
    return std::make_unique<XTDList>(setup);
  }();
  return *list;
}

// A picture of w x h, 24 bits, with smooth gradients and some texture.
inline void MakePicture(ImageRecord& pic, int w, int h) {
  uint32_t noise = 12345;
  catalogtest::MakePicture24(pic, w, h, [&](int x, int y) {
    noise = noise * 1103515245u + 12345u;
    const uint32_t n = (noise >> 16) & 15;
    const uint32_t red = ((x + y) / 16 * 37 + n) & 255;
    const uint32_t green = (y * 255 / h + n) & 255;
    const uint32_t blue = x * 255 / w;
    return red << 16 | green << 8 | blue;
  });
}

// 1,000 albums of 100 entries each: one album registered from 100 small pictures, its index
// file copied for the 999 others (all at the same folder).
struct LargeCatalog {
  std::string dir;
  CatalogFolders folders;
  LargeCatalog() : dir(MakeScratch("catalog")), folders(FoldersIn(dir)) {
    const std::string photos = dir + "\\photos";
    CreateDirectoryA(photos.c_str(), nullptr);
    ImageRecord pic;
    MakePicture(pic, 320, 240);
    for (int i = 0; i < kEntriesPerAlbum; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "\\IMG_%04d.BMP", i);
      WriteImageFile(Formats(), (photos + name).c_str(), nullptr, pic, 0, nullptr, nullptr);
    }
    FreeImage(pic);
    PhxData catalog(folders, &Formats());
    PhxCategory* first = catalog.NewFolderAlbum("写真", photos.c_str(), nullptr);
    for (PhxItemInfo* item = first->Items().First(); item; item = static_cast<PhxItemInfo*>(item->Next())) {
      item->SetMemo("海辺で撮った写真");
      item->AddKeyword("夏");
      item->AddKeyword("旅行");
    }
    first->SaveItems();
    const std::string source = first->GetItemFilePath();
    PhxGroup* group = catalog.GetOrAddGroupPath("家族\\旅行");
    first->SetGroupId(group->Id());
    for (int i = 1; i < kAlbums; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "写真%d", i);
      PhxCategory* album = catalog.NewAlbumFromRecord(*first, name, photos.c_str());
      CopyFileA(source.c_str(), album->GetItemFilePath().c_str(), FALSE);
    }
  }
  ~LargeCatalog() { RemoveTree(dir); }
};

inline LargeCatalog& Large() {
  static LargeCatalog large;
  return large;
}

}  // namespace catalogbench
