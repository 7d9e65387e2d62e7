/*
 * Builds and drives the controls of the option panels: slider groups that edit one number, a grid
 * of selectable cells, and the page window that hosts such controls. In a slider group the edit is
 * the hub: the slider and up-down are attached to it, and the value is read back from it. A page
 * holds loading_ set during its setup, so that slider messages raised meanwhile stay away from
 * OnSlider. The grid reports an accepted click to its parent as WM_COMMAND.
 */
#include "rtx/toolwindows/palettes/PanelControls.h"

#include <commctrl.h>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/toolwindows/palettes/ToolWin.h"

void SliderGroup::SetRange(int minimum, int maximum) {
  if (edit) edit->SetRange(minimum, maximum);
  if (slider) slider->SetRange(minimum, maximum);
  // The up-down is skipped until its window exists, so a range set before creation does not reach
  // it.
  if (upDown && upDown->GetHandle()) upDown->SetRange(minimum, maximum);
}

void SliderGroup::SetValue(int value) {
  if (edit) edit->SetValue(value);
  if (slider) slider->SetPosition(value);
}

int SliderGroup::Value() const { return edit ? edit->GetValue() : 0; }

void SliderGroup::SetChecked(bool on) {
  if (check && check->GetHandle()) check->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

bool SliderGroup::Checked() const { return check && check->GetHandle() && check->IsChecked(); }

// The check box is left out, so the switch stays usable while its values are disabled.
void SliderGroup::EnableValues(bool on) {
  for (TWindow* w : {(TWindow*)slider, (TWindow*)edit, (TWindow*)upDown})
    if (w && w->GetHandle()) ::EnableWindow(w->GetHandle(), on);
}

// With x = 10 and sliderWidth = 100 the slider spans 26 to 126, the edit 129 to 153, and the
// up-down starts at 153, touching the edit.
void CreateSliderGroup(SliderGroup& group, TWindow* subPanel, int baseId, const char* label, int x, int y,
                       int sliderWidth) {
  group.check = new TCheckBox(subPanel, baseId, label, x, y, 84, 18);
  group.slider = new RHSlider(subPanel, baseId + 1, x + 16, y + 22, sliderWidth, 17);
  group.edit = new RNumEdit(subPanel, baseId + 2, x + sliderWidth + 19, y + 22, 24, 17);
  group.edit->Attr.Style |= ES_NUMBER;
  group.edit->SetClamp(true);
  group.upDown = new TUpDown(subPanel, baseId + 3, x + sliderWidth + 43, y + 22, 9, 17, group.edit);
  group.upDown->Attr.Style &= ~UDS_ALIGNRIGHT;  // beside its edit, not over it
  group.edit->AttachUpDown(group.upDown);
  group.edit->AttachSlider(group.slider);
}

PresetGrid::PresetGrid(TWindow* parent, int id, int x, int y, int columns, int rows, int cellWidth,
                       int cellHeight, Drawer draw)
    : TWindow(parent, nullptr), columns_(columns), rows_(rows), cellWidth_(cellWidth), cellHeight_(cellHeight),
      draw_(draw) {
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.ExStyle = WS_EX_CLIENTEDGE;
  Attr.X = x, Attr.Y = y;
  // The extra 4 pixels hold the sunken client edge, 2 a side at the usual metrics, so the client
  // area fits the cells exactly.
  Attr.W = columns * cellWidth + 4, Attr.H = rows * cellHeight + 4;
}

// With 20 x 20 cells in 5 columns, (45, 25) is column 2, row 1, so cell 7; (39, 5) lies on a
// cell's last column and gives -1. Negatives are refused first because division rounds toward zero
// and would put -5 in column 0.
int PresetGrid::CellAt(POINT p) const {
  if (p.x < 0 || p.y < 0) return -1;
  const int column = p.x / cellWidth_, row = p.y / cellHeight_;
  if (column >= columns_ || row >= rows_) return -1;
  if (p.x % cellWidth_ == cellWidth_ - 1 || p.y % cellHeight_ == cellHeight_ - 1) return -1;
  return row * columns_ + column;
}

// Sends no notification, so code may set the cell without triggering the parent's command; it also
// works before the window exists.
void PresetGrid::Select(int cell) {
  if (cell == selected_) return;
  selected_ = cell;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void PresetGrid::Paint(TDC& dc, bool, TRect&) {
  RECT c{};
  ::GetClientRect(HWindow, &c);
  ::FillRect(dc, &c, ::GetSysColorBrush(COLOR_WINDOW));
  for (int i = 0; i < rows_ * columns_; ++i) {
    RECT cell{(i % columns_) * cellWidth_, (i / columns_) * cellHeight_, 0, 0};
    cell.right = cell.left + cellWidth_;
    cell.bottom = cell.top + cellHeight_;
    if (i == selected_) ::FillRect(dc, &cell, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    if (draw_) draw_(dc, cell, i);
    // Each cell has one bit, which limits a grid to 32 cells. The hatch goes on after draw_, over
    // the cell's contents.
    if (!(enabled_ & (1u << i))) {
      ScopedGdiObject<HBRUSH> hatch(::CreateHatchBrush(HS_DIAGCROSS, ::GetSysColor(COLOR_BTNSHADOW)));
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      ::FillRect(dc, &cell, hatch.Get());
    }
    ::FrameRect(dc, &cell, ::GetSysColorBrush(COLOR_BTNFACE));
  }
}

LRESULT PresetGrid::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) {
    // The casts to short keep negative coordinates negative, so that CellAt can refuse them.
    const int cell = CellAt(POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
    if (cell >= 0 && cell != selected_ && (enabled_ & (1u << cell)) && ::IsWindowEnabled(HWindow)) {
      // Selecting comes before the command, so the parent's handler already reads the new cell
      // from Selected().
      Select(cell);
      if (Parent) Parent->SendMessage(WM_COMMAND, MAKEWPARAM(Attr.Id, 0), (LPARAM)HWindow);
    }
    return 0;
  }
  return TWindow::WindowProc(msg, wp, lp);
}

DEFINE_RESPONSE_TABLE1(PanelPage, SSubCtlWindow)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

PanelPage::PanelPage(TWindow* panel, int id, int width, int height) : SSubCtlWindow(panel, id) {
  Attr.X = 0;
  Attr.Y = 22;
  Attr.W = width;
  Attr.H = height;
  SetBkgndColor(TColor(ProgramWindowBackground()));
}

void PanelPage::GetWindowClass(WNDCLASSA& wc) {
  SSubCtlWindow::GetWindowClass(wc);
  wc.hbrBackground = nullptr;
}

void PanelPage::SetupWindow() {
  // Set before the base class runs and cleared after the edits are settled, since both steps can
  // move sliders.
  loading_ = true;
  SSubCtlWindow::SetupWindow();
  HFONT font = SmallWindowFont();
  ::EnumChildWindows(HWindow, [](HWND child, LPARAM f) -> BOOL {
    ::SendMessageA(child, WM_SETFONT, (WPARAM)f, FALSE);
    return TRUE;
  }, (LPARAM)font);
  SettleNumberEdits(HWindow);
  loading_ = false;
}

void PanelPage::EvHScroll(UINT code, UINT position, HWND control) {
  // The slider keeps its own position first (thumb, line and page codes).
  SSubCtlWindow::EvHScroll(code, position, control);
  // A null control means the page's own scroll bar, which has no id to pass on.
  if (control && code == SB_THUMBPOSITION && !loading_) OnSlider(::GetDlgCtrlID(control));
}

void SettleNumberEdits(HWND window) {
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (auto* edit = dynamic_cast<RNumEdit*>(TWindow::GetWindowPtr(child))) {
      // The timer is stopped first, so that a delayed commit does not follow the one made here.
      edit->StopTimer();
      edit->CommitText(false);
    }
}

int PanelWindowHeight(int clientHeight) {
  // The width of 100 is arbitrary; just the height is used. The rectangle's top becomes negative,
  // hence the subtraction below.
  RECT r{0, 0, 100, clientHeight};
  ::AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_CAPTION, FALSE, WS_EX_TOOLWINDOW);
  return r.bottom - r.top;
}

const char* PanelCaption() { return "設定"; }

bool CurrentPictureFullColour() {
  const vdatadef* p = gCurrentPicture;
  return p && (p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)));
}
