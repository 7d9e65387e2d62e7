// The design dialog and the design object with small design libraries: the list in number
// order, the stored design's selection, description and centred preview, what OK changes
// and refreshes, and what reaches the preferences file.
#include "phx/dialogs/SelectDesign.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/controls/PhxDesign.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDib.h"
#include "platform/testing/SuiteTest.h"

namespace {

// The fixture supplies what each test relies on: a running application, reset general settings and
// a folder of small test designs. The settings and the design folder are shared by the whole
// process, so the destructor puts both back, or the next test would start from this one's choice.
class DesignTest : public ::testing::Test {
 protected:
  DesignTest() {
    ctltest::App();
    ResetGeneralSettingsA();
    PhxDesign::SetFolder((suitetest::ProgramFolder() + "\\dlgdesign\\FRAME\\").c_str());
  }
  ~DesignTest() override {
    // A dialog closed through Ok has no window any more, so Destroy runs just for one a test left
    // open. The object goes before the pump, and the folder is reset last.
    if (dialog && dialog->GetHandle()) dialog->Destroy(IDCANCEL);
    dialog.reset();
    ctltest::Pump();
    PhxDesign::SetFolder(nullptr);
    ResetGeneralSettingsA();
  }
  SelectDesignDialog* Open(PhxDesign& design) {
    // The new dialog is built before the assignment deletes the previous one, so a test may call
    // Open again after Ok. The callback captures the fixture, which outlives the dialog.
    dialog = std::make_unique<SelectDesignDialog>(nullptr, design, [this] { ++refreshes; });
    dialog->Create();
    ::ShowWindow(dialog->GetHandle(), SW_SHOW);
    ::SetWindowPos(dialog->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return dialog.get();
  }
  void SelectItem(int index) {
    LVITEMA state{};
    // The mask names the bits to change and the state gives their new values; with both alike,
    // selection and focus are switched on together. The list then notifies the dialog, which is
    // what changes the description and preview.
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    dialog->List().SendMessage(LVM_SETITEMSTATE, index, (LPARAM)&state);
  }
  void Ok() {
    ::SendMessageA(dialog->GetHandle(), WM_COMMAND, IDOK, 0);
    // The unique_ptr still owns the dialog after it closes, so the application must not keep it
    // among the windows it deletes itself.
    ctltest::App().Uncondemn(dialog.get());
  }
  std::string Description() { return ctltest::WindowText(::GetDlgItem(dialog->GetHandle(), IDC_DESIGN_TEXT)); }

  std::unique_ptr<SelectDesignDialog> dialog;
  // Counts over all dialogs of one test, so a second real change is expected to show 2 and not 1.
  int refreshes = 0;
};

TEST_F(DesignTest, ListsTitledDesignsInNumberOrderThenSystemColours) {
  PhxDesign design;
  // Set straight in the settings, without Start, so the selection below can come only from the
  // stored number and not from a design already in use.
  GetGeneralSettingsA().designNumber = 3;
  Open(design);
  TListWindow& list = dialog->List();
  ASSERT_EQ(list.GetItemCount(), 3) << "the design without a title is not offered";
  // The item data carries the design number, which differs from the row: row 1 holds design 3, and
  // the system colours are number 0 in the last row.
  const struct { const char* text; int number; } rows[] = {{"デザイン一", 1}, {"デザイン三", 3}, {"システム色", 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.GetItemText(i), rows[i].text);
    EXPECT_EQ(list.GetItemData(i), rows[i].number);
  }
  EXPECT_EQ(list.GetSelIndex(), 1) << "the stored design";
  EXPECT_EQ(Description(), "三番目のデザインの説明");
  SelectItem(2);
  EXPECT_EQ(Description(), "デジカメVelmoraの画面デザインを設定しない場合のWindows標準の色です。");
  EXPECT_NE(dialog->Preview().Bitmap(), nullptr);
}

TEST_F(DesignTest, AStoredDesignWithoutItsFileSelectsTheFirstItemAndGivesNoneAtStart) {
  GeneralSettingsA& a = GetGeneralSettingsA();
  // With this flag set Start goes by the stored number. The reset settings of the next test leave
  // it to Start to take design 1.
  a.displayFlags |= kDesignChosen;
  a.designNumber = 7;
  PhxDesign design;
  Open(design);
  // Opening the dialog falls back to a row without correcting the setting; it is Start, below,
  // that turns the stored 7 into 0.
  EXPECT_EQ(dialog->List().GetSelIndex(), 0);
  design.Start();
  EXPECT_EQ(design.Number(), 0);
  EXPECT_EQ(a.designNumber, 0);
}

TEST_F(DesignTest, TheFirstStartTakesDesignOneAndTheChoiceReachesThePreferencesFile) {
  PhxDesign design;
  design.Start();
  GeneralSettingsA& a = GetGeneralSettingsA();
  EXPECT_EQ(design.Number(), 1);
  EXPECT_TRUE(a.displayFlags & kDesignChosen);
  EXPECT_EQ(FocusFrameColor(), RGB(10, 20, 30));
  EXPECT_NE(design.BarPicture(), nullptr);
  EXPECT_EQ(design.Module(), nullptr) << "no picture of the bars comes from design 1";
  suitetest::TempFolder dir("設定");
  const std::string path = dir.File("PHX.PRF");
  ASSERT_TRUE(WritePreferences(path.c_str()));
  const auto bytes = suitetest::ReadAll(path);
  ASSERT_GT(bytes.size(), 128u + 512u);
  // Puts a 32-bit value together from single bytes, lowest first, because a field may lie
  // unaligned: 128 + 142 is offset 270, not a multiple of four.
  auto at = [&](size_t offset) {
    return (int32_t)(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | bytes[offset + 3] << 24);
  };
  EXPECT_EQ(at(128 + 142), 1);
  // Masked, since the same field holds other display flags whose values do not matter here.
  EXPECT_EQ(at(128 + 24) & kDesignChosen, kDesignChosen);
}

TEST_F(DesignTest, OkSwitchesAndRefreshesOnlyOnAChangeAndTheCurrentDesignKeepsItsFrameColour) {
  PhxDesign design;
  design.Start();
  Open(design);
  SelectItem(0);  // design 1, the current one
  Ok();
  EXPECT_FALSE(dialog->GetHandle());
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(FocusFrameColor(), RGB(10, 20, 30)) << "choosing the current design again keeps its frame colour";

  Open(design);
  SelectItem(1);  // design 3 claims a view picture it lacks
  Ok();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(design.Number(), 3);
  // The claim to a view picture is dropped when the picture cannot be found, so later code can go
  // by the flags alone.
  EXPECT_EQ(design.Flags(), 0);
  EXPECT_EQ(design.BarPicture(), nullptr);
  // A design without a frame colour of its own gets the system's active caption colour, not the
  // one left from design 1.
  EXPECT_EQ(FocusFrameColor(), ::GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(GetGeneralSettingsA().designNumber, 3);

  Open(design);
  SelectItem(2);
  Ok();
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(design.Number(), 0);
  EXPECT_EQ(GetGeneralSettingsA().designNumber, 0);

  // A design that asks for its file to stay loaded, chosen directly.
  EXPECT_TRUE(design.Select(5));
  EXPECT_NE(design.Module(), nullptr);
  design.FreeResources();
  // FreeResources leaves the library of such a design loaded, so code that still needs its
  // resources can go on using the module.
  EXPECT_NE(design.Module(), nullptr);
}

// The designs that ship in the program folder's "FRAME", through the design object's own
// loading and the chooser: listed by number, then the system colours; design 1, which a first
// start takes, is the grey and black one with its bar picture, and choosing design 2 takes
// its frame colour.
TEST_F(DesignTest, TheShippedDesignsAreListedAndDesignOneIsGreyAndBlack) {
  // Replaces the folder set by the fixture's constructor; the destructor resets it as usual.
  PhxDesign::SetFolder((suitetest::ProgramFolder() + "\\FRAME\\").c_str());
  PhxDesign design;
  design.Start();
  ASSERT_EQ(design.Number(), 1);
  const PhxDesignInfo& info = design.Info();
  EXPECT_EQ(info.flags, kDesignBarPicture);
  EXPECT_EQ(info.barColour, 0x808080u);
  EXPECT_EQ(info.textColour, 0x000000u);
  const COLORREF trees[4] = {0x333333, 0xB4B4B4, 0x333333, 0xB4B4B4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(info.treeColours[i], trees[i]) << i;
  EXPECT_EQ(info.viewColour, 0x333333u);
  EXPECT_EQ(info.extraColour, 0u);
  ASSERT_NE(design.BarPicture(), nullptr);
  BITMAP bar{};
  ::GetObjectA(design.BarPicture(), sizeof bar, &bar);
  EXPECT_EQ(bar.bmWidth, 1024);
  EXPECT_EQ(bar.bmHeight, 3);
  // The bar picture is usable although no module is held, so it does not depend on the design's
  // file staying loaded.
  EXPECT_EQ(design.Module(), nullptr);

  Open(design);
  TListWindow& list = dialog->List();
  const struct { const char* text; int number; } rows[] = {
      {"シック", 1}, {"マリン", 2}, {"ナチュラル", 3}, {"システム色", 0}};
  ASSERT_EQ(list.GetItemCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.GetItemText(i), rows[i].text);
    EXPECT_EQ(list.GetItemData(i), rows[i].number);
  }
  EXPECT_EQ(list.GetSelIndex(), 0);
  EXPECT_EQ(Description(), "デジカメVelmoraの標準の画面です。グレーと黒のツートーンカラーのシックな画面です。");
  ASSERT_NE(dialog->Preview().Bitmap(), nullptr);
  BITMAP preview{};
  ::GetObjectA(dialog->Preview().Bitmap(), sizeof preview, &preview);
  EXPECT_EQ(preview.bmWidth, 217);
  EXPECT_EQ(preview.bmHeight, 168);
  SelectItem(1);
  EXPECT_FALSE(Description().empty());
  Ok();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(design.Number(), 2);
  EXPECT_NE(design.BarPicture(), nullptr);
  // As a COLORREF this is 0xC88C50, with red in the lowest byte. The greys checked above read the
  // same in either byte order; this colour does not.
  EXPECT_EQ(FocusFrameColor(), RGB(0x50, 0x8C, 0xC8));
}

TEST_F(DesignTest, ALargePreviewShowsItsCentre) {
  PhxDesign design;
  GetGeneralSettingsA().designNumber = 1;
  Open(design);
  HWND preview = dialog->Preview().GetHandle();
  ASSERT_NE(dialog->Preview().Bitmap(), nullptr);
  ::InvalidateRect(preview, nullptr, TRUE);
  ::UpdateWindow(preview);
  ctltest::Pump(50);
  RECT r;
  ::GetClientRect(preview, &r);
  // Were the picture no larger than the control, nothing would be cut off and the pixels below
  // would prove nothing about centring.
  ASSERT_LT(r.right, 400) << "the fixture preview is wider than the control";
  ASSERT_LT(r.bottom, 300);
  HDC dc = ::GetDC(preview);
  // Three samples tell a centred picture from one drawn at its top left or shrunk to fit: the
  // middle and two opposite corners must each show their own colour.
  EXPECT_EQ(::GetPixel(dc, r.right / 2, r.bottom / 2), RGB(0, 255, 0));
  EXPECT_EQ(::GetPixel(dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(dc, r.right - 2, r.bottom - 2), RGB(0, 0, 255));
  ::ReleaseDC(preview, dc);
}

TEST(DesignHelpers, InvalidateWindowTreeAndPostCommandToDialog) {
  ctltest::App();
  // A bare window of the system dialog class is enough here. The leaf sits two levels down, so the
  // command has to pass the static control between them.
  HWND dialog = ::CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND inner = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 50, 50, dialog, nullptr, nullptr, nullptr);
  HWND leaf = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 20, 20, inner, nullptr, nullptr, nullptr);
  PostCommandToDialog(leaf, 4321);
  MSG msg;
  // The command is posted, not sent, so it waits in the queue and can be fetched without any
  // window procedure running.
  ASSERT_TRUE(::PeekMessageA(&msg, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 4321u);
  EXPECT_EQ(msg.lParam, 0);
  ::DestroyWindow(dialog);
}

}  // namespace

namespace {

// A printed table takes the design's view picture, read anew for each caller.
TEST(DesignTablePicture, OnlyADesignWithAViewPictureGivesOne) {
  // This test has no fixture behind it, so it resets the settings and sets and clears the design
  // folder itself.
  ctltest::App();
  ResetGeneralSettingsA();
  PhxDesign design;
  EXPECT_EQ(design.TableBitmap(), nullptr) << "no design";
  PhxDesign::SetFolder((suitetest::ProgramFolder() + "\\dlgdesign2\\FRAME\\").c_str());
  ASSERT_TRUE(design.Select(2));
  ASSERT_EQ(design.Flags() & kDesignViewPicture, kDesignViewPicture);
  std::unique_ptr<TDib> first = design.TableBitmap();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 16);
  EXPECT_EQ(first->Height(), 16);
  EXPECT_EQ(first->BitCount(), 1);
  std::unique_ptr<TDib> second = design.TableBitmap();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get()) << "each caller owns its own";
  // The library is let go again: the file can be replaced while the design stays current.
  const std::string path = design.ModulePath();
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
  ASSERT_TRUE(design.Select(0));
  EXPECT_EQ(design.TableBitmap(), nullptr) << "design 0 has none";
  // A design whose flags name no view picture gives none.
  PhxDesign::SetFolder((suitetest::ProgramFolder() + "\\dlgdesign\\FRAME\\").c_str());
  // Selected by number from the newly set folder, so design 1 here is the one with a bar picture
  // but no view picture.
  ASSERT_TRUE(design.Select(1));
  EXPECT_EQ(design.TableBitmap(), nullptr);
  PhxDesign::SetFolder(nullptr);
  ResetGeneralSettingsA();
}

}  // namespace
