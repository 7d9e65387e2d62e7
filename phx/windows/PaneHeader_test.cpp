// The column header of an album pane's detail rows, driven through the control's own
// messages and the notifications it sends its pane.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/windows/WindowsTestSupport.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PanesColumnHeader.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

// Dispatches what is queued on this thread and returns as soon as the queue is empty, without
// waiting. The drag tests call it before reading the layout, so that anything the notification
// left in the queue has run by then.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

struct Item {
  int id, width;
};
// Reads the titles back from the control by item index, which stops matching the left-to-right
// order once an order array has been set. The tests take each item's lParam as its column id.
std::vector<Item> Items(HWND header) {
  std::vector<Item> out;
  const int n = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    HDITEMA it{};
    // The control fills in only the fields named in the mask, so both must be asked for.
    it.mask = HDI_LPARAM | HDI_WIDTH;
    SendMessageA(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&it));
    out.push_back({static_cast<int>(it.lParam), it.cxy});
  }
  return out;
}

// Hands the pane a notification as if the control had sent it, and returns the pane's answer. The
// control takes no part, so its own items stay as they were unless the pane changes them. The
// structure may live on the stack because SendMessageA returns only after the pane has handled it.
LRESULT Notify(PhxPane* pane, UINT code, int item, HDITEMA* pitem = nullptr) {
  NMHEADERA nm{};
  nm.hdr.hwndFrom = pane->Header()->HWindow;
  nm.hdr.idFrom = PanesColumnHeader::kId;
  nm.hdr.code = code;
  nm.iItem = item;
  nm.pitem = pitem;
  return SendMessageA(pane->HWindow, WM_NOTIFY, PanesColumnHeader::kId, reinterpret_cast<LPARAM>(&nm));
}

class PaneHeader : public ::testing::Test {
 protected:
  void SetUp() override {
    album = catalog.NewReferenceAlbum();
    album->Record().viewMode = kViewDetails;
    album->Record().cellSize = 96;
    // Nine columns of 40 make a set 360 wide, so a frame 900 wide has room for two sets side by
    // side, which the tests rely on.
    for (int i = 0; i < PhxColumnHeader::kDetailsCount; ++i) album->Columns().columns[i].width = 40;
    space = new PhxSpace(&catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 900;
    frame->Attr.H = 400;
    ASSERT_TRUE(frame->Create());
    ShowWindow(frame->HWindow, SW_SHOWNA);
    PhxWind* w = space->ShowAlbum(album);
    ASSERT_NE(w, nullptr);
    pane = w->Pane();
    ASSERT_NE(pane->Header(), nullptr);
    header = pane->Header()->HWindow;
  }
  // Runs before the fixture's members are destroyed, so the windows go while the catalog and the
  // application still exist. It also runs when SetUp stops early; deleting a null frame does
  // nothing.
  void TearDown() override { delete frame; }
  std::vector<int> DetailIds() {
    std::vector<int> ids;
    for (int i = 0; i < PhxColumnHeader::kDetailsCount; ++i) ids.push_back(album->Columns().columns[i].id);
    return ids;
  }

  // Declaration order matters here: the catalog is built from the folders of place, and
  // destruction runs in reverse, so the catalog goes first and the application last.
  TApplication app{"試験"};
  catalogtest::CatalogPlace place;
  PhxData catalog{place.Folders()};
  PhxCategory* album = nullptr;
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
  PhxPane* pane = nullptr;
  HWND header = nullptr;
};

TEST_F(PaneHeader, OneSetPerGridColumnAboveTheContent) {
  const int sets = pane->Layout().columns;
  ASSERT_GE(sets, 2) << "the pane should be wide enough for two rows side by side";
  const std::vector<Item> items = Items(header);
  ASSERT_EQ(items.size(), static_cast<size_t>(9 * sets));
  for (size_t i = 0; i < items.size(); ++i) {
    // Items run set after set, each repeating the album's columns: item 11 is column 2 of the
    // second set, as 11 % 9 = 2.
    EXPECT_EQ(items[i].id, album->Columns().columns[i % 9].id) << i;
    EXPECT_EQ(items[i].width, 40);
  }
  RECT h;
  GetWindowRect(header, &h);
  EXPECT_GT(h.bottom - h.top, 0);
  EXPECT_EQ(pane->ContentRect().top, h.bottom - h.top);
  EXPECT_EQ(pane->Layout().top, h.bottom - h.top);
  // The thumbnail view has no header; the memo view has its own set of five.
  pane->SetViewMode(kViewList);
  EXPECT_EQ(pane->Header(), nullptr);
  EXPECT_EQ(pane->ContentRect().top, 0);
  pane->SetViewMode(kViewDetailsMemo);
  ASSERT_NE(pane->Header(), nullptr);
  // The header is fetched anew because the list view left the pane without one, so the handle kept
  // by SetUp no longer serves. How many sets fit is not fixed here; only whole sets of five are
  // required.
  EXPECT_EQ(Items(pane->Header()->HWindow).size() % 5, 0u);
  EXPECT_EQ(Items(pane->Header()->HWindow)[2].id, PhxColumnHeader::kShotInfoId);
}

TEST_F(PaneHeader, ResizeAndDividerDoubleClickReachEverySet) {
  // A width set on an item of the second set: the control tells its pane.
  HDITEMA it{};
  it.mask = HDI_WIDTH;
  it.cxy = 77;
  // Item 11 is column 2 in the second set. The checks that follow look at the album's record, at
  // item 2 in the first set and at the cell width, so the change must travel beyond the item that
  // was touched.
  SendMessageA(header, HDM_SETITEMA, 9 + 2, reinterpret_cast<LPARAM>(&it));
  const int id = album->Columns().columns[2].id;
  EXPECT_EQ(album->Columns().Find(kViewDetails, id)->width, 77);
  EXPECT_EQ(Items(header)[2].width, 77);
  EXPECT_EQ(pane->Layout().cellWidth, album->Columns().TotalWidth(kViewDetails));

  Notify(pane, HDN_DIVIDERDBLCLICKA, 2);
  const int def = album->Columns().DefaultWidth(kViewDetails, id);
  EXPECT_EQ(album->Columns().Find(kViewDetails, id)->width, def);
  const std::vector<Item> items = Items(header);
  // Steps of 9 visit the same column in each set: 2, 11 and so on.
  for (size_t i = 2; i < items.size(); i += 9) EXPECT_EQ(items[i].width, def);
}

TEST_F(PaneHeader, DragReordersWithinASetOnly) {
  const std::vector<int> before = DetailIds();
  // Across sets: refused, nothing changes.
  HDITEMA across{};
  across.mask = HDI_ORDER;
  // Place 9 is the first of the second set, while item 0 belongs to the first.
  across.iOrder = 9;
  // Answering TRUE to HDN_ENDDRAG keeps the control from placing the item; FALSE lets it go ahead.
  EXPECT_EQ(Notify(pane, HDN_ENDDRAG, 0, &across), TRUE);
  Pump();
  EXPECT_EQ(DetailIds(), before);

  // Within the second set: the first column of that set moves to its end.
  HDITEMA within{};
  within.mask = HDI_ORDER;
  // The second set holds places 9 to 17, so 17 is its last.
  within.iOrder = 17;
  EXPECT_EQ(Notify(pane, HDN_ENDDRAG, 9, &within), FALSE);
  const int count = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  std::vector<int> order(static_cast<size_t>(count));
  SendMessageA(header, HDM_GETORDERARRAY, count, reinterpret_cast<LPARAM>(order.data()));
  // The notification was sent by hand, so the control moves nothing itself and the test sets the
  // order it would have produced. Places 9 to 17 change from 9, 10, ... 17 to 10, ... 17, 9; the
  // first set's places stay put.
  std::rotate(order.begin() + 9, order.begin() + 10, order.begin() + 18);
  SendMessageA(header, HDM_SETORDERARRAY, count, reinterpret_cast<LPARAM>(order.data()));
  Pump();
  std::vector<int> want(before.begin() + 1, before.end());
  want.push_back(before[0]);
  EXPECT_EQ(DetailIds(), want);
  // Every set was built again in the new order.
  const std::vector<Item> items = Items(header);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].id, want[i % 9]) << i;
}

TEST(PaneHeaderSort, WhichColumnsSort) {
  // With 1 as the second argument a folder album sorts by none of the ids 0 to 11, with 2 by all
  // of them. A parts album refuses 2, 4, 5, 10 and 11, and 12 is past the range.
  for (int id = 0; id < 12; ++id) {
    EXPECT_FALSE(IsSortableColumn(kFolderAlbum, 1, id)) << id;
    EXPECT_TRUE(IsSortableColumn(kFolderAlbum, 2, id)) << id;
    const bool parts = id == 0 || id == 1 || id == 3 || id == 6 || id == 7 || id == 8 || id == 9;
    EXPECT_EQ(IsSortableColumn(kPartsAlbum, 2, id), parts) << id;
  }
  EXPECT_FALSE(IsSortableColumn(kFolderAlbum, 2, 12));
}

}  // namespace

namespace {

RECT ItemRect(HWND header, int i) {
  RECT r{};
  SendMessageA(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
  return r;
}

TEST_F(PaneHeader, CursorZonesOfTheTitles) {
  const RECT first = ItemRect(header, 0), second = ItemRect(header, 1);
  const int y = (first.top + first.bottom) / 2;
  const int count = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  // No title has been moved yet, so the item with the highest index is also the rightmost.
  const RECT last = ItemRect(header, count - 1);
  const struct {
    int x;
    PanesColumnHeader::Zone want;
  } cases[] = {
      {first.left + 8, PanesColumnHeader::Zone::kTitle},
      {first.right - 9, PanesColumnHeader::Zone::kTitle},
      {first.right - 4, PanesColumnHeader::Zone::kDivider},  // right margin: the next item's divider zone
      {second.left + 3, PanesColumnHeader::Zone::kDivider},
      {second.left + 20, PanesColumnHeader::Zone::kTitle},
      {last.right + 30, PanesColumnHeader::Zone::kBeyond},
  };
  // With the first title spanning 0 to 40, x = 8 and 31 fall on the title, 36 and 43 on the
  // divider around the edge at 40, and 60 on the second title.
  for (const auto& c : cases) EXPECT_EQ(pane->Header()->ZoneAt(POINT{c.x, y}), c.want) << c.x;
}

// A real drag of a title by the mouse: the control reports the new place in its end-of-drag
// notification and the pane takes the set over.
TEST_F(PaneHeader, MouseDragOfATitleReordersTheLayout) {
  ASSERT_NE(GetWindowLongPtrA(header, GWL_STYLE) & HDS_DRAGDROP, 0);
  const std::vector<int> before = DetailIds();
  const RECT from = ItemRect(header, 0), to = ItemRect(header, 3);
  const int y = (from.top + from.bottom) / 2;
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((from.left + from.right) / 2, y));
  // Small steps let the control see the pointer leave the pressed spot and begin a drag. With
  // titles 40 wide the pointer goes from 20 to 144, just past the middle of item 3 at 140, and is
  // released there.
  for (int x = (from.left + from.right) / 2; x <= (to.left + to.right) / 2 + 4; x += 4)
    SendMessageA(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM((to.left + to.right) / 2 + 4, y));
  Pump();
  const std::vector<int> after = DetailIds();
  EXPECT_NE(after, before);
  // The exact landing place is not checked: the second column must have moved up to the front, and
  // the dragged one must still occur exactly once.
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(std::count(after.begin(), after.end(), before[0]), 1);
  const std::vector<Item> items = Items(header);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].id, after[i % 9]) << i;
}

}  // namespace

namespace {

// A window procedure carries no test object, so the test and RecordingMain share their state
// through these globals.
std::vector<UINT> gCommands;
PhxCategory* gSortedAlbum = nullptr;
bool gReorder = false;

// Stands in for the main window: it notes each command id and, when asked, reorders the album
// before returning, so a sender using SendMessage finds the new order already in place.
LRESULT CALLBACK RecordingMain(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    gCommands.push_back(LOWORD(wp));
    if (gReorder && gSortedAlbum) {
      std::vector<PhxItemInfo*> items;
      FillItemArray(gSortedAlbum, items);
      // Reversing two or more distinct entries gives a different order whatever it was before.
      std::reverse(items.begin(), items.end());
      gSortedAlbum->ApplyOrder(items.data(), static_cast<int>(items.size()));
    }
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

HWND gMain = nullptr;
HWND MainHandle() { return gMain; }

// Clicking a title sends its sort command to the main window once when that reordered the
// album, twice when the first run left the order as it stood.
TEST(PaneHeaderSort, TitleClickSendsTheSortCommand) {
  TApplication app{"試験"};
  windowstest::AlbumPlace albums;
  PhxData& catalog = albums.catalog;
  PhxCategory* album = albums.FolderAlbum(3, 20, 20, [](int, int) { return 0u; });
  ASSERT_NE(album, nullptr);
  album->Record().viewMode = kViewDetails;
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingMain;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PaneHeaderMain";
  RegisterClassA(&wc);
  gMain = CreateWindowA("PaneHeaderMain", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  PhxAppLink link;
  link.mainWindow = MainHandle;
  SetAppLink(&link);
  gSortedAlbum = album;

  auto* space = new PhxSpace(&catalog);
  auto* frame = new TFrameWindow(nullptr, "枠", space);
  frame->Attr.W = 900;
  frame->Attr.H = 400;
  ASSERT_TRUE(frame->Create());
  PhxWind* w = space->ShowAlbum(album);
  ASSERT_NE(w, nullptr);
  PhxPane* pane = w->Pane();
  ASSERT_NE(pane->Header(), nullptr);
  const int nameItem = 1;  // "名前" in the default layout
  // Makes sure the clicked item stands for the column whose command is expected below.
  ASSERT_EQ(pane->HeaderItemColumn(nameItem), 1);

  gReorder = true;
  gCommands.clear();
  Notify(pane, HDN_ITEMCLICKA, nameItem);
  EXPECT_EQ(gCommands, std::vector<UINT>{10121});

  // The command now leaves the album as it is, which is the case where the pane sends it a second
  // time.
  gReorder = false;
  gCommands.clear();
  Notify(pane, HDN_ITEMCLICKA, 9 + nameItem);  // the same column in the second set
  EXPECT_EQ(gCommands, (std::vector<UINT>{10121, 10121}));

  // The link is a local variable, so it is withdrawn before the windows are torn down and before
  // it goes out of scope.
  SetAppLink(nullptr);
  delete frame;
  DestroyWindow(gMain);
  gMain = nullptr;
  gSortedAlbum = nullptr;
}

}  // namespace
