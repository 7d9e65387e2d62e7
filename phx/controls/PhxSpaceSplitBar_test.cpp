// The split bar between two album windows: gadget order per direction, one rebuild per
// change of direction, cursors, clicks on names and elsewhere, the name gadget's length,
// its enabled and disabled icon, all through the bar's own messages.
#include "phx/controls/PhxSpaceSplitBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "phx/controls/BarDrawing.h"
#include "phx/controls/BarsTestFixture.h"
#include "phx/controls/SplitBarGadgets.h"
#include "phx/controls/PhxDesign.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

// Keeps the bar's requests in the order they came, so a test can compare the whole list and catch
// a request too many as well as a missing one.
struct FakeHost : SplitBarHost {
  bool BeginSplitDrag(bool vertical) override {
    drags.push_back(vertical);
    return true;
  }
  void FocusPlace(int place) override { focused.push_back(place); }
  std::vector<bool> drags;
  std::vector<int> focused;
};

// A real window tree around the bar: a frame, its client and the bar in the client. The
// destructor's body deletes the frame before the members are destroyed, so app and host outlive
// the windows that use them.
struct BarHost {
  TApplication app{"試験"};
  FakeHost host;
  TWindow* client = nullptr;
  TFrameWindow* frame = nullptr;
  PhxSpaceSplitBar* bar = nullptr;

  BarHost() {
    client = new TWindow((TWindow*)nullptr, (const char*)nullptr);
    client->Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    frame = new TFrameWindow(nullptr, "枠", client);
    frame->Attr.W = 700;
    frame->Attr.H = 500;
    // The bar joins the client before the frame is created. It gets no Create call of its own, so
    // its window has to come up with the tree.
    bar = new PhxSpaceSplitBar(client, &host);
    EXPECT_TRUE(frame->Create());
    ShowWindow(frame->HWindow, SW_SHOWNA);
    // The tests build on this 600 x 20 size: the point (595, 10) lies past the gadgets, and the
    // name's greatest length comes from 600 / 2.
    bar->MoveWindow(0, 100, 600, 20, true);
    bar->Show(SW_SHOWNA);
    // The gadgets need their bounds before Inside() can aim at them, so the layout is run here and
    // not left to a later message.
    bar->LayoutSession();
  }
  ~BarHost() { delete frame; }

  std::vector<TGadget*> Order() const {
    std::vector<TGadget*> out;
    for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) out.push_back(g);
    return out;
  }
  // The middle of the gadget in the bar's client coordinates: left 100 and width 20 give x = 110.
  // Good just for the layout it was read from; after a move or a rebuild the bounds must be read
  // again.
  TPoint Inside(TGadget* g) const {
    const TRect& b = g->GetBounds();
    return TPoint(b.left + b.Width() / 2, b.top + b.Height() / 2);
  }
};

TEST(SpaceSplitBar, GadgetOrderPerDirection) {
  BarHost h;
  const SplitBarGroup& one = h.bar->FirstGroup();
  const SplitBarGroup& two = h.bar->SecondGroup();
  auto order = h.Order();
  // One line, the collapse button, two groups of four and the slanted piece between them: 1 + 1 +
  // 4 + 1 + 4 = 11. That puts the slanted piece at index 6.
  ASSERT_EQ(11u, order.size());
  // Horizontal: the first group leads; the names meet at the slanted piece.
  EXPECT_EQ(h.bar->CollapseButton(), order[1]);
  std::vector<TGadget*> horizontal{order.begin() + 2, order.end()};
  // order[6] is compared with itself, because the bar has no accessor for the slanted piece. The
  // comparison therefore fixes the eight group gadgets around it. The name comes last in the
  // leading group and first in the other.
  std::vector<TGadget*> expected{one.move, one.copy, one.hold, one.name, order[6], two.name, two.move, two.copy, two.hold};
  EXPECT_EQ(expected, horizontal);
  EXPECT_EQ(10014, one.copy->GetId());
  EXPECT_EQ(10017, two.move->GetId());
  EXPECT_EQ(10071, one.hold->GetId());
  EXPECT_EQ(10072, two.hold->GetId());
  EXPECT_EQ(10026, h.bar->CollapseButton()->GetId());

  h.bar->SetDirection(true);
  const SplitBarGroup& v1 = h.bar->FirstGroup();
  const SplitBarGroup& v2 = h.bar->SecondGroup();
  // FirstGroup() and SecondGroup() return references to the bar's own structs, so they show the
  // new gadgets after the rebuild. The pointers copied into order belong to the old set and have
  // to be collected again.
  order = h.Order();
  ASSERT_EQ(11u, order.size());
  std::vector<TGadget*> vertical{order.begin() + 2, order.end()};
  expected = {v2.move, v2.copy, v2.hold, v2.name, order[6], v1.name, v1.move, v1.copy, v1.hold};
  EXPECT_EQ(expected, vertical) << "the second group leads on a vertical bar";
  // Pictures follow the direction: 20 x 14 buttons across a vertical bar.
  EXPECT_EQ(20, PictureSize(static_cast<PhxFlatButtonGadget*>(v1.copy)->Picture()).cx);
  EXPECT_EQ(14, PictureSize(static_cast<PhxFlatButtonGadget*>(v1.copy)->Picture()).cy);
}

TEST(SpaceSplitBar, OneRebuildPerChangeAndNamesKeepTheirTexts) {
  BarHost h;
  // Texts and the enabled state are set on gadgets that the change of direction will replace, so
  // finding them afterwards shows that the bar carries them over.
  h.bar->FirstGroup().name->SetText("旅行");
  h.bar->SecondGroup().name->SetText("家族");
  h.bar->SecondGroup().name->SetEnabled(false);
  // The count is taken here so that rebuilds during construction do not matter; the checks below
  // look at the difference.
  const int before = h.bar->RebuildCount();
  h.bar->SetDirection(false);
  EXPECT_EQ(before, h.bar->RebuildCount()) << "the same direction does nothing";
  h.bar->SetDirection(true);
  h.bar->SetDirection(false);
  // From false to true and back are two changes, hence two rebuilds, though the bar ends in the
  // direction it started with.
  EXPECT_EQ(before + 2, h.bar->RebuildCount());
  EXPECT_STREQ("旅行", h.bar->FirstGroup().name->GetText());
  EXPECT_STREQ("家族", h.bar->SecondGroup().name->GetText());
  EXPECT_FALSE(h.bar->SecondGroup().name->GetEnabled());
  EXPECT_EQ(-1, h.bar->FirstGroup().name->Icon()) << "the icon waits for the album";
}

TEST(SpaceSplitBar, CursorsAndClicks) {
  BarHost h;
  const SplitBarGroup& one = h.bar->FirstGroup();
  const SplitBarGroup& two = h.bar->SecondGroup();
  // Names count as gadgets here just as buttons do: over all three points the bar shows cursor 4,
  // and the drag cursors 5 and 6 belong to the free area.
  EXPECT_EQ(4, h.bar->CursorAt(h.Inside(one.copy)));
  EXPECT_EQ(4, h.bar->CursorAt(h.Inside(two.name)));
  EXPECT_EQ(4, h.bar->CursorAt(h.Inside(h.bar->CollapseButton())));
  EXPECT_EQ(5, h.bar->CursorAt(TPoint(595, 10))) << "past the gadgets of a horizontal bar";
  // A press on the second name asks the host to focus place 1 and must not start a drag as well,
  // which the empty drags list shows.
  const TPoint name = h.Inside(two.name);
  SendMessageA(h.bar->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(name.x, name.y));
  SendMessageA(h.bar->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(name.x, name.y));
  EXPECT_EQ(std::vector<int>{1}, h.host.focused);
  EXPECT_TRUE(h.host.drags.empty());
  SendMessageA(h.bar->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(595, 10));
  // Each press is followed by its release, so that the next click does not start with the button
  // still held.
  SendMessageA(h.bar->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(595, 10));
  EXPECT_EQ(std::vector<bool>{false}, h.host.drags);
  h.bar->SetDirection(true);
  // The bar does not take a new shape from the test's SetDirection call alone, so it is sized 20 x
  // 450 and laid out again. The point (10, 445) then lies five pixels before its far end.
  h.bar->MoveWindow(0, 0, 20, 450, true);
  h.bar->LayoutSession();
  EXPECT_EQ(6, h.bar->CursorAt(TPoint(10, 445)));
  SendMessageA(h.bar->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 445));
  SendMessageA(h.bar->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(10, 445));
  // The list still holds the horizontal drag from before, so the vertical one is its second entry.
  EXPECT_EQ((std::vector<bool>{false, true}), h.host.drags);
}

TEST(SpaceSplitBar, NameGadgetLengthAndIcons) {
  BarHost h;
  PhxCategoryNameGadget* name = h.bar->FirstGroup().name;
  TSize s;
  name->GetDesiredSize(s);
  EXPECT_EQ(44, s.cx) << "a name without text still takes 44 pixels";
  EXPECT_EQ(22, s.cy);
  // A long name is cut at half the bar less 94 pixels.
  name->SetText(std::string(200, 'W').c_str());
  name->GetDesiredSize(s);
  // The share of the bar is 600 / 2 - 94 = 206 pixels and 22 more are added to it, so 200 wide
  // letters end at 228.
  EXPECT_EQ(22 + 600 / 2 - 94, s.cx);

  // 47 icons of 20 x 16 on a horizontal bar; the enabled icon drawn in its colours, the
  // disabled one embossed in the button highlight and shadow colours only.
  ASSERT_NE(nullptr, name->Images());
  EXPECT_EQ(47, ImageList_GetImageCount(name->Images()));
  int iw = 0, ih = 0;
  ImageList_GetIconSize(name->Images(), &iw, &ih);
  EXPECT_EQ(20, iw);
  EXPECT_EQ(16, ih);
  // A gadget in no window is enough here, as its image list is there right after construction. Its
  // icons are 20 high where those of the horizontal bar are 16.
  PhxCategoryNameGadget vertical(false, false);
  ImageList_GetIconSize(vertical.Images(), &iw, &ih);
  EXPECT_EQ(20, ih);

  // A marker colour: a pixel that still has it counts as not drawn.
  const COLORREF back = RGB(9, 9, 9);
  barstest::MemoryCanvas enabled(20, 16, back);
  ImageList_Draw(name->Images(), 3, enabled.dc, 0, 0, ILD_TRANSPARENT);
  barstest::MemoryCanvas disabled(20, 16, back);
  DrawDisabledIcon(disabled.dc, 0, 0, name->Images(), 3, 0);
  // embossed starts true and falls at the first pixel of another colour, so an empty picture would
  // pass it; drawn rules that out. For coloured, black pixels do not count, since they alone would
  // not show that the icon has its colours.
  bool coloured = false, embossed = true, drawn = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      const COLORREF e = enabled.At(x, y), d = disabled.At(x, y);
      coloured |= e != back && e != RGB(0, 0, 0);
      if (d != back) {
        drawn = true;
        embossed &= d == GetSysColor(COLOR_BTNSHADOW) || d == GetSysColor(COLOR_BTNHIGHLIGHT);
      }
    }
  EXPECT_TRUE(coloured);
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(embossed);
  EXPECT_EQ(back, disabled.At(0, 0)) << "the transparent corner stays";
}

}  // namespace

namespace {

// A design that brings split-bar pictures gives the buttons it has a picture for; the
// others keep the program's own.
TEST(SpaceSplitBar, DesignPicturesWhereTheDesignHasThem) {
  char exe[MAX_PATH];
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder = exe;
  // Cuts the program's path after its last backslash and keeps the backslash, so that the folder
  // name can be appended directly.
  folder.resize(folder.rfind('\\') + 1);
  PhxDesign::SetFolder((folder + "barsdesign\\").c_str());
  auto* design = new PhxDesign;
  ASSERT_TRUE(design->Select(7));
  // The design has to be current before BarHost builds the bar, as the buttons are checked right
  // after construction with no rebuild between.
  SetCurrentDesign(design);
  {
    // The inner block ends the bar's life before the design is deselected and deleted, so no
    // button outlives the design whose picture it shows.
    BarHost h;
    auto* copy = static_cast<PhxFlatButtonGadget*>(h.bar->FirstGroup().copy);
    auto* move = static_cast<PhxFlatButtonGadget*>(h.bar->FirstGroup().move);
    EXPECT_EQ(22, PictureSize(copy->Picture()).cx) << "the design's 440";
    EXPECT_TRUE(copy->GetOptions() & PhxFlatButtonGadget::kForeignPicture);
    EXPECT_EQ(14, PictureSize(move->Picture()).cx) << "the program's 444";
    EXPECT_FALSE(move->GetOptions() & PhxFlatButtonGadget::kForeignPicture);
  }
  // The current design and the folder are global state; both are put back so that later tests run
  // with the program's own pictures.
  SetCurrentDesign(nullptr);
  delete design;
  PhxDesign::SetFolder(nullptr);
}

}  // namespace
