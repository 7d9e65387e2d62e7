// The window part of the document face: the splitter's panes made by class with their
// creation context, the sharing of its width and height by ideal and minimum sizes, and
// the drag of its bars by the mouse; the tool bar's windows over separators and its own
// colours; the thin wrappers of the controls, dialogs and drawing tools.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CSplitterWnd.h"
#include "platform/classlib/docview/CToolBar.h"
#include "platform/classlib/docview/CCtrls.h"
#include "platform/classlib/docview/CDialogs.h"
#include "platform/classlib/docview/CGdi.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A pane made by name; it keeps the creation context its window was made with.
class CSamplePane : public TWindow, public CObject {
  DOCVIEW_DECLARE_DYNCREATE(CSamplePane)
 public:
  CSamplePane() : TWindow(static_cast<TWindow*>(nullptr)) {}
  ~CSamplePane() override { ++deleted; }
  CCreateContext* context = nullptr;
  static int deleted;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_CREATE) context = static_cast<CCreateContext*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    return TWindow::WindowProc(msg, wp, lp);
  }
};
int CSamplePane::deleted = 0;
DOCVIEW_IMPLEMENT_DYNCREATE(CSamplePane, CObject)

// Made by name but no window: no pane.
class CSampleRecord : public CObject {
  DOCVIEW_DECLARE_DYNCREATE(CSampleRecord)
};
DOCVIEW_IMPLEMENT_DYNCREATE(CSampleRecord, CObject)

RECT PaneRect(CSplitterWnd& s, int row, int column) {
  RECT r = {};
  TWindow* pane = s.GetPane(row, column);
  if (!pane) return r;
  ::GetWindowRect(pane->HWindow, &r);
  ::MapWindowPoints(nullptr, s.HWindow, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

struct Host {
  TApplication app{"試験"};
  TWindow* top = new TWindow(nullptr, "分割");
  CSplitterWnd* splitter = new CSplitterWnd;
  Host(int rows, int columns, int width, int height) {
    top->Attr.Style = WS_POPUP | WS_VISIBLE;
    top->Attr.X = top->Attr.Y = 0;
    top->Attr.W = width;
    top->Attr.H = height;
    app.SetMainWindow(top);
    top->Create();
    EXPECT_TRUE(splitter->CreateStatic(top, rows, columns));
    splitter->MoveWindow(0, 0, width, height, true);
  }
};

TEST(DocViewSplitter, PanesAreMadeByClassWithTheirContext) {
  Host h(1, 2, 400, 200);
  CSplitterWnd& s = *h.splitter;
  EXPECT_EQ(s.Attr.Id, AFX_IDW_PANE_FIRST);
  EXPECT_EQ(s.GetRowCount(), 1);
  EXPECT_EQ(s.GetColumnCount(), 2);
  CCreateContext context;
  context.m_pNewViewClass = DOCVIEW_RUNTIME_CLASS(CSamplePane);
  ASSERT_TRUE(s.CreateView(0, 0, DOCVIEW_RUNTIME_CLASS(CSamplePane), SIZE{120, 0}, &context));
  ASSERT_TRUE(s.CreateView(0, 1, DOCVIEW_RUNTIME_CLASS(CSamplePane), SIZE{0, 0}, &context));
  EXPECT_FALSE(s.CreateView(0, 1, DOCVIEW_RUNTIME_CLASS(CSampleRecord), SIZE{0, 0}, &context));
  EXPECT_FALSE(s.CreateView(0, 2, DOCVIEW_RUNTIME_CLASS(CSamplePane), SIZE{0, 0}, &context));
  auto* left = dynamic_cast<CSamplePane*>(s.GetPane(0, 0));
  auto* right = dynamic_cast<CSamplePane*>(s.GetPane(0, 1));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->context, &context);
  EXPECT_EQ(::GetDlgCtrlID(left->HWindow), AFX_IDW_PANE_FIRST);
  EXPECT_EQ(::GetDlgCtrlID(right->HWindow), AFX_IDW_PANE_FIRST + 1);
  EXPECT_EQ(s.IdFromRowCol(2, 3), AFX_IDW_PANE_FIRST + 35);
  EXPECT_EQ(::GetParent(left->HWindow), s.HWindow);
  int row = -1, column = -1;
  EXPECT_TRUE(s.IsChildPane(right->HWindow, &row, &column));
  EXPECT_EQ(row * 10 + column, 1);
  EXPECT_FALSE(s.IsChildPane(s.HWindow, &row, &column));

  // The initial width became the column's ideal width.
  s.RecalcLayout();
  int current, minimum;
  s.GetColumnInfo(0, current, minimum);
  EXPECT_EQ(current, 120);
  EXPECT_EQ(minimum, 0);

  // A new pane in the same place replaces the old one (its object deleted), and a pane
  // its owner deleted leaves the grid.
  const int before = CSamplePane::deleted;
  ASSERT_TRUE(s.CreateView(0, 1, DOCVIEW_RUNTIME_CLASS(CSamplePane), SIZE{0, 0}, nullptr));
  EXPECT_EQ(CSamplePane::deleted, before + 1);
  EXPECT_NE(s.GetPane(0, 1), nullptr);
  delete s.GetPane(0, 1);
  EXPECT_EQ(s.GetPane(0, 1), nullptr);
  EXPECT_EQ(s.GetPane(1, 0), nullptr);
  // No grid beyond 16, none twice.
  CSplitterWnd* wide = new CSplitterWnd;
  EXPECT_FALSE(wide->CreateStatic(h.top, 1, 17));
  delete wide;
  EXPECT_FALSE(s.CreateStatic(h.top, 1, 2));
}

TEST(DocViewSplitter, WidthIsSharedByIdealAndMinimumSizes) {
  // 400 wide: 2 + 2 of border and 6 of bar leave 390 for the two columns.
  struct Case {
    int ideal0, min0, min1, width;
    int expect0;
  } cases[] = {
      {150, 40, 0, 400, 150},
      {10, 40, 0, 400, 40},     // never below its minimum
      {500, 0, 0, 400, 390},    // at most what there is
      {350, 0, 100, 400, 290},  // the next column keeps its minimum
      {350, 0, 100, 150, 40},   // too small for both: the rest
      {30, 50, 100, 100, 50},   // too small for both minimums: the first column first
  };
  Host h(1, 2, 400, 200);
  CSplitterWnd& s = *h.splitter;
  ASSERT_TRUE(s.CreateView(0, 0, DOCVIEW_RUNTIME_CLASS(CSamplePane), SIZE{0, 0}, nullptr));
  ASSERT_TRUE(s.CreateView(0, 1, DOCVIEW_RUNTIME_CLASS(CSamplePane), SIZE{0, 0}, nullptr));
  for (const Case& c : cases) {
    s.MoveWindow(0, 0, c.width, 200, true);
    s.SetColumnInfo(0, c.ideal0, c.min0);
    s.SetColumnInfo(1, 0, c.min1);
    s.RecalcLayout();
    int current, minimum;
    s.GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, c.expect0) << c.ideal0 << " " << c.min0 << " " << c.min1 << " " << c.width;
    EXPECT_EQ(minimum, c.min0);
    const int rest = std::max(0, c.width - 2 * s.GetBorderWidth() - s.GetBarWidth() - c.expect0);
    s.GetColumnInfo(1, current, minimum);
    EXPECT_EQ(current, rest);
    // The panes lie inside the border, the bar between them.
    const RECT left = PaneRect(s, 0, 0), right = PaneRect(s, 0, 1);
    EXPECT_EQ(left.left, 2);
    EXPECT_EQ(left.top, 2);
    EXPECT_EQ(left.bottom, 198);
    EXPECT_EQ(left.right - left.left, c.expect0);
    EXPECT_EQ(right.left, left.right + 6);
    EXPECT_EQ(right.right - right.left, rest);
  }
}

TEST(DocViewSplitter, TheMouseDragsTheBarsWithinTheMinimums) {
  // A 2 x 2 grid, 400 x 300: columns 150 + rest, rows 100 + rest, minimums 40.
  struct Case {
    bool columnBar;
    int to;       // where the pointer goes from the bar's middle
    int expect;   // the first track's width after the release
  } cases[] = {
      {true, 60, 210},
      {true, -400, 40},   // stops at the first column's minimum
      {true, 400, 350},   // 390 less the second column's minimum
      {false, 30, 130},
      {false, -300, 40},
      {false, 300, 250},  // 290 less the second row's minimum
  };
  for (const Case& c : cases) {
    Host h(2, 2, 400, 300);
    CSplitterWnd& s = *h.splitter;
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(s.CreateView(i / 2, i % 2, DOCVIEW_RUNTIME_CLASS(CSamplePane), SIZE{i ? 0 : 150, i ? 0 : 100}, nullptr));
    s.SetColumnInfo(0, 150, 40);
    s.SetColumnInfo(1, 0, 40);
    s.SetRowInfo(0, 100, 40);
    s.SetRowInfo(1, 0, 40);
    s.RecalcLayout();
    // The bar's middle: 2 + 150 + 3 across, 2 + 100 + 3 down.
    POINT press = c.columnBar ? POINT{155, 50} : POINT{50, 105};
    int row, column;
    ASSERT_TRUE(s.HitBar(press, &row, &column));
    EXPECT_EQ(c.columnBar ? column : row, 0);
    EXPECT_FALSE(s.HitBar(POINT{20, 20}, &row, &column));
    POINT to = press;
    (c.columnBar ? to.x : to.y) += c.to;
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(::GetCapture(), s.HWindow);
    // Halfway the panes already follow.
    POINT half = {(press.x + to.x) / 2, (press.y + to.y) / 2};
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(half.x, half.y));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(to.x), static_cast<WORD>(to.y)));
    s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(to.x), static_cast<WORD>(to.y)));
    EXPECT_NE(::GetCapture(), s.HWindow);
    int current, minimum;
    if (c.columnBar) s.GetColumnInfo(0, current, minimum);
    else s.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, c.expect) << c.columnBar << " " << c.to;
    const RECT first = PaneRect(s, 0, 0), last = PaneRect(s, 1, 1);
    EXPECT_EQ(c.columnBar ? first.right - first.left : first.bottom - first.top, c.expect);
    EXPECT_EQ(c.columnBar ? last.left : last.top, 2 + c.expect + 6);
    // A move without the press moves nothing.
    s.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(press.x, press.y));
    if (c.columnBar) s.GetColumnInfo(0, current, minimum);
    else s.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, c.expect);
  }
}

}  // namespace

namespace {

// A bar of two buttons, a separator and a button; windows laid over the separators.
struct BarHost {
  TApplication app{"試験"};
  TWindow* top = new TWindow(static_cast<TWindow*>(nullptr), "棒");
  CToolBar* bar = new CToolBar(top, 300);
  BarHost() {
    top->Attr.Style = WS_POPUP | WS_VISIBLE;
    top->Attr.X = top->Attr.Y = 0;
    top->Attr.W = 400;
    top->Attr.H = 80;
    app.SetMainWindow(top);
    top->Create();
    const TBBUTTON buttons[] = {
        {STD_CUT, 201, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
        {STD_COPY, 202, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
    };
    bar->AddButtons(4, buttons);
    bar->AutoSize();
  }
};

COLORREF PixelOf(HWND window, int x, int y) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  HDC dc = ::GetDC(window);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return c;
}

TEST(DocViewToolBar, WindowsLieOverSeparatorsAndFollowThem) {
  BarHost h;
  CToolBar& bar = *h.bar;
  HWND label = ::CreateWindowExA(0, "STATIC", "ラベル", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, h.top->HWindow, nullptr,
                                 nullptr, nullptr);
  HWND second = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, h.top->HWindow, nullptr,
                                  nullptr, nullptr);
  struct Case {
    int index;
    HWND window;
    int width;
    bool taken;
  } cases[] = {
      {1, label, 90, true},
      {3, second, 40, true},
      {0, second, 40, false},  // a button is no separator
      {7, second, 40, false},  // nothing there
      {1, label, 120, true},   // again, wider
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bar.SetSeparatorWindow(c.index, c.window, c.width), c.taken) << c.index;
    if (!c.taken) continue;
    EXPECT_EQ(::GetParent(c.window), bar.HWindow);
    RECT item, placed;
    ASSERT_TRUE(bar.GetItemRect(c.index, item));
    EXPECT_EQ(item.right - item.left, c.width);
    ::GetWindowRect(c.window, &placed);
    ::MapWindowPoints(nullptr, bar.HWindow, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, item.left);
    EXPECT_EQ(placed.right, item.right);
    EXPECT_EQ(placed.top, item.top);
  }
  // The label's separator grew by 30: the second window moved with its separator.
  RECT item, placed;
  ASSERT_TRUE(bar.GetItemRect(3, item));
  ::GetWindowRect(second, &placed);
  ::MapWindowPoints(nullptr, bar.HWindow, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, item.left);
  EXPECT_FALSE(bar.SetSeparatorWidth(0, 10));
}

TEST(DocViewToolBar, OwnColoursAreKeptBehindTheBarAndItsLabels) {
  BarHost h;
  CToolBar& bar = *h.bar;
  HWND label = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, h.top->HWindow, nullptr,
                                 nullptr, nullptr);
  ASSERT_TRUE(bar.SetSeparatorWindow(3, label, 60));
  RECT client;
  ::GetClientRect(bar.HWindow, &client);
  const COLORREF blue = RGB(26, 17, 121);
  EXPECT_FALSE(bar.HasOwnColours());
  EXPECT_NE(PixelOf(bar.HWindow, client.right - 3, 2), blue);
  bar.SetColours(blue, RGB(226, 217, 221), RGB(0, 0, 21));
  ASSERT_TRUE(bar.HasOwnColours());
  // The bar's empty end and the label over a separator show the bar's background.
  EXPECT_EQ(PixelOf(bar.HWindow, client.right - 3, 2), blue);
  RECT r;
  ::GetClientRect(label, &r);
  EXPECT_EQ(PixelOf(label, r.right / 2, r.bottom / 2), blue);
  HDC dc = ::GetDC(label);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(::SendMessageA(bar.HWindow, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(label))),
            bar.BackgroundBrush());
  ::ReleaseDC(label, dc);
  // A change of the system colours leaves the bar's own.
  ::SendMessageA(bar.HWindow, WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(PixelOf(bar.HWindow, client.right - 3, 2), blue);
}

}  // namespace

// ---- the thin wrappers -------------------------------------------------------------------

namespace {

struct ControlHost {
  TApplication app{"試験"};
  TWindow* top = new TWindow(static_cast<TWindow*>(nullptr), "部品");
  ControlHost() {
    top->Attr.Style = WS_POPUP | WS_VISIBLE;
    top->Attr.X = top->Attr.Y = 0;
    top->Attr.W = 500;
    top->Attr.H = 400;
    app.SetMainWindow(top);
  }
};

// Draws every item itself in the report view and counts them.
class CCountingList : public CListCtrl {
 public:
  CCountingList(TWindow* parent) : CListCtrl(parent, 400, 0, 0, 200, 150) {}
  int drawn = 0;

 protected:
  bool DrawItem(HDC dc, int item) override {
    ++drawn;
    RECT r;
    ListView_GetItemRect(HWindow, item, &r, LVIR_BOUNDS);
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    return GetView() == LVS_REPORT;
  }
};

TEST(DocViewControls, EachWrapperDrivesItsControl) {
  ControlHost h;
  auto* status = new CStatusBarCtrl(h.top, 401);
  auto* list = new CCountingList(h.top);
  auto* tree = new CTreeCtrl(h.top, 402, 200, 0, 150, 150);
  auto* slider = new CSliderCtrl(h.top, 403, 0, 160, 150, 30);
  auto* edit = new CEdit(h.top, 404, "初期", 0, 200, 120, 22);
  auto* spin = new CSpinButtonCtrl(h.top, 405, 120, 200, 18, 22);
  auto* progress = new CProgressCtrl(h.top, 406, 0, 230, 150, 16);
  auto* label = new CStatic(h.top, 407, "", 200, 200, 32, 32);
  label->Attr.Style |= SS_ICON;
  h.top->Create();

  // Status bar: the grip, two parts, their texts.
  EXPECT_TRUE(status->HasSizeGrip());
  const int edges[] = {120, -1};
  ASSERT_TRUE(status->SetParts(2, edges));
  int got[2] = {};
  EXPECT_EQ(status->GetParts(2, got), 2);
  EXPECT_EQ(got[0], 120);
  ASSERT_TRUE(status->SetText("準備完了", 1));
  EXPECT_EQ(status->GetText(1), "準備完了");

  // List: the views, item states, custom drawing in the report view only.
  struct ViewCase {
    DWORD view;
    bool taken;
  } views[] = {{LVS_ICON, true}, {LVS_SMALLICON, true}, {LVS_LIST, true}, {0x7, false}, {LVS_REPORT, true}};
  list->InsertColumn(0, "名前", 150);
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.pszText = const_cast<char*>("写真");
  item.lParam = 77;
  EXPECT_EQ(list->InsertItem(item), 0);
  EXPECT_EQ(list->GetItemData(0), 77);
  for (const ViewCase& v : views) {
    EXPECT_EQ(list->SetView(v.view), v.taken) << v.view;
    if (v.taken) EXPECT_EQ(list->GetView(), v.view);
  }
  ASSERT_TRUE(list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(list->GetItemState(0, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  list->drawn = 0;
  ::RedrawWindow(list->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GE(list->drawn, 1);
  RECT bounds;
  ListView_GetItemRect(list->HWindow, 0, &bounds, LVIR_LABEL);
  HDC dc = ::GetDC(list->HWindow);
  EXPECT_EQ(::GetPixel(dc, bounds.left + 4, (bounds.top + bounds.bottom) / 2), RGB(0, 0, 0));
  ::ReleaseDC(list->HWindow, dc);

  // Tree: items under items, texts and data, selection.
  HTREEITEM top = tree->InsertItem("アルバム", TVI_ROOT, TVI_LAST, 1);
  HTREEITEM child = tree->InsertItem("表ソ", top, TVI_LAST, 2);
  ASSERT_TRUE(top && child);
  EXPECT_EQ(tree->GetChildItem(top), child);
  EXPECT_EQ(tree->GetParentItem(child), top);
  EXPECT_EQ(tree->GetNextSiblingItem(child), nullptr);
  EXPECT_EQ(tree->GetItemText(child), "表ソ");
  EXPECT_EQ(tree->GetItemData(child), 2);
  EXPECT_TRUE(tree->Expand(top));
  EXPECT_TRUE(tree->SelectItem(child));
  EXPECT_EQ(tree->GetSelectedItem(), child);

  // Ranges and positions: a table over the three ranged controls.
  struct RangeCase {
    int lower, upper, pos, expect;
  } ranges[] = {{0, 100, 40, 40}, {-5, 5, -3, -3}, {0, 10, 25, 10}};
  for (const RangeCase& c : ranges) {
    slider->SetRange(c.lower, c.upper);
    slider->SetPos(c.pos);
    EXPECT_EQ(slider->GetPos(), c.expect) << c.pos;
    EXPECT_EQ(slider->GetRangeMin(), c.lower);
    EXPECT_EQ(slider->GetRangeMax(), c.upper);
    spin->SetRange32(c.lower, c.upper);
    spin->SetPos32(c.pos);
    int lo, hi;
    spin->GetRange32(lo, hi);
    EXPECT_EQ(lo * 1000 + hi, c.lower * 1000 + c.upper);
    EXPECT_EQ(spin->GetPos32(), c.expect) << c.pos;
    progress->SetRange32(c.lower, c.upper);
    progress->SetPos(c.pos);
    EXPECT_EQ(progress->GetPos(), c.expect);
    EXPECT_EQ(static_cast<int>(progress->SendMessage(PBM_GETPOS)), c.expect);
  }
  spin->SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->HWindow));
  EXPECT_EQ(spin->GetBuddy(), edit->HWindow);

  // Edit: the text it was made with, selection, replacing, the modified flag.
  EXPECT_EQ(edit->GetWindowText(), "初期");
  edit->SetModify(false);
  edit->SetSel(0, 2);
  int start, end;
  edit->GetSel(start, end);
  EXPECT_EQ(end - start, 2);
  edit->ReplaceSel("最");
  EXPECT_EQ(edit->GetWindowText(), "最期");
  EXPECT_TRUE(edit->GetModify());

  // Static: the icon it shows.
  HICON icon = ::LoadIconA(nullptr, IDI_APPLICATION);
  label->SetIcon(icon);
  EXPECT_NE(label->GetIcon(), nullptr);

  // Image list: made, added to, handed out, deleted.
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
  EXPECT_FALSE(images.Create(16, 16, ILC_COLOR24, 1, 1));  // one list per object
  EXPECT_EQ(images.Add(icon), 0);
  EXPECT_EQ(images.GetImageCount(), 1);
  HIMAGELIST handed = images.Detach();
  EXPECT_EQ(images.GetSafeHandle(), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(handed), 1);  // still alive: the caller's now
  ASSERT_TRUE(images.Attach(handed));
  EXPECT_TRUE(images.DeleteImageList());
  EXPECT_FALSE(images.DeleteImageList());

  // Menu: a pop-up made, filled, checked, handed out.
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 501, "一覧表示(&L)"));
  EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
  EXPECT_EQ(menu.GetMenuItemCount(), 2);
  EXPECT_EQ(menu.GetMenuItemID(0), 501u);
  EXPECT_EQ(menu.GetMenuString(501, MF_BYCOMMAND), "一覧表示(&L)");
  menu.CheckMenuItem(501, MF_BYCOMMAND | MF_CHECKED);
  EXPECT_TRUE(menu.GetMenuState(501, MF_BYCOMMAND) & MF_CHECKED);
  HMENU kept = menu.Detach();
  EXPECT_EQ(menu.GetMenuItemCount(), -1);
  EXPECT_TRUE(::IsMenu(kept));
  ::DestroyMenu(kept);
}

// ---- dialogs ---------------------------------------------------------------------------

class CNameDialog : public CDialog {
 public:
  explicit CNameDialog(TWindow* parent) : TWindow(parent), CDialog(parent, 700) {}
  std::string name;
  bool inits = false;
  int refusals = 0;

 protected:
  bool OnInitDialog() override {
    inits = true;
    ::SetDlgItemTextA(HWindow, 701, "");
    return true;
  }
  void OnOK() override {
    char text[64] = {};
    ::GetDlgItemTextA(HWindow, 701, text, sizeof text);
    if (!*text) {  // refused: stays open
      ++refusals;
      return;
    }
    name = text;
    CDialog::OnOK();
  }
};

class CScriptedFileDialog : public CFileDialog {
 public:
  CScriptedFileDialog(TWindow* parent, const char* folder)
      : TWindow(parent), CFileDialog(false, "bmp", "最初.bmp", OFN_HIDEREADONLY, "画像|*.bmp|文書|*.txt|", parent, 710) {
    Record().SetInitialDir(folder);
  }
  int inits = 0, types = 0, names = 0, typeAtOk = 0;
  std::string childText;

 protected:
  void OnInitDone() override {
    ++inits;
    char text[64] = {};
    ::GetDlgItemTextA(HWindow, 711, text, sizeof text);  // the child template's label
    childText = text;
    // The second file type, chosen as the user would from the list.
    HWND types = ::GetDlgItem(GetDialogWindow(), cmb1);
    ::SendMessageA(types, CB_SETCURSEL, 1, 0);
    // A choice from the list: the selection changes, then the list closes on it.
    ::SendMessageA(GetDialogWindow(), WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    ::SendMessageA(GetDialogWindow(), WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), reinterpret_cast<LPARAM>(types));
    ::SendMessageA(GetDialogWindow(), CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>("表ソ.bmp"));
    ::SendMessageA(GetDialogWindow(), CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>("表ソ.bmp"));
    ::PostMessageA(GetDialogWindow(), WM_COMMAND, IDOK, 0);
  }
  void OnTypeChange() override { ++types; }
  bool OnFileNameOK() override {
    typeAtOk = CurrentFilterIndex();
    // The first time the name is refused and the dialog stays; the second time it goes.
    if (++names == 1) ::PostMessageA(GetDialogWindow(), WM_COMMAND, IDOK, 0);
    return names > 1;
  }
};

HWND gHelpOwner = nullptr;
DWORD gHelpContext = 0;
void RecordHelp(DWORD context) { gHelpContext = context; }

// Presses the buttons of the message box the thread shows, in order, from a timer.
struct BoxPresser {
  static std::vector<int> buttons;
  static std::string caption;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = suitetest::ThreadWindow("#32770");
    if (!box || buttons.empty()) return;
    char text[128] = {};
    ::GetWindowTextA(box, text, sizeof text);
    caption = text;
    const int id = buttons.front();
    buttons.erase(buttons.begin());
    if (id == IDHELP) {
      // What the box gets from its Help button and from F1 (this platform's Help button
      // does nothing of its own).
      HELPINFO info = {};
      info.cbSize = sizeof info;
      info.iContextType = HELPINFO_WINDOW;
      info.hItemHandle = box;
      ::SendMessageA(box, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      return;
    }
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, id)));
  }
};
std::vector<int> BoxPresser::buttons;
std::string BoxPresser::caption;

TEST(DocViewDialogs, ModalModelessFileDialogAndMessageBox) {
  ControlHost h;
  h.top->Create();

  // Modal: OK with an empty name is refused, then a typed name closes it.
  {
    CNameDialog dialog(h.top);
    struct Step {
      const char* text;
    };
    static CNameDialog* running = nullptr;
    running = &dialog;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
      if (!running || !running->HWindow) return;
      if (running->refusals == 0) {
        ::PostMessageA(running->HWindow, WM_COMMAND, IDOK, 0);
      } else {
        ::SetDlgItemTextA(running->HWindow, 701, "パノラマ");
        ::PostMessageA(running->HWindow, WM_COMMAND, IDOK, 0);
        running = nullptr;
      }
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(dialog.inits);
    EXPECT_EQ(dialog.refusals, 1);
    EXPECT_EQ(dialog.name, "パノラマ");
  }

  // Modeless: made, shown beside the program, destroyed by EndDialog.
  {
    CNameDialog dialog(h.top);
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.inits);
    EXPECT_TRUE(::IsWindow(dialog.HWindow));
    EXPECT_FALSE(dialog.IsModal());
    HWND was = dialog.HWindow;
    dialog.EndDialog(IDCANCEL);
    EXPECT_FALSE(::IsWindow(was));
  }

  // The save dialog with a child template: its control is there, a refused name keeps it
  // open, the accepted name comes back with its parts.
  {
    suitetest::TempFolder folder("保存");
    CScriptedFileDialog dialog(h.top, folder.Path().c_str());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_EQ(dialog.childText, "見出し(&M):");
    EXPECT_EQ(dialog.names, 2);
    EXPECT_EQ(dialog.GetPathName(), folder.File("表ソ.bmp"));
    EXPECT_EQ(dialog.GetFileName(), "表ソ.bmp");
    EXPECT_EQ(dialog.GetFileExt(), "bmp");
    EXPECT_EQ(dialog.types, 1);
    EXPECT_EQ(dialog.typeAtOk, 2);
    EXPECT_EQ(dialog.GetFilterIndex(), 2);
  }

  // The message box: the application's name as caption; Help calls the handler with the
  // box's context and leaves the box up; OK then answers.
  struct BoxCase {
    UINT type;
    std::vector<int> presses;
    int answer;
    DWORD helpContext;
  } boxes[] = {
      {MB_OK | MB_HELP, {IDHELP, IDOK}, IDOK, 9371},
      {MB_YESNO, {IDNO}, IDNO, 0},
  };
  for (const BoxCase& c : boxes) {
    gHelpContext = 0;
    BoxPresser::buttons = c.presses;
    BoxPresser::caption.clear();
    UINT_PTR timer = ::SetTimer(nullptr, 0, 150, BoxPresser::Tick);
    EXPECT_EQ(AfxMessageBox("続けますか?", c.type, 9371, nullptr, RecordHelp), c.answer);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(BoxPresser::caption, "試験");
    EXPECT_EQ(gHelpContext, c.helpContext);
    EXPECT_TRUE(BoxPresser::buttons.empty());
  }
  (void)gHelpOwner;
}

// ---- drawing ---------------------------------------------------------------------------

// Paints its client with the pen and brush of the test through CPaintDC.
class CPaintedPane : public TWindow {
 public:
  CPaintedPane(TWindow* parent) : TWindow(parent) {
    Attr.X = Attr.Y = 0;
    Attr.W = Attr.H = 100;
  }
  int paints = 0;
  RECT painted = {};

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg != WM_PAINT) return TWindow::WindowProc(msg, wp, lp);
    CPaintDC dc(HWindow);
    ++paints;
    painted = dc.PaintInfo().rcPaint;
    CBrush green(RGB(0, 160, 0));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    dc.SelectObject(&green);
    dc.SelectObject(&red);
    dc.Rectangle(10, 10, 50, 50);  // red edge, green inside
    return 0;
  }
};

TEST(DocViewGdi, DrawingToolsOnClientAndPaintingDcs) {
  ControlHost h;
  auto* pane = new CPaintedPane(h.top);
  h.top->Create();
  ::UpdateWindow(pane->HWindow);
  EXPECT_GE(pane->paints, 1);
  EXPECT_EQ(pane->painted.right, 100);
  {
    CClientDC dc(pane->HWindow);
    ASSERT_NE(dc.GetSafeHdc(), nullptr);
    EXPECT_EQ(::GetPixel(dc, 10, 30), RGB(255, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 30, 30), RGB(0, 160, 0));
    // A line in a pen of the client DC; the DC's first pen comes back with the DC.
    HGDIOBJ first = ::GetCurrentObject(dc, OBJ_PEN);
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    ASSERT_TRUE(dc.SelectObject(&blue));
    dc.MoveTo(60, 70);
    dc.LineTo(90, 70);
    EXPECT_EQ(::GetPixel(dc, 75, 70), RGB(0, 0, 255));
    EXPECT_NE(::GetCurrentObject(dc, OBJ_PEN), first);
  }
  // Objects: made, refused without a handle, deleted with their wrappers.
  struct ObjectCase {
    CGdiObject* object;
    BOOL made;
  };
  CPen pen;
  CBrush hatch;
  CFont font, none;
  LOGFONTA lf = {};
  lf.lfHeight = -20;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  ObjectCase objects[] = {
      {&pen, pen.CreatePen(PS_DOT, 1, RGB(1, 2, 3))},
      {&hatch, hatch.CreateHatchBrush(HS_CROSS, RGB(4, 5, 6))},
      {&font, font.CreateFontIndirect(&lf)},
      {&none, none.CreateFontIndirect(nullptr)},
  };
  for (const ObjectCase& c : objects) {
    EXPECT_EQ(c.object->GetSafeHandle() != nullptr, c.made != FALSE);
    EXPECT_EQ(c.object->DeleteObject(), c.made);
    EXPECT_EQ(c.object->GetSafeHandle(), nullptr);
  }
  // A bigger font gives a taller text in the same DC.
  CFont small, big;
  ASSERT_TRUE(small.CreateFont(-10, "MS UI Gothic"));
  ASSERT_TRUE(big.CreateFont(-30, "MS UI Gothic"));
  CClientDC dc(pane->HWindow);
  SIZE a, b;
  dc.SelectObject(&small);
  ::GetTextExtentPoint32A(dc, "表", 2, &a);
  dc.SelectObject(&big);
  ::GetTextExtentPoint32A(dc, "表", 2, &b);
  EXPECT_GT(b.cy, a.cy);

  // The hourglass within the scope, the cursor before it afterwards.
  HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  ::SetCursor(arrow);
  {
    CWaitCursor wait;
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
    ::SetCursor(arrow);
    wait.Restore();
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(::GetCursor(), arrow);
}

}  // namespace
