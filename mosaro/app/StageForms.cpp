/*
 * Runs the control panels of the layout, compose and output stages: photo lists, tool bars,
 * sliders and number fields that all work on one CMosaroDoc. Each form makes its control objects
 * in its constructor but fills and measures them in its first OnInitialUpdate, which then sets
 * initialised_; layout and view updates that come earlier return at once. Input goes into the
 * document or its engine first, and only then to the other views through UpdateViews. The hint
 * passed there packs the kind of change in its low word and, for some kinds, a photo index in its
 * high word, which OnUpdate takes apart again.
 */
#include "mosaro/app/StageForms.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "mosaro/app/CMainFrame.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroRules.h"
#include "platform/classlib/TXOwl.h"
#include "platform/classlib/docview/CDC.h"

namespace mosaro {

namespace {

// The layout form passes a count of 3 and gets all of these; the compose form passes 2 and so goes
// without the remove button. The remove entry therefore has to stay last.
const ToolButtonEntry kListTools[] = {{1, ID_LIST_ICONS, 0}, {1, ID_LIST_DETAILS, 1}, {1, ID_LIST_REMOVE, 2}};
const ToolButtonEntry kMethodTools[] = {{1, ID_METHOD_LINEAR, 0}, {1, ID_METHOD_PANORAMA, 1}, {1, ID_METHOD_FISHEYE, 2}};
const ToolButtonEntry kShapeTools[] = {{1, ID_SHAPE_RECTANGLE, 0}, {1, ID_SHAPE_ELLIPSE, 1}};
const ToolButtonEntry kFileTools[] = {{1, ID_OUTPUT_TO_FILE, 0}};
// The selected photo's brightness: they move below the list together and are off together.
const int kBrightnessControls[] = {IDC_BRIGHTNESS_SLIDER, IDC_BRIGHTNESS_EDIT, IDC_BRIGHTNESS_SPIN, IDC_BRIGHTNESS_LABEL};
// For the bars with large pictures: tooltips, and no divider line drawn above the buttons. The
// file bar has a style of its own, because its words stand beside the picture.
constexpr DWORD kPlainBar = WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_TOP;

int CheckedIf(bool on) { return on ? TCommandEnabler::Checked : TCommandEnabler::Unchecked; }

// The result is in the parent's client coordinates, so it moves as the form scrolls: a control
// laid out at y = 50 reads 20 once the form is scrolled down by 30. Subtracting ScrollOrigin gives
// the laid-out place back. A missing control gives an empty rectangle.
RECT ChildRect(HWND parent, int id) {
  RECT r = {0, 0, 0, 0};
  HWND item = ::GetDlgItem(parent, id);
  if (!item) return r;
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A number as the user typed it: 0 when it is not one.
int ReadNumber(HWND edit) {
  // Text longer than 31 characters is cut to fit, with its terminator, into this buffer.
  char text[32] = {};
  ::GetWindowTextA(edit, text, sizeof text);
  // Leading digits count even when other characters follow: "12ab" reads 12, and an empty field
  // reads 0.
  return std::atoi(text);
}

// Writes the number only when the field reads otherwise.
void ShowNumber(HWND field, unsigned value) {
  // The comparison also ends a loop: writing to an edit control sends EN_CHANGE, which for the
  // long side comes back here through EnLongSideChange and ApplyOutputSize. The second time the
  // field already reads the value and nothing is written. An empty field counts as 0, so a 0 is
  // not written into it.
  if (field && ReadNumber(field) != static_cast<int>(value)) ::SetWindowTextA(field, std::to_string(value).c_str());
}

}  // namespace

// ---- the base ----------------------------------------------------------------------------

DOCVIEW_IMPLEMENT_DYNAMIC(CBaseFormView, CFormView)

DEFINE_RESPONSE_TABLE1(CBaseFormView, CFormView)
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

void CBaseFormView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  // Null when the document is of another class; the forms then never finish their initialisation.
  m_pDoc = dynamic_cast<CMosaroDoc*>(GetDocument());
}

CMainFrame* CBaseFormView::Frame() const { return dynamic_cast<CMainFrame*>(GetParentFrame()); }

bool CBaseFormView::EvEraseBkgnd(HDC dc) {
  RECT client;
  ::GetClientRect(HWindow, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  // True tells Windows that the background has been painted, so no default erasing follows.
  return true;
}

// Creates a bar, gives it pictures and buttons and sets it at the placeholder control of the
// dialog. A bar that cannot be created, whether Create returns false or throws, is left out and
// the form goes on without it.
void CBaseFormView::PlaceToolBar(CFormToolBarCtrl& bar, int images, int count, const ToolButtonEntry* entries,
                                 int placeholder, int buttons, int extraHeight, SIZE bitmap, SIZE button) {
  try {
    if (!bar.Create()) return;
  } catch (const TXOwl&) {
    return;
  }
  // The tool bar control wants both sizes before the first bitmap or button is added. A width of 0
  // skips the call.
  if (bitmap.cx > 0) bar.SetBitmapSize(bitmap.cx, bitmap.cy);
  if (button.cx > 0) bar.SetButtonSize(button.cx, button.cy);
  // The bar's own control id serves as the id of its bitmap too, so the two must be kept equal.
  bar.AddBitmap(images, bar.Attr.Id);
  bar.AddButtonEntries(count, entries);
  bar.AutoSize();
  bar.PlaceAt(::GetDlgItem(HWindow, placeholder), buttons, extraHeight);
}

// Where the form's top left corner lies in client coordinates: (0, 0) unscrolled, (0, -30) when
// scrolled down by 30. Added to a laid-out position it gives the present one.
POINT CBaseFormView::ScrollOrigin() const {
  return POINT{-::GetScrollPos(HWindow, SB_HORZ), -::GetScrollPos(HWindow, SB_VERT)};
}

// The result says whether the message belonged to the list, not whether a menu appeared: false
// sends the caller to the default processing, while a list message without a menu still counts as
// handled. popup picks the submenu, 0 for the layout form and 1 for the compose form.
bool CBaseFormView::ShowListMenu(CPhotoListCtrl& list, HWND from, LPARAM lp, int popup) {
  if (from != list.HWindow) return false;
  // From the keyboard at the selected item; none outside the list.
  const POINT at = list.GetMenuPosition(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
  if (at.x < 0 || at.y < 0) return true;
  HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_LIST_POPUP));
  if (!menu) return true;
  // The menu's owner receives its commands, so they arrive at the frame; the form stands in only
  // when there is no frame.
  CFrameWnd* frame = GetParentFrame();
  ::TrackPopupMenu(::GetSubMenu(menu, popup), TPM_RIGHTBUTTON, at.x, at.y, 0, frame ? frame->HWindow : HWindow, nullptr);
  ::DestroyMenu(menu);
  return true;
}

// ---- the layout form ---------------------------------------------------------------------

DOCVIEW_IMPLEMENT_DYNCREATE(CLayoutFormView, CBaseFormView)

DEFINE_RESPONSE_TABLE1(CLayoutFormView, CBaseFormView)
  EV_WM_SIZE,
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenu),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_NOTIFY(IDC_PHOTO_LIST, LVN_BEGINDRAG, EvListBeginDrag),
  EV_COMMAND(ID_LIST_ICONS, CmListIcons),
  EV_COMMAND_ENABLE(ID_LIST_ICONS, CeListIcons),
  EV_COMMAND(ID_LIST_DETAILS, CmListDetails),
  EV_COMMAND_ENABLE(ID_LIST_DETAILS, CeListDetails),
  EV_COMMAND(ID_LIST_REMOVE, CmListRemove),
  EV_COMMAND_ENABLE(ID_LIST_REMOVE, CeListRemove),
  EV_COMMAND_ENABLE(IDC_LIST_TOOLBAR, CeToolBar),
END_RESPONSE_TABLE;

CLayoutFormView::CLayoutFormView() : CBaseFormView(IDD_LAYOUT_FORM) {
  list_ = new CPhotoListCtrl(this, IDC_PHOTO_LIST);
  toolBar_ = new CFormToolBarCtrl(this, IDC_LIST_TOOLBAR);
  // The bar is not to be made along with the other controls; PlaceToolBar creates it.
  toolBar_->DisableAutoCreate();
}

void CLayoutFormView::OnInitialUpdate() {
  CBaseFormView::OnInitialUpdate();
  if (!initialised_ && m_pDoc) {
    const RECT r = ChildRect(HWindow, IDC_PHOTO_LIST);
    // The size from the dialog template, read before anything is resized, becomes the smallest
    // size LayoutForm gives the list.
    minListWidth_ = r.right - r.left;
    minListHeight_ = r.bottom - r.top;
    list_->Bind(*m_pDoc);
    PlaceToolBar(*toolBar_, 3, 3, kListTools, IDC_LIST_TOOLS_LAYOUT_PLACE, 3, 0);
    // Must be set before LayoutForm below, which does nothing without it.
    initialised_ = true;
    ::DragAcceptFiles(HWindow, TRUE);
  }
  LayoutForm();
}

// Stretches the list to the client area, keeping its left margin on the right and at the bottom as
// well. With a margin of 8 and a template width of 150, a client width of 200 gives 200 - 16 =
// 184, and one of 120 leaves the list at 150.
void CLayoutFormView::LayoutForm() {
  if (!initialised_) return;
  RECT c;
  ::GetClientRect(HWindow, &c);
  const RECT r = ChildRect(HWindow, IDC_PHOTO_LIST);
  const POINT o = ScrollOrigin();
  const int margin = r.left - o.x;
  const int w = std::max<int>(minListWidth_, c.right - 2 * margin);
  // The top is taken without the scrolling, so that the height does not change with the scroll
  // position.
  const int h = std::max<int>(minListHeight_, c.bottom - (r.top - o.y) - margin);
  ::MoveWindow(list_->HWindow, r.left, r.top, w, h, TRUE);
}

void CLayoutFormView::EvSize(UINT sizeType, const TSize& size) {
  // The base class handles the new size first; LayoutForm then reads the scroll position as it
  // stands afterwards.
  CFormView::EvSize(sizeType, size);
  LayoutForm();
}

void CLayoutFormView::OnUpdate(CView*, LPARAM hint, CObject*) {
  if (!initialised_) return;
  // The hint 0x00050001 means index 5 and kind 1, a photo added. Kinds without an index ignore
  // this value.
  const int index = static_cast<int>(hint >> 16 & 0xFFFF);
  switch (hint & 0xFFFF) {
    case 0: case 12: case 13: list_->Invalidate(); break;
    // Photos registered or taken out in a batch, the grid restored.
    case 3: case 4: case 15: list_->Refill(); break;
    case 1: list_->AddPhotoItem(index); break;
    case 2: list_->DeletePhotoItem(index); break;
    case 14: list_->SelectPhotoItem(index, true); break;
    // Other kinds change nothing in the list, such as 6, the edge brightening sent by the compose
    // form.
    default: break;
  }
}

void CLayoutFormView::CeListIcons(TCommandEnabler& ce) { ce.SetCheck(CheckedIf(list_->ViewModeNumber() == 0)); }
void CLayoutFormView::CeListDetails(TCommandEnabler& ce) { ce.SetCheck(CheckedIf(list_->ViewModeNumber() == 1)); }

void CLayoutFormView::CmListRemove() {
  const int index = list_->GetSelectedPhotoIndex();
  if (index < 0) return;
  // A drag from the list holds on to a photo by its path, so it is ended before a photo is taken
  // out.
  m_pDoc->EndListDrag();
  m_pDoc->RemovePhoto(index);
}

LRESULT CLayoutFormView::EvContextMenu(WPARAM wp, LPARAM lp) {
  if (!ShowListMenu(*list_, reinterpret_cast<HWND>(wp), lp, 0)) return DefaultProcessing();
  return 0;
}

// Photos dropped on the form are registered as those dropped on the layout screen are.
LRESULT CLayoutFormView::EvDropFiles(WPARAM wp, LPARAM) {
  CFrameWnd* frame = GetParentFrame();
  // Without a document the drop handle goes straight to DragFinish, which frees the memory Windows
  // set aside for the drop.
  if (m_pDoc) RegisterDroppedFiles(*m_pDoc, reinterpret_cast<HDROP>(wp), frame ? frame->HWindow : nullptr);
  else ::DragFinish(reinterpret_cast<HDROP>(wp));
  return 0;
}

LRESULT CLayoutFormView::EvListBeginDrag(NMHDR& info) {
  // The notification header is the first member of NMLISTVIEW, which is what LVN_BEGINDRAG really
  // passes.
  CKpic* photo = list_->PhotoAt(reinterpret_cast<NMLISTVIEW&>(info).iItem);
  // The layout screen takes it over as the mouse comes over it with the button held.
  if (photo && m_pDoc) m_pDoc->BeginListDrag(photo->path.c_str(), 1);
  return 0;
}

// ---- the compose form --------------------------------------------------------------------

DOCVIEW_IMPLEMENT_DYNCREATE(CCompoFormView, CBaseFormView)

DEFINE_RESPONSE_TABLE1(CCompoFormView, CBaseFormView)
  EV_WM_SIZE,
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenu),
  EV_NOTIFY(IDC_COMPO_PHOTO_LIST, LVN_ITEMCHANGED, EvListItemChanged),
  EV_CHILD_NOTIFY(IDC_EDGE_EDIT, kValueChanged, EdgeValueChanged),
  EV_CHILD_NOTIFY(IDC_BRIGHTNESS_EDIT, kValueChanged, BrightnessValueChanged),
  EV_COMMAND(ID_METHOD_LINEAR, CmMethodLinear),
  EV_COMMAND_ENABLE(ID_METHOD_LINEAR, CeMethodLinear),
  EV_COMMAND(ID_METHOD_PANORAMA, CmMethodPanorama),
  EV_COMMAND_ENABLE(ID_METHOD_PANORAMA, CeMethodPanorama),
  EV_COMMAND(ID_METHOD_FISHEYE, CmMethodFisheye),
  EV_COMMAND_ENABLE(ID_METHOD_FISHEYE, CeMethodFisheye),
  EV_COMMAND(ID_LIST_ICONS, CmListIcons),
  EV_COMMAND_ENABLE(ID_LIST_ICONS, CeListIcons),
  EV_COMMAND(ID_LIST_DETAILS, CmListDetails),
  EV_COMMAND_ENABLE(ID_LIST_DETAILS, CeListDetails),
  EV_COMMAND_ENABLE(IDC_LIST_TOOLBAR, CeListBar),
  EV_COMMAND_ENABLE(IDC_METHOD_TOOLBAR, CeMethodBar),
  EV_COMMAND_ENABLE(IDC_BRIGHTNESS_EDIT, CeBrightness),
END_RESPONSE_TABLE;

CCompoFormView::CCompoFormView() : CBaseFormView(IDD_COMPO_FORM) {
  edgeSpin_ = new CSpinEditButton(this, IDC_EDGE_SPIN);
  brightnessSpin_ = new CSpinEditButton(this, IDC_BRIGHTNESS_SPIN);
  edgeSlider_ = new CValueSliderCtrl(this, IDC_EDGE_SLIDER);
  edgeEdit_ = new CSpinEditCtrl(this, IDC_EDGE_EDIT);
  brightnessEdit_ = new CSpinEditCtrl(this, IDC_BRIGHTNESS_EDIT);
  list_ = new CPhotoListCtrl(this, IDC_COMPO_PHOTO_LIST);
  brightnessSlider_ = new CValueSliderCtrl(this, IDC_BRIGHTNESS_SLIDER);
  listBar_ = new CFormToolBarCtrl(this, IDC_LIST_TOOLBAR);
  listBar_->DisableAutoCreate();
  methodBar_ = new CFormToolBarCtrl(this, IDC_METHOD_TOOLBAR, kPlainBar);
  methodBar_->DisableAutoCreate();
}

void CCompoFormView::OnInitialUpdate() {
  CBaseFormView::OnInitialUpdate();
  if (!initialised_ && m_pDoc) {
    list_->Bind(*m_pDoc);
    PlaceToolBar(*listBar_, 2, 2, kListTools, IDC_LIST_TOOLS_COMPOSE_PLACE, 2, 0);
    // The methods' pictures are large.
    PlaceToolBar(*methodBar_, 3, 3, kMethodTools, IDC_METHOD_TOOLS_PLACE, 3, 2, SIZE{48, 48}, SIZE{55, 54});
    auto slider = [](CValueSliderCtrl* s, int tick) {
      ::SetWindowLongA(s->HWindow, GWL_STYLE, static_cast<LONG>(s->GetStyle() | TBS_FIXEDLENGTH));
      // The trackbar ignores this message unless it has TBS_FIXEDLENGTH, so the style is set
      // first.
      s->SendMessage(TBM_SETTHUMBLENGTH, 20);
      s->SetRuler(tick);
    };
    edgeEdit_->Couple(edgeSpin_, edgeSlider_);
    edgeEdit_->SetRange(0, 100);
    // Should this raise a value notification, EdgeValueChanged finds the engine's own number and
    // does nothing.
    edgeEdit_->SetValue(m_pDoc->Engine().GetEdgeBrightening());
    slider(edgeSlider_, 10);
    brightnessEdit_->Couple(brightnessSpin_, brightnessSlider_);
    // The same range that ApplyPhotoBrightness accepts; change both together.
    brightnessEdit_->SetRange(-5, 5);
    slider(brightnessSlider_, 1);
    const RECT r = ChildRect(HWindow, IDC_COMPO_PHOTO_LIST);
    // saved_ keeps the template layout: the list's width and height in 0 and 1, then a left and
    // top pair for each entry of kBrightnessControls, the last in 8 and 9. The pairs are stored
    // without scrolling.
    saved_[0] = r.right - r.left;
    saved_[1] = r.bottom - r.top;
    const POINT o = ScrollOrigin();
    for (int i = 0; i < 4; ++i) {
      const RECT m = ChildRect(HWindow, kBrightnessControls[i]);
      saved_[2 + 2 * i] = m.left - o.x;
      saved_[3 + 2 * i] = m.top - o.y;
    }
    initialised_ = true;
  }
  LayoutForm();
}

// A taller pane gives the list the room; the brightness controls stay below it.
void CCompoFormView::LayoutForm() {
  if (!initialised_) return;
  RECT c;
  ::GetClientRect(HWindow, &c);
  const POINT o = ScrollOrigin();
  // The height left over beyond the form's full size. For a form of 400 in a client area of 520 it
  // is 120: the list grows by 120 and the controls move down by 120. In a smaller area it is 0 and
  // the template layout stays.
  const int extra = std::max<int>(0, c.bottom - GetTotalSize().cy);
  const RECT line = ChildRect(HWindow, IDC_COMPO_LINE);
  const int width = std::max<int>(saved_[0], c.right - 2 * (line.left - o.x));
  ::MoveWindow(::GetDlgItem(HWindow, IDC_COMPO_LINE), line.left, line.top, width, line.bottom - line.top, TRUE);
  for (int i = 0; i < 4; ++i) {
    // Only the size is taken from the control as it stands. Its place comes from saved_, since
    // adding extra to the present place would push it further down with every resize.
    const RECT m = ChildRect(HWindow, kBrightnessControls[i]);
    ::MoveWindow(::GetDlgItem(HWindow, kBrightnessControls[i]), saved_[2 + 2 * i] + o.x, saved_[3 + 2 * i] + o.y + extra,
                 m.right - m.left, m.bottom - m.top, TRUE);
  }
  const RECT r = ChildRect(HWindow, IDC_COMPO_PHOTO_LIST);
  const int listWidth = std::max<int>(saved_[0], c.right - 2 * (r.left - o.x));
  ::MoveWindow(list_->HWindow, r.left, r.top, listWidth, saved_[1] + extra, TRUE);
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CCompoFormView::EvSize(UINT sizeType, const TSize& size) {
  CFormView::EvSize(sizeType, size);
  LayoutForm();
}

void CCompoFormView::OnUpdate(CView*, LPARAM hint, CObject*) {
  if (!initialised_) return;
  switch (hint & 0xFFFF) {
    case 0: case 12: list_->Invalidate(); break;
    case 3: case 4: case 15: list_->Refill(); break;
    case 14: list_->SelectPhotoItem(static_cast<int>(hint >> 16 & 0xFFFF), true); break;
    // The form's own hints, 6 and 7, have no case here; ApplyPhotoBrightness repaints the list
    // itself.
    default: break;
  }
}

// The methods are numbered in tens by family: family 1 covers 10 to 19, so method 12 checks the
// button of family 1.
void CCompoFormView::CeMethod(TCommandEnabler& ce, int family) {
  const int method = m_pDoc->Engine().GetMethod();
  ce.SetCheck(CheckedIf(method >= 10 * family && method <= 10 * family + 9));
}

void CCompoFormView::CeListIcons(TCommandEnabler& ce) { ce.SetCheck(CheckedIf(list_->ViewModeNumber() == 0)); }
void CCompoFormView::CeListDetails(TCommandEnabler& ce) { ce.SetCheck(CheckedIf(list_->ViewModeNumber() == 1)); }

LRESULT CCompoFormView::EvContextMenu(WPARAM wp, LPARAM lp) {
  if (!ShowListMenu(*list_, reinterpret_cast<HWND>(wp), lp, 1)) return DefaultProcessing();
  return 0;
}

// The brightness controls serve the selected photo; without one they are off and show 0.
void CCompoFormView::CeBrightness(TCommandEnabler&) {
  // Registered for the edit field alone, this sets all four controls together and leaves the
  // enabler itself untouched.
  const bool on = list_->GetSelectedPhotoIndex() >= 0;
  for (int id : kBrightnessControls)
    ::EnableWindow(::GetDlgItem(HWindow, id), on);
  // The test keeps the field from being written again on each call. If the 0 raises a value
  // notification, BrightnessValueChanged finds no selected photo and returns.
  if (!on && brightnessEdit_->GetValue() != 0) brightnessEdit_->SetValue(0);
}

LRESULT CCompoFormView::EvListItemChanged(NMHDR& header) {
  const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
  // The list reports focus changes and deselection in the same way; only an item going from
  // unselected to selected counts. An index of -1 stands for a change to all items at once.
  if (change.iItem >= 0 && (change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
      !(change.uOldState & LVIS_SELECTED))
    if (CKpic* photo = list_->PhotoAt(change.iItem)) {
      // The controls come on at once, not at the next idle time.
      for (int id : kBrightnessControls)
        ::EnableWindow(::GetDlgItem(HWindow, id), TRUE);
      // A value notification raised by this brings back the number the photo already shows, which
      // ApplyPhotoBrightness accepts without doing any work.
      brightnessEdit_->SetValue(photo->brightnessBase + photo->brightnessOffset);
    }
  return 0;
}

void CCompoFormView::EdgeValueChanged() {
  const int value = edgeEdit_->GetValue();
  // Setting the field to the number already in force must not make the other views redraw.
  if (value == m_pDoc->Engine().GetEdgeBrightening()) return;
  // The engine takes the strength before the hint goes out, so that views drawing in answer to it
  // find the new one.
  m_pDoc->Engine().SetEdgeBrightening(value);
  m_pDoc->UpdateViews(this, 6);
}

void CCompoFormView::BrightnessValueChanged() {
  const int index = list_->GetSelectedPhotoIndex();
  if (index < 0) return;
  // Any other result means the value was refused, and the field is put back to what the photo has.
  if (ApplyPhotoBrightness(index, brightnessEdit_->GetValue()) == 1) return;
  if (CKpic* photo = m_pDoc->Engine().GetPhoto(index))
    brightnessEdit_->SetValue(photo->brightnessBase + photo->brightnessOffset);
}

// Returns 1 when the photo ends up with the value, also when it had it before, and 0 when the
// value lies outside -5 to 5 or the index has no photo.
int CCompoFormView::ApplyPhotoBrightness(int index, int value) {
  if (value < -5 || value > 5) return 0;
  CKpic* photo = m_pDoc->Engine().GetPhoto(index);
  if (!photo) return 0;
  const int shown = photo->brightnessBase + photo->brightnessOffset;
  if (value == shown) return 1;
  // The photo takes a difference, not a value: with a base of 1 and an offset of 1 it shows 2, so
  // asking for 4 adds 2.
  photo->AddBrightness(value - shown);
  // A memory device context matching the screen, for adjusting the picture at the screen's depth.
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  photo->AdjustBrightness(ScreenDepth(), &dc);
  list_->Invalidate();
  // Photo 3 gives 0x00030007. The mask keeps the index within the high word.
  m_pDoc->UpdateViews(this, ((index & 0xFFFF) << 16) | 7);
  return 1;
}

// ---- the output form ---------------------------------------------------------------------

DOCVIEW_IMPLEMENT_DYNCREATE(COutputFormView, CBaseFormView)

DEFINE_RESPONSE_TABLE1(COutputFormView, CBaseFormView)
  EV_CHILD_NOTIFY(IDC_LONG_SIDE, EN_CHANGE, EnLongSideChange),
  EV_CHILD_NOTIFY(IDC_LONG_SIDE, EN_KILLFOCUS, ApplyOutputSize),
  EV_COMMAND(IDC_RECOMMENDED, CmRecommended),
  EV_COMMAND(ID_SHAPE_RECTANGLE, CmShapeRectangle),
  EV_COMMAND_ENABLE(ID_SHAPE_RECTANGLE, CeShapeRectangle),
  EV_COMMAND(ID_SHAPE_ELLIPSE, CmShapeEllipse),
  EV_COMMAND_ENABLE(ID_SHAPE_ELLIPSE, CeShapeEllipse),
  EV_COMMAND(ID_OUTPUT_TO_FILE, CmOutputToFile),
  EV_COMMAND_ENABLE(ID_OUTPUT_TO_FILE, CeOutputToFile),
  EV_COMMAND_ENABLE(IDC_SHAPE_TOOLBAR, CeShapeBar),
  EV_COMMAND_ENABLE(IDC_FILE_TOOLBAR, CeFileBar),
END_RESPONSE_TABLE;

COutputFormView::COutputFormView() : CBaseFormView(IDD_OUTPUT_FORM) {
  shapeBar_ = new CFormToolBarCtrl(this, IDC_SHAPE_TOOLBAR, kPlainBar);
  shapeBar_->DisableAutoCreate();
  fileBar_ = new CFormToolBarCtrl(this, IDC_FILE_TOOLBAR,
                                  WS_CHILD | WS_VISIBLE | TBSTYLE_LIST | CCS_NODIVIDER | CCS_TOP);
  fileBar_->DisableAutoCreate();
}

void COutputFormView::OnInitialUpdate() {
  CBaseFormView::OnInitialUpdate();
  if (initialised_ || !m_pDoc) return;
  ::SendDlgItemMessageA(HWindow, IDC_LONG_SIDE, EM_LIMITTEXT, 4, 0);
  PlaceToolBar(*shapeBar_, 2, 2, kShapeTools, IDC_SHAPE_TOOLS_PLACE, 2, 2, SIZE{48, 48}, SIZE{55, 54});
  // This bar is built here and not by PlaceToolBar, since its button with words needs a font, an
  // extended style and a string. It stays false when Create throws, and the form then does without
  // the bar.
  bool made = false;
  try {
    made = fileBar_->Create();
  } catch (const TXOwl&) {
  }
  if (made) {
    // The form's font goes in before the button exists, so that the button is sized for the words
    // as they will be drawn.
    fileBar_->SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), 0);
    // The button's words stand beside its picture and are the bar's string 0.
    fileBar_->SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    fileBar_->SetBitmapSize(24, 21);
    fileBar_->SetButtonSize(31, 27);
    fileBar_->AddBitmap(1, IDC_FILE_TOOLBAR);
    // TB_ADDSTRING reads strings until it meets an empty one, so the list needs two terminators:
    // the one written out and the literal's own.
    static const char kText[] = " ﾌｧｲﾙへ出力　\0";
    fileBar_->SendMessage(TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(kText));
    TBBUTTON b{};
    b.iBitmap = 0;
    b.idCommand = ID_OUTPUT_TO_FILE;
    b.fsState = TBSTATE_ENABLED;
    // With the mixed-buttons style only buttons marked BTNS_SHOWTEXT show their words beside the
    // picture; BTNS_AUTOSIZE takes the width from the words.
    b.fsStyle = TBSTYLE_BUTTON | BTNS_SHOWTEXT | BTNS_AUTOSIZE;
    b.iString = 0;
    fileBar_->AddButtons(1, &b);
    fileBar_->AutoSize();
    fileBar_->PlaceAt(::GetDlgItem(HWindow, IDC_FILE_TOOLS_PLACE), 1, 2);
    // The words make the button wider than its picture.
    RECT r;
    // The right edge of the only button is the width the bar needs: with an edge at 110 and a bar
    // 40 wide, the bar is widened to 110. A bar that is already wider keeps its width.
    fileBar_->SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    RECT at = ChildRect(HWindow, IDC_FILE_TOOLBAR);
    ::MoveWindow(fileBar_->HWindow, at.left, at.top, std::max<int>(r.right, at.right - at.left), at.bottom - at.top, TRUE);
  }
  ShowOutputSize();
  initialised_ = true;
}

void COutputFormView::OnUpdate(CView*, LPARAM hint, CObject*) {
  // Only the computed width and height are shown again; the long side, which the user may be
  // typing, is left alone.
  if (initialised_ && (hint & 0xFFFF) == 11) ShowSize();
}

void COutputFormView::ShowSize() {
  // Without a fixed photo there is no picture to measure, and both fields show 0.
  const SIZE size = m_pDoc->HasFixedPhoto() ? m_pDoc->OutputSize() : SIZE{0, 0};
  ShowNumber(::GetDlgItem(HWindow, IDC_OUTPUT_WIDTH), static_cast<unsigned>(size.cx));
  ShowNumber(::GetDlgItem(HWindow, IDC_OUTPUT_HEIGHT), static_cast<unsigned>(size.cy));
}

void COutputFormView::ShowOutputSize() {
  ShowNumber(::GetDlgItem(HWindow, IDC_LONG_SIDE), static_cast<unsigned>(m_pDoc->LongSide()));
  ShowSize();
}

// The field is rewritten from LongSide() and not from what was typed, so a number the document has
// adjusted shows at once.
void COutputFormView::ApplyOutputSize() {
  m_pDoc->SetLongSide(ReadNumber(::GetDlgItem(HWindow, IDC_LONG_SIDE)));
  ShowOutputSize();
}

// The long side typed is taken as soon as it reads as a number other than 0 (so 2000
// shows 1600 at once); an empty field waits until it loses the focus, then reads 1.
void COutputFormView::EnLongSideChange() {
  // When 2000 is typed, 1600 is written back and this handler runs again; it then reads 1600,
  // finds nothing to rewrite and the exchange ends.
  if (ReadNumber(::GetDlgItem(HWindow, IDC_LONG_SIDE)) != 0) ApplyOutputSize();
}

// Enter in the long-side field takes the number. The key is caught before the normal dialog
// handling, and returning true keeps it from being passed on.
bool COutputFormView::PreProcessMsg(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == ::GetDlgItem(HWindow, IDC_LONG_SIDE)) {
    ApplyOutputSize();
    return true;
  }
  return CBaseFormView::PreProcessMsg(msg);
}

void COutputFormView::CmRecommended() {
  m_pDoc->SetLongSide(RecommendedLongSide(m_pDoc->OutputRegion()));
  ShowOutputSize();
}

void COutputFormView::CeShapeRectangle(TCommandEnabler& ce) { ce.SetCheck(CheckedIf(m_pDoc->OutputShape() == 0)); }
void COutputFormView::CeShapeEllipse(TCommandEnabler& ce) { ce.SetCheck(CheckedIf(m_pDoc->OutputShape() == 2)); }

void COutputFormView::CmOutputToFile() {
  // Clicking a tool bar button does not take the focus from the edit field, so its EN_KILLFOCUS
  // may not have come yet. Applying here makes sure that a field left empty is settled before the
  // output starts.
  ApplyOutputSize();
  if (CMainFrame* frame = Frame()) frame->OutputToFile();
}

}  // namespace mosaro
