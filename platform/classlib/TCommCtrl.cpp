/*
 * Wraps the Win32 common controls as window classes that turn method calls into control messages.
 * Up-down, gauge and slider keep their range and position in fields, so setters work before the
 * window exists, and SetupWindow then sends the fields to the new window, except for an up-down
 * made from a dialog resource. Tool tip, tab control and column header keep no such copy, so their
 * item calls need a created window. The image list has no window; it holds a handle and destroys
 * it only if it owns it.
 */
#include "platform/classlib/TCommCtrl.h"

#include <cstring>

#include "platform/classlib/TXOwl.h"

// Creating a window of an unregistered class fails, so the constructors call this before their
// window is made. Calls may be repeated: each adds to the classes already registered.
void EnsureCommonControls(DWORD classes) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, classes};
  if (!::InitCommonControlsEx(&icc)) throw TXCommCtrl();
}

// ---- TTooltip ------------------------------------------------------------------------

TTooltip::TTooltip(TWindow* parent, bool alwaysTip, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, 0, nullptr, 0, 0, 0, 0, module) {
  EnsureCommonControls(ICC_WIN95_CLASSES);
  Attr.Style = WS_POPUP | TTS_NOPREFIX | (alwaysTip ? TTS_ALWAYSTIP : 0);
  Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
  DisableAutoCreate();
}

// The menu or id argument is ignored, as a popup tip has neither. The parent's window becomes the
// owner, so the tip is destroyed with it; without a parent window the tip is unowned.
bool TTooltip::PerformCreate(INT_PTR) {
  HWND owner = Parent ? Parent->HWindow : nullptr;
  HWindow = ::CreateWindowExA(WS_EX_TOPMOST, GetClassName(), nullptr, Attr.Style, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                              *GetModule(), nullptr);
  return HWindow != nullptr;
}

bool TTooltip::AddTool(HWND owner, UINT id, const TRect& rect, const char* text) {
  TTTOOLINFOA ti = {};
  // The V1 size ends the structure before its later fields, so older versions of the controls
  // library accept it; they reject a size they do not know.
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = id;
  ti.rect = rect;
  ti.lpszText = const_cast<char*>(text);
  return SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti) != 0;
}

bool TTooltip::AddTool(HWND owner, HWND tool, const char* text) {
  TTTOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
  ti.hwnd = owner;
  ti.uId = (UINT_PTR)tool;
  ti.lpszText = const_cast<char*>(text);
  return SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti) != 0;
}

// Owner and id together identify a tool. One added by its window is filed under that handle
// instead.
void TTooltip::DelTool(HWND owner, UINT id) {
  TTTOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.hwnd = owner;
  ti.uId = id;
  SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}

// ---- TUpDown -------------------------------------------------------------------------

TUpDown::TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy, int lower,
                 int upper, int pos, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module),
      Buddy(buddy), Lower(lower), Upper(upper), Pos(pos) {
  EnsureCommonControls(ICC_UPDOWN_CLASS);
  Attr.Style = WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
}

TUpDown::TUpDown(TWindow* parent, int resourceId, TWindow* buddy, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module), Buddy(buddy),
      Lower(0), Upper(100), Pos(0) {
  EnsureCommonControls(ICC_UPDOWN_CLASS);
}

void TUpDown::SetupWindow() {
  TControl::SetupWindow();
  // The buddy must already have its window, or it is not attached here. It goes before the
  // position so that the first number is written into its text.
  if (Buddy && Buddy->HWindow) SetBuddy(Buddy->HWindow);
  if (!IsFlagSet(wfFromResource)) {
    // Range before position, because the control cuts a position to its current range: 300 meant
    // for 0 to 500 would stop at the initial limit of 100.
    SendMessage(UDM_SETRANGE32, Lower, Upper);
    SendMessage(UDM_SETPOS32, 0, Pos);
  }
}

void TUpDown::SetRange(int lower, int upper) {
  Lower = lower;
  Upper = upper;
  if (HWindow) SendMessage(UDM_SETRANGE32, lower, upper);
}

void TUpDown::GetRange(int& lower, int& upper) const {
  if (HWindow) SendMessage(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper);
  else lower = Lower, upper = Upper;
}

int TUpDown::SetPos(int pos) {
  int old = GetPos();
  Pos = pos;
  if (HWindow) SendMessage(UDM_SETPOS32, 0, pos);
  return old;
}

// The arrows move the window's position without touching Pos, so the window is asked once it
// exists.
int TUpDown::GetPos() const { return HWindow ? (int)SendMessage(UDM_GETPOS32) : Pos; }

// ---- TGauge --------------------------------------------------------------------------

TGauge::TGauge(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module) {
  EnsureCommonControls(ICC_PROGRESS_CLASS);
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

TGauge::TGauge(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module) {
  EnsureCommonControls(ICC_PROGRESS_CLASS);
}

void TGauge::SetupWindow() {
  TControl::SetupWindow();
  SendMessage(PBM_SETRANGE32, Min, Max);
  SendMessage(PBM_SETPOS, Value);
}

void TGauge::SetRange(int min, int max) {
  Min = min;
  Max = max;
  if (HWindow) SendMessage(PBM_SETRANGE32, min, max);
}

// Clamps here so that GetValue, which returns the field, agrees with the bar: with a range of 0 to
// 50, 70 becomes 50. The range must therefore be set first.
void TGauge::SetValue(int value) {
  Value = value < Min ? Min : (value > Max ? Max : value);
  if (HWindow) SendMessage(PBM_SETPOS, Value);
}

// ---- TSlider -------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TSlider, TControl)
  EV_NOTIFY_REFLECT(NM_CUSTOMDRAW, EvCustomDraw),
END_RESPONSE_TABLE;

TSlider::TSlider(TWindow* parent, int id, int x, int y, int w, int h, bool vertical, TModule* module,
                 int thumbResId)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module),
      ThumbResId(thumbResId) {
  EnsureCommonControls(ICC_BAR_CLASSES);
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_AUTOTICKS | (vertical ? TBS_VERT : TBS_HORZ);
}

TSlider::TSlider(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module) {
  EnsureCommonControls(ICC_BAR_CLASSES);
}

void TSlider::SetupWindow() {
  TControl::SetupWindow();
  // A bitmap that cannot be loaded leaves Thumb empty, and EvCustomDraw then lets the system draw
  // its own.
  if (ThumbResId && !Thumb) {
    Thumb.Reset(GetModule()->LoadBitmap(ThumbResId));
    BITMAP info;
    if (Thumb && GetObjectA(Thumb.Get(), sizeof info, &info)) {
      ThumbSize = {info.bmWidth, info.bmHeight};
      // The thumb takes the picture's length across the channel.
      ::SetWindowLongPtrA(HWindow, GWL_STYLE, ::GetWindowLongPtrA(HWindow, GWL_STYLE) | TBS_FIXEDLENGTH);
      // The control ignores this message without TBS_FIXEDLENGTH, hence the style change just
      // before. A picture 11 wide and 21 high gives a length of 21 on a horizontal slider and 11
      // on a vertical one.
      SendMessage(TBM_SETTHUMBLENGTH, (::GetWindowLongPtrA(HWindow, GWL_STYLE) & TBS_VERT) ? ThumbSize.cx : ThumbSize.cy);
    }
  }
  SendMessage(TBM_SETRANGEMIN, FALSE, Min);
  SendMessage(TBM_SETRANGEMAX, FALSE, Max);
  SendMessage(TBM_SETPOS, TRUE, Pos);
  if (TicFreq) SendMessage(TBM_SETTICFREQ, TicFreq);
}

void TSlider::SetRange(int min, int max, bool redraw) {
  Min = min;
  Max = max;
  if (HWindow) {
    SendMessage(TBM_SETRANGEMIN, FALSE, min);
    SendMessage(TBM_SETRANGEMAX, redraw, max);
  }
}

void TSlider::SetPosition(int pos, bool redraw) {
  Pos = pos < Min ? Min : (pos > Max ? Max : pos);
  if (HWindow) SendMessage(TBM_SETPOS, redraw, Pos);
}

int TSlider::GetPosition() const { return HWindow ? (int)SendMessage(TBM_GETPOS) : Pos; }

void TSlider::SetRuler(int freq) {
  TicFreq = freq;
  if (HWindow) SendMessage(TBM_SETTICFREQ, freq);
}

void TSlider::CleanupWindow() {
  Thumb.Reset();  // loaded for this window's life
  TControl::CleanupWindow();
}

// The thumb picture replaces the system's thumb, centred on its place; magenta pixels are
// the background showing through.
LRESULT TSlider::EvCustomDraw(NMHDR& header) {
  auto& draw = reinterpret_cast<NMCUSTOMDRAW&>(header);
  if (!Thumb) return CDRF_DODEFAULT;
  // Item notifications come only if asked for at this first stage; without this answer the thumb
  // stage below is never reached.
  if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.dwDrawStage != CDDS_ITEMPREPAINT || draw.dwItemSpec != TBCD_THUMB) return CDRF_DODEFAULT;
  ScopedCreateDC source(CreateCompatibleDC(draw.hdc));
  if (!source) return CDRF_DODEFAULT;
  // Declared after source, so it is destroyed first and the selection ends before the memory DC is
  // deleted.
  ScopedSelectObject picture(source.Get(), Thumb.Get());
  const RECT& r = draw.rc;
  // With a thumb rectangle from 90 to 101 and a picture 21 wide, x is (90 + 101 - 21) / 2 = 85.
  const int x = (r.left + r.right - ThumbSize.cx) / 2, y = (r.top + r.bottom - ThumbSize.cy) / 2;
  const BOOL drawn = TransparentBlt(draw.hdc, x, y, ThumbSize.cx, ThumbSize.cy, source.Get(), 0, 0,
                                    ThumbSize.cx, ThumbSize.cy, RGB(255, 0, 255));
  return drawn ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
}

// Copies with memcpy, so the buffer needs no particular alignment. A direction other than get or
// set touches nothing and just reports the record's size.
UINT TSlider::Transfer(void* buffer, TTransferDirection direction) {
  TSliderData d;
  if (direction == tdGetData) {
    d = {Min, Max, GetPosition()};
    std::memcpy(buffer, &d, sizeof d);
  } else if (direction == tdSetData) {
    std::memcpy(&d, buffer, sizeof d);
    // Range first, as SetPosition clamps to it: on a slider of 0 to 100, a record of 200, 300, 250
    // would otherwise have its position cut to 100.
    SetRange(d.Min, d.Max);
    SetPosition(d.Position);
  }
  return sizeof d;
}

// ---- TTabControl ---------------------------------------------------------------------

TTabControl::TTabControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module) {
  EnsureCommonControls(ICC_TAB_CLASSES);
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
}

TTabControl::TTabControl(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module) {
  EnsureCommonControls(ICC_TAB_CLASSES);
}

int TTabControl::Add(const char* text, LPARAM data) { return Insert(text, GetCount(), data); }

int TTabControl::Insert(const char* text, int index, LPARAM data) {
  TCITEMA item = {};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = const_cast<char*>(text);
  item.lParam = data;
  return (int)SendMessage(TCM_INSERTITEMA, index, (LPARAM)&item);
}

// The item starts zeroed, so an index with no tab, such as the -1 GetSel gives for no selection,
// yields 0, just like a tab added without data.
LPARAM TTabControl::GetItemData(int index) const {
  TCITEMA item = {};
  item.mask = TCIF_PARAM;
  SendMessage(TCM_GETITEMA, index, (LPARAM)&item);
  return item.lParam;
}

// ---- TColumnHeader -------------------------------------------------------------------

TColumnHeader::TColumnHeader(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module) {
  EnsureCommonControls(ICC_LISTVIEW_CLASSES);
  Attr.Style = WS_CHILD | WS_VISIBLE | HDS_HORZ;
}

TColumnHeader::TColumnHeader(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module) {
  EnsureCommonControls(ICC_LISTVIEW_CLASSES);
}

int TColumnHeader::Add(const char* text, int width, int format) {
  return Insert(text, GetCount(), width, format);
}

int TColumnHeader::Insert(const char* text, int index, int width, int format) {
  HDITEMA item = {};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  item.pszText = const_cast<char*>(text);
  item.cxy = width;
  item.fmt = format | HDF_STRING;
  return (int)SendMessage(HDM_INSERTITEMA, index, (LPARAM)&item);
}

int TColumnHeader::GetItemWidth(int index) const {
  HDITEMA item = {};
  item.mask = HDI_WIDTH;
  SendMessage(HDM_GETITEMA, index, (LPARAM)&item);
  return item.cxy;
}

bool TColumnHeader::SetItemWidth(int index, int width) {
  HDITEMA item = {};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  return SendMessage(HDM_SETITEMA, index, (LPARAM)&item) != 0;
}

// Only computes: pos receives the header's place for the caller to apply, and r loses the header's
// height at the top. With r from 0 to 100 and a header 20 high, r.top becomes 20.
void TColumnHeader::Layout(TRect& r, WINDOWPOS& pos) const {
  HDLAYOUT layout = {&r, &pos};
  SendMessage(HDM_LAYOUT, 0, (LPARAM)&layout);
}

// ---- TImageList ----------------------------------------------------------------------

TImageList::TImageList(const TSize& imageSize, UINT flags, int initCount, int growBy)
    : handle_(ImageList_Create(imageSize.cx, imageSize.cy, flags, initCount, growBy)), owned_(true) {
  if (!handle_) throw TXCommCtrl();
}

TImageList::TImageList(HINSTANCE instance, TResId bitmap, int imageWidth, int growBy, TColor mask,
                       UINT type, UINT flags)
    : handle_(ImageList_LoadImageA(instance, bitmap, imageWidth, growBy, mask.GetValue(), type, flags)),
      owned_(true) {
  if (!handle_) throw TXCommCtrl();
}

// Takes the handle as it is, null included. By default it is borrowed, and its owner must keep it
// alive as long as this object uses it.
TImageList::TImageList(HIMAGELIST handle, bool autoDelete) : handle_(handle), owned_(autoDelete) {}

TImageList::~TImageList() {
  if (owned_ && handle_) ImageList_Destroy(handle_);
}

TSize TImageList::GetImageSize() const {
  int cx = 0, cy = 0;
  ImageList_GetIconSize(handle_, &cx, &cy);
  return TSize(cx, cy);
}
