// Shared by the album-window tests: a catalog in a scratch folder with the program folder's
// format plug-ins, and a folder album of pictures made for the test.
#pragma once
#include <memory>
#include <string>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"

namespace windowstest {

struct AlbumPlace {
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};

  // A folder album "写真" of count w x h BMP files, pixel (x, y) coloured colour(x, y).
  template <class F>
  PhxCategory* FolderAlbum(int count, int w, int h, F colour) {
    const std::string folder = place.Folder("写真");
    for (int i = 0; i < count; ++i)
      catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + ".bmp", w, h, colour);
    return catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
  }
};

}  // namespace windowstest
