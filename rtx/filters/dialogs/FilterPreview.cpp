/*
 * Switches a filter's result in and out of its own target picture. A check box or a parameter
 * change comes in through LivePreviewSwitch, which passes it to the FilterPreview it owns and does
 * nothing while none is attached. Apply then rebuilds the target from the backup, runs the filter
 * when on, and redraws through the callbacks in gHost. It leaves appliedByPreview in the filter to
 * record whether the target holds filtered pixels.
 */
#include "rtx/filters/dialogs/FilterPreview.h"

#include <cstring>

#include "rtx/core/base/Cursors.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectTools.h"

namespace {

bool OutlineRunning() {
  return TheToolHost.floatOutlineActive && TheToolHost.floatOutlineActive();
}

void RedrawDocument(bool floating) {
  VDefData* document = ActiveImageDocument();
  if (!floating && document && document->Layers()) document->Layers()->CompositeAndRefresh(nullptr);
  // The floating pixels are drawn into the picture where they lie.
  if (floating) ShowFloatingChange();
  else InvalidatePictRect(nullptr);
}

const FilterPreviewHost kDocumentHost = {OutlineRunning, SetFloatingSelectionBlink, RedrawDocument};
FilterPreviewHost gHost = kDocumentHost;

}  // namespace

void SetFilterPreviewHost(const FilterPreviewHost* host) { gHost = host ? *host : kDocumentHost; }

FilterPreview::FilterPreview(FilterClass* filter) : filter_(filter) {
  if (filter_) filter_->appliedByPreview = 0;
}

void FilterPreview::SetState(bool on) {
  if (on == (state_ != 0)) return;
  Apply(on);
  // The state follows the request even when Apply returned 0, so a later Update tries the filter
  // again.
  state_ = on ? 1 : 0;
}

int32_t FilterPreview::Update() { return state_ ? Apply(true) : 0; }

int32_t FilterPreview::Apply(bool on) {
  if (!filter_) return 0;
  Colorpctldef* target = filter_->target;
  const uint8_t* backup = filter_->backup;
  // Widened before multiplying, so a large picture does not overflow 32 bits.
  const int64_t bytes = target ? (int64_t)target->rowBytes * target->height : 0;
  if (!target || !target->pixels || !backup || bytes <= 0) return 0;

  const bool floating = filter_->floating != 0;
  // Read before the outline is stopped, so that only an outline that was running is restarted
  // below.
  const bool outlineWasRunning = floating && gHost.outlineRunning && gHost.outlineRunning();
  if (floating && gHost.setOutlineBlink) gHost.setOutlineBlink(false);
  BeginWaitCursor();
  // Starting from the backup keeps repeated updates from filtering pixels that are already
  // filtered.
  std::memmove(target->pixels, backup, (size_t)bytes);
  int32_t result = 1;
  if (on) {
    result = filter_->Apply(nullptr);
    filter_->appliedByPreview = 1;
  } else {
    filter_->appliedByPreview = 0;
  }
  // A filter that failed may have written part of the target: the backup goes back, so
  // that the document shows the unfiltered picture and OK applies the filter in full
  // rather than committing a half-filtered, unmasked target.
  if (result == 0) {
    std::memmove(target->pixels, backup, (size_t)bytes);
    filter_->appliedByPreview = 0;
  }
  EndWaitCursor();
  if (outlineWasRunning && gHost.setOutlineBlink) gHost.setOutlineBlink(true);

  // Runs after the restore above, and for a result of exactly 1.
  if (result == 1 && filter_->maskAfterApply) BlendOutsideMask(-1, target, backup);
  if (gHost.redraw) gHost.redraw(floating);
  return result;
}

void LivePreviewSwitch::Attach(FilterClass* filter) {
  if (!preview_) preview_ = std::make_unique<FilterPreview>(filter);
}

void LivePreviewSwitch::Set(bool on) {
  if (preview_) preview_->SetState(on);
}

bool LivePreviewSwitch::IsOn() const { return preview_ && preview_->IsOn(); }

int32_t LivePreviewSwitch::Update() { return preview_ ? preview_->Update() : 0; }

void LivePreviewSwitch::FollowCheckBox(HWND dialog) {
  HWND box = dialog ? ::GetDlgItem(dialog, kFilterLivePreviewId) : nullptr;
  if (preview_ && box) Set(::SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
}
