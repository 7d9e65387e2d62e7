// The live preview of a filter dialog: while it is on, the filter's whole target shows the
// filter with the dialog's current parameters, applied from the run's unfiltered backup;
// turned off, the target holds the backup again. The filter's appliedByPreview tells the
// run whether the target already holds the filtered pixels when the dialog ends with OK.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "rtx/filters/effects/FilterTable.h"

// The controls both dialog bases share: the sample and the live preview's check box.
constexpr int kFilterSampleId = 4503;
constexpr int kFilterLivePreviewId = 4506;

class FilterPreview {
 public:
  explicit FilterPreview(FilterClass* filter);
  virtual ~FilterPreview() = default;
  FilterPreview(const FilterPreview&) = delete;
  FilterPreview& operator=(const FilterPreview&) = delete;

  // Applies (on) or restores (off) when on differs from the state.
  void SetState(bool on);
  bool IsOn() const { return state_ != 0; }
  // Applies again while on; 0 and nothing done while off.
  int32_t Update();
  // One step: the backup over the target, then the filter when on. 1 done, 0 failed (the
  // target then holds the backup again and the run applies the filter itself).
  int32_t Apply(bool on);

 private:
  uint8_t state_ = 0;
  FilterClass* filter_;
};

// The live preview as both dialog bases hold it: none until attached, then switched by
// the dialog's check box 4506.
class LivePreviewSwitch {
 public:
  // A second attach keeps the first live preview.
  void Attach(FilterClass* filter);
  void Set(bool on);
  bool IsOn() const;
  int32_t Update();
  // The check box's state into the live preview (the dialog's command 4506).
  void FollowCheckBox(HWND dialog);

 private:
  std::unique_ptr<FilterPreview> preview_;
};

// What a live preview step redraws; the document installs its own (tests count the calls).
struct FilterPreviewHost {
  // The floating selection's outline: whether it marches, and stopping or restarting it.
  bool (*outlineRunning)();
  void (*setOutlineBlink)(bool on);
  // Redraws the floating selection's rectangle (floating) or recomposes and redraws the
  // whole current picture.
  void (*redraw)(bool floating);
};
// null restores the document's own.
void SetFilterPreviewHost(const FilterPreviewHost* host);
