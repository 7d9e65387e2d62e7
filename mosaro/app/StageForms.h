// The stages' forms in the right pane of the main window, each made from its own dialog
// template when its stage is shown and gone when another stage comes: the layout stage's
// photo list, the compose stage's method, edge brightening, photo list and photo
// brightness, and the output stage's shape, size and the button that writes the picture.
// The photo list's display mode, sort order and columns live in the document, so they
// stay what the user made them from one stage to the next.
#pragma once
#include <windows.h>

#include "mosaro/app/FormToolBar.h"
#include "mosaro/app/CMosaroDoc.h"
#include "mosaro/app/PhotoList.h"
#include "mosaro/app/ValueControls.h"
#include "platform/classlib/docview/CFormView.h"

namespace mosaro {

class CMainFrame;

class CBaseFormView : public CFormView {
  DOCVIEW_DECLARE_DYNAMIC(CBaseFormView)
 public:
  void OnInitialUpdate() override;

 protected:
  explicit CBaseFormView(UINT templateId) : CFormView(templateId) {}
  CMosaroDoc* m_pDoc = nullptr;
  CMainFrame* Frame() const;
  // Makes a bar of the form: its picture and button sizes where given (else the small
  // ones), its pictures from the bitmap of the bar's id, its buttons, and places it over the
  // placeholder `buttons` button widths wide and a button high plus extraHeight (it stays
  // where it was made when the placeholder is missing).
  void PlaceToolBar(CFormToolBarCtrl& bar, int images, int count, const ToolButtonEntry* entries, int placeholder,
                    int buttons, int extraHeight, SIZE bitmap = {0, 0}, SIZE button = {0, 0});
  // The scroll origin of the form: where its template's (0, 0) lies in its client area.
  POINT ScrollOrigin() const;
  // The list's context menu (the pop-up of the list menu), shown at the list's position.
  bool ShowListMenu(CPhotoListCtrl& list, HWND from, LPARAM at, int popup);
  bool EvEraseBkgnd(HDC dc);

  DECLARE_RESPONSE_TABLE(CBaseFormView);
};

// The layout stage: the photos "元写真一覧", dragged from here onto the grid.
class CLayoutFormView : public CBaseFormView {
  DOCVIEW_DECLARE_DYNCREATE(CLayoutFormView)
 public:
  CLayoutFormView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  CPhotoListCtrl& List() { return *list_; }

 private:
  CPhotoListCtrl* list_;
  bool initialised_ = false;
  CFormToolBarCtrl* toolBar_;
  int minListWidth_ = 0, minListHeight_ = 0;
  void LayoutForm();
  void EvSize(UINT sizeType, const TSize& size);
  LRESULT EvContextMenu(WPARAM, LPARAM);
  LRESULT EvDropFiles(WPARAM, LPARAM);
  LRESULT EvListBeginDrag(NMHDR& info);
  void CmListIcons() { list_->SetViewMode(0); }
  void CmListDetails() { list_->SetViewMode(1); }
  void CmListRemove();
  void CeListIcons(TCommandEnabler& ce);
  void CeListDetails(TCommandEnabler& ce);
  void CeListRemove(TCommandEnabler& ce) { ce.Enable(list_->GetSelectedPhotoIndex() >= 0); }
  void CeToolBar(TCommandEnabler&) { toolBar_->UpdateButtons(*this); }

  DECLARE_RESPONSE_TABLE(CLayoutFormView);
};

// The compose stage: the method, the edge brightening, the photos and the selected
// photo's brightness, each acting on the engine at once.
class CCompoFormView : public CBaseFormView {
  DOCVIEW_DECLARE_DYNCREATE(CCompoFormView)
 public:
  CCompoFormView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  // 1 when the value was taken (also when nothing changed), 0 when refused.
  int ApplyPhotoBrightness(int index, int value);
  CPhotoListCtrl& List() { return *list_; }

 private:
  CSpinEditButton* edgeSpin_;
  CSpinEditButton* brightnessSpin_;
  CValueSliderCtrl* edgeSlider_;
  CSpinEditCtrl* edgeEdit_;
  CSpinEditCtrl* brightnessEdit_;
  CPhotoListCtrl* list_;
  CValueSliderCtrl* brightnessSlider_;
  bool initialised_ = false;
  CFormToolBarCtrl* listBar_;
  CFormToolBarCtrl* methodBar_;
  // The list's least size, then slider 1011, edit 1012, spin 1014 and static 1010 from the
  // scroll origin.
  int32_t saved_[10] = {};
  void LayoutForm();
  void EvSize(UINT sizeType, const TSize& size);
  LRESULT EvContextMenu(WPARAM, LPARAM);
  LRESULT EvListItemChanged(NMHDR& info);
  void EdgeValueChanged();
  void BrightnessValueChanged();
  void CmMethodLinear() { m_pDoc->SetMethod(11); }
  void CmMethodPanorama() { m_pDoc->SetMethod(21); }
  void CmMethodFisheye() { m_pDoc->SetMethod(31); }
  void CeMethod(TCommandEnabler& ce, int family);
  void CeMethodLinear(TCommandEnabler& ce) { CeMethod(ce, 1); }
  void CeMethodPanorama(TCommandEnabler& ce) { CeMethod(ce, 2); }
  void CeMethodFisheye(TCommandEnabler& ce) { CeMethod(ce, 3); }
  void CmListIcons() { list_->SetViewMode(0); }
  void CmListDetails() { list_->SetViewMode(1); }
  void CeListIcons(TCommandEnabler& ce);
  void CeListDetails(TCommandEnabler& ce);
  void CeListBar(TCommandEnabler&) { listBar_->UpdateButtons(*this); }
  void CeMethodBar(TCommandEnabler&) { methodBar_->UpdateButtons(*this); }
  void CeBrightness(TCommandEnabler& ce);

  DECLARE_RESPONSE_TABLE(CCompoFormView);
};

// The output stage: the shape, the long side in dots (1 to 1600) with the size it gives,
// the recommended size and the button that writes the picture to a file.
class COutputFormView : public CBaseFormView {
  DOCVIEW_DECLARE_DYNCREATE(COutputFormView)
 public:
  COutputFormView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  // The document's long side and the size it gives, each field written only when it
  // reads otherwise (the text being typed stays).
  void ShowOutputSize();
  // The long side typed handed to the document (which keeps it within 1 to 1600).
  void ApplyOutputSize();
  bool PreProcessMsg(MSG& msg) override;

 private:
  bool initialised_ = false;
  CFormToolBarCtrl* shapeBar_;
  CFormToolBarCtrl* fileBar_;
  void ShowSize();
  void EnLongSideChange();
  void CmRecommended();
  void CmShapeRectangle() { m_pDoc->SetOutputShape(0); }
  void CmShapeEllipse() { m_pDoc->SetOutputShape(2); }
  void CeShapeRectangle(TCommandEnabler& ce);
  void CeShapeEllipse(TCommandEnabler& ce);
  void CmOutputToFile();
  void CeOutputToFile(TCommandEnabler& ce) { ce.Enable(m_pDoc->HasFixedPhoto()); }
  void CeShapeBar(TCommandEnabler&) { shapeBar_->UpdateButtons(*this); }
  void CeFileBar(TCommandEnabler&) { fileBar_->UpdateButtons(*this); }

  DECLARE_RESPONSE_TABLE(COutputFormView);
};

}  // namespace mosaro
