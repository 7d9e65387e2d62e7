// The rotate dialog driven through its messages: the preview turns relative to what it
// shows, choices go into the entries when stepping and closing, the arrows follow the
// position, the picture radio buttons carry their composed bitmaps, and a photo without a
// thumbnail is shown with an empty preview.
#include "phx/dialogs/RotateDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/OlderCatalog.h"
#include "phx/core/catalog/OlderCatalogFixture.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/DisplayPicture.h"

namespace {

// The three areas lie unevenly, so the picture looks different after each quarter turn and a pixel
// comparison can tell a wrong turn from the right one.
uint32_t Corner(int x, int y) { return (x < 2 && y < 2) ? 0x0000FFu : (y < 3 ? 0x00FF00u : 0x808080u); }

class RotateDialogTest : public ::testing::Test {
 protected:
  RotateDialogTest() : formats(catalogtest::ProgramFormats()) {
    ctltest::App();
    ClearCatalogReport();
    const std::string folder = place.Folder("回転");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
      catalogtest::WriteBmp24(folder + "\\" + name, 40, 30, Corner);
    catalog = std::make_unique<PhxData>(place.Folders(), formats.get());
    PhxCategory* album = catalog->NewFolderAlbum("回転", folder.c_str(), nullptr);
    // A name that is not found is left out instead of failing here, which is why tests check for
    // three entries before they use an index.
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
      if (PhxItemInfo* e = album ? album->FindEntryByName(name) : nullptr) entries.push_back(e);
  }
  ~RotateDialogTest() override { ctltest::Pump(); }

  // Create opens the dialog without a modal loop, so the test carries on and sends the clicks
  // itself. The fixture owns the dialog, and the callback notes the name of each entry whose cell
  // would be redrawn.
  RotateDialog* Open(std::vector<PhxItemInfo*> list, int start) {
    auto* d = new RotateDialog(nullptr, std::move(list), start,
                               [this](PhxItemInfo& e) { redrawn.push_back(e.Record().name); });
    d->Create();
    dialogs.emplace_back(d);
    return d;
  }
  // The message is sent, so the dialog has dealt with the click by the time this returns.
  static void Click(RotateDialog* d, int id) {
    ::SendMessageA(::GetDlgItem(d->GetHandle(), id), BM_CLICK, 0, 0);
  }
  // The thumbnail of the entry turned from its own rotation to `code`.
  static bool PreviewShows(const RotateDialog& d, PhxItemInfo& entry, uint32_t code) {
    ImageRecord expected;
    ClearImage(expected);
    CopyImage(expected, entry.Thumbnail());
    RotateImageByCode(expected, RotationBetweenCodes(entry.Record().flags & kItemRotationMask, code));
    const ImageRecord& p = d.Preview();
    // Sizes are compared first, so memcmp only runs over buffers of equal length.
    const bool same = p.width == expected.width && p.height == expected.height &&
                      p.pixelBytes == expected.pixelBytes &&
                      std::memcmp(p.pixels, expected.pixels, expected.pixelBytes) == 0;
    FreeImage(expected);
    return same;
  }
  static bool Visible(RotateDialog* d, int id) {
    // Reads the control's own style bit; IsWindowVisible would also answer no whenever the dialog
    // itself is hidden.
    return (::GetWindowLongA(::GetDlgItem(d->GetHandle(), id), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static bool Enabled(RotateDialog* d, int id) { return ::IsWindowEnabled(::GetDlgItem(d->GetHandle(), id)) != 0; }

  // Members are destroyed from the last to the first, so the dialogs go before the things they
  // use: the redrawn list their callback writes to, and the entries that belong to the catalog.
  // New members that a dialog uses belong above dialogs.
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  std::unique_ptr<PhxData> catalog;
  std::vector<PhxItemInfo*> entries;
  std::vector<std::string> redrawn;
  std::vector<std::unique_ptr<RotateDialog>> dialogs;
};

TEST_F(RotateDialogTest, PreviewTurnsFromWhatItShows) {
  ASSERT_EQ(entries.size(), 3u);
  RotateDialog* d = Open({entries[0]}, 0);
  ASSERT_NE(d->GetHandle(), nullptr);
  EXPECT_EQ(ctltest::WindowText(d->GetHandle()), "回転");
  EXPECT_EQ(::IsDlgButtonChecked(d->GetHandle(), IDC_ROTATE_NONE), BST_CHECKED);
  EXPECT_TRUE(PreviewShows(*d, *entries[0], 0));
  // Right, then left, then half: the preview turns by 8, 24 and 16 in turn.
  const struct { int button; uint32_t code; int32_t width; } steps[] = {
      {IDC_ROTATE_RIGHT, 8, 30}, {IDC_ROTATE_LEFT, 16, 30}, {IDC_ROTATE_HALF, 24, 40}, {IDC_ROTATE_NONE, 0, 40}};
  for (const auto& s : steps) {
    Click(d, s.button);
    EXPECT_EQ(d->PreviewRotation(), s.code);
    EXPECT_EQ(d->ChosenCode(), s.code);
    // The picture is 40 by 30, so a quarter turn either way makes it 30 wide, while half a turn or
    // none leaves it 40 wide.
    EXPECT_EQ(d->Preview().width, s.width);
    EXPECT_TRUE(PreviewShows(*d, *entries[0], s.code)) << s.code;
  }
  // Nothing is stored before the dialog ends.
  EXPECT_EQ(entries[0]->Record().flags & kItemRotationMask, 0u);
  EXPECT_TRUE(redrawn.empty());
}

// The preview sits in the program's etched frame, the control the template names by its
// window class.
TEST_F(RotateDialogTest, ThePreviewIsFramedByTheProgramsGrayFrame) {
  RotateDialog* d = Open({entries[0]}, 0);
  // 14801 is IDC_ROTATE_FRAME. Its window class has to be registered before the template is
  // loaded, which the dialog's constructor sees to.
  char cls[32] = {};
  ::GetClassNameA(::GetDlgItem(d->GetHandle(), 14801), cls, sizeof cls);
  EXPECT_STREQ(cls, "PhxGrayFrame");
}

TEST_F(RotateDialogTest, SinglePhotoHidesTheArrowsAndWidensTheName) {
  ASSERT_EQ(entries.size(), 3u);
  // Set before the dialog opens, so it must come up with the half button checked and the preview
  // as the thumbnail already is, without a further turn.
  entries[1]->SetRotation(24);
  RotateDialog* d = Open({entries[1]}, 0);
  EXPECT_FALSE(Visible(d, IDC_ROTATE_NEXT));
  EXPECT_FALSE(Visible(d, IDC_ROTATE_PREVIOUS));
  EXPECT_EQ(::IsDlgButtonChecked(d->GetHandle(), IDC_ROTATE_HALF), BST_CHECKED);
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d->GetHandle(), IDC_ROTATE_NAME)), "b.bmp");
  // A hidden window keeps its rectangle, so the arrow's right edge can still be compared.
  const RECT name = ctltest::ChildRect(d->GetHandle(), IDC_ROTATE_NAME);
  const RECT next = ctltest::ChildRect(d->GetHandle(), IDC_ROTATE_NEXT);
  EXPECT_EQ(name.right, next.right);
  EXPECT_TRUE(PreviewShows(*d, *entries[1], 24));
}

TEST_F(RotateDialogTest, SteppingStoresTheChoiceAndClosingStoresTheLast) {
  ASSERT_EQ(entries.size(), 3u);
  entries[2]->SetRotation(16);
  // Starts on the middle photo, the only position of three where both arrows are enabled.
  RotateDialog* d = Open(entries, 1);
  EXPECT_TRUE(Enabled(d, IDC_ROTATE_NEXT));
  EXPECT_TRUE(Enabled(d, IDC_ROTATE_PREVIOUS));
  EXPECT_TRUE(Visible(d, IDC_ROTATE_NEXT));

  Click(d, IDC_ROTATE_RIGHT);
  Click(d, IDC_ROTATE_NEXT);
  // The step to the next photo stored the choice for the one being left.
  EXPECT_EQ(entries[1]->Record().flags & kItemRotationMask, 8u);
  EXPECT_EQ(redrawn, (std::vector<std::string>{"b.bmp"}));
  EXPECT_EQ(d->CurrentIndex(), 2);
  EXPECT_FALSE(Enabled(d, IDC_ROTATE_NEXT));
  EXPECT_TRUE(Enabled(d, IDC_ROTATE_PREVIOUS));
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d->GetHandle(), IDC_ROTATE_NAME)), "c.bmp");
  // The third photo was given 16 beforehand, so its own rotation decides the button, not the one
  // last clicked.
  EXPECT_EQ(::IsDlgButtonChecked(d->GetHandle(), IDC_ROTATE_LEFT), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(d->GetHandle(), IDC_ROTATE_RIGHT), BST_UNCHECKED);
  EXPECT_EQ(d->PreviewRotation(), 16u);
  EXPECT_TRUE(PreviewShows(*d, *entries[2], 16));

  // Back to the first: the third keeps its rotation (chosen unchanged).
  Click(d, IDC_ROTATE_PREVIOUS);
  // The first click leaves c.bmp, the second b.bmp; both are stored again on the way.
  Click(d, IDC_ROTATE_PREVIOUS);
  EXPECT_EQ(d->CurrentIndex(), 0);
  EXPECT_FALSE(Enabled(d, IDC_ROTATE_PREVIOUS));
  EXPECT_EQ(entries[2]->Record().flags & kItemRotationMask, 16u);
  EXPECT_EQ(::IsDlgButtonChecked(d->GetHandle(), IDC_ROTATE_NONE), BST_CHECKED);

  // Closing stores the choice of the photo shown.
  Click(d, IDC_ROTATE_HALF);
  d->Destroy(IDOK);
  EXPECT_EQ(entries[0]->Record().flags & kItemRotationMask, 24u);
  // One redraw for each store: b.bmp on stepping forward, c.bmp and b.bmp on stepping back, and
  // a.bmp on closing. Unchanged choices are redrawn as well.
  EXPECT_EQ(redrawn, (std::vector<std::string>{"b.bmp", "c.bmp", "b.bmp", "a.bmp"}));
}

TEST_F(RotateDialogTest, PictureRadioButtonsCarryTheirComposedBitmaps) {
  ASSERT_EQ(entries.size(), 3u);
  RotateDialog* d = Open({entries[0]}, 0);
  // Once with the font the dialog gave, once after another font: the text is measured again.
  for (int id : {int(IDC_ROTATE_RIGHT), int(IDC_ROTATE_LEFT), -int(IDC_ROTATE_RIGHT)}) {
    // A negative id marks the extra pass, in which the right button is given another font before
    // the same checks.
    HWND button = ::GetDlgItem(d->GetHandle(), id < 0 ? -id : id);
    if (id < 0) ::SendMessageA(button, WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), FALSE);
    EXPECT_TRUE(::GetWindowLongA(button, GWL_STYLE) & BS_BITMAP) << id;
    HBITMAP shown = (HBITMAP)::SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0);
    ASSERT_NE(shown, nullptr) << id;
    BITMAP bm{};
    ASSERT_TRUE(::GetObjectA(shown, sizeof bm, &bm));
    EXPECT_EQ(bm.bmHeight, 16);
    // The text's width beside the 16-pixel picture.
    HDC dc = ::GetDC(button);
    HFONT font = (HFONT)::SendMessageA(button, WM_GETFONT, 0, 0);
    HGDIOBJ old = ::SelectObject(dc, font ? (HGDIOBJ)font : ::GetStockObject(SYSTEM_FONT));
    const std::string text = ctltest::WindowText(button);
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(button, dc);
    // The text is measured here with the font the button has now, so a bitmap left over from a
    // font of another width would fail.
    EXPECT_EQ(bm.bmWidth, 16 + extent.cx) << id;
  }
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d->GetHandle(), IDC_ROTATE_RIGHT)), "90ﾟ右回転");
  // The dialog realises its own screen palette.
  ASSERT_NE(d->Palette(), nullptr);
  EXPECT_EQ(::SendMessageA(d->GetHandle(), WM_QUERYNEWPALETTE, 0, 0), TRUE);
}

// A photo taken over from an older box that kept no thumbnail of it, whose file is no longer
// in its folder: no thumbnail can be made. The dialog opens on it with an empty preview and
// no message, steps past it and back, and its rotation stays, as it does without a thumbnail.
TEST_F(RotateDialogTest, APhotoWithoutAThumbnailShowsAnEmptyPreview) {
  ASSERT_EQ(entries.size(), 3u);
  const std::string older = place.Folder("旧分類箱");
  const std::string trip = place.Folder("旅行");
  // The record names a file that is never written to the folder and is marked as having no
  // thumbnail, so there is nothing to make one from.
  catalogtest::WriteOlderCatalog(older, {{0, 0, "旅行", trip, 1, {{"海.jpg", kZkbNoThumbnail, 1, "", ""}}}});
  ZkbDatabase box(older);
  ASSERT_EQ(ImportOlderCatalog(*catalog, box, nullptr), 1);
  PhxCategory* album = catalog->FindAlbumByPath(trip.c_str());
  ASSERT_NE(album, nullptr);
  album->LoadItems();
  PhxItemInfo* photo = album->FindEntryByName("海.jpg");
  ASSERT_NE(photo, nullptr);
  // Checks the starting point: if the entry had a thumbnail after all, the rest of the test would
  // prove nothing.
  ASSERT_EQ(photo->Record().flags & kItemNoThumbnail, kItemNoThumbnail);

  // Collects the texts of message boxes shown from here on; the list must still be empty at the
  // end.
  ctltest::BoxRecorder boxes;
  RotateDialog* d = nullptr;
  ASSERT_NO_THROW(d = Open({photo, entries[0]}, 0));
  ASSERT_NE(d->GetHandle(), nullptr);
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d->GetHandle(), IDC_ROTATE_NAME)), "海.jpg");
  EXPECT_EQ(d->Preview().pixels, nullptr);
  Click(d, IDC_ROTATE_RIGHT);
  EXPECT_EQ(d->ChosenCode(), 8u);
  // Turning an empty image has to leave it empty and must not fail.
  EXPECT_EQ(d->Preview().pixels, nullptr);
  Click(d, IDC_ROTATE_NEXT);
  EXPECT_EQ(d->CurrentIndex(), 1);
  EXPECT_TRUE(PreviewShows(*d, *entries[0], 0));
  Click(d, IDC_ROTATE_PREVIOUS);
  EXPECT_EQ(d->CurrentIndex(), 0);
  EXPECT_EQ(d->Preview().pixels, nullptr);
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  // Stepping on passed the chosen 8 to SetRotation, yet the entry's bits are still 0: without a
  // thumbnail the choice does not stick.
  EXPECT_EQ(photo->Record().flags & kItemRotationMask, 0u);
  ctltest::Pump();
}

TEST_F(RotateDialogTest, ModalRunEndsWithTheCloseButton) {
  ASSERT_EQ(entries.size(), 3u);
  RotateDialog d(nullptr, {entries[0], entries[1]}, 5);  // out of range: the first
  int result = 0;
  // Execute only returns when the dialog closes, so the clicks come from the second function,
  // which gets the dialog's window while the modal loop runs.
  const bool showed = ctltest::WhileModal([&] { result = d.Execute(); },
                                          [&](HWND h) {
                                            ::SendMessageA(::GetDlgItem(h, IDC_ROTATE_LEFT), BM_CLICK, 0, 0);
                                            ::SendMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
                                          });
  EXPECT_TRUE(showed);
  EXPECT_EQ(result, IDOK);
  // No step was made, so it was the closing that stored the choice, and it went to the first
  // photo.
  EXPECT_EQ(entries[0]->Record().flags & kItemRotationMask, 16u);
}

TEST_F(RotateDialogTest, FailureWhileSteppingIsShownAndEndsTheDialog) {
  ASSERT_EQ(entries.size(), 3u);
  ctltest::BoxRecorder boxes;
  // Built by hand because Open would install its own recording callback; this one throws on each
  // redraw.
  auto* d = new RotateDialog(nullptr, {entries[0], entries[1]}, 0,
                             [](PhxItemInfo&) { throw std::runtime_error("cell gone"); });
  dialogs.emplace_back(d);
  d->Create();
  ASSERT_NE(d->GetHandle(), nullptr);
  Click(d, IDC_ROTATE_RIGHT);
  Click(d, IDC_ROTATE_NEXT);
  EXPECT_FALSE(boxes.texts.empty());
  EXPECT_EQ(d->CurrentIndex(), 0);  // the step did not happen
  // The close message is only posted, so the window disappears once messages are pumped. Closing
  // stores and redraws again; the callback throws once more, and CleanupWindow catches it.
  EXPECT_TRUE(ctltest::PumpUntil([&] { return d->GetHandle() == nullptr; }));
  // The rotation was stored before the callback threw, so it stays although the step failed.
  EXPECT_EQ(entries[0]->Record().flags & kItemRotationMask, 8u);
}

TEST_F(RotateDialogTest, PaneCommandsTurnFurtherAndStartAtTheFocus) {
  ASSERT_EQ(entries.size(), 3u);
  entries[0]->SetRotation(8);
  entries[1]->SetRotation(16);
  TurnPhotos({entries[0], entries[1], entries[2]}, 8, [this](PhxItemInfo& e) { redrawn.push_back(e.Record().name); });
  // Each is turned right by 8 from what it had: 8 becomes 24, 16 goes back to 0, and 0 becomes 8.
  EXPECT_EQ(entries[0]->Record().flags & kItemRotationMask, 24u);
  EXPECT_EQ(entries[1]->Record().flags & kItemRotationMask, 0u);
  EXPECT_EQ(entries[2]->Record().flags & kItemRotationMask, 8u);
  EXPECT_EQ(redrawn, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));

  // Without photos no dialog opens, so this call needs no modal helper.
  EXPECT_FALSE(RunRotateDialog(nullptr, {}, nullptr, {}));
  // The focused photo is where the dialog opens; one not among them opens the first.
  const struct { PhxItemInfo* focused; std::string shown; } cases[] = {
      {entries[2], "c.bmp"}, {entries[1], "b.bmp"}, {entries[0], "b.bmp"}, {nullptr, "b.bmp"}};
  for (const auto& c : cases) {
    // Filled while the dialog is open, since the name control is gone once the modal run has
    // ended.
    std::string shown;
    const bool ran = ctltest::WhileModal(
        [&] { EXPECT_TRUE(RunRotateDialog(nullptr, {entries[1], entries[2]}, c.focused, {})); },
        [&](HWND h) {
          shown = ctltest::WindowText(::GetDlgItem(h, IDC_ROTATE_NAME));
          ::SendMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        });
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
