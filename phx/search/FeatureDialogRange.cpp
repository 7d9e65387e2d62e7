/*
 * Fills a combo with the catalog's groups and albums and builds a vector of ids in step with it,
 * so that an item's position in the list finds its id.
 */
#include "phx/search/FeatureDialogRange.h"

#include <string>

#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"

namespace {

struct Filler {
  HWND combo;
  std::vector<int32_t>* ids;
  int depth;
};

void AddItem(Filler& f, const std::string& text, int32_t id) {
  ::SendMessageA(f.combo, CB_ADDSTRING, 0, (LPARAM)text.c_str());
  // The combo must be unsorted: CBS_SORT would move items away from the positions of their ids.
  f.ids->push_back(id);
}

bool AddAlbum(PhxGroup*, PhxCategory* album, void* context) {
  Filler& f = *static_cast<Filler*>(context);
  // Albums stand one step deeper than their group: at depth 1 the group gets 2 spaces and its
  // albums 4.
  AddItem(f, std::string(2 * (f.depth + 1), ' ') + album->Name(), album->Id());
  return true;
}

void AddGroup(Filler& f, PhxGroup* group) {
  AddItem(f, std::string(2 * f.depth, ' ') + group->Name(), (int32_t)group->Id());
  group->FindAlbumIf(AddAlbum, &f);
  ++f.depth;
  for (int i = 0; i < group->ChildCount(); ++i) AddGroup(f, group->ChildGroup(i));
  --f.depth;
}

}  // namespace

std::vector<int32_t> RangeChoices(PhxData& catalog, HWND combo) {
  std::vector<int32_t> ids;
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  Filler f{combo, &ids, 0};
  AddItem(f, "すべての分類", kRangeAllAlbums);
  if (catalog.Root()) AddGroup(f, catalog.Root());
  return ids;
}
