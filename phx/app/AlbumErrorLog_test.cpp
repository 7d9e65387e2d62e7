// Failures of an album's update land in the program's error list as one list.
#include "phx/app/AlbumErrorLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"

TEST(AlbumErrorLog, UpdateFailuresGoIntoTheErrorListDialog) {
  catalogtest::CatalogPlace place;
  // Declared before the catalog, which is given its raw pointer, so that it is destroyed after it.
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  const std::string folder = place.Folder("写真");
  catalogtest::WriteBmp24(folder + "\\ok.bmp", 20, 10, [](int, int) { return 0x123456u; });
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
  ASSERT_EQ(album->Items().Count(), 1);
  // Written after the album was made, so the update meets them as new files; at 4 and 3 bytes
  // neither holds even the 14-byte BMP file header.
  catalogtest::Save(folder + "\\bad.bmp", {'B', 'M', 0, 1});
  catalogtest::Save(folder + "\\worse.bmp", {'B', 'M', 7});

  PhxErrorLog log(true, false);
  AlbumErrorLog errors(log);
  album->UpdateEntries(nullptr, nullptr, &errors);
  EXPECT_EQ(log.Caption(), "以下のファイルが更新できませんでした。");
  EXPECT_EQ(log.ColumnTitle(0), "ﾌｧｲﾙ名");
  ASSERT_EQ(log.Count(), 2);
  std::vector<std::string> names;
  for (PhxErrorInfo* e = log.First(); e; e = PhxErrorLog::Next(e)) {
    names.push_back(e->Name());
    EXPECT_FALSE(e->Message().empty());
  }
  // Sorted so that the check does not depend on the order in which the update met the files.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad.bmp", "worse.bmp"}));
  // Neither failure left an entry behind: the album still counts one item.
  EXPECT_EQ(album->Items().Count(), 1);
}
