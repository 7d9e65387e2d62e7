// The list of the registered source photos beside the stage's picture. Its items carry
// each photo's id; everything shown is drawn from the photo at paint time: the thumbnail,
// the name (the full path in the detail view), "W × H ﾄﾞｯﾄ" and the file's time, in a
// colour that tells whether the photo is fixed in the composition, on the layout grid or
// not yet used. A column header click sorts by that column (again: the other way round).
#pragma once
#include <windows.h>

#include "mosaro/app/CMosaroDoc.h"
#include "platform/Scoped.h"
#include "platform/classlib/docview/CCtrls.h"

namespace mosaro {

class CPhotoListCtrl : public CListCtrl {
 public:
  static constexpr int kRegistrationOrder = 100;
  CPhotoListCtrl(TWindow* parent, int id, int x, int y, int w, int h);
  // The list of a form's template.
  CPhotoListCtrl(TWindow* parent, int resourceId);
  ~CPhotoListCtrl() override;

  // Sets the list up over the document's photos with the document's settings; false when
  // the drawing DCs cannot be made.
  bool Bind(CMosaroDoc& doc);
  bool AddPhotoItem(int photoIndex);
  bool DeletePhotoItem(int photoIndex);
  // Selects and focuses the photo's item; negative when it has none.
  int SelectPhotoItem(int photoIndex, bool makeVisible);
  // The engine index of the focused and selected item, -1 for none.
  int GetSelectedPhotoIndex() const;
  CKpic* PhotoAt(int item) const;
  int PhotoIndexAt(int item) const;
  int ItemOfPhoto(int photoIndex) const;
  // 0 icons, 1 details; other values are ignored.
  void SetViewMode(int mode);
  DWORD GetViewMode() const;
  int ViewModeNumber() const { return (GetViewMode() & LVS_TYPEMASK) == LVS_ICON ? 0 : 1; }
  void Sort();
  // Every photo of the document again, sorted, the selection kept.
  void Refill();
  // A header click: the sort column again turns the order round, another one becomes the
  // sort column, ascending.
  void ClickColumn(int column);
  void GetSettings(PhotoListSettings& settings) const;
  void StoreSettings();
  // Where a context menu asked for at the screen point opens ((-1, -1) from the keyboard);
  // (-1, -1) for no menu.
  POINT GetMenuPosition(POINT screen) const;
  int SortColumn() const { return sortColumn_; }
  bool Descending() const { return descending_; }
  // The order of two photos under the sort column (negative: a first).
  static int ComparePhotos(const CKpic* a, const CKpic* b, int column);

 protected:
  void CleanupWindow() override;

 private:
  CMosaroDoc* doc_ = nullptr;
  ScopedCreateDC work1_, work2_;
  ScopedImageList large_, small_;
  int sortColumn_ = kRegistrationOrder;
  bool descending_ = false;
  bool DrawItem(HDC dc, int item) override;
  void PaintItem(HDC dc, int item);
  LRESULT EvColumnClick(NMHDR& header);
  void EvDestroy();
  DECLARE_RESPONSE_TABLE(CPhotoListCtrl);
};

}  // namespace mosaro
