/*
 * Builds the option panel for the pens and the spray: a tab control with one page at a time, whose
 * controls read and write the shared settings and the current picture's own drawing bytes.
 * PenHeadTool picks the page from the stored tab and the current tool, deletes the old page before
 * making another, and passes tool changes on to it. A page takes a user's change in EvCommand or
 * OnSlider, stores it, then tells the tool and its owner as the case needs. Refresh methods go the
 * other way, from settings to controls, and several raise loading_ meanwhile so that the handlers
 * ignore the echoes. Pen tips are rebuilt through MakePenTip, after which TipChanged brings the
 * pointer, the size boxes and the preset list into line.
 */
#include "rtx/toolwindows/palettes/PenPanel.h"
#include "rtx/toolwindows/palettes/PenOptSetDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TListBox.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/PenHeadBase.h"
#include "rtx/raster/PenTips.h"
#include "rtx/tools/Tablet.h"
#include "rtx/toolwindows/palettes/ShapePanels.h"
#include "rtx/toolwindows/palettes/VisualResizeCtl.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenOptions.h"

namespace {

// Indexed by column, as cell % 4. PenPresetTipSize and PenPresetCell both read this table, so a
// changed size keeps the two in step, but it must still fit PenList's 26-pixel cells.
constexpr int kPenPresetSizes[] = {25, 17, 9, 5};
// Settings hold the radius, half of these. The diameters must stay even, or SprayPresetCell would
// not find a chosen preset again from twice its radius.
constexpr int kSprayPresetDiameters[] = {26, 22, 14, 8};
// The spray's dot patterns: the bit of each list entry.
constexpr const char* kPatternNames[] = {"ﾄﾞｯﾄ均一", "ﾄﾞｯﾄ集中", "ﾗﾝﾀﾞﾑﾄﾞｯﾄ", "ｴｱﾌﾞﾗｼ 1", "ｴｱﾌﾞﾗｼ 2"};

// Read afresh on each call, so a page sees a tool change without being told the id. Tool 68 is the
// one handled as the spray throughout.
int PanelTool() { return ToolEvents.toolId; }

// The current picture's own word wins; the setting answers only while there is no picture. The
// word is copied bytewise because it lies inside a byte array, with no promise of alignment.
uint16_t SprayWord() {
  if (const vdatadef* p = gCurrentPicture) {
    uint16_t v;
    std::memcpy(&v, p->drawColours + 30, 2);
    return v;
  }
  return PenOptionWord.Get();
}

// Bits of the spray word, in the picture and in the default for new pictures.
void SetSprayBits(uint16_t mask, uint16_t bits) {
  // Picture and default are merged separately, so the bits outside the mask keep their own values
  // in each. With mask 0x7F00 and bits 0x0400, a word of 0x8102 becomes 0x8402: the pattern
  // changes while 0x8000 and 0x02 stay.
  if (vdatadef* p = gCurrentPicture) {
    uint16_t v;
    std::memcpy(&v, p->drawColours + 30, 2);
    v = (uint16_t)((v & ~mask) | (bits & mask));
    std::memcpy(p->drawColours + 30, &v, 2);
  }
  PenOptionWord.Set((uint16_t)((PenOptionWord.Get() & ~mask) | (bits & mask)));
}

// Same rule as SprayWord: the picture's byte comes first, the default stands in when no picture is
// open.
bool PenFlag(uint8_t bit) {
  if (const vdatadef* p = gCurrentPicture) return (p->drawColours[25] & bit) != 0;
  return (DrawOptionByte.Get() & bit) != 0;
}

// Writes the picture and the default alike, so the next new picture starts with the user's last
// choice.
void SetPenFlag(uint8_t bit, bool on) {
  if (vdatadef* p = gCurrentPicture)
    p->drawColours[25] = (uint8_t)(on ? p->drawColours[25] | bit : p->drawColours[25] & ~bit);
  DrawOptionByte.Set((uint8_t)(on ? DrawOptionByte.Get() | bit : DrawOptionByte.Get() & ~bit));
}

// The pointer's tip outline follows the tip.
void RedrawTrackCursor() {
  // The outline is put back only if it was showing before, so a rebuild never makes a hidden
  // pointer appear.
  const bool shown = HideTrackCursor();
  BuildGhostImage();
  if (shown) ShowTrackCursor();
}


void TickBox(TCheckBox* box, bool on) { box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED); }
// Takes a null pointer or a window not yet created and does nothing, so refresh code can run
// without testing every control first.
void EnableControl(TWindow* w, bool on) {
  if (w && w->GetHandle()) ::EnableWindow(w->GetHandle(), on);
}

// The tip source of a preset row: round, square, the custom pen shape.
uint8_t PresetRowSource(int row) { return row == 0 ? kTipRound : row == 1 ? kTipSquare : kTipFromLibrary; }

// The pictures of the spray's preset cells and of its dot sizes.
constexpr int kSprayPresetPictures = 5436, kDotSizePictures = 5074;

// The lock button of one state: its picture on a push button.
TButton* MakeLockButton(TWindow* page, int id) {
  // Starts at y 235, below a page that is 162 high, and so out of sight until ShowLock moves it
  // in. The bitmap style only takes effect once SetupWindow has sent the picture, which needs a
  // window handle.
  auto* button = new TButton(page, id, "", 0, 235, 22, 22);
  button->Attr.Style |= BS_BITMAP;
  return button;
}

// The edit is made first because the up-down control takes it as its partner. Both get the same
// limits, so typing and the arrows stop at the same values.
RNumEdit* MakeSizeEdit(TWindow* page, int id, int x, int y, int upDownId, int minimum, int maximum) {
  RNumEdit* edit = new RNumEdit(page, id, x, y, 24, 17);
  edit->Attr.Style |= ES_NUMBER;
  edit->SetClamp(true);
  edit->SetRange(minimum, maximum);
  auto* upDown = new TUpDown(page, upDownId, x + 24, y, 15, 17, edit, minimum, maximum);
  upDown->Attr.Style &= ~UDS_ALIGNRIGHT;  // beside its edit, not over it
  edit->AttachUpDown(upDown);
  return edit;
}

}  // namespace

// Decides both whether the panel has a pressure tab and whether that page's controls can be used,
// so the two cannot disagree about a tool.
bool ToolSupportsPressure(int toolId) {
  return toolId == 67 || toolId == 68 || toolId == 75 || (toolId >= 78 && toolId <= 82);
}

bool IsCurveTool(int toolId) { return toolId == 69; }

// Cells run in rows of four: 0 to 3 round, 4 to 7 square, 8 to 11 the custom shape. Cell 6 is
// column 2 and gives 9 by 9. On false the outputs are left alone, so callers must test the result.
bool PenPresetTipSize(int cell, int* width, int* height) {
  if (cell < 0 || cell >= 12) return false;
  const int size = kPenPresetSizes[cell % 4];
  if (cell < 8) {
    *width = *height = size;
    return true;
  }
  // The custom shape keeps its aspect, its larger side the column's size.
  const Colorpctldef* shape = LibraryTipImage();
  // An empty shape has no aspect to keep, and a zero side would be divided by below.
  if (!shape || !shape->width || !shape->height) return false;
  // Widened to 64 bits so that side times size cannot overflow. Adding half the divisor rounds to
  // nearest: a 40 by 10 shape at size 25 gives (250 + 20) / 40 = 6, so 25 by 6. The lower limit of
  // 1 keeps a very thin shape from vanishing.
  const int64_t w = shape->width, h = shape->height;
  if (w >= h) {
    *width = size;
    *height = (int)std::max<int64_t>(1, (h * size + w / 2) / w);
  } else {
    *height = size;
    *width = (int)std::max<int64_t>(1, (w * size + h / 2) / h);
  }
  return true;
}

// The way back from a tip to its cell: a square tip of 17 is row 1, column 1, so cell 5. Unequal
// sides give -1, so a custom shape that is not square shows no selected cell even right after it
// was picked from the list.
int PenPresetCell(int shape, int width, int height) {
  if (width != height) return -1;
  const int row = shape == kTipRound ? 0 : shape == kTipSquare ? 1 : shape == kTipFromLibrary ? 2 : -1;
  if (row < 0) return -1;
  for (int column = 0; column < 4; ++column)
    if (kPenPresetSizes[column] == width) return row * 4 + column;
  return -1;
}

// Cells 0 to 3 are the round presets and 4 to 7 the square ones. A square spray of radius 7 has
// diameter 14, column 2, so cell 6; a radius between presets gives -1 and clears the selection.
int SprayPresetCell(bool square, int radius) {
  for (int column = 0; column < 4; ++column)
    if (kSprayPresetDiameters[column] == 2 * radius) return (square ? 4 : 0) + column;
  return -1;
}

// ---- the preset lists and the dot sizes ----

PenList::PenList(TWindow* parent, int id, int x, int y) : TWindow(parent, nullptr), IClistControl(parent, id, x, y, 107, 81) {
  SetGrid(4, 3);
  cellSize_ = 26;
}

// Each cell shows the tip it stands for, built as the current tip is (soft on a soft
// picture), centred on white: set dots black, soft coverage as grey.
void PenList::DrawCell(HDC dc, int x, int y, int index) {
  const RECT cell{x, y, x + cellSize_, y + cellSize_};
  ::FillRect(dc, &cell, ::GetSysColorBrush(COLOR_WINDOW));
  int w = 0, h = 0;
  // A cell of the third row without a usable shape stays blank, since the background is already
  // painted.
  if (!PenPresetTipSize(index, &w, &h)) return;
  // The picture is made for this one drawing and belongs to this method, which frees it below. A
  // 9-pixel tip in a 26-pixel cell starts 8 pixels in.
  Colorpctldef* tip = BuildTipPicture(PresetRowSource(index / 4), true, w, h);
  if (!tip) return;
  DrawTipPicture(dc, tip, x + (cellSize_ - w) / 2, y + (cellSize_ - h) / 2);
  FreeTipPicture(tip);
}

AirbrushList::AirbrushList(TWindow* parent, int id, int x, int y)
    : TWindow(parent, nullptr), IClistControl(parent, id, x, y, 111, 57) {
  SetGrid(4, 2);
  cellSize_ = 27;
  // One resource per cell, numbered in cell order. A picture that fails to load stays null, which
  // both DrawCell and the destructor skip.
  for (int i = 0; i < 8; ++i)
    pictures_[i] = (HBITMAP)::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kSprayPresetPictures + i),
                                         IMAGE_BITMAP, 0, 0, 0);
}

AirbrushList::~AirbrushList() {
  for (HBITMAP picture : pictures_)
    if (picture) ::DeleteObject(picture);
}

// The picture is combined by AND: its white parts let the cell's background show through and its
// black parts stay black.
void AirbrushList::DrawCell(HDC dc, int x, int y, int index) {
  HBITMAP picture = pictures_[index];
  if (!picture) return;
  BITMAP info{};
  ::GetObjectA(picture, sizeof info, &info);
  ScopedCreateDC memory(::CreateCompatibleDC(dc));
  if (!memory) return;
  ScopedSelectObject chosen(memory.Get(), picture);
  ::BitBlt(dc, x + 1, y + 1, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, SRCAND);
}

DotSizeSw::DotSizeSw(TWindow* parent, int id, int x, int y, int w, int h)
    : TWindow(parent, nullptr), ArraySwBar(parent, id, 4, x, y, w, h) {
  SetVertical();
  // Room for exactly four pictures and no growth, one for each cell of the bar.
  images_ = ImageList_Create(36, 15, ILC_COLOR24 | ILC_MASK, 4, 0);
  for (int i = 0; i < 4; ++i) {
    HBITMAP picture = (HBITMAP)::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDotSizePictures + i),
                                            IMAGE_BITMAP, 0, 0, 0);
    if (!picture) continue;
    // Light grey in the bitmap becomes the transparent part. The image list keeps its own copy,
    // which is why the loaded bitmap can be deleted straight after.
    if (images_) ImageList_AddMasked(images_, picture, RGB(192, 192, 192));
    ::DeleteObject(picture);
  }
}

DotSizeSw::~DotSizeSw() {
  if (images_) ImageList_Destroy(images_);
}

void DotSizeSw::DrawCell(HDC dc, int x, int y, int size, bool selected, int index) {
  if (images_) ImageList_Draw(images_, index, dc, x + 1, y + 1, ILD_TRANSPARENT);
  RECT client{};
  ::GetClientRect(HWindow, &client);
  DrawRaisedFrame(dc, 0, y, client.right - 1, y + size - 1, selected);
}

// ---- "ﾍﾟﾝ": the pen tip's size and shape ----

DEFINE_RESPONSE_TABLE1(PenSizeType, PanelPage)
  EV_MESSAGE(kPenTipMenuMessage, EvTipMenu),
END_RESPONSE_TABLE;

// Both lock buttons are built, one per state, and ShowLock decides which one stands on the page.
// Each side of a tip may be 1 to 64.
PenSizeType::PenSizeType(TWindow* panel) : PanelPage(panel, 5762, 210, 162) {
  preview_ = new VisualPenResize(this, kPenTipPreview, 10, 8);
  width_ = MakeSizeEdit(this, kPenWidthEdit, 93, 18, 5740, 1, 64);
  height_ = MakeSizeEdit(this, kPenHeightEdit, 93, 41, 5741, 1, 64);
  lock_ = MakeLockButton(this, kPenLockButton);
  unlocked_ = MakeLockButton(this, kPenUnlockedButton);
  list_ = new PenList(this, kPenList, 8, 71);
  oneDot_ = new TCheckBox(this, kPenOneDotBox, "1ﾄﾞｯﾄ", 123, 71, 60, 16);
  soft_ = new TCheckBox(this, kPenSoftBox, "ぼかし", 123, 89, 64, 16);
  antiAlias_ = new TCheckBox(this, kPenAntiAliasBox, "ｱﾝﾁｴｲﾘｱｽ", 123, 107, 78, 20);
  new TButton(this, kPenLoadShapeButton, "形状の呼出...", 123, 133, 78, 19);
}

// Everything that needs window handles happens here, after the base class has created the
// controls. loading_ and notify are held back meanwhile, so filling the boxes is not taken for the
// user's input.
void PenSizeType::SetupWindow() {
  PanelPage::SetupWindow();
  loading_ = true;
  notify = false;
  for (TButton* button : {lock_, unlocked_}) {
    const int picture = button == lock_ ? kPenLockButton : kPenUnlockedButton;
    HANDLE image = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(picture), IMAGE_BITMAP, 0, 0, 0);
    if (image) ::SendMessageA(button->GetHandle(), BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)image);
  }
  if (!CurrentPenTip()) UpdatePenTipSizeDisplay();
  ShowLock();
  // A lock left on from before must hold for the tip in use now, so 30 by 12 becomes 30 by 30.
  // This comes before ShowTipSize and SetSelection so that both show the squared tip.
  if (PenSizeLock.Get() && CurrentTipWidth() != CurrentTipHeight() && !(CurrentTipWidth() == 1 && CurrentTipHeight() == 1)) MakeSquareByLargerSide();
  UpdateBoxes();
  ShowTipSize();
  ShowPresetRows();
  // The low three bits of the tip source name the kind of shape; the higher bits are masked off
  // here and are kept by the code that changes the kind.
  list_->SetSelection(PenPresetCell(PenTipSource.Get() & 0x07, CurrentTipWidth(), CurrentTipHeight()));
  loading_ = false;
  notify = true;
}

// The third row, the custom shape's tips, only while there is a custom shape.
void PenSizeType::ShowPresetRows() {
  list_->SetCellCount(LibraryTipImage() ? 12 : 8);
  list_->Invalidate(true);
}

// Shows state and changes none. Off a full-colour picture the soft box is greyed and unticked,
// whatever the stored flag says, while the antialias box keeps showing its stored bit even when
// greyed.
void PenSizeType::UpdateBoxes() {
  const int tool = PanelTool();
  const bool full = CurrentPictureFullColour();
  EnableControl(soft_, full);
  TickBox(soft_, full && PenFlag(0x80));
  TickBox(oneDot_, CurrentTipWidth() == 1 && CurrentTipHeight() == 1);
  const bool antiAliasApplies = full && (tool == 65 || tool == 69 || tool == 70 || tool == 71 || tool == 87);
  TickBox(antiAlias_, (DrawFlags.Get() & 0x08) != 0);
  EnableControl(antiAlias_, antiAliasApplies);
}

// Raises loading_ around the two SetValue calls so their notifications do not reach the size code
// in EvCommand. The former value is put back rather than false, because SetupWindow calls this
// with loading_ already set.
void PenSizeType::ShowTipSize() {
  const bool was = loading_;
  loading_ = true;
  width_->SetValue(CurrentTipWidth());
  height_->SetValue(CurrentTipHeight());
  loading_ = was;
  preview_->Update();
}

bool PenSizeType::Locked() const { return PenSizeLock.Get() != 0; }

// Swaps the buttons by moving them: the one for the present state goes beside the edits, the other
// to y 235, below the page. The x follows the system's scroll bar width, as the bracket in Paint
// does. The page is repainted because the bracket's colour depends on the lock.
void PenSizeType::ShowLock() {
  const int x = ::GetSystemMetrics(SM_CXVSCROLL) + 127;
  TButton* shown = Locked() ? lock_ : unlocked_;
  TButton* hidden = Locked() ? unlocked_ : lock_;
  if (shown->GetHandle()) ::SetWindowPos(shown->GetHandle(), nullptr, x, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (hidden->GetHandle()) ::SetWindowPos(hidden->GetHandle(), nullptr, x, 235, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  preview_->SetLock(Locked());
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

// The row pictures of the width and height, and the bracket that joins the two rows: black
// while the lock is on, grey while it is off.
void PenSizeType::Paint(TDC& dc, bool erase, TRect& rect) {
  PanelPage::Paint(dc, erase, rect);
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  for (const int picture : {5195, 5196}) {
    const ScopedGdiObject<HBITMAP> bitmap((HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(picture), IMAGE_BITMAP, 0, 0, 0));
    ScopedCreateDC memory(::CreateCompatibleDC(dc));
    if (!bitmap || !memory) continue;
    // Declared after the bitmap and the memory DC, so it is destroyed before them; GDI objects
    // should not be deleted while still selected.
    ScopedSelectObject chosen(memory.Get(), bitmap.Get());
    ::GdiTransparentBlt(dc, 75, picture == 5195 ? 18 : 41, 16, 16, memory.Get(), 0, 0, 16, 16, RGB(0xC0, 0xC0, 0xC0));
  }
  const int x = ::GetSystemMetrics(SM_CXVSCROLL) + 118;
  const ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, Locked() ? RGB(0, 0, 0) : RGB(170, 170, 170)));
  // Declared after the pen for the same reason: the selection ends before the pen is deleted.
  ScopedSelectObject chosenPen(dc, pen.Get());
  // GDI leaves out the last point of a line, so the end lies at x - 1 and both arms of the bracket
  // reach x.
  const POINT bracket[4] = {{x, 26}, {x + 4, 26}, {x + 4, 49}, {x - 1, 49}};
  ::Polyline(dc, bracket, 4);
}

// The chosen item arrives later as an ordinary command without a control, which is how EvCommand
// tells it from the page's own buttons. The menu opens at the pointer's x but at the top edge of
// the page.
LRESULT PenSizeType::EvTipMenu(WPARAM, LPARAM) {
  HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(10100));
  if (!menu) return 0;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  RECT page{};
  ::GetWindowRect(HWindow, &page);
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, page.top, 0, HWindow, nullptr);
  ::DestroyMenu(menu);
  return 0;
}

// After the tip was made anew: the pointer, the sizes and the tool follow.
void PenSizeType::TipChanged() {
  RedrawTrackCursor();
  ShowTipSize();
  list_->SetSelection(PenPresetCell(PenTipSource.Get() & 0x07, CurrentTipWidth(), CurrentTipHeight()));
  NotifyToolPenChanged();
}

// Only makes the tip. Callers must update the display themselves, through TipChanged or, in
// SetupWindow, through the steps that follow.
void PenSizeType::MakeSquareByLargerSide() {
  const int side = std::max(CurrentTipWidth(), CurrentTipHeight());
  MakePenTip(true, side, side);
}

void PenSizeType::Refresh() {
  // A soft picture needs an 8-bit tip, any other a 1-bit one.
  const Colorpctldef* tip = CurrentPenTip();
  const bool softPicture = CurrentPictureFullColour() && PenFlag(0x80);
  // True when the tip's depth and the picture's softness disagree, as with a 1-bit tip on a soft
  // picture. A tip of one dot is exempt and stays as it is.
  const bool rebuild = tip && !(tip->width == 1 && tip->height == 1) && ((tip->bits == 8) != softPicture);
  UpdateBoxes();
  if (rebuild) {
    // The picture may be soft while the default is not, so the default's bit is matched to it
    // before the tip is made again.
    DrawOptionByte.Set((uint8_t)(softPicture ? DrawOptionByte.Get() | 0x80 : DrawOptionByte.Get() & ~0x80));
    MakePenTip(true, CurrentTipWidth(), CurrentTipHeight());
    RedrawTrackCursor();
    // The preset cells draw their tips soft or hard like the current one, so they are out of date
    // too.
    list_->Invalidate(true);
  }
  preview_->Update();
}

// Only shows the present tip and its options again; unlike Refresh, it does not rebuild a tip of
// the wrong depth.
void PenSizeType::RefreshForTool() {
  UpdateBoxes();
  ShowTipSize();
  list_->SetSelection(PenPresetCell(PenTipSource.Get() & 0x07, CurrentTipWidth(), CurrentTipHeight()));
}

// The preset rows are redrawn only while the custom shape is in use, since the round and square
// cells do not depend on it.
void PenSizeType::RefreshPenSize() {
  if ((PenTipSource.Get() & 0x07) == kTipFromLibrary) ShowPresetRows();
  RefreshForTool();
}

// A registered pen tip becomes the pen's shape, at the tip's present size.
bool PenSizeType::LoadShapeFromLibrary() {
  Colorpctldef* shape = ChoosePenTipPart();
  if (!shape) return false;
  // The chosen shape belongs to this method and is freed whether or not it was taken. On false the
  // tip source is still untouched, so the current tip stays.
  const bool taken = SetLibraryTipImage(shape);
  FreeBlock(shape);
  if (!taken) return false;
  PenTipSource.Set((uint8_t)((PenTipSource.Get() & ~0x07) | kTipFromLibrary));
  MakePenTip(true, CurrentTipWidth(), CurrentTipHeight());
  TipChanged();
  UpdateBoxes();
  // The custom shape now exists, so the list grows to twelve cells, or redraws the third row for
  // the new shape.
  ShowPresetRows();
  return true;
}

LRESULT PenSizeType::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // The turns and mirrors of the tip's menu.
  if (!control && !loading_ && id >= 10101 && id <= 10104) {
    // In the order of the menu ids: 10103 is index 2, upside down. The owner is told even when the
    // turn could not be made.
    constexpr TipTurn kTurns[] = {TipTurn::kRight, TipTurn::kLeft, TipTurn::kUpsideDown, TipTurn::kLeftToRight};
    if (TurnPenTip(kTurns[id - 10101])) TipChanged();
    NotifyOwner();
    return 0;
  }
  // While the page fills its own controls, their messages go to the base class and change no
  // setting.
  if (loading_ || !control) return PanelPage::EvCommand(id, control, notifyCode);
  switch (id) {
    case kPenTipPreview:
      // Each step of a drag shows the new tip, scaled quickly; at the release it is made
      // again with smooth scaling, the boxes follow it and the owner is told.
      if (notifyCode == 0x300) {
        TipChanged();
        return 0;
      }
      if (notifyCode == 0) {
        MakePenTip(true, CurrentTipWidth(), CurrentTipHeight());
        TipChanged();
        UpdateBoxes();
      }
      break;
    case kPenList: {
      const int cell = list_->Selection();
      int w = 0, h = 0;
      if (cell < 0 || !PenPresetTipSize(cell, &w, &h)) return 0;
      // The kind of shape has to be set before the tip is made, so the old one is kept for putting
      // back on failure.
      const uint8_t oldSource = PenTipSource.Get();
      PenTipSource.Set((uint8_t)((oldSource & ~0x07) | PresetRowSource(cell / 4)));
      if (MakePenTip(true, w, h)) TipChanged();
      else PenTipSource.Set(oldSource);  // no tip could be made: the current one stays
      TickBox(oneDot_, false);
      break;
    }
    case kPenSoftBox:
      SetPenFlag(0x80, soft_->IsChecked());
      // A one-dot tip is not rebuilt for softness, the same exception as in Refresh.
      if (!oneDot_->IsChecked()) MakePenTip(true, CurrentTipWidth(), CurrentTipHeight());
      TipChanged();
      break;
    case kPenOneDotBox:
      if (oneDot_->IsChecked()) {
        // Only the width is kept, so a tip of 20 by 12 turned into one dot comes back as 20 by 20.
        rememberedWidth_ = CurrentTipWidth();
        MakePenTip(true, 1, 1);
      } else {
        MakePenTip(true, rememberedWidth_, rememberedWidth_);
      }
      TipChanged();
      break;
    case kPenLoadShapeButton:
      // A cancelled or failed load returns before NotifyOwner, since nothing has changed.
      if (notifyCode != BN_CLICKED || !LoadShapeFromLibrary()) return 0;
      break;
    case kPenAntiAliasBox:
      if (!::IsWindowEnabled(control)) return 0;
      DrawFlags.Set((uint8_t)(antiAlias_->IsChecked() ? DrawFlags.Get() | 0x08 : DrawFlags.Get() & ~0x08));
      break;
    case kPenLockButton:
    case kPenUnlockedButton:
      if (notifyCode != BN_CLICKED) return 0;
      // Either button toggles, since just one of them is within reach at a time. Switching the
      // lock on squares an oblong tip at once; switching it off leaves the size alone.
      PenSizeLock.Set(Locked() ? 0 : 1);
      if (Locked() && CurrentTipWidth() != CurrentTipHeight()) {
        MakeSquareByLargerSide();
        TipChanged();
      }
      ShowLock();
      break;
    case kPenWidthEdit:
    case kPenHeightEdit: {
      if (notifyCode != 400) return PanelPage::EvCommand(id, control, notifyCode);
      int w = width_->GetValue(), h = height_->GetValue();
      // The edit that differs from the tip is the one the user changed, and the other follows it.
      // With a tip of 17 by 17 and 20 typed as the height, the width still matches, so the new tip
      // is 20 by 20.
      if (Locked()) {
        if (w != CurrentTipWidth()) h = w;
        else if (h != CurrentTipHeight()) w = h;
      }
      if (MakePenTip(true, w, h)) TipChanged();
      else ShowTipSize();
      UpdateBoxes();
      break;
    }
    default:
      return PanelPage::EvCommand(id, control, notifyCode);
  }
  NotifyOwner();
  return 0;
}

// ---- the spray's "ﾍﾟﾝ" ----

AirBrushType::AirBrushType(TWindow* panel) : PanelPage(panel, 5768, 181, 162) {
  preview_ = new VisualAirResize(this, 5434, 10, 7);
  new RStatic(this, -1, "直径", 73, 4, 40, 14);
  diameter_ = MakeSizeEdit(this, kSprayDiameterEdit, 73, 20, 5740, 8, 100);
  presets_ = new AirbrushList(this, kSprayPresets, 8, 71);
  pattern_ = new TComboBox(this, kSprayPatternList, 8, 132, 95, 104, CBS_DROPDOWNLIST);
  new RStatic(this, -1, "点ｻｲｽﾞ", 127, 41, 50, 20);
  dotSizes_ = new DotSizeSw(this, kSprayDotSizes, 127, 59, 45, 68);
  soft_ = new TCheckBox(this, kPenSoftBox, "ぼかし", 119, 133, 64, 16);
}

void AirBrushType::SetupWindow() {
  PanelPage::SetupWindow();
  loading_ = true;
  notify = false;
  diameter_->SetValue(2 * SpraySize.Get());
  Refresh();
  RefreshPenSize();
  loading_ = false;
  notify = true;
}

// Refills the list only when the picture's kind changes, because clearing it drops the selection;
// Refresh selects an entry right afterwards. The two airbrush patterns are offered only for
// full-colour pictures.
void AirBrushType::FillPatterns(bool full) {
  if (listedFull_ == (int)full) return;
  listedFull_ = full;
  pattern_->ClearList();
  for (int i = 0; i < (full ? 5 : 3); ++i) pattern_->AddString(kPatternNames[i]);
}

// Softness goes with the first three patterns alone, bits 0x100, 0x200 and 0x400; for the two
// airbrush patterns the box is greyed.
void AirBrushType::EnableSoft() {
  const uint16_t pattern = SprayWord() & 0x1F00;
  EnableControl(soft_, CurrentPictureFullColour() && (pattern == 0x100 || pattern == 0x200 || pattern == 0x400));
}

// Puts the spray word into the controls and changes no setting. loading_ is saved and restored so
// the method can also run inside SetupWindow and RefreshPenSize.
void AirBrushType::Refresh() {
  const bool was = loading_;
  loading_ = true;
  FillPatterns(CurrentPictureFullColour());
  const uint16_t word = SprayWord();
  // Turns the pattern bit into its list entry, the reverse of 0x100 << n in EvCommand: 0x800 is
  // entry 3. A word with no pattern bit counts as entry 0.
  const int entry = (word & 0x200) ? 1 : (word & 0x400) ? 2 : (word & 0x800) ? 3 : (word & 0x1000) ? 4 : 0;
  // With three patterns listed, a stored airbrush pattern has no entry, so the first is shown; the
  // stored word is not changed by this.
  pattern_->SetSelIndex(entry < pattern_->GetCount() ? entry : 0);
  // The dot sizes can be chosen only for the first two patterns, bits 0x100 and 0x200.
  dotSizes_->SetEnableMask((word & 0x300) ? 0xFF : 0);
  presets_->SetSelection(SprayPresetCell(word & 0x02, SpraySize.Get()));
  TickBox(soft_, (word & 0x8000) != 0);
  EnableSoft();
  preview_->SetRadius(SpraySize.Get());
  preview_->SetSquare((word & 0x02) != 0);
  loading_ = was;
}

void AirBrushType::RefreshForTool() {
  NotifyToolPenChanged();
  Refresh();
}

void AirBrushType::RefreshPenSize() {
  const bool was = loading_;
  loading_ = true;
  diameter_->SetValue(2 * SpraySize.Get());
  // The bar has four cells, so a larger stored value shows as the last one.
  dotSizes_->SetSelection(std::min<int>(DotSizeSetting.Get(), 3));
  loading_ = was;
  Refresh();
}

LRESULT AirBrushType::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (loading_ || !control) return PanelPage::EvCommand(id, control, notifyCode);
  switch (id) {
    case kSprayPresets: {
      const int cell = presets_->Selection();
      if (cell < 0) return 0;
      // The second row, cells 4 to 7, is the square one. Cell 5 sets the square bit and stores
      // radius 22 / 2 = 11.
      SetSprayBits(0x02, cell >= 4 ? 0x02 : 0);
      SpraySize.Set((int16_t)(kSprayPresetDiameters[cell % 4] / 2));
      diameter_->SetValue(2 * SpraySize.Get());
      preview_->SetRadius(SpraySize.Get());
      preview_->SetSquare(cell >= 4);
      NotifyToolPenChanged();
      break;
    }
    case 5434: {
      // The visual control: its radius at each step of a drag; after the drag the presets
      // follow and the owner hears.
      SpraySize.Set((int16_t)preview_->Radius());
      const bool was = loading_;
      loading_ = true;
      diameter_->SetValue(2 * SpraySize.Get());
      loading_ = was;
      NotifyToolPenChanged();
      // During a drag the method returns here, so the owner is told once, at the end, while the
      // tool follows each step.
      if (preview_->Dragging()) return 0;
      presets_->SetSelection(SprayPresetCell(SprayWord() & 0x02, SpraySize.Get()));
      break;
    }
    case kSprayPatternList: {
      if (notifyCode != CBN_SELCHANGE) return PanelPage::EvCommand(id, control, notifyCode);
      const int n = pattern_->GetSelIndex();
      if (n < 0) return 0;
      // The mask clears the old pattern bit so that exactly one remains. Entry 2 gives 0x400; the
      // soft bit 0x8000 lies outside the mask and survives.
      SetSprayBits(0x7F00, (uint16_t)(0x100 << n));
      dotSizes_->SetEnableMask((SprayWord() & 0x300) ? 0xFF : 0);
      NotifyToolPenChanged();
      EnableSoft();
      break;
    }
    case kSprayDotSizes:
      // No selection, -1, is stored as the first size.
      DotSizeSetting.Set((uint8_t)std::max(0, dotSizes_->Selection()));
      NotifyToolPenChanged();
      break;
    case kSprayDiameterEdit: {
      if (notifyCode != 400) return PanelPage::EvCommand(id, control, notifyCode);
      // Halving drops the odd pixel: 15 typed is stored as radius 7 and written back as 14, so the
      // box shows the size really used. loading_ keeps that write from coming back as another
      // edit.
      SpraySize.Set((int16_t)(diameter_->GetValue() / 2));
      const bool was = loading_;
      loading_ = true;
      diameter_->SetValue(2 * SpraySize.Get());
      loading_ = was;
      presets_->SetSelection(SprayPresetCell(SprayWord() & 0x02, SpraySize.Get()));
      preview_->SetRadius(SpraySize.Get());
      NotifyToolPenChanged();
      break;
    }
    case kPenSoftBox:
      SetSprayBits(0x8000, soft_->IsChecked() ? 0x8000 : 0);
      NotifyToolPenChanged();
      break;
    default:
      return PanelPage::EvCommand(id, control, notifyCode);
  }
  NotifyOwner();
  return 0;
}

// ---- "詳細": pitch, transparency or density, fade ----

PitchTransSetTool::PitchTransSetTool(TWindow* panel) : PanelPage(panel, 5764, 206, 162) {
  const int tool = PanelTool();
  spray_ = tool == 68;
  density_ = tool == 78 || tool == 79;
  if (spray_) Attr.Id = 5767;
  CreateSliderGroup(pitch, this, kPitchGroup, "ﾍﾟﾝ先の間隔", 8, 4, 104);
  new TStatic(this, -1, "ﾄﾞｯﾄ", 171, 24, 24, 12);
  if (spray_) {
    new TStatic(this, -1, "濃さ", 8, 54, 60, 16);
    // The spray's density cannot be switched off, so it gets a plain label and no box. valueBox_
    // is null then, and code that uses it must stay behind a spray_ test.
    valueBox_ = nullptr;
  } else {
    valueBox_ = new TCheckBox(this, kValueBox, density_ ? "濃さ" : "透明", 8, 52, 60, 20);
  }
  valueSlider = new RHSlider(this, kValueSlider, 22, 74, 104, 17);
  valueSlider->tickStep = 5;
  valueEdit = new RNumEdit(this, kValueEdit, 129, 70, 24, 17);
  valueEdit->Attr.Style |= ES_NUMBER;
  valueEdit->SetClamp(true);
  // No member keeps this control; Refresh and EvCommand find it again by its id 301, so the two
  // must change together.
  auto* upDown = new TUpDown(this, 301, 153, 70, 15, 17, valueEdit);
  upDown->Attr.Style &= ~UDS_ALIGNRIGHT;
  valueEdit->AttachUpDown(upDown);
  valueEdit->AttachSlider(valueSlider);
  new TStatic(this, -1, "%", 171, 72, 8, 12);
  CreateSliderGroup(fade, this, kFadeGroup, tool == 81 ? "強さ" : "ﾌｪｰﾄﾞ", 8, 96, 104);
  fadeUnit_ = new TStatic(this, -1, tool == 81 ? "%" : "回", 171, 120, 16, 12);
  new TButton(this, kPitchFromHeight, "H", 160, 1, 18, 18);
  new TButton(this, kPitchFromWidth, "W", 179, 1, 18, 18);
}

void PitchTransSetTool::SetupWindow() {
  PanelPage::SetupWindow();
  loading_ = true;
  notify = false;
  // 64 is also the largest side of a pen tip, and 100 the largest spray diameter.
  pitch.SetRange(0, spray_ ? 100 : 64);
  valueEdit->SetRange(0, 100);
  valueSlider->SetRange(0, 100);
  pitch.slider->snapToTicks = 0;
  fade.slider->snapToTicks = 0;
  RefreshForTool();
  loading_ = false;
  notify = true;
}

void PitchTransSetTool::RefreshForTool() {
  const bool was = loading_;
  loading_ = true;
  const int tool = PanelTool();
  // The top bit means switched off and the other 31 hold the value, so switching off does not lose
  // it: 0x80000005 is a spacing of 5, off at present.
  const uint32_t pitchField = (uint32_t)(spray_ ? SpraySpacing.Get() : ArcStep.Get());
  int value;
  if (spray_) {
    value = SprayDensity.Get();
  } else if (density_) {
    // The byte settings follow the same scheme: 0x80 is off, the low seven bits are the value.
    TickBox(valueBox_, !(DarkLightStrength.Get() & 0x80));
    value = DarkLightStrength.Get() & 0x7F;
  } else {
    TickBox(valueBox_, !(FillOpacity.Get() & 0x80));
    // The setting holds opacity but the page shows transparency, so 70 stored appears as 30. Seven
    // bits can hold up to 127, hence the cap at 100 before subtracting.
    value = 100 - std::min(FillOpacity.Get() & 0x7F, 100);
  }
  pitch.SetValue((int)std::min<uint32_t>(pitchField & 0x7FFFFFFFu, spray_ ? 100 : 64));
  pitch.SetChecked(!(pitchField & 0x80000000u));
  pitch.EnableValues(!(pitchField & 0x80000000u));
  valueEdit->SetValue(std::clamp(value, 0, 100));
  valueSlider->SetPosition(std::clamp(value, 0, 100));
  // For tool 81 the third group edits a strength in percent, 1 to 100; for other tools a fade
  // length of 1 to 512. The range is set before the value, because the same group may have had the
  // other range.
  if (tool == 81) {
    fade.SetRange(1, 100);
    fade.SetValue(std::clamp(SmudgeStrength.Get() & 0x7F, 1, 100));
    fadeUnit_->SetCaption("%");
  } else {
    fade.SetRange(1, 512);
    fade.SetValue(std::clamp<int>(PenFadeLength.Get(), 1, 512));
    fadeUnit_->SetCaption("回");
  }
  loading_ = was;
  // Refresh comes last, as it sets which of the filled controls are enabled.
  Refresh();
}

void PitchTransSetTool::Refresh() {
  const int tool = PanelTool();
  // Kept in a member because EvCommand needs it too, when the fade box is ticked. Tools 78 to 80
  // have no fade, and without a full-colour picture no tool has it.
  fadeAvailable_ = !(tool == 78 || tool == 79 || tool == 80);
  const bool full = CurrentPictureFullColour();
  // The spray's density works in any picture; the other tools' value needs full colour.
  const bool valuesOn = full || spray_;
  if (!full) fadeAvailable_ = false;
  ::EnableWindow(fade.check->GetHandle(), fadeAvailable_);
  if (!spray_) {
    EnableControl(valueBox_, valuesOn);
    valueBox_->SetCaption(density_ ? "濃さ" : "透明");
    const bool off = density_ ? (DarkLightStrength.Get() & 0x80) != 0 : (FillOpacity.Get() & 0x80) != 0;
    // Off a full-colour picture the box is shown unticked although the stored off bit is
    // unchanged, so the choice reappears with the next full-colour picture.
    TickBox(valueBox_, valuesOn && !off);
    const bool on = valuesOn && !off;
    for (TWindow* w : {(TWindow*)valueSlider, (TWindow*)valueEdit}) EnableControl(w, on);
    EnableControl(GetWindowPtr(::GetDlgItem(HWindow, 301)), on);
  } else {
    for (TWindow* w : {(TWindow*)valueSlider, (TWindow*)valueEdit}) EnableControl(w, valuesOn);
  }
  // The fade switch lives in three places: the spray word, the off bit of tool 81's strength, and
  // the pen's flag byte. EvCommand writes to the same three.
  bool fadeOn;
  if (spray_) fadeOn = (SprayWord() & kPenFade) != 0;
  else if (tool == 81) fadeOn = !(SmudgeStrength.Get() & 0x80);
  else fadeOn = PenFlag(kPenFade);
  fade.check->SetCaption(tool == 81 ? "強さ" : "ﾌｪｰﾄﾞ");
  fade.SetChecked(fadeOn);
  fade.EnableValues(fadeAvailable_ && fadeOn);
}

// The old word is passed in along with the new value, because its top bit carries the off switch.
void PitchTransSetTool::StorePitch(int value) {
  if (spray_) SpraySpacing.Set((int32_t)WithValue32((uint32_t)SpraySpacing.Get(), value));
  else ArcStep.Set((int32_t)WithValue32((uint32_t)ArcStep.Get(), value));
}

LRESULT PitchTransSetTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (loading_ || !control) return PanelPage::EvCommand(id, control, notifyCode);
  const int tool = PanelTool();
  switch (id) {
    case kFadeGroup: {
      const bool on = fade.Checked();
      if (spray_) SetSprayBits(kPenFade, on ? kPenFade : 0);
      else if (tool == 81) SmudgeStrength.Set(WithOff8(SmudgeStrength.Get(), !on));
      else SetPenFlag(kPenFade, on);
      fade.EnableValues(fadeAvailable_ && on);
      break;
    }
    case kPitchGroup: {
      const bool off = !pitch.Checked();
      if (spray_) SpraySpacing.Set((int32_t)WithOff32((uint32_t)SpraySpacing.Get(), off));
      else ArcStep.Set((int32_t)WithOff32((uint32_t)ArcStep.Get(), off));
      pitch.EnableValues(!off);
      break;
    }
    case kValueBox: {
      const bool on = valueBox_->IsChecked();
      if (density_) DarkLightStrength.Set(WithOff8(DarkLightStrength.Get(), !on));
      else FillOpacity.Set(WithOff8(FillOpacity.Get(), !on));
      for (TWindow* w : {(TWindow*)valueSlider, (TWindow*)valueEdit}) EnableControl(w, on);
      EnableControl(GetWindowPtr(::GetDlgItem(HWindow, 301)), on);
      break;
    }
    case kPitchFromHeight:
    case kPitchFromWidth: {
      // The spray has a single size, so both buttons give its diameter: radius 13 gives 26. For
      // pens, H takes the tip's height and W its width, which spaces the tips edge to edge.
      const int v = spray_ ? 2 * SpraySize.Get() : id == kPitchFromHeight ? CurrentTipHeight() : CurrentTipWidth();
      // Capped to the range of the group, then read back from it, so the stored pitch is the one
      // shown.
      pitch.SetValue(std::min(v, spray_ ? 100 : 64));
      StorePitch(pitch.Value());
      break;
    }
    default:
      return PanelPage::EvCommand(id, control, notifyCode);
  }
  NotifyToolPenChanged();
  NotifyOwner();
  return 0;
}

// The value control of a group has the group's id plus one. The value is read from the edit, which
// is attached to the slider.
void PitchTransSetTool::OnSlider(int id) {
  switch (id) {
    case kPitchGroup + 1:
      StorePitch(pitch.Value());
      break;
    case kValueSlider: {
      const int v = valueEdit->GetValue();
      if (spray_) SprayDensity.Set((uint8_t)v);
      else if (density_) {
        // A value that is switched off is left as stored, so it is still there when the box is
        // ticked again.
        if (!(DarkLightStrength.Get() & 0x80)) DarkLightStrength.Set(WithValue8(DarkLightStrength.Get(), v));
      } else if (!(FillOpacity.Get() & 0x80)) {
        // The reverse of the step in RefreshForTool: a transparency of 30 is stored as an opacity
        // of 70.
        FillOpacity.Set(WithValue8(FillOpacity.Get(), 100 - v));
      }
      break;
    }
    case kFadeGroup + 1:
      if (PanelTool() == 81) SmudgeStrength.Set(WithValue8(SmudgeStrength.Get(), fade.Value()));
      else PenFadeLength.Set((int16_t)fade.Value());
      break;
    default:
      return;
  }
  NotifyToolPenChanged();
  NotifyOwner();
}

// ---- "筆圧": how tablet pressure acts ----

PressPenSetTool::PressPenSetTool(TWindow* panel) : PanelPage(panel, 5764, 206, 162) {
  used_ = new TCheckBox(this, kPressureUsed, "筆圧の反映", 8, 4, 78, 14);
  density_ = new TCheckBox(this, kPressureDensity, "濃さ", 24, 24, 42, 14);
  lighter_ = new TRadioButton(this, kPressureLighter, "薄く", 36, 44, 42, 14);
  // Starts a new group, so the two radio buttons switch each other off and nothing before them.
  lighter_->Attr.Style |= WS_GROUP;
  darker_ = new TRadioButton(this, kPressureDarker, "濃く", 84, 44, 36, 14);
  size_ = new TCheckBox(this, kPressureSize, "ﾍﾟﾝの大きさ", 24, 64, 78, 14);
  inverted_ = new TCheckBox(this, kPressureInverted, "筆圧値の反転", 24, 84, 90, 14);
  monotone_ = new TCheckBox(this, kPressureMonotone, "単調", 24, 104, 42, 14);
}

void PressPenSetTool::SetupWindow() {
  PanelPage::SetupWindow();
  notify = false;
  Refresh();
  notify = true;
}

// Reads the option bits: 0x80 pressure used, 0x01 lighter, 0x04 darker, 0x02 size, 0x10 inverted,
// 0x20 monotone. The density box stands for 0x01 or 0x04. The boxes below the first are enabled
// only with a loaded tablet driver, a suitable tool, a full-colour picture and 0x80 set.
void PressPenSetTool::Refresh() {
  const bool was = loading_;
  loading_ = true;
  const int tool = PanelTool();
  const bool usable = IsWintabLoaded() && ToolSupportsPressure(tool);
  uint8_t bits = PressureOptions.Get();
  bool options = false;
  densityLock_ = false;
  if (usable && CurrentPictureFullColour()) {
    options = (bits & 0x80) != 0;
    if (tool == 78 || tool == 80 || tool == 81 || tool == 82) {
      // For these tools density must respond, so the bit is forced and stored: 0x82 becomes 0x83.
      // densityLock_ then stops the user from clearing the density box and greys the size box.
      bits |= 0x01;
      PressureOptions.Set(bits);
      densityLock_ = true;
    }
  }
  EnableControl(used_, usable);
  TickBox(used_, (bits & 0x80) != 0);
  for (TWindow* w : {(TWindow*)density_, (TWindow*)inverted_, (TWindow*)monotone_}) EnableControl(w, options);
  EnableControl(size_, options && !densityLock_);
  const bool radios = options && (bits & 0x05);
  EnableControl(lighter_, radios);
  EnableControl(darker_, radios);
  TickBox(lighter_, (bits & 0x01) != 0);
  // Darker is shown whenever 0x01 is clear, so one of the two radio buttons is ticked even when
  // density is off and both are greyed.
  TickBox(darker_, !(bits & 0x01));
  TickBox(density_, (bits & 0x05) != 0);
  TickBox(size_, (bits & 0x02) != 0);
  TickBox(inverted_, (bits & 0x10) != 0);
  TickBox(monotone_, (bits & 0x20) != 0);
  loading_ = was;
}

LRESULT PressPenSetTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (loading_ || !control) return PanelPage::EvCommand(id, control, notifyCode);
  uint8_t bits = PressureOptions.Get();
  switch (id) {
    case kPressureUsed:
      PressureOptions.Set((uint8_t)(used_->IsChecked() ? bits | 0x80 : bits & ~0x80));
      // The main switch governs whether the other boxes are enabled, so the whole page is worked
      // out again.
      Refresh();
      break;
    case kPressureDensity:
      if (density_->IsChecked()) {
        if (!densityLock_) {
          // Density starts as lighter, and the radio buttons are set to match without another
          // refresh.
          PressureOptions.Set((uint8_t)(bits | 0x01));
          EnableControl(lighter_, true);
          EnableControl(darker_, true);
          TickBox(lighter_, true);
          TickBox(darker_, false);
        }
      } else if (densityLock_ || !(bits & 0x02)) {
        // Pressure acts on density or on size: the last of the two stays.
        TickBox(density_, true);
        return 0;
      } else {
        PressureOptions.Set((uint8_t)(bits & ~0x05));
        EnableControl(lighter_, false);
        EnableControl(darker_, false);
      }
      break;
    case kPressureLighter:
    case kPressureDarker:
      // Both direction bits are cleared before one is set, so they never stand together: 0x81
      // becomes 0x84 when darker is chosen.
      PressureOptions.Set((uint8_t)((bits & ~0x05) | (lighter_->IsChecked() ? 0x01 : 0x04)));
      break;
    case kPressureSize:
      if (PanelTool() == 82) return 0;
      if (size_->IsChecked()) PressureOptions.Set((uint8_t)(bits | 0x02));
      else if (bits & 0x05) PressureOptions.Set((uint8_t)(bits & ~0x02));
      else TickBox(size_, true);
      NotifyToolPenChanged();
      break;
    case kPressureInverted:
      PressureOptions.Set((uint8_t)(inverted_->IsChecked() ? bits | 0x10 : bits & ~0x10));
      break;
    case kPressureMonotone:
      PressureOptions.Set((uint8_t)(monotone_->IsChecked() ? bits | 0x20 : bits & ~0x20));
      break;
    case 5306:
      return 0;
    default:
      return PanelPage::EvCommand(id, control, notifyCode);
  }
  NotifyOwner();
  return 0;
}

// ---- "ｶｽﾀﾑ": the stored pen option sets ----

namespace {

// One block holds two lists of equal length, the pens' records first and the spray's after them.
// Spray set 2 is record kPenListLength + 2. The index is not checked here and must be below
// kPenListLength.
uint8_t* OptionSetEntry(int index, bool spray) {
  return PenSettings + (spray ? kPenListLength * kPenRecordSize : 0) + index * kPenRecordSize;
}

// The first two bytes of a record, copied bytewise as the record may not be aligned. Zero marks an
// unused slot.
uint16_t AppliesWord(const uint8_t* r) {
  uint16_t v;
  std::memcpy(&v, r, 2);
  return v;
}

}  // namespace

CustomPenSetTool::CustomPenSetTool(TWindow* panel) : PanelPage(panel, 5764, 206, 162) {
  spray_ = PanelTool() == 68;
  list_ = new TListBox(this, kPenSetList, 8, 6, 120, 140);
  // LBS_STANDARD contains the sort style together with notify, scroll bar and border, so the
  // wanted ones are added again below. The list must stay unsorted, because entries_ matches lines
  // to records by position.
  list_->Attr.Style &= ~(LBS_SORT | LBS_STANDARD);
  list_->Attr.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER;
  new TButton(this, kPenSetRegister, "登録", 136, 6, 46, 19);
}

void CustomPenSetTool::SetupWindow() {
  PanelPage::SetupWindow();
  FillList();
}

void CustomPenSetTool::FillList() {
  list_->ClearList();
  entries_.clear();
  for (int i = 0; i < kPenListLength; ++i) {
    const uint8_t* r = OptionSetEntry(i, spray_);
    if (AppliesWord(r) == 0) continue;
    const char* name = reinterpret_cast<const char*>(r + 24);
    // A name that fills its 16 bytes may have no terminating zero, so its length is limited before
    // it becomes a string.
    list_->AddString(std::string(name, strnlen(name, 16)).c_str());
    entries_.push_back(i);
  }
}

LRESULT CustomPenSetTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (!control) return PanelPage::EvCommand(id, control, notifyCode);
  if (id == kPenSetList && notifyCode == LBN_SELCHANGE) {
    const int line = list_->GetSelIndex();
    if (line >= 0 && line < (int)entries_.size()) {
      ApplyOptionSet(entries_[line], spray_);
      NotifyToolPenChanged();
      RedrawTrackCursor();
    }
    // The list acts as a row of buttons: with the selection cleared, clicking the same set again
    // sends another change and applies it again.
    list_->SetSelIndex(-1);
    NotifyOwner();
    return 0;
  }
  if (id == kPenSetRegister) {
    if (RunPenOptionSetDialog(PanelTool(), this)) FillList();
    NotifyOwner();
    return 0;
  }
  return PanelPage::EvCommand(id, control, notifyCode);
}

// ---- the panel ----

PenHeadTool::PenHeadTool() {
  SetCaption(PanelCaption());
  SetWidths(210, 210);
  Attr.H = PanelWindowHeight(184);
  if (PenPanelTab.Get() > 3) PenPanelTab.Set(0);
  if (IsCurveTool(PanelTool()) && PenPanelTab.Get() > 2) PenPanelTab.Set(0);
  tabs_ = new TTabControl(this, kPenTabs, 0, 0, 206, 200);
  // Four tabs side by side in the panel's width.
  tabs_->Attr.Style |= WS_CLIPSIBLINGS | TCS_FIXEDWIDTH;
  MakePage();
}

// Zero until the tab control has a window.
int PenHeadTool::TabCount() const { return tabs_->GetHandle() ? tabs_->GetCount() : 0; }
int PenHeadTool::SelectedTab() const { return PenPanelTab.Get(); }

void PenHeadTool::SetupWindow() {
  SubToolBase::SetupWindow();
  tabs_->SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(50, 18));
  for (const char* name : {"ﾍﾟﾝ", "詳細", "ｶｽﾀﾑ"}) tabs_->Add(name);
  SyncTabs();
  // The stored tab must exist once the tabs are in place. The base setup has already run by now,
  // so a page made here has to be created explicitly.
  if (PenPanelTab.Get() >= tabs_->GetCount()) {
    PenPanelTab.Set(0);
    MakePage();
    page_->Create();
  }
  tabs_->SetSel(PenPanelTab.Get());
  // Puts the tab control directly behind the page, which overlaps it as a sibling; with the
  // clipping style set in the constructor, the tabs then do not paint over the page.
  if (page_ && page_->GetHandle())
    ::SetWindowPos(tabs_->GetHandle(), page_->GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetHelpIds();
}

// The fourth tab ("筆圧" for the tools that take pressure, "選択" for the shape tools) follows
// the tool; true when the selection fell back to the first tab.
bool PenHeadTool::SyncTabs() {
  if (!tabs_->GetHandle()) return false;
  const int tool = PanelTool();
  const bool fourth = ToolSupportsPressure(tool) || HasShapeSettings(tool);
  const char* name = HasShapeSettings(tool) ? "選択" : "筆圧";
  if (fourth && tabs_->GetCount() > 3) {
    // The same place names the other page for the other kind of tool.
    char shown[16] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = shown;
    item.cchTextMax = sizeof shown;
    tabs_->SendMessage(TCM_GETITEMA, 3, (LPARAM)&item);
    // Set only when the text differs, so an unchanged tab is not redrawn.
    if (std::strcmp(shown, name) != 0) {
      item.pszText = const_cast<char*>(name);
      tabs_->SendMessage(TCM_SETITEMA, 3, (LPARAM)&item);
    }
  }
  if (!fourth) {
    // The stored tab is checked apart from the deletion, because it may name the fourth tab even
    // when that tab was not there.
    if (tabs_->GetCount() > 3) tabs_->Delete(3);
    if (PenPanelTab.Get() == 3) {
      PenPanelTab.Set(0);
      tabs_->SetSel(0);
      return true;
    }
  } else if (tabs_->GetCount() == 3) {
    tabs_->Add(name);
  }
  return false;
}

// Makes the page object but no window: once the panel exists, callers must call Create on the page
// and put the tabs behind it. The old page is deleted first, so pointers to it must not be kept.
void PenHeadTool::MakePage() {
  delete page_;
  page_ = nullptr;
  if (SyncTabs()) PenPanelTab.Set(0);
  const int tool = PanelTool();
  switch (PenPanelTab.Get()) {
    case 1: page_ = new PitchTransSetTool(this); break;
    case 2: page_ = new CustomPenSetTool(this); break;
    case 3:
      // Shape settings come before pressure, in the same order as SyncTabs chooses the tab's name,
      // so page and name agree.
      if (HasShapeSettings(tool)) {
        page_ = MakeShapeSettingsPage(this, tool);
        shapeTool_ = tool;
        break;
      }
      if (ToolSupportsPressure(tool)) {
        page_ = new PressPenSetTool(this);
        break;
      }
      // The tool has no fourth page, so the stored tab is reset and the first page is made
      // instead.
      PenPanelTab.Set(0);
      [[fallthrough]];
    default:
      page_ = tool == 68 ? (PanelPage*)new AirBrushType(this) : (PanelPage*)new PenSizeType(this);
      break;
  }
}

// The panel's id follows the tool and the first two pages follow the panel: tool 79 on the second
// tab gives 5788 for the panel and 5790 for the page. Other tabs keep the id set by their own
// page.
void PenHeadTool::SetHelpIds() {
  const int tool = PanelTool();
  int id = 5762;
  if (tool == 68) id = 5768;
  else if (tool >= 78 && tool <= 81) id = 5788;
  else if (tool == 65 || tool == 69 || tool == 70 || tool == 71 || tool == 87) id = 5766;
  SetHelpId(id);
  if (!page_) return;
  if (PenPanelTab.Get() == 0) page_->Attr.Id = id;
  else if (PenPanelTab.Get() == 1) page_->Attr.Id = tool == 68 ? 5767 : id == 5788 ? 5790 : 5764;
}

void PenHeadTool::OnTabChanged() {
  const int selected = tabs_->GetSel();
  if (selected < 0 || selected == PenPanelTab.Get()) return;
  // Stored before MakePage, which reads the tab from this setting.
  PenPanelTab.Set((uint8_t)selected);
  MakePage();
  page_->Create();
  ::SetWindowPos(tabs_->GetHandle(), page_->GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // MakePage may have fallen back to the first tab, and the tab control must then show that too.
  if (tabs_->GetSel() != PenPanelTab.Get()) tabs_->SetSel(PenPanelTab.Get());
  SetHelpIds();
}

LRESULT PenHeadTool::EvNotify(UINT id, NMHDR& nm) {
  if (id == kPenTabs && nm.code == TCN_SELCHANGE) {
    OnTabChanged();
    return 0;
  }
  return SubToolBase::EvNotify(id, nm);
}

// Only refreshes the page that is there; RefreshForTool is the one that may replace it.
void PenHeadTool::OnToolChanged() {
  if (page_ && page_->GetHandle()) page_->Refresh();
}

void PenHeadTool::RefreshForTool() {
  if (!HWindow) return;
  const int tool = PanelTool();
  const bool wasSpray = dynamic_cast<AirBrushType*>(page_) != nullptr;
  // SyncTabs stands first so that it runs on every call and corrects the tabs even when the page
  // can stay.
  if (SyncTabs() || (PenPanelTab.Get() == 0 && wasSpray != (tool == 68)) ||
      (PenPanelTab.Get() == 3 && HasShapeSettings(tool) && tool != shapeTool_)) {
    // The first page differs between the spray and the other pens, the shape page between
    // the shape tools.
    MakePage();
    page_->Create();
    ::SetWindowPos(tabs_->GetHandle(), page_->GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tabs_->SetSel(PenPanelTab.Get());
  } else if (page_) {
    page_->RefreshForTool();
  }
  SetHelpIds();
}

// Returns 1 when the pen panel is the one open, and 0 when there is no option panel or it is of
// another kind, as the cast then yields null.
int RefreshPenHeadPanel() {
  auto* panel = dynamic_cast<PenHeadTool*>(TheOptionPanel());
  if (!panel) return 0;
  panel->RefreshForTool();
  return 1;
}
