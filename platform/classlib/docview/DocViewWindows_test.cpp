// The window part of the document face: the splitter's panes made by class with their
// creation context, the sharing of its width and height by ideal and minimum sizes, and
// the drag of its bars by the mouse; the tool bar's windows over separators and its own
// colours.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CSplitterWnd.h"
#include "platform/classlib/docview/CToolBar.h"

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
