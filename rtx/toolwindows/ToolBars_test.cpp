// The bars' tables and pictures, the shared image lists, and the flat buttons' borders.
#include <gtest/gtest.h>

#include <set>

#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "rtx/toolwindows/FlatToolBar.h"
#include "rtx/controls/ToolImages.h"
#include "rtx/controls/ToolTables.h"

namespace {

// Answers the dimensions of a bitmap resource. A missing picture leaves the structure zeroed, so
// the size checks fail with 0 instead of the test crashing. The bitmap is already deleted on
// return, so only the measurements may be used, not the bits pointer.
BITMAP BitmapOf(int id) {
  BITMAP info{};
  HBITMAP b = (HBITMAP)::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                    LR_CREATEDIBSECTION);
  if (b) {
    ::GetObjectA(b, sizeof info, &info);
    ::DeleteObject(b);
  }
  return info;
}

// The colour of a picture's top-left pixel, 0x00RRGGBB.
uint32_t CornerOf(int id) {
  HBITMAP b = (HBITMAP)::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0);
  // No colour of the form 0x00RRGGBB can equal this value, so a missing picture cannot pass a
  // colour check.
  if (!b) return 0xFFFFFFFF;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, b);
  const COLORREF c = ::GetPixel(dc, 0, 0);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(b);
  // A COLORREF holds red in its lowest byte, so red and blue change places here: pure red comes in
  // as 0x0000FF and goes out as 0xFF0000.
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The sets drop duplicates, so a size of 40 at the end proves that no command and no small picture
// is used twice.
TEST(ToolTables, TheBarHasFortyDistinctCommandsWithTheirPictures) {
  std::set<int> commands, smalls;
  int fullOnly = 0;
  for (int i = 0; i < kMainToolBarCommands; ++i) {
    commands.insert(MainToolBarCommand(i));
    smalls.insert(MainToolBarTips[i].smallPicture);
    fullOnly += MainToolBarFullMenuOnly(i);
    // Looking up a command must lead back to its own index; the tool bar's tips depend on this to
    // find the right name.
    EXPECT_EQ(i, MainToolBarIndexOf(MainToolBarCommand(i)));
    // The large picture carries the command's id, the small one its own; both on light grey.
    const BITMAP large = BitmapOf(MainToolBarCommand(i)), small = BitmapOf(MainToolBarTips[i].smallPicture);
    EXPECT_EQ(24, large.bmWidth) << i;
    EXPECT_EQ(24, large.bmHeight) << i;
    EXPECT_EQ(16, small.bmWidth) << i;
    EXPECT_EQ(16, small.bmHeight) << i;
    EXPECT_EQ(kToolPictureMask, CornerOf(MainToolBarTips[i].smallPicture)) << i;
  }
  EXPECT_EQ(40u, commands.size());
  EXPECT_EQ(40u, smalls.size());
  EXPECT_EQ(9, fullOnly);
  EXPECT_EQ(10020, MainToolBarCommand(0));
  EXPECT_EQ(5124, MainToolBarTips[3].smallPicture);
  EXPECT_EQ(12013, MainToolBarCommand(39));
  // An unknown command answers -1, which is what makes the tool bar pass a tip request to its base
  // class.
  EXPECT_EQ(-1, MainToolBarIndexOf(12345));
  EXPECT_EQ(16, BitmapOf(kToolBarSeparatorPicture).bmWidth);
}

// Compares addresses, so each mode must return its own table and not merely one with equal
// contents. The count is written through the pointer by each call.
TEST(ToolTables, PaletteTablesOfTheMenuModesAndTheirPictures) {
  int count = 0;
  EXPECT_EQ(SimplePaintPaletteItems, PaletteItemsOfMode(0, &count));
  EXPECT_EQ(16, count);
  EXPECT_EQ(SimpleRetouchPaletteItems, PaletteItemsOfMode(1, &count));
  EXPECT_EQ(10, count);
  EXPECT_EQ(FullPaletteItems, PaletteItemsOfMode(2, &count));
  EXPECT_EQ(26, count);
  // The command value is checked in halves: the low 16 bits of one entry here, the high 16 bits of
  // another in the next check.
  EXPECT_EQ(85u, FullPaletteItems[11].command & 0xFFFF);
  EXPECT_EQ(0xA0000000u, FullPaletteItems[25].command & 0xFFFF0000u);
  for (int mode = 0; mode < 3; ++mode) {
    const PaletteItem* items = PaletteItemsOfMode(mode, &count);
    for (int i = 0; i < count; ++i) {
      const BITMAP b = BitmapOf((int)items[i].bitmap);
      EXPECT_EQ(25, b.bmWidth) << mode << " " << i;
      EXPECT_EQ(21, b.bmHeight) << mode << " " << i;
    }
  }
  uint8_t order[26];
  // The numbers 25 down to 0 hold each index once, so a reversed order is still valid.
  for (int i = 0; i < 26; ++i) order[i] = (uint8_t)(25 - i);
  EXPECT_TRUE(IsPaletteOrder(order));
  // Entry 3 changes from 22 to 21, which entry 4 already holds: 21 now occurs twice and 22 is
  // gone.
  order[3] = order[4];
  EXPECT_FALSE(IsPaletteOrder(order));
  // The duplicate is gone, but 26 is one past the highest index of 26 items.
  order[3] = 26;
  EXPECT_FALSE(IsPaletteOrder(order));
}

// Kept at namespace scope so that the callback can count without capturing anything.
int gPaletteRebuilds = 0;

// Of the three updates only the middle one finds a callback, hence the final count of 1. Clearing
// it also keeps later tests from calling this one's counter.
TEST(ToolTables, UpdateCommandToolRebuildsOnlyARegisteredPalette) {
  UpdateCommandTool();  // no palette: nothing
  SetCommandToolRebuild([] { ++gPaletteRebuilds; });
  UpdateCommandTool();
  SetCommandToolRebuild(nullptr);
  UpdateCommandTool();
  EXPECT_EQ(1, gPaletteRebuilds);
}

TEST(ToolImages, ListsAreLoadedOnceAndFreed) {
  LoadToolImageLists();
  struct { ToolImageListKind kind; int count, size; } cases[] = {
      {kSliderMarks, 8, 9}, {kCheckMarks, 2, 8}, {kHSliderThumbs, 2, 11}, {kToolBoxMarks, 5, 16}};
  for (const auto& c : cases) {
    HIMAGELIST list = ToolImageList(c.kind);
    // A null list would make the size queries below pointless, so the test stops here instead of
    // going on.
    ASSERT_NE(nullptr, list) << c.kind;
    EXPECT_EQ(c.count, ImageList_GetImageCount(list)) << c.kind;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(c.size, cx) << c.kind;
    EXPECT_EQ(c.size, cy) << c.kind;
  }
  // The same handle after a second load shows that an existing list is kept; a reload would leak
  // the first list and invalidate handles already handed out.
  HIMAGELIST first = ToolImageList(kSliderMarks);
  LoadToolImageLists();
  EXPECT_EQ(first, ToolImageList(kSliderMarks));
  FreeToolImageLists();
  for (int k = 0; k < kToolImageListKinds; ++k) EXPECT_EQ(nullptr, ToolImageList((ToolImageListKind)k));
  EXPECT_EQ(nullptr, ToolImageList((ToolImageListKind)7));
}

// Picture 4711 is the missing one, placed in the middle on purpose. Without a blank cell the list
// would hold two images, and 5101 would slide from index 2 to index 1.
TEST(ToolImages, LightGreyIsTransparentAndAMissingPictureKeepsItsCell) {
  const int ids[] = {5100, 4711, 5101};
  HIMAGELIST list = LoadMaskedImageList(nullptr, ids, 3, 16, 16, RGB(0xC0, 0xC0, 0xC0), false);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(3, ImageList_GetImageCount(list));
  // Drawn onto white: the ground shows white, the picture's own pixels stay.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
  // compatible with it would have no colours.
  HBITMAP target = ::CreateCompatibleBitmap(screen, 16, 16);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, target);
  RECT all{0, 0, 16, 16};
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, 0, 0));
  int painted = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) painted += ::GetPixel(dc, x, y) != RGB(255, 255, 255);
  // The lower bound, out of 256 pixels, catches a picture that became transparent altogether,
  // which the corner check alone would let through.
  EXPECT_GT(painted, 30);
  // The missing picture's cell draws nothing.
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ImageList_Draw(list, 1, dc, 0, 0, ILD_TRANSPARENT);
  painted = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) painted += ::GetPixel(dc, x, y) != RGB(255, 255, 255);
  EXPECT_EQ(0, painted);
  ::SelectObject(dc, old);
  ::DeleteObject(target);
  ::DeleteDC(dc);
  ImageList_Destroy(list);
}

// The marks and thumbs are true-colour pictures on light grey, loaded with the 3-D colours
// mapped: mapping changes colour tables only, so their ground stays light grey and must be
// what turns transparent, whatever colour the buttons have.
TEST(ToolImages, MappedTrueColourPicturesKeepTheirGroundTransparent) {
  const int element = COLOR_BTNFACE;
  // Changing a system colour affects the whole desktop, so the current face colour is saved before
  // the loop. It is put back straight after the load and before the first assertion, since a
  // failing ASSERT leaves the test at once.
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  for (const COLORREF buttons : {RGB(0xD4, 0xD0, 0xC8), RGB(0xC0, 0xC0, 0xC0)}) {
    ::SetSysColors(1, &element, &buttons);
    const int ids[] = {5050, 5051};
    HIMAGELIST list = LoadMaskedImageList(nullptr, ids, 2, 9, 9, RGB(0xC0, 0xC0, 0xC0), true);
    ::SetSysColors(1, &element, &face);
    ASSERT_NE(nullptr, list);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP target = ::CreateCompatibleBitmap(screen, 9, 9);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, target);
    // Magenta differs from both button colours, from the light grey ground and from the black
    // edge, so a pixel showing it can only be untouched background.
    const ScopedGdiObject<HBRUSH> magenta(::CreateSolidBrush(RGB(255, 0, 255)));
    RECT all{0, 0, 9, 9};
    ::FillRect(dc, &all, magenta.Get());
    // Index 1 is picture 5051, the second in the list.
    ImageList_Draw(list, 1, dc, 0, 0, ILD_TRANSPARENT);
    // The mark's ground (its top corners) shows what was beneath; its black edge stays.
    EXPECT_EQ(RGB(255, 0, 255), ::GetPixel(dc, 0, 0)) << std::hex << buttons;
    EXPECT_EQ(RGB(255, 0, 255), ::GetPixel(dc, 8, 0)) << std::hex << buttons;
    EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, 4, 0)) << std::hex << buttons;
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    ImageList_Destroy(list);
  }
}

// A horizontal bar of one flat button, painted into a memory bitmap.
class FlatButton : public ::testing::Test {
 protected:
  // The button is created enabled, unlike its default, because a disabled one is never raised. The
  // style is replaced before Create, as the bar has no parent here and a child window could not be
  // created without one.
  void SetUp() override {
    bar = new RFlatToolBar(nullptr, 101, 0);
    button = new RFlatButtonGadget(5100, 10020, TButtonGadget::Command, true);
    bar->Insert(*button);
    bar->Attr.Style = WS_POPUP;
    ASSERT_TRUE(bar->Create());
  }
  // Only the bar is deleted; the button was handed to it by Insert.
  void TearDown() override { delete bar; }
  // Whether the button's top-left border pixel differs from the face colour.
  bool HasBorder() {
    HDC screen = ::GetDC(nullptr);
    // The bitmap has just the button's size, since a gadget paints from its own corner at 0, 0 and
    // not from its place in the bar.
    const TRect b = button->GetBounds();
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, b.Width(), b.Height());
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    {
      // The inner scope ends the wrapper's life while the DC still exists and the bitmap is still
      // selected.
      TDC tdc(dc);
      button->Paint(tdc);
    }
    // Both pixels lie in the two-pixel ring that a flat button fills with the face colour, so a
    // difference in either one means a border was drawn.
    const COLORREF corner = ::GetPixel(dc, 0, 0), inner = ::GetPixel(dc, 1, 1);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    return corner != face || inner != face;
  }
  RFlatToolBar* bar = nullptr;
  RFlatButtonGadget* button = nullptr;
};

// Calls the mouse handlers directly, so the real pointer plays no part. Each paint goes to a fresh
// bitmap and shows the state at that moment.
TEST_F(FlatButton, RaisedOnlyUnderThePointerWhileEnabled) {
  EXPECT_EQ(5100, button->PictureId());
  EXPECT_FALSE(HasBorder());
  button->MouseEnter(0, TPoint(2, 2));
  EXPECT_TRUE(button->IsHot());
  EXPECT_TRUE(HasBorder());
  button->MouseLeave(0, TPoint(-1, -1));
  EXPECT_FALSE(HasBorder());
  button->SetEnabled(false);
  // The hover flag is set here too, but the border also requires the button to be enabled.
  button->MouseEnter(0, TPoint(2, 2));
  EXPECT_FALSE(HasBorder());
  button->MouseLeave(0, TPoint(-1, -1));
  // Pressed keeps its sunken border when the pointer leaves.
  button->SetEnabled(true);
  // The pointer has left by now, so the border can come only from the Down state.
  button->SetButtonState(TButtonGadget::Down);
  EXPECT_TRUE(HasBorder());
}

TEST_F(FlatButton, SeparatorsAreEtchedAcrossTheBarsDirection) {
  bar->Insert(*new RFlatSeparatorGadget(8));
  // The separator's bounds are read after this layout, as they decide where the lines are
  // expected.
  bar->LayoutSession();
  TGadget* separator = bar->NextGadget(*button);
  ASSERT_NE(nullptr, separator);
  const TRect b = separator->GetBounds();
  EXPECT_EQ(8, b.Width());
  // With a height of 30 the lines cover rows 2 to 27, so the row sampled below, 15, lies well
  // inside them.
  const RECT client{0, 0, b.right + 4, 30};
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::FillRect(dc, &client, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  DrawFlatSeparators(dc, *bar, client);
  // Repeats the centre formula of DrawFlatSeparators: for a width of 8, x is left + 3, the shadow
  // is at left + 2 and the highlight at left + 3.
  const int x = b.left + b.Width() / 2 - 1, y = client.bottom / 2;
  EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), ::GetPixel(dc, x - 1, y));
  EXPECT_EQ(::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetPixel(dc, x, y));
  // Beside the pair the black ground must remain, which shows that only the two lines are painted.
  EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, x + 2, y));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

}  // namespace
