/*
 * Edits a gradation on a colour bar inside a modal dialog and stores it by name in the gradation
 * file. The dialog holds one working copy, which the bar changes through the pointer handed to
 * Bind; the bar then sends kBarChanged to its parent, and the dialog marks the work unsaved and
 * updates its buttons. Choosing a list row loads a copy into the bar, while registering and
 * deleting go to the file and then read the list again. The shared ramp settings are overridden
 * from the dialog's construction to its destruction.
 */
#include "rtx/colour/GradationEditor.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/GradList.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/controls/ToolImages.h"
#include "rtx/raster/ShapePens.h"

bool gStoredGradationsChanged = false;

namespace {

// The ramp gives 3 pixels to each percent, and a cap of 6 pixels on either side makes up 312. The
// literal 3s in PositionAtX and EvPaint depend on this ratio.
constexpr int kBarWidth = 312;
constexpr int kStripBottom = 13;   // the marker strip: y 0..13
constexpr int kRampLeft = 6;       // from the margin
constexpr int kRampWidth = 300;
constexpr int32_t kCopyCursor = 16;
constexpr int32_t kRampCursor = 10;

uint32_t RgbOf(uint32_t colour) {
  // Colour values of palette pictures are indices: shown by their palette entry.
  const vdatadef* p = gCurrentPicture;
  if (p && p->bits != 24) {
    const PalletDef& e = p->palette[colour & 0xFF];
    return (uint32_t)e.red << 16 | (uint32_t)e.green << 8 | e.blue;
  }
  return colour & 0xFFFFFF;
}
COLORREF Win(uint32_t rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

void FillRgb(HDC dc, int left, int top, int right, int bottom, uint32_t rgb) {
  const RECT r{left, top, right, bottom};
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(Win(rgb)));
  ::FillRect(dc, &r, brush.Get());
}

}  // namespace

DEFINE_RESPONSE_TABLE1(GMixingBar, RControl)
  EV_WM_PAINT,
  EV_WM_SIZE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_RBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_SETCURSOR,
  CLASSLIB_MSG(WM_CANCELMODE, self_.EvCancelMode(); return 0;),
END_RESPONSE_TABLE;

GMixingBar::GMixingBar(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), RControl(parent, resourceId, nullptr) {}

GMixingBar::~GMixingBar() = default;

void GMixingBar::SetupWindow() {
  RControl::SetupWindow();
  RECT c;
  ::GetClientRect(HWindow, &c);
  margin_ = (c.right - kBarWidth) / 2;
}

void GMixingBar::EvSize(UINT, const SIZE& size) {
  margin_ = (size.cx - kBarWidth) / 2;
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void GMixingBar::Bind(GradationDef* gradation) {
  stops_.Bind(gradation);
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

// Rounds to the nearest percent, so a position covers the three pixels around its marker: with
// margin 14 the ramp starts at 20, and x 169, 170 and 171 all give 50. Outside the ramp the result
// is held at 0 or 100, which makes the caps belong to the end positions.
int GMixingBar::PositionAtX(int x) const {
  const int d = x - (margin_ + kRampLeft);
  if (d <= 0) return 0;
  if (d >= kRampWidth) return 100;
  return (d + 1) / 3;
}

// FindStop answers with the kStopFound flag and the stop's index in one word; the index counts
// only after the flag is tested and masked off. An unbound bar reports -1 between its edges.
int GMixingBar::HitStop(int x) const {
  if (x < margin_ || x > margin_ + kBarWidth) return -2;
  const uint32_t found = stops_.Gradation() ? stops_.FindStop(PositionAtX(x)) : 0;
  return (found & kStopFound) ? (int)(found & ~kStopFound) : -1;
}

void GMixingBar::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT c;
  ::GetClientRect(HWindow, &c);
  ::FillRect(dc, &c, ::GetSysColorBrush(COLOR_BTNFACE));
  const GradationDef* g = stops_.Gradation();
  const int rampLeft = margin_ + kRampLeft, rampRight = margin_ + kRampLeft + kRampWidth - 1;
  const int top = kStripBottom + 1, bottom = c.bottom - 2;
  if (g && stops_.Count() > 0) {
    DrawFillSample(dc, RECT{rampLeft, top, rampLeft + kRampWidth, bottom}, kFillLinear, 0, 0, 0,
                   GradationRampKind.Get() >> 4, *g);
    // The caps beyond the ramp in the end stops' colours (grey pictures show the grey).
    auto cap = [](uint32_t colour) {
      uint32_t rgb = RgbOf(colour);
      if (gCurrentPicture && (gCurrentPicture->flags & kPictGrey)) {
        const uint32_t v = ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3;
        rgb = v * 0x010101u;
      }
      return rgb;
    };
    FillRgb(dc, margin_, top, rampLeft, bottom, cap(g->colours[0]));
    FillRgb(dc, rampRight + 1, top, margin_ + kBarWidth, bottom, cap(g->colours[stops_.Count() - 1]));
    HIMAGELIST marks = ToolImageList(kSliderMarks);
    for (int i = 0; i < stops_.Count(); ++i) {
      // The marker is taken as 8 pixels wide: its left edge lies 4 before the stop, whose centre
      // is at margin_ + 6 + 3 * position.
      const int x = margin_ + 2 + 3 * g->positions[i];
      if (marks) {
        ::ImageList_Draw(marks, 2, dc, x, 4, ILD_TRANSPARENT);
      } else {
        // Without the program's images: a small triangle pointing at the stop.
        const POINT tri[3] = {{x, 4}, {x + 8, 4}, {x + 4, 12}};
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
        ::Polygon(dc, tri, 3);
        ::SelectObject(dc, old);
      }
    }
  }
  const RECT frame{margin_, kStripBottom, margin_ + kBarWidth + 1, c.bottom - 1};
  ::FrameRect(dc, &frame, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  if (dragOrigin_ >= 0) {
    const int x = margin_ + kRampLeft + 3 * dragNow_;
    const POINT tri[3] = {{x - 4, 4}, {x + 4, 4}, {x, 12}};
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    ::Polygon(dc, tri, 3);
    ::SelectObject(dc, old);
  }
  ::EndPaint(HWindow, &ps);
}

void GMixingBar::Changed() {
  ::InvalidateRect(HWindow, nullptr, TRUE);
  if (HWND parent = ::GetParent(HWindow))
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(HWindow), kBarChanged), (LPARAM)HWindow);
}

// Works from clickX_, so EvLButtonDown has to store the click first. A full gradation refuses a
// new position but still lets an existing stop be recoloured. The chooser starts from the colour
// of the stop under the click, or else from the colour last chosen.
void GMixingBar::PickColorAt() {
  GradationDef* g = stops_.Gradation();
  if (!g) return;
  const int p = PositionAtX(clickX_);
  const uint32_t found = stops_.FindStop(p);
  if (!(found & kStopFound) && stops_.Count() >= kGradationMaxStops) {
    ShowMessageId(IDS_NO_MORE_STOPS);
    return;
  }
  const uint32_t start = (found & kStopFound) ? g->colours[found & ~kStopFound] : lastColour_;
  HWND dialog = ::GetParent(HWindow);
  // The dialog is disabled while the chooser runs, so that no second click can reach the bar or
  // the buttons; it must be enabled again before the cancel test returns.
  if (dialog) ::EnableWindow(dialog, FALSE);
  const int chosen = PickColorDialog(dialog, start, stops_.Count() >= 2 ? "追加" : "変更", 7091, nullptr);
  if (dialog) ::EnableWindow(dialog, TRUE);
  if (chosen < 0) return;
  lastColour_ = (uint32_t)chosen;
  if (stops_.Count() >= 2) {
    stops_.InsertStop(p, lastColour_);
  } else {
    // With fewer than two stops the click only selects an end: position 50 goes to 0, 51 to 100.
    stops_.Reset();
    stops_.SetStopColor(p > 50 ? 100 : 0, lastColour_);
  }
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void GMixingBar::EvLButtonDown(UINT keys, const POINT& p) {
  clickX_ = p.x;
  if (p.y > 12) {
    PickColorAt();
    Changed();
    return;
  }
  const int hit = HitStop(p.x);
  if (hit < 0) return;
  copyDrag_ = (keys & MK_CONTROL) != 0;
  // End stops may be copied with Ctrl but not moved, so a plain press on the first or last marker
  // starts nothing.
  if (!copyDrag_ && (hit == 0 || hit == stops_.Count() - 1)) return;
  // A value of 0 or more in dragOrigin_ marks a drag in progress. It holds a percent, not a stop
  // index, and EvLButtonUp looks the stop up again.
  dragOrigin_ = dragNow_ = PositionAtX(p.x);
  ::SetCapture(HWindow);
  if (copyDrag_) SetWindowCursorByCode(HWindow, kCopyCursor);
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

// While dragging, repaints only when the pointer enters another percent. Otherwise the cursor
// shows what a click would do: a cross for a stop on the ramp, a sizing arrow for an inner stop on
// the strip, the plain arrow for an end stop there, and kRampCursor for a free place on the ramp.
void GMixingBar::EvMouseMove(UINT, const POINT& p) {
  if (dragOrigin_ >= 0) {
    const int now = PositionAtX(p.x);
    if (now != dragNow_) {
      dragNow_ = now;
      ::InvalidateRect(HWindow, nullptr, TRUE);
    }
    return;
  }
  int code = kCursorArrow;
  const int hit = HitStop(p.x);
  if (hit >= 0) {
    if (p.y > 12) code = -1;  // the cross
    else code = hit == 0 || hit == stops_.Count() - 1 ? kCursorArrow : kCursorSizeWE;
  } else if (hit == -1 && p.y >= 14) {
    code = kRampCursor;
  }
  SetBarCursor(code);
}

void GMixingBar::SetBarCursor(int code) {
  if (code == cursor_) return;
  cursor_ = code;
  if (code == -1) ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
  else if (HCURSOR c = LoadCursorByCode(code)) ::SetCursor(c);
  else ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}

bool GMixingBar::EvSetCursor(HWND, UINT hitTest, UINT) {
  if (hitTest != HTCLIENT) return false;
  const int code = cursor_;
  // SetBarCursor returns early on an unchanged code, so the remembered one is cleared first to
  // make it set the cursor again.
  cursor_ = 0;
  SetBarCursor(code == 0 ? kCursorArrow : code);
  return true;
}

void GMixingBar::EndDrag() {
  dragOrigin_ = -1;
  copyDrag_ = false;
  if (::GetCapture() == HWindow) ::ReleaseCapture();
}

void GMixingBar::EvLButtonUp(UINT, const POINT& p) {
  if (dragOrigin_ < 0) return;
  GradationDef* g = stops_.Gradation();
  const int origin = dragOrigin_, target = PositionAtX(p.x);
  const uint32_t found = stops_.FindStop(origin);
  if (g && (found & kStopFound) && target != origin) {
    // The colour is read before RemoveStop, because the index found above holds only while the
    // stops are unchanged. A copy skips the removal and leaves the original in place.
    const uint32_t colour = g->colours[found & ~kStopFound];
    if (!copyDrag_) stops_.RemoveStop(origin);
    stops_.InsertStop(target, colour);
  }
  EndDrag();
  Changed();
}

// Nothing has to be undone when Windows cancels the drag, because the stops change only on
// release; the parent is therefore not told.
void GMixingBar::EvCancelMode() {
  if (dragOrigin_ < 0) return;
  EndDrag();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void GMixingBar::EvRButtonDown(UINT, const POINT& p) {
  if (stops_.Count() <= 1) return;
  if (stops_.RemoveStop(PositionAtX(p.x))) Changed();
}

// Does nothing when the class already exists, so each opening of the dialog can call it. It has to
// run before the dialog's windows are created, since a control of an unregistered class cannot be.
void RegisterGradMixBarClass(HINSTANCE module) {
  WNDCLASSA wc{};
  if (::GetClassInfoA(module, "GradMixBar", &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = nullptr;  // the bar sets its own by place
  wc.lpszClassName = "GradMixBar";
  ::RegisterClassA(&wc);
}

// ---- the dialog ----

namespace {

class GradationSetDialog : public RDialog {
 public:
  GradationSetDialog(TWindow* parent, int listIndex)
      : RDialog(parent, IDD_GRADATION_SET), current_(listIndex) {
    list_ = new GradList(this, IDC_GRADSET_LIST);
    bar_ = new GMixingBar(this, IDC_GRADSET_BAR);
    // The samples show the plain run while the editor is open.
    savedOffset_ = GradationRampOffset.Get();
    savedKind_ = GradationRampKind.Get();
    savedShape_ = FillGradationShape.Get();
    GradationRampOffset.Set(0);
    GradationRampKind.Set(0);
    FillGradationShape.Set(1);
  }
  // Puts back the settings the constructor replaced. The rest of the program reads the same ones,
  // so an instance should live no longer than its dialog run.
  ~GradationSetDialog() override {
    GradationRampOffset.Set(savedOffset_);
    GradationRampKind.Set(savedKind_);
    FillGradationShape.Set(savedShape_);
  }

  void SetupWindow() override {
    RDialog::SetupWindow();
    ::SendDlgItemMessageA(HWindow, IDC_GRADSET_NAME, EM_LIMITTEXT, kEntryNameLength, 0);
    ::CheckRadioButton(HWindow, IDC_GRADSET_LINEAR, IDC_GRADSET_LOG, IDC_GRADSET_LINEAR);
    bar_->Bind(&edited_);
    EnableItem(IDC_GRADSET_DELETE, false);
    EnableItem(IDC_GRADSET_REGISTER, false);
    EnableItem(IDC_GRADSET_EVEN, false);
    ReloadList();
    if (current_ >= 0 && current_ < list_->GetCount()) {
      list_->SetSelIndex(current_);
      SelectListed();
    } else {
      current_ = -1;
    }
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_GRADSET_LIST:
        if (code == LBN_SELCHANGE) SelectListed();
        return 0;
      case IDC_GRADSET_LINEAR:
      case IDC_GRADSET_LOG:
        if (code == BN_CLICKED) {
          // The logarithmic flag shares stopWord with the stop count, so only its bit is set or
          // cleared.
          if (id == IDC_GRADSET_LOG) edited_.stopWord |= kGradationLogarithmic;
          else edited_.stopWord &= ~kGradationLogarithmic;
          ::InvalidateRect(bar_->GetHandle(), nullptr, TRUE);
        }
        return 0;
      case IDC_GRADSET_BAR:
        if (code == kBarChanged) {
          unsaved_ = true;
          EnableItem(IDC_GRADSET_DELETE, false);
          EnableItem(IDC_GRADSET_EVEN, bar_->Stops().Count() > 2);
          RegisterRule();
        }
        return 0;
      case IDC_GRADSET_NAME:
        if (code == EN_CHANGE) RegisterRule();
        return 0;
      case IDC_GRADSET_EVEN:
        bar_->Stops().SpaceEvenly();
        ::InvalidateRect(bar_->GetHandle(), nullptr, TRUE);
        return 0;
      case IDC_GRADSET_REGISTER: RegisterGradation(); return 0;
      case IDC_GRADSET_DELETE: DeleteGradation(); return 0;
      default: return RDialog::EvCommand(id, control, code);
    }
  }

  // Every way out ends through OK; unsaved work is asked about first.
  void CmOk() override {
    if (unsaved_ && !AskId(0, IDS_ASK_FINISH_UNSAVED)) return;
    RDialog::CmOk();
  }
  void CmCancel() override { CmOk(); }

  const GradationDef& Edited() const { return edited_; }

 private:
  // Fills the list and gradations_ together, so that a row number indexes both, as SelectListed
  // requires. When the file cannot be opened the old rows stay.
  void ReloadList() {
    file_.Close();
    if (file_.Open(true) == 0) return;
    list_->ClearList();
    list_->ListGradations(file_, gradations_);
  }

  void SelectListed() {
    const int selected = list_->GetSelIndex();
    if (selected < 0 || (size_t)selected >= gradations_.size()) return;
    if (unsaved_ && !SuppressMessages.Get() && !AskId(0, IDS_ASK_REPLACE_UNSAVED)) {
      list_->SetSelIndex(current_);
      return;
    }
    current_ = selected;
    // A copy, so edits leave gradations_ as read. It must be in place before the name is set
    // below, because that sends EN_CHANGE and RegisterRule then reads edited_.
    edited_ = gradations_[(size_t)selected];
    ::CheckRadioButton(HWindow, IDC_GRADSET_LINEAR, IDC_GRADSET_LOG,
                       (edited_.stopWord & kGradationLogarithmic) ? IDC_GRADSET_LOG : IDC_GRADSET_LINEAR);
    bar_->Bind(&edited_);
    ::SetDlgItemTextA(HWindow, IDC_GRADSET_NAME, list_->GetString(selected).c_str());
    EnableItem(IDC_GRADSET_DELETE, true);
    EnableItem(IDC_GRADSET_EVEN, bar_->Stops().Count() > 2);
    unsaved_ = false;
  }

  void RegisterRule() {
    EnableItem(IDC_GRADSET_REGISTER,
               ::GetWindowTextLengthA(::GetDlgItem(HWindow, IDC_GRADSET_NAME)) > 0 && edited_.stopWord != 0);
  }

  void RegisterGradation() {
    char name[kEntryNameLength + 1] = {};
    ::GetDlgItemTextA(HWindow, IDC_GRADSET_NAME, name, sizeof name);
    if (file_.FindEntry(name, true) >= 0 && !AskId(0, IDS_ASK_REPLACE_STORED)) return;
    // A refused or failed write keeps the gradation, its name and the edited mark, and
    // says so.
    if (!file_.WriteGradation(name, edited_)) {
      ShowMessageId(IDS_RTX_WRITE_FAILED);
      return;
    }
    ReloadList();
    current_ = list_->GetCount() - 1;
    list_->SetSelIndex(current_);
    ::SetDlgItemTextA(HWindow, IDC_GRADSET_NAME, "");
    EnableItem(IDC_GRADSET_REGISTER, false);
    gStoredGradationsChanged = true;
    unsaved_ = false;
  }

  void DeleteGradation() {
    const int selected = list_->GetSelIndex();
    if (selected < 0) return;
    const std::string name = list_->GetString(selected);
    const int entry = file_.FindEntry(name.c_str(), true);
    if (entry < 0) return;
    if (!SuppressMessages.Get() && !AskId(0, IDS_ASK_DELETE)) return;
    // Taken before the reload, which clears the list, so the same rows can be scrolled back into
    // view.
    const int top = (int)::SendMessageA(list_->GetHandle(), LB_GETTOPINDEX, 0, 0);
    if (!file_.DeleteEntry(entry)) {
      ShowMessageId(IDS_RTX_WRITE_FAILED);
      return;
    }
    ReloadList();
    ::SendMessageA(list_->GetHandle(), LB_SETTOPINDEX, (WPARAM)top, 0);
    ::InvalidateRect(list_->GetHandle(), nullptr, TRUE);
    EnableItem(IDC_GRADSET_DELETE, false);
    gStoredGradationsChanged = true;
    // The deleted gradation stays on the bar under its name and can be registered again, but no
    // row belongs to it now.
    current_ = -1;
  }

  GradList* list_;
  GMixingBar* bar_;
  QuorPalletReadWrite file_;
  std::vector<GradationDef> gradations_;
  GradationDef edited_{};
  int current_;
  bool unsaved_ = false;
  uint8_t savedOffset_, savedKind_, savedShape_;
};

}  // namespace

// The bar's class is registered first, and owner is declared before dialog so that it is destroyed
// after it.
bool RunGradationSetDialog(HWND parent, int listIndex) {
  RegisterGradMixBarClass(::GetModuleHandleA(nullptr));
  const OwnerWindow owner(parent);
  GradationSetDialog dialog(owner.Get(), listIndex);
  return dialog.Execute() == IDOK;
}
