/*
 * Runs the settings dialogs of the two path blurs and the picture control on which the user drags
 * out a centre or an angle. Each dialog edits its filter object directly: a handler writes the
 * changed value into the filter and refreshes the sample, and Preview renders the sample with that
 * same object. The picker keeps its own centre and angle and reports a finished drag by
 * WM_COMMAND, on which the dialog's OnPicked copies what it needs. Edit handlers stay idle until
 * SetupWindow has filled the controls and set ready_.
 */
#include <algorithm>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/filters/deform/PathBlurs.h"

namespace {

constexpr int kSampleId = 4503;
// kRadial, kRotation and kMove must stay consecutive, because kRadial + kind selects the radio
// button: kind 2 gives 3205, kMove.
constexpr int kDistanceEdit = 3201, kDistanceSlider = 3202, kRadial = 3203, kRotation = 3204, kMove = 3205,
              kSpAngleEdit = 3206, kSpAngleLabel = 3207, kDistanceUpDown = 3208, kSpAngleUpDown = 3209;
constexpr int kCrossRadiusEdit = 4252, kCrossRadiusUpDown = 4253, kCrossRadiusSlider = 4254, kSmoothEdit = 4257,
              kSmoothUpDown = 4258, kSmoothSlider = 4259, kCrossAngleEdit = 4261, kCrossAngleUpDown = 4262;

void Busy(bool on) { ::SetCursor(::LoadCursor(nullptr, on ? IDC_WAIT : IDC_ARROW)); }

}  // namespace

// ---- SpBluerSample ----

DEFINE_RESPONSE_TABLE1(SpBluerSample, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

// centreX and centreY are percentages of the picture and angle is in 1/16 degree. The picture's
// place is unknown until Attach is called.
SpBluerSample::SpBluerSample(FilterDialog* dialog, int32_t centreX, int32_t centreY, int32_t angle)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, kSampleId), centreX(centreX), centreY(centreY),
      angle(angle), dialog_(dialog) {}

// Centres the picture in the client area, so the window must exist already. A sample 100 wide in a
// client area of 120 spans 10 to 110; the hit test and the percentages use this rectangle.
void SpBluerSample::Attach(const Colorpctldef* sample) {
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const int32_t left = (client.right - (int32_t)sample->width) / 2, top = (client.bottom - (int32_t)sample->height) / 2;
  picture_ = RECT{left, top, left + (int32_t)sample->width, top + (int32_t)sample->height};
}

void SpBluerSample::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  ::FillRect(dc, &ps.rcPaint, (HBRUSH)::GetStockObject(GRAY_BRUSH));
  ::EndPaint(HWindow, &ps);
  // Draw takes the window, not the paint DC, and comes after the grey fill, which would otherwise
  // cover the picture.
  if (dialog_->Sample()) dialog_->Sample()->Draw(HWindow);
}

// Draws in XOR mode, so a second call with the same last_ and mode erases the first. Every change
// of last_ during a drag therefore has to sit between two calls.
void SpBluerSample::DrawMarker() {
  ScopedGetDC dc(HWindow);
  const int32_t rop = SetDrawColor(dc.Get(), kDrawXor << 24 | 0xFFFFFF);
  if (angleMode_) {
    RECT client{};
    ::GetClientRect(HWindow, &client);
    DrawLine(dc.Get(), client.right / 2, client.bottom / 2, last_.x, last_.y);
  } else {
    DrawLine(dc.Get(), last_.x - 3, last_.y, last_.x + 4, last_.y);
    DrawLine(dc.Get(), last_.x, last_.y - 3, last_.x, last_.y + 4);
  }
  ::SetROP2(dc.Get(), rop);
}

void SpBluerSample::EvLButtonDown(UINT, const POINT& point) {
  if (point.x < picture_.left || point.x >= picture_.right || point.y < picture_.top || point.y >= picture_.bottom)
    return;
  dragging_ = true;
  last_ = point;
  DrawMarker();
  ::SetCapture(HWindow);
}

void SpBluerSample::EvMouseMove(UINT, const POINT& point) {
  if (!dragging_) return;
  // The upper limits are picture_.right and picture_.bottom themselves, one past the last pixel;
  // EvLButtonUp allows for this in its division.
  const POINT p{std::clamp<LONG>(point.x, picture_.left, picture_.right),
                std::clamp<LONG>(point.y, picture_.top, picture_.bottom)};
  if (p.x == last_.x && p.y == last_.y) return;
  // Erase at the old point first; once last_ has changed, the old marker could no longer be
  // removed.
  DrawMarker();
  last_ = p;
  DrawMarker();
}

void SpBluerSample::EvLButtonUp(UINT modKeys, const POINT& point) {
  if (!dragging_) return;
  // Takes the release point into last_ while dragging_ is still set, as EvMouseMove does nothing
  // without it. The DrawMarker that follows then erases the marker for good.
  EvMouseMove(modKeys, point);
  DrawMarker();
  dragging_ = false;
  // The + 1 keeps the result within 0 to 99 although the point may lie on the right edge: with a
  // width of 100, offset 100 gives 10000 / 101 = 99.
  centreX = (last_.x - picture_.left) * 100 / (picture_.right - picture_.left + 1);
  centreY = (last_.y - picture_.top) * 100 / (picture_.bottom - picture_.top + 1);
  if (angleMode_) {
    RECT client{};
    ::GetClientRect(HWindow, &client);
    // The angle runs from the middle of the client area, where DrawMarker starts its line. It must
    // be stored before the message below, since SendMessage calls the dialog's OnPicked at once.
    angle = AngleOfPoint(client.right / 2, client.bottom / 2, last_.x, last_.y);
  }
  ::SendMessageA(::GetParent(HWindow), WM_COMMAND, MAKEWPARAM(kSampleId, 0), (LPARAM)HWindow);
  ::ReleaseCapture();
}

// ---- SpBlurSetDlg ----

DEFINE_RESPONSE_TABLE1(SpBlurSetDlg, FilterDialog)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kDistanceEdit, 0x190, OnDistanceEdited),
  EV_CHILD_NOTIFY(kSpAngleEdit, 0x190, OnAngleEdited),
  EV_COMMAND(kRadial, OnKind),
  EV_COMMAND(kRotation, OnKind),
  EV_COMMAND(kMove, OnKind),
  EV_CHILD_NOTIFY(kSampleId, 0, OnPicked),
END_RESPONSE_TABLE;

SpBlurSetDlg::SpBlurSetDlg(SpBlur* filter)
    : FilterDialog(nullptr, kFilterSpBlur, filter->target, filter->palette),
      filter_(filter),
      distance_(this, kDistanceEdit, kDistanceUpDown, kDistanceSlider),
      angle_(new RNumEdit(this, kSpAngleEdit)),
      angleUpDown_(new TUpDown(this, kSpAngleUpDown, nullptr)),
      picker_(new SpBluerSample(this, filter->centreX, filter->centreY, filter->angle)) {
  angle_->AttachUpDown(angleUpDown_);
  AttachLivePreview(filter);
}

// The base class call comes first because the controls are needed below. ready_ is set only after
// they hold the filter's values, so notifications from filling them change nothing. Live preview
// starts switched off, in the check box and in the state alike.
void SpBlurSetDlg::SetupWindow() {
  FilterDialog::SetupWindow();
  distance_.Setup(0, 100, filter_->distance);
  picker_->Attach(Sample()->Picture());
  angle_->SetRange(0, 359);
  angleUpDown_->SetRange(0, 359);
  ::CheckRadioButton(HWindow, kRadial, kMove, kRadial + std::clamp(filter_->kind, 0, 2));
  picker_->SetAngleMode(filter_->kind == 2);
  ShowAngle();
  EnableAngle();
  ready_ = true;
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
}

// The flag stops OnAngleEdited from taking the displayed whole degrees back into the filter, which
// would drop the fraction: 4325 shows as 90 and would return as 4320.
void SpBlurSetDlg::ShowAngle() {
  writingAngle_ = true;
  angle_->SetValue(AngleToDegrees(filter_->angle));
  writingAngle_ = false;
}

void SpBlurSetDlg::EnableAngle() {
  for (int id : {kSpAngleLabel, kSpAngleEdit, kSpAngleUpDown})
    ::EnableWindow(::GetDlgItem(HWindow, id), filter_->kind == 2);
}

void SpBlurSetDlg::Changed() {
  Sample()->Refresh();
  UpdateLivePreview();
}

void SpBlurSetDlg::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  if (!distance_.IsSlider(control)) {
    TWindow::EvHScroll(code, position, control);
    return;
  }
  // Comparing with the stored distance saves a render when the slider reports the same value
  // again.
  if (!distance_.SliderMoved(this, code, position, control, &v) || !ready_ || v == filter_->distance) return;
  filter_->distance = v;
  Changed();
}

void SpBlurSetDlg::OnDistanceEdited() {
  if (!ready_ || distance_.Value() == filter_->distance) return;
  filter_->distance = distance_.Value();
  Changed();
}

// The button's offset from kRadial becomes kind, the number by which SpBlur::Render chooses its
// method. Only kind 2 uses the angle, so the picker's mode and the angle controls follow it.
void SpBlurSetDlg::OnKind() {
  for (int k = 0; k < 3; ++k)
    if (::IsDlgButtonChecked(HWindow, kRadial + k) == BST_CHECKED) filter_->kind = k;
  picker_->SetAngleMode(filter_->kind == 2);
  ShowAngle();
  EnableAngle();
  Changed();
}

void SpBlurSetDlg::OnAngleEdited() {
  if (writingAngle_ || !ready_) return;
  filter_->angle = DegreesToAngle(angle_->GetValue());
  Changed();
}

void SpBlurSetDlg::OnPicked() {
  // With distance 0 the blur changes nothing, so a picked point is not taken over.
  if (!filter_->distance || picker_->centreX > 100 || picker_->centreY > 100) return;
  filter_->centreX = picker_->centreX;
  filter_->centreY = picker_->centreY;
  filter_->angle = picker_->angle;
  ShowAngle();
  Changed();
}

// Renders from the unfiltered pixels into the sample, without progress reports. previewScale
// shrinks the distance to suit the sample and is put back to 0 so that it does not outlive the
// preview. The mask step runs only after a complete render.
void SpBlurSetDlg::Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) {
  Busy(true);
  filter_->previewScale = Sample()->Scale();
  if (filter_->Render(nullptr, unfiltered, sample)) MaskFilterResult(filter_, sample, unfiltered);
  filter_->previewScale = 0;
  Busy(false);
  // The angle controls can be reached only while the window exists.
  if (HWindow) EnableAngle();
}

// ---- CrossBlurSetDlg ----

DEFINE_RESPONSE_TABLE1(CrossBlurSetDlg, FilterDialog)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kCrossRadiusEdit, 0x190, OnEdited),
  EV_CHILD_NOTIFY(kSmoothEdit, 0x190, OnEdited),
  EV_CHILD_NOTIFY(kCrossAngleEdit, 0x190, OnAngleEdited),
  EV_CHILD_NOTIFY(kSampleId, 0, OnPicked),
END_RESPONSE_TABLE;

CrossBlurSetDlg::CrossBlurSetDlg(CrossBlur* filter)
    : FilterDialog(nullptr, kFilterCrossBlur, filter->target, filter->palette),
      filter_(filter),
      radius_(this, kCrossRadiusEdit, kCrossRadiusUpDown, kCrossRadiusSlider),
      smoothness_(this, kSmoothEdit, kSmoothUpDown, kSmoothSlider),
      angle_(new RNumEdit(this, kCrossAngleEdit)),
      angleUpDown_(new TUpDown(this, kCrossAngleUpDown, nullptr)),
      picker_(new SpBluerSample(this, 50, 50, filter->angle)) {
  angle_->AttachUpDown(angleUpDown_);
}

void CrossBlurSetDlg::SetupWindow() {
  FilterDialog::SetupWindow();
  picker_->Attach(Sample()->Picture());
  radius_.Setup(0, 50, filter_->radius);
  smoothness_.Setup(0, 100, filter_->smoothness);
  angle_->SetRange(0, 359);
  angleUpDown_->SetRange(0, 359);
  ShowAngle();
  ready_ = true;
  Sample()->Refresh();
  picker_->SetAngleMode(true);
}

void CrossBlurSetDlg::ShowAngle() {
  writingAngle_ = true;
  angle_->SetValue(AngleToDegrees(filter_->angle));
  writingAngle_ = false;
}

// Serves both edit boxes and both sliders by reading the two values together, so it need not know
// which one changed.
void CrossBlurSetDlg::OnEdited() {
  if (!ready_) return;
  const int32_t r = radius_.Value(), s = smoothness_.Value();
  if (r == filter_->radius && s == filter_->smoothness) return;
  filter_->radius = r;
  filter_->smoothness = s;
  Sample()->Refresh();
}

void CrossBlurSetDlg::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  if (radius_.IsSlider(control)) {
    // v is not used further, because OnEdited reads the values from the controls itself.
    if (radius_.SliderMoved(this, code, position, control, &v)) OnEdited();
  } else if (smoothness_.IsSlider(control)) {
    if (smoothness_.SliderMoved(this, code, position, control, &v)) OnEdited();
  } else {
    TWindow::EvHScroll(code, position, control);
  }
}

void CrossBlurSetDlg::OnAngleEdited() {
  if (writingAngle_ || !ready_) return;
  filter_->angle = DegreesToAngle(angle_->GetValue());
  Sample()->Refresh();
}

// A drag that ends at the same angle causes no new render.
void CrossBlurSetDlg::OnPicked() {
  if (picker_->angle == filter_->angle) return;
  filter_->angle = picker_->angle;
  ShowAngle();
  Sample()->Refresh();
}

void CrossBlurSetDlg::Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) {
  Busy(true);
  // The scaled radius also decides the size of the weight table, which Blur builds anew on each
  // call.
  filter_->previewScale = Sample()->Scale();
  if (filter_->Blur(nullptr, unfiltered, sample)) MaskFilterResult(filter_, sample, unfiltered);
  filter_->previewScale = 0;
  Busy(false);
}
