#include "phx/windows/RemakeIconsDialog.h"

#include <exception>

#include "phx/core/base/PhxMessages.h"
#include "phx/core/base/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"

namespace {

constexpr unsigned kAskStoreDefaults = 11504;  // "システムに記憶します。よろしいですか？"

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Check(HWND dialog, int id, bool on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

}  // namespace

bool IsRootGroupOfTree(uint32_t id) { return id == kRootGroupId || id == kAlbumTreeRootId; }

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
}

void GetRemakeIconsPrefsDlg::SetupWindow() {
  PhxDialogBase::SetupWindow();
  Check(HWindow, IDC_REMAKE_LARGE, options_.larger);
  Check(HWindow, IDC_REMAKE_FEWER_COLOURS, options_.fewerColours);
  Check(HWindow, IDC_REMAKE_QUALITY, options_.quality);
  Check(HWindow, IDC_REMAKE_SUBGROUPS, target_.includeSubgroups != 0);
  ShowTarget();
}

void GetRemakeIconsPrefsDlg::SetTarget(uint32_t id, bool selectAll) {
  targetId_ = id;
  targetSelectAll_ = selectAll;
  if (HWindow) ShowTarget();
}

void GetRemakeIconsPrefsDlg::ShowTarget() {
  // Sub-groups mean nothing for one album, and the root of a tree always takes them.
  const bool album = targetId_ <= kMaxAlbumId;
  ::EnableWindow(::GetDlgItem(HWindow, IDC_REMAKE_SUBGROUPS), !album && !IsRootGroupOfTree(targetId_));
  std::string name = "すべての分類";
  if (!targetSelectAll_) {
    if (album) {
      if (PhxCategory* a = catalog_->FindAlbum(static_cast<int32_t>(targetId_))) name = a->Name();
    } else if (PhxGroup* g = catalog_->FindGroup(targetId_)) {
      name = g->Name();
    }
  }
  ::SetDlgItemTextA(HWindow, IDC_REMAKE_TARGET, name.c_str());
}

void GetRemakeIconsPrefsDlg::CmStore() {
  if (!AskYesNoResFor(HWindow, MB_ICONQUESTION, kAskStoreDefaults)) return;
  uint8_t& bits = catalog_->Info().thumbnailOptions;
  const auto put = [&](uint32_t flag, int id) {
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
  PhxCategory* album = targetId_ <= kMaxAlbumId ? catalog_->FindAlbum(static_cast<int32_t>(targetId_)) : nullptr;
  if (album) {
    target_.album = album;
    target_.group = album->GetGroup();
    target_.includeSubgroups = 0;
    target_.selectAll = 0;
  } else {
    target_.album = nullptr;
    target_.group = catalog_->FindGroup(targetId_);
    target_.includeSubgroups = IsRootGroupOfTree(targetId_) || Checked(HWindow, IDC_REMAKE_SUBGROUPS) ? 1 : 0;
    target_.selectAll = targetSelectAll_ ? 1 : 0;
  }
  CloseWindow(IDOK);
}

bool AskRemakeIconsSettings(PhxData* catalog, PhxCategory* album, RemakeIconsOptions& options,
                            RemakeIconsTarget& target) {
  if (!catalog) return false;
  try {
    GetRemakeIconsPrefsDlg dialog(nullptr, catalog, album);
    if (dialog.Execute() != IDOK) return false;
    options = dialog.Options();
    target = dialog.Target();
    return target.group != nullptr;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  } catch (...) {
    ShowInternalError();
  }
  return false;
}
