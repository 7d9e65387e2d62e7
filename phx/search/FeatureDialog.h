// "類似検索" (dialog 12400): where to look for photos like the chosen one, how many to extract
// and which likeness counts (a preset or, for "その他", five feature checks).
#pragma once
#include <cstdint>
#include <vector>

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

// The range combo's selection: the group or album chosen, or the special entry
// "すべての分類" (which stands for the catalog's root group).
struct GroupTreeSelection {
  int32_t selectedId = 0;
  uint8_t specialSelected = 0;
};

class FeatureDialog : public PhxDialogBase {
 public:
  FeatureDialog(TWindow* parent, PhxData& catalog, PhxCategory* startAlbum);

  void SetupWindow() override;
  void CmOk() override;

  const GroupTreeSelection& Selection() const { return selection_; }
  int32_t Preset() const { return preset_; }

 private:
  void FillRangeCombo();
  void CbnRangeChanged();
  void UpdateSubgroupCheck();
  void BnPreset();
  void ApplyPreset();
  void SaveChecks();
  int32_t PresetFromButtons() const;

  PhxData& catalog_;
  RNumEdit* count_;
  TUpDown* upDown_;
  GroupTreeSelection selection_;
  std::vector<int32_t> rangeIds_;  // per combo item: the id, or -1 for "すべての分類"
  int32_t preset_;
  int32_t checks_[5];

  DECLARE_RESPONSE_TABLE(FeatureDialog);
};
