/*
 * Asks how thumbnails are to be made again and for which albums, then rebuilds them.
 * AskRemakeIconsSettings runs the dialog and copies out its options and target; RemakeThumbnails
 * takes the same two values, gathers the albums they cover and works through them one by one.
 * Inside the dialog the chosen node travels as an id with a select-all flag, kept both in the
 * dialog and in the picker's record, and CmOk turns it into album and group pointers. The rebuild
 * belongs after a true answer only, since false can mean that nothing was chosen.
 */
#include "albumbase/PhxStrings.h"
#include "phx/windows/RemakeIconsDialog.h"

#include <exception>

#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/controls/Progress.h"
#include "phx/core/settings/PaneStyle.h"
#include "phx/windows/PhxCategoryAccess.h"
#include "phx/windows/PhxPane.h"

#include <cstdio>
#include <vector>

namespace {

constexpr unsigned kAskStoreDefaults = 11504;  // "システムに記憶します。よろしいですか？"

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Check(HWND dialog, int id, bool on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

}  // namespace

// The album tree's root is a group like any other here: its sub-groups count when asked for.
bool IsRootGroupOfTree(uint32_t id) { return id == kRootGroupId; }

DEFINE_RESPONSE_TABLE1(GetRemakeIconsPrefsDlg, PhxDialogBase)
  EV_COMMAND(IDOK, CmOk),
  EV_COMMAND(IDC_REMAKE_STORE, CmStore),
END_RESPONSE_TABLE;

GetRemakeIconsPrefsDlg::GetRemakeIconsPrefsDlg(TWindow* parent, PhxData* catalog, PhxCategory* album)
    : PhxDialogBase(IDD_REMAKE_ICONS, parent), catalog_(catalog) {
  const uint32_t bits = album ? album->Record().flags : catalog->Info().thumbnailOptions;
  options_.larger = (bits & kAlbumLargeThumbnails) != 0;
  options_.fewerColours = (bits & kAlbumReducedColours) != 0;
  options_.quality = (bits & kAlbumQualityThumbnails) != 0;
  // This first target seeds the sub-groups box in SetupWindow; CmOk fills target_ afresh from
  // targetId_, which starts at the tree's current node and may name something else.
  if (album) {
    target_.album = album;
    target_.group = album->GetGroup();
    target_.includeSubgroups = 0;
  } else {
    target_.group = catalog->Root();
    target_.includeSubgroups = 1;
  }
  bool root = false;
  targetId_ = GetCurrentNodeId(&root);
  targetSelectAll_ = root;
  targetSetup_.rootText = kAllAlbumsText;
  targetSetup_.selectedId = static_cast<int32_t>(targetId_);
  targetSetup_.selectAll = targetSelectAll_ ? 1 : 0;
  targetSetup_.callerByte = 1;
  targetSetup_.kinds = kTreeFolderAlbums | kTreeReferenceAlbums | kTreePartsAlbums;
  targetSetup_.showEmpty = 1;
  targetSetup_.closed = &TargetClosed;
  targetSetup_.twoTree = 1;
  // The picker gets the address of targetSetup_, not a copy, so the record must stay alive as long
  // as the picker uses it.
  combo_ = new GroupTreeCombo(this, IDC_REMAKE_TARGET, catalog, &targetSetup_);
}

// The picker's record holds the choice; the dialog follows it each time the drop-down closes.
void GetRemakeIconsPrefsDlg::TargetClosed(GroupTreeCombo* combo, bool) {
  if (!combo) return;
  auto* dialog = dynamic_cast<GetRemakeIconsPrefsDlg*>(combo->GetParentO());
  if (!dialog) return;
  const GroupComboSetup& s = dialog->targetSetup_;
  dialog->SetTarget(static_cast<uint32_t>(s.selectedId), s.selectAll != 0);
}

void GetRemakeIconsPrefsDlg::SetupWindow() {
  PhxDialogBase::SetupWindow();
  Check(HWindow, IDC_REMAKE_LARGE, options_.larger);
  Check(HWindow, IDC_REMAKE_FEWER_COLOURS, options_.fewerColours);
  Check(HWindow, IDC_REMAKE_QUALITY, options_.quality);
  Check(HWindow, IDC_REMAKE_SUBGROUPS, target_.includeSubgroups != 0);
  ShowTarget();
}

// Writes the choice to the dialog's fields and the picker's record together, so that the two
// cannot drift apart. Before the window exists only the values are stored; SetupWindow ends with
// ShowTarget, which catches up.
void GetRemakeIconsPrefsDlg::SetTarget(uint32_t id, bool selectAll) {
  targetId_ = id;
  targetSelectAll_ = selectAll;
  targetSetup_.selectedId = static_cast<int32_t>(id);
  targetSetup_.selectAll = selectAll ? 1 : 0;
  if (HWindow) ShowTarget();
}

void GetRemakeIconsPrefsDlg::ShowTarget() {
  // Sub-groups mean nothing for one album, and the root of a tree always takes them.
  const bool album = targetId_ <= kMaxAlbumId;
  ::EnableWindow(::GetDlgItem(HWindow, IDC_REMAKE_SUBGROUPS), !album && !TargetIsTreeRoot());
  if (combo_ && combo_->GetHandle()) ::InvalidateRect(combo_->GetHandle(), nullptr, TRUE);
}

void GetRemakeIconsPrefsDlg::CmStore() {
  if (!AskYesNoResFor(HWindow, MB_ICONQUESTION, kAskStoreDefaults)) return;
  // Goes straight into the catalog's record and leaves options_ alone, so a later Cancel does not
  // take it back.
  uint8_t& bits = catalog_->Info().thumbnailOptions;
  const auto put = [&](uint32_t flag, int id) {
    // Changes one flag and keeps the other bits: with bits 0x05 and a flag of 0x04, a cleared box
    // gives 0x01 and a ticked one 0x05.
    bits = static_cast<uint8_t>(Checked(HWindow, id) ? bits | flag : bits & ~flag);
  };
  put(kAlbumLargeThumbnails, IDC_REMAKE_LARGE);
  put(kAlbumReducedColours, IDC_REMAKE_FEWER_COLOURS);
  put(kAlbumQualityThumbnails, IDC_REMAKE_QUALITY);
}

void GetRemakeIconsPrefsDlg::CmOk() {
  options_.larger = Checked(HWindow, IDC_REMAKE_LARGE);
  options_.fewerColours = Checked(HWindow, IDC_REMAKE_FEWER_COLOURS);
  options_.quality = Checked(HWindow, IDC_REMAKE_QUALITY);
  // Ids up to kMaxAlbumId are looked up as albums, larger ones as groups. An album id that is not
  // found falls to the group branch, and if FindGroup has no match either, the null group makes
  // AskRemakeIconsSettings answer false.
  PhxCategory* album = targetId_ <= kMaxAlbumId ? catalog_->FindAlbum(static_cast<int32_t>(targetId_)) : nullptr;
  if (album) {
    target_.album = album;
    target_.group = album->GetGroup();
    target_.includeSubgroups = 0;
    target_.selectAll = 0;
  } else {
    target_.album = nullptr;
    target_.group = catalog_->FindGroup(targetId_);
    // The || binds tighter than the ?:, so a tree's root gives 1 whatever its disabled box shows.
    target_.includeSubgroups = TargetIsTreeRoot() || Checked(HWindow, IDC_REMAKE_SUBGROUPS) ? 1 : 0;
    target_.selectAll = targetSelectAll_ ? 1 : 0;
  }
  CloseWindow(IDOK);
}

bool AskRemakeIconsSettings(PhxData* catalog, PhxCategory* album, RemakeIconsOptions& options,
                            RemakeIconsTarget& target) {
  // The dialog's constructor reads the catalog at once, so null has to be turned away here.
  if (!catalog) return false;
  try {
    GetRemakeIconsPrefsDlg dialog(nullptr, catalog, album);
    if (dialog.Execute() != IDOK) return false;
    options = dialog.Options();
    target = dialog.Target();
    return target.group != nullptr;
  } catch (...) {
    ShowCaughtException();
  }
  return false;
}

namespace {

// Follows the album's group upwards until it meets the target group. For an album in group C,
// under B, under A: target C matches at the first comparison, target A only with sub-groups, by
// the walk C, B, A.
bool InGroup(PhxData& catalog, const PhxCategory& album, const RemakeIconsTarget& target) {
  if (!target.group) return false;
  if (target.selectAll && album.Kind() == kReferenceAlbum) return false;
  const uint32_t own = album.GetGroupId();
  if (own == target.group->Id()) return true;
  if (!target.includeSubgroups) return false;
  for (PhxGroup* g = catalog.FindGroup(own); g; g = g->ParentGroup())
    if (g->Id() == target.group->Id()) return true;
  return false;
}

void RemakeAlbum(PhxCategory& album, const RemakeIconsOptions& options) {
  AlbumRecord& r = album.Record();
  // A small cell stays small and a large one large at the new thumbnail size.
  const bool small = PaneStyle::FromAlbum(r).sizeSelector != 0;
  album.SetLargeThumbnails(options.larger);
  album.SetReducedColorThumbnails(options.fewerColours);
  album.SetQualityThumbnails(options.quality);
  // 96 is both the small cell of larger thumbnails and the large cell of normal ones, so the
  // number alone does not tell them apart and `small` has to be settled before the options change.
  // Small cells become 96 or 64, large ones 144 or 96.
  const int cell = small ? (options.larger ? 96 : 64) : (options.larger ? 144 : 96);
  album.SetChanged();
  PhxPane* pane = PhxPane::ForAlbum(&album);
  if (pane) {
    pane->SetCellSize(cell);
  } else {
    r.cellSize = cell;
  }
  PhxCategoryAccess access(&album, pane);
  // The marks have to be in place before RefreshAll or UpdateEntries goes through the entries
  // below.
  for (PhxItemInfo* e = album.Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    if (e->IsShown()) e->Record().flags |= kItemForceRefresh;
  if (pane) {
    pane->RefreshAll();
  } else {
    AlbumErrorList errors;
    album.UpdateEntries(nullptr, nullptr, &errors);
  }
}

}  // namespace

void RemakeThumbnails(PhxData* catalog, const RemakeIconsOptions& options, const RemakeIconsTarget& target) {
  if (!catalog) return;
  std::vector<PhxCategory*> albums;
  if (target.album) {
    albums.push_back(target.album);
  } else {
    for (PhxCategory* a = catalog->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
      if (InGroup(*catalog, *a, target)) albums.push_back(a);
  }
  const int count = static_cast<int>(albums.size());
  Progress progress(" 画像の更新中... ", count);
  for (int i = 0; i < count; ++i) {
    PhxCategory* album = albums[static_cast<size_t>(i)];
    char name[300];
    if (count > 1)
      std::snprintf(name, sizeof name, " (%d/%d) %s", i + 1, count, album->Name());
    else
      std::snprintf(name, sizeof name, "%s", album->Name());
    Progress::SetMessage(name, 2);
    try {
      // An album passed over here makes no Step. Step takes an absolute position, so with three
      // albums and the second one skipped, progress goes from 1 of 3 to 3 of 3.
      if (album->Kind() != kReferenceAlbum && !album->LocateItems(false)) continue;
      RemakeAlbum(*album, options);
    } catch (...) {
      ShowCaughtException();
    }
    Progress::Step(i + 1, count);
  }
}
