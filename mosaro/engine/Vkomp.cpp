/*
 * Creates and deletes the core, and readies output by resetting progress and loading photo pixels
 * before the core's own preparation starts.
 */
#include "mosaro/engine/Vkomp.h"

DOCVIEW_IMPLEMENT_DYNCREATE(CVkomp, CDocument)
DOCVIEW_IMPLEMENT_DYNCREATE(CVkompWrap, CVkomp)

CVkomp::CVkomp() : core_(new CVkCore) {}

CVkomp::~CVkomp() { delete core_; }

int CVkomp::PrepareOutput(int left, int top, int right, int bottom, int width, int shape, int height) {
  core_->ResetProgress();
  core_->PollProgress();
  core_->LoadAllPhotoPixels();
  return core_->PrepareOutput(left, top, right, bottom, width, shape, height);
}
