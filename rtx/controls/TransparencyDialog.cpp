/*
 * Lets the user pick how a floating selection turns transparent and shows the result on a reduced
 * copy of it. The constructor fills a working record from the remembered values, and SetupWindow
 * samples the pixels and mask into preview buffers before it opens the gate ready_ and selects the
 * method. From then on the handlers put a changed value into the working record and call
 * Recompute, which applies the method to a fresh copy of the mask and composes the rows that the
 * sample control draws. The caller's record, the values kept for the run and the stored method are
 * written only by OK, so Cancel leaves them as they were.
 */
#include "rtx/controls/TransparencyDialog.h"

#include <algorithm>
#include <cstring>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"

namespace {

// Holds null pointers until SetTransparencyDirection is called, which must happen before a dialog
// is constructed for it to get the control. Each use tests the pointer it calls, so the dialog
// also works without one.
TransparencyDirection gDirection;

// The list index is used directly as the method number, so the order must match the kTrans
// constants; the last name, for instance, is 7, kTransBlur.
const char* const kMethodNames[] = {"輪郭", "中抜き", "全体", "一部", "両端", "長方形", "楕円", "ぼかし"};

// What the dialog remembers for the run (the method also in the settings file).
struct Remembered {
  // OK updates only the value belonging to the confirmed method, plus the cut-out choice where it
  // was offered. The ramp width and the amount are not kept: they start at 70 and 0 in every
  // dialog.
  int32_t edgeWidth = 1;
  int32_t boxWidth = 1;
  int32_t angle = 0;
  int32_t blurIndex = 0;
  int32_t cutOut = 0;
} gRemembered;

// Pixels by which ShowFor moves a control left to hide it. A control counts as hidden when its
// left edge is below -400, so this works for controls placed left of 400: one at 210 goes to -590.
constexpr int32_t kHiddenShift = 800;

}  // namespace

// ---- TransSampleCtl ----

DEFINE_RESPONSE_TABLE1(TransSampleCtl, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

// Keeps only the pointer, so the vector must outlive the control's painting. The owner may rewrite
// the rows in place and then only needs to invalidate the window.
void TransSampleCtl::SetPreview(const std::vector<uint8_t>* rows, int32_t width, int32_t height) {
  rows_ = rows;
  width_ = width;
  height_ = height;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void TransSampleCtl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT c{};
  ::GetClientRect(HWindow, &c);
  const ScopedGdiObject<HBRUSH> back(::CreateSolidBrush(ProgramWindowBackground()));
  ::FillRect(dc, &c, back.Get());
  // Before SetPreview has been called there is nothing to draw but the background.
  if (rows_ && width_ > 0 && height_ > 0) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width_;
    // A negative height marks the rows as top-down; with a positive one the preview would appear
    // upside down. GDI also expects each row padded to a multiple of four bytes, as the dialog
    // builds them.
    bi.bmiHeader.biHeight = -height_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    ::SetDIBitsToDevice(dc, (c.right - width_) / 2, (c.bottom - height_) / 2, width_, height_, 0, 0, 0, height_,
                        rows_->data(), &bi, DIB_RGB_COLORS);
  }
  ::EndPaint(HWindow, &ps);
}

// ---- TransParentDlg ----

DEFINE_RESPONSE_TABLE1(TransParentDlg, RDialog)
  EV_CHILD_NOTIFY(IDC_TRANS_METHOD, CBN_SELCHANGE, MethodChanged),
  EV_CHILD_NOTIFY(IDC_TRANS_WIDTH, 0x190, WidthEdited),
  EV_CHILD_NOTIFY(IDC_TRANS_ANGLE, 0x190, AngleEdited),
  EV_CHILD_NOTIFY(IDC_TRANS_DIRECTION, 0, DirectionChanged),
  EV_COMMAND_AND_ID(IDC_TRANS_BLUR_FIRST, BlurClicked),
  EV_COMMAND_AND_ID(IDC_TRANS_BLUR_FIRST + 1, BlurClicked),
  EV_COMMAND_AND_ID(IDC_TRANS_BLUR_FIRST + 2, BlurClicked),
  EV_COMMAND_AND_ID(IDC_TRANS_BLUR_FIRST + 3, BlurClicked),
  EV_COMMAND_AND_ID(IDC_TRANS_BLUR_FIRST + 4, BlurClicked),
  EV_COMMAND_AND_ID(IDC_TRANS_BLUR_LAST, BlurClicked),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

// Two records are kept: caller_ refers to the caller's and stays untouched until OK, while
// settings_ is the copy that the controls edit. The floating selection and palette are not copied,
// so they must live as long as the dialog.
TransParentDlg::TransParentDlg(TWindow* parent, TransparencySettings& settings, const Colorpctldef& floating,
                               const PalletDef* palette)
    : RDialog(parent, IDD_RTX_TRANSPARENCY),
      caller_(settings),
      settings_(settings),
      floating_(floating),
      palette_(palette),
      slider_(new RHSlider(this, IDC_TRANS_SLIDER)),
      widthField_(new RNumEdit(this, IDC_TRANS_WIDTH)),
      angleField_(new RNumEdit(this, IDC_TRANS_ANGLE)),
      sample_(new TransSampleCtl(this, IDC_TRANS_PREVIEW)) {
  widthField_->AttachUpDown(new TUpDown(this, IDC_TRANS_WIDTH_UPDOWN, widthField_));
  angleField_->AttachUpDown(new TUpDown(this, IDC_TRANS_ANGLE_UPDOWN, angleField_));
  // 112 x 112 pixels at (210, 170).
  if (gDirection.make) direction_ = gDirection.make(this, IDC_TRANS_DIRECTION, 210, 170);
  // The stored number may lie outside the list, and it is used as the list index, so it is limited
  // to 0..7.
  settings_.method = std::clamp<int32_t>(TransparencyMethod.Get(), 0, 7);
  settings_.edgeWidth = gRemembered.edgeWidth;
  settings_.boxWidth = gRemembered.boxWidth;
  settings_.angle = gRemembered.angle;
  settings_.blurIndex = gRemembered.blurIndex;
  settings_.rampWidth = 70;
  settings_.amount = 0;
  // An edge can reach at most to the middle of the smaller side: a 60 x 40 selection allows 20.
  // The minimum of 1 keeps the range valid for a selection one pixel wide.
  largestEdge_ = std::max<int32_t>(1, int32_t(std::min(floating.width, floating.height) / 2));
  // The remembered width may come from a larger selection, so it is cut to this one's limit.
  settings_.edgeWidth = std::clamp(settings_.edgeWidth, 1, largestEdge_);
}

void TransParentDlg::SetupWindow() {
  RDialog::SetupWindow();
  if (direction_ && gDirection.setAngle) gDirection.setAngle(direction_, settings_.angle);
  HWND list = ::GetDlgItem(HWindow, IDC_TRANS_METHOD);
  for (const char* name : kMethodNames) ::SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)name);
  ::SendMessageA(list, CB_SETCURSEL, settings_.method, 0);

  // The preview: the largest n/120 of the selection that fits the control.
  RECT c{};
  ::GetClientRect(sample_->GetHandle(), &c);
  const int32_t fw = int32_t(floating_.width), fh = int32_t(floating_.height);
  // Starting at 120 means that the preview is never enlarged. A 600 x 300 selection in a 150 x 150
  // control stops at 30, which gives 150 x 75. If nothing fits, the loop ends at 1.
  for (scale120_ = 120; scale120_ > 1; --scale120_)
    if (scale120_ * fw / 120 <= c.right && scale120_ * fh / 120 <= c.bottom) break;
  // A very thin selection can round down to zero, so each side keeps at least one pixel.
  previewW_ = std::max(1, scale120_ * fw / 120);
  previewH_ = std::max(1, scale120_ * fh / 120);
  // Mask and pixel rows are both padded to four bytes: for a width of 58 the mask row takes 60
  // bytes and the pixel row 176.
  previewRowBytes_ = (previewW_ + 3) & ~3;
  const int32_t pixelRow = (previewW_ * 3 + 3) & ~3;
  pixels_.assign(size_t(pixelRow) * previewH_, 0);
  unchanged_.assign(size_t(previewRowBytes_) * previewH_, 0);
  for (int32_t y = 0; y < previewH_; ++y) {
    // Takes the nearest source row without averaging. The 64-bit product avoids overflow, and
    // since y is below previewH_ the result stays below fh.
    const int32_t sy = int32_t(int64_t(y) * fh / previewH_);
    const uint8_t* src = floating_.pixels + size_t(sy) * floating_.rowBytes;
    const uint8_t* srcMask = floating_.mask ? floating_.mask + size_t(sy) * floating_.maskRowBytes : nullptr;
    for (int32_t x = 0; x < previewW_; ++x) {
      const int32_t sx = int32_t(int64_t(x) * fw / previewW_);
      uint8_t* out = pixels_.data() + size_t(y) * pixelRow + x * 3;
      // 24-bit pixels are already in blue, green, red order. 8-bit ones are looked up in the
      // palette; without a palette they keep the zeros from assign and draw black.
      if (floating_.bits == 24) {
        std::memcpy(out, src + sx * 3, 3);
      } else if (palette_) {
        const PalletDef& e = palette_[src[sx]];
        out[0] = e.blue, out[1] = e.green, out[2] = e.red;
      }
      unchanged_[size_t(y) * previewRowBytes_ + x] = srcMask ? srcMask[sx] : 255;
    }
  }
  // The largest mask value is taken from the full-size mask, because the sampled preview could
  // miss the peak.
  for (uint32_t y = 0; y < floating_.height && floating_.mask; ++y)
    for (uint32_t x = 0; x < floating_.width; ++x)
      maximum_ = std::max<int32_t>(maximum_, floating_.mask[size_t(y) * floating_.maskRowBytes + x]);
  working_ = unchanged_;
  shown_.assign(pixels_.size(), 0);
  // The control reads shown_ through this pointer at each paint, so Recompute only has to
  // overwrite the vector.
  sample_->SetPreview(&shown_, previewW_, previewH_);

  ::CheckRadioButton(HWindow, IDC_TRANS_BLUR_FIRST, IDC_TRANS_BLUR_LAST, IDC_TRANS_BLUR_FIRST + settings_.blurIndex);
  ::EnableWindow(::GetDlgItem(HWindow, IDC_TRANS_CUT_OUT), caller_.cutOut != 0);
  // The remembered tick is shown only where the caller offers cutting out; otherwise the box is
  // disabled and stays clear.
  if (caller_.cutOut) ::CheckDlgButton(HWindow, IDC_TRANS_CUT_OUT, gRemembered.cutOut ? BST_CHECKED : BST_UNCHECKED);
  FitComboLists();
  // Until here the handlers ignore notifications caused by filling the controls. MethodChanged
  // tests the flag too, so it must be set before the call that lays out the controls and draws the
  // first preview.
  ready_ = true;
  MethodChanged();
}

// Shows the controls a method uses and moves the others out of the dialog. Their position is the
// only record of whether they are hidden, so no separate flag can disagree with it.
void TransParentDlg::ShowFor(int32_t method) {
  struct Group {
    int first, last;
    bool shown;
  } groups[] = {{IDC_TRANS_WIDTH_LABEL, IDC_TRANS_WIDTH_UPDOWN, method <= kTransEllipse},
                {IDC_TRANS_ANGLE_LABEL, IDC_TRANS_DIRECTION, method == kTransPartial || method == kTransBothEnds},
                {IDC_TRANS_BLUR_FIRST, IDC_TRANS_BLUR_LAST, method == kTransBlur}};
  for (const Group& g : groups)
    for (int id = g.first; id <= g.last; ++id) {
      HWND item = ::GetDlgItem(HWindow, id);
      // An id inside a group's range may have no control; it is skipped.
      if (!item) continue;
      RECT r;
      ::GetWindowRect(item, &r);
      ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&r), 2);
      const bool hidden = r.left < -kHiddenShift / 2;
      // Already on the right side, so only the enabled state is set. Without this test a second
      // call would shift the control by another 800 pixels.
      if (hidden == !g.shown) {
        ::EnableWindow(item, g.shown);
        continue;
      }
      const int dx = g.shown ? kHiddenShift : -kHiddenShift;
      ::SetWindowPos(item, nullptr, r.left + dx, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ::EnableWindow(item, g.shown);
    }
}

// Gives the one width field and the slider the meaning, range and value of the chosen method. The
// ready_ flag is off during those writes, so the preview is recomputed once at the end,
// explicitly.
void TransParentDlg::MethodChanged() {
  if (!ready_) return;
  const LRESULT chosen = ::SendDlgItemMessageA(HWindow, IDC_TRANS_METHOD, CB_GETCURSEL, 0, 0);
  // With nothing selected the list answers -1, and the previous method stays.
  if (chosen >= 0 && chosen <= 7) settings_.method = int32_t(chosen);
  slider_->tickStep = 1;
  slider_->snapToTicks = 0;
  ShowFor(settings_.method);
  ::SetDlgItemTextA(HWindow, IDC_TRANS_WIDTH_LABEL, settings_.method == kTransWhole ? "増減(&W)：" : "幅(&W)：");
  ready_ = false;  // the range and value writes below are not the user's
  switch (settings_.method) {
    case kTransEdge:
    case kTransHollow:
      widthField_->SetRange(1, largestEdge_);
      widthField_->SetValue(settings_.edgeWidth);
      break;
    case kTransWhole:
      widthField_->SetRange(-90, 90);
      widthField_->SetValue(settings_.amount);
      break;
    case kTransRectangle:
    case kTransEllipse:
      widthField_->SetRange(1, 100);
      widthField_->SetValue(settings_.boxWidth);
      break;
    case kTransPartial:
    case kTransBothEnds:
      widthField_->SetRange(0, 100);
      widthField_->SetValue(settings_.rampWidth);
      angleField_->SetRange(0, 360);
      // The field counts whole degrees in the opposite sense to the stored sixteenths: 4320 is 270
      // degrees and shows as 90. Anything below one degree shows as 0 and not as 360.
      angleField_->SetValue(settings_.angle < 16 ? 0 : 360 - settings_.angle / 16);
      break;
  }
  // The slider copies its limits from the field, so it must follow the range and value writes
  // above.
  slider_->SetRange(widthField_->GetMinimum(), widthField_->GetMaximum());
  slider_->SetPosition(widthField_->GetValue());
  ready_ = true;
  Recompute();
}

// Field and slider both end here, and the method decides which setting the number belongs to. Blur
// has no width, so it falls to the default and stores nothing.
void TransParentDlg::StoreWidth(int32_t v) {
  int32_t* target = nullptr;
  switch (settings_.method) {
    case kTransEdge:
    case kTransHollow: target = &settings_.edgeWidth; break;
    case kTransWhole: target = &settings_.amount; break;
    case kTransRectangle:
    case kTransEllipse: target = &settings_.boxWidth; break;
    case kTransPartial:
    case kTransBothEnds: settings_.rampWidth = v; Recompute(); return;
    default: return;
  }
  // An unchanged edge, amount or box value needs no new preview.
  if (*target == v) return;
  *target = v;
  Recompute();
}

void TransParentDlg::WidthEdited() {
  if (ready_) StoreWidth(widthField_->GetValue());
}

// Reacts to SB_THUMBPOSITION alone, so the tracking messages during a drag do not run the method
// each time.
void TransParentDlg::EvHScroll(UINT code, UINT, HWND control) {
  if (control == slider_->GetHandle() && code == SB_THUMBPOSITION && ready_) StoreWidth(slider_->GetPosition());
}

void TransParentDlg::AngleEdited() {
  if (!ready_) return;
  const int32_t v = angleField_->GetValue();
  // The reverse of the conversion in MethodChanged: 90 gives (360 - 90) x 16 = 4320. Both 0 and
  // 360 give 0.
  settings_.angle = v == 0 ? 0 : (360 - v) * 16;
  if (direction_ && gDirection.setAngle) gDirection.setAngle(direction_, settings_.angle);
  Recompute();
}

void TransParentDlg::DirectionChanged() {
  if (!ready_ || !direction_ || !gDirection.angle) return;
  settings_.angle = gDirection.angle(direction_);
  // The field drops the fraction but the setting keeps it: 4325 shows as 90 and is still stored as
  // 4325.
  angleField_->SetValue(settings_.angle < 16 ? 0 : 360 - settings_.angle / 16);
  Recompute();
}

void TransParentDlg::BlurClicked(WPARAM id) {
  // The index is the distance from the first button, so the ids of the six buttons must be
  // consecutive.
  settings_.blurIndex = int32_t(id) - IDC_TRANS_BLUR_FIRST;
  Recompute();
}

void TransParentDlg::Recompute() {
  // Each run starts from the mask as it came; otherwise the effects of successive edits would pile
  // up.
  working_ = unchanged_;
  // The edge width is limited by the full-size selection while these buffers are reduced, so the
  // scale is passed along with them.
  RunTransparencyMethod(settings_, unchanged_.data(), working_.data(), previewW_, previewH_, previewRowBytes_,
                        maximum_, scale120_, false);
  // The selection over a checker pattern, as it would lie over the picture.
  const int32_t pixelRow = (previewW_ * 3 + 3) & ~3;
  const COLORREF back = ProgramWindowBackground();
  // The preview rows hold blue first, whereas a COLORREF has red in its lowest byte.
  const uint8_t light[3] = {GetBValue(back), GetGValue(back), GetRValue(back)};
  for (int32_t y = 0; y < previewH_; ++y)
    for (int32_t x = 0; x < previewW_; ++x) {
      const uint8_t m = working_[size_t(y) * previewRowBytes_ + x];
      // Squares of 8 x 8 pixels alternate; the dark ones have three quarters of the background's
      // brightness.
      const bool dark = ((x / 8) + (y / 8)) & 1;
      const size_t o = size_t(y) * pixelRow + x * 3;
      for (int k = 0; k < 3; ++k) {
        const int under = dark ? light[k] * 3 / 4 : light[k];
        // The mask weighs the pixel against the checker, and 127 rounds to the nearest. A pixel of
        // 90 with mask 128 over 255 gives (11520 + 32385 + 127) / 255 = 172.
        shown_[o + k] = uint8_t((pixels_[o + k] * m + under * (255 - m) + 127) / 255);
      }
    }
  // No erase is requested because EvPaint fills the whole client area itself.
  if (HWindow) ::InvalidateRect(sample_->GetHandle(), nullptr, FALSE);
}

void TransParentDlg::CmOk() {
  // Text still being typed has to be taken over before CanClose and the copies below. When
  // CanClose refuses, the dialog stays open and nothing is remembered or returned.
  widthField_->CommitText(false);
  angleField_->CommitText(false);
  if (!CanClose()) return;
  if (caller_.cutOut) gRemembered.cutOut = ::IsDlgButtonChecked(HWindow, IDC_TRANS_CUT_OUT) == BST_CHECKED;
  switch (settings_.method) {
    case kTransEdge:
    case kTransHollow: gRemembered.edgeWidth = settings_.edgeWidth; break;
    case kTransPartial:
    case kTransBothEnds: gRemembered.angle = settings_.angle; break;
    case kTransRectangle:
    case kTransEllipse: gRemembered.boxWidth = settings_.boxWidth; break;
    case kTransBlur: gRemembered.blurIndex = settings_.blurIndex; break;
  }
  TransparencyMethod.Set(uint8_t(settings_.method));
  // The flag works both ways: nonzero on entry offers the option, and on return it holds the
  // user's choice. It is read before the assignment replaces the whole record.
  const int32_t offered = caller_.cutOut;
  caller_ = settings_;
  caller_.cutOut = offered ? gRemembered.cutOut : 0;
  RDialog::CmOk();
}

bool RunTransparencyDialog(TransparencySettings& settings, const Colorpctldef& floating, const PalletDef* palette,
                           TWindow* parent) {
  TransParentDlg dialog(parent, settings, floating, palette);
  return dialog.Execute() == IDOK;
}

void SetTransparencyDirection(const TransparencyDirection& direction) { gDirection = direction; }
