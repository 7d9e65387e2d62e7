/*
 * Copies the fixed groups' expanded mask and two pane styles between the preferences and the
 * catalog's defaults, one function per direction.
 */
#include "phx/app/CatalogPreferences.h"

#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/settings/PaneStyle.h"
#include "phx/core/settings/PhxPreferences.h"

void GiveCatalogPreferences() {
  FixedGroupExpandedMask() = static_cast<uint32_t>(GetGeneralSettingsA().expandedGroups);
  for (int i = 0; i < 2; ++i) GetPreferenceBlocks().paneStyles[i].ToGroup(DefaultGroupStyle(i));
}

void TakeCatalogPreferences(const PhxData* catalog) {
  GetGeneralSettingsA().expandedGroups = static_cast<int32_t>(FixedGroupExpandedMask());
  // The mask is already stored here, so a null catalog leaves just the pane styles as they were.
  if (!catalog) return;
  // Order matters: slot 0 takes Root()'s style and slot 1 AlbumTreeRoot()'s, matching the index
  // GiveCatalogPreferences passes to DefaultGroupStyle.
  const PhxGroup* roots[2] = {catalog->Root(), catalog->AlbumTreeRoot()};
  for (int i = 0; i < 2; ++i)
    if (roots[i]) GetPreferenceBlocks().paneStyles[i] = PaneStyle::FromGroup(roots[i]->Record());
}
