// "類似検索" (dialog 12400): where to look for photos like the chosen one, how many to extract
// and which likeness counts (a preset or, for "その他", five feature checks).
#pragma once
#include <cstdint>
#include <vector>

#include "phx/controls/GroupTreeCombo.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/core/base/SimilarSearchSettings.h"

class PhxCategory;
class PhxData;
class RNumEdit;
class TUpDown;

enum FeatureDialogId : int {
  kFeatureDialog = 12400,
  kFeatureRange = 12402,
  kFeatureSubgroups = 12403,
  kFeatureCount = 12406,
  kFeatureCountUpDown = 12407,
  kFeaturePerson = 12410,
  kFeatureBuilding = 12411,
  kFeatureLandscape = 12412,
  kFeatureOther = 12413,
  kFeatureCheckFirst = 12414,  // to 12418: the five features
};

class FeatureDialog : public PhxDialogBase {
 public:
  FeatureDialog(TWindow* parent, PhxData& catalog, PhxCategory* startAlbum);

  void SetupWindow() override;
  void CmOk() override;

  // The range combo's record: the group or album chosen, or the "ﾌｫﾙﾀﾞ" node (the
  // select-all flag with the root group's id).
  const GroupComboSetup& Selection() const { return selection_; }
  int32_t Preset() const { return preset_; }

 private:
  static void RangeChanged(GroupTreeCombo* combo, bool cancelled);
  void UpdateSubgroupCheck();
  void BnPreset();
  void ApplyPreset();
  void SaveChecks();
  int32_t PresetFromButtons() const;

  PhxData& catalog_;
  RNumEdit* count_;
  TUpDown* upDown_;
  GroupComboSetup selection_{};
  GroupTreeCombo* range_;
  int32_t preset_;
  int32_t checks_[5];

  DECLARE_RESPONSE_TABLE(FeatureDialog);
};
