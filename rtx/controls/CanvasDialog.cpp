/*
 * Lets the user choose a new canvas size and place the picture's content on it. The dialog and its
 * sample control share one layout in whole pixels: typed sizes go through the unit block into the
 * layout and rescale the sample, while a drag in the sample writes the layout and notifies the
 * dialog, which refreshes the fields. The unit block counts in sixteenths of a pixel, so values
 * are multiplied or divided by 16 on the way. The picture itself is resized or moved when OK is
 * pressed, through the installed changer.
 */
#include "rtx/controls/CanvasDialog.h"

#include <algorithm>
#include <vector>

#include "platform/Scoped.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/controls/RFixNumEdit.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/PlaneContent.h"

namespace {

// Set from outside and not deleted here. While it is null, OK neither resizes nor moves anything.
CanvasChanger* gCanvasChanger = nullptr;

int32_t ToControl(int32_t v, int32_t controlSize, int32_t virtualSize) {
  // The product is taken in 64 bits so large pictures do not overflow: pixel 500 of a virtual 1000
  // in a control of 200 lands at 100. An empty virtual size gives 0.
  return virtualSize > 0 ? int32_t(int64_t(v) * controlSize / virtualSize) : 0;
}

std::string LoadCanvasText(UINT id) {
  char text[512] = "";
  ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

// The plane shares the picture's pixels rather than copying them, so it must not outlive them.
Colorpctldef PlaneOf(const vdatadef& p) {
  Colorpctldef d{};
  d.bits = uint16_t(p.bits);
  d.width = uint32_t(p.width);
  d.height = uint32_t(p.height);
  d.rowBytes = int32_t(p.rowBytes);
  d.planeSize = p.pixelBytes;
  d.pixels = p.pixels;
  return d;
}

}  // namespace

void SetCanvasChanger(CanvasChanger* changer) { gCanvasChanger = changer; }
CanvasChanger* InstalledCanvasChanger() { return gCanvasChanger; }

void RegisterCanvasSampleClass(HINSTANCE module) {
  WNDCLASSA wc{};
  if (::GetClassInfoA(module, "spacearea", &wc)) return;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = nullptr;  // the control sets its cursor by what lies under the pointer
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "spacearea";
  ::RegisterClassA(&wc);
}

// ---- SpeceSmapleCtl ----

DEFINE_RESPONSE_TABLE1(SpeceSmapleCtl, RControl)
  EV_WM_PAINT,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_SETCURSOR,
END_RESPONSE_TABLE;

SpeceSmapleCtl::SpeceSmapleCtl(TWindow* parent, int resourceId, const vdatadef& picture, CanvasLayout* layout,
                               bool movable)
    : RControl(parent, resourceId), picture_(picture), layout_(layout), movable_(movable ? 1 : 0) {}

bool SpeceSmapleCtl::Placeable() const {
  return ContentPlaceable(*layout_, movable_ != 0, picture_.width, picture_.height);
}

void SpeceSmapleCtl::Layout() {
  // The scale is worked out once and stays fixed throughout a drag, so the picture does not change
  // size under the pointer. The dialog calls Relayout when a typed size or the layer button
  // changes the canvas.
  if (laidOut_) return;
  RECT c{};
  ::GetClientRect(HWindow, &c);
  scale_ = ComputeSampleScale(c.right, c.bottom, layout_->newWidth, layout_->newHeight, picture_.width, picture_.height);
  laidOut_ = true;
}

void SpeceSmapleCtl::Corner(int32_t* x, int32_t* y) {
  Layout();
  // Kinds 1 to 3 are drags of the right edge, the bottom edge and the corner. Until release the
  // dragged position lives in cornerX_ and cornerY_, and the layout keeps the old size.
  if (dragKind_ >= 1 && dragKind_ <= 3) {
    *x = cornerX_;
    *y = cornerY_;
    return;
  }
  RECT c{};
  ::GetClientRect(HWindow, &c);
  *x = ToControl(layout_->newWidth, c.right, scale_.virtualWidth);
  *y = ToControl(layout_->newHeight, c.bottom, scale_.virtualHeight);
}

RECT SpeceSmapleCtl::ContentRect() {
  Layout();
  // During a content drag contentStart_ is the moving rectangle itself, since EvMouseMove shifts
  // it in place.
  if (dragKind_ == 4) return contentStart_;
  RECT c{};
  ::GetClientRect(HWindow, &c);
  RECT r;
  r.left = ToControl(layout_->contentX, c.right, scale_.virtualWidth);
  r.top = ToControl(layout_->contentY, c.bottom, scale_.virtualHeight);
  // Very small content still gets one control pixel, so it stays visible and can be grabbed.
  r.right = r.left + std::max(1, ToControl(layout_->contentWidth, c.right, scale_.virtualWidth));
  r.bottom = r.top + std::max(1, ToControl(layout_->contentHeight, c.bottom, scale_.virtualHeight));
  return r;
}

int SpeceSmapleCtl::HitTest(int32_t x, int32_t y) {
  int32_t cx, cy;
  Corner(&cx, &cy);
  // The corner comes first because it lies in both edge bands, and the edges come before the
  // content. With the corner at (100, 80), (103, 78) gives 3, (103, 20) gives 1 and (50, 83) gives
  // 2.
  if (std::abs(x - cx) <= 4 && std::abs(y - cy) <= 4) return 3;
  if (std::abs(x - cx) <= 4) return 1;
  if (std::abs(y - cy) <= 4) return 2;
  if (Placeable()) {
    const RECT r = ContentRect();
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 4;
  }
  return 0;
}

void SpeceSmapleCtl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  Layout();
  RECT c{};
  ::GetClientRect(HWindow, &c);
  ::FillRect(dc, &c, (HBRUSH)(COLOR_BTNFACE + 1));
  // The picture at the thumbnail's size.
  if (picture_.pixels && scale_.thumbWidth > 0 && scale_.thumbHeight > 0 && (picture_.bits == 8 || picture_.bits == 24)) {
    // Room for the header and a full table of 256 colours. A 24-bit picture needs no table, and
    // the filling loop below then ends at once.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = picture_.width;
    // A negative height tells GDI that the rows run from the top down.
    bi->bmiHeader.biHeight = -picture_.height;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = WORD(picture_.bits);
    for (int i = 0; i < 256 && picture_.bits == 8; ++i)
      bi->bmiColors[i] = {picture_.palette[i].blue, picture_.palette[i].green, picture_.palette[i].red, 0};
    ::SetStretchBltMode(dc, HALFTONE);
    ::StretchDIBits(dc, 0, 0, scale_.thumbWidth, scale_.thumbHeight, 0, 0, picture_.width, picture_.height,
                    picture_.pixels, bi, DIB_RGB_COLORS, SRCCOPY);
  }
  if (Placeable()) {
    const RECT r = ContentRect();
    // CreateBitmap expects each row padded to 16 bits, hence a WORD for a row of eight pixels.
    static const WORD kDots[8] = {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00};
    const ScopedGdiObject<HBITMAP> bits(::CreateBitmap(8, 8, 1, 1, kDots));
    const ScopedGdiObject<HBRUSH> brush(::CreatePatternBrush(bits.Get()));
    ::SetTextColor(dc, RGB(0, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    ::FillRect(dc, &r, brush.Get());
  }
  int32_t cx, cy;
  Corner(&cx, &cy);
  const ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
  // LineTo leaves out its end point, so the lower line runs to -1 to reach column 0. The old pen
  // goes back before the scoped one is deleted, as GDI needs.
  HGDIOBJ old = ::SelectObject(dc, pen.Get());
  ::MoveToEx(dc, cx, 0, nullptr);
  ::LineTo(dc, cx, cy);
  ::LineTo(dc, -1, cy);
  ::SelectObject(dc, old);
  // FillRect excludes the right and bottom sides, so this is a square of five pixels centred on
  // the corner.
  RECT handle{cx - 2, cy - 2, cx + 3, cy + 3};
  ::FillRect(dc, &handle, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  ::EndPaint(HWindow, &ps);
}

bool SpeceSmapleCtl::EvSetCursor(HWND, UINT, UINT) {
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  const int hit = dragKind_ ? dragKind_ : HitTest(p.x, p.y);
  LPCSTR id = hit == 4 ? IDC_SIZEALL : hit == 3 ? IDC_SIZENWSE : hit == 2 ? IDC_SIZENS : hit == 1 ? IDC_SIZEWE : IDC_ARROW;
  ::SetCursor(::LoadCursorA(nullptr, id));
  // True ends the message here; otherwise default handling could replace the cursor just set.
  return true;
}

void SpeceSmapleCtl::EvLButtonDown(UINT, const TPoint& point) {
  const int hit = HitTest(point.x, point.y);
  if (!hit) return;
  // Both positions must be read before dragKind_ is set: after that, Corner and ContentRect return
  // these very members, still holding the last drag's values.
  Corner(&cornerX_, &cornerY_);
  contentStart_ = ContentRect();
  dragKind_ = uint8_t(hit);
  dragX_ = point.x;
  dragY_ = point.y;
  ::SetCapture(HWindow);
}

void SpeceSmapleCtl::EvMouseMove(UINT, const TPoint& point) {
  if (!dragKind_) return;
  // Steps are measured from the previous move, not from the press, because the corner and the
  // rectangle are moved along each time.
  const int32_t dx = point.x - dragX_, dy = point.y - dragY_;
  dragX_ = point.x;
  dragY_ = point.y;
  if (dragKind_ == 4) {
    // At least one column and one row stay on the canvas.
    int32_t mx = dx, my = dy;
    // The right side is exclusive, so it must stay at 1 or more. Content from 10 to 30 moved by
    // -50 is held to -29 and ends at -19 to 1, with column 0 still covered.
    if (contentStart_.right + mx < 1) mx = 1 - contentStart_.right;
    if (contentStart_.left + mx >= cornerX_) mx = cornerX_ - 1 - contentStart_.left;
    if (contentStart_.bottom + my < 1) my = 1 - contentStart_.bottom;
    if (contentStart_.top + my >= cornerY_) my = cornerY_ - 1 - contentStart_.top;
    ::OffsetRect(&contentStart_, mx, my);
  } else {
    // An edge drag moves one axis and a corner drag both; the scale sets the furthest position.
    if (dragKind_ != 2) cornerX_ = std::clamp(cornerX_ + dx, 0, scale_.maxCornerX);
    if (dragKind_ != 1) cornerY_ = std::clamp(cornerY_ + dy, 0, scale_.maxCornerY);
  }
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void SpeceSmapleCtl::Notify() {
  HWND parent = ::GetParent(HWindow);
  ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(HWindow), kSampleChanged), (LPARAM)HWindow);
}

void SpeceSmapleCtl::EvLButtonUp(UINT, const TPoint&) {
  if (!dragKind_) return;
  Notify();
  ::ReleaseCapture();
  RECT c{};
  ::GetClientRect(HWindow, &c);
  // The kind is kept in a local and the member cleared, so that Corner and ContentRect read the
  // layout again from here on.
  const uint8_t kind = dragKind_;
  dragKind_ = 0;
  if (kind == 4) {
    layout_->contentX = ControlToPicture(contentStart_.left, scale_.virtualWidth, c.right);
    layout_->contentY = ControlToPicture(contentStart_.top, scale_.virtualHeight, c.bottom);
  }
  // Just the dragged side is converted back. The other keeps its exact pixel count instead of a
  // value rounded through the control's scale.
  if (kind == 1 || kind == 3) layout_->newWidth = CanvasSideFromControl(cornerX_, scale_.virtualWidth, c.right);
  if (kind == 2 || kind == 3) layout_->newHeight = CanvasSideFromControl(cornerY_, scale_.virtualHeight, c.bottom);
  // Sent after the layout holds the result, since OnSample copies the new size from it.
  Notify();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

// ---- SpaceSetDlg ----

DEFINE_RESPONSE_TABLE1(SpaceSetDlg, RDialog)
  EV_CHILD_NOTIFY(IDC_CANVAS_WIDTH, 0x190, OnWidth),
  EV_CHILD_NOTIFY(IDC_CANVAS_HEIGHT, 0x190, OnHeight),
  EV_CHILD_NOTIFY(IDC_CANVAS_UNIT, CBN_SELCHANGE, OnUnit),
  EV_CHILD_NOTIFY(IDC_CANVAS_SAMPLE, kSampleChanged, OnSample),
  EV_COMMAND(IDC_CANVAS_CENTRE, Centre),
  EV_COMMAND(IDC_CANVAS_LAYER_MAX, LayerMax),
END_RESPONSE_TABLE;

SpaceSetDlg::SpaceSetDlg(TWindow* parent, vdatadef& picture, bool movable)
    : RDialog(parent, IDD_RTX_CANVAS),
      picture_(picture),
      widthEdit_(new RFixNumEdit(this, IDC_CANVAS_WIDTH)),
      heightEdit_(new RFixNumEdit(this, IDC_CANVAS_HEIGHT)),
      movable_(movable) {
  SetPlacementByte(kPlaceCentre);
  layout_.newWidth = picture.width;
  layout_.newHeight = picture.height;
  // The bounds are inclusive, hence the + 1 below: columns 10 to 19 make a width of 10. CmOk takes
  // a content width of 0 to mean there is nothing to move.
  if (picture.pixels && FindContentBounds(PlaneOf(picture), picture.background, &bounds_)) {
    layout_.contentWidth = bounds_.right - bounds_.left + 1;
    layout_.contentHeight = bounds_.bottom - bounds_.top + 1;
    layout_.contentX = bounds_.left;
    layout_.contentY = bounds_.top;
  }
  block_.widthEdit = widthEdit_;
  block_.heightEdit = heightEdit_;
  block_.unit = kUnitDots;
  block_.lastUnit = kUnitInches;
  // Sixteenths of a pixel: a picture 100 wide starts at 1600.
  block_.width = block_.startWidth = picture.width * 16;
  block_.height = block_.startHeight = picture.height * 16;
  // A picture without a resolution counts as 72 dots per inch, so that lengths can still be
  // converted.
  block_.resolutionX = picture.xDpi > 0 ? picture.xDpi : 72;
  block_.resolutionY = picture.yDpi > 0 ? picture.yDpi : 72;
  // The sample gets the address of layout_, so what either side writes there is what the other
  // reads.
  sample_ = new SpeceSmapleCtl(this, IDC_CANVAS_SAMPLE, picture_, &layout_, movable);
}

void SpaceSetDlg::SetupWindow() {
  RDialog::SetupWindow();
  // Child handles can be fetched only once the base has created the dialog, so the block is set up
  // here and not in the constructor.
  block_.unitList = ::GetDlgItem(HWindow, IDC_CANVAS_UNIT);
  block_.Init();
  block_.UpdateUnits();
  RefreshCentreButton();
  // The layers are the layer list's: it tells whether one reaches past the picture.
  if (!gCanvasChanger || !gCanvasChanger->LayerMaxSize(picture_, &layerMaxWidth_, &layerMaxHeight_))
    layerMaxWidth_ = layerMaxHeight_ = 0;
  ::EnableWindow(::GetDlgItem(HWindow, IDC_CANVAS_LAYER_MAX), layerMaxWidth_ > 0 && layerMaxHeight_ > 0);
  FitComboLists();
}

void SpaceSetDlg::RefreshCentreButton() {
  ::EnableWindow(::GetDlgItem(HWindow, IDC_CANVAS_CENTRE),
                 ContentPlaceable(layout_, movable_, picture_.width, picture_.height));
}

void SpaceSetDlg::OnWidth() {
  block_.OnWidthEdited();
  // The layout takes whole pixels and the division drops the rest: 1607 sixteenths become 100. The
  // sample is rescaled afterwards because its scale depends on the new size.
  ApplyNewWidth(layout_, block_.width / 16);
  sample_->Relayout();
  ::InvalidateRect(sample_->GetHandle(), nullptr, TRUE);
  RefreshCentreButton();
}

void SpaceSetDlg::OnHeight() {
  block_.OnHeightEdited();
  ApplyNewHeight(layout_, block_.height / 16);
  sample_->Relayout();
  ::InvalidateRect(sample_->GetHandle(), nullptr, TRUE);
  RefreshCentreButton();
}

void SpaceSetDlg::OnUnit() {
  // A change of unit affects the fields alone; the layout stays in pixels.
  block_.UpdateUnits();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void SpaceSetDlg::OnSample() {
  // The way back from the sample: the fields follow the layout. Relayout is not called, so the
  // sample keeps the scale the drag was made with.
  block_.width = layout_.newWidth * 16;
  block_.height = layout_.newHeight * 16;
  block_.UpdateUnits();
  RefreshCentreButton();
}

// The canvas takes the largest layer's size.
void SpaceSetDlg::LayerMax() {
  // Both sizes are 0 when there is no changer or it reports no layer size; SetupWindow disables
  // the button in that case too.
  if (layerMaxWidth_ <= 0 || layerMaxHeight_ <= 0) return;
  block_.SetSize(layerMaxWidth_ * 16, layerMaxHeight_ * 16);
  ApplyNewWidth(layout_, layerMaxWidth_);
  ApplyNewHeight(layout_, layerMaxHeight_);
  sample_->Relayout();
  ::InvalidateRect(sample_->GetHandle(), nullptr, TRUE);
  RefreshCentreButton();
}

void SpaceSetDlg::Centre() {
  // A size typed a moment ago is still waiting in its field: the content is centred on it,
  // not on the size the fields showed before.
  widthEdit_->CommitText(false);
  heightEdit_->CommitText(false);
  CentreContent(layout_);
  ::InvalidateRect(sample_->GetHandle(), nullptr, TRUE);
}

void SpaceSetDlg::CmOk() {
  // A number still being typed is committed first, so that the check and the sizes below work with
  // it.
  widthEdit_->CommitText(false);
  heightEdit_->CommitText(false);
  if (!CanClose()) return;
  layout_.newWidth = block_.width / 16;
  layout_.newHeight = block_.height / 16;
  // After a resize the content is moved only if neither side became smaller than the picture.
  const bool place = layout_.newWidth >= picture_.width && layout_.newHeight >= picture_.height &&
                     layout_.contentWidth != 0 && movable_;
  // Left, right, top, bottom, all inclusive like bounds_: content at 5 with width 10 spans 5 to
  // 14.
  const EdRect target{layout_.contentX, layout_.contentX + layout_.contentWidth - 1, layout_.contentY,
                      layout_.contentY + layout_.contentHeight - 1};
  if (layout_.newWidth != picture_.width || layout_.newHeight != picture_.height) {
    const bool newImage = SizeChangeGoesToNewImage(HWindow, picture_);
    if (gCanvasChanger) {
      if (!gCanvasChanger->Resize(picture_, layout_.newWidth, layout_.newHeight, newImage))
        ::MessageBoxA(HWindow, LoadCanvasText(IDS_RTX_NO_MEMORY).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
      else if (!newImage && place)
        gCanvasChanger->MoveContent(picture_, bounds_, target, false);
    }
  } else if (layout_.contentWidth != 0 && movable_ && gCanvasChanger) {
    // With the size unchanged, the move is the whole operation and is passed true; a move that
    // follows a resize is passed false.
    gCanvasChanger->MoveContent(picture_, bounds_, target, true);
  }
  RDialog::CmOk();
}

bool RunCanvasSizeDialog(vdatadef& picture, bool movable, TWindow* parent) {
  // The sample's window class must exist before the dialog creates its controls.
  RegisterCanvasSampleClass(::GetModuleHandleA(nullptr));
  SpaceSetDlg dialog(parent, picture, movable);
  return dialog.Execute() == IDOK;
}
