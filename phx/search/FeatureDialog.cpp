/*
 * Lets the user say where to look for similar photos, how many to list and which features count,
 * and stores the answer in the preference blocks on OK. The constructor reads the stored preset
 * and checks, and SetupWindow brings them to the controls. checks_ holds the user's own choice
 * while a fixed preset shows other ticks in the same boxes, so the boxes have to be saved before
 * ApplyPreset redraws them.
 */
#include "albumbase/PhxStrings.h"
#include "phx/search/FeatureDialog.h"

#include "framework/RNumEdit.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/search/SimilarSearch.h"
#include "phx/search/SearchStrings.h"
#include "platform/classlib/TCommCtrl.h"

DEFINE_RESPONSE_TABLE1(FeatureDialog, PhxDialogBase)
  EV_COMMAND(IDOK, CmOk),
  EV_CHILD_NOTIFY(kFeaturePerson, BN_CLICKED, BnPreset),
  EV_CHILD_NOTIFY(kFeatureBuilding, BN_CLICKED, BnPreset),
  EV_CHILD_NOTIFY(kFeatureLandscape, BN_CLICKED, BnPreset),
  EV_CHILD_NOTIFY(kFeatureOther, BN_CLICKED, BnPreset),
END_RESPONSE_TABLE;

FeatureDialog::FeatureDialog(TWindow* parent, PhxData& catalog, PhxCategory* startAlbum)
    : PhxDialogBase(kFeatureDialog, parent), catalog_(catalog) {
  count_ = new RNumEdit(this, kFeatureCount);
  upDown_ = new TUpDown(this, kFeatureCountUpDown, count_);
  selection_.rootText = kAllAlbumsText;
  selection_.selectedId = startAlbum ? startAlbum->Id() : 0;
  selection_.callerByte = 1;
  selection_.kinds = kTreeFolderAlbums | kTreeReferenceAlbums | kTreePartsAlbums;
  selection_.showEmpty = 1;
  selection_.closed = RangeChanged;
  selection_.twoTree = 1;
  range_ = new GroupTreeCombo(this, kFeatureRange, &catalog, &selection_);
  const SimilarSearchSettings& s = GetPreferenceBlocks().similarSearch;
  preset_ = s.preset;
  for (int i = 0; i < 5; ++i) checks_[i] = s.checks[i];
}

void FeatureDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  // Only the sub-group flag is taken from the stored range; the scope shown comes from the album
  // handed to the constructor.
  const SimilarRange range = ReadSimilarRange(GetPreferenceBlocks().search);
  CheckDlgButton(GetHandle(), kFeatureSubgroups, range.includeSubgroups == 1 ? BST_CHECKED : BST_UNCHECKED);
  UpdateSubgroupCheck();
  count_->SetRange(kSimilarCountMin, kSimilarCountMax);
  upDown_->SetRange(kSimilarCountMin, kSimilarCountMax);
  SendDlgItemMessage(kFeatureCount, EM_LIMITTEXT, 3);
  const int32_t count = GetPreferenceBlocks().similarSearch.count;
  count_->SetValue(count);
  upDown_->SetPos(count);
  // The preset is added to the first button's id, so 2 gives 12410 + 2 = 12412. A stored value out
  // of range would name a control outside the four buttons and becomes 0.
  const int preset = preset_ >= 0 && preset_ <= kSimilarPresetOther ? preset_ : 0;
  CheckRadioButton(GetHandle(), kFeaturePerson, kFeatureOther, kFeaturePerson + preset);
  // Needs the radio button set above, because it reads the preset back from the buttons.
  ApplyPreset();
  FitComboLists();
}

// A static callback gets only the combo, so the dialog is found through the combo's parent. A
// cancelled choice leaves the sub-group box as it is.
void FeatureDialog::RangeChanged(GroupTreeCombo* combo, bool cancelled) {
  if (cancelled || !combo) return;
  if (auto* dialog = dynamic_cast<FeatureDialog*>(combo->GetParentO())) dialog->UpdateSubgroupCheck();
}

// Sub-groups can be searched only from a group; the catalog's root chosen as a node searches
// them all anyway.
void FeatureDialog::UpdateSubgroupCheck() {
  bool enable = IsGroupId(selection_.selectedId);
  if (enable && !selection_.selectAll && catalog_.Root() &&
      (uint32_t)selection_.selectedId == catalog_.Root()->Id())
    enable = false;
  ::EnableWindow(GetDlgItem(kFeatureSubgroups), enable);
}

int32_t FeatureDialog::PresetFromButtons() const {
  for (int i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(GetHandle(), kFeaturePerson + i) == BST_CHECKED) return i;
  return kSimilarPresetOther;
}

void FeatureDialog::SaveChecks() {
  for (int i = 0; i < 5; ++i) checks_[i] = IsDlgButtonChecked(GetHandle(), kFeatureCheckFirst + i) == BST_CHECKED ? 1 : 0;
}

// preset_ still names the button that was on before the click, so when the user leaves the free
// choice the boxes are saved before they are overwritten.
void FeatureDialog::BnPreset() {
  if (preset_ == kSimilarPresetOther) SaveChecks();
  ApplyPreset();
}

void FeatureDialog::ApplyPreset() {
  preset_ = PresetFromButtons();
  SimilarSearchSettings shown;
  shown.preset = preset_;
  for (int i = 0; i < 5; ++i) shown.checks[i] = checks_[i];
  const FeatureWeights w = WeightsForPreset(shown);
  const bool other = preset_ == kSimilarPresetOther;
  for (int i = 0; i < 5; ++i) {
    // For a fixed preset a box is ticked where its weight is not 0.0. checks_ stays untouched, so
    // going back to the free choice shows the user's own ticks again.
    const bool on = other ? checks_[i] == 1 : w[i] != 0.0;
    CheckDlgButton(GetHandle(), kFeatureCheckFirst + i, on ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(GetDlgItem(kFeatureCheckFirst + i), other);
  }
}

void FeatureDialog::CmOk() {
  if (PresetFromButtons() == kSimilarPresetOther) {
    bool any = false;
    // The boxes are asked rather than checks_, which lags behind the latest clicks until
    // SaveChecks runs.
    for (int i = 0; i < 5; ++i) any |= IsDlgButtonChecked(GetHandle(), kFeatureCheckFirst + i) == BST_CHECKED;
    if (!any) {
      ShowMessageRes(kStrSimilarNoDetail, GetHandle());
      return;
    }
  }
  // A count outside 1 to 100 is refused with the range it must lie in, the field selected
  // for the user to type over; nothing of the dialog is kept meanwhile.
  if (!count_->CanClose()) return;
  SimilarRange range;
  range.includeSubgroups = IsDlgButtonChecked(GetHandle(), kFeatureSubgroups) == BST_CHECKED ? 1 : 0;
  range.scopeId = selection_.selectedId;
  range.allAlbums = selection_.selectAll;
  WriteSimilarRange(GetPreferenceBlocks().search, range);

  // The count as typed (within 1 to 100, checked above): it sizes the ranked list.
  char text[16] = {};
  ::GetWindowTextA(GetDlgItem(kFeatureCount), text, sizeof text);
  const int32_t count = ParseWholeNumber(text);
  // ApplyPreset redraws the boxes from checks_, so the current ticks must be in checks_ first or
  // they would be lost.
  if (preset_ == kSimilarPresetOther) SaveChecks();
  ApplyPreset();
  if (preset_ == kSimilarPresetOther) SaveChecks();
  SimilarSearchSettings& s = GetPreferenceBlocks().similarSearch;
  s.count = count;
  s.preset = preset_;
  // With a fixed preset these are the ticks last kept for the free choice, not the ones on the
  // screen.
  for (int i = 0; i < 5; ++i) s.checks[i] = checks_[i];
  PhxDialogBase::CmOk();
}
