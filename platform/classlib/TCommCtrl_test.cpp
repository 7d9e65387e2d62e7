// The common controls of the class library on a window of the sample.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/classlib/TListWindow.h"
#include "platform/classlib/TListWindow2.h"
#include "platform/classlib/TTreeWindow.h"
#include "platform/classlib/tests/SampleFixture.h"

namespace {

// Orders by item data, ascending or (extra != 0) descending.
class ByData : public TItemComparator {
 public:
  // Compares instead of subtracting, because the difference of two LPARAMs need not fit an int.
  int Compare(LPARAM a, LPARAM b, LPARAM extra) const override {
    int r = a < b ? -1 : (a > b ? 1 : 0);
    return extra ? -r : r;
  }
};

class CommonControls : public SampleFixture {
 protected:
  TWindow* Host() { return Frame()->Client->First->View; }
};

TEST_F(CommonControls, ListWindowSortsWithTheComparator) {
  auto* list = new TListWindow(Host(), 300, 0, 0, 200, 100);
  list->Create();
  list->InsertColumn(0, "名前", 80);
  list->InsertColumn(1, "大きさ", 60);
  // In code page 932 each of these ends in the byte 0x5C, the backslash, which bytewise text
  // handling would take for one.
  const char* names[] = {"ソ", "表", "能"};
  // Ascending keys 10, 20, 30 put 表, 能, ソ in rows 0 to 2; the reverse sort gives 30, 20, 10, so
  // key 10 is then found in row 2.
  LPARAM keys[] = {30, 10, 20};
  for (int i = 0; i < 3; ++i) {
    int at = list->InsertItem(names[i], -1, keys[i]);
    list->SetItemText(at, 1, "１２");
  }
  ASSERT_EQ(list->GetItemCount(), 3);
  ByData order;
  list->SortItems(order);
  EXPECT_EQ(list->GetItemText(0), "表");
  EXPECT_EQ(list->GetItemText(1), "能");
  EXPECT_EQ(list->GetItemText(2), "ソ");
  EXPECT_EQ(list->GetItemText(2, 1), "１２");
  list->SortItems(order, 1);
  EXPECT_EQ(list->GetItemData(0), 30);
  list->SetSel(1, true);
  EXPECT_EQ(list->GetSelIndex(), 1);
  EXPECT_EQ(list->FindItemData(10), 2);
}

// Columns from a table, and the row styles only on newer controls; on old ones the first
// column reaches its width in a second step.
TEST_F(CommonControls, ListWindow2ColumnsAndRowStylesByControlsVersion) {
  const TListWindow2::Column columns[] = {{"名前", 90, LVCFMT_LEFT}, {"個数", 30, LVCFMT_RIGHT}};
  // The flag is passed in by the test, so both paths run whatever version of the controls is
  // installed.
  for (bool old : {false, true}) {
    auto* list = new TListWindow2(Host(), old ? 302 : 301, 0, 0, 200, 100);
    list->Create();
    list->InsertColumns(columns, 2, old);
    EXPECT_EQ(list->GetColumnWidth(0), 90) << old;
    EXPECT_EQ(list->GetColumnWidth(1), 30) << old;
    LVCOLUMNA column{};
    column.mask = LVCF_FMT;
    ASSERT_TRUE(list->SendMessage(LVM_GETCOLUMNA, 1, (LPARAM)&column));
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT) << old;
    EXPECT_EQ(list->AddRowStyles(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, old), !old);
    const DWORD styles = (DWORD)list->SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE);
    EXPECT_EQ((styles & LVS_EX_FULLROWSELECT) != 0, !old) << old;
    EXPECT_EQ((styles & LVS_EX_HEADERDRAGDROP) != 0, !old) << old;
  }
}

TEST_F(CommonControls, TreeWindowNodesAndSorting) {
  auto* tree = new TTreeWindow(Host(), 301, 0, 0, 200, 150);
  tree->Create();
  TTreeNode root = tree->GetRoot();
  TTreeNode album = root.AddChild("アルバム", 2);
  TTreeNode folders = root.AddChild("フォルダ", 1);
  album.AddChild("旅行", 30);
  album.AddChild("家族", 10);
  album.AddChild("表ソ", 20);
  EXPECT_EQ(tree->GetCount(), 5);
  EXPECT_EQ(album.ChildCount(), 3);
  ByData order;
  // The children of アルバム are expected in order too: フォルダ (1) comes before アルバム (2), and below that
  // 家族 (10), 表ソ (20), 旅行 (30).
  tree->SortChildren(order, TVI_ROOT, true);
  TTreeNode first = root.GetChild();
  EXPECT_EQ(first.GetText(), "フォルダ");
  TTreeNode kid = first.GetNextSibling().GetChild();
  EXPECT_EQ(kid.GetText(), "家族");
  EXPECT_EQ(kid.GetNextSibling().GetText(), "表ソ");
  EXPECT_EQ(kid.GetParent().GetText(), "アルバム");
  kid.SetText("親族");
  EXPECT_EQ(kid.GetText(), "親族");
  kid.SelectItem();
  EXPECT_EQ(tree->GetSelection().GetItemData(), 10);
  EXPECT_TRUE(folders.Delete());
  EXPECT_EQ(tree->GetCount(), 4);
}

// Alt+F4 in a tree closes the window it stands in, as in every other control.
TEST_F(CommonControls, TreeWindowHandsSystemKeysOnToTheDefaultHandling) {
  auto* tree = new TTreeWindow(Host(), 303, 0, 0, 200, 150);
  tree->Create();
  tree->GetRoot().AddChild("アルバム", 1);
  const HWND top = GetAncestor(tree->HWindow, GA_ROOT);
  MSG stale;
  // Commands left in the queue from earlier would satisfy the check below, so they are drained
  // first.
  while (PeekMessageA(&stale, top, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) {
  }
  // Bit 29 of the last argument says that Alt is down, and the low word is a repeat count of 1.
  // The default handling posts the close command to the top-level window, so the test looks for it
  // in the queue.
  tree->SendMessage(WM_SYSKEYDOWN, VK_F4, 0x20000001);
  MSG close{};
  ASSERT_TRUE(PeekMessageA(&close, top, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
  EXPECT_EQ(SC_CLOSE, close.wParam & 0xFFF0);
}

TEST_F(CommonControls, SliderRangePositionAndTransfer) {
  auto* slider = new THSlider(Host(), 302, 0, 0, 192, 30);
  // Set before Create, so these calls reach only the fields; SetupWindow sends them to the window.
  slider->SetRange(0, 100);
  slider->SetRuler(5);
  slider->Create();
  slider->SetPosition(150);
  EXPECT_EQ(slider->GetPosition(), 100);  // clamped
  slider->SetPosition(42);
  TSliderData d = {};
  slider->Transfer(&d, tdGetData);
  EXPECT_EQ(d.Position, 42);
  d = {10, 20, 15};
  slider->Transfer(&d, tdSetData);
  EXPECT_EQ(slider->GetPosition(), 15);
  EXPECT_EQ(slider->SendMessage(TBM_GETRANGEMAX), 20);
}

// A slider given a thumb picture (the class library's 32000) draws it in place of the
// system's thumb, centred on the thumb's place, magenta showing the background; a slider
// without one keeps the system's thumb.
TEST_F(CommonControls, SliderDrawsItsThumbPicture) {
  HBITMAP resource = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(32000));
  ASSERT_NE(resource, nullptr);
  ScopedGdiObject<HBITMAP> picture(resource);
  BITMAP info;
  ASSERT_TRUE(GetObjectA(picture.Get(), sizeof info, &info));
  const int pw = info.bmWidth, ph = info.bmHeight;
  // Reads a bitmap as rows of 32-bit pixels. The negative height asks for the top row first, so
  // pixel x, y is at y * w + x; the unused high byte is cleared so that pixels compare by colour
  // alone.
  auto pixelsOf = [](HDC dc, HBITMAP bitmap, int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h);
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    GetDIBits(dc, bitmap, 0, UINT(h), px.data(), &bi, DIB_RGB_COLORS);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
  };
  ScopedGetDC screen(nullptr);
  const std::vector<uint32_t> thumb = pixelsOf(screen.Get(), picture.Get(), pw, ph);
  // Paints a slider into a bitmap and counts the picture's non-magenta pixels: second is how many
  // there are, first how many appear unchanged at the expected place.
  auto matching = [&](THSlider* slider) {
    slider->Create();
    slider->SetRange(0, 100);
    slider->SetPosition(50);
    RECT client;
    GetClientRect(slider->HWindow, &client);
    ScopedCreateDC dc(CreateCompatibleDC(screen.Get()));
    // Made from the screen DC: a new memory DC holds a 1 by 1 monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    ScopedGdiObject<HBITMAP> target(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    {
      // The inner scope ends the selection before pixelsOf runs, as GetDIBits needs a bitmap that
      // is not selected into a DC.
      ScopedSelectObject into(dc.Get(), target.Get());
      // The control paints into the given DC, so the result does not depend on the window being
      // visible on screen.
      slider->SendMessage(WM_PRINTCLIENT, WPARAM(dc.Get()), PRF_CLIENT | PRF_ERASEBKGND);
    }
    const std::vector<uint32_t> drawn = pixelsOf(dc.Get(), target.Get(), client.right, client.bottom);
    RECT r;
    slider->SendMessage(TBM_GETTHUMBRECT, 0, LPARAM(&r));
    // The same centring as in EvCustomDraw, so the two must change together.
    const int x0 = (r.left + r.right - pw) / 2, y0 = (r.top + r.bottom - ph) / 2;
    int same = 0, shown = 0;
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) {
        const uint32_t p = thumb[size_t(y) * pw + x];
        if (p == 0xFF00FF) continue;
        ++shown;
        const int tx = x0 + x, ty = y0 + y;
        // Picture pixels falling outside the client area count as shown but not as same; the
        // bounds are tested before the index is used.
        if (tx >= 0 && ty >= 0 && tx < client.right && ty < client.bottom && drawn[size_t(ty) * client.right + tx] == p)
          ++same;
      }
    return std::make_pair(same, shown);
  };
  const auto own = matching(new THSlider(Host(), 306, 0, 40, 192, 30, nullptr, 32000));
  EXPECT_EQ(own.first, own.second);
  // Without this, an all-magenta picture would pass the check above with 0 equal to 0.
  EXPECT_GT(own.second, 100);
  const auto plain = matching(new THSlider(Host(), 307, 0, 80, 192, 30));
  // The system's thumb must differ in at least one pixel, which shows that the comparison is able
  // to fail.
  EXPECT_LT(plain.first, plain.second);
}

TEST_F(CommonControls, UpDownDrivesItsBuddy) {
  auto* edit = new TEdit(Host(), 303, "", 0, 0, 60, 20);
  auto* spin = new TUpDown(Host(), 304, 60, 0, 16, 20, edit, 0, 10, 3);
  // The edit is created first, since the up-down attaches its buddy only if that already has a
  // window.
  edit->Create();
  spin->Create();
  EXPECT_EQ(spin->GetPos(), 3);
  EXPECT_EQ(edit->GetWindowText(), "3");
  spin->SetPos(7);
  EXPECT_EQ(edit->GetWindowText(), "7");
  int lo, hi;
  spin->GetRange(lo, hi);
  EXPECT_EQ(hi, 10);
}

TEST_F(CommonControls, GaugeTabsHeaderAndImageList) {
  auto* gauge = new TGauge(Host(), 305, 0, 0, 100, 10);
  gauge->Create();
  gauge->SetRange(0, 50);
  gauge->SetValue(70);
  EXPECT_EQ(gauge->GetValue(), 50);
  EXPECT_EQ(gauge->SendMessage(PBM_GETPOS), 50);

  auto* tabs = new TTabControl(Host(), 306, 0, 20, 200, 60);
  tabs->Create();
  tabs->Add("一般", 1);
  tabs->Add("表示", 2);
  tabs->SetSel(1);
  EXPECT_EQ(tabs->GetCount(), 2);
  EXPECT_EQ(tabs->GetItemData(tabs->GetSel()), 2);

  auto* header = new TColumnHeader(Host(), 307, 0, 90, 200, 20);
  header->Create();
  header->Add("名前", 80);
  header->Add("日付", 60);
  header->SetItemWidth(1, 75);
  EXPECT_EQ(header->GetCount(), 2);
  EXPECT_EQ(header->GetItemWidth(1), 75);

  // The initial count of 1 reserves room and adds no image, so the first Add returns index 0.
  TImageList images(TSize(16, 15), ILC_COLOR24 | ILC_MASK, 1, 1);
  TBitmap bm(*app, IDB_OPEN);
  EXPECT_EQ(images.Add(bm, TColor(192, 192, 192)), 0);
  EXPECT_EQ(images.GetImageCount(), 1);
  EXPECT_EQ(images.GetImageSize(), TSize(16, 15));
}

TEST_F(CommonControls, TooltipOfAGadgetWindow) {
  TSampleFrame* f = Frame();
  f->ToolBar->EnableTooltip(true);
  ASSERT_NE(f->ToolBar->GetTooltip(), nullptr);
  EXPECT_EQ(f->ToolBar->GetTooltip()->GetToolCount(), 4);  // every button with an id
  // The tip's text is the command's string.
  NMTTDISPINFOA nm = {};
  // The request a tip sends when it needs a text is built by hand, so no mouse has to hover;
  // idFrom carries the command id, which here is also the tool's id.
  nm.hdr.hwndFrom = f->ToolBar->GetTooltip()->HWindow;
  nm.hdr.idFrom = CM_SAMPLE_SAVE;
  nm.hdr.code = TTN_NEEDTEXTA;
  f->ToolBar->SendMessage(WM_NOTIFY, 0, (LPARAM)&nm);
  ASSERT_NE(nm.lpszText, nullptr);
  EXPECT_STREQ(nm.lpszText, "ファイルを上書き保存します");
}

// A window on the command route whose enabler gives the open command a text.
struct TTipGiver : TWindow {
  explicit TTipGiver(TWindow* p) : TWindow(p, "tip") {}
  void CeOpen(TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetText("写真を開く");
  }
  DECLARE_RESPONSE_TABLE(TTipGiver);
};
DEFINE_RESPONSE_TABLE1(TTipGiver, TWindow)
  EV_COMMAND_ENABLE(CM_SAMPLE_OPEN, CeOpen),
END_RESPONSE_TABLE;

TEST_F(CommonControls, TooltipTextFromTheEnablingHandlersFirst) {
  TSampleFrame* f = Frame();
  auto* giver = new TTipGiver(f->Client->First->View);
  giver->Attr.Style = WS_CHILD | WS_VISIBLE;
  giver->Create();
  giver->SetFocus();
  f->ToolBar->EnableTooltip(true);
  struct Case {
    UINT Id;
    const char* Text;
  };
  // Open has an enabler in the focused window and takes its text from there; view has none in that
  // window, and the command's own string is expected.
  for (Case c : {Case{CM_SAMPLE_OPEN, "写真を開く"}, Case{CM_SAMPLE_VIEW, "表示を切り替えます"}}) {
    NMTTDISPINFOA nm = {};
    nm.hdr.hwndFrom = f->ToolBar->GetTooltip()->HWindow;
    nm.hdr.idFrom = c.Id;
    nm.hdr.code = TTN_NEEDTEXTA;
    f->ToolBar->SendMessage(WM_NOTIFY, 0, (LPARAM)&nm);
    ASSERT_NE(nm.lpszText, nullptr);
    EXPECT_STREQ(nm.lpszText, c.Text);
  }
}

}  // namespace
