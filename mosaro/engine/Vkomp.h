// The engine's facade, the one object the program holds: it creates and owns the core and
// forwards each request to it. CVkompWrap is the program-side subclass whose members
// forward to the facade; the program creates it by its run-time class name.
#pragma once
#include "mosaro/engine/VkCore.h"

class CVkomp : public CDocument {
  DOCVIEW_DECLARE_DYNCREATE(CVkomp)
 public:
  CVkomp();
  ~CVkomp() override;
  BOOL OnNewDocument() override { return CDocument::OnNewDocument() ? 1 : 0; }

  void SetCallback(CVkCallback* callback) { core_->callback = callback; }
  CKpic* GetPhoto(int index) { return core_->GetPhotoAt(index); }
  int GetPhotoCount() { return core_->GetPhotoCount(); }
  void AddPhoto(CString path) { core_->AddPhoto(path); }
  void SortPhotos() { core_->SortFixedFirst(); }
  int FindPhoto(const CString& path) { return core_->FindPhoto(path); }
  int GetFixedCount() { return core_->fixedCount; }
  int RemovePhoto(int index) { return core_->RemovePhoto(index); }
  void MovePhotoToEnd(const CString& path) { core_->MovePhotoToEnd(path); }
  void SetMethod(int code) { core_->SetMethod(code); }
  int GetMethod() { return core_->GetMethod(); }
  int RotateLayout(CPoint point, double angle) { return core_->RotateLayout(point, angle); }
  int MoveOrigin(CPoint point, double angle) { return core_->MoveOrigin(point, angle); }
  int Compose() { return core_->Compose(); }
  int SetLayoutFrame(CRect cells) { return core_->SetLayoutFrame(cells); }
  void SetPhotoGridPos(CKpic* photo, int x, int y) {
    if (photo) photo->layoutCell = CPoint(x, y);
  }
  void UpdateBounds() { core_->UpdateBounds(); }
  CRect GetBounds() { return core_->bounds; }
  CRect GetPhotoRect(CKpic* photo) { return core_->GetPhotoRect(photo); }
  BOOL IsAngleAcceptable(CKpic* photo) { return core_->IsAngleAcceptable(photo); }
  void CancelAllLayouts() { core_->CancelAllLayouts(); }
  void ClearTentative() { core_->ClearTentative(); }
  int ExamineImages() { return core_->ExamineImages(); }
  int GetProgressState() { return core_->progressState; }
  void SetProgressState(int state) { core_->progressState = state; }
  int PrepareOutput(int left, int top, int right, int bottom, int width, int shape, int height = 0);
  int RenderStrip(int strip, CArray<uint32_t, uint32_t>& buffer) { return core_->RenderStrip(strip, buffer); }
  int GetEdgeBrightening() { return core_->edgeBrightening; }
  void SetEdgeBrightening(int strength) { core_->edgeBrightening = strength; }
  BOOL HitTestPhoto(CKpic* photo, int x, int y, int size, int margin) {
    return core_->HitTestPhoto(photo, x, y, size, margin);
  }
  CPoint MapPoint(CKpic* photo, int x, int y) { return core_->MapPoint(photo, x, y); }

  // For the engine's own tests and the benchmark driver: the core behind the facade.
  CVkCore* Core() { return core_; }

 private:
  CVkCore* core_;
};

class CVkompWrap : public CVkomp {
  DOCVIEW_DECLARE_DYNCREATE(CVkompWrap)
 public:
  ~CVkompWrap() override {}
  BOOL OnNewDocument() override { return CVkomp::OnNewDocument() ? 1 : 0; }
  // The photo registered under the path, or null.
  CKpic* GetPhotoByPath(const CString& path) {
    int i = FindPhoto(path);
    return i < 0 ? nullptr : GetPhoto(i);
  }
};
