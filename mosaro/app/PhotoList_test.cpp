// The photo list and the value trio on a window of their own, as the stage forms use them:
// the list over a document's registered photos (its columns, its sorting by a header
// click), and an edit coupled with a spin button and a slider.
#include "mosaro/app/PhotoList.h"

#include <commctrl.h>
#include <float.h>
#include <gtest/gtest.h>
#include <sys/utime.h>

#include <string>
#include <vector>

#include "mosaro/app/ValueControls.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/SuiteTest.h"

namespace mosaro {
namespace {

constexpr int kListId = 1009;

// A top-level window that counts the value-changed commands its value edits send.
class Host : public TWindow {
 public:
  Host() : TWindow(nullptr, "host") {
    Attr.Style = WS_OVERLAPPEDWINDOW;
    Attr.W = 600;
    Attr.H = 400;
  }
  std::vector<int> changed;  // the ids of the edits, in order
  LRESULT EvCommand(UINT id, HWND ctl, UINT code) override {
    if (ctl && code == kValueChanged && (id == 1008 || id == 1012)) changed.push_back(static_cast<int>(id));
    return TWindow::EvCommand(id, ctl, code);
  }
};

// The header click as the list reports it to its parent.
void ClickHeader(Host& host, CPhotoListCtrl& list, int column) {
  NMLISTVIEW click = {};
  click.hdr.hwndFrom = list.HWindow;
  click.hdr.idFrom = kListId;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  ::SendMessageA(host.HWindow, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

std::vector<std::string> Names(const CPhotoListCtrl& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetItemCount(); ++i) names.push_back(list.PhotoAt(i)->info->fileName.c_str());
  return names;
}

TEST(PhotoList, ColumnsOfANewListAndSortingByAHeaderClick) {
  _controlfp(_MCW_EM, _MCW_EM);
  suitetest::TempFolder folder("photolist");
  // Registration order c, a, b: sizes 64 × 48, 48 × 80, 96 × 64; file times b, c, a.
  struct Photo {
    const char* name;
    int w, h;
    long time;
  } photos[] = {{"c.bmp", 64, 48, 2000000000}, {"a.bmp", 48, 80, 2100000000}, {"b.bmp", 96, 64, 1900000000}};
  std::vector<std::string> paths;
  for (const Photo& p : photos) {
    paths.push_back(folder.File(p.name));
    ASSERT_TRUE(suitetest::WriteBmp24(paths.back(), p.w, p.h, [](int x, int) { return RGB(x * 3, 90, 40); }));
    _utimbuf when = {p.time, p.time};
    ASSERT_EQ(_utime(paths.back().c_str(), &when), 0);
  }
  CMosaroDoc doc;
  ASSERT_EQ(doc.RegisterPhotos(paths), 3);
  Host host;
  ASSERT_TRUE(host.Create());
  auto* list = new CPhotoListCtrl(&host, kListId, 0, 0, 500, 300);
  ASSERT_TRUE(list->Create());
  ASSERT_TRUE(list->Bind(doc));

  // Details, registration order, the thumbnail's column twice the icon width and the
  // other two four and five times the width of "3333".
  EXPECT_EQ(list->ViewModeNumber(), 1);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"c.bmp", "a.bmp", "b.bmp"}));
  const int d = static_cast<int>(list->SendMessage(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("3333")));
  ASSERT_GT(d, 0);
  EXPECT_EQ(list->GetColumnWidth(0), 212);
  EXPECT_EQ(list->GetColumnWidth(1), 4 * d);
  EXPECT_EQ(list->GetColumnWidth(2), 5 * d);
  char header[32] = {};
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT;
  column.pszText = header;
  column.cchTextMax = sizeof header;
  const char* titles[3] = {"小画像と名前", "画像ｻｲｽﾞ", "日付"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(list->SendMessage(LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(header, titles[i]);
  }
  // The items carry the photos' ids; the texts are all drawn.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->GetItemText(i), "");
    EXPECT_EQ(list->PhotoIndexAt(i), i);
    EXPECT_EQ(list->ItemOfPhoto(i), i);
  }

  // Header clicks: a new column sorts ascending, the same column again the other way.
  struct Click {
    int column;
    std::vector<std::string> order;
  } clicks[] = {
      {0, {"a.bmp", "b.bmp", "c.bmp"}},
      {0, {"c.bmp", "b.bmp", "a.bmp"}},
      // By the shorter side, then the longer: 64 × 48 before 48 × 80, then 96 × 64.
      {1, {"c.bmp", "a.bmp", "b.bmp"}},
      {2, {"b.bmp", "c.bmp", "a.bmp"}},
      {2, {"a.bmp", "c.bmp", "b.bmp"}},
  };
  for (const Click& c : clicks) {
    ClickHeader(host, *list, c.column);
    EXPECT_EQ(Names(*list), c.order) << c.column;
  }
  EXPECT_EQ(list->SortColumn(), 2);
  EXPECT_TRUE(list->Descending());
  // The selection follows the photo, whatever its place.
  EXPECT_EQ(list->SelectPhotoItem(2, false), 2);
  EXPECT_EQ(list->GetSelectedPhotoIndex(), 2);

  // Icons and back; the settings the document keeps for the next list.
  list->SetViewMode(0);
  EXPECT_EQ(list->GetViewMode(), static_cast<DWORD>(LVS_ICON));
  list->SetViewMode(7);
  EXPECT_EQ(list->ViewModeNumber(), 0);
  list->StoreSettings();
  EXPECT_EQ(doc.listSettings.viewMode, 0);
  EXPECT_EQ(doc.listSettings.sortColumn, 2);
  EXPECT_EQ(doc.listSettings.descending, 1);
  EXPECT_EQ(doc.listSettings.columnWidths[1], 4 * d);
  EXPECT_EQ(doc.listSettings.iconWidth, 106);

  // A keyboard menu request opens at the selected item, without one 2 pixels inside the
  // list's corner; a point outside the list gives no menu.
  RECT window;
  ::GetWindowRect(list->HWindow, &window);
  LVITEMA none = {};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  list->SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  POINT at = list->GetMenuPosition(POINT{-1, -1});
  EXPECT_EQ(at.x, window.left + 2);
  EXPECT_EQ(at.y, window.top + 2);
  at = list->GetMenuPosition(POINT{window.right + 5, window.top});
  EXPECT_EQ(at.x, -1);
  list->SelectPhotoItem(0, true);
  at = list->GetMenuPosition(POINT{-1, -1});
  EXPECT_TRUE(PtInRect(&window, at));
  EXPECT_NE(at.y, window.top + 2);
  host.Destroy(0);
}

TEST(PhotoList, SpinEditRangesAndValues) {
  Host host;
  ASSERT_TRUE(host.Create());
  auto* edit = new CSpinEditCtrl(&host, 1008, 10, 10, 40, 20);
  auto* spin = new CSpinEditButton(&host, 1013, 50, 10, 18, 20);
  auto* slider = new CValueSliderCtrl(&host, 1007, 10, 40, 200, 24);
  for (TWindow* w : std::initializer_list<TWindow*>{edit, spin, slider}) ASSERT_TRUE(w->Create());
  // Only a spin button and a value slider are coupled.
  EXPECT_FALSE(edit->Couple(slider, nullptr));
  EXPECT_FALSE(edit->Couple(nullptr, spin));
  ASSERT_TRUE(edit->Couple(spin, slider));
  EXPECT_EQ(slider->Edit(), edit);
  struct Case {
    int minimum, maximum;
    bool taken;
    int valueAfter;
  } cases[] = {
      {0, 100, true, 20},       // the value set below stays
      {-5, 5, true, 5},         // moved down into the range
      {10, 20, true, 10},       // and up
      {0, 40000, false, 10},    // wider than 32767
      {-32768, 0, false, 10},   // below -32767
      {5, 4, false, 10},        // upside down
      {-32767, 0, true, 0},
  };
  ASSERT_TRUE(edit->SetValue(20));
  for (const Case& c : cases) {
    EXPECT_EQ(edit->SetRange(c.minimum, c.maximum), c.taken) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(edit->GetValue(), c.valueAfter) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(slider->GetPosition(), c.valueAfter);
    EXPECT_EQ(static_cast<short>(spin->SendMessage(UDM_GETPOS)), c.valueAfter);
  }
  ASSERT_TRUE(edit->SetRange(0, 100));
  EXPECT_FALSE(edit->SetValue(101));
  EXPECT_TRUE(edit->SetValue(30));
  char text[16] = {};
  edit->GetWindowText(text, sizeof text);
  EXPECT_STREQ(text, "30");
  // Text typed out of range is not taken (and not corrected).
  edit->SetWindowText("250");
  EXPECT_EQ(edit->GetValue(), 30);
  EXPECT_TRUE(host.changed.empty());
  host.Destroy(0);
}

TEST(PhotoList, TheSliderMovesTheValueAsItGoesAndCommitsOnce) {
  Host host;
  ASSERT_TRUE(host.Create());
  auto* edit = new CSpinEditCtrl(&host, 1012, 10, 10, 40, 20);
  auto* spin = new CSpinEditButton(&host, 1014, 50, 10, 18, 20);
  auto* slider = new CValueSliderCtrl(&host, 1011, 10, 40, 200, 24);
  for (TWindow* w : std::initializer_list<TWindow*>{edit, spin, slider}) ASSERT_TRUE(w->Create());
  ASSERT_TRUE(edit->SetRange(-5, 5));
  ASSERT_TRUE(edit->Couple(spin, slider));
  // What the slider tells its parent while its thumb is dragged and let go.
  auto scroll = [&](UINT code, int position) {
    slider->SendMessage(TBM_SETPOS, TRUE, position);
    ::SendMessageA(host.HWindow, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(slider->HWindow));
  };
  for (int p : {1, 2, 3}) {
    scroll(SB_THUMBTRACK, p);
    EXPECT_EQ(edit->GetValue(), p);
  }
  EXPECT_TRUE(host.changed.empty());
  scroll(SB_THUMBPOSITION, 3);
  scroll(SB_ENDSCROLL, 3);
  EXPECT_EQ(host.changed, std::vector<int>{1012});
  EXPECT_EQ(static_cast<short>(spin->SendMessage(UDM_GETPOS)), 3);
  // A page step takes its value only when the movement ends.
  scroll(SB_PAGEDOWN, 5);
  EXPECT_EQ(edit->GetValue(), 3);
  scroll(SB_ENDSCROLL, 5);
  EXPECT_EQ(edit->GetValue(), 5);
  EXPECT_EQ(host.changed, (std::vector<int>{1012, 1012}));
  // The spin's arrows: the spin writes the text, the end of its movement commits.
  spin->SendMessage(UDM_SETPOS32, 0, -2);
  ::SendMessageA(host.HWindow, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, -2), reinterpret_cast<LPARAM>(spin->HWindow));
  edit->SetWindowText("-2");
  EXPECT_EQ(edit->GetValue(), -2);
  EXPECT_EQ(slider->GetPosition(), -2);
  ::SendMessageA(host.HWindow, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, -2), reinterpret_cast<LPARAM>(spin->HWindow));
  EXPECT_EQ(host.changed.size(), 3u);
  // Nothing moved: no notification.
  ::SendMessageA(host.HWindow, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, -2), reinterpret_cast<LPARAM>(spin->HWindow));
  EXPECT_EQ(host.changed.size(), 3u);
  host.Destroy(0);
}

}  // namespace
}  // namespace mosaro
