/*
 * Lets the user set a selection's shadow with number fields, sliders and a small draggable
 * preview, and stores the answers in settings when OK is pressed. The geometry struct turns offset
 * values into a shadow rectangle and back; the preview control draws that rectangle and moves it
 * with the mouse. A finished drag reaches the dialog as WM_COMMAND and fills the fields, while a
 * slider movement goes the other way and places the shadow anew. Gradation and colour are edited
 * as working copies, so Cancel leaves the settings as they were. The preview's window class has to
 * be registered before the dialog is created, which the run function does first.
 */
#include "rtx/toolwindows/palettes/ShadowDialog.h"

#include <algorithm>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/GradationBtn.h"
#include "rtx/controls/RColorSlider.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/toolwindows/palettes/ShadowDialogIds.h"
#include "rtx/toolwindows/palettes/WidenDialog.h"

namespace {

constexpr int32_t kSquare = 32;
constexpr int kBesideCursor = 22, kAroundCursor = 11, kGrabCursor = 16;
constexpr int kColourHelpId = 7092;
constexpr MonoPattern kSparseDots = {1, 8, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr MonoPattern kSolid = {1, 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

DialogGradationPicker gGradationPicker = nullptr;

GradationDef BlackToWhite() {
  GradationDef g{};
  g.stopWord = 2;
  g.colours[0] = 0x000000;
  g.colours[1] = 0xFFFFFF;
  g.positions[0] = 0;
  g.positions[1] = 100;
  return g;
}

}  // namespace

void SetDialogGradationPicker(DialogGradationPicker picker) { gGradationPicker = picker; }

// Hands out a reference to one shared object: the dialog copies it when it is built, and CmOk
// assigns the edited copy back through the same reference.
GradationDef& ShadowGradation() {
  static GradationDef gradation = BlackToWhite();
  return gradation;
}

// ---- the preview's arithmetic ----

void ShadowPreviewGeometry::Size(int32_t width, int32_t height) {
  // A client of 120 by 100 gives a = 100, c = 34 and s = 32: the object square starts at 34, and a
  // value of 100 moves the shadow 32 pixels, to 2 pixels from the edge.
  a = std::min(width, height);
  c = (a - kSquare) / 2;
  s = c - 2;
}

// With c = 34 and s = 32, x = 50 is 16 pixels. Beside, the shadow runs from 34 + 16 = 50 to 82.
// Around, its left is 34 - 16 = 18 and its right is the mirror of that, 68 - 18 + 32 = 82, so it
// stays centred on the object.
RECT ShadowPreviewGeometry::Place(int32_t x, int32_t y) const {
  RECT r{};
  if (mode == 1) {
    r.left = c + x * s / 100;
    r.top = c + y * s / 100;
    r.right = r.left + kSquare;
    r.bottom = r.top + kSquare;
  } else {
    r.left = c - x * s / 100;
    r.top = c - y * s / 100;
    r.right = 2 * c - r.left + kSquare;
    r.bottom = 2 * c - r.top + kSquare;
  }
  return r;
}

// The inverse of Place, read from the left and top alone. Both divisions drop the fraction, so a
// value may come back smaller: with s = 32, 50 returns as 50, but 10 becomes 3 pixels and returns
// as 9. Without the Usable test, s = 0 would divide by zero.
POINT ShadowPreviewGeometry::Values(const RECT& shadow) const {
  if (!Usable()) return {0, 0};
  POINT v{(shadow.left - c) * 100 / s, (shadow.top - c) * 100 / s};
  if (mode == 0) v.x = -v.x, v.y = -v.y;
  return v;
}

// Works from the shadow as it was at the press, so the pointer's whole distance counts, not the
// last step. With c = 34 and s = 32 the left is held to 2..66 beside, which is -100..100, and to
// 2..34 around, which is 100..0. The clamp needs s to be not negative; EvLButtonDown starts no
// drag unless it is positive.
POINT ShadowPreviewGeometry::DragTo(const RECT& shadow, POINT press, POINT pointer) const {
  int32_t dx = pointer.x - press.x, dy = pointer.y - press.y;
  const int32_t limit = mode == 1 ? s : 0;
  if (mode == 0) {
    // Dragging outward grows the shadow from whichever side it was taken.
    if (press.x > a / 2) dx = -dx;
    // With a = 100, a press at 70 dragged to 80 gives -10 after the flip: the left edge moves out
    // by 10 and the mirrored right edge follows the pointer.
    if (press.y > a / 2) dy = -dy;
  }
  return {std::clamp<int32_t>(shadow.left + dx, c - s, c + limit), std::clamp<int32_t>(shadow.top + dy, c - s, c + limit)};
}

// ---- the preview ----

DEFINE_RESPONSE_TABLE1(ShadowOffsetControl, RControl)
  EV_WM_PAINT,
  EV_WM_SIZE,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

void RegisterShadowOffsetClass(HINSTANCE module) {
  WNDCLASSA wc{};
  // A second registration of the same name would fail, so each later opening of the dialog ends
  // here.
  if (::GetClassInfoA(module, "SHoffsetin", &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "SHoffsetin";
  ::RegisterClassA(&wc);
}

ShadowOffsetControl::ShadowOffsetControl(TWindow* parent, int resourceId, int mode) : RControl(parent, resourceId) {
  geometry_.mode = mode;
}

HCURSOR ShadowOffsetControl::LoadCursorOf(int id) const {
  HCURSOR cursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  // Falls back to the system's sizing cursor when the program has no cursor resource with this id.
  return cursor ? cursor : ::LoadCursorA(nullptr, IDC_SIZEALL);
}

void ShadowOffsetControl::SetupWindow() {
  // The base call comes first because the lines below need the window. The cursor is set on the
  // window class, not on this window, so it holds for every window of the class until the next
  // SetupWindow changes it.
  RControl::SetupWindow();
  ::SetClassLongPtrA(HWindow, GCLP_HCURSOR, (LONG_PTR)LoadCursorOf(geometry_.mode == 1 ? kBesideCursor : kAroundCursor));
  RECT client{};
  ::GetClientRect(HWindow, &client);
  geometry_.Size(client.right, client.bottom);
  shadow_ = geometry_.Place(x_, y_);
}

// Does not repaint: a caller that changes the values of a visible preview must invalidate it, as
// EvHScroll does.
void ShadowOffsetControl::SetValues(int32_t x, int32_t y) {
  x_ = x, y_ = y;
  shadow_ = geometry_.Place(x, y);
}

void ShadowOffsetControl::EvSize(UINT, const SIZE& size) {
  geometry_.Size(size.cx, size.cy);
  // Placed from the kept values, not scaled from the old rectangle, so repeated resizing adds no
  // rounding error.
  shadow_ = geometry_.Place(x_, y_);
}

void ShadowOffsetControl::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const ScopedGdiObject<HBRUSH> face(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)));
  ::FillRect(dc, &client, face.Get());
  SetDrawColor(dc, 0x000000);
  // The shadow is drawn before the object square, which must cover it where they overlap. A RECT's
  // right and bottom lie just outside it, hence the - 1 for the last pixel.
  FillRectWithPattern(dc, shadow_.left, shadow_.top, shadow_.right - 1, shadow_.bottom - 1, kSparseDots);
  SetDrawColor(dc, 0xFFFFFF);
  FillRectWithPattern(dc, geometry_.c, geometry_.c, geometry_.c + kSquare - 1, geometry_.c + kSquare - 1, kSolid);
  DrawRaisedFrame(dc, 0, 0, geometry_.a - 1, geometry_.a - 1, true);
}

void ShadowOffsetControl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  Paint(dc);
  ::EndPaint(HWindow, &ps);
}

// Inverts the pixels under frame_, so a second call with the same frame_ restores them. Calls must
// therefore come in pairs around each change of frame_.
void ShadowOffsetControl::XorFrame() {
  const ScopedGetDC dc(HWindow);
  SetDrawColor(dc.Get(), (uint32_t)kDrawXor << 24 | 0xFFFFFF);
  DrawFrame(dc.Get(), frame_.left, frame_.top, frame_.right - 1, frame_.bottom - 1, 1);
  SetDrawColor(dc.Get(), 0);
}

void ShadowOffsetControl::EvLButtonDown(UINT, const POINT& p) {
  if (!geometry_.Usable()) return;
  press_ = p;
  dragging_ = true;
  // While firstMove_ is set no frame is on the screen and frame_ holds nothing usable. The press
  // may be anywhere in the control; it need not hit the shadow.
  firstMove_ = true;
  frame_ = RECT{0, 0, 0, 0};
  ::SetCapture(HWindow);
  ::SetCursor(LoadCursorOf(kGrabCursor));
}

void ShadowOffsetControl::EvMouseMove(UINT, const POINT& p) {
  if (!dragging_) return;
  const POINT to = geometry_.DragTo(shadow_, press_, p);
  // Nothing is redrawn when the clamped corner has not moved, which avoids flicker at the limits.
  // Otherwise the old frame has to be erased before frame_ changes.
  if (!firstMove_ && to.x == frame_.left && to.y == frame_.top) return;
  if (!firstMove_) XorFrame();
  // The frame placed at the new corner by the preview's rule: around the object it stays
  // centred on the square.
  frame_.left = to.x, frame_.top = to.y;
  if (geometry_.mode == 1) {
    frame_.right = to.x + kSquare, frame_.bottom = to.y + kSquare;
  } else {
    frame_.right = 2 * geometry_.c - to.x + kSquare, frame_.bottom = 2 * geometry_.c - to.y + kSquare;
  }
  XorFrame();
  firstMove_ = false;
}

void ShadowOffsetControl::EvLButtonUp(UINT, const POINT&) {
  if (dragging_) {
    // A click without a move keeps the old shadow; frame_ is still empty then and must not be
    // taken over.
    if (!firstMove_) {
      shadow_ = frame_;
      const POINT v = geometry_.Values(shadow_);
      x_ = v.x, y_ = v.y;
    }
    // The shadow is already updated here because SendMessage runs the parent's PreviewDragged
    // before it returns, and that reads GetValues. The last XOR frame is not erased by hand: the
    // repaint of the whole control removes it.
    dragging_ = false;
    ::SendMessageA(::GetParent(HWindow), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(HWindow), 0), (LPARAM)HWindow);
    ::InvalidateRect(HWindow, nullptr, TRUE);
    ::SetCursor(LoadCursorOf(geometry_.mode == 1 ? kBesideCursor : kAroundCursor));
  }
  ::ReleaseCapture();
}

// ---- the dialog ----

DEFINE_RESPONSE_TABLE1(ShadowSetDlg, RDialog)
  EV_COMMAND(IDC_SHADOW_DROP, ReverseEnabling),
  EV_COMMAND(IDC_SHADOW_PLAIN, ReverseEnabling),
  EV_COMMAND(IDC_SHADOW_GRADED, ReverseEnabling),
  EV_COMMAND(IDC_SHADOW_COLOUR, PickColour),
  EV_COMMAND(IDC_SHADOW_GRADATION, ChooseGradation),
  EV_COMMAND(IDC_SHADOW_REVERSE, ReverseChanged),
  EV_COMMAND(IDC_SHADOW_PREVIEW, PreviewDragged),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

// Any kind other than 1 counts as 0. The colour sample exists only for kind 1, so code that uses
// sample_ must check kind_ first.
ShadowSetDlg::ShadowSetDlg(TWindow* parent, int kind, bool grey)
    : RDialog(parent, kind == 1 ? IDD_SHADOW_BESIDE : IDD_SHADOW_AROUND),
      kind_(kind == 1 ? 1 : 0),
      grey_(grey),
      preview_(new ShadowOffsetControl(this, IDC_SHADOW_PREVIEW, kind == 1 ? 1 : 0)),
      xSlider_(new RHSlider(this, IDC_SHADOW_X_SLIDER)),
      ySlider_(new RHSlider(this, IDC_SHADOW_Y_SLIDER)),
      opacitySlider_(new RHSlider(this, IDC_SHADOW_OPACITY_SLIDER)),
      xField_(new RNumEdit(this, IDC_SHADOW_X)),
      yField_(new RNumEdit(this, IDC_SHADOW_Y)),
      opacityField_(new RNumEdit(this, IDC_SHADOW_OPACITY)),
      blurField_(new RNumEdit(this, IDC_SHADOW_BLUR)),
      gradation_(new GradationBtn(this, IDC_SHADOW_GRADATION)),
      colour_(ShadowColour.Get()),
      working_(ShadowGradation()) {
  if (grey_) gradation_->UseGreyPalette();
  if (kind_ == 1) sample_ = new RsampleColor(this, IDC_SHADOW_COLOUR, SampleColourOf(colour_, grey_));
  xField_->AttachUpDown(new TUpDown(this, IDC_SHADOW_X_UPDOWN, xField_));
  yField_->AttachUpDown(new TUpDown(this, IDC_SHADOW_Y_UPDOWN, yField_));
  opacityField_->AttachUpDown(new TUpDown(this, IDC_SHADOW_OPACITY_UPDOWN, opacityField_));
  blurField_->AttachUpDown(new TUpDown(this, IDC_SHADOW_BLUR_UPDOWN, blurField_));
  xField_->AttachSlider(xSlider_);
  yField_->AttachSlider(ySlider_);
  opacityField_->AttachSlider(opacitySlider_);
  // The transparency snaps to tens under the mouse.
  opacitySlider_->tickStep = 10;
  opacitySlider_->snapToTicks = 1;
  xSlider_->snapToTicks = ySlider_->snapToTicks = 0;
}

bool ShadowSetDlg::Checked(int id) const { return ::IsDlgButtonChecked(HWindow, id) == BST_CHECKED; }

void ShadowSetDlg::SetupWindow() {
  RDialog::SetupWindow();
  const uint8_t kind = ShadowKind.Get();
  gradation_->Reverse = (kind & kShadowReversed) ? 1 : 0;
  RenderGradationSwatch(gradation_, working_);
  opacityField_->SetRange(0, 100);
  // The setting holds opacity but the field shows transparency: a stored 30 appears as 70, and
  // CmOk turns it back. The minimum keeps a stored value above 100 from going negative.
  opacityField_->SetValue(100 - std::min<int>(ShadowOpacity.Get(), 100));
  blurField_->SetRange(0, 50);
  blurField_->SetValue(std::min<int>(ShadowBlur.Get(), 50));
  const int limit = kind_ == 1 ? 5 : 4;
  for (RNumEdit* field : {xField_, yField_}) ::SendMessageA(field->GetHandle(), EM_LIMITTEXT, limit, 0);
  for (RNumEdit* field : {opacityField_, blurField_}) ::SendMessageA(field->GetHandle(), EM_LIMITTEXT, 4, 0);
  int32_t x, y;
  if (kind_ == 1) {
    x = std::clamp<int32_t>(ShadowOffsetX.Get(), -100, 100), y = std::clamp<int32_t>(ShadowOffsetY.Get(), -100, 100);
    xField_->SetRange(-100, 100), yField_->SetRange(-100, 100);
    // CheckRadioButton clears every button whose id lies between the first and last given, so the
    // ids of the three kinds must stay one unbroken range.
    const int radio = (kind & kShadowDrop) ? IDC_SHADOW_DROP : (kind & kShadowGraded) ? IDC_SHADOW_GRADED : IDC_SHADOW_PLAIN;
    ::CheckRadioButton(HWindow, IDC_SHADOW_DROP, IDC_SHADOW_GRADED, radio);
  } else {
    x = std::clamp<int32_t>(ShadowAroundX.Get(), 0, 100), y = std::clamp<int32_t>(ShadowAroundY.Get(), 0, 100);
    xField_->SetRange(0, 100), yField_->SetRange(0, 100);
  }
  xField_->SetValue(x);
  yField_->SetValue(y);
  preview_->SetValues(x, y);
  ::CheckDlgButton(HWindow, IDC_SHADOW_REVERSE, (kind & kShadowReversed) ? BST_CHECKED : BST_UNCHECKED);
  // Set last, so that messages raised while the fields are being filled find the handlers switched
  // off.
  ready_ = true;
  ReverseEnabling();
}

// "反転" turns the gradation: it matters only for a continuous gradation shadow.
void ShadowSetDlg::ReverseEnabling() {
  if (!ready_ || kind_ != 1) return;
  ::EnableWindow(::GetDlgItem(HWindow, IDC_SHADOW_REVERSE), Checked(IDC_SHADOW_GRADED));
}

void ShadowSetDlg::ReverseChanged() {
  if (!ready_) return;
  gradation_->Reverse = Checked(IDC_SHADOW_REVERSE) ? 1 : 0;
  RenderGradationSwatch(gradation_, working_);
  ::InvalidateRect(gradation_->GetHandle(), nullptr, FALSE);
}

void ShadowSetDlg::ChooseGradation() {
  if (!ready_ || !gGradationPicker) return;
  // The picker edits a copy, so a cancelled choice leaves working_ alone. The dialog is disabled
  // meanwhile, and enabled again before it is activated, since a disabled window cannot take the
  // input.
  GradationDef chosen = working_;
  ::EnableWindow(HWindow, FALSE);
  const bool picked = gGradationPicker(HWindow, chosen);
  ::EnableWindow(HWindow, TRUE);
  ::SetActiveWindow(HWindow);
  if (!picked) return;
  working_ = chosen;
  RenderGradationSwatch(gradation_, working_);
  ::InvalidateRect(gradation_->GetHandle(), nullptr, FALSE);
  if (kind_ == 1) {
    ::CheckRadioButton(HWindow, IDC_SHADOW_DROP, IDC_SHADOW_GRADED, IDC_SHADOW_GRADED);
    // Checking a radio button from code sends no WM_COMMAND, so the state of the reverse box has
    // to be updated here by hand.
    ReverseEnabling();
  }
}

void ShadowSetDlg::PickColour() {
  DialogColourPicker picker = CurrentDialogColourPicker();
  if (!ready_ || kind_ != 1 || !picker) return;
  ::EnableWindow(HWindow, FALSE);
  const int chosen = picker(HWindow, colour_, "拡げた周りの色", kColourHelpId, sample_->GetHandle());
  ::EnableWindow(HWindow, TRUE);
  ::SetActiveWindow(HWindow);
  // A negative answer means no colour was chosen.
  if (chosen < 0) return;
  colour_ = (uint32_t)chosen;
  sample_->SetColor(SampleColourOf(colour_, grey_));
  // A colour means a shadow of one colour: a gradation shadow becomes a drop shadow.
  if (Checked(IDC_SHADOW_GRADED)) ::CheckRadioButton(HWindow, IDC_SHADOW_DROP, IDC_SHADOW_GRADED, IDC_SHADOW_DROP);
  ReverseEnabling();
}

void ShadowSetDlg::PreviewDragged() {
  if (!ready_) return;
  const POINT v = preview_->GetValues();
  xField_->SetValue(v.x);
  yField_->SetValue(v.y);
}

void ShadowSetDlg::EvHScroll(UINT code, UINT, HWND control) {
  // The preview waits until the thumb is let go instead of following each tracking step. The
  // values are read from the fields attached to the sliders, and the opacity slider is ignored
  // because the preview does not show it.
  if (!ready_ || code == SB_THUMBTRACK) return;
  if (control != xSlider_->GetHandle() && control != ySlider_->GetHandle()) return;
  preview_->SetValues(xField_->GetValue(), yField_->GetValue());
  ::InvalidateRect(preview_->GetHandle(), nullptr, TRUE);
}

void ShadowSetDlg::CmOk() {
  // Takes in text still being typed before any field is read.
  for (RNumEdit* field : {xField_, yField_, opacityField_, blurField_}) field->CommitPending();
  ShadowOpacity.Set((uint8_t)(100 - opacityField_->GetValue()));
  ShadowBlur.Set((uint8_t)blurField_->GetValue());
  if (kind_ == 1) {
    ShadowOffsetX.Set((int16_t)xField_->GetValue());
    ShadowOffsetY.Set((int16_t)yField_->GetValue());
  } else {
    ShadowAroundX.Set((int16_t)xField_->GetValue());
    ShadowAroundY.Set((int16_t)yField_->GetValue());
  }
  // Starts from the stored bits, so those this dialog does not ask about survive. The around
  // dialog, for example, changes only the reversed bit and leaves the beside shadow's kind as it
  // was.
  uint8_t kind = ShadowKind.Get();
  if (kind_ == 0 || Checked(IDC_SHADOW_GRADED)) {
    ShadowGradation() = working_;
    if (kind_ == 1) kind |= kShadowGraded;
    kind = (uint8_t)(Checked(IDC_SHADOW_REVERSE) ? (kind | kShadowReversed) : (kind & ~kShadowReversed));
  } else {
    kind = (uint8_t)(kind & ~kShadowGraded);
    // The colour is stored only for a shadow of one colour; with a gradation chosen, a newly
    // picked colour is dropped.
    ShadowColour.Set(colour_);
    kind = (uint8_t)(Checked(IDC_SHADOW_DROP) ? (kind | kShadowDrop) : (kind & ~kShadowDrop));
  }
  ShadowKind.Set(kind);
  RDialog::CmOk();
}

int RunShadowDialog(int kind, TWindow* parent) {
  RegisterShadowOffsetClass(::GetModuleHandleA(nullptr));
  const vdatadef* p = gCurrentPicture;
  // Without a current picture the dialog treats colours as full colour, not grey levels.
  ShadowSetDlg dialog(parent, kind, p && (p->flags & kPictGrey));
  return dialog.Execute() == IDOK ? 1 : 0;
}
