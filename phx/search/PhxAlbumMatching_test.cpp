// Album matching over a scratch catalog: a folder album of BMP files and reference albums
// that point at them, kept in their index files between the steps as the program keeps
// albums that no window shows.
#include "phx/search/PhxAlbumMatching.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

class AlbumMatching : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i)
      catalogtest::WriteBmp24(FolderFile(i), 4, 3, [i](int x, int) { return uint32_t(0x101010 * (i + 1) + x); });
    photos = catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
    ASSERT_EQ(photos->Items().Count(), 3);
  }
  std::string FolderFile(int i) const { return folder + "\\" + std::to_string(i) + ".bmp"; }
  PhxItemInfo* Photo(int i) {
    for (PhxItemInfo* e = photos->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (std::to_string(i) + ".bmp" == e->Record().name) return e;
    return nullptr;
  }
  PhxCategory* Reference(const std::vector<std::string>& paths, const char* memo = "") {
    PhxCategory* album = catalog.NewReferenceAlbum();
    for (const std::string& p : paths) album->AddPictureWithInfo(p.c_str(), memo, PhxKeyword(), 0);
    album->SaveItems();
    album->DeleteAllItems();
    return album;
  }
  struct Held {
    std::string path, memo;
    bool operator==(const Held& o) const { return path == o.path && memo == o.memo; }
  };
  std::vector<Held> Holds(PhxCategory* album) {
    album->LoadItems();
    std::vector<Held> out;
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      out.push_back({e->FullPath(), e->Memo()});
    album->DeleteAllItems();
    return out;
  }
  std::vector<std::string> Paths(PhxCategory* album) {
    std::vector<std::string> out;
    for (const Held& h : Holds(album)) out.push_back(h.path);
    return out;
  }

  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  std::string folder = place.Folder("写真");
  PhxCategory* photos = nullptr;
};

std::string Upper(std::string s) {
  CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

}  // namespace

// Every reference album holding the photo refers to it, letter case aside; removing takes
// the photo's entries out of them and leaves the rest.
TEST_F(AlbumMatching, ReferringAlbumsAndTheirEntriesRemoved) {
  PhxCategory* upper = Reference({Upper(FolderFile(0))});
  PhxCategory* both = Reference({FolderFile(0), FolderFile(1)});
  PhxCategory* other = Reference({FolderFile(2)});
  PhxAlbumMatching m(Photo(0));
  EXPECT_EQ(m.Referring(), (std::vector<PhxCategory*>{upper, both}));
  m.RemoveReferences();
  EXPECT_TRUE(Paths(upper).empty());
  EXPECT_EQ(Paths(both), std::vector<std::string>{FolderFile(1)});
  EXPECT_EQ(Paths(other), std::vector<std::string>{FolderFile(2)});
}

// A reference entry whose recorded stamp differs from the captured one makes its album
// referring, but stays; a part never matches a file at the same path.
TEST_F(AlbumMatching, OnlyExactIdentitiesAreRemoved) {
  PhxCategory* refs = Reference({FolderFile(0)});
  Photo(0)->Record().date ^= 1;  // the photo album's record is stale
  PhxAlbumMatching stale(Photo(0));
  EXPECT_EQ(stale.Referring(), std::vector<PhxCategory*>{refs});
  stale.RemoveReferences();
  EXPECT_EQ(Paths(refs), std::vector<std::string>{FolderFile(0)});

  Photo(0)->Record().date ^= 1;
  PhxAlbumMatching exact(Photo(0));
  refs->LoadItems();
  PhxItemInfo* e = refs->Items().First();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(exact.Matches(e, false));
  e->Record().flags |= kItemPart;
  EXPECT_FALSE(exact.Matches(e, false));
  refs->DeleteAllItems();
}

// A photo moved onto a path the reference album already holds: the other entry goes and
// the moved entry keeps its place and memo.
TEST_F(AlbumMatching, RelinkReplacesAnEntryAlreadyAtTheNewPath) {
  PhxCategory* refs = Reference({FolderFile(0)}, "旅行");
  refs->LoadItems();
  refs->AddPictureWithInfo(FolderFile(2).c_str(), "古い", PhxKeyword(), 0);
  refs->SaveItems();
  refs->DeleteAllItems();

  PhxAlbumMatching m(Photo(0));
  ASSERT_TRUE(DeleteFileA(FolderFile(2).c_str()));
  ASSERT_TRUE(MoveFileA(FolderFile(0).c_str(), FolderFile(2).c_str()));
  m.Relink(FolderFile(2).c_str());
  EXPECT_EQ(Holds(refs), (std::vector<Held>{{FolderFile(2), "旅行"}}));
}

// A photo renamed in its folder album: the reference entries follow it with their memos;
// a rename the folder refuses (the name is taken) leaves them where they were.
TEST_F(AlbumMatching, RenamedPhotosTakeTheirReferencesAlong) {
  PhxCategory* refs = Reference({FolderFile(0), FolderFile(1)}, "旅行");
  RenameKeepingReferences(*Photo(0), "表紙.bmp", true);
  const std::string renamed = folder + "\\表紙.bmp";
  EXPECT_EQ(Holds(refs), (std::vector<Held>{{renamed, "旅行"}, {FolderFile(1), "旅行"}}));
  EXPECT_ANY_THROW(RenameKeepingReferences(*Photo(1), "2.bmp", true));
  EXPECT_EQ(Holds(refs), (std::vector<Held>{{renamed, "旅行"}, {FolderFile(1), "旅行"}}));
}

// Only the photos the deletion really removed lose their references.
TEST_F(AlbumMatching, MatchedRemoveAppliesToThePhotosThatWent) {
  PhxCategory* refs = Reference({FolderFile(0), FolderFile(1), FolderFile(2)});
  PhxMatchedAlbumRemove remove(photos);
  remove.Add(Photo(0));
  remove.Add(Photo(1));
  EXPECT_EQ(remove.Count(), 2);
  photos->DeleteItem(Photo(1));
  remove.Apply();
  EXPECT_EQ(Paths(refs), (std::vector<std::string>{FolderFile(0), FolderFile(2)}));
}

namespace {

// The program's answer to a relocation, as its view hooks give it.
class RelocationHooks : public CatalogViewHooks {
 public:
  RelocationHooks() { SetViewHooks(this); }
  ~RelocationHooks() override { SetViewHooks(nullptr); }
  void AlbumRelocated(PhxCategory& album, const std::string& oldPath) override { RelinkRelocatedAlbum(album, oldPath); }
};

std::string gFoundFolder;

}  // namespace

// A folder renamed on disk and found again by the user ("…が見つかりません。このフォルダを
// 自分で探しますか？", Yes, the folder chosen): the reference albums holding its photos point
// into the new folder in their index files, memos kept, and entries elsewhere stay as they
// were.
TEST_F(AlbumMatching, AFolderTheUserFindsElsewhereTakesItsReferencesAlong) {
  PhxCategory* refs = Reference({FolderFile(0), FolderFile(2)}, "旅行");
  const std::string elsewhere = place.Folder("別") + "\\0.bmp";
  catalogtest::WriteBmp24(elsewhere, 4, 3, [](int, int) { return 0x808080u; });
  PhxCategory* other = Reference({elsewhere});
  gFoundFolder = folder + "改";
  ASSERT_TRUE(MoveFileA(folder.c_str(), gFoundFolder.c_str()));

  RelocationHooks hooks;
  PhxAppLink link;
  link.title = "PHX";
  SetAppLink(&link);
  InstallAlbumMessages();
  static std::vector<std::string> asked;
  asked.clear();
  SetMessageBoxFunction([](HWND, const char* text, const char*, UINT) {
    asked.push_back(text);
    return IDYES;
  });
  SetLocateChooser([](bool isFolder, std::string& path) {
    if (!isFolder) return false;
    path = gFoundFolder;
    return true;
  });
  const bool found = photos->CheckReachable(true);
  SetLocateChooser(nullptr);
  SetMessageBoxFunction(nullptr);
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
  ASSERT_TRUE(found);
  ASSERT_EQ(1u, asked.size()) << "one question for the folder, none a photo";
  EXPECT_NE(std::string::npos, asked[0].find("このフォルダを自分で探しますか？")) << asked[0];
  EXPECT_EQ(Holds(refs), (std::vector<Held>{{gFoundFolder + "\\0.bmp", "旅行"}, {gFoundFolder + "\\2.bmp", "旅行"}}));
  EXPECT_EQ(Paths(other), std::vector<std::string>{elsewhere});
  refs->LoadItems();
  for (PhxItemInfo* e = refs->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    EXPECT_TRUE(e->FileExists()) << e->FullPath();
  refs->DeleteAllItems();
}
