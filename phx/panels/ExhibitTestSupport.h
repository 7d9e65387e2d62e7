// A catalog of reference albums for the auto-browse tests: each album's photos stored in
// its index file and unloaded, as albums are when no window shows them.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/panels/ExhibitData.h"

namespace exhibittest {

struct Albums {
  Albums() : formats(catalogtest::ProgramFormats()), catalog(place.Folders(), formats.get()) {
    picture = place.File("p.bmp");
    catalogtest::WriteBmp24(picture, 8, 8, [](int, int) { return 0x808080u; });
    top = catalog.Root()->GetOrAddChild("Top");
  }

  PhxCategory* Album(const char* name, int photos, PhxGroup* group = nullptr) {
    PhxCategory* album = catalog.NewReferenceAlbum();
    album->SetName(name);
    album->SetGroupId((group ? group : top)->Id());
    for (int i = 0; i < photos; ++i) album->Items().Append(new PhxItemInfo(album, picture.c_str()));
    album->SetChanged();
    album->SaveItems();
    album->DeleteAllItems();
    names[album] = name;
    return album;
  }

  // The grid as text: "a0 a1 -" (album name and index, "-" for an empty cell).
  std::string Grid(const PhxExhibit::ExhibitData& d) {
    std::string s;
    for (int i = 0; i < d.CellCount(); ++i) {
      if (i) s += ' ';
      s += d.CellAlbum(i) ? names[d.CellAlbum(i)] + std::to_string(d.CellIndex(i)) : "-";
    }
    return s;
  }

  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  PhxData catalog;
  std::string picture;
  PhxGroup* top = nullptr;
  std::map<PhxCategory*, std::string> names;
};

}  // namespace exhibittest
